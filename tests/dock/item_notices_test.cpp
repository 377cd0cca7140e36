/*
 * Tests how notifications, an unread badge and flashing windows become the mark shown on a dock
 * item. Notices are first matched to items by app id or, for chat apps, by name; the unseen ones
 * are then counted and previewed, and the summary is weighed against badge and flashing state. The
 * remaining tests cover the upkeep of the seen keys and the flashing set, which decide what counts
 * as new. Four sample items are shared by the tests, and their window handles and process ids are
 * repeated as literals further down, so changing one means changing the cases that use it.
 */
#include "dock/item_notices.hpp"

#include <gtest/gtest.h>

#include <map>

#include "shell/entry_builders.hpp"

namespace vellora::dock {
namespace {

using Kind = NoticeState::Kind;

shell::WindowEntry window(shell::WindowHandle handle, std::uint32_t pid,
                          std::optional<std::string> image,
                          std::optional<std::string> app_id = std::nullopt) {
    return shell::running_window(handle, pid, std::move(image), "Window", std::move(app_id));
}

shell::DockItem item(std::string id, std::string name, std::string launch,
                     std::vector<shell::WindowEntry> windows = {}) {
    shell::DockItem i;
    i.Id = std::move(id);
    i.Name = std::move(name);
    i.LaunchItem = std::move(launch);
    i.windows = std::move(windows);
    // Looks at the member because the parameter has already been moved from. Items without windows
    // count as not running.
    i.state = i.windows.empty() ? shell::kStateNotRunning : shell::kStateWindowOpen;
    return i;
}

// Id and creation time together form the key that the seen set stores. With the default time,
// notice 1 has the key {1, 100}.
NoticeEntry notice(std::uint32_t id, std::optional<std::string> app_id, std::string app_name,
                   std::string title, std::optional<std::string> preview = std::nullopt,
                   std::uint64_t created = 100) {
    return NoticeEntry{{id, created},    std::move(app_id),  std::move(app_name),
                       std::move(title), std::move(preview), {}};
}

// The name carries spaces on purpose, so each match by name also exercises trimming. Window 0x21
// and process 700 come back in the flashing and badge cases.
shell::DockItem wechat() {
    return item("C:\\Apps\\WeChat\\Weixin.exe", " 微信 ", "C:\\Apps\\WeChat\\Weixin.exe",
                {window(0x21, 700, "C:\\Apps\\WeChat\\Weixin.exe")});
}
// The item id, the launch item's id and the window's app id are three different strings, so a case
// can show which of them produced the match.
shell::DockItem mail() {
    return item(
        "microsoft.windowscommunicationsapps_8wekyb3d8bbwe!microsoft.windowslive.mail", "Mail",
        "shell:AppsFolder\\Microsoft.Mail_8wekyb3d8bbwe!App",
        {window(0x31, 800, "C:\\Program Files\\WindowsApps\\HxOutlook.exe", "Mail.Window.AppId")});
}
// Has no windows, so a session id can be tied to it only through its executable path.
shell::DockItem qqmusic() {
    return item("C:\\Music\\QQMusic.exe", "QQ音乐", "C:\\Music\\QQMusic.exe");
}
shell::DockItem editor() {
    return item("C:\\Tools\\editor.exe", "Editor", "C:\\Tools\\editor.exe",
                {window(0x41, 900, "C:\\Tools\\editor.exe")});
}

TEST(NoticeMatchesItem, MatchesByAppIdOrByNameForChatApps) {
    struct Case {
        const char* what;
        shell::DockItem item;
        NoticeEntry entry;
        bool expected;
    };
    // The first four matching rows carry the app name "x", so only the id can match there. The
    // editor rows show that an equal name is not enough outside chat apps. In the empty-name row
    // both names are empty once trimmed, and two empty names must not count as equal, or nameless
    // notices would land on a nameless chat item.
    const Case cases[] = {
        {"id equals the item id", editor(), notice(1, "c:\\tools\\EDITOR.exe", "x", "t"), true},
        {"id is the launch item's app user model id", mail(),
         notice(1, "microsoft.mail_8wekyb3d8bbwe!app", "x", "t"), true},
        {"id is a window's app id", mail(), notice(1, "Mail.Window.AppId", "x", "t"), true},
        {"qq music's session id names its executable", qqmusic(),
         notice(1, "Tencent.QQMusic", "x", "t"), true},
        {"other ids do not match", editor(), notice(1, "Other.App", "Editor", "t"), false},
        {"a non-chat app never matches by name", editor(), notice(1, std::nullopt, "Editor", "t"),
         false},
        {"a chat app matches its trimmed name", wechat(), notice(1, std::nullopt, "微信  ", "t"),
         true},
        {"a chat app matches by name even under another id", wechat(),
         notice(1, "Some.Id", "微信", "t"), true},
        {"an empty name never matches", item("x", "", "C:\\x\\weixin.exe"),
         notice(1, std::nullopt, " ", "t"), false},
        {"another name does not match", wechat(), notice(1, std::nullopt, "QQ", "t"), false},
    };
    for (const Case& c : cases) {
        // The context is built from the item alone and the notice is then tested against it.
        EXPECT_EQ(notice_matches_item(notice_match_context(c.item), c.entry), c.expected) << c.what;
    }
}

TEST(ItemNoticeSummary, CountsUnseenMatchesAndPreviewsTheFirst) {
    const appearance::NoticeKeySet seen = {{1, 100}};
    // Of the five notices, the first is already seen and the second belongs to another app, which
    // leaves three. The preview comes from the first of those, id 3; having no preview text, it
    // supplies its title, even though id 4 does have a preview.
    const std::vector<NoticeEntry> notices = {
        notice(1, "Mail.Window.AppId", "Mail", "seen already", "old"),
        notice(2, "Other.App", "Other", "not mail"),
        notice(3, "Mail.Window.AppId", "Mail", "New message", std::nullopt),
        notice(4, "Mail.Window.AppId", "Mail", "Second", "second preview"),
        // Same id, another creation time: a different notification.
        notice(1, "Mail.Window.AppId", "Mail", "Re-sent", std::nullopt, 200),
    };
    EXPECT_EQ(item_notice_summary(notices, mail(), false, seen),
              (NoticeSummary{3, std::string("New message")}));
    EXPECT_EQ(item_notice_summary(notices, editor(), false, seen), NoticeSummary{});

    // When a notice has both, the preview text wins over the title.
    const std::vector<NoticeEntry> with_preview = {
        notice(5, "Mail.Window.AppId", "Mail", "T", "P")};
    EXPECT_EQ(item_notice_summary(with_preview, mail(), false, seen),
              (NoticeSummary{1, std::string("P")}));
}

TEST(ItemNoticeSummary, WeChatSayingOnlyWeChatPreviewsNothing) {
    // The title repeats nothing but the app's own name, so it is dropped as a preview while the
    // notice still counts.
    const std::vector<NoticeEntry> bare = {notice(1, std::nullopt, "微信", " WeChat ")};
    EXPECT_EQ(item_notice_summary(bare, wechat(), true, {}), (NoticeSummary{1, std::nullopt}));
    const std::vector<NoticeEntry> titled = {notice(1, std::nullopt, "微信", "张三")};
    EXPECT_EQ(item_notice_summary(titled, wechat(), true, {}),
              (NoticeSummary{1, std::string("张三")}));
    // Without the chat flag the name does not match at all.
    EXPECT_EQ(item_notice_summary(titled, wechat(), false, {}), NoticeSummary{});
}

TEST(ItemNoticeState, BadgeThenCountThenFlashingChatApp) {
    // Default badge, standing for no badge information at all; it must behave differently from one
    // that says nothing is unread.
    const UnreadBadge no_badge{};
    const UnreadBadge unread{true, 700, UnreadBadge::kUnread};
    const UnreadBadge read{true, 700, UnreadBadge::kNone};
    const UnreadBadge unknown{true, 700, UnreadBadge::kUnknown};
    // Process 999 owns none of the sample windows, so this badge has to be ignored for WeChat.
    const UnreadBadge other_process{true, 999, UnreadBadge::kUnread};
    const std::vector<NoticeEntry> chat_notice = {notice(1, std::nullopt, "微信", "张三", "你好")};
    const std::vector<NoticeEntry> none;
    // Holds the window handle of the WeChat item.
    const FlashingWindows flashing = {0x21};
    const FlashingWindows still;

    shell::DockItem wechat_in_front = wechat();
    wechat_in_front.state = shell::kStateForeground;
    // Has no window to link it to process 700, yet the unread badge still has to reach it.
    shell::DockItem wechat_closed = item("wx", "微信", "C:\\Apps\\WeChat\\Weixin.exe");
    shell::DockItem flashing_editor = editor();
    // Gives the editor the flashing handle, so not being a chat app is the one reason left for
    // showing nothing.
    flashing_editor.windows[0].window = 0x21;

    struct Case {
        const char* what;
        shell::DockItem item;
        // Refers to the lists above, which have to stay alive while the table is used.
        const std::vector<NoticeEntry>& notices;
        UnreadBadge badge;
        const FlashingWindows& flashing;
        NoticeState expected;
    };
    // The rows fix an order. An unread badge gives a dot, even with notices waiting. Otherwise
    // unseen notices give a count, also when the badge says read or a window is flashing. Only
    // then can flashing give a dot, and a badge that says read suppresses it, while an unknown
    // badge or another process's does not. The recycle bin row has a matching window, process and
    // badge, so just its id can keep it blank.
    const Case cases[] = {
        {"unread badge gives a dot with the preview",
         wechat(),
         chat_notice,
         unread,
         still,
         {Kind::AttentionDot, 0, "你好"}},
        {"unread badge of a closed WeChat",
         wechat_closed,
         none,
         unread,
         still,
         {Kind::AttentionDot, 0, std::nullopt}},
        {"read badge and nothing unseen: nothing, even while flashing",
         wechat(),
         none,
         read,
         flashing,
         {}},
        {"read badge with unseen notices still counts",
         wechat(),
         chat_notice,
         read,
         still,
         {Kind::CountBadge, 1, "你好"}},
        {"unknown badge falls through to the count",
         wechat(),
         chat_notice,
         unknown,
         still,
         {Kind::CountBadge, 1, "你好"}},
        {"another process's badge is not this item's",
         wechat(),
         none,
         other_process,
         flashing,
         {Kind::AttentionDot, 0, std::nullopt}},
        {"unseen notices give a count badge",
         wechat(),
         chat_notice,
         no_badge,
         flashing,
         {Kind::CountBadge, 1, "你好"}},
        {"a flashing chat app in the background gets a dot",
         wechat(),
         none,
         no_badge,
         flashing,
         {Kind::AttentionDot, 0, std::nullopt}},
        {"a flashing chat app in front gets nothing",
         wechat_in_front,
         none,
         no_badge,
         flashing,
         {}},
        {"a flashing app that is not a chat app gets nothing",
         flashing_editor,
         none,
         no_badge,
         flashing,
         {}},
        {"the recycle bin never shows notices",
         item(std::string(shell::kRecycleBinItemId), "回收站", "", {window(0x21, 700, "x")}),
         chat_notice,
         unread,
         flashing,
         {}},
    };
    for (const Case& c : cases) {
        // The seen set is empty here, so every matching notice counts as unseen.
        EXPECT_EQ(item_notice_state(c.item, c.notices, {}, c.badge, c.flashing), c.expected)
            << c.what;
    }
}

TEST(MarkItemNoticesSeen, MarksMatchesUpToTheBoundOnly) {
    const std::vector<NoticeEntry> notices = {
        notice(1, "Mail.Window.AppId", "Mail", "a", std::nullopt, 100),
        notice(2, "Mail.Window.AppId", "Mail", "b", std::nullopt, 150),
        notice(3, "Mail.Window.AppId", "Mail", "c", std::nullopt, 151),
        notice(4, "Other.App", "Other", "d", std::nullopt, 50),
    };
    // Notice 1 is already marked, so the result of the first call rests on notice 2 alone.
    appearance::NoticeKeySet seen = {{1, 100}};
    // The bound is inclusive: the notice created at 150 is marked, the one at 151 is not. Notice 4
    // is old enough but belongs to another app. Returns whether anything was added, so the same
    // call gives false the second time.
    EXPECT_TRUE(mark_item_notices_seen(notices, mail(), 150, seen));
    EXPECT_EQ(seen, (appearance::NoticeKeySet{{1, 100}, {2, 150}}));
    EXPECT_FALSE(mark_item_notices_seen(notices, mail(), 150, seen));

    // A chat app marks the notices it matches by name.
    const std::vector<NoticeEntry> chat = {notice(9, std::nullopt, "微信", "x", std::nullopt, 10)};
    EXPECT_TRUE(mark_item_notices_seen(chat, wechat(), 10, seen));
    EXPECT_TRUE(seen.contains({9, 10}));
}

TEST(PruneSeenNotices, KeepsOnlyKeysStillListed) {
    // Notice 3 is still listed, but with creation time 301 instead of 300. That makes it another
    // notification, so the old key goes and the new one will count as unseen.
    appearance::NoticeKeySet seen = {{1, 100}, {2, 200}, {3, 300}};
    const std::vector<NoticeEntry> notices = {notice(2, "a", "A", "t", std::nullopt, 200),
                                              notice(3, "a", "A", "t", std::nullopt, 301)};
    prune_seen_notices(seen, notices);
    EXPECT_EQ(seen, (appearance::NoticeKeySet{{2, 200}}));
    // With no notices listed, no key has anything left to refer to.
    prune_seen_notices(seen, {});
    EXPECT_TRUE(seen.empty());
}

TEST(ForgetFlashingWindows, DropsTheItemsWindowsAndThoseOfTheProcess) {
    // 0x41 is the editor's own window. 0x50 and 0x51 belong to process 555, which owns none of the
    // item's windows, and 0x60 belongs to an unrelated process.
    const std::map<shell::WindowHandle, std::uint32_t> owners = {
        {0x41, 900}, {0x50, 555}, {0x51, 555}, {0x60, 1}};
    const WindowProcessLookup process_of = [&](shell::WindowHandle w) -> std::uint32_t {
        const auto found = owners.find(w);
        // Zero is the answer for a window without an owner, so it must not be taken for a process
        // id that can match.
        return found == owners.end() ? 0 : found->second;
    };
    // 0x70 is gone: no owner, so the process rule leaves it alone.
    FlashingWindows flashing = {0x41, 0x50, 0x51, 0x60, 0x70};
    // Two rules apply in one call: 0x41 goes because it is the item's own window, 0x50 and 0x51
    // because process 555 owns them.
    forget_flashing_windows(flashing, editor(), 555, process_of);
    EXPECT_EQ(flashing, (FlashingWindows{0x60, 0x70}));

    // Without a process only the item's own windows go; gone windows are not "process 0".
    flashing = {0x41, 0x60, 0x70};
    forget_flashing_windows(flashing, editor(), 0, process_of);
    EXPECT_EQ(flashing, (FlashingWindows{0x60, 0x70}));
}

}  // namespace
}  // namespace vellora::dock
