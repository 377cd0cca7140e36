#include "dock/pin_actions_win.hpp"

#include "dock/dock_window_win.hpp"

namespace vellora::dock {

bool set_item_pinned(DockRun&, const std::optional<appearance::App>&, std::string_view, bool) {
    return false;
}
bool set_item_in_tray(DockRun&, std::string_view, bool) {
    return false;
}
Result<void> reorder_pin(DockRun&, std::string_view, bool, std::size_t) {
    return {};
}
Result<void> pin_at_slot(DockRun&, appearance::App, std::size_t) {
    return {};
}
Result<void> add_dropped_pins(DockRun&, const std::vector<std::filesystem::path>&, std::size_t) {
    return {};
}
std::vector<std::filesystem::path> read_dropped_files(HDROP drop) {
    DragFinish(drop);
    return {};
}
void spawn_pin_resolver(DockRun&) {}
Result<bool> poll_pin_resolver(DockRun& run) {
    std::vector<std::string> gone;
    run.state.pin_resolver.poll(gone);
    return false;
}

}  // namespace vellora::dock
