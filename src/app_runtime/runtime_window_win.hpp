#pragma once
// The hidden runtime window: the target of a second start's hand-off and the owner of the
// notification-area icon and its menu.

#include <windows.h>

#include <cstdint>
#include <span>

#include "app_runtime/tray_model.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/unique_handle_win.hpp"

namespace vellora::app_runtime {

// The notification-area icon a window added, removed again when its owner goes.
struct TrayIconKey {
    HWND window = nullptr;
    UINT id = 0;
    friend bool operator==(const TrayIconKey&, const TrayIconKey&) = default;
};
struct TrayIconTraits {
    using Handle = TrayIconKey;
    static Handle invalid() noexcept { return {}; }
    static void close(Handle key) noexcept;
};
using UniqueTrayIcon = UniqueHandle<TrayIconTraits>;

// Owns the window, its icon and the tray icon; dropping it removes the tray icon (when added),
// then destroys the window and the icon, ignoring failures.
struct RuntimeWindow {
    RuntimeWindow() = default;
    RuntimeWindow(RuntimeWindow&&) noexcept = default;
    // Member order keeps the shell's record of the old tray icon from outliving its window.
    RuntimeWindow& operator=(RuntimeWindow&&) noexcept = default;
    ~RuntimeWindow() { tray_icon.reset(); }

    TrayIconSchedule tray;     // next retry and whether the last add succeeded
    UniqueTrayIcon tray_icon;  // set while the shell shows our icon
    // Declared before the window so that the window goes first.
    UniqueIcon icon;
    UniqueWindow window;
    UINT taskbar_created_message = 0;  // 0 when registering failed
    Clock* clock = nullptr;
};

// Creates the window "Vellora Vesk Runtime" of the program's shared class (which must be
// registered already) and its 32 x 32 icon from the logo PNG bytes, lets the activation message
// through the message filter and adds the tray icon (a failed add is retried later).
Result<RuntimeWindow> create_runtime_window(HINSTANCE instance,
                                            std::span<const std::uint8_t> logo_png,
                                            Clock& clock = system_clock());

void add_tray_icon(RuntimeWindow& runtime) noexcept;
void remove_tray_icon(RuntimeWindow& runtime) noexcept;
// Adds the icon when it is missing and its retry time has come.
void retry_tray_icon(RuntimeWindow& runtime, Instant now) noexcept;
// Explorer came back: adds the icon again (also when it was added before) and returns true
// when message is the registered "TaskbarCreated".
bool on_taskbar_created(RuntimeWindow& runtime, UINT message) noexcept;

// Shows the tray menu at the cursor and returns the chosen command id, 0 for none.
UINT show_tray_menu(RuntimeWindow& runtime, bool dock_enabled) noexcept;

}  // namespace vellora::app_runtime
