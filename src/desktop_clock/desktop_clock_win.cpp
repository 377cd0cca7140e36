/*
 * Keeps one layered child window with the current time inside Explorer's desktop.
 * update_desktop_clock is the entry: it drops the window when the clock is disabled, returns early
 * when no check is due, and otherwise runs keep_clock. That reads the monitor, finds the parent
 * among the desktop windows, rebuilds the window if its place in the tree changed, and then
 * paints, moves or leaves it. DesktopClockWindow carries the state between calls, and its `placed`
 * record is what each new wish is compared with. A failure on the way drops the window, so the
 * next full check starts from nothing.
 */
#include "desktop_clock/desktop_clock_win.hpp"

#include <string_view>
#include <utility>
#include <vector>

#include "base/geometry_win.hpp"
#include "base/win_error_win.hpp"
#include "desktop_clock/clock_face.hpp"
#include "graphics/canvas_d2d_win.hpp"
#include "graphics/dc_render_target_win.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::desktop_clock {
namespace {

// Never activated, click-through, layered, and off the taskbar and the window switcher.
constexpr DWORD kClockExStyle =
    WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
// A hung Explorer may hold the loop this long, once per shell window.
constexpr UINT kWallpaperRequestTimeoutMs = 120;

// Handles cross into the portable decisions as numbers; a null handle becomes 0, their "none", and
// window_handle turns 0 back into null.
WindowId window_id(HWND window) noexcept {
    return reinterpret_cast<WindowId>(window);
}
HWND window_handle(WindowId id) noexcept {
    return reinterpret_cast<HWND>(id);
}

// Both child lookups see direct children only, so an icon view nested deeper is not reported. A
// window that vanishes meanwhile yields process 0 and no children rather than an error.
DesktopWindow describe_window(HWND window) noexcept {
    DesktopWindow d;
    d.window = window_id(window);
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    d.process_id = process_id;
    d.icon_view = window_id(FindWindowExW(window, nullptr, L"SHELLDLL_DefView", nullptr));
    d.has_worker_child = FindWindowExW(window, nullptr, L"WorkerW", nullptr) != nullptr;
    d.visible = IsWindowVisible(window) != FALSE;
    RECT r{};
    if (GetWindowRect(window, &r)) {
        d.rect = from_rect(r);
    }
    return d;
}

// A longer class name is cut to 15 characters plus the terminator, which still cannot equal
// "WorkerW".
bool is_worker(HWND window) noexcept {
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && std::wstring_view(name) == L"WorkerW";
}

// Every top-level "WorkerW" window, in z-order.
std::vector<DesktopWindow> top_level_workers() {
    std::vector<DesktopWindow> workers;
    HWND w = nullptr;
    // Each window found is the starting point of the next search; the null start begins at the top
    // of the z-order.
    while ((w = FindWindowExW(nullptr, w, L"WorkerW", nullptr)) != nullptr) {
        workers.push_back(describe_window(w));
    }
    return workers;
}

// The top-level "WorkerW" windows below `window` in z-order. Walked sibling by sibling rather
// than with FindWindowExW from `window`: Wine finds nothing after a window of another class.
std::vector<DesktopWindow> workers_below(HWND window) {
    std::vector<DesktopWindow> workers;
    for (HWND w = GetWindow(window, GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (is_worker(w)) {
            workers.push_back(describe_window(w));
        }
    }
    return workers;
}

ClockTime local_clock_time() noexcept {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return ClockTime{st.wYear,
                     static_cast<std::uint8_t>(st.wMonth),
                     static_cast<std::uint8_t>(st.wDay),
                     static_cast<std::uint8_t>(st.wDayOfWeek),
                     static_cast<std::uint8_t>(st.wHour),
                     static_cast<std::uint8_t>(st.wMinute)};
}

// Drops the clock window. One that is already gone (its parent went with an Explorer restart)
// is only forgotten: its handle no longer names our window.
void drop_window(DesktopClockWindow& clock) noexcept {
    if (clock.window && !IsWindow(clock.window.get())) {
        (void)clock.window.release();
    }
    clock.window.reset();
    // With no placement on record the next refresh has to paint, and a changed setting no longer
    // brings the check forward.
    clock.placed.reset();
}

// Where the clock lives now, asking the shell for the wallpaper layer where that is due.
Result<ClockParent> find_clock_parent(DesktopClockWindow& clock, const MonitorArea& area) {
    HWND shell_window = GetShellWindow();
    DWORD shell_process = 0;
    if (shell_window != nullptr) {
        GetWindowThreadProcessId(shell_window, &shell_process);
    }
    // Process 0 covers both a missing shell window and one that was destroyed before its process
    // could be read.
    if (shell_process == 0) {
        return Error::message_only("the desktop has no shell window");
    }
    const DesktopWindow shell = describe_window(shell_window);
    const auto host = find_icon_host(shell, top_level_workers());
    if (!host) {
        return Error::message_only("no desktop window holds the icon view");
    }
    // The candidates are those below the icon host, which may be a "WorkerW" rather than the shell
    // window itself.
    const ClockParent choice =
        choose_clock_parent(*host, shell, workers_below(window_handle(host->window)), area.monitor,
                            window_id(clock.asked_shell));
    if (choice.request_wallpaper_layer) {
        // Noted before sending and whatever the answer, so a timeout is not repeated every second
        // for the same shell window. The choice returned was made before the request; a layer
        // created by it is picked up by a later check, which then moves the clock to its new
        // parent.
        clock.asked_shell = shell_window;
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(shell_window, kWallpaperLayerMessage, 0, 0, SMTO_ABORTIFHUNG,
                            kWallpaperRequestTimeoutMs, &answer);
    }
    return choice;
}

// The surface is exactly as large as the clock's box, so the drawing starts at 0, 0 and the box's
// position matters only when the picture is presented.
Result<void> paint_clock(HWND window, const PixelRect& rect, float unit, const ClockTime& time) {
    const auto width = static_cast<std::int32_t>(rect.width());
    const auto height = static_cast<std::int32_t>(rect.height());
    VELLORA_ASSIGN_OR_RETURN(auto surface, graphics::CanvasSurface::create(width, height, true));
    Result<void> painted;
    // Two results come back: `status` tells how the frame went, while the painter's own error
    // leaves the lambda through `painted` and has to be checked separately.
    VELLORA_ASSIGN_OR_RETURN(
        const auto status,
        surface.draw(std::nullopt, graphics::kTransparent, [&](graphics::Canvas& canvas) {
            painted = paint_desktop_clock(canvas, 0, 0, unit, time);
        }));
    VELLORA_TRY(painted);
    if (status == graphics::FrameStatus::Skipped) {
        return Error::message_only("the clock's render target kept getting lost");
    }
    // The surface goes after this: a layered window keeps the picture it was given.
    return graphics::present_layered(surface.target(), window, rect.left, rect.top);
}

// The steps depend on each other: the monitor area decides the parent, the parent decides whether
// the window can stay, and its client origin decides the final rectangle. `config` must already be
// clamped, because it is stored in `placed` and compared with later clamped ones.
Result<void> keep_clock(DesktopClockWindow& clock, HINSTANCE instance,
                        const appearance::ClockConfig& config,
                        const MonitorAreaReader& read_monitor) {
    if (!read_monitor) {
        return Error::message_only("no way to read the monitor");
    }
    VELLORA_ASSIGN_OR_RETURN(const MonitorArea area, read_monitor());
    VELLORA_ASSIGN_OR_RETURN(const ClockParent choice, find_clock_parent(clock, area));
    HWND parent = window_handle(choice.parent);
    HWND insert_after = window_handle(choice.insert_after);

    // All four must hold. IsWindow catches a window destroyed along with its parent, and a new
    // sibling alone is enough to rebuild, since later size changes leave the z-order as it is.
    const bool keep = clock.window && IsWindow(clock.window.get()) && clock.parent == parent &&
                      clock.insert_after == insert_after;
    if (!keep) {
        auto created =
            windowing::create_child_window(instance, parent, kDesktopClockTitle, kClockExStyle);
        if (!created.ok()) {
            return std::move(created).error().with_context("creating the desktop clock window");
        }
        // The old window goes only once the new one exists. Dropping it also clears `placed`,
        // which makes the new window count as a first placement below.
        drop_window(clock);
        clock.window = std::move(created.value());
        clock.parent = parent;
        clock.insert_after = insert_after;
    }

    const ClockGeometry geometry =
        clock_geometry(area, config, static_cast<float>(area.monitor.left),
                       static_cast<float>(area.monitor.top), 1.0f);
    const PixelRect box = clock_box(geometry, config);
    // The box is in screen pixels but a child is positioned in its parent's client pixels. With a
    // parent whose client area starts at screen x -1920, a box at x 1500 lands at 3420.
    POINT at{box.left, box.top};
    if (!ScreenToClient(parent, &at)) {
        return last_error().with_context("placing the desktop clock in its parent");
    }
    const PixelRect rect = pixel_rect_at(
        PixelPoint{at.x, at.y},
        PixelSize{static_cast<std::int32_t>(box.width()), static_cast<std::int32_t>(box.height())});

    const ClockTime time = local_clock_time();
    HWND window = clock.window.get();
    switch (clock_refresh(clock.placed, rect, config, time)) {
        case ClockRefresh::None:
            return {};
        case ClockRefresh::Move:
            // The zeros for width and height are ignored because of SWP_NOSIZE.
            if (!SetWindowPos(window, nullptr, rect.left, rect.top, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
                return last_error().with_context("moving the desktop clock");
            }
            // The recorded time stays, since a move means the picture is unchanged.
            clock.placed->rect = rect;
            clock.placed->config = config;
            return {};
        case ClockRefresh::Paint:
            break;
    }

    // Painted before it is shown, so the window never appears without a picture.
    VELLORA_TRY_STEP("painting the desktop clock", paint_clock(window, rect, geometry.unit, time));
    const bool first = !clock.placed.has_value();
    // When only the minute changed the rectangle is the same and the new picture is all that is
    // needed.
    if (first || clock.placed->rect != rect) {
        // Only the first placement sets the z-order and shows the window; a resize keeps both. A
        // null sibling stands for the top of the parent's children.
        const UINT flags = first ? SWP_SHOWWINDOW | SWP_NOACTIVATE : SWP_NOACTIVATE | SWP_NOZORDER;
        if (!SetWindowPos(window, insert_after != nullptr ? insert_after : HWND_TOP, rect.left,
                          rect.top, static_cast<int>(rect.width()), static_cast<int>(rect.height()),
                          flags)) {
            return last_error().with_context("showing the desktop clock");
        }
    }
    // Recorded last, so an error above never leaves a placement on record that was not carried
    // out.
    clock.placed = PlacedClock{rect, time, config};
    return {};
}

}  // namespace

Result<void> update_desktop_clock(DesktopClockWindow& clock, HINSTANCE instance,
                                  const appearance::ClockConfig& config, Instant now,
                                  const MonitorAreaReader& read_monitor) {
    if (!config.Enabled) {
        drop_window(clock);
        // A clock enabled again is then not held back by the period of its last check.
        clock.next_check.reset();
        return {};
    }
    // Clamped before the comparison, so two out-of-range settings that clamp to the same values
    // count as no change.
    const appearance::ClockConfig wanted = clamped_clock_config(config);
    if (!clock_check_due(clock.next_check, clock.placed, wanted, now)) {
        return {};
    }
    // Set before the attempt so that failures wait too: one at 10.0 s is tried again from 11.0 s
    // on.
    clock.next_check = now + kFullCheckPeriod;
    auto kept = keep_clock(clock, instance, wanted, read_monitor);
    if (!kept.ok()) {
        drop_window(clock);
    }
    return kept;
}

}  // namespace vellora::desktop_clock
