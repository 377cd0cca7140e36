#pragma once
// Every action a context-menu row of the dock can carry, as one value. The menus build these
// values and hand them back when a row is chosen; the dock runs them (dock_commands_win.hpp).
// The order of the alternatives is the command's number.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "input_method/input_profile.hpp"
#include "menus/menu_entry.hpp"
#include "shell/jump_list.hpp"

// <shellapi.h> defines ShellExecute as a macro. The command of that name must be the same
// type in every file whatever was included before, so the macro is set aside here; a file that
// includes <shellapi.h> after this header and names the command fails to compile instead of
// silently naming another type.
#pragma push_macro("ShellExecute")
#undef ShellExecute

namespace vellora::dock {

namespace command {

struct OpenSettingsHome {
    friend bool operator==(const OpenSettingsHome&, const OpenSettingsHome&) = default;
};
struct OpenSettingsDock {
    friend bool operator==(const OpenSettingsDock&, const OpenSettingsDock&) = default;
};
struct OpenBackgroundApps {
    friend bool operator==(const OpenBackgroundApps&, const OpenBackgroundApps&) = default;
};
struct SetTheme {
    std::uint8_t theme = 0;  // 0 follow the system, 1 dark, 2 light
    friend bool operator==(const SetTheme&, const SetTheme&) = default;
};
struct OpenTaskManager {
    friend bool operator==(const OpenTaskManager&, const OpenTaskManager&) = default;
};
struct ToggleAutoHide {
    friend bool operator==(const ToggleAutoHide&, const ToggleAutoHide&) = default;
};
struct ToggleSmartHide {
    friend bool operator==(const ToggleSmartHide&, const ToggleSmartHide&) = default;
};
struct ToggleFollowCursor {
    friend bool operator==(const ToggleFollowCursor&, const ToggleFollowCursor&) = default;
};
struct ToggleTaskbarHiding {
    friend bool operator==(const ToggleTaskbarHiding&, const ToggleTaskbarHiding&) = default;
};
struct CloseDock {
    friend bool operator==(const CloseDock&, const CloseDock&) = default;
};
struct ExitProgram {
    friend bool operator==(const ExitProgram&, const ExitProgram&) = default;
};
struct ShellExecute {
    std::string file;
    std::string arguments;
    std::string verb;  // empty: the default verb
    friend bool operator==(const ShellExecute&, const ShellExecute&) = default;
};
struct ActivateItem {
    std::string id;
    friend bool operator==(const ActivateItem&, const ActivateItem&) = default;
};
struct SetInTray {
    std::string id;
    bool in_tray = false;
    friend bool operator==(const SetInTray&, const SetInTray&) = default;
};
struct SetPinned {
    std::string id;
    bool pinned = false;
    friend bool operator==(const SetPinned&, const SetPinned&) = default;
};
struct ChooseWindow {
    std::string id;
    bool close_mode = false;
    friend bool operator==(const ChooseWindow&, const ChooseWindow&) = default;
};
struct CloseWindows {
    std::string id;
    friend bool operator==(const CloseWindows&, const CloseWindows&) = default;
};
struct QuitItemApp {
    std::string id;
    friend bool operator==(const QuitItemApp&, const QuitItemApp&) = default;
};
struct OpenLocation {
    std::string path;
    friend bool operator==(const OpenLocation&, const OpenLocation&) = default;
};
struct CopyPath {
    std::string path;
    friend bool operator==(const CopyPath&, const CopyPath&) = default;
};
struct ShowProperties {
    std::string path;
    friend bool operator==(const ShowProperties&, const ShowProperties&) = default;
};
struct EmptyRecycleBin {
    friend bool operator==(const EmptyRecycleBin&, const EmptyRecycleBin&) = default;
};
struct OpenJumpItem {
    shell::JumpListEntry entry;
    friend bool operator==(const OpenJumpItem&, const OpenJumpItem&) = default;
};
struct WallpaperEngineVerb {
    std::string executable;
    std::string verb;
    friend bool operator==(const WallpaperEngineVerb&, const WallpaperEngineVerb&) = default;
};
struct HideWallpaperEngine {
    friend bool operator==(const HideWallpaperEngine&, const HideWallpaperEngine&) = default;
};
struct ClickTrayIcon {
    std::string icon_name;
    friend bool operator==(const ClickTrayIcon&, const ClickTrayIcon&) = default;
};
struct OpenTrayFlyout {
    friend bool operator==(const OpenTrayFlyout&, const OpenTrayFlyout&) = default;
};
struct PressWinKey {
    std::uint8_t key = 0;  // the virtual-key code pressed with the left Windows key
    friend bool operator==(const PressWinKey&, const PressWinKey&) = default;
};
struct SetInputMode {
    input_method::FocusTarget focus;  // captured when the menu was built
    std::uint8_t mode = 0;            // 1 Chinese, 0 English
    friend bool operator==(const SetInputMode&, const SetInputMode&) = default;
};
struct ActivateInputProfile {
    input_method::FocusTarget focus;
    input_method::InputProfile profile;
    friend bool operator==(const ActivateInputProfile&, const ActivateInputProfile&) = default;
};
struct Sleep {
    friend bool operator==(const Sleep&, const Sleep&) = default;
};

}  // namespace command

struct DockCommand {
    using Value = std::variant<
        command::OpenSettingsHome, command::OpenSettingsDock, command::OpenBackgroundApps,
        command::SetTheme, command::OpenTaskManager, command::ToggleAutoHide,
        command::ToggleSmartHide, command::ToggleFollowCursor, command::ToggleTaskbarHiding,
        command::CloseDock, command::ExitProgram, command::ShellExecute, command::ActivateItem,
        command::SetInTray, command::SetPinned, command::ChooseWindow, command::CloseWindows,
        command::QuitItemApp, command::OpenLocation, command::CopyPath, command::ShowProperties,
        command::EmptyRecycleBin, command::OpenJumpItem, command::WallpaperEngineVerb,
        command::HideWallpaperEngine, command::ClickTrayIcon, command::OpenTrayFlyout,
        command::PressWinKey, command::SetInputMode, command::ActivateInputProfile, command::Sleep>;
    Value value;

    // The command's number (its position in Value).
    std::size_t number() const noexcept { return value.index(); }
    friend bool operator==(const DockCommand&, const DockCommand&) = default;
};

// A menu row's shared command.
template <class C>
menus::MenuCommand make_command(C c) {
    return std::make_shared<const DockCommand>(DockCommand{DockCommand::Value{std::move(c)}});
}

}  // namespace vellora::dock

#pragma pop_macro("ShellExecute")
