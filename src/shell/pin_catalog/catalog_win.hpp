#pragma once
// The catalogue over the real shell: the Applications folder, the notification-area settings,
// the desktop and Startup shortcuts, Windows Resource Protection and the locale's sort order;
// and the worker jobs that build it for the settings window, the quick-controls panel and the
// dock's pin resolver.

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/channel.hpp"
#include "shell/pin_catalog/app_catalog.hpp"
#include "shell/pin_catalog/catalog_build.hpp"
#include "shell/tray_discovery_win.hpp"

namespace vellora::shell {

class WinCatalogSources final : public CatalogSources {
  public:
    void for_each_apps_folder_item(const std::function<void(CatalogShellItem&)>& visit) override;
    bool package_is_inbox(const std::string& full_name) override;
    std::optional<std::string> package_install_path(const std::string& full_name) override;
    bool file_protected(const std::string& path) override;
    std::optional<ExeDisplayName> display_name(const std::string& path) override;
    std::vector<std::string> notify_icon_executables() override;
    std::vector<std::string> folder_entries(ShortcutFolder folder) override;
    std::unique_ptr<CatalogShellItem> shell_item(const std::string& path) override;
    bool name_less(const std::u16string& a, const std::u16string& b) override;
};

// Needs COM on the calling thread.
AppCatalog build_app_catalog(std::span<const appearance::App> pins);

// What the notification area offers (list_tray_catalog_entries; tests hand in their own).
using TrayCatalogReader = std::function<TrayCatalogEntries()>;

std::vector<appearance::App> catalog_running_apps(
    std::span<const appearance::App> entries,
    const TrayCatalogReader& tray = list_tray_catalog_entries);
std::vector<appearance::App> default_app_catalog(
    const TrayCatalogReader& tray = list_tray_catalog_entries);

// Whether a pin's target is still available: false only when it is known to be gone.
bool parse_apps_folder_item(const appearance::App& pin);

// The property's text (IShellItem2 GetString).
std::optional<std::string> pwstr_to_string(IShellItem2* item, const PROPERTYKEY& key);

// The settings window's catalogue (Windows Runtime, multithreaded). Sends nothing when the
// apartment cannot be had.
void catalog_job(std::vector<appearance::App> pins, Sender<AppCatalog> reply);

// The quick-controls panel's running catalogue apps, tagged with the request's byte.
struct RunningCatalogReply {
    std::uint8_t tag = 0;
    std::vector<appearance::App> apps;
};
void catalog_with_running_job(std::uint8_t tag, Sender<RunningCatalogReply> reply,
                              TrayCatalogReader tray = list_tray_catalog_entries);

// The dock's pin resolver (Windows Runtime, single-threaded): the ids of the pins whose
// targets are known to be gone, in pin order; a target that could not be checked (an error, a
// shell that cannot list its apps) is not among them. Works on when the apartment cannot be had.
void resolve_pins_job(std::vector<appearance::App> pins, Sender<std::vector<std::string>> reply);

}  // namespace vellora::shell
