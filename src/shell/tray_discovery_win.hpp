#pragma once
// Reading the notification area: the registered programs from the registry and the icons the
// hidden taskbar lists through UI Automation. The decisions over what is read live in
// tray_discovery.hpp.

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/com_win.hpp"
#include "platform/win/uia_client_win.hpp"
#include "shell/tray_discovery.hpp"

namespace vellora::shell {

// COM for the calling thread (multithreaded; a thread that has another apartment keeps it)
// and an in-process automation object whose calls give up after 200 ms. Made afresh by every
// search and released at its end: nothing is cached between calls.
class TrayAutomation {
  public:
    TrayAutomation();
    TrayAutomation(const TrayAutomation&) = delete;
    TrayAutomation& operator=(const TrayAutomation&) = delete;

    // Null when no automation object could be made (then nothing can be found).
    platform::uia::IUIAutomation* get() const noexcept { return automation_.get(); }

  private:
    CoInitScope com_;
    ComPtr<platform::uia::IUIAutomation> automation_;
};

// Conditions and element facts; every failure gives an empty result.
ComPtr<platform::uia::IUIAutomationCondition> automation_id_condition(
    platform::uia::IUIAutomation* automation, const std::wstring& automation_id);
ComPtr<platform::uia::IUIAutomationElement> element_of_window(
    platform::uia::IUIAutomation* automation, HWND window);
std::vector<ComPtr<platform::uia::IUIAutomationElement>> find_all_descendants(
    platform::uia::IUIAutomationElement* root, platform::uia::IUIAutomationCondition* condition);
// Decoded (U+FFFD for invalid UTF-16), not trimmed.
std::optional<std::string> element_name(platform::uia::IUIAutomationElement* element);

// The windows that hold notification-area icons: for each class in order, its top-level
// window's composition bridges, then the window itself.
std::vector<HWND> tray_search_roots(std::initializer_list<const wchar_t*> class_names);
// The roots of the notification area and its overflow flyouts.
std::vector<HWND> notification_area_roots();

// Every "NotifyItemIcon" element below the notification-area roots, roots in order and
// elements in the order the search returns them; stops when `visit` returns true. False when
// the condition could not be made.
bool for_each_tray_icon_element(
    platform::uia::IUIAutomation* automation,
    const std::function<bool(platform::uia::IUIAutomationElement*)>& visit);

// A REG_SZ value of up to 511 units, trimmed; none when missing, of another type, too long or
// blank.
std::optional<std::string> read_reg_string(HKEY key, const wchar_t* value_name);

// The programs of HKCU\Control Panel\NotifyIconSettings whose executable exists, in
// enumeration order; empty when the key cannot be opened.
std::vector<NotifyIconEntry> read_notify_icon_settings();

std::vector<std::string> list_tray_icon_names(platform::uia::IUIAutomation* automation,
                                              bool enabled_only);

// The icons listed now that the dock does not show; none when UI Automation is unavailable or
// lists no icon at all (an empty list: icons exist, all on the dock). Blocks for at most two
// 35 ms waits plus automation calls.
std::optional<std::vector<TrayIcon>> list_tray_items(std::span<const TrayNameHint> hints,
                                                     const DockIdentitySets& sets);

// What the notification area offers the app catalogue. Never fails.
TrayCatalogEntries list_tray_catalog_entries();

}  // namespace vellora::shell
