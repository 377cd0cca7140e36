/*
 * Checks how names and program paths are boiled down to decide whether a tray icon is already on
 * the dock. Dock items become three lower-cased sets of tray ids, paths and names. A tray entry is
 * then looked up by its name, by the part before a colon, or through the recorded programs of that
 * name. Only plain data goes in and out, so no window or process is involved.
 */
#include "shell/tray_decisions.hpp"

#include <gtest/gtest.h>

#include "shell/entry_builders.hpp"

namespace vellora::shell {
namespace {

// Builds an item with just the fields the identity sets depend on; without an image argument the
// path is absent, not empty.
DockItem dock(std::string id, std::string name, std::string launch = {},
              std::optional<std::string> image = std::nullopt) {
    DockItem d;
    d.Id = std::move(id);
    d.Name = std::move(name);
    d.LaunchItem = std::move(launch);
    d.ImagePath = std::move(image);
    return d;
}

TEST(TrayDecisions, FirstLineTrimmed) {
    // Leading blank lines are skipped, the first line with text is taken, and trailing '#' and
    // spaces are cut: "word ##" becomes "word".
    EXPECT_EQ(first_line_trimmed("\r\n  \nword ##\nsecond"), "word");
    EXPECT_EQ(first_line_trimmed("####"), "");
    EXPECT_EQ(first_line_trimmed(""), "");
    EXPECT_EQ(first_line_trimmed("\u3000 微信 \r\nx"), "微信");
    // Only trailing marks go; the '#' inside the text stays.
    EXPECT_EQ(first_line_trimmed("a#b#"), "a#b");
}

TEST(TrayDecisions, DockIdentitySets) {
    DockItem with_window = dock("C:\\Apps\\Chat.exe", "Chat App\nsecond", "C:\\Apps\\Chat.exe");
    // The window belongs to another program than the item, so both paths have to appear in the
    // set.
    with_window.windows.push_back(window("C:\\Apps\\Helper.exe"));
    const std::vector<DockItem> items{
        dock("vellora:settings", "Settings"),
        dock("vellora:tray:Vol", "Vol", "vellora:tray:Vol", "C:\\Sys\\vol.exe"),
        dock("vellora:tray:Net", "Net", "C:\\N\\net.exe", "C:\\N\\Net.exe"),
        dock("vellora:overflow", "Overflow", "C:\\O\\o.exe"),
        dock("Microsoft.Windows.Explorer", "Files", "C:\\Windows\\explorer.exe"),
        with_window,
    };
    // Net launches a real program, so its path counts; Vol launches its own tray key, so vol.exe
    // does not. Explorer gives its name but not its path, and the settings and overflow items give
    // nothing. The program's own path and its two names are there although no item carries them.
    const DockIdentitySets sets = dock_identity_sets(items, "C:\\Vellora\\vellora.exe");
    EXPECT_EQ(sets.tray_ids,
              (std::unordered_set<std::string>{"vellora:tray:vol", "vellora:tray:net"}));
    EXPECT_EQ(sets.paths,
              (std::unordered_set<std::string>{"c:\\vellora\\vellora.exe", "c:\\n\\net.exe",
                                               "c:\\apps\\chat.exe", "c:\\apps\\helper.exe"}));
    EXPECT_EQ(sets.names, (std::unordered_set<std::string>{"vellora", "vellora · 桌面美化", "files",
                                                           "chat app"}));
}

TEST(TrayDecisions, LineNameRules) {
    // The first argument is already lower-case; the second is cut to its trimmed first line before
    // the comparison.
    EXPECT_TRUE(line_name_equals("qq", " QQ \n second"));
    EXPECT_FALSE(line_name_equals("qq", "QQ Music"));
    EXPECT_TRUE(line_name_matches("qq", "QQ"));
    // A line that only repeats the name still matches, while "qq music" and "qqx" do not.
    EXPECT_TRUE(line_name_matches("qq\u3000qq", "QQ"));
    EXPECT_FALSE(line_name_matches("qq music", "QQ"));
    EXPECT_FALSE(line_name_matches("qqx", "QQ"));
    // Two empty texts do not match, so a nameless entry cannot hit a nameless record.
    EXPECT_FALSE(line_name_matches("", ""));
    EXPECT_TRUE(is_music_client_record({"网易云音乐\nx", "C:\\M\\CloudMusic.exe"}));
    // The name alone is not enough; the program's file name has to fit as well.
    EXPECT_FALSE(is_music_client_record({"网易云音乐", "C:\\M\\other.exe"}));
}

TEST(TrayDecisions, TrayEntryOnDock) {
    DockIdentitySets sets;
    sets.paths = {"c:\\apps\\chat.exe", "c:\\m\\cloudmusic.exe"};
    sets.names = {"vellora · 桌面美化", "volume"};
    using Records = std::vector<std::pair<std::string, std::string>>;
    const Records records{{"Chat", "C:\\Apps\\Chat.exe"},
                          {"Other", "C:\\Apps\\Other.exe"},
                          {"Twin", "C:\\Apps\\Chat.exe"},
                          {"Twin", "C:\\Apps\\Twin2.exe"},
                          {"网易云音乐", "C:\\M\\cloudmusic.exe"}};
    // "Chat: 3 new messages" is cut to "Chat", its record names C:\Apps\Chat.exe, and the
    // lower-cased path is in the set, so it is on the dock. "Twin" has one such record too, but
    // its second record names Twin2.exe, so the name decides nothing.
    struct Case {
        const char* entry;
        bool on_dock;
    } cases[] = {
        {"Chat", true},                  // a record of that name, its program on the dock
        {"Other", false},                // a record of that name, its program not on the dock
        {"Twin", false},                 // a later record names another program
        {"Chat: 3 new messages", true},  // the name before the colon has a record
        {"Chat：新消息", true},          // full-width colon
        {"网易云音乐 正在播放", true},   // the music client's tooltip, decided by its record
        {"VELLORA · 桌面美化", true},
        {"volume", true},  // name set
        {"Unknown", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tray_entry_on_dock(sets, c.entry, records), c.on_dock) << c.entry;
    }
}

}  // namespace
}  // namespace vellora::shell
