/*
 * Runs the dock on one thread: set-up creates the windows, surface, tiles and timer, then a
 * message loop drives everything until an exit reason is found, and the counters become the
 * summary text. Each timer tick samples the audio levels, the pointer and, less often, the watched
 * title, and redraws only what changed. All state sits in one Harness object passed by reference.
 * Set-up must succeed before the loop starts, because the loop dereferences the optional preview
 * and surface without checking them.
 */
#include <windows.h>

#include "prototype_harness/prototype_harness_win.hpp"

#include <commctrl.h>
#include <windowsx.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app_runtime/process_usage_win.hpp"
#include "base/geometry_win.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "graphics/canvas_d2d_win.hpp"
#include "graphics/glass_backdrop_win.hpp"
#include "prototype_harness/media_track_win.hpp"
#include "prototype_harness/prototype_harness.hpp"
#include "prototype_harness/prototype_harness_painter.hpp"
#include "shell/window_enum_win.hpp"
#include "shell/window_preview_win.hpp"
#include "windowing/window_class_win.hpp"
#include "windowing/window_helpers_win.hpp"

namespace vellora::prototype_harness {
namespace {

constexpr UINT_PTR kFrameTimerId = 1;
// Windows identifies a subclass by its procedure and this id together, so installing and removing
// it must use the same pair.
constexpr UINT_PTR kCloseSubclassId = 1;
constexpr graphics::GlassTint kHarnessGlassTint{24, 19, 27, 178};

// The dock window's class procedure would destroy the window on a WM_CLOSE sent to it (only
// posted messages reach the loop), leaving the run without its timer. This subclass turns a
// sent WM_CLOSE into a flag the loop ends the run on.
LRESULT CALLBACK close_to_flag(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR flag) noexcept {
    // The flag is the Harness member whose address was given at installation. Returning without
    // DefSubclassProc keeps the message from the class procedure, so the window survives until the
    // loop sees the flag.
    if (message == WM_CLOSE) {
        *reinterpret_cast<bool*>(flag) = true;
        return 0;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

struct Harness {
    explicit Harness(const HarnessOptions& o) : options(o) {}
    // The body runs before any member is destroyed, so the subclass comes off while the window and
    // the flag it points to still exist. After a set-up that failed early there may be no window
    // to clean up.
    ~Harness() {
        if (dock_window) {
            RemoveWindowSubclass(dock_window.get(), close_to_flag, kCloseSubclassId);
        }
    }
    // The subclass holds the address of close_requested, so the object has to stay where it was
    // built.
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Held by reference: the caller's options must outlive the run.
    const HarnessOptions& options;
    HarnessLayout layout;
    // Windows first, so that the surfaces, the glass and the popup's contents go before them.
    UniqueWindow glass_window;
    UniqueWindow dock_window;
    std::optional<shell::WindowPreview> preview;
    std::optional<graphics::CanvasSurface> surface;
    graphics::GlassBackdrop glass;
    std::vector<shell::ProcessWindows> tiles;
    MediaTrack track;
    HarnessLevels smoothed{};
    // The packed levels last accepted by a tick. Both kinds of redraw read them, and a tick
    // compares against them to decide whether the bars need drawing.
    std::uint32_t quantized = 0;
    HarnessHover hover;
    Instant loop_start{};
    Instant next_title_check{};
    bool close_requested = false;
    // Counts every presented frame, full or bars only. spectrum_frames counts just the bars-only
    // ones, while spectrum_updates counts level changes even when the surface skipped the frame.
    std::uint64_t frames = 0;
    std::uint64_t spectrum_frames = 0;
    std::uint64_t spectrum_updates = 0;
    std::uint64_t previews = 0;

    bool timed() const noexcept { return options.seconds.has_value(); }
};

Instant now() {
    return system_clock().now();
}

// The music client's main window becomes the watched window and its process the capture
// target; neither while the client is not running.
void watch_music_client(Harness& h) {
    // Used at start and again whenever the watched window is gone. With no client found, the
    // window becomes null, which makes the next title check search again, and the capture process
    // becomes 0.
    const auto found = shell::find_music_client_windows();
    h.track.source.window = found ? found->first : nullptr;
    set_capture_process(h.track, found ? found->second : 0);
}

// Paints the surface (only `dirty` when given) and shows it in the dock window; false when the
// surface skipped the frame, so nothing was shown.
Result<bool> draw_and_present(Harness& h, std::optional<RECT> dirty, graphics::ColorF clear,
                              const std::function<void(graphics::Canvas&)>& paint) {
    auto drawn = h.surface->draw(dirty, clear, paint);
    if (!drawn) {
        return std::move(drawn).error().with_context("painting the surface");
    }
    // A skipped frame is not an error, but it must not be presented or counted.
    if (*drawn == graphics::FrameStatus::Skipped) {
        return false;
    }
    // The same dirty rectangle goes to drawing and presenting, so a partial redraw updates just
    // that part of the window.
    VELLORA_TRY_STEP("presenting the layered dock window",
                     graphics::present_layered(h.surface->target(), h.dock_window.get(), h.layout.x,
                                               h.layout.y, dirty));
    ++h.frames;
    return true;
}

Result<void> render_prototype_frame(Harness& h) {
    PrototypeFrame frame;
    frame.width = h.layout.width;
    frame.glass = h.glass.valid();
    for (const shell::ProcessWindows& tile : h.tiles) {
        // The handle is only borrowed; the tile keeps ownership. A tile without an icon passes 0,
        // which the painter turns into a plate.
        frame.tile_icons.push_back(reinterpret_cast<graphics::NativeIconHandle>(tile.icon.get()));
    }
    frame.hovered_tile = h.hover.hovered;
    frame.title = wide_to_utf8(h.track.source.last_title);
    frame.levels = h.quantized;
    // Whether the frame was shown is ignored here: a skipped one counts as success, and the next
    // full redraw builds its frame afresh.
    VELLORA_TRY(draw_and_present(
        h, std::nullopt, graphics::kTransparent,
        [&frame](graphics::Canvas& canvas) { paint_prototype_frame(canvas, frame); }));
    return {};
}

// Only the three level bars, on the part of the surface they occupy.
Result<void> render_level_bars(Harness& h) {
    const RECT dirty = to_rect(level_bars_rect(h.layout.width));
    const std::int32_t width = h.layout.width;
    const std::uint32_t levels = h.quantized;
    // The clear colour stands in for the bar plate that the full frame paints there, so it must
    // depend on the same glass state or the rectangle would show as a patch.
    VELLORA_ASSIGN_OR_RETURN(const bool presented,
                             draw_and_present(h, dirty, harness_bar_color(h.glass.valid()),
                                              [width, levels](graphics::Canvas& canvas) {
                                                  paint_level_bars_only(canvas, width, levels);
                                              }));
    if (presented) {
        ++h.spectrum_frames;
    }
    return {};
}

std::size_t open_preview(Harness& h, const std::vector<HWND>& windows, std::int32_t anchor_x) {
    return shell::open_window_preview_at(*h.preview, windows, anchor_x, h.layout.y,
                                         h.layout.screen_width);
}

// Each step returns at its first error, and whatever was already created is released by the
// Harness destructor. The order matters: the subclass, the surface, the glass and the timer all
// need earlier results.
Result<void> set_up(Harness& h) {
    auto instance = windowing::register_dock_window_class();
    if (!instance) {
        return std::move(instance).error().with_context("registering the dock window class");
    }
    // These metrics describe the primary monitor, so the dock is laid out there.
    h.layout = harness_layout(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const HarnessLayout& l = h.layout;

    // The glass is drawn by composition, so the window needs no redirection bitmap, and the
    // transparent style lets clicks pass through it.
    auto glass_window = windowing::create_popup_window(
        *instance, L"Vellora Vesk glass", WS_EX_NOREDIRECTIONBITMAP | WS_EX_TRANSPARENT);
    if (!glass_window) {
        return std::move(glass_window).error().with_context("creating the glass window");
    }
    h.glass_window = std::move(glass_window.value());
    // In a timed run, clicks pass through the dock and the preview, matching the tick, which
    // ignores the pointer then.
    const DWORD click_through = h.timed() ? WS_EX_TRANSPARENT : 0;
    auto dock_window = windowing::create_popup_window(*instance, L"Vellora Vesk Dock",
                                                      WS_EX_LAYERED | click_through);
    if (!dock_window) {
        return std::move(dock_window).error().with_context("creating the dock window");
    }
    h.dock_window = std::move(dock_window.value());
    // SetWindowSubclass sets no error code when it fails: a stale one must not stand in for it.
    SetLastError(ERROR_SUCCESS);
    if (!SetWindowSubclass(h.dock_window.get(), close_to_flag, kCloseSubclassId,
                           reinterpret_cast<DWORD_PTR>(&h.close_requested))) {
        return last_error().with_context("subclassing the dock window (SetWindowSubclass)");
    }
    auto preview = shell::create_window_preview(*instance, click_through);
    if (!preview) {
        return std::move(preview).error().with_context("creating the window preview");
    }
    h.preview.emplace(std::move(preview.value()));

    auto surface = graphics::CanvasSurface::create(l.width, kHarnessBarHeight, true);
    if (!surface) {
        return std::move(surface).error().with_context("creating the dock's drawing surface");
    }
    h.surface.emplace(std::move(surface.value()));
    // Glass is optional: without composition (older systems, Wine) the bar is drawn opaque.
    if (auto glass = graphics::create_glass_backdrop(h.glass_window.get(), l.width,
                                                     kHarnessBarHeight, 20.0f, kHarnessGlassTint)) {
        h.glass = std::move(glass.value());
        // The system's own corner rounding and border are turned off, so they do not show around
        // the backdrop.
        windowing::set_dwm_attribute(h.glass_window.get(), windowing::kDwmWindowCornerPreference,
                                     windowing::kDwmCornerDoNotRound);
        windowing::set_dwm_attribute(h.glass_window.get(), windowing::kDwmBorderColor,
                                     windowing::kDwmColorNone);
        // The glass is shown before the dock window, so that the dock, made topmost afterwards at
        // the same place, lies over it.
        VELLORA_TRY_STEP("showing the glass window",
                         windowing::show_window_at(h.glass_window.get(), l.x, l.y, l.width,
                                                   kHarnessBarHeight, HWND_TOPMOST));
    }
    VELLORA_TRY_STEP("showing the dock window",
                     windowing::show_window_at(h.dock_window.get(), l.x, l.y, l.width,
                                               kHarnessBarHeight, HWND_TOPMOST));

    // Listed once for the whole run, so tile indices held by the hover state stay valid.
    h.tiles = shell::list_app_windows_by_process(harness_tile_limit(l.width));

    SetLastError(ERROR_SUCCESS);
    // Without a callback, the ticks arrive as WM_TIMER messages for the dock window, which the
    // loop picks out by this id.
    if (SetTimer(h.dock_window.get(), kFrameTimerId, static_cast<UINT>(kHarnessTimerPeriod.count()),
                 nullptr) == 0) {
        return last_error().with_context("starting the frame timer (SetTimer)");
    }

    // Both the time limit and the reported duration count from here, leaving out the creation of
    // windows and surfaces.
    h.loop_start = now();
    h.next_title_check = h.loop_start + kHarnessTitleInterval;
    // The title is read once now so that the first frame can show it. Whether it changed does not
    // matter, since that frame is drawn anyway.
    watch_music_client(h);
    (void)shell::window_title_changed(h.track.source);

    if (h.options.preview_window) {
        HWND window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(*h.options.preview_window));
        h.previews += open_preview(h, {window}, l.x + l.width / 2);
        // A preview asked for by option has no tile under the pointer to hold it open, so the
        // hover state gets a deadline for it.
        h.hover.forced_deadline = now() + kHarnessForcedPreviewTime;
    }
    return with_context(render_prototype_frame(h), "drawing the first frame");
}

// One tick of the frame timer. Sets `exit` when the run is over.
Result<void> on_timer(Harness& h, std::optional<HarnessExit>& exit) {
    // One reading of the clock serves the whole tick, so the time limit, the hover step and the
    // title check agree.
    const Instant t = now();
    // Whole seconds on both sides: a huge --seconds value must not overflow the clock's ticks.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(t - h.loop_start).count();
    // Durations are cut to whole seconds: with a limit of 3, a tick at 2.9 s counts as 2 and the
    // run goes on. The test for a negative value matters because a clock set back would otherwise
    // turn into a huge unsigned number and end the run. A limit of 0 ends it on the first tick.
    if (h.options.seconds && elapsed >= 0 &&
        static_cast<std::uint64_t>(elapsed) >= *h.options.seconds) {
        exit = HarnessExit::Timer;
        return {};
    }

    const std::shared_ptr<audio::CaptureState>& capture = h.track.capture.capture();
    // Without a capture the target is zero for each bar, and it still goes through the smoothing
    // instead of being set directly.
    const HarnessLevels target = capture ? spectrum_levels(*capture) : HarnessLevels{};
    for (std::size_t i = 0; i < h.smoothed.size(); ++i) {
        h.smoothed[i] = smooth_level(h.smoothed[i], target[i]);
    }
    // Comparing quantised values means that movement too small to change them costs no redraw.
    const std::uint32_t quantized = quantize_levels(h.smoothed);
    const bool levels_changed = quantized != h.quantized;
    if (levels_changed) {
        h.quantized = quantized;
        ++h.spectrum_updates;
    }

    HarnessHoverInput input;
    input.now = t;
    input.timed = h.timed();
    input.preview_shown = shell::window_preview_shown(*h.preview);
    POINT cursor{};
    // In a timed run, or when the pointer cannot be read, the cursor fields keep their defaults.
    if (!input.timed && GetCursorPos(&cursor)) {
        input.cursor = PixelPoint{cursor.x, cursor.y};
        input.cursor_in_preview = shell::preview_contains(*h.preview, cursor);
    }
    // This comes before drawing because a full redraw takes the hovered tile from h.hover. The
    // tile count is passed along because the result is used to index h.tiles.
    const HarnessHoverDecision hover = step_harness_hover(h.hover, h.layout, h.tiles.size(), input);
    if (hover.open_tile) {
        h.previews += open_preview(h, h.tiles[*hover.open_tile].windows,
                                   harness_preview_anchor_x(h.layout, *hover.open_tile));
    }
    if (hover.hide_preview) {
        shell::hide_window_preview(*h.preview);
    }

    bool title_changed = false;
    if (t >= h.next_title_check) {
        // Counted from this tick and not from the missed deadline, so a long stall leads to one
        // check, not a burst.
        h.next_title_check = t + kHarnessTitleInterval;
        // A closed client leaves a dead handle behind; searching again also moves the audio
        // capture to the new process.
        if (h.track.source.window == nullptr || !IsWindow(h.track.source.window)) {
            watch_music_client(h);
        }
        title_changed = shell::window_title_changed(h.track.source);
    }
    if (title_changed || hover.redraw) {
        VELLORA_TRY_STEP("drawing the dock", render_prototype_frame(h));
    }
    // A tick can draw both: the full frame already has the new levels, and the bars are then
    // presented once more as a frame of their own.
    if (levels_changed) {
        VELLORA_TRY_STEP("drawing the level bars", render_level_bars(h));
    }
    return {};
}

// A left click on the dock: the close glyph ends the run, a tile brings its first window up.
void on_dock_click(Harness& h, const MSG& msg, std::optional<HarnessExit>& exit) {
    // The message carries client coordinates, so this x is relative to the dock window. The tile
    // test below uses msg.pt, which is in screen coordinates.
    if (harness_close_hit(h.layout, GET_X_LPARAM(msg.lParam))) {
        exit = HarnessExit::CloseButton;
        return;
    }
    const auto tile = harness_tile_at(h.layout, msg.pt.x, msg.pt.y, h.tiles.size());
    if (tile && !h.tiles[*tile].windows.empty()) {
        (void)windowing::activate_window(h.tiles[*tile].windows.front());
    }
}

Result<HarnessExit> run_loop(Harness& h) {
    std::optional<HarnessExit> exit;
    MSG msg{};
    while (!exit) {
        // No window filter, so messages for the dock, the preview and the thread itself all arrive
        // here. The result has three cases: -1 for an error, 0 for WM_QUIT, and anything else for
        // a message.
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) {
            return last_error().with_context("reading the message queue (GetMessageW)");
        }
        // A sent WM_CLOSE is handled inside GetMessageW without making it return, so the flag is
        // seen when the next message arrives, at the latest with the next timer tick.
        if (got == 0 || h.close_requested) {
            return HarnessExit::Closed;
        }
        const HWND preview_window = shell::window_preview_handle(*h.preview);
        if (msg.hwnd == h.dock_window.get()) {
            // A posted WM_CLOSE is caught before dispatch and so never reaches the subclass.
            if (msg.message == WM_CLOSE) {
                return HarnessExit::Closed;
            }
            if (msg.message == WM_TIMER && msg.wParam == kFrameTimerId) {
                VELLORA_TRY(on_timer(h, exit));
            } else if (msg.message == WM_LBUTTONUP) {
                on_dock_click(h, msg, exit);
            }
        } else if (msg.hwnd != nullptr && msg.hwnd == preview_window) {
            if (msg.message == WM_LBUTTONUP) {
                (void)shell::activate_preview_cell(*h.preview, GET_X_LPARAM(msg.lParam));
                shell::hide_window_preview(*h.preview);
            } else if (msg.message == WM_PAINT) {
                // The popup is not layered: its pixels come from its surface on every paint.
                shell::blit_window_preview(*h.preview);
                // Skips the dispatch, leaving this paint to blit_window_preview alone. The update
                // region has to be validated there, since Windows keeps generating WM_PAINT until
                // it is.
                continue;
            }
        }
        // The message that ended the run is not dispatched.
        if (exit) {
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return *exit;
}

// The glass backdrop's compositor belongs to this thread; it goes after everything else of the
// run, before the thread leaves its apartment.
struct ThreadCompositorRelease {
    // Declaring the deleted copy constructor removes the implicit default one, so it is asked for
    // here.
    ThreadCompositorRelease() = default;
    ThreadCompositorRelease(const ThreadCompositorRelease&) = delete;
    ThreadCompositorRelease& operator=(const ThreadCompositorRelease&) = delete;
    ~ThreadCompositorRelease() { graphics::release_thread_compositor(); }
};

}  // namespace

Result<std::string> run_prototype_harness(const HarnessOptions& options) {
    // Declared before the Harness and therefore destroyed after it, on the early error returns
    // too.
    ThreadCompositorRelease compositor_release;
    Harness h(options);
    VELLORA_TRY_STEP("starting", set_up(h));
    auto exit = run_loop(h);
    if (!exit) {
        return std::move(exit).error();
    }
    HarnessSummary summary;
    summary.duration_ms = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now() - h.loop_start).count());
    summary.glass = h.glass.valid();
    summary.tiles = h.tiles.size();
    summary.previews = h.previews;
    summary.frames = h.frames;
    summary.spectrum_updates = h.spectrum_updates;
    summary.spectrum_frames = h.spectrum_frames;
    summary.track_changes = h.track.source.changes;
    if (const auto& capture = h.track.capture.capture()) {
        summary.capture = audio::read_capture_stats(*capture);
    }
    summary.exit = *exit;
    // Sampled while the windows and surfaces still exist, so the figures include them.
    summary.usage = app_runtime::process_usage_sample();
    return harness_summary_text(summary);
}

}  // namespace vellora::prototype_harness
