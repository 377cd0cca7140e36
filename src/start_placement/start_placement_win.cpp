#include "start_placement/start_placement_win.hpp"

#include <dwmapi.h>
#include <oleauto.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "base/com_win.hpp"
#include "base/geometry_win.hpp"
#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/win_error_win.hpp"
#include "platform/win/optional_api_win.hpp"
#include "platform/win/uia_client_win.hpp"
#include "platform/win/uia_tree_walker_win.hpp"
#include "shell/process_info_win.hpp"
#include "shell_actions/key_sequences.hpp"
#include "shell_actions/shell_actions_win.hpp"
#include "windowing/shell_cloak_win.hpp"

namespace vellora::start_placement {
namespace {

using std::chrono::milliseconds;

DWORD window_process(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

bool process_file_is(DWORD pid, std::string_view file) {
    const auto image = shell::process_image_path(pid);
    const auto name = image ? path_file_name(*image) : std::nullopt;
    return name && equals_ignore_ascii_case(*name, file);
}

// The thread runs per-monitor aware (version 2) for the placement, then as before.
class DpiAwarenessScope {
  public:
    DpiAwarenessScope() noexcept
        : set_(platform::set_thread_dpi_awareness_context()),
          previous_(set_ ? set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) : nullptr) {}
    ~DpiAwarenessScope() {
        if (previous_) {
            set_(previous_);
        }
    }
    DpiAwarenessScope(const DpiAwarenessScope&) = delete;
    DpiAwarenessScope& operator=(const DpiAwarenessScope&) = delete;

  private:
    platform::SetThreadDpiAwarenessContextFn* set_;  // null where the system lacks it
    DPI_AWARENESS_CONTEXT previous_;
};

// A shell window cloaked for the placement; uncloaked when the hold ends, whatever happened.
class CloakHold {
  public:
    CloakHold() = default;
    ~CloakHold() { release(); }
    CloakHold(const CloakHold&) = delete;
    CloakHold& operator=(const CloakHold&) = delete;
    bool cloak(HWND window) {
        cloak_ = windowing::cloak_shell_window(window);
        return cloak_.has_value();
    }
    void release() {
        if (cloak_) {
            windowing::uncloak_shell_window(*cloak_);
            cloak_.reset();
        }
    }

  private:
    std::optional<windowing::WindowCloak> cloak_;
};

ComPtr<platform::uia::IUIAutomation2> create_automation(DWORD timeout_ms) {
    ComPtr<platform::uia::IUIAutomation2> automation;
    if (FAILED(CoCreateInstance(platform::uia::kClsidCUIAutomation8, nullptr, CLSCTX_INPROC_SERVER,
                                platform::uia::kIidIUIAutomation2, automation.put_void())) ||
        !automation) {
        return nullptr;
    }
    automation->put_ConnectionTimeout(timeout_ms);
    automation->put_TransactionTimeout(timeout_ms);
    return automation;
}

// The element's CurrentBoundingRectangle (left, top, width, height as doubles).
std::optional<PixelRect> element_bounds(platform::uia::IUIAutomationElement* element) {
    UniqueVariant value;
    if (FAILED(element->GetCurrentPropertyValue(platform::uia::kBoundingRectanglePropertyId,
                                                value.get())) ||
        value.value().vt != (VT_ARRAY | VT_R8) || !value.value().parray) {
        return std::nullopt;
    }
    SAFEARRAY* array = value.value().parray;
    LONG low = 0, high = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &low)) || FAILED(SafeArrayGetUBound(array, 1, &high)) ||
        high - low + 1 < 4) {
        return std::nullopt;
    }
    double* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) {
        return std::nullopt;
    }
    const double left = data[0], top = data[1], width = data[2], height = data[3];
    SafeArrayUnaccessData(array);
    auto px = [](double v) { return static_cast<std::int32_t>(std::lround(v)); };
    return PixelRect{px(left), px(top), px(left + width), px(top + height)};
}

std::wstring element_class(platform::uia::IUIAutomationElement* element) {
    UniqueBstr name;
    if (FAILED(element->get_CurrentClassName(name.put())) || !name.get()) {
        return {};
    }
    return std::wstring(name.get(), SysStringLen(name.get()));
}

MovedWindow found_window(HWND window, DWORD pid) {
    MovedWindow m;
    m.window = window;
    m.process_id = pid;
    m.state = MovedState::Found;
    if (const auto r = window_rect(window)) {
        m.saved = *r;
    }
    return m;
}

bool open_start() {
    return open_start_by_key();
}

// The Start host's frame, measured until it settles or the deadline passes.
std::optional<PixelRect> settled_start_frame(platform::uia::IUIAutomation2* automation, HWND host,
                                             Instant deadline) {
    ComPtr<platform::uia::IUIAutomationElement> root;
    if (FAILED(automation->ElementFromHandle(host, root.put())) || !root) {
        return std::nullopt;
    }
    UniqueVariant id;
    if (!id.set_bstr(L"LauncherFrameXAMLWindow")) {
        return std::nullopt;
    }
    ComPtr<platform::uia::IUIAutomationCondition> condition;
    if (FAILED(automation->CreatePropertyCondition(platform::uia::kAutomationIdPropertyId,
                                                   id.value(), condition.put())) ||
        !condition) {
        return std::nullopt;
    }
    FrameSettler settler(milliseconds(24));
    Clock& clock = system_clock();
    while (clock.now() < deadline) {
        ComPtr<platform::uia::IUIAutomationElement> frame_element;
        if (SUCCEEDED(root->FindFirst(platform::uia::TreeScope_Descendants, condition.get(),
                                      frame_element.put())) &&
            frame_element) {
            const auto frame = element_bounds(frame_element.get());
            const auto host_rect = window_rect(host);
            if (frame && host_rect &&
                start_frame_counts(*frame, *host_rect, start_menu_foreground()) &&
                settler.offer(*frame, clock.now())) {
                return frame;
            }
        }
        clock.sleep_for(milliseconds(8));
    }
    return std::nullopt;
}

// The Win+X menu's frame: the "MenuFlyout" at or above the focused element of the shell.
std::optional<PixelRect> focused_flyout_frame(platform::uia::IUIAutomation2* automation,
                                              platform::uia::IUIAutomationTreeWalker* walker,
                                              DWORD owner_pid) {
    ComPtr<platform::uia::IUIAutomationElement> element;
    if (FAILED(automation->GetFocusedElement(element.put())) || !element) {
        return std::nullopt;
    }
    int pid = 0;
    if (FAILED(element->get_CurrentProcessId(&pid)) || static_cast<DWORD>(pid) != owner_pid) {
        return std::nullopt;
    }
    for (int step = 0; step <= 4 && element; ++step) {
        if (element_class(element.get()) == L"MenuFlyout") {
            const auto bounds = element_bounds(element.get());
            if (bounds && !bounds->empty()) {
                return bounds;
            }
        }
        if (step == 4) {
            break;
        }
        ComPtr<platform::uia::IUIAutomationElement> parent;
        if (FAILED(walker->GetParentElement(element.get(), parent.put()))) {
            break;
        }
        element = std::move(parent);
    }
    return std::nullopt;
}

}  // namespace

Result<void> set_start_icon_overhang(HWND dock, std::int32_t overhang) {
    if (!SetPropW(dock, kStartIconOverhangProperty,
                  reinterpret_cast<HANDLE>(overhang_property_value(overhang)))) {
        return last_error();
    }
    return ok_result();
}

bool open_start_by_key() {
    return shell_actions::press_win_key() || post_start_command();
}

bool post_start_command() {
    HWND shell = GetShellWindow();
    return shell && PostMessageW(shell, WM_SYSCOMMAND, SC_TASKLIST, 0) != FALSE;
}

bool is_start_menu_window(HWND window) {
    const DWORD pid = window_process(window);
    if (pid == 0) {
        return false;
    }
    const auto image = shell::process_image_path(pid);
    const auto name = image ? path_file_name(*image) : std::nullopt;
    return name && (equals_ignore_ascii_case(*name, "StartMenuExperienceHost.exe") ||
                    equals_ignore_ascii_case(*name, "SearchHost.exe"));
}

bool start_menu_foreground() {
    HWND front = GetForegroundWindow();
    return front && is_start_menu_window(front);
}

std::optional<PixelPoint> start_anchor(HWND dock, const PixelRect& frame) {
    RECT dock_rect{};
    if (!GetWindowRect(dock, &dock_rect)) {
        return std::nullopt;
    }
    const UINT dpi = GetDpiForWindow(dock);
    HMONITOR monitor = MonitorFromWindow(dock, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) {
        return std::nullopt;
    }
    const auto overhang = overhang_from_property(
        reinterpret_cast<std::uintptr_t>(GetPropW(dock, kStartIconOverhangProperty)));
    return start_anchor(from_rect(dock_rect), dpi == 0 ? 96 : dpi, overhang, from_rect(info.rcWork),
                        frame);
}

StartPlacement place_start_menu(bool place, HWND dock) {
    StartPlacement result;
    if (!place) {
        open_start();
        return result;
    }
    DpiAwarenessScope dpi_scope;
    CoInitScope com(COINIT_MULTITHREADED);

    HMONITOR dock_monitor = MonitorFromWindow(dock, MONITOR_DEFAULTTONEAREST);
    for (HWND w = FindWindowExW(nullptr, nullptr, L"Windows.UI.Core.CoreWindow", nullptr); w;
         w = FindWindowExW(nullptr, w, L"Windows.UI.Core.CoreWindow", nullptr)) {
        if (MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST) != dock_monitor) {
            continue;
        }
        const DWORD pid = window_process(w);
        if (process_file_is(pid, "StartMenuExperienceHost.exe")) {
            result.start_host = found_window(w, pid);
        } else if (process_file_is(pid, "SearchHost.exe")) {
            result.search_host = found_window(w, pid);
        }
        if (result.start_host.window && result.search_host.window) {
            break;
        }
    }
    if (!result.start_host.window) {
        open_start();
        return result;
    }

    ComPtr<platform::uia::IUIAutomation2> automation = create_automation(200);
    if (!automation) {
        open_start();
        return result;
    }
    CloakHold start_cloak;
    CloakHold search_cloak;
    if (!start_cloak.cloak(result.start_host.window) ||
        (result.search_host.window && !search_cloak.cloak(result.search_host.window))) {
        start_cloak.release();
        open_start();
        return result;
    }

    open_start();
    const Instant deadline = system_clock().now() + kPlacementDeadline;
    const auto frame = settled_start_frame(automation.get(), result.start_host.window, deadline);
    const auto target = frame ? start_anchor(dock, *frame) : std::nullopt;
    bool placed = false;
    if (frame && target) {
        const std::int32_t dx = target->x - frame->left;
        const std::int32_t dy = target->y - frame->top;
        const UINT dpi = GetDpiForWindow(dock);
        const std::int32_t d = slide_distance(dpi == 0 ? 96 : dpi);
        if (offset_window(result.start_host, dx, dy + d)) {
            if (result.search_host.window) {
                offset_window(result.search_host, dx, dy);
            }
            fade_in_shell_window(result.start_host, d);
            placed = true;
        }
    }
    if (!placed) {
        restore_moved_window(result.start_host);
        restore_moved_window(result.search_host);
    }
    start_cloak.release();
    search_cloak.release();
    result.placed = placed;
    return result;
}

HWND find_quick_link_popup(HWND owner) {
    const DWORD owner_pid = window_process(owner);
    for (HWND w = FindWindowExW(nullptr, nullptr, L"Xaml_WindowedPopupClass", nullptr); w;
         w = FindWindowExW(nullptr, w, L"Xaml_WindowedPopupClass", nullptr)) {
        if (IsWindowVisible(w) && GetWindow(w, GW_OWNER) == owner &&
            window_process(w) == owner_pid) {
            return w;
        }
    }
    return nullptr;
}

QuickLinkPlacement place_quick_link_menu(HWND owner, HWND dock) {
    QuickLinkPlacement result;
    result.owner = owner;
    DpiAwarenessScope dpi_scope;
    CoInitScope com(COINIT_MULTITHREADED);

    HWND bridge = FindWindowExW(owner, nullptr,
                                L"Windows.UI.Composition.DesktopWindowContentBridge", nullptr);
    std::optional<PixelPoint> bridge_client;
    if (bridge) {
        RECT r{};
        if (GetWindowRect(bridge, &r)) {
            POINT p{r.left, r.top};
            if (ScreenToClient(owner, &p)) {
                bridge_client = PixelPoint{p.x, p.y};
            }
        }
    }
    ComPtr<platform::uia::IUIAutomation2> automation =
        bridge_client ? create_automation(120) : nullptr;
    if (!automation) {
        shell_actions::send_keys(shell_actions::kQuickLinkKeys);
        return result;
    }
    ComPtr<platform::uia::IUIAutomationTreeWalker> walker;
    {
        ComPtr<IUnknown> raw;
        if (SUCCEEDED(automation->get_RawViewWalker(raw.put())) && raw) {
            if (auto w = raw.query<platform::uia::IUIAutomationTreeWalker>(
                    platform::uia::kIidIUIAutomationTreeWalker)) {
                walker = std::move(w.value());
            }
        }
    }
    const HWND previous = find_quick_link_popup(owner);
    const bool sent = shell_actions::send_keys(shell_actions::kQuickLinkKeys);
    Clock& clock = system_clock();
    const Instant deadline = clock.now() + kPlacementDeadline;

    HWND popup = nullptr;
    while (clock.now() < deadline) {
        HWND found = find_quick_link_popup(owner);
        if (found && found != previous) {
            popup = found;
            break;
        }
        clock.sleep_for(milliseconds(1));
    }
    CloakHold popup_cloak;
    if (popup && walker && popup_cloak.cloak(popup)) {
        result.popup = popup;
        const DWORD owner_pid = window_process(owner);
        FrameSettler settler(milliseconds(32));
        std::optional<PixelRect> frame;
        while (clock.now() < deadline) {
            const auto candidate = focused_flyout_frame(automation.get(), walker.get(), owner_pid);
            const auto popup_rect = window_rect(popup);
            if (candidate && popup_rect && quick_link_frame_counts(*candidate, *popup_rect) &&
                settler.offer(*candidate, clock.now())) {
                frame = candidate;
                break;
            }
            clock.sleep_for(milliseconds(4));
        }
        const auto target = frame ? start_anchor(dock, *frame) : std::nullopt;
        const auto popup_rect = window_rect(popup);
        if (frame && target && popup_rect) {
            const QuickLinkMoves moves =
                quick_link_moves(*target, *frame, *bridge_client, *popup_rect);
            result.bridge = {bridge, owner, *bridge_client, moves.bridge_client};
            set_window_position(bridge, moves.bridge_client.x, moves.bridge_client.y);
            set_window_position(popup, moves.popup_window.x, moves.popup_window.y);
            bool arrived = false;
            while (clock.now() < deadline) {
                const auto now_rect = window_rect(popup);
                if (now_rect && now_rect->left == moves.popup_window.x &&
                    now_rect->top == moves.popup_window.y) {
                    arrived = true;
                    break;
                }
                clock.sleep_for(milliseconds(4));
            }
            if (arrived) {
                fade_in_quick_link(popup);
                result.placed = true;
            } else {
                restore_moved_child_window(result.bridge);
                result.bridge = {};
            }
        }
    }
    // Whatever happened above, the popup is visible again before the placement returns.
    popup_cloak.release();
    if (!sent) {
        shell_actions::send_keys(shell_actions::kQuickLinkKeys);
    }
    return result;
}

bool offset_window(MovedWindow& moved, std::int32_t dx, std::int32_t dy) {
    const auto rect = window_rect(moved.window);
    if (!rect) {
        return false;
    }
    const std::int32_t x = rect->left + dx;
    const std::int32_t y = rect->top + dy;
    if (!SetWindowPos(moved.window, nullptr, x, y, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        return false;
    }
    moved.state = MovedState::Moved;
    moved.moved_to = {x, y};
    return true;
}

bool set_window_position(HWND window, std::int32_t x, std::int32_t y) {
    return SetWindowPos(window, nullptr, x, y, 0, 0,
                        SWP_NOSENDCHANGING | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE) != FALSE;
}

std::optional<PixelRect> window_rect(HWND window) {
    RECT r{};
    if (!window || !GetWindowRect(window, &r)) {
        return std::nullopt;
    }
    return from_rect(r);
}

namespace {

void wait_for_frame() {
    if (FAILED(DwmFlush())) {
        Sleep(8);
    }
}

// Runs the fade's steps; `step` gets t in 0..1 and the step with t = 1 is the last.
template <typename Step>
void run_fade(Step&& step) {
    Clock& clock = system_clock();
    const Instant start = clock.now();
    for (;;) {
        const double t = fade_progress(clock.now() - start);
        step(t);
        if (t >= 1.0) {
            break;
        }
        wait_for_frame();
    }
}

}  // namespace

void fade_in_shell_window(MovedWindow& moved, std::int32_t slide) {
    const std::int32_t x = moved.moved_to.x;
    const std::int32_t y0 = moved.moved_to.y;
    run_fade([&](double t) {
        SetWindowPos(moved.window, nullptr, x, fade_slide_y(y0, slide, t), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetLayeredWindowAttributes(moved.window, 0, fade_alpha(t), LWA_ALPHA);
    });
    moved.moved_to.y = y0 - slide;
    DwmFlush();
}

void fade_in_quick_link(HWND window) {
    run_fade([&](double t) { SetLayeredWindowAttributes(window, 0, fade_alpha(t), LWA_ALPHA); });
}

void restore_moved_window(const MovedWindow& moved) {
    // A cloak left on the window by a placement that never finished goes first.
    if (moved.window) {
        windowing::recover_shell_cloak(moved.window);
    }
    if (moved.state != MovedState::Moved || !moved.window ||
        window_process(moved.window) != moved.process_id) {
        return;
    }
    const auto rect = window_rect(moved.window);
    if (!rect || rect->left != moved.moved_to.x || rect->top != moved.moved_to.y) {
        return;
    }
    SetWindowPos(moved.window, nullptr, moved.saved.left, moved.saved.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void restore_moved_windows(const StartPlacement& placement) {
    restore_moved_window(placement.start_host);
    restore_moved_window(placement.search_host);
}

void restore_moved_child_window(const MovedChildWindow& moved) {
    if (!moved.child || !moved.parent || GetParent(moved.child) != moved.parent) {
        return;
    }
    RECT r{};
    if (!GetWindowRect(moved.child, &r)) {
        return;
    }
    POINT p{r.left, r.top};
    if (!ScreenToClient(moved.parent, &p) || p.x != moved.moved_to.x || p.y != moved.moved_to.y) {
        return;
    }
    set_window_position(moved.child, moved.saved.x, moved.saved.y);
}

}  // namespace vellora::start_placement
