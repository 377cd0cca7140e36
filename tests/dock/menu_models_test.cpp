/*
 * Builds each menu of the dock from plain values and compares its rows, icons, commands and flags
 * with what is expected. The builders return lists of MenuEntry and run nothing, so a test can
 * compare a whole command, arguments included, without starting anything. labels() turns a list
 * into short texts to check order first; after that rows are picked by index or by label and their
 * details checked. What the app menu must learn from the system comes through FakeFacts, which
 * answers from fields the test fills in.
 */
#include "dock/menu_models.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/dock_command.hpp"
#include "input_method/input_mode.hpp"

namespace vellora::dock {
namespace {

using menus::MenuEntry;
using menus::MenuIcon;

// Rows as short texts: "---" for a separator, "# text" for a header, the label for an item.
std::vector<std::string> labels(const std::vector<MenuEntry>& rows) {
    std::vector<std::string> out;
    for (const MenuEntry& row : rows) {
        // Each kind adds exactly one text, so index i of the result stays the index of row i.
        // Tests rely on this when they check the labels and then read the rows by position.
        switch (row.kind) {
            case MenuEntry::Kind::Separator:
                out.push_back("---");
                break;
            case MenuEntry::Kind::Header:
                out.push_back("# " + row.label);
                break;
            case MenuEntry::Kind::Item:
                out.push_back(row.label);
                break;
        }
    }
    return out;
}

// Wraps one command struct in a DockCommand, so expected commands can be written briefly and
// compared as a whole with ==.
template <class C>
DockCommand cmd(C c) {
    return DockCommand{DockCommand::Value{std::move(c)}};
}

// Gives an optional, so a row without a command compares with nullopt instead of being
// dereferenced. The command is copied out and may outlive a temporary row list.
std::optional<DockCommand> command_of(const MenuEntry& row) {
    if (!row.command) {
        return std::nullopt;
    }
    return *row.command;
}

// Finds the first item row with the label; headers and separators are passed over. A missing row
// is recorded as a failure and an empty static entry is returned, so the test can go on. Otherwise
// the reference points into rows, which must live as long as it is used.
const MenuEntry& row_labelled(const std::vector<MenuEntry>& rows, const std::string& label) {
    for (const MenuEntry& row : rows) {
        if (row.kind == MenuEntry::Kind::Item && row.label == label) {
            return row;
        }
    }
    ADD_FAILURE() << "no row " << label;
    static const MenuEntry missing;
    return missing;
}

// Unlike row_labelled, this looks at headers too and records no failure, so it can be used to
// check that a row is absent.
bool has_row(const std::vector<MenuEntry>& rows, const std::string& label) {
    for (const MenuEntry& row : rows) {
        if (row.label == label) {
            return true;
        }
    }
    return false;
}

// ---- Start menu -------------------------------------------------------------------------------

TEST(StartMenu, RowsCommandsAndShutdownSubmenuUseTheWindowsFolder) {
    // A folder other than the usual one shows that the paths are built from the argument. D:\\Win
    // must turn up in the tool paths and in the one for shutdown.exe.
    const std::vector<MenuEntry> rows = build_start_menu("D:\\Win");
    const std::vector<std::string> expected = {
        "安装的应用", "电源选项",       "事件查看器", "系统",       "设备管理器", "网络连接",
        "磁盘管理",   "计算机管理",     "终端",       "终端管理员", "---",        "任务管理器",
        "设置",       "文件资源管理器", "搜索",       "运行",       "---",        "关机或注销",
        "桌面"};
    ASSERT_EQ(labels(rows), expected);

    using command::ShellExecute;
    // Looked up by label, so the order of the map does not matter. ShellExecute holds the target,
    // its arguments and the verb; the two terminal rows differ in the verb alone, where runas asks
    // for elevation.
    const std::map<std::string, DockCommand> commands = {
        {"安装的应用", cmd(ShellExecute{"ms-settings:appsfeatures", "", ""})},
        {"电源选项", cmd(ShellExecute{"ms-settings:powersleep", "", ""})},
        {"事件查看器", cmd(ShellExecute{"D:\\Win\\System32\\eventvwr.msc", "", ""})},
        {"系统", cmd(ShellExecute{"ms-settings:about", "", ""})},
        {"设备管理器", cmd(ShellExecute{"D:\\Win\\System32\\devmgmt.msc", "", ""})},
        {"网络连接", cmd(ShellExecute{"ms-settings:network-status", "", ""})},
        {"磁盘管理", cmd(ShellExecute{"D:\\Win\\System32\\diskmgmt.msc", "", ""})},
        {"计算机管理", cmd(ShellExecute{"D:\\Win\\System32\\compmgmt.msc", "", ""})},
        {"终端", cmd(ShellExecute{"wt.exe", "", ""})},
        {"终端管理员", cmd(ShellExecute{"wt.exe", "", "runas"})},
        {"任务管理器", cmd(command::OpenTaskManager{})},
        {"设置", cmd(ShellExecute{"ms-settings:", "", ""})},
        {"文件资源管理器", cmd(ShellExecute{"D:\\Win\\explorer.exe", "", ""})},
        {"搜索", cmd(command::PressWinKey{0x53})},
        {"运行", cmd(command::PressWinKey{0x52})},
        {"桌面", cmd(command::PressWinKey{0x44})},
    };
    // Icons and flags are checked on separators as well. The 19 rows hold two separators and the
    // shutdown row, which leaves 16 for the map.
    for (const MenuEntry& row : rows) {
        EXPECT_EQ(row.icon, MenuIcon::none()) << row.label;
        EXPECT_FALSE(row.checked || row.destructive) << row.label;
        if (row.kind != MenuEntry::Kind::Item || row.label == "关机或注销") {
            continue;
        }
        const auto it = commands.find(row.label);
        // Stops the test on a label the map does not know, because the next line dereferences the
        // iterator.
        ASSERT_NE(it, commands.end()) << row.label;
        EXPECT_EQ(command_of(row), it->second) << row.label;
        EXPECT_TRUE(row.submenu.empty()) << row.label;
    }

    const MenuEntry& shutdown = row_labelled(rows, "关机或注销");
    EXPECT_FALSE(shutdown.command);
    // The row has no command of its own but counts as active, since it opens a submenu.
    EXPECT_TRUE(shutdown.is_active());
    ASSERT_EQ(labels(shutdown.submenu), (std::vector<std::string>{"注销", "睡眠", "关机", "重启"}));
    const std::string exe = "D:\\Win\\System32\\shutdown.exe";
    // Signing out, shutting down and restarting run shutdown.exe with /l, /s and /r, and /t 0
    // leaves no delay. Sleep has its own command and does not go through that program.
    EXPECT_EQ(command_of(shutdown.submenu[0]), cmd(ShellExecute{exe, "/l", ""}));
    EXPECT_EQ(command_of(shutdown.submenu[1]), cmd(command::Sleep{}));
    EXPECT_EQ(command_of(shutdown.submenu[2]), cmd(ShellExecute{exe, "/s /t 0", ""}));
    EXPECT_EQ(command_of(shutdown.submenu[3]), cmd(ShellExecute{exe, "/r /t 0", ""}));
}

TEST(StartMenu, AFolderWithATrailingSeparatorGetsNoSecondOne) {
    const std::vector<MenuEntry> rows = build_start_menu("C:\\Windows\\");
    EXPECT_EQ(command_of(row_labelled(rows, "文件资源管理器")),
              cmd(command::ShellExecute{"C:\\Windows\\explorer.exe", "", ""}));
    EXPECT_EQ(command_of(row_labelled(rows, "设备管理器")),
              cmd(command::ShellExecute{"C:\\Windows\\System32\\devmgmt.msc", "", ""}));
}

// Here the folder comes without a trailing separator and one is inserted. The arguments are passed
// on as given and the verb stays empty.
TEST(StartMenu, LaunchEntryJoinsFolderAndFileWithOneBackslash) {
    const MenuEntry row = make_launch_menu_entry("E:\\Tools", "工具", "x.exe", "-a");
    EXPECT_EQ(row.label, "工具");
    EXPECT_EQ(row.icon, MenuIcon::none());
    EXPECT_EQ(command_of(row), cmd(command::ShellExecute{"E:\\Tools\\x.exe", "-a", ""}));
}

// The value is taken over unchanged when it is a full path, with a drive or as a network share.
// Unset, empty, relative or badly encoded values give C:\\Windows, so paths built from the result
// do not depend on the current folder.
TEST(WindowsFolder, SystemRootWhenSetValidAndAbsoluteElseTheDefault) {
    struct Case {
        std::optional<std::string> system_root;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, "C:\\Windows"},
        {"D:\\WINNT", "D:\\WINNT"},
        {"\\\\server\\share\\Windows", "\\\\server\\share\\Windows"},
        {"", "C:\\Windows"},
        {"Windows", "C:\\Windows"},    // relative: would resolve in the current folder
        {"D:Windows", "C:\\Windows"},  // drive-relative
        {"D:\\W\xff", "C:\\Windows"},  // not valid UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windows_folder(c.system_root), c.expected) << c.system_root.value_or("<unset>");
    }
}

// ---- Dock menu --------------------------------------------------------------------------------

appearance::App pin(std::string id, std::string name, bool in_tray) {
    // The launch item is the same for each pin, so tests tell pins apart by id, name and tray
    // flag.
    appearance::App app;
    app.Id = std::move(id);
    app.Name = std::move(name);
    app.LaunchItem = "C:\\x.exe";
    app.InTray = in_tray;
    return app;
}

TEST(DockMenu, RowsIconsCommandsAndDestructiveRows) {
    // The single pin is not in the tray, so no submenu for moving apps back appears and the theme
    // row sits at index 3.
    const std::vector<appearance::App> pins = {pin("a", "甲", false)};
    const std::vector<MenuEntry> rows = build_dock_menu(0, false, false, false, false, pins);
    struct Row {
        std::string label;
        std::string glyph;
        // Stays empty for separators and for the theme row, whose choices are in its submenu.
        std::optional<DockCommand> command;
        bool destructive = false;
    };
    const std::vector<Row> expected = {
        {"打开 Vellora…", "Home", cmd(command::OpenSettingsHome{})},
        {"Dock 设置…", "Settings", cmd(command::OpenSettingsDock{})},
        {"常驻应用…", "Pin", cmd(command::OpenBackgroundApps{})},
        {"主题", "Theme", std::nullopt},
        {"---", "", std::nullopt},
        {"任务管理器", "TaskManager", cmd(command::OpenTaskManager{})},
        {"智能隐藏 Dock", "Pin", cmd(command::ToggleSmartHide{})},
        {"自动隐藏 Dock", "Pin", cmd(command::ToggleAutoHide{})},
        {"跟随鼠标所在屏幕", "Taskbar", cmd(command::ToggleFollowCursor{})},
        {"隐藏 Windows 任务栏", "Taskbar", cmd(command::ToggleTaskbarHiding{})},
        {"---", "", std::nullopt},
        {"关闭 Dock", "Close", cmd(command::CloseDock{}), true},
        {"退出 Vellora", "Exit", cmd(command::ExitProgram{}), true},
    };
    // Ends the test on a different length, because the loop uses the same index for both lists.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& e = expected[i];
        EXPECT_EQ(labels({rows[i]})[0], e.label) << i;
        // An empty glyph in the table stands for a row without an icon, which here means the
        // separators.
        EXPECT_EQ(rows[i].icon, e.glyph.empty() ? MenuIcon::none() : MenuIcon::glyph(e.glyph))
            << e.label;
        EXPECT_EQ(command_of(rows[i]), e.command) << e.label;
        EXPECT_EQ(rows[i].destructive, e.destructive) << e.label;
        EXPECT_FALSE(rows[i].checked) << e.label;
    }
    EXPECT_EQ(labels(rows[3].submenu), (std::vector<std::string>{"跟随系统", "黑夜", "白天"}));
}

// The builder takes four bools in a row, and a mix-up of two would still compile. With one flag
// set per case, a swap would tick the wrong row. The argument order puts auto hide before smart
// hide, while the menu shows smart hide first.
TEST(DockMenu, EachFlagChecksOnlyItsOwnRow) {
    struct Case {
        bool taskbar_hidden, auto_hide, smart_hide, follow_cursor;
        const char* checked_row;
    };
    const Case cases[] = {
        {true, false, false, false, "隐藏 Windows 任务栏"},
        {false, true, false, false, "自动隐藏 Dock"},
        {false, false, true, false, "智能隐藏 Dock"},
        {false, false, false, true, "跟随鼠标所在屏幕"},
    };
    for (const Case& c : cases) {
        const std::vector<MenuEntry> rows =
            build_dock_menu(1, c.taskbar_hidden, c.auto_hide, c.smart_hide, c.follow_cursor, {});
        // Goes through the top rows only, so the tick inside the theme submenu does not disturb
        // the comparison.
        for (const MenuEntry& row : rows) {
            EXPECT_EQ(row.checked, row.label == c.checked_row)
                << c.checked_row << " / " << row.label;
        }
    }
}

// Without a pin in the tray the menu has 13 rows. Two pins in the tray add one row at index 3,
// ahead of the theme row, whose submenu lists just those two in the order of the pins.
TEST(DockMenu, PinsInTheTrayAddTheReturnSubmenuFourth) {
    const std::vector<appearance::App> none_in_tray = {pin("a", "甲", false)};
    EXPECT_EQ(build_dock_menu(0, false, false, false, false, none_in_tray).size(), 13u);

    const std::vector<appearance::App> pins = {pin("a", "甲", false), pin("b", "乙", true),
                                               pin("c", "丙", true)};
    const std::vector<MenuEntry> rows = build_dock_menu(0, false, false, false, false, pins);
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[3].label, "移回 Dock");
    EXPECT_EQ(rows[3].icon, MenuIcon::glyph("Pin"));
    EXPECT_FALSE(rows[3].command);
    EXPECT_EQ(rows[4].label, "主题");
    ASSERT_EQ(labels(rows[3].submenu), (std::vector<std::string>{"乙", "丙"}));
    // The id names the pin and false takes it out of the tray again.
    EXPECT_EQ(command_of(rows[3].submenu[0]), cmd(command::SetInTray{"b", false}));
    EXPECT_EQ(command_of(rows[3].submenu[1]), cmd(command::SetInTray{"c", false}));
    EXPECT_EQ(rows[3].submenu[0].icon, MenuIcon::none());
}

// The row index, the theme number and the value in SetTheme are the same: theme 2 ticks row 2,
// which is the light one. Reordering the rows would break the meaning of stored values.
TEST(ThemeEntries, OnlyTheCurrentThemeIsChecked) {
    for (std::uint8_t theme = 0; theme < 3; ++theme) {
        const std::vector<MenuEntry> rows = theme_menu_entries(theme);
        ASSERT_EQ(rows.size(), 3u);
        for (std::uint8_t i = 0; i < 3; ++i) {
            // Converted to int because a std::uint8_t would be printed as a character.
            EXPECT_EQ(rows[i].checked, i == theme) << int(theme) << " row " << int(i);
            EXPECT_EQ(command_of(rows[i]), cmd(command::SetTheme{i}));
            EXPECT_EQ(rows[i].icon, MenuIcon::none());
        }
    }
    const std::vector<MenuEntry> light = theme_menu_entries(2);
    EXPECT_EQ(light[2].label, "白天");
    // A stored byte outside the three themes checks nothing.
    for (const MenuEntry& row : theme_menu_entries(7)) {
        EXPECT_FALSE(row.checked);
    }
}

// Without the reparse bit 0x400 the directory bit decides. With it the tag does: 0x420 is 0x400
// plus 0x20, and it counts as a file for a cloud placeholder but not for a symbolic link. A tag
// that cannot be read counts as a link, so the answer is no.
TEST(RegularFile, DirectoriesAndLinksDoNotCount) {
    struct Case {
        std::uint32_t attributes;
        std::optional<std::uint32_t> tag;
        bool regular;
    };
    const Case cases[] = {
        {0x20, std::nullopt, true},    // archive
        {0x80, std::nullopt, true},    // normal
        {0x10, std::nullopt, false},   // directory
        {0x410, 0xA0000003u, false},   // junction
        {0x420, 0xA000000Cu, false},   // file symbolic link
        {0x420, std::nullopt, false},  // reparse point whose tag cannot be read
        {0x420, 0x9000001Au, true},    // cloud placeholder: the file itself
        {0x420, 0x8000001Bu, true},    // app execution alias
    };
    for (const Case& c : cases) {
        EXPECT_EQ(counts_as_regular_file(c.attributes, c.tag), c.regular)
            << std::hex << c.attributes << " " << c.tag.value_or(0);
    }
}

// ---- App menu ---------------------------------------------------------------------------------

class FakeFacts final : public AppMenuFacts {
  public:
    std::vector<shell::JumpListGroup> groups;
    // The paths that exist as files. Lookup compares the exact text, so a path in other letter
    // case counts as missing.
    std::set<std::string> files;
    bool processes = false;
    // Lets a test check that building one menu reads the jump list once.
    int jump_list_reads = 0;

    std::vector<shell::JumpListGroup> jump_list(const shell::DockItem&) override {
        ++jump_list_reads;
        return groups;
    }
    bool is_regular_file(const std::string& path) override { return files.contains(path); }
    // Passes on the path stored in the window entry, where nullopt stands for a process whose path
    // is not known.
    std::optional<std::string> window_process_path(const shell::WindowEntry& window) override {
        return window.process_image_path;
    }
    bool has_process_paths(const shell::DockItem&) override { return processes; }
};

// An empty path leaves process_image_path unset instead of storing an empty string, so
// window(\"\") is a window whose program is unknown.
shell::WindowEntry window(std::string path) {
    shell::WindowEntry w;
    w.title = "窗口";
    if (!path.empty()) {
        w.process_image_path = std::move(path);
    }
    return w;
}

// The launch item and the image path name different files, so a test can tell which of them a
// command was built from.
shell::DockItem app_item() {
    shell::DockItem item;
    item.Id = "app.id";
    item.Name = "应用";
    item.LaunchItem = "C:\\Apps\\app.lnk";
    item.ImagePath = "C:\\Apps\\app.exe";
    return item;
}

TEST(AppMenu, WithoutJumpListTheAppRowComesFirst) {
    // No file exists and no process runs in these facts, so the rows for file location, running as
    // administrator and quitting are left out and three rows remain.
    FakeFacts facts;
    const std::vector<MenuEntry> rows = build_app_menu(app_item(), true, false, facts);
    EXPECT_EQ(facts.jump_list_reads, 1);
    EXPECT_EQ(labels(rows), (std::vector<std::string>{"应用", "从 Dock 取消固定", "移入托盘"}));
    EXPECT_EQ(rows[0].icon, MenuIcon::dock_item("app.id"));
    EXPECT_EQ(command_of(rows[0]), cmd(command::ActivateItem{"app.id"}));
    EXPECT_EQ(rows[1].icon, MenuIcon::glyph("Unpin"));
    // The flag holds the state to be reached, not the present one: a pinned item gets false here,
    // and an item on the dock gets true for the tray below.
    EXPECT_EQ(command_of(rows[1]), cmd(command::SetPinned{"app.id", false}));
    EXPECT_EQ(rows[2].icon, MenuIcon::glyph("Taskbar"));
    EXPECT_EQ(command_of(rows[2]), cmd(command::SetInTray{"app.id", true}));
}

// The icon of a jump row is chosen in steps: its own icon source, then the item's icon in the
// tasks group, then the shell icon of an existing file opened without arguments, and otherwise the
// File glyph. The entries are made so that each step decides at least one row.
TEST(AppMenu, JumpListGroupsComeFirstWithTheirIconsAndASeparator) {
    shell::JumpListEntry with_icon{"有图标", "C:\\doc.txt", "", "", "C:\\icons.dll", 4};
    shell::JumpListEntry task{"新窗口", "C:\\Apps\\app.exe", "--new", "", std::nullopt, 0};
    shell::JumpListEntry plain_file{"文档", "C:\\doc.txt", "", "", std::nullopt, 0};
    // Points at an existing file, but its arguments rule out the shell icon, so row 3 falls back
    // to the File glyph.
    shell::JumpListEntry file_with_args{"带参数", "C:\\doc.txt", "-x", "", std::nullopt, 0};
    shell::JumpListEntry missing{"不存在", "C:\\gone.txt", "", "", std::nullopt, 0};
    shell::JumpListEntry folder{"文件夹", "C:\\Folder", "", "", std::nullopt, 0};
    // An icon source that is present but empty counts as none. Its target does not exist either,
    // so row 6 gets the File glyph.
    shell::JumpListEntry empty_icon{"空图标", "C:\\gone.txt", "", "", std::string(), 0};

    FakeFacts facts;
    // Only the document exists. The task's target app.exe is missing here and its row still gets
    // the item's icon, so that rule does not ask for the file.
    facts.files = {"C:\\doc.txt"};
    facts.groups = {{"最近", {with_icon, plain_file, file_with_args, missing, folder, empty_icon}},
                    {"任务", {task, with_icon}}};
    const std::vector<MenuEntry> rows = build_app_menu(app_item(), true, false, facts);
    EXPECT_EQ(labels(rows),
              (std::vector<std::string>{"# 最近", "有图标", "文档", "带参数", "不存在", "文件夹",
                                        "空图标", "# 任务", "新窗口", "有图标", "---", "应用",
                                        "从 Dock 取消固定", "移入托盘"}));
    EXPECT_EQ(rows[1].icon, MenuIcon::file("C:\\icons.dll", 4));
    EXPECT_EQ(rows[2].icon, MenuIcon::shell_item("C:\\doc.txt"));
    EXPECT_EQ(rows[3].icon, MenuIcon::glyph("File"));
    EXPECT_EQ(rows[4].icon, MenuIcon::glyph("File"));
    EXPECT_EQ(rows[5].icon, MenuIcon::glyph("File"));
    EXPECT_EQ(rows[6].icon, MenuIcon::glyph("File"));
    EXPECT_EQ(rows[8].icon, MenuIcon::dock_item("app.id"));
    // An icon source wins over the tasks rule.
    EXPECT_EQ(rows[9].icon, MenuIcon::file("C:\\icons.dll", 4));
    // The command carries the whole jump entry, so target and arguments reach the launch without
    // being looked up again.
    EXPECT_EQ(command_of(rows[8]), cmd(command::OpenJumpItem{task}));
    EXPECT_EQ(command_of(rows[1]), cmd(command::OpenJumpItem{with_icon}));
    // A header has neither a command nor a submenu and cannot be chosen.
    EXPECT_FALSE(rows[0].is_active());
}

// Without a launch item there is nothing to store for a pin. The pin row stays visible but has no
// command, and the tray row is left out. Setting the launch item again brings the command back.
TEST(AppMenu, UnpinnedWithoutLaunchItemCannotBePinnedOrMovedToTheTray) {
    FakeFacts facts;
    shell::DockItem item = app_item();
    item.LaunchItem.clear();
    const std::vector<MenuEntry> rows = build_app_menu(item, false, false, facts);
    EXPECT_EQ(labels(rows), (std::vector<std::string>{"应用", "固定到 Dock"}));
    EXPECT_EQ(rows[1].icon, MenuIcon::glyph("Pin"));
    EXPECT_FALSE(rows[1].command);
    EXPECT_FALSE(rows[1].is_active());

    item.LaunchItem = "C:\\Apps\\app.lnk";
    EXPECT_EQ(command_of(row_labelled(build_app_menu(item, false, false, facts), "固定到 Dock")),
              cmd(command::SetPinned{"app.id", true}));
}

// The file used for location, copying and properties is the first that exists among the image
// path, the windows in order and the launch item. Running as administrator takes the launch item
// first if it exists, so with Win1.exe and app.lnk present the two differ.
TEST(AppMenu, TheItemFileIsTheFirstExistingCandidate) {
    struct Case {
        const char* name;
        std::set<std::string> files;
        std::optional<std::string> file;
        std::string run_as;
    };
    // ImagePath C:\Apps\app.exe, windows: path unknown, C:\Win1.exe, C:\Win2.exe, launch item
    // C:\Apps\app.lnk.
    const Case cases[] = {
        {"image path",
         {"C:\\Apps\\app.exe", "C:\\Win1.exe"},
         "C:\\Apps\\app.exe",
         "C:\\Apps\\app.exe"},
        {"first window with a file", {"C:\\Win2.exe"}, "C:\\Win2.exe", "C:\\Win2.exe"},
        {"launch item last", {"C:\\Apps\\app.lnk"}, "C:\\Apps\\app.lnk", "C:\\Apps\\app.lnk"},
        {"run as prefers the launch item",
         {"C:\\Win1.exe", "C:\\Apps\\app.lnk"},
         "C:\\Win1.exe",
         "C:\\Apps\\app.lnk"},
        {"none", {}, std::nullopt, ""},
    };
    // Shared by the rows of the table, so whatever one pass changes has to be put back by the
    // next.
    shell::DockItem item = app_item();
    item.windows = {window(""), window("C:\\Win1.exe"), window("C:\\Win2.exe")};
    item.windows[0].process_image_path = std::nullopt;
    for (const Case& c : cases) {
        // In this row the first known window path names a file that does not exist, so the search
        // must go on to C:\\Win2.exe. The other branch restores the usual path.
        if (std::string(c.name) == "first window with a file") {
            item.windows[1].process_image_path = "C:\\NotThere.exe";
        } else {
            item.windows[1].process_image_path = "C:\\Win1.exe";
        }
        FakeFacts facts;
        facts.files = c.files;
        const std::vector<MenuEntry> rows = build_app_menu(item, true, false, facts);
        EXPECT_EQ(has_row(rows, "以管理员身份运行"), c.file.has_value()) << c.name;
        EXPECT_EQ(has_row(rows, "打开文件所在的位置"), c.file.has_value()) << c.name;
        // With no file the rows below are absent, and looking them up would record failures.
        if (!c.file) {
            continue;
        }
        const MenuEntry& run_as = row_labelled(rows, "以管理员身份运行");
        EXPECT_EQ(run_as.icon, MenuIcon::glyph("Shield"));
        EXPECT_EQ(command_of(run_as), cmd(command::ShellExecute{c.run_as, "", "runas"})) << c.name;
        EXPECT_EQ(command_of(row_labelled(rows, "打开文件所在的位置")),
                  cmd(command::OpenLocation{*c.file}))
            << c.name;
        EXPECT_EQ(command_of(row_labelled(rows, "复制文件地址")), cmd(command::CopyPath{*c.file}));
        EXPECT_EQ(command_of(row_labelled(rows, "属性")), cmd(command::ShowProperties{*c.file}));
        EXPECT_EQ(row_labelled(rows, "打开文件所在的位置").icon, MenuIcon::glyph("Folder"));
        EXPECT_EQ(row_labelled(rows, "复制文件地址").icon, MenuIcon::glyph("CopyPath"));
        EXPECT_EQ(row_labelled(rows, "属性").icon, MenuIcon::glyph("Properties"));
    }
}

// Two windows, a running process and an existing file bring out all optional blocks at once. The
// expected list fixes the order: the app's own actions, then the file rows, then closing and
// quitting, with a separator before each later block.
TEST(AppMenu, FullMenuOrderWithAFileAndWindows) {
    FakeFacts facts;
    facts.files = {"C:\\Apps\\app.exe"};
    facts.processes = true;
    shell::DockItem item = app_item();
    item.windows = {window("C:\\Apps\\app.exe"), window("C:\\Apps\\app.exe")};
    const std::vector<MenuEntry> rows = build_app_menu(item, false, false, facts);
    EXPECT_EQ(labels(rows),
              (std::vector<std::string>{"应用", "以管理员身份运行", "固定到 Dock", "移入托盘",
                                        "选择窗口…", "---", "打开文件所在的位置", "复制文件地址",
                                        "属性", "---", "关闭窗口…", "关闭所有窗口", "退出应用"}));
}

// The three wallpaper rows take the place of both the app row and the one for running as
// administrator, while the file rows stay. The row for hiding the icon appears only for an item
// that is not pinned.
TEST(AppMenu, WallpaperEngineRowsReplaceTheAppRow) {
    shell::DockItem item = app_item();
    // Written in capitals to show that the program name is matched without regard to case. The
    // path in the commands keeps the spelling given here.
    item.ImagePath = "D:\\Steam\\wallpaper_engine\\WALLPAPER64.EXE";
    FakeFacts facts;
    facts.files = {*item.ImagePath};
    for (const bool pinned : {false, true}) {
        const std::vector<MenuEntry> rows = build_app_menu(item, pinned, false, facts);
        ASSERT_GE(rows.size(), 3u);
        const std::pair<const char*, const char*> verbs[] = {
            {"更换壁纸", "open"}, {"暂停壁纸", "pause"}, {"继续播放壁纸", "play"}};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(rows[i].label, verbs[i].first);
            EXPECT_EQ(rows[i].icon, MenuIcon::none());
            EXPECT_EQ(command_of(rows[i]),
                      cmd(command::WallpaperEngineVerb{*item.ImagePath, verbs[i].second}));
        }
        EXPECT_FALSE(has_row(rows, "应用"));
        EXPECT_FALSE(has_row(rows, "以管理员身份运行"));
        EXPECT_TRUE(has_row(rows, "打开文件所在的位置"));
        EXPECT_EQ(has_row(rows, "隐藏此常驻图标"), !pinned);
        if (!pinned) {
            const MenuEntry& hide = row_labelled(rows, "隐藏此常驻图标");
            EXPECT_EQ(hide.icon, MenuIcon::none());
            EXPECT_EQ(command_of(hide), cmd(command::HideWallpaperEngine{}));
        }
    }
    // The 32-bit name matches too, but only as the complete file name: an added .bak does not
    // match, nor does a folder of that name above another program.
    item.ImagePath = "D:\\wallpaper32.exe";
    EXPECT_TRUE(is_wallpaper_engine_item(item));
    item.ImagePath = "D:\\wallpaper32.exe.bak";
    EXPECT_FALSE(is_wallpaper_engine_item(item));
    item.ImagePath = "D:\\wallpaper32.exe\\x.exe";
    EXPECT_FALSE(is_wallpaper_engine_item(item));
}

// The number of windows decides between one closing row and the choose and close-all rows; running
// processes add the quit row. While quitting, a row without a command takes its place, even if no
// process is known. The separator appears only if something follows it.
TEST(AppMenu, ClosingBlockByWindowCountProcessesAndQuitting) {
    struct Case {
        std::size_t windows;
        bool processes;
        bool quitting;
        std::vector<std::string> tail;  // rows after "移入托盘"
    };
    const std::vector<Case> cases = {
        {0, false, false, {}},
        {0, true, false, {"---", "退出应用"}},
        {1, false, false, {"---", "关闭窗口"}},
        {1, true, false, {"---", "关闭窗口", "退出应用"}},
        {3, true, false, {"选择窗口…", "---", "关闭窗口…", "关闭所有窗口", "退出应用"}},
        {0, false, true, {"---", "正在退出…"}},
        {1, true, true, {"---", "关闭窗口", "正在退出…"}},
    };
    for (const Case& c : cases) {
        shell::DockItem item = app_item();
        // Windows without a path, and no files in the facts, keep the file rows out, so the list
        // consists of the fixed start and the tail under test.
        item.windows.assign(c.windows, window(""));
        FakeFacts facts;
        facts.processes = c.processes;
        const std::vector<MenuEntry> rows = build_app_menu(item, true, c.quitting, facts);
        std::vector<std::string> expected = {"应用", "从 Dock 取消固定", "移入托盘"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(labels(rows), expected)
            << c.windows << " windows, processes " << c.processes << ", quitting " << c.quitting;

        // The branches check the command of each known row. The choose row and the ordinary rows
        // must not be destructive and leave with continue; the closing and quitting rows go on to
        // the shared check of flag and icon below.
        for (const MenuEntry& row : rows) {
            if (row.label == "关闭窗口") {
                EXPECT_EQ(command_of(row), cmd(command::CloseWindows{"app.id"}));
            } else if (row.label == "关闭窗口…") {
                // ChooseWindow serves two rows: true picks a window in order to close it, false
                // comes from the plain choose row. Closing one window and closing all of them use
                // the same CloseWindows command with the item's id.
                EXPECT_EQ(command_of(row), cmd(command::ChooseWindow{"app.id", true}));
            } else if (row.label == "关闭所有窗口") {
                EXPECT_EQ(command_of(row), cmd(command::CloseWindows{"app.id"}));
            } else if (row.label == "选择窗口…") {
                EXPECT_EQ(command_of(row), cmd(command::ChooseWindow{"app.id", false}));
                EXPECT_EQ(row.icon, MenuIcon::glyph("Windows"));
                EXPECT_FALSE(row.destructive);
                continue;
            } else if (row.label == "退出应用") {
                EXPECT_EQ(command_of(row), cmd(command::QuitItemApp{"app.id"}));
            } else if (row.label == "正在退出…") {
                EXPECT_FALSE(row.command);
                EXPECT_FALSE(row.is_active());
            } else {
                EXPECT_FALSE(row.destructive) << row.label;
                continue;
            }
            EXPECT_TRUE(row.destructive) << row.label;
            EXPECT_EQ(row.icon, MenuIcon::glyph(row.label.starts_with("关闭") ? "Close" : "Exit"))
                << row.label;
        }
    }
}

// ---- Recycle bin, overflow, tray item ---------------------------------------------------------

TEST(RecycleBinMenu, EmptyingOnlyWhenTheBinIsKnownToHoldItems) {
    // nullopt means that it is not known whether the bin holds anything.
    struct Case {
        std::optional<bool> has_items;
        bool can_empty;
    };
    const Case cases[] = {{std::nullopt, false}, {false, false}, {true, true}};
    for (const Case& c : cases) {
        const std::vector<MenuEntry> rows = build_recycle_bin_menu(c.has_items);
        ASSERT_EQ(labels(rows), (std::vector<std::string>{"打开回收站", "---", "清空回收站"}));
        EXPECT_EQ(command_of(rows[0]), cmd(command::ActivateItem{"vellora:recycle-bin"}));
        EXPECT_EQ(rows[0].icon, MenuIcon::glyph("Windows"));
        EXPECT_EQ(rows[2].icon, MenuIcon::glyph("Close"));
        EXPECT_TRUE(rows[2].destructive);
        EXPECT_EQ(command_of(rows[2]),
                  c.can_empty ? std::optional(cmd(command::EmptyRecycleBin{})) : std::nullopt);
    }
}

// An app with an open or foreground window gets the running suffix, one with all windows minimized
// gets its own. Running without a window looks the same as not running, with the bare name.
TEST(OverflowMenu, HeaderCountsAndStateSuffixes) {
    std::vector<shell::DockItem> hidden;
    const std::pair<std::uint8_t, std::string> states[] = {
        {shell::kStateNotRunning, "甲"},
        {shell::kStateRunningWithoutWindow, "乙"},
        {shell::kStateAllMinimized, "丙  · 已最小化"},
        {shell::kStateWindowOpen, "丁  · 运行中"},
        {shell::kStateForeground, "戊  · 运行中"},
    };
    const char* names[] = {"甲", "乙", "丙", "丁", "戊"};
    for (std::size_t i = 0; i < 5; ++i) {
        shell::DockItem item;
        item.Id = "id" + std::to_string(i);
        item.Name = names[i];
        item.state = states[i].first;
        hidden.push_back(item);
    }
    const std::vector<MenuEntry> rows = build_overflow_menu(hidden);
    // One header and five items. The loop below therefore reads row i + 1 for hidden item i.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].kind, MenuEntry::Kind::Header);
    EXPECT_EQ(rows[0].label, "更多应用 (5)");
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i + 1].label, states[i].second);
        EXPECT_EQ(rows[i + 1].icon, MenuIcon::dock_item(hidden[i].Id));
        EXPECT_EQ(command_of(rows[i + 1]), cmd(command::ActivateItem{hidden[i].Id}));
    }
    // The count in the header follows the list passed in, so two items give (2), and their order
    // is kept.
    const std::vector<shell::DockItem> two = {hidden[0], hidden[2]};
    EXPECT_EQ(labels(build_overflow_menu(two)),
              (std::vector<std::string>{"# 更多应用 (2)", "甲", "丙  · 已最小化"}));
}

// The id goes into the command as it was passed in, and false means out of the tray.
TEST(TrayItemMenu, OneRowMovingTheAppBack) {
    const std::vector<MenuEntry> rows = build_tray_item_menu("x");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, "移回 Dock");
    EXPECT_EQ(rows[0].icon, MenuIcon::glyph("Pin"));
    EXPECT_EQ(command_of(rows[0]), cmd(command::SetInTray{"x", false}));
}

// ---- Input method -----------------------------------------------------------------------------

input_method::InputProfile profile(std::string name, bool active) {
    // Type and language are the same for each profile, so those in the test differ by name and
    // active flag alone.
    input_method::InputProfile p;
    p.display_name = std::move(name);
    p.profile_type = 2;
    p.language_id = 0x0804;
    p.active = active;
    return p;
}

// The two mode rows appear once the mode is known, the profile rows when the listing has entries,
// and the separator only between both groups. With neither, the menu is empty, whether the listing
// is missing or has no entries.
TEST(InputMethodMenu, ModeRowsAndProfiles) {
    // Passed through unchanged into each command, so choosing a row acts on the input target that
    // was given when the menu was built.
    const input_method::FocusTarget focus{true, 0x10, 0x20, 7};
    using Profiles = std::optional<std::vector<input_method::InputProfile>>;
    const Profiles two = std::vector{profile("微软拼音", true), profile("美式键盘", false)};
    struct Case {
        const char* name;
        std::uint8_t mode;
        Profiles profiles;
        std::vector<std::string> rows;
        std::set<std::string> checked;
    };
    const std::vector<Case> cases = {
        {"nothing known", input_method::kModeUndetermined, std::nullopt, {}, {}},
        {"empty listing",
         input_method::kModeUndetermined,
         std::vector<input_method::InputProfile>{},
         {},
         {}},
        {"Chinese",
         input_method::kModeChinese,
         std::nullopt,
         {"中文输入", "英文输入"},
         {"中文输入"}},
        {"English",
         input_method::kModeEnglish,
         std::nullopt,
         {"中文输入", "英文输入"},
         {"英文输入"}},
        {"profiles only",
         input_method::kModeUndetermined,
         two,
         {"微软拼音", "美式键盘"},
         {"微软拼音"}},
        {"both",
         input_method::kModeChinese,
         two,
         {"中文输入", "英文输入", "---", "微软拼音", "美式键盘"},
         {"中文输入", "微软拼音"}},
    };
    for (const Case& c : cases) {
        const std::vector<MenuEntry> rows = build_input_method_menu(focus, c.mode, c.profiles);
        EXPECT_EQ(labels(rows), c.rows) << c.name;
        for (const MenuEntry& row : rows) {
            // Looks each label up in the expected set. A mode and a profile can be ticked
            // together, one per group, and the separator must stay unticked because it is not in
            // the set.
            EXPECT_EQ(row.checked, c.checked.contains(row.label)) << c.name << " " << row.label;
            EXPECT_EQ(row.icon, MenuIcon::none());
        }
    }

    const std::vector<MenuEntry> rows =
        build_input_method_menu(focus, input_method::kModeChinese, two);
    // The first row asks for mode 1 and the second for 0, whichever is ticked at the moment.
    EXPECT_EQ(command_of(rows[0]), cmd(command::SetInputMode{focus, 1}));
    EXPECT_EQ(command_of(rows[1]), cmd(command::SetInputMode{focus, 0}));
    // Row 2 is the separator, so the profiles start at index 3. The command holds the complete
    // profile, not its position in the list.
    EXPECT_EQ(command_of(rows[3]), cmd(command::ActivateInputProfile{focus, (*two)[0]}));
    EXPECT_EQ(command_of(rows[4]), cmd(command::ActivateInputProfile{focus, (*two)[1]}));
}

}  // namespace
}  // namespace vellora::dock
