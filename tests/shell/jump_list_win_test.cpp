/*
 * Runs the jump-list reading against real shell objects. Links and a shell item are created
 * through COM, handed to read_jump_item, and the resulting entry is compared field by field. An
 * app without any lists, an unusable object and an unresolvable string must give an empty result,
 * not an error.
 */
#include "shell/jump_list_win.hpp"

#include <gtest/gtest.h>
#include <shlobj.h>

#include "base/com_win.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::shell {
namespace {

// The shell objects need COM on the test's thread, so it is set up before each test body and
// outlives the pointers created there.
class JumpListsOnWine : public ::testing::Test {
  protected:
    CoInitScope com{COINIT_APARTMENTTHREADED};
};

// The result of the call is not checked here; a failure leaves the returned pointer empty, so test
// it before use.
ComPtr<IShellLinkW> make_link() {
    ComPtr<IShellLinkW> link;
    CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                     link.put_void());
    return link;
}

TEST_F(JumpListsOnWine, MissingInterfacesGiveNoGroups) {
    // Wine has neither the destination-list interface nor the document lists: the reading
    // skips them and an app simply has no jump list.
    DockItem item;
    item.Id = "Vellora.Tests.NoSuchApp";
    WindowEntry w;
    w.title = "w";
    w.app_id = "Vellora.Tests.Window";
    item.windows.push_back(w);
    EXPECT_TRUE(app_jump_list(item).empty());
}

TEST_F(JumpListsOnWine, TaskLinkBecomesAnEntry) {
    auto link = make_link();
    ASSERT_TRUE(link);
    link->SetPath(L"C:\\windows\\system32\\notepad.exe");
    link->SetArguments(L"/new --flag");
    link->SetWorkingDirectory(L"C:\\windows");
    // The description becomes the entry's title. Read as a task, it loses the accelerator mark and
    // its doubled mark becomes one.
    link->SetDescription(L"&Open && Save");
    link->SetIconLocation(L"C:\\windows\\system32\\shell32.dll", 3);
    const auto task = read_jump_item(link.get(), true);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->title, "Open & Save");
    // Compared without case, as the shell may hand the path back in another spelling.
    EXPECT_TRUE(equals_ignore_ascii_case(task->target, "C:\\windows\\system32\\notepad.exe"))
        << task->target;
    EXPECT_EQ(task->arguments, "/new --flag");
    EXPECT_EQ(task->working_folder, "C:\\windows");
    EXPECT_EQ(task->icon_path, "C:\\windows\\system32\\shell32.dll");
    EXPECT_EQ(task->icon_index, 3);

    // Not a task: the accelerators stay, a web address becomes its host.
    link->SetDescription(L"https://example.com/a/b?c");
    const auto recent = read_jump_item(link.get(), false);
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->title, "example.com");
}

TEST_F(JumpListsOnWine, ShellItemBecomesAnEntry) {
    testing::TempDir dir;
    dir.write("Report.txt", "x");
    ComPtr<IShellItem> item;
    ASSERT_TRUE(SUCCEEDED(SHCreateItemFromParsingName((dir / "Report.txt").wstring().c_str(),
                                                      nullptr, IID_IShellItem, item.put_void())));
    const auto e = read_jump_item(item.get(), false);
    ASSERT_TRUE(e);
    // The display name may lack the extension, depending on the shell's settings, so only the stem
    // is looked for. The target is checked by its ending, which leaves the form of the temporary
    // folder open.
    EXPECT_NE(e->title.find("Report"), std::string::npos);
    EXPECT_TRUE(ends_with_ignore_ascii_case(e->target, "Report.txt")) << e->target;
    EXPECT_TRUE(e->arguments.empty());
    EXPECT_FALSE(e->icon_path);

    // Nothing, or a link without title or target, gives no entry.
    EXPECT_FALSE(read_jump_item(nullptr, false));
    // A fresh link that nothing was set on, so it has neither a title nor a target to show.
    ComPtr<IShellLinkW> blank = make_link();
    EXPECT_FALSE(read_jump_item(blank.get(), true));
}

TEST_F(JumpListsOnWine, IndirectStrings) {
    // Text without a leading "@" is no reference and comes back as it is. A reference into a
    // library that cannot be found gives nullopt, so the raw reference is not shown as a title.
    EXPECT_EQ(resolve_indirect_string("Plain text"), "Plain text");
    EXPECT_EQ(resolve_indirect_string("@C:\\no\\such\\library.dll,-1"), std::nullopt);
}

}  // namespace
}  // namespace vellora::shell
