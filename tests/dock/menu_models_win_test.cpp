/*
 * Checks the menu builders against the live machine: the recycle bin's fill, the SystemRoot
 * variable and files on disk. The tests read the same facts by themselves and compare the built
 * rows with them, so the expected values follow the machine instead of being fixed. Rows are
 * mostly looked up by label, and their commands are compared as whole values.
 */
#include <windows.h>

#include "dock/menu_models_win.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/com_win.hpp"
#include "base/path_text.hpp"
#include "base/utf.hpp"
#include "dock/dock_command.hpp"
#include "dock/recycle_bin_win.hpp"

namespace vellora::dock {
namespace {

using menus::MenuEntry;

// Returns the first Item row with this label, so separators never match. The pointer leads into
// the caller's vector and is valid only while that vector lives unchanged; nullptr doubles as the
// proof that a row was left out.
const MenuEntry* find_row(const std::vector<MenuEntry>& rows, const std::string& label) {
    for (const MenuEntry& row : rows) {
        if (row.kind == MenuEntry::Kind::Item && row.label == label) {
            return &row;
        }
    }
    return nullptr;
}

// A null module handle means the running executable. The returned length leaves out the
// terminator, so resizing to it trims the buffer; a failed call returns 0 and yields an empty
// string, which the caller asserts against.
std::string own_exe_path() {
    std::wstring buffer(4096, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return wide_to_utf8(buffer);
}

TEST(MenuModelsNow, RecycleBinMenuOffersEmptyingOnlyForAFilledBin) {
    const std::vector<MenuEntry> rows = recycle_bin_menu_now();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "打开回收站");
    EXPECT_EQ(rows[1].kind, MenuEntry::Kind::Separator);
    EXPECT_EQ(rows[2].label, "清空回收站");
    const std::optional<std::int64_t> count = recycle_bin_item_count();
    // An unreadable count must leave the row inactive, just like a count of 0.
    EXPECT_EQ(rows[2].is_active(), count && *count > 0);
}

TEST(MenuModelsNow, StartMenuJoinsTheSystemRootFolder) {
    wchar_t root[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH);
    ASSERT_GT(n, 0u) << "Wine sets SystemRoot";
    // On success n excludes the terminator, so the view holds exactly the folder's characters.
    const std::string folder = wide_to_utf8(std::wstring_view(root, n));

    const std::vector<MenuEntry> rows = start_menu_now();
    ASSERT_EQ(rows.size(), 19u);
    const MenuEntry* explorer = find_row(rows, "文件资源管理器");
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->command);
    EXPECT_EQ(*explorer->command,
              (DockCommand{command::ShellExecute{join_path(folder, "explorer.exe"), "", ""}}));
    const MenuEntry* shutdown = find_row(rows, "关机或注销");
    ASSERT_NE(shutdown, nullptr);
    ASSERT_EQ(shutdown->submenu.size(), 4u);
    EXPECT_EQ(*shutdown->submenu[2].command,
              (DockCommand{command::ShellExecute{
                  join_path(join_path(folder, "System32"), "shutdown.exe"), "/s /t 0", ""}}));
}

TEST(MenuModelsNow, AppMenuFindsARealFileAndIgnoresAFolder) {
    // Declared first so that COM stays initialised on this thread across both app_menu_now calls.
    CoInitScope com(COINIT_APARTMENTTHREADED);
    const std::string exe = own_exe_path();
    ASSERT_FALSE(exe.empty());

    shell::DockItem item;
    item.Id = "vellora.test.menu";
    item.Name = "测试";
    item.ImagePath = exe;
    const std::vector<MenuEntry> rows = app_menu_now(item, true, false);
    const MenuEntry* location = find_row(rows, "打开文件所在的位置");
    const MenuEntry* copy = find_row(rows, "复制文件地址");
    const MenuEntry* properties = find_row(rows, "属性");
    const MenuEntry* run_as = find_row(rows, "以管理员身份运行");
    ASSERT_NE(location, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(properties, nullptr);
    ASSERT_NE(run_as, nullptr);
    EXPECT_EQ(*location->command, (DockCommand{command::OpenLocation{exe}}));
    EXPECT_EQ(*copy->command, (DockCommand{command::CopyPath{exe}}));
    EXPECT_EQ(*properties->command, (DockCommand{command::ShowProperties{exe}}));
    EXPECT_EQ(*run_as->command, (DockCommand{command::ShellExecute{exe, "", "runas"}}));

    // The exe's folder exists but is no file: no file rows.
    item.ImagePath = std::string(*path_parent(exe));
    const std::vector<MenuEntry> folder_rows = app_menu_now(item, true, false);
    EXPECT_EQ(find_row(folder_rows, "打开文件所在的位置"), nullptr);
    EXPECT_EQ(find_row(folder_rows, "以管理员身份运行"), nullptr);
}

TEST(MenuModelsNow, InputMethodMenuWithoutAFocusedWindowIsEmpty) {
    EXPECT_TRUE(input_method_menu_now(input_method::FocusTarget{}).empty());
}

}  // namespace
}  // namespace vellora::dock
