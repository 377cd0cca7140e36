/*
 * Pins down how an app key, either a text or a bare process id, is matched against paths, windows
 * and dock items, and how chat and system apps are recognised. The helpers build windows, items
 * and keys with just the fields a case needs. The tests start with plain path and key comparison
 * and go on to items, whose id, launch item, image and windows can each give a match. Many cases
 * are near misses, because a wrong match would tie a notification or media session to an unrelated
 * app.
 */
#include "dock/item_identity.hpp"

#include <gtest/gtest.h>

namespace vellora::dock {
namespace {

// One process id fills both process fields, and the handle defaults to the same value for all
// windows, so these tests tell windows apart by process, image and app id.
WindowEntry window(std::uint32_t pid, std::optional<std::string> image,
                   std::optional<std::string> app_id = std::nullopt, WindowHandle handle = 0x10) {
    WindowEntry w;
    w.title = "Window";
    w.window = handle;
    w.process_id = pid;
    w.host_process_id = pid;
    w.process_image_path = std::move(image);
    w.app_id = std::move(app_id);
    return w;
}

DockItem item(std::string id, std::string launch, std::optional<std::string> image,
              std::vector<WindowEntry> windows = {}) {
    DockItem i;
    i.Id = std::move(id);
    // Copies from the member, not the parameter, which was moved from on the line above.
    i.Name = i.Id;
    i.LaunchItem = std::move(launch);
    i.ImagePath = std::move(image);
    i.windows = std::move(windows);
    return i;
}

AppKey text_key(std::string text, std::uint32_t pid = 0) {
    return AppKey{std::move(text), pid};
}
// With no text in the key, the process id is all there is to compare.
AppKey pid_key(std::uint32_t pid) {
    return AppKey{std::nullopt, pid};
}

TEST(PathMatchesAppText, ComparesPathFileNameAndStem) {
    struct Case {
        const char* text;
        std::optional<std::string> path;
        bool expected;
    };
    // A dotted id such as "tencent.qqmusic" matches QQMusic.exe but not QQMusicHelper.exe, so the
    // file name must fit as a whole. In the last row \xc3 opens a two-byte sequence that the
    // letter a cannot finish. That literal is split in two because the hex escape would otherwise
    // take the a as a further digit.
    const Case cases[] = {
        {"C:\\Apps\\Player.exe", "c:\\apps\\player.EXE", true},
        {"player.exe", "C:\\Apps\\Player.exe", true},
        {"PLAYER", "C:\\Apps\\Player.exe", true},
        {"tencent.qqmusic", "D:\\Music\\QQMusic.exe", true},
        {"TENCENT.QQMUSIC", "D:\\Music\\qqmusic.EXE", true},
        {"tencent.qqmusic", "D:\\Music\\QQMusicHelper.exe", false},
        {"Player", std::nullopt, false},
        {"Play", "C:\\Apps\\Player.exe", false},
        // Only the last extension goes; a leading dot is part of the stem.
        {"archive.tar", "C:\\x\\archive.tar.gz", true},
        {".config", "C:\\x\\.config", true},
        // Text that is not UTF-8 never names an app.
        {"player", std::string("C:\\Apps\\player.exe\xff"), false},
        {"player", std::string("C:\\Apps\\pl\xc3" "ayer.exe"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path_matches_app_text(c.text, c.path), c.expected)
            << c.text << " vs " << c.path.value_or("(none)");
    }
}

TEST(AppKeys, EqualByTextIgnoringCaseOrByProcessWithoutText) {
    EXPECT_TRUE(app_keys_equal(text_key("Spotify.exe", 1), text_key("spotify.EXE", 2)));
    // When both keys have a text, the text decides alone: the shared process 5 does not make "a"
    // and "b" equal.
    EXPECT_FALSE(app_keys_equal(text_key("a", 5), text_key("b", 5)));
    EXPECT_TRUE(app_keys_equal(pid_key(7), pid_key(7)));
    EXPECT_FALSE(app_keys_equal(pid_key(7), pid_key(8)));
    // A key with text and one without are never equal here, even with the same process id 7.
    EXPECT_FALSE(app_keys_equal(pid_key(7), text_key("x", 7)));
}

TEST(WindowMatchesAppKey, ByProcessOrByAppIdOrImage) {
    const WindowEntry w = window(40, "C:\\Music\\QQMusic.exe", "Contoso.Player_abc!App");
    EXPECT_TRUE(window_matches_app_key(pid_key(40), w));
    EXPECT_FALSE(window_matches_app_key(pid_key(41), w));
    EXPECT_TRUE(window_matches_app_key(text_key("contoso.player_abc!app"), w));
    // The window's app id says nothing about qqmusic, so this match and the next come from the
    // image path, by the same rules as path_matches_app_text.
    EXPECT_TRUE(window_matches_app_key(text_key("tencent.qqmusic"), w));
    EXPECT_TRUE(window_matches_app_key(text_key("qqmusic"), w));
    // With a text, the process id of the key plays no part.
    EXPECT_FALSE(window_matches_app_key(text_key("other", 40), w));
}

TEST(ItemMatchesAppKey, FollowsTheItemsIdLaunchItemImageAndWindows) {
    // Has no image and no windows, so a match can come only from its id or from the part of the
    // launch item after the shell:AppsFolder prefix.
    const DockItem packaged =
        item("pin-1", "shell:AppsFolder\\Contoso.Player_abc!App", std::nullopt);
    const DockItem program = item("pin-2", "C:\\Apps\\Editor.exe", "C:\\Apps\\Editor.exe");
    // Has no launch item or image of its own, so apart from its id everything has to be found
    // through its single window.
    const DockItem running = item("window:77", "", std::nullopt,
                                  {window(77, "C:\\Tools\\Viewer.exe", "Viewer.App")});
    struct Case {
        const char* label;
        AppKey key;
        // One row binds this reference to a temporary item. Brace initialisation of the aggregate
        // extends that temporary's life to that of the array, so the loop below can still read it.
        const DockItem& item;
        bool expected;
    };
    // The prefix row differs from the packaged item only in the upper case of SHELL:APPSFOLDER.
    // The id after the prefix is compared without regard to case, the prefix itself is not.
    const Case cases[] = {
        {"id", text_key("PIN-1"), packaged, true},
        {"app user model id", text_key("contoso.player_abc!app"), packaged, true},
        {"prefix compared exactly", text_key("Contoso.Player_abc!App"),
         item("x", "SHELL:APPSFOLDER\\Contoso.Player_abc!App", std::nullopt), false},
        {"image stem", text_key("editor"), program, true},
        {"image file name", text_key("EDITOR.EXE"), program, true},
        {"other program", text_key("viewer"), program, false},
        {"window app id", text_key("viewer.app"), running, true},
        {"window image", text_key("Viewer.exe"), running, true},
        {"process of a window", pid_key(77), running, true},
        {"process without a window", pid_key(78), running, false},
        {"process of a program without windows", pid_key(77), program, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(item_matches_app_key(c.key, c.item), c.expected) << c.label;
    }
}

// A key with only a process id comes from a media session or notification whose app could not
// be named. The music client's item must not claim it unless the process is one of its own.
TEST(ItemMatchesAppKey, ProcessOnlyKeyNeverMatchesAnUnrelatedMusicClient) {
    const DockItem idle_client =
        item("C:\\Music\\cloudmusic.exe", "C:\\Music\\cloudmusic.exe", "C:\\Music\\CloudMusic.exe");
    const DockItem running_client = item("C:\\Music\\cloudmusic.exe", "C:\\Music\\cloudmusic.exe",
                                         "C:\\Music\\cloudmusic.exe",
                                         {window(900, "C:\\Music\\cloudmusic.exe")});
    EXPECT_FALSE(item_matches_app_key(pid_key(4242), idle_client));
    EXPECT_FALSE(item_matches_app_key(pid_key(4242), running_client));
    // Process 0 is no wildcard: an item without windows has no process to compare it with.
    EXPECT_FALSE(item_matches_app_key(pid_key(0), idle_client));
    EXPECT_TRUE(item_matches_app_key(pid_key(900), running_client));
    // The same key finds the player that really owns the process.
    const std::vector<DockItem> items = {idle_client,
                                         item("player", "", std::nullopt,
                                              {window(4242, "C:\\Apps\\Player.exe")})};
    // Collects all matches instead of stopping at the first, so a second item claiming the process
    // would fail the comparison too.
    std::vector<std::string> matched;
    for (const DockItem& i : items) {
        if (item_matches_app_key(pid_key(4242), i)) matched.push_back(i.Id);
    }
    EXPECT_EQ(matched, std::vector<std::string>{"player"});
    EXPECT_TRUE(is_cloudmusic_exe("C:\\Music\\CLOUDMUSIC.EXE"));
    // The whole file name has to match, so a longer name that merely begins with cloudmusic.exe is
    // refused.
    EXPECT_FALSE(is_cloudmusic_exe("C:\\Music\\cloudmusic.exe.bak"));
}

TEST(ChatApps, FoundByStemOfLaunchItemImageOrWindowImage) {
    EXPECT_TRUE(item_is_chat_app(item("a", "C:\\WeChat\\WeChat.exe", std::nullopt)));
    // The launch item is empty, so the image path alone has to give the stem "weixin", whatever
    // its case.
    EXPECT_TRUE(item_is_chat_app(item("b", "", "D:\\Tencent\\Weixin.EXE")));
    EXPECT_TRUE(item_is_chat_app(
        item("c", "shell:AppsFolder\\MSTeams_8wekyb3d8bbwe!MSTeams", std::nullopt,
             {window(5, "C:\\Program Files\\WindowsApps\\ms-teams.exe")})));
    // Stems are compared whole, so QQMusic does not count as QQ. In the next case one extension is
    // removed, which leaves "qq.exe" and not "qq".
    EXPECT_FALSE(item_is_chat_app(item("d", "C:\\QQMusic\\QQMusic.exe", std::nullopt)));
    EXPECT_FALSE(item_is_chat_app(item("e", "C:\\x\\qq.exe.lnk", std::nullopt)));

    // Process 10 owns a window of both "music" and "chat-again", which makes the result depend on
    // list order.
    const std::vector<DockItem> all = {
        item("music", "C:\\m\\player.exe", std::nullopt, {window(10, "C:\\m\\player.exe")}),
        item("chat", "C:\\q\\QQ.exe", std::nullopt, {window(11, "C:\\q\\QQ.exe")}),
        item("chat-again", "C:\\q\\QQ.exe", std::nullopt, {window(10, "C:\\q\\QQ.exe")}),
    };
    EXPECT_TRUE(item_is_chat_app(all, 11));
    // The first item with a window of the process decides.
    EXPECT_FALSE(item_is_chat_app(all, 10));
    // No item has a window of process 12, and an unknown process is not a chat app.
    EXPECT_FALSE(item_is_chat_app(all, 12));
}

TEST(WeChatNames, TrimmedChineseOrEitherLatinName) {
    EXPECT_TRUE(is_wechat_name(" 微信 "));
    EXPECT_TRUE(is_wechat_name("WeChat"));
    EXPECT_TRUE(is_wechat_name("WEIXIN\n"));
    // The name is compared as a whole after trimming, so a longer name that starts with the same
    // two characters is another app.
    EXPECT_FALSE(is_wechat_name("微信支付"));
    EXPECT_FALSE(is_wechat_name(""));
}

TEST(SystemApps, ByIdOrByExecutable) {
    AppCatalog catalog;
    // The catalog holds lower-case ids while the items below use mixed case, so a match requires
    // the item's text to be folded first.
    catalog.system_ids = {"microsoft.windowscalculator_8wekyb3d8bbwe!app",
                          "c:\\windows\\system32\\notepad.exe"};
    App calc = item("Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", "", std::nullopt);
    // The id "np" is not in the catalog, so this item can be recognised only by its image path and
    // the next one only by its launch item.
    App notepad_image = item("np", "", "C:\\Windows\\System32\\NOTEPAD.exe");
    App notepad_launch = item("np", "C:\\Windows\\System32\\notepad.exe", std::nullopt);
    App other = item("x", "C:\\Apps\\x.exe", std::nullopt);
    EXPECT_TRUE(is_system_app(catalog, calc));
    EXPECT_TRUE(is_system_app(catalog, notepad_image));
    EXPECT_TRUE(is_system_app(catalog, notepad_launch));
    EXPECT_FALSE(is_system_app(catalog, other));
}

}  // namespace
}  // namespace vellora::dock
