#include "dock/hover_win.hpp"

#include "dock/dock_window_win.hpp"
#include "dock/magnification.hpp"
#include "dock/placement_win.hpp"

namespace vellora::dock {
namespace {

// The cursor's x over the item strip in DIPs from the content's left edge; none when the
// cursor is not over the dock window.
double hover_anchor_now(const DockRun& run) {
    const DockState& s = run.state;
    const PixelPoint cursor = cursor_position();
    RECT window{};
    HoverAnchorFacts facts;
    facts.live_dock = s.run.application_run;
    facts.taskbar_guard_present = s.services.taskbar_guard->running();
    const HWND dock = s.dock_window ? s.dock_window->get() : nullptr;
    if (dock != nullptr && GetWindowRect(dock, &window) && cursor.x >= window.left &&
        cursor.x < window.right && cursor.y >= window.top && cursor.y < window.bottom) {
        facts.cursor_x = (cursor.x - window.left) / s.scale - s.rectangle.content_x_dip;
        facts.dock_window_under_cursor =
            GetAncestor(WindowFromPoint(POINT{cursor.x, cursor.y}), GA_ROOT) == dock;
    }
    return hover_anchor(facts);
}

}  // namespace

bool update_hover(DockRun& run, Instant, double step_seconds) {
    DockState& s = run.state;
    return step_magnification(s.metrics, hover_anchor_now(run), step_seconds, false, s.springs,
                              s.frames);
}
void open_window_chooser(DockRun&, std::size_t) {}
void close_previews(DockRun& run) {
    if (run.state.window_preview) {
        vellora::shell::hide_window_preview(*run.state.window_preview);
    }
    run.state.items.previewed_item.reset();
}
Result<void> update_caption(DockRun&, PixelPoint) {
    return {};
}
bool caption_shown(const DockRun&) {
    return false;
}
void hide_caption(DockRun&) {}
Result<bool> step_caption_fades(DockRun&, Instant) {
    return false;
}

}  // namespace vellora::dock
