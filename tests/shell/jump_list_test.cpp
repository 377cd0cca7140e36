/*
 * Checks how jump lists are put together and how their texts are prepared, with no shell involved.
 * Document lists come from a spy that records which list was asked for, so the tests see both the
 * resulting groups and the reads that were avoided. The text tests cover titles, menu accelerators
 * and headings, and the last test covers which app ids are tried and in what order.
 */
#include "shell/jump_list.hpp"

#include <gtest/gtest.h>

namespace vellora::shell {
namespace {

JumpListEntry entry(std::string title) {
    JumpListEntry e;
    // Must come before the next line, which moves title away and leaves it unspecified.
    e.target = "C:\\docs\\" + title;
    e.title = std::move(title);
    return e;
}

DestinationCategory named(std::optional<std::string> heading, std::vector<JumpListEntry> entries) {
    return {false, std::move(heading), std::move(entries)};
}
DestinationCategory tasks(std::vector<JumpListEntry> entries) {
    return {true, std::nullopt, std::move(entries)};
}

// Passed through std::ref, so the calls are recorded in the test's own object and not in a copy.
// Its braces are filled in order: recent, frequent, asked.
struct DocumentsSpy {
    std::vector<JumpListEntry> recent;
    std::vector<JumpListEntry> frequent;
    std::vector<DocumentList> asked;
    std::vector<JumpListEntry> operator()(DocumentList which) {
        asked.push_back(which);
        return which == DocumentList::Recent ? recent : frequent;
    }
};

TEST(JumpListAssembly, DocumentsThenCategoriesThenTasks) {
    DocumentsSpy docs{{entry("a.txt")}, {entry("b.txt")}, {}};
    // Five categories become two groups: "Empty" has no entries and the nameless one no heading,
    // so both are dropped, and the two task categories merge into one group. That group comes last
    // although the first tasks stand first here.
    const std::vector<DestinationCategory> categories = {
        tasks({entry("New window")}), named("Pinned", {entry("p")}), named("Empty", {}),
        named(std::nullopt, {entry("nameless")}), tasks({entry("New private window")})};
    const auto groups = assemble_jump_list(categories, std::ref(docs));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].heading, "最近");
    EXPECT_EQ(groups[0].entries, std::vector<JumpListEntry>{entry("a.txt")});
    EXPECT_EQ(groups[1].heading, "Pinned");
    EXPECT_EQ(groups[2].heading, "任务");
    EXPECT_EQ(groups[2].entries.size(), 2u);
    // Recent documents were found: the frequent list is not read.
    EXPECT_EQ(docs.asked, std::vector<DocumentList>{DocumentList::Recent});
}

TEST(JumpListAssembly, FrequentOnlyWithoutRecent) {
    DocumentsSpy docs{{}, {entry("b.txt")}, {}};
    const auto groups = assemble_jump_list({}, std::ref(docs));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].heading, "常用");
    EXPECT_EQ(docs.asked,
              (std::vector<DocumentList>{DocumentList::Recent, DocumentList::Frequent}));

    // Both lists are empty, so no group may be left behind with a heading and no entries.
    DocumentsSpy nothing;
    EXPECT_TRUE(assemble_jump_list({}, std::ref(nothing)).empty());
}

// The app's category has the same heading as the recent documents. Its entries are kept, and
// neither document list is even read.
TEST(JumpListAssembly, OwnRecentCategorySuppressesTheDocumentLists) {
    DocumentsSpy docs{{entry("a.txt")}, {entry("b.txt")}, {}};
    const std::vector<DestinationCategory> categories = {named("最近", {entry("own")})};
    const auto groups = assemble_jump_list(categories, std::ref(docs));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].entries, std::vector<JumpListEntry>{entry("own")});
    EXPECT_TRUE(docs.asked.empty());
}

TEST(JumpListText, UrlHostTitles) {
    struct Row {
        const char* in;
        const char* out;
    };
    // Only http and https addresses are shortened, whatever the case of the scheme, and the host
    // keeps its own case. It ends at the first slash or question mark; if nothing is left, a
    // generic title is used. Other texts come back unchanged.
    const Row rows[] = {
        {"https://www.example.com/path/page?q=1#top", "www.example.com"},
        {"HTTP://Example.com", "Example.com"},
        {"https://host?x=1", "host"},
        {"https:///path", "网页"},
        {"http://?query", "网页"},
        {"ftp://example.com/file", "ftp://example.com/file"},
        {"Report.docx", "Report.docx"},
        {"C:\\x\\y.txt", "C:\\x\\y.txt"},
    };
    for (const Row& r : rows) EXPECT_EQ(url_host_title(r.in), r.out) << r.in;
}

TEST(JumpListText, TaskAccelerators) {
    struct Row {
        const char* in;
        const char* out;
    };
    // A doubled mark becomes one, and a single mark before a character is dropped unless that
    // character is a space or the text ends. In "a&&&b" the first two give "&" and the third,
    // before b, disappears: "a&b".
    const Row rows[] = {
        {"&New window", "New window"},
        {"Save && Close", "Save & Close"},
        {"Rock & Roll", "Rock & Roll"},
        {"Trailing&", "Trailing&"},
        {"新建&窗口", "新建窗口"},
        {"a&&&b", "a&b"},
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(strip_menu_accelerators(r.in), r.out) << r.in;
}

TEST(JumpListText, CategoryHeadings) {
    // Knows a single resource reference. Headings without "@" are only trimmed; a blank or
    // unresolvable one gives nullopt.
    auto resolver = [](std::string_view s) -> std::optional<std::string> {
        if (s == "@app.dll,-10") return std::string("Pinned");
        return std::nullopt;
    };
    EXPECT_EQ(named_category_heading("  Recent files  ", resolver), "Recent files");
    EXPECT_EQ(named_category_heading("   ", resolver), std::nullopt);
    EXPECT_EQ(named_category_heading("@app.dll,-10", resolver), "Pinned");
    EXPECT_EQ(named_category_heading("@missing.dll,-1", resolver), std::nullopt);
}

// Ids are compared without regard to case and the first spelling stays. The upper-case Doc id
// repeats the first window's, and the item's "Contoso.Editor" repeats the last window's
// "contoso.editor", so two ids remain. Missing, empty and path-like ids are skipped.
TEST(JumpListCandidates, WindowIdsThenItemIdOnceEach) {
    DockItem item;
    item.Id = "Contoso.Editor";
    auto add = [&](std::optional<std::string> id) {
        WindowEntry w;
        w.title = "w";
        w.app_id = std::move(id);
        item.windows.push_back(w);
    };
    add("Contoso.Editor.Doc");
    add(std::nullopt);
    add("");
    add("C:\\path\\app.exe");  // contains ":"
    add("CONTOSO.EDITOR.DOC");
    add("contoso.editor");
    EXPECT_EQ(jump_list_app_ids(item),
              (std::vector<std::string>{"Contoso.Editor.Doc", "contoso.editor"}));

    // The colon rule holds for the item's own id too, and an empty id gives no candidate.
    DockItem path_item;
    path_item.Id = "C:\\apps\\tool.exe";
    EXPECT_TRUE(jump_list_app_ids(path_item).empty());
    DockItem empty_item;
    EXPECT_TRUE(jump_list_app_ids(empty_item).empty());
}

}  // namespace
}  // namespace vellora::shell
