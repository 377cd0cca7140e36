#pragma once
// Hiding the taskbar windows, verifying that they are gone and giving them back, over a small
// port so the rules hold the same whether the windows are the shell's or a test's.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "taskbar/guard_protocol.hpp"

namespace vellora::taskbar {

// A window handle as a number, so the rules need no system headers.
using WindowId = std::uintptr_t;

// One window the guard hid: the handle and the process that owned it then, so a handle that a
// later window of another process reuses is never mistaken for it.
struct TaskbarEntry {
    WindowId window = 0;
    std::uint32_t process_id = 0;
    friend bool operator==(const TaskbarEntry&, const TaskbarEntry&) = default;
};

// What the layered attributes of a window say about its own opacity.
struct LayeredFacts {
    bool layered = false;      // WS_EX_LAYERED
    bool transparent = false;  // WS_EX_TRANSPARENT
    bool attributes_read = false;
    bool alpha_flag = false;  // LWA_ALPHA
    std::uint8_t alpha = 255;
};

// The layered attributes were read, carry a constant alpha, and it is 0. Attributes that could
// not be read count as opaque: only a proven alpha 0 makes a shown window invisible.
bool at_alpha_zero(const LayeredFacts& facts) noexcept;

// Layered, click-through and at alpha 0: what a cloak leaves on a window.
bool looks_cloaked(const LayeredFacts& facts) noexcept;

// A taskbar window as one listing found it.
struct ListedTaskbar {
    TaskbarEntry entry;
    bool visible = false;
    bool cloaked = false;  // looks_cloaked
};

enum class HideOutcome : std::uint8_t { Hidden, Failed, AccessDenied };

class TaskbarPort {
  public:
    virtual ~TaskbarPort() = default;
    // The shell's taskbar windows now, primary ones first.
    virtual std::vector<ListedTaskbar> list_taskbars() = 0;
    virtual HideOutcome hide(WindowId window) = 0;
    // A failed show is found by the next listing.
    virtual void show(WindowId window) = 0;
};

// One hide pass: every visible, uncloaked window of the listing is hidden and added to
// `hidden`. A cloaked window belongs to a reveal in progress and is left alone; a window that
// was already invisible is not remembered, so giving back never shows what the guard did not
// hide. The first failed hide ends the pass, keeping what was hidden before it.
std::optional<GuardExit> hide_taskbar_pass(TaskbarPort& port, std::vector<TaskbarEntry>& hidden);

inline constexpr int kShowPasses = 4;
inline constexpr Duration kShowRetryWait = std::chrono::milliseconds(50);

// Shows what `hidden` holds, checking each pass against a fresh listing; windows that no
// longer exist are not waited for. Empties `hidden` and returns true once every remembered
// window that still exists is visible; false after the last pass, keeping `hidden`.
bool show_taskbar_passes(TaskbarPort& port, std::vector<TaskbarEntry>& hidden, Clock& clock);

inline constexpr int kVerifyWaits = 12;
inline constexpr Duration kVerifyWait = std::chrono::milliseconds(15);

// Waits for the primary taskbar to stop showing; false when it still shows after the last wait.
bool wait_until_taskbar_hidden(const std::function<bool()>& taskbar_visible, Clock& clock);

// The class names of the shell's taskbar windows.
bool is_taskbar_class(std::u16string_view class_name) noexcept;

// A show event is about a window itself (object OBJID_WINDOW, child CHILDID_SELF) and names one.
bool is_window_show_event(bool has_window, std::int32_t object_id, std::int32_t child_id) noexcept;

// How to give back a taskbar that a reveal left cloaked.
enum class UncloakStep : std::uint8_t { Nothing, RecoverRecord, MakeOpaque };
UncloakStep uncloak_step(bool has_cloak_record, const LayeredFacts& facts) noexcept;

}  // namespace vellora::taskbar
