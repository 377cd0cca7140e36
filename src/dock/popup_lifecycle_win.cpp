#include "dock/popup_lifecycle_win.hpp"

#include "dock/dock_window_win.hpp"
#include "dock/hover_win.hpp"

namespace vellora::dock {

Result<void> open_context_menu(DockRun& run, MenuTargetKind kind, std::size_t frame,
                               std::int32_t click_x) {
    const PopupTarget target =
        kind == MenuTargetKind::background ? PopupTarget::background_menu : PopupTarget::item_menu;
    return run.state.services.open_context_menu(target, frame, PopupAnchor{click_x, 0});
}
Result<void> open_quick_controls(DockRun& run, QuickPage page) {
    return run.state.services.open_quick_controls(page, PopupAnchor{});
}
Result<void> open_status_panel(DockRun& run, StatusPanelKind kind) {
    return run.state.services.open_status_panel(kind, PopupAnchor{});
}
Result<void> open_tray_overflow(DockRun&) {
    return {};
}
Result<void> open_main_window(DockRun& run, std::uint8_t page) {
    auto opened = run.state.services.settings_window->open(page);
    if (!opened.ok()) {
        return std::move(opened).error();
    }
    return {};
}
void close_context_menus(DockRun& run) {
    run.state.services.menus->close();
}
void close_tray_overflow(DockRun& run) {
    run.state.services.panels->close_tray_overflow();
}
void close_quick_controls(DockRun& run) {
    run.state.services.quick_controls->close();
}
void close_status_panel(DockRun& run) {
    run.state.services.panels->close_status_panel();
}
void close_all_popups(DockRun& run) {
    run.state.services.close_all_popups();
    close_previews(run);
}
bool context_menu_open(const DockRun& run) {
    return run.state.services.menus->is_open();
}
std::optional<std::vector<std::string>> open_menu_labels(const DockRun& run) {
    return run.state.services.menus->row_labels();
}
Result<void> dispatch_menu_result(DockRun&, menus::MenuSelection) {
    return {};
}
std::optional<WindowRole> popup_window_role(const DockRun&, HWND) {
    return std::nullopt;
}
Result<void> on_context_menu_message(DockRun&, const MSG&) {
    return {};
}
Result<bool> tick_overlays(DockRun& run, Instant now, bool) {
    return expire_dock_notice(run.state.notice, now);
}

}  // namespace vellora::dock
