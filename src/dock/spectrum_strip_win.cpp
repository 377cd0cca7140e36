/*
 * Feeds the music strip from the dock state and repaints it without repainting the whole dock. A
 * step moves the levels, peaks and phase held in the wave state, `wave_layer_input` gathers them
 * with the style and colours, and `present_wave_layer` draws them into the dock's shared surface
 * and presents the changed rectangle. When that partial route cannot be used, control goes to
 * `paint_dock`.
 */
#include <windows.h>

#include "dock/spectrum_strip_win.hpp"

#include <utility>

#include "dock/dock_painter.hpp"
#include "dock/paint_recovery.hpp"
#include "dock/placement.hpp"
#include "graphics/dc_render_target_win.hpp"

namespace vellora::dock {

WaveLayerInput wave_layer_input(const DockRun& run, const graphics::RectF& rect) {
    const DockState& s = run.state;
    const appearance::Preferences& prefs = s.settings.preferences;
    WaveLayerInput in;
    in.rect = rect;
    in.levels = s.wave.wave_levels;
    in.peaks = s.wave.wave_peaks;
    in.phase = s.wave.wave_phase;
    in.style = prefs.WaveStyle;
    in.light_theme = s.items.light_theme;
    // The cover colour is asked for only with this preference on; otherwise `in.cover` keeps its
    // default.
    if (prefs.WaveColorFromCover) {
        in.cover = s.services.media->cover_colour();
    }
    return in;
}

bool wave_strip_shown(const DockRun& run) {
    return run.state.items.media_shown && run.state.foreground_mode == 0;
}

bool step_wave_now(DockRun& run) {
    DockState& s = run.state;
    return step_wave(s.wave, s.services.media->spectrum_bands(),
                     wave_style(s.settings.preferences.WaveStyle));
}

Result<void> present_wave_layer(DockRun& run) {
    DockState& s = run.state;
    // Having nothing to draw on or nowhere to show it counts as success, here and in the two
    // checks below.
    if (!s.renderer || !dock_paints(s.dock_enabled, s.foreground_mode) || !s.dock_window) {
        return {};
    }
    const auto rects = dock_window_rects(s.rectangle, s.metrics, s.scale, s.slide_in_offset,
                                         s.hide_offset, s.dock_enabled, s.foreground_mode == 2);
    if (!rects) {
        return {};
    }
    graphics::CanvasSurface& surface = s.renderer->surface;
    const WaveStripDip strip =
        wave_strip_dip(s.metrics, s.rectangle.content_x_dip,
                       s.settings.appearance.horizontalPadding, s.settings.appearance.cornerRadius);
    const auto dirty =
        wave_dirty_rect(strip, s.scale, PixelSize{surface.width(), surface.height()});
    if (!dirty) {
        return {};
    }
    // One rectangle bounds both the drawing and the presenting, so the area redrawn is the area
    // shown.
    const RECT bind{dirty->dirty.left, dirty->dirty.top, dirty->dirty.right, dirty->dirty.bottom};
    const WaveLayerInput input = wave_layer_input(run, dirty->strip);

    // Read before drawing, since `draw` itself may rebuild the target and the comparison below
    // must notice that.
    const std::uint32_t rebuilds = surface.rebuild_count();
    auto drawn = surface.draw(bind, graphics::kTransparent, [&](graphics::Canvas& canvas) {
        (void)paint_wave_layer(canvas, input);
    });
    if (!drawn.ok()) {
        if (paint_failure_recoverable(drawn.error())) {
            return paint_dock(run);
        }
        return std::move(drawn).error().with_context("drawing the music strip");
    }
    // A skipped frame leaves no new pixels to present, so the full paint takes over in that case
    // as well.
    if (*drawn == graphics::FrameStatus::Skipped || surface.rebuild_count() != rebuilds) {
        return paint_dock(run);
    }
    return with_context(graphics::present_layered(surface.target(), s.dock_window->get(),
                                                  rects->dock.left, rects->dock.top, bind),
                        "presenting the music strip");
}

}  // namespace vellora::dock
