/*
 * Carries out taskbar listing, hiding, showing and uncloaking with Win32 calls. Windows are looked
 * up afresh for each listing, as the shell can replace them at any time. ShellTaskbars feeds these
 * lookups to the pass rules, and HiddenTaskbarSet keeps what was hidden between calls and shows
 * the rest when destroyed. Uncloaking stands apart from the set, since it repairs windows that
 * another process may have left cloaked.
 */
#include "taskbar/taskbar_windows_win.hpp"

#include "base/clock.hpp"
#include "windowing/cloak_record.hpp"
#include "windowing/shell_cloak_win.hpp"

namespace vellora::taskbar {
namespace {

HWND as_window(WindowId id) {
    return reinterpret_cast<HWND>(id);
}
WindowId as_id(HWND window) {
    return reinterpret_cast<WindowId>(window);
}

// Returns 0 for a null or vanished window, which callers read as no process.
DWORD window_process(HWND window) {
    DWORD pid = 0;
    return window && GetWindowThreadProcessId(window, &pid) != 0 ? pid : 0;
}

LayeredFacts layered_facts(HWND window) {
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    LayeredFacts facts;
    facts.layered = (ex_style & WS_EX_LAYERED) != 0;
    facts.transparent = (ex_style & WS_EX_TRANSPARENT) != 0;
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
    // The call fails on a window without such attributes; the starting values, alpha 255 and no
    // flags, then describe it as opaque.
    facts.attributes_read = GetLayeredWindowAttributes(window, &key, &alpha, &flags) != FALSE;
    facts.alpha_flag = (flags & LWA_ALPHA) != 0;
    facts.alpha = alpha;
    return facts;
}

// Taskbar windows are only ever shown or hidden in place: no move, no size, no z-order, and
// never activated.
constexpr UINT kInPlace = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;

class ShellTaskbars final : public TaskbarPort {
  public:
    std::vector<ListedTaskbar> list_taskbars() override {
        std::vector<ListedTaskbar> listed;
        for (const TaskbarWindow& t : find_taskbar_windows()) {
            listed.push_back({.entry = {as_id(t.window), t.process_id},
                              .visible = IsWindowVisible(t.window) != FALSE,
                              .cloaked = looks_cloaked(layered_facts(t.window))});
        }
        return listed;
    }
    HideOutcome hide(WindowId window) override {
        if (hide_taskbar_window(as_window(window))) {
            return HideOutcome::Hidden;
        }
        // The error code has to be read directly after the failed hide, before another call can
        // overwrite it.
        return GetLastError() == ERROR_ACCESS_DENIED ? HideOutcome::AccessDenied
                                                     : HideOutcome::Failed;
    }
    void show(WindowId window) override { show_taskbar_window(as_window(window)); }
};

void append_windows_of(DWORD shell_pid, const wchar_t* class_name,
                       std::vector<TaskbarWindow>& windows) {
    HWND window = nullptr;
    // Each match is the starting point for the next search, so all windows of the class are
    // visited; those of other processes are passed over.
    while ((window = FindWindowExW(nullptr, window, class_name, nullptr)) != nullptr) {
        if (window_process(window) == shell_pid) {
            windows.push_back({window, shell_pid});
        }
    }
}

}  // namespace

bool show_taskbar_window(HWND window) {
    return SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | kInPlace) != FALSE;
}

bool hide_taskbar_window(HWND window) {
    return SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | kInPlace) != FALSE;
}

std::vector<TaskbarWindow> find_taskbar_windows() {
    HWND primary = FindWindowW(L"Shell_TrayWnd", nullptr);
    // If the primary taskbar is missing, the desktop's shell window still identifies the process,
    // so secondary taskbars can be found. With neither there is nothing to list.
    const DWORD shell_pid = window_process(primary ? primary : GetShellWindow());
    std::vector<TaskbarWindow> windows;
    if (shell_pid == 0) {
        return windows;
    }
    append_windows_of(shell_pid, L"Shell_TrayWnd", windows);
    append_windows_of(shell_pid, L"Shell_SecondaryTrayWnd", windows);
    return windows;
}

bool taskbar_visible() {
    HWND primary = FindWindowW(L"Shell_TrayWnd", nullptr);
    // A cloaked taskbar counts as not showing, although Windows reports it as visible.
    return primary && IsWindowVisible(primary) && !at_alpha_zero(layered_facts(primary));
}

void force_show_taskbar_windows() {
    for (const TaskbarWindow& t : find_taskbar_windows()) {
        if (!IsWindowVisible(t.window)) {
            show_taskbar_window(t.window);
        }
    }
}

std::size_t uncloak_taskbar_windows() noexcept {
    std::size_t uncloaked = 0;
    for (const TaskbarWindow& t : find_taskbar_windows()) {
        const bool has_record = GetPropW(t.window, windowing::kCloakStyleProperty) != nullptr;
        UncloakStep step = uncloak_step(has_record, layered_facts(t.window));
        if (step == UncloakStep::RecoverRecord) {
            // A successful recovery finishes this window; the continue keeps it from being counted
            // twice.
            if (windowing::recover_shell_cloak(t.window)) {
                ++uncloaked;
                continue;
            }
            // A record that could not be used is gone now; what it described may remain.
            step = uncloak_step(false, layered_facts(t.window));
        }
        if (step == UncloakStep::MakeOpaque) {
            // Reached only for a window that is layered, click-through and at alpha 0. The layered
            // bit stays, because setting the alpha to 255 depends on it; mouse input works again
            // once the transparent bit is gone.
            const LONG_PTR ex_style = GetWindowLongPtrW(t.window, GWL_EXSTYLE);
            SetWindowLongPtrW(t.window, GWL_EXSTYLE, ex_style & ~LONG_PTR{WS_EX_TRANSPARENT});
            SetLayeredWindowAttributes(t.window, 0, 255, LWA_ALPHA);
            ++uncloaked;
        }
    }
    return uncloaked;
}

HiddenTaskbarSet::~HiddenTaskbarSet() {
    // A successful show has emptied the set, so nothing happens here. After a failed one the
    // entries remain and get up to four more passes.
    if (!entries.empty()) {
        show_taskbar_windows(*this);
    }
}

std::optional<GuardExit> hide_taskbar_windows(HiddenTaskbarSet& set) {
    ShellTaskbars port;
    return hide_taskbar_pass(port, set.entries);
}

bool show_taskbar_windows(HiddenTaskbarSet& set) {
    ShellTaskbars port;
    return show_taskbar_passes(port, set.entries, system_clock());
}

}  // namespace vellora::taskbar
