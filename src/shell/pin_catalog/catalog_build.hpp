#pragma once
// Assembling the catalogue from the shell's sources. The sources are an interface so that the
// assembly (its order, filters, merges and de-duplication) runs the same over the real shell
// and over a scripted one in the tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/executable_identity.hpp"
#include "shell/pin_catalog/app_catalog.hpp"
#include "shell/pin_catalog/catalog_rules.hpp"

namespace vellora::shell {

// One shell item (an Applications-folder item or a shortcut file), read on demand. Texts that
// are not valid Unicode come back as none.
class CatalogShellItem {
  public:
    virtual ~CatalogShellItem() = default;
    virtual std::optional<std::string> display_name() = 0;  // SIGDN_NORMALDISPLAY
    virtual std::optional<std::string> parsing_name() = 0;  // SIGDN_DESKTOPABSOLUTEPARSING
    // The item has the property interface (IShellItem2); without it every property is none.
    virtual bool has_properties() = 0;
    virtual std::optional<std::string> app_user_model_id() = 0;
    virtual std::optional<std::string> link_target() = 0;  // System.Link.TargetParsingPath
    virtual std::optional<std::string> link_arguments() = 0;
    virtual std::optional<std::string> package_full_name() = 0;
    virtual std::optional<std::string> package_logo() = 0;        // resolve_package_logo
    virtual std::optional<std::string> best_shortcut_path() = 0;  // read_property_bytes
};

// Startup and desktop folders searched for notification-area shortcuts, in this order.
enum class ShortcutFolder : std::uint8_t { Desktop, PublicDesktop, Startup, CommonStartup };

class CatalogSources {
  public:
    virtual ~CatalogSources() = default;
    // Every Applications-folder item in enumeration order (none when the folder cannot be read).
    virtual void for_each_apps_folder_item(const std::function<void(CatalogShellItem&)>& visit) = 0;
    // GetStagedPackageOrigin reports the package as part of Windows.
    virtual bool package_is_inbox(const std::string& full_name) = 0;
    virtual std::optional<std::string> package_install_path(const std::string& full_name) = 0;
    virtual bool file_protected(const std::string& path) = 0;
    virtual std::optional<ExeDisplayName> display_name(const std::string& path) = 0;
    // The "ExecutablePath" of every notification-area settings entry.
    virtual std::vector<std::string> notify_icon_executables() = 0;
    // The folder's entries (not recursive), in listing order; empty when it cannot be read.
    // Entries whose path is not valid Unicode are left out.
    virtual std::vector<std::string> folder_entries(ShortcutFolder folder) = 0;
    virtual std::unique_ptr<CatalogShellItem> shell_item(const std::string& path) = 0;
    // Locale-aware "a sorts before b" (CompareStringEx, user default locale, ignoring case).
    virtual bool name_less(const std::u16string& a, const std::u16string& b) = 0;
};

// The Applications-folder entries, sorted; fills `system_ids` and `icon_sources` of the
// catalogue and both folder sets.
std::vector<appearance::App> list_apps_folder(CatalogSources& sources, AppCatalog& catalog,
                                              FolderSet& system_package_folders,
                                              FolderSet& package_folders);

AppCatalog build_app_catalog(CatalogSources& sources, std::span<const appearance::App> pins);

// Stable sort by name through the locale comparison; names go to UTF-16 once.
void sort_catalog_entries(
    std::vector<appearance::App>& entries,
    const std::function<bool(const std::u16string&, const std::u16string&)>& less);

}  // namespace vellora::shell
