/*
 * Turns dock state into lists of MenuEntry rows, each joining a label, an optional icon and a
 * command value that is only stored here. Small helpers make single rows, and the build functions
 * append them in display order, adding separators as sections turn out to have content. The app
 * menu also depends on answers from the AppMenuFacts object it is given, which it asks while
 * building. An action that does not apply now is either left out or kept in place with a
 * default-constructed command. No mutable state survives between calls.
 */
#include "dock/menu_models.hpp"

#include <utility>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "dock/dock_command.hpp"
#include "input_method/input_mode.hpp"

namespace vellora::dock {

using menus::MenuEntry;
using menus::MenuIcon;

namespace {

// Windows virtual-key codes of letters equal their uppercase ASCII codes, so 0x53 is S. Together
// with the Windows key these three open search, the Run box and the desktop.
constexpr std::uint8_t kKeyS = 0x53;
constexpr std::uint8_t kKeyR = 0x52;
constexpr std::uint8_t kKeyD = 0x44;

// Takes the row by value and returns it, so it can wrap a freshly built row inside push_back. Only
// the flag changes; label, command and icon pass through.
MenuEntry destructive(MenuEntry entry) {
    entry.destructive = true;
    return entry;
}

MenuEntry with_submenu(std::string label, std::vector<MenuEntry> rows, MenuIcon icon = {}) {
    return MenuEntry::submenu_item(std::move(label), std::move(rows), std::move(icon));
}

// Picks the icon by falling through from the most specific source to a generic glyph; the first
// source that applies wins.
MenuIcon jump_entry_icon(const shell::JumpListGroup& group, const shell::JumpListEntry& entry,
                         const shell::DockItem& item, AppMenuFacts& facts) {
    // A path that is present but empty counts as no icon, otherwise the row would refer to a file
    // with no name.
    if (entry.icon_path && !entry.icon_path->empty()) {
        return MenuIcon::file(*entry.icon_path, entry.icon_index);
    }
    // Task entries without an icon of their own belong to the app itself, so they show the dock
    // item's icon.
    if (group.heading == shell::kTasksHeading) {
        return MenuIcon::dock_item(item.Id);
    }
    // Arguments mean that the target is started with parameters, so its own shell icon is used
    // only for a bare target. The two emptiness tests come first and spare the file query.
    if (entry.arguments.empty() && !entry.target.empty() && facts.is_regular_file(entry.target)) {
        return MenuIcon::shell_item(entry.target);
    }
    return MenuIcon::glyph("File");
}

// The file the menu's file rows act on: the first existing regular file among the image path,
// the windows' process images and the launch item.
std::optional<std::string> item_file(const shell::DockItem& item, AppMenuFacts& facts) {
    // The image path describes the app most directly, so it wins over the windows even when they
    // report other files.
    if (item.ImagePath && !item.ImagePath->empty() && facts.is_regular_file(*item.ImagePath)) {
        return *item.ImagePath;
    }
    // Windows are asked in list order and the loop stops at the first usable path, so later
    // windows cost no process query.
    for (const shell::WindowEntry& window : item.windows) {
        const std::optional<std::string> path = facts.window_process_path(window);
        if (path && !path->empty() && facts.is_regular_file(*path)) {
            return *path;
        }
    }
    // The launch item comes last because it may be something other than a file; it then fails the
    // check and the result is none.
    if (!item.LaunchItem.empty() && facts.is_regular_file(item.LaunchItem)) {
        return item.LaunchItem;
    }
    return std::nullopt;
}

}  // namespace

MenuEntry plain_menu_entry(std::string label, menus::MenuCommand command, MenuIcon icon) {
    return MenuEntry::item(std::move(label), std::move(command), std::move(icon));
}

// Builds on the plain row and assigns the flag for false as well as true, so callers pass the
// current state without branching.
MenuEntry checked_menu_entry(std::string label, menus::MenuCommand command, MenuIcon icon,
                             bool checked) {
    MenuEntry entry = plain_menu_entry(std::move(label), std::move(command), std::move(icon));
    entry.checked = checked;
    return entry;
}

// The three strings go into the command by position, so swapping two of them would still compile
// and launch the wrong thing.
MenuEntry shell_launch_entry(std::string label, std::string target, std::string arguments,
                             std::string verb) {
    return plain_menu_entry(std::move(label),
                            make_command(command::ShellExecute{
                                std::move(target), std::move(arguments), std::move(verb)}));
}

// The folder comes before the label here, unlike in shell_launch_entry. Joining
// "C:\Windows\System32" and "eventvwr.msc" gives a full path, so the program is not looked up by
// its bare name.
MenuEntry make_launch_menu_entry(std::string_view folder, std::string label,
                                 std::string_view file_name, std::string arguments) {
    return shell_launch_entry(std::move(label), join_path(folder, file_name), std::move(arguments),
                              {});
}

std::string windows_folder(const std::optional<std::string>& system_root) {
    // The order matters: presence is tested before the value is read, and the text is known to be
    // valid UTF-8 before it is examined as a path. "D:\Win" is returned unchanged, while "Windows"
    // gives the fallback.
    if (system_root && is_valid_utf8(*system_root) && is_absolute_path(*system_root)) {
        return *system_root;
    }
    return "C:\\Windows";
}

// Rows start their targets in three ways: system tools by full path under the given folder,
// settings pages by ms-settings: URI, and the terminal by program name alone, since it is not
// installed in the Windows folder.
std::vector<MenuEntry> build_start_menu(std::string_view windows_folder) {
    const std::string system32 = join_path(windows_folder, "System32");
    const auto settings = [](std::string label, std::string page) {
        return shell_launch_entry(std::move(label), std::move(page), {}, {});
    };
    std::vector<MenuEntry> shutdown;
    // The /l switch logs off. The shutdown and restart rows add /t 0 because shutdown.exe
    // otherwise waits before acting.
    shutdown.push_back(make_launch_menu_entry(system32, "注销", "shutdown.exe", "/l"));
    shutdown.push_back(plain_menu_entry("睡眠", make_command(command::Sleep{})));
    shutdown.push_back(make_launch_menu_entry(system32, "关机", "shutdown.exe", "/s /t 0"));
    shutdown.push_back(make_launch_menu_entry(system32, "重启", "shutdown.exe", "/r /t 0"));

    std::vector<MenuEntry> rows;
    rows.push_back(settings("安装的应用", "ms-settings:appsfeatures"));
    rows.push_back(settings("电源选项", "ms-settings:powersleep"));
    rows.push_back(make_launch_menu_entry(system32, "事件查看器", "eventvwr.msc", {}));
    rows.push_back(settings("系统", "ms-settings:about"));
    rows.push_back(make_launch_menu_entry(system32, "设备管理器", "devmgmt.msc", {}));
    rows.push_back(settings("网络连接", "ms-settings:network-status"));
    rows.push_back(make_launch_menu_entry(system32, "磁盘管理", "diskmgmt.msc", {}));
    rows.push_back(make_launch_menu_entry(system32, "计算机管理", "compmgmt.msc", {}));
    rows.push_back(shell_launch_entry("终端", "wt.exe", {}, {}));
    // The runas verb makes Windows ask for elevation; the row above starts the same program with
    // the default verb.
    rows.push_back(shell_launch_entry("终端管理员", "wt.exe", {}, "runas"));
    rows.push_back(MenuEntry::separator());
    rows.push_back(plain_menu_entry("任务管理器", make_command(command::OpenTaskManager{})));
    // With no page after the colon the URI opens the home page of the settings app.
    rows.push_back(settings("设置", "ms-settings:"));
    rows.push_back(make_launch_menu_entry(windows_folder, "文件资源管理器", "explorer.exe", {}));
    rows.push_back(plain_menu_entry("搜索", make_command(command::PressWinKey{kKeyS})));
    rows.push_back(plain_menu_entry("运行", make_command(command::PressWinKey{kKeyR})));
    rows.push_back(MenuEntry::separator());
    // The submenu takes over the list, so every shutdown row has to be added before this point.
    rows.push_back(with_submenu("关机或注销", std::move(shutdown)));
    rows.push_back(plain_menu_entry("桌面", make_command(command::PressWinKey{kKeyD})));
    return rows;
}

// The loop counter is both the label index and the value sent by SetTheme, so the label order must
// match the theme numbers: 0 follows the system, 1 is dark, 2 is light. A theme of 3 or more
// leaves all rows unchecked.
std::vector<MenuEntry> theme_menu_entries(std::uint8_t theme) {
    static constexpr const char* kLabels[] = {"跟随系统", "黑夜", "白天"};
    std::vector<MenuEntry> rows;
    for (std::uint8_t t = 0; t < 3; ++t) {
        rows.push_back(
            checked_menu_entry(kLabels[t], make_command(command::SetTheme{t}), {}, t == theme));
    }
    return rows;
}

// Pins that are not in the tray are skipped. The result is empty when no pin qualifies, which
// build_dock_menu uses to drop the whole submenu.
std::vector<MenuEntry> tray_return_entries(std::span<const appearance::App> pins) {
    std::vector<MenuEntry> rows;
    for (const appearance::App& pin : pins) {
        if (pin.InTray) {
            rows.push_back(
                plain_menu_entry(pin.Name, make_command(command::SetInTray{pin.Id, false})));
        }
    }
    return rows;
}

// Four flags of the same type follow each other, so a swapped argument compiles and only shows up
// as a wrong check mark. The toggle commands carry no target value; the flags passed in affect
// just the marks.
std::vector<MenuEntry> build_dock_menu(std::uint8_t theme, bool taskbar_hidden, bool auto_hide,
                                       bool smart_hide, bool follow_cursor,
                                       std::span<const appearance::App> pins) {
    std::vector<MenuEntry> rows;
    rows.push_back(plain_menu_entry("打开 Vellora…", make_command(command::OpenSettingsHome{}),
                                    MenuIcon::glyph("Home")));
    rows.push_back(plain_menu_entry("Dock 设置…", make_command(command::OpenSettingsDock{}),
                                    MenuIcon::glyph("Settings")));
    rows.push_back(plain_menu_entry("常驻应用…", make_command(command::OpenBackgroundApps{}),
                                    MenuIcon::glyph("Pin")));
    // The list is built once, tested, and then moved into the submenu, so no submenu appears
    // without rows.
    if (std::vector<MenuEntry> back = tray_return_entries(pins); !back.empty()) {
        rows.push_back(with_submenu("移回 Dock", std::move(back), MenuIcon::glyph("Pin")));
    }
    rows.push_back(with_submenu("主题", theme_menu_entries(theme), MenuIcon::glyph("Theme")));
    rows.push_back(MenuEntry::separator());
    rows.push_back(plain_menu_entry("任务管理器", make_command(command::OpenTaskManager{}),
                                    MenuIcon::glyph("TaskManager")));
    rows.push_back(checked_menu_entry("智能隐藏 Dock", make_command(command::ToggleSmartHide{}),
                                      MenuIcon::glyph("Pin"), smart_hide));
    rows.push_back(checked_menu_entry("自动隐藏 Dock", make_command(command::ToggleAutoHide{}),
                                      MenuIcon::glyph("Pin"), auto_hide));
    rows.push_back(checked_menu_entry("跟随鼠标所在屏幕",
                                      make_command(command::ToggleFollowCursor{}),
                                      MenuIcon::glyph("Taskbar"), follow_cursor));
    rows.push_back(checked_menu_entry("隐藏 Windows 任务栏",
                                      make_command(command::ToggleTaskbarHiding{}),
                                      MenuIcon::glyph("Taskbar"), taskbar_hidden));
    rows.push_back(MenuEntry::separator());
    rows.push_back(destructive(plain_menu_entry("关闭 Dock", make_command(command::CloseDock{}),
                                                MenuIcon::glyph("Close"))));
    rows.push_back(destructive(plain_menu_entry(
        "退出 Vellora", make_command(command::ExitProgram{}), MenuIcon::glyph("Exit"))));
    return rows;
}

// Plain attributes 0x20 give true. For 0x420, a reparse point, the tag decides: a symbolic link's
// 0xA000000C contains the surrogate bit 0x20000000 and gives false, while a tag such as 0x9000001A
// lacks it and gives true.
bool counts_as_regular_file(std::uint32_t attributes, std::optional<std::uint32_t> reparse_tag) {
    constexpr std::uint32_t kDirectory = 0x10;      // FILE_ATTRIBUTE_DIRECTORY
    constexpr std::uint32_t kReparsePoint = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT
    constexpr std::uint32_t kNameSurrogate = 0x20000000;
    // Directories are refused before the tag is looked at, so a junction fails here even when its
    // tag could not be read.
    if ((attributes & kDirectory) != 0) {
        return false;
    }
    if ((attributes & kReparsePoint) == 0) {
        return true;
    }
    // An unreadable tag gives false, because the path might then be a link to another place.
    return reparse_tag && (*reparse_tag & kNameSurrogate) == 0;
}

// True implies that ImagePath is set; build_app_menu relies on this when it dereferences the path
// for the wallpaper verbs. The whole file name is compared, so "WALLPAPER64.EXE" matches but
// "wallpaper64.exe.bak" does not.
bool is_wallpaper_engine_item(const shell::DockItem& item) {
    if (!item.ImagePath) {
        return false;
    }
    const std::optional<std::string_view> name = path_file_name(*item.ImagePath);
    return name && (equals_ignore_ascii_case(*name, "wallpaper32.exe") ||
                    equals_ignore_ascii_case(*name, "wallpaper64.exe"));
}

// Appends sections in a fixed order: jump list, main action, pin and tray rows, window choice,
// file rows, then closing and quitting. Each later section brings its own leading separator only
// when it has rows.
std::vector<MenuEntry> build_app_menu(const shell::DockItem& item, bool pinned, bool quitting,
                                      AppMenuFacts& facts) {
    std::vector<MenuEntry> rows;

    for (const shell::JumpListGroup& group : facts.jump_list(item)) {
        // The heading is added before the entries are looked at, so a group without entries still
        // shows its heading.
        rows.push_back(MenuEntry::header(group.heading));
        for (const shell::JumpListEntry& entry : group.entries) {
            rows.push_back(plain_menu_entry(entry.title, make_command(command::OpenJumpItem{entry}),
                                            jump_entry_icon(group, entry, item, facts)));
        }
    }
    // Without this test an app with no jump list would get a menu that starts with a separator.
    if (!rows.empty()) {
        rows.push_back(MenuEntry::separator());
    }

    const bool wallpaper_engine = is_wallpaper_engine_item(item);
    if (wallpaper_engine) {
        static constexpr std::pair<const char*, const char*> kVerbs[] = {
            {"更换壁纸", "open"}, {"暂停壁纸", "pause"}, {"继续播放壁纸", "play"}};
        for (const auto& [label, verb] : kVerbs) {
            // These verbs take the place of the usual activate row. Each command carries the image
            // path, which is present whenever wallpaper_engine is true.
            rows.push_back(plain_menu_entry(
                label, make_command(command::WallpaperEngineVerb{*item.ImagePath, verb})));
        }
    } else {
        rows.push_back(plain_menu_entry(item.Name, make_command(command::ActivateItem{item.Id}),
                                        MenuIcon::dock_item(item.Id)));
    }

    // Looked up once and used twice: as a fallback target for the administrator row and as the
    // subject of the file rows further down. The wallpaper item skips the former but keeps the
    // latter.
    const std::optional<std::string> file = item_file(item, facts);
    if (file && !wallpaper_engine) {
        // The launch item is preferred for elevation when it is a real file. With launch item
        // "C:\Apps\a.lnk" and image "C:\Apps\a.exe", both existing, the administrator row runs the
        // shortcut while the location, copy and properties rows use the program.
        const bool launch_is_file =
            !item.LaunchItem.empty() && facts.is_regular_file(item.LaunchItem);
        rows.push_back(plain_menu_entry("以管理员身份运行",
                                        make_command(command::ShellExecute{
                                            launch_is_file ? item.LaunchItem : *file, {}, "runas"}),
                                        MenuIcon::glyph("Shield")));
    }

    if (pinned) {
        rows.push_back(plain_menu_entry("从 Dock 取消固定",
                                        make_command(command::SetPinned{item.Id, false}),
                                        MenuIcon::glyph("Unpin")));
    } else {
        // Without a launch item a pin could never start the app again.
        menus::MenuCommand pin;
        // Otherwise the command stays default-constructed: the row keeps its place in the menu but
        // has no pin command.
        if (!item.LaunchItem.empty()) {
            pin = make_command(command::SetPinned{item.Id, true});
        }
        rows.push_back(plain_menu_entry("固定到 Dock", std::move(pin), MenuIcon::glyph("Pin")));
    }
    // Offered for pinned and unpinned items alike; what counts is that there is something to start
    // the app with later.
    if (!item.LaunchItem.empty()) {
        rows.push_back(plain_menu_entry("移入托盘", make_command(command::SetInTray{item.Id, true}),
                                        MenuIcon::glyph("Taskbar")));
    }
    // A pinned icon already has the unpin row, so hiding is offered only for an icon that is shown
    // without a pin.
    if (wallpaper_engine && !pinned) {
        rows.push_back(
            plain_menu_entry("隐藏此常驻图标", make_command(command::HideWallpaperEngine{})));
    }
    // With one window the activate row is enough. The false here asks for a choice to switch to;
    // the closing section passes true to the same command.
    if (item.windows.size() > 1) {
        rows.push_back(plain_menu_entry("选择窗口…",
                                        make_command(command::ChooseWindow{item.Id, false}),
                                        MenuIcon::glyph("Windows")));
    }
    if (file) {
        rows.push_back(MenuEntry::separator());
        rows.push_back(plain_menu_entry("打开文件所在的位置",
                                        make_command(command::OpenLocation{*file}),
                                        MenuIcon::glyph("Folder")));
        rows.push_back(plain_menu_entry("复制文件地址", make_command(command::CopyPath{*file}),
                                        MenuIcon::glyph("CopyPath")));
        rows.push_back(plain_menu_entry("属性", make_command(command::ShowProperties{*file}),
                                        MenuIcon::glyph("Properties")));
    }

    // While a quit is running the processes are not queried at all, and has_processes is false for
    // the rest of the function.
    const bool has_processes = !quitting && facts.has_process_paths(item);
    // Nothing can be closed or quit, so returning here keeps a separator from ending the menu. A
    // quit in progress goes on even without windows, since its status row must still appear.
    if (!quitting && item.windows.empty() && !has_processes) {
        return rows;
    }
    rows.push_back(MenuEntry::separator());
    // CloseWindows names the item rather than a window, so the same command serves the single
    // window and the close-all row. With several windows a chooser row comes first; with none,
    // neither branch adds anything.
    if (item.windows.size() == 1) {
        rows.push_back(destructive(plain_menu_entry(
            "关闭窗口", make_command(command::CloseWindows{item.Id}), MenuIcon::glyph("Close"))));
    } else if (item.windows.size() > 1) {
        rows.push_back(destructive(
            plain_menu_entry("关闭窗口…", make_command(command::ChooseWindow{item.Id, true}),
                             MenuIcon::glyph("Close"))));
        rows.push_back(destructive(plain_menu_entry("关闭所有窗口",
                                                    make_command(command::CloseWindows{item.Id}),
                                                    MenuIcon::glyph("Close"))));
    }
    // The status row replaces the quit row and has a default-constructed command, so a second quit
    // cannot be chosen while the first is under way.
    if (quitting) {
        rows.push_back(destructive(plain_menu_entry("正在退出…", {}, MenuIcon::glyph("Exit"))));
    } else if (has_processes) {
        rows.push_back(destructive(plain_menu_entry(
            "退出应用", make_command(command::QuitItemApp{item.Id}), MenuIcon::glyph("Exit"))));
    }
    return rows;
}

std::vector<MenuEntry> build_recycle_bin_menu(std::optional<bool> recycle_bin_has_items) {
    std::vector<MenuEntry> rows;
    rows.push_back(plain_menu_entry(
        "打开回收站", make_command(command::ActivateItem{std::string(shell::kRecycleBinItemId)}),
        MenuIcon::glyph("Windows")));
    rows.push_back(MenuEntry::separator());
    menus::MenuCommand empty;
    // An unknown fill counts as empty: the row still appears, but its command is set only for a
    // definite true.
    if (recycle_bin_has_items.value_or(false)) {
        empty = make_command(command::EmptyRecycleBin{});
    }
    rows.push_back(
        destructive(plain_menu_entry("清空回收站", std::move(empty), MenuIcon::glyph("Close"))));
    return rows;
}

// The heading counts the hidden items, so an empty span still yields one row ending in "(0)".
std::vector<MenuEntry> build_overflow_menu(std::span<const shell::DockItem> hidden_items) {
    std::vector<MenuEntry> rows;
    rows.push_back(MenuEntry::header("更多应用 (" + std::to_string(hidden_items.size()) + ")"));
    for (const shell::DockItem& item : hidden_items) {
        std::string label = item.Name;
        // Open and foreground share one suffix, so an item named "Editor" reads "Editor  · 运行中".
        // Any state not tested here leaves the bare name.
        if (item.state == shell::kStateWindowOpen || item.state == shell::kStateForeground) {
            label += "  · 运行中";
        } else if (item.state == shell::kStateAllMinimized) {
            label += "  · 已最小化";
        }
        rows.push_back(plain_menu_entry(std::move(label),
                                        make_command(command::ActivateItem{item.Id}),
                                        MenuIcon::dock_item(item.Id)));
    }
    return rows;
}

std::vector<MenuEntry> build_tray_item_menu(const std::string& id) {
    return {plain_menu_entry("移回 Dock", make_command(command::SetInTray{id, false}),
                             MenuIcon::glyph("Pin"))};
}

// The mode rows and the profile rows are independent; either part can be missing without affecting
// the other.
std::vector<MenuEntry> build_input_method_menu(
    const input_method::FocusTarget& focus, std::uint8_t input_mode,
    const std::optional<std::vector<input_method::InputProfile>>& profiles) {
    std::vector<MenuEntry> rows;
    // With an undetermined mode neither row could be checked truthfully, so both are left out.
    if (input_mode != input_method::kModeUndetermined) {
        // Any determined mode other than Chinese counts as English, so exactly one of the two rows
        // is checked. The commands send 1 for Chinese and 0 for English.
        const bool chinese = input_mode == input_method::kModeChinese;
        rows.push_back(checked_menu_entry("中文输入", make_command(command::SetInputMode{focus, 1}),
                                          {}, chinese));
        rows.push_back(checked_menu_entry("英文输入", make_command(command::SetInputMode{focus, 0}),
                                          {}, !chinese));
    }
    if (profiles && !profiles->empty()) {
        // The separator is needed only between the two parts; without mode rows the profiles start
        // the menu.
        if (!rows.empty()) {
            rows.push_back(MenuEntry::separator());
        }
        for (const input_method::InputProfile& profile : *profiles) {
            rows.push_back(checked_menu_entry(
                profile.display_name, make_command(command::ActivateInputProfile{focus, profile}),
                {}, profile.active));
        }
    }
    return rows;
}

}  // namespace vellora::dock
