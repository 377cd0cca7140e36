/*
 * Supplies the Win32 side of the guard loop: run_taskbar_guard builds one port and hands it to
 * run_guard, which drives it. Wakes come from four kernel handles and the thread's message queue;
 * the show hook reports back through an atomic flag. A Start or quick-link request turns into a
 * reveal, a cloaked but shown taskbar that stays until the menu counts as closed. Hook, hot key
 * and queue belong to one thread, so the port has to be built, used and destroyed on it.
 * Destruction ends a reveal first and then shows the hidden taskbars, so every undo step has its
 * turn.
 */
#include <windows.h>

#include "taskbar/taskbar_guard_win.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>
#include <utility>

#include "base/clock.hpp"
#include "base/module_path_win.hpp"
#include "base/unicode_case.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "shell/process_info_win.hpp"
#include "shell_actions/key_sequences.hpp"
#include "shell_actions/shell_actions_win.hpp"
#include "start_placement/start_placement_win.hpp"
#include "taskbar/guard_run.hpp"
#include "taskbar/start_reveal.hpp"
#include "taskbar/taskbar_windows_win.hpp"
#include "windowing/shell_cloak_win.hpp"

namespace vellora::taskbar {
namespace {

// Set by the show-event hook, taken by the wait loop. The hook runs out of context on the
// guard's own thread, but the flag stays atomic so its meaning does not hang on that.
std::atomic<bool> taskbar_reappeared{false};

// Runs while the guard's thread fetches messages, so it just sets a flag and leaves the hiding to
// the loop. The hook covers all processes, which is why events are filtered here.
void CALLBACK on_taskbar_shown(HWINEVENTHOOK, DWORD, HWND window, LONG object_id, LONG child_id,
                               DWORD, DWORD) {
    if (!is_window_show_event(window != nullptr, object_id, child_id)) {
        return;
    }
    // The two class names sought have 13 and 22 characters, so 39 plus the terminator is enough. A
    // longer name is cut to 39 characters and still matches neither.
    wchar_t name[40] = {};
    const int length = GetClassNameW(window, name, 40);
    if (length > 0 && is_taskbar_class(std::u16string_view(reinterpret_cast<const char16_t*>(name),
                                                           static_cast<std::size_t>(length)))) {
        taskbar_reappeared.store(true, std::memory_order_release);
    }
}

std::optional<std::string> own_executable_path_utf8() {
    const auto path = own_executable_path();
    if (!path) {
        return std::nullopt;
    }
    return wide_to_utf8(*path);
}

// Opening with every share mode keeps the call from clashing with others that have the file open,
// such as a running program's image. Each failure gives nullopt, which same_file treats as no
// match.
std::optional<FILE_ID_INFO> file_identity(const std::string& path) {
    const auto wide = utf8_to_utf16(path);
    if (!wide) {
        return std::nullopt;
    }
    UniqueFileHandle file(CreateFileW(reinterpret_cast<const wchar_t*>(wide->c_str()), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return std::nullopt;
    }
    FILE_ID_INFO info{};
    if (!GetFileInformationByHandleEx(file.get(), FileIdInfo, &info, sizeof info)) {
        return std::nullopt;
    }
    return info;
}

// Compares volume serial and 128-bit file id together, since a file id is unique only within its
// volume. Two unreadable files do not count as the same.
bool same_file(const std::string& a, const std::string& b) {
    const auto ia = file_identity(a);
    const auto ib = file_identity(b);
    return ia && ib && ia->VolumeSerialNumber == ib->VolumeSerialNumber &&
           std::equal(std::begin(ia->FileId.Identifier), std::end(ia->FileId.Identifier),
                      std::begin(ib->FileId.Identifier));
}

// Opens an event that exists already and never creates one; an absent event or refused access
// gives an empty handle.
UniqueKernelHandle open_event(DWORD access, std::string_view name) {
    const std::u16string wide = utf8_to_utf16_lossy(name);
    return UniqueKernelHandle(
        OpenEventW(access, FALSE, reinterpret_cast<const wchar_t*>(wide.c_str())));
}

// A zero timeout makes this a poll. On an auto-reset event a successful poll also takes the
// signal, while a process handle stays signalled once the process has ended.
bool signalled(HANDLE handle) {
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

struct DockGlass {
    bool found = false;
    HWND window = nullptr;
};

// The dock's glass window, by title, owned by the dock's own process.
DockGlass find_dock_glass_window(std::uint32_t dock_pid) {
    // Passing the last match back as the starting point moves the search past windows of other
    // processes with the same title. The second title is tried only when the first has no match in
    // the dock's process.
    for (const wchar_t* title : {L"Vellora Dock Glass", L"Vellora Vesk Dock Comparison Glass"}) {
        HWND window = nullptr;
        while ((window = FindWindowExW(nullptr, window, nullptr, title)) != nullptr) {
            DWORD pid = 0;
            if (GetWindowThreadProcessId(window, &pid) != 0 && pid == dock_pid) {
                return {true, window};
            }
        }
    }
    return {};
}

// The owner is compared as well as visibility, so a popup handle that now stands for some other
// window does not pass as the open menu.
bool quick_link_open(const start_placement::QuickLinkPlacement& placed) {
    return IsWindowVisible(placed.popup) && GetWindow(placed.popup, GW_OWNER) == placed.owner;
}

// Callers move the placement out with std::exchange, which empties their record and so keeps the
// same windows from being put back twice.
void restore_start_placement(std::optional<start_placement::StartPlacement> placement) {
    if (placement) {
        start_placement::restore_moved_windows(*placement);
    }
}

// The guard's state while a Start or quick-link request is served: the primary taskbar shown
// but cloaked, so the shell can open its menus from it while nothing of it can be seen or hit.
struct StartHostReveal {
    std::optional<start_placement::QuickLinkPlacement> quick_link;
    windowing::WindowCloak cloak;
    std::optional<start_placement::StartPlacement> start_placement;
    RevealTiming timing;
    HWND taskbar = nullptr;
};

// The cloak is recorded on the taskbar window itself, so a guard or dock that starts after
// this one died mid-request can still undo it.
std::optional<StartHostReveal> reveal_start_host(Clock& clock) {
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar) {
        return std::nullopt;
    }
    // Cloaking comes before showing; in the other order the taskbar would flash on screen. If the
    // show then fails, the cloak is undone so that no trace of the attempt stays on the window.
    auto cloak = windowing::cloak_shell_window(taskbar);
    if (!cloak) {
        return std::nullopt;
    }
    // A taskbar that is already visible needs no show call. After a show, visibility is read again
    // because a successful call alone does not prove that the window is showing.
    if (!IsWindowVisible(taskbar) && (!show_taskbar_window(taskbar) || !IsWindowVisible(taskbar))) {
        windowing::uncloak_shell_window(*cloak);
        return std::nullopt;
    }
    StartHostReveal reveal;
    reveal.cloak = *cloak;
    reveal.timing.requested = clock.now();
    reveal.taskbar = taskbar;
    return reveal;
}

// Undoes the reveal in the opposite order: hidden first, then uncloaked, since uncloaking a
// visible taskbar would make it appear for a moment. The visibility test skips the hide when
// something else has hidden it already.
void end_start_host_reveal(StartHostReveal& reveal) {
    if (IsWindowVisible(reveal.taskbar)) {
        hide_taskbar_window(reveal.taskbar);
    }
    windowing::uncloak_shell_window(reveal.cloak);
    restore_start_placement(std::exchange(reveal.start_placement, std::nullopt));
    if (reveal.quick_link) {
        start_placement::restore_moved_child_window(reveal.quick_link->bridge);
        reveal.quick_link.reset();
    }
}

// Whether the menu a request opened counts as closed; a quick-link popup that went away is
// put back and forgotten on the way.
bool start_menu_closed(StartHostReveal& reveal, Clock& clock) {
    const bool has_quick_link = reveal.quick_link.has_value();
    const bool open = has_quick_link && quick_link_open(*reveal.quick_link);
    // The check gets the timing by reference and may update it, so asking is part of the
    // measurement and not a pure query.
    const ClosedCheck check = check_start_menu_closed(
        reveal.timing, has_quick_link, open, start_placement::start_menu_foreground(), clock.now());
    if (check.drop_quick_link) {
        start_placement::restore_moved_child_window(reveal.quick_link->bridge);
        reveal.quick_link.reset();
    }
    return check.closed;
}

// On the thread's queue, not a window: the guard has none.
bool register_restore_hotkey() {
    // With no window given, WM_HOTKEY is posted to the calling thread's queue, where next_message
    // picks it up. MOD_NOREPEAT keeps a held Ctrl+Alt+Shift+F10 from firing again and again.
    return RegisterHotKey(nullptr, static_cast<int>(kRestoreHotKeyId),
                          MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_NOREPEAT, VK_F10) != FALSE;
}

void unregister_restore_hotkey() {
    UnregisterHotKey(nullptr, static_cast<int>(kRestoreHotKeyId));
}

// UnhookWinEvent has to run on the thread that set the hook, which ties the handle's destruction
// to the guard's thread.
struct WinEventHookTraits {
    using Handle = HWINEVENTHOOK;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { UnhookWinEvent(h); }
};

class WinGuardPort final : public GuardPort {
  public:
    WinGuardPort(std::uint32_t dock_pid, const std::string& ready_name, Clock& clock)
        : dock_pid_(dock_pid), ready_name_(ready_name), clock_(clock) {}

    ~WinGuardPort() override {
        // Only reached with a reveal when the run was cut short; the taskbar still comes back.
        if (reveal_) {
            // This runs before any member is destroyed, and the order matters: ending the reveal
            // hides the taskbar, then hidden_ shows it again. The other way round, hidden_ would
            // find the cloaked taskbar visible, skip it, and the later hide would stick.
            end_start_host_reveal(*reveal_);
        }
        if (hot_key_) {
            unregister_restore_hotkey();
        }
    }
    WinGuardPort(const WinGuardPort&) = delete;
    WinGuardPort& operator=(const WinGuardPort&) = delete;

    // An unknown path on either side counts as a different program. The text comparison comes
    // first because it needs no file access.
    bool dock_is_same_executable() override {
        const auto own = own_executable_path_utf8();
        const auto dock = shell::process_image_and_app_id(dock_pid_).image_path;
        if (!own || !dock) {
            return false;
        }
        // Another path to the same file (a hard link, another spelling) is the same program.
        return equals_ignore_ascii_case(*own, *dock) || same_file(*own, *dock);
    }
    bool dock_in_same_session() override {
        DWORD dock_session = 0;
        DWORD own_session = 0;
        return ProcessIdToSessionId(dock_pid_, &dock_session) &&
               ProcessIdToSessionId(GetCurrentProcessId(), &own_session) &&
               dock_session == own_session;
    }
    bool open_dock() override {
        // SYNCHRONIZE is all that waiting for the process to end requires. While the handle is
        // open, Windows does not give the process id to another process.
        dock_.reset(OpenProcess(SYNCHRONIZE, FALSE, dock_pid_));
        return static_cast<bool>(dock_);
    }
    bool open_ready_event() override {
        ready_ = open_event(EVENT_MODIFY_STATE, ready_name_);
        return static_cast<bool>(ready_);
    }
    bool open_restore_event() override {
        restore_ = open_event(EVENT_ALL_ACCESS, kRestoreEventName);
        return static_cast<bool>(restore_);
    }
    // Both events are required, because wait passes their handles to a single call that fails as a
    // whole if one is invalid.
    bool open_request_events() override {
        start_menu_ = open_event(EVENT_ALL_ACCESS, kStartMenuEventName);
        if (!start_menu_) {
            return false;
        }
        quick_link_ = open_event(EVENT_ALL_ACCESS, kQuickLinkEventName);
        return static_cast<bool>(quick_link_);
    }
    bool register_hot_key() override {
        MSG msg;
        // Looking for a message makes Windows create the thread's queue before a hot key can post
        // to it. PM_NOREMOVE leaves whatever is there in place.
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        hot_key_ = register_restore_hotkey();
        return hot_key_;
    }
    void unregister_hot_key() override {
        unregister_restore_hotkey();
        // Clearing the flag stops the destructor from unregistering a second time.
        hot_key_ = false;
    }
    void watch_taskbar_shows() override {
        // Process and thread 0 cover the whole desktop, so a taskbar made by a restarted shell is
        // noticed too. Out-of-context callbacks arrive only while this thread retrieves messages.
        hook_.reset(SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_SHOW, nullptr, on_taskbar_shown,
                                    0, 0, WINEVENT_OUTOFCONTEXT));
    }
    bool restore_requested() override { return signalled(restore_.get()); }
    bool dock_ended() override { return signalled(dock_.get()); }
    void uncloak_taskbars() override { uncloak_taskbar_windows(); }
    std::optional<GuardExit> hide_taskbars() override { return hide_taskbar_windows(hidden_); }
    // A taskbar under a reveal is visible though cloaked, so this would take it as shown already;
    // the reveal has to end first for it to come back in view.
    bool show_taskbars() override { return show_taskbar_windows(hidden_); }
    bool taskbar_visible() override { return taskbar::taskbar_visible(); }
    void signal_ready() override { SetEvent(ready_.get()); }

    GuardWake wait(Duration timeout) override {
        // The order is a priority: when several handles are signalled, the lowest index is
        // returned, so a restore beats a Start request. The cases below depend on the same order.
        const HANDLE handles[] = {restore_.get(), dock_.get(), start_menu_.get(),
                                  quick_link_.get()};
        // The cast drops fractions, so 1.9 ms waits 1 ms and anything under 1 ms just polls. The
        // timeout must not be negative, since -1 would become INFINITE.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
        // MWMO_INPUTAVAILABLE also wakes for messages that an earlier peek saw but left queued;
        // without it they would wait for new input.
        const DWORD result = MsgWaitForMultipleObjectsEx(4, handles, static_cast<DWORD>(ms),
                                                         QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        switch (result) {
            case WAIT_OBJECT_0:
                return GuardWake::Restore;
            case WAIT_OBJECT_0 + 1:
                return GuardWake::DockEnded;
            case WAIT_OBJECT_0 + 2:
                return GuardWake::StartRequest;
            case WAIT_OBJECT_0 + 3:
                return GuardWake::QuickLinkRequest;
            case WAIT_OBJECT_0 + 4:
                return GuardWake::Input;
            case WAIT_TIMEOUT:
                return GuardWake::Timeout;
            default:
                return GuardWake::Failed;
        }
    }
    // Hands out one message per call until nullopt says the queue is empty. The null window filter
    // lets thread messages such as WM_HOTKEY through, whose wParam is the hot key id. Pending
    // show-hook callbacks run inside the peek.
    std::optional<QueuedMessage> next_message() override {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            return std::nullopt;
        }
        return QueuedMessage{msg.message, static_cast<std::uintptr_t>(msg.wParam)};
    }
    bool take_taskbar_reappeared() override {
        // Reading and clearing in one step loses no show that comes in between; several shows
        // before a call count as one.
        return taskbar_reappeared.exchange(false, std::memory_order_acq_rel);
    }

    void serve_start_request() override {
        const DockGlass glass = find_dock_glass_window(dock_pid_);
        // A reveal still in progress is reused, as a second one would cloak the taskbar again and
        // lose the first cloak's record.
        if (!reveal_) {
            reveal_ = reveal_start_host(clock_);
        }
        // Everything after this branch dereferences reveal_, so the decision has to be
        // PressWindowsKey whenever no reveal exists.
        if (decide_start_request(reveal_.has_value(), start_placement::start_menu_foreground()) ==
            StartRequestAction::PressWindowsKey) {
            if (!shell_actions::send_keys(shell_actions::kWinKeys)) {
                start_placement::post_start_command();
            }
            return;
        }
        // Windows moved for the previous request go back before new ones are moved, because the
        // new placement overwrites the record needed to restore them.
        if (reveal_->quick_link) {
            start_placement::restore_moved_child_window(reveal_->quick_link->bridge);
            reveal_->quick_link.reset();
        }
        restore_start_placement(std::exchange(reveal_->start_placement, std::nullopt));
        // Taken before the placement, so its duration counts towards the time Start has to appear:
        // if placing takes 300 ms, 1500 of the 1800 ms remain. The foreground is read afterwards,
        // to see its result.
        const Instant requested = clock_.now();
        reveal_->start_placement = start_placement::place_start_menu(glass.found, glass.window);
        restart_reveal_timing(reveal_->timing, requested, start_placement::start_menu_foreground());
    }
    void serve_quick_link_request() override {
        const DockGlass glass = find_dock_glass_window(dock_pid_);
        if (!reveal_) {
            reveal_ = reveal_start_host(clock_);
        }
        // Without a reveal or a recorded popup this is false, even if a quick-link menu opened by
        // other means is showing.
        const bool popup_open =
            reveal_ && reveal_->quick_link && quick_link_open(*reveal_->quick_link);
        const QuickLinkRequestAction action =
            decide_quick_link_request(reveal_.has_value(), popup_open, glass.found);
        // As with Start, no reveal has to mean this branch, since the code below uses reveal_
        // unchecked.
        if (action == QuickLinkRequestAction::PressWindowsX) {
            shell_actions::send_keys(shell_actions::kQuickLinkKeys);
            return;
        }
        restore_start_placement(std::exchange(reveal_->start_placement, std::nullopt));
        if (reveal_->quick_link) {
            start_placement::restore_moved_child_window(reveal_->quick_link->bridge);
            reveal_->quick_link.reset();
        }
        // With OpenNothing the earlier placements have still been put back, and the reveal stays
        // until the closing check ends it.
        if (action == QuickLinkRequestAction::PlaceBesideDock) {
            auto placed = start_placement::place_quick_link_menu(reveal_->taskbar, glass.window);
            // A popup that was not placed leaves no record, so the closing check goes by Start's
            // time in the foreground instead.
            if (placed.placed) {
                reveal_->quick_link = placed;
            }
        }
    }
    bool revealing() override { return reveal_.has_value(); }
    // Needs a reveal, as does end_reveal: callers ask revealing() first.
    bool reveal_closed() override { return start_menu_closed(*reveal_, clock_); }
    void end_reveal() override {
        end_start_host_reveal(*reveal_);
        reveal_.reset();
    }

  private:
    std::uint32_t dock_pid_;
    std::string ready_name_;
    // Held by reference, so the clock has to outlive the port.
    Clock& clock_;
    // Released last to first: the hidden set shows its windows before the hook goes and the
    // handles close.
    UniqueKernelHandle dock_;
    UniqueKernelHandle ready_;
    UniqueKernelHandle restore_;
    UniqueKernelHandle start_menu_;
    UniqueKernelHandle quick_link_;
    UniqueHandle<WinEventHookTraits> hook_;
    HiddenTaskbarSet hidden_;
    std::optional<StartHostReveal> reveal_;
    bool hot_key_ = false;
};

}  // namespace

std::uint8_t run_taskbar_guard(std::uint32_t dock_pid, const std::string& ready_name) {
    // A local object, so its destructor gives everything back on this thread as soon as run_guard
    // returns.
    WinGuardPort port(dock_pid, ready_name, system_clock());
    return run_guard(ready_name, port, system_clock());
}

}  // namespace vellora::taskbar
