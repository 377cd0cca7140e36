/*
 * Reads the current Windows state and passes it to the platform-neutral builders, which decide on
 * the rows. Nothing is cached here, so each call that needs a system fact asks for it again.
 * SystemAppMenuFacts answers the app menu's questions while that menu is being built; the other
 * functions gather their values first, or just forward their arguments. Failed environment,
 * file-attribute and profile reads become none or false, so a menu can still be built without
 * them.
 */
#include <windows.h>

#include "dock/menu_models_win.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "dock/menu_models.hpp"
#include "dock/recycle_bin_win.hpp"
#include "dock/status_snapshot_win.hpp"
#include "input_method/input_method_win.hpp"
#include "shell/executable_identity.hpp"
#include "shell/jump_list_win.hpp"
#include "shell/process_info_win.hpp"
#include "taskbar/taskbar_windows_win.hpp"

namespace vellora::dock {

namespace {

// None when the variable is unset or its value is not valid UTF-16.
std::optional<std::string> environment_value(const wchar_t* name) {
    // With no buffer the call returns the needed size including the terminator: "C:\Windows" has
    // 10 characters and gives 11. Zero means there is no value to read.
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) {
        return std::nullopt;
    }
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
    // A result of n or more means the value grew between the two calls and was not copied. An
    // empty value yields 0 here and so counts as none.
    if (got == 0 || got >= n) {
        return std::nullopt;
    }
    // On success the count leaves out the terminator, so this cuts the extra null off the string.
    value.resize(got);
    return utf16_to_utf8(from_wide(value));
}

// Opens the reparse point itself instead of following it, since the tag of the target would say
// nothing about the link. Backup semantics let directories be opened too, and the full sharing
// flags avoid conflicts with programs that hold the file open.
std::optional<std::uint32_t> reparse_tag(const std::wstring& path) {
    const UniqueFileHandle file(
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) {
        return std::nullopt;
    }
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &info, sizeof(info))) {
        return std::nullopt;
    }
    return info.ReparseTag;
}

// Holds no data of its own, so one object per menu is enough and every answer reflects the moment
// of the call.
class SystemAppMenuFacts final : public AppMenuFacts {
  public:
    std::vector<shell::JumpListGroup> jump_list(const shell::DockItem& item) override {
        return shell::app_jump_list(item);
    }

    bool is_regular_file(const std::string& path) override {
        const std::wstring wide = utf8_to_wide(path);
        // For a symbolic link this returns the attributes of the link, not of its target, which is
        // what lets the link be recognised below.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return false;
        }
        std::optional<std::uint32_t> tag;
        // Ordinary files skip the extra open. If a tag cannot be read it stays none, and
        // counts_as_regular_file then answers false.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            tag = reparse_tag(wide);
        }
        return counts_as_regular_file(attributes, tag);
    }

    // The path the scan recorded, else the process asked now.
    std::optional<std::string> window_process_path(const shell::WindowEntry& window) override {
        if (window.process_image_path) {
            return window.process_image_path;
        }
        // Zero stands for no known process, so there is nothing to ask.
        if (window.process_id == 0) {
            return std::nullopt;
        }
        return shell::process_image_path(window.process_id);
    }

    bool has_process_paths(const shell::DockItem& item) override {
        // The raw environment value is passed on, without the fallback of windows_folder, so an
        // unset variable stays none.
        return !shell::item_process_paths(item, environment_value(L"SystemRoot")).empty();
    }
};

}  // namespace

std::vector<menus::MenuEntry> start_menu_now() {
    // The fallback is applied before the builder joins paths, so it receives an absolute folder
    // even when the variable is unset.
    return build_start_menu(windows_folder(environment_value(L"SystemRoot")));
}

std::vector<menus::MenuEntry> dock_menu_now(std::uint8_t theme, bool auto_hide, bool smart_hide,
                                            bool follow_cursor,
                                            std::span<const appearance::App> pins) {
    return build_dock_menu(theme, windows_taskbar_hidden(), auto_hide, smart_hide, follow_cursor,
                           pins);
}

std::vector<menus::MenuEntry> app_menu_now(const shell::DockItem& item, bool pinned,
                                           bool quitting) {
    // The facts object lives only for this call; the builder uses it through the base class and
    // has finished with it when the rows are returned.
    SystemAppMenuFacts facts;
    return build_app_menu(item, pinned, quitting, facts);
}

std::vector<menus::MenuEntry> recycle_bin_menu_now() {
    const std::optional<std::int64_t> count = recycle_bin_item_count();
    // Keeps three cases apart: a count of 3 gives true, 0 gives false, and a failed count stays
    // none.
    return build_recycle_bin_menu(count ? std::optional<bool>(*count > 0) : std::nullopt);
}

std::vector<menus::MenuEntry> overflow_menu_now(std::span<const shell::DockItem> hidden) {
    return build_overflow_menu(hidden);
}

std::vector<menus::MenuEntry> tray_item_menu_now(const std::string& id) {
    return build_tray_item_menu(id);
}

std::vector<menus::MenuEntry> input_method_menu_now(const input_method::FocusTarget& focus) {
    // Without a focused target the mode is not queried, and the undetermined value makes the
    // builder leave out the mode rows.
    const std::uint8_t mode = focus.present
                                  ? input_method::current_input_mode(focus)
                                  : static_cast<std::uint8_t>(input_method::kModeUndetermined);
    // Without the text services the menu still offers the mode rows.
    Result<std::vector<input_method::InputProfile>> listed = input_method::list_input_profiles();
    std::optional<std::vector<input_method::InputProfile>> profiles;
    // A failed listing leaves profiles as none, so only the profile rows are lost. On success the
    // list is moved out, and listed must not be read afterwards.
    if (listed.ok()) {
        profiles = std::move(listed).value();
    }
    return build_input_method_menu(focus, mode, profiles);
}

bool windows_taskbar_hidden() {
    return !taskbar::taskbar_visible();
}

}  // namespace vellora::dock
