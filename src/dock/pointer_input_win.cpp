#include "dock/pointer_input_win.hpp"

#include <windowsx.h>

#include "dock/dock_window_win.hpp"
#include "dock/popup_lifecycle_win.hpp"

namespace vellora::dock {

Result<void> on_left_press(DockRun& run, const MSG&) {
    run.state.left_press = !run.state.services.any_panel_open();
    close_all_popups(run);
    return paint_dock(run);
}
Result<void> on_left_release(DockRun& run, const MSG&) {
    run.state.left_press = false;
    return paint_dock(run);
}
Result<void> on_dock_mouse_move(DockRun&, const MSG&) {
    return {};
}
Result<void> on_middle_press(DockRun& run, const MSG&) {
    return paint_dock(run);
}
Result<void> on_right_press(DockRun& run, const MSG&) {
    return paint_dock(run);
}
Result<void> on_right_release(DockRun& run, const MSG& msg) {
    VELLORA_TRY(open_context_menu(run, MenuTargetKind::background, 0, GET_X_LPARAM(msg.lParam)));
    return paint_dock(run);
}
Result<void> on_drop_files(DockRun& run, const MSG&) {
    return paint_dock(run);
}
Result<void> on_escape(DockRun& run) {
    VELLORA_TRY(paint_dock(run));
    close_all_popups(run);
    return {};
}
Result<void> on_capture_changed(DockRun& run) {
    run.state.left_press = false;
    return paint_dock(run);
}
Result<bool> poll_dock_drag(DockRun&, Instant) {
    return false;
}
Result<bool> poll_tray_drag(DockRun&) {
    return false;
}
bool drag_started(const DockRun&) {
    return false;
}
bool left_press_released(const DockRun& run) {
    return run.state.left_press && GetAsyncKeyState(VK_LBUTTON) >= 0;
}
void clear_left_press(DockRun& run) {
    run.state.left_press = false;
}

}  // namespace vellora::dock
