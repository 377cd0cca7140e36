#include "dock/dock_commands_win.hpp"

#include "dock/dock_window_win.hpp"

namespace vellora::dock {

Result<void> run_dock_command(DockRun&, const DockCommand&) {
    return {};
}
void show_dock_notice(DockRun& run, std::string_view text) {
    dock::show_dock_notice(run.state.notice, text, system_clock().now());
}
Result<void> save_appearance_if_dirty(DockRun&) {
    return {};
}
void sync_main_window(DockRun& run) {
    run.state.services.settings_window->sync();
}

}  // namespace vellora::dock
