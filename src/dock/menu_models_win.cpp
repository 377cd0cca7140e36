#include <windows.h>

#include "dock/menu_models_win.hpp"

namespace vellora::dock {

std::vector<menus::MenuEntry> start_menu_now() {
    return {};
}
std::vector<menus::MenuEntry> dock_menu_now(std::uint8_t, bool, bool, bool,
                                            std::span<const appearance::App>) {
    return {};
}
std::vector<menus::MenuEntry> app_menu_now(const shell::DockItem&, bool, bool) {
    return {};
}
std::vector<menus::MenuEntry> recycle_bin_menu_now() {
    return {};
}
std::vector<menus::MenuEntry> overflow_menu_now(std::span<const shell::DockItem>) {
    return {};
}
std::vector<menus::MenuEntry> tray_item_menu_now(const std::string&) {
    return {};
}
std::vector<menus::MenuEntry> input_method_menu_now(const input_method::FocusTarget&) {
    return {};
}
bool windows_taskbar_hidden() {
    return FindWindowW(L"Shell_TrayWnd", nullptr) == nullptr;
}

}  // namespace vellora::dock
