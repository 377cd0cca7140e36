/*
 * Turns hand-built toast facts into notification entries and checks the texts they end up with,
 * then follows such entries through sorting, comparison and the merge of a fresh read with what is
 * already shown. Entries travel in a snapshot, which pairs a shared list with an access status and
 * flags; a null list in it counts as an empty one. A read that brings no list may keep the old
 * cards and mark them stale, depending on the access status. Every test builds its own input, so
 * none depends on another having run.
 */
#include "status_panels/notifications.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vellora::status_panels {
namespace {

// The display name set here is half of what the sender split needs. The other half is a first text
// equal to the same name, which each case supplies itself.
ToastFacts chat_toast(std::vector<std::optional<std::string>> texts) {
    ToastFacts facts;
    facts.id = 7;
    facts.created = 100;
    facts.display_name = "微信";
    facts.texts = std::move(texts);
    return facts;
}

TEST(NotificationFromToast, TitleBodyAndAppNameRules) {
    ToastFacts blank;
    // The last text is U+3000, the ideographic space, in UTF-8. It has to count as blank like the
    // ASCII spaces, so that no text is left and the title falls back to the default.
    blank.texts = {std::string("  "), std::nullopt, std::string("\xE3\x80\x80")};
    const NotificationEntry untitled = notification_from_toast(blank);
    EXPECT_EQ(untitled.title, "通知");
    EXPECT_EQ(untitled.body, "");
    EXPECT_EQ(untitled.app_name, "应用通知");
    EXPECT_FALSE(untitled.app_id);

    ToastFacts named;
    // An empty name is not the same as no name: the unset one above gives the default app name,
    // this one is kept as it is.
    named.display_name = "";
    named.app_id = "Contoso.Mail";
    // Texts are trimmed, and missing or empty ones are skipped. The first one left is the title
    // and the rest are joined by one space, so "a" and "b" give "a b".
    named.texts = {std::string("  Hello "), std::nullopt, std::string(""), std::string(" a "),
                   std::string("b")};
    const NotificationEntry entry = notification_from_toast(named);
    EXPECT_EQ(entry.app_name, "") << "a name that reads as empty stays empty";
    EXPECT_EQ(entry.app_id, "Contoso.Mail");
    EXPECT_EQ(entry.title, "Hello");
    EXPECT_EQ(entry.body, "a b");
    EXPECT_FALSE(entry.sender);
}

TEST(NotificationFromToast, ChatSenderSplit) {
    // The longest name that still splits off is 24 characters; 25 sits just past the limit.
    const std::string member24(24, 'm');
    const std::string member25(25, 'm');
    std::string cjk24;
    for (int i = 0; i < 24; ++i) {
        // Each of these characters takes three bytes in UTF-8, so 24 of them are 72 bytes. A limit
        // counted in bytes would reject the name.
        cjk24 += "好";
    }
    const std::string cjk25 = cjk24 + "好";
    struct Case {
        std::vector<std::optional<std::string>> texts;
        std::optional<std::string> sender;
        std::string body;
    };
    // The second text names the chat, and a name before " : " or the full-width colon in the third
    // is added after a middle dot, unless it repeats the chat's name. Generic second texts such as
    // "New message" give no sender, and neither does a first text other than the app's name. The
    // body keeps every text after the title, whether or not a sender was found.
    const std::vector<Case> cases{
        {{"微信", "Team", "Alice : hi"}, "Team \xC2\xB7 Alice", "Team Alice : hi"},
        {{"微信", "Bob", "hello"}, "Bob", "Bob hello"},
        {{"微信", "Bob"}, "Bob", "Bob"},
        {{"微信", "Bob", "Bob\xEF\xBC\x9A hi"}, "Bob", "Bob Bob\xEF\xBC\x9A hi"},
        {{"微信", "Team", "Carol\xEF\xBC\x9A hi"},
         "Team \xC2\xB7 Carol",
         "Team Carol\xEF\xBC\x9A hi"},
        {{"微信", "新消息", "x"}, std::nullopt, "新消息 x"},
        {{"微信", "New message"}, std::nullopt, "New message"},
        {{"微信", "WeChat", "x"}, std::nullopt, "WeChat x"},
        {{"微信", "Team", member25 + " : hi"}, "Team", "Team " + member25 + " : hi"},
        {{"微信", "Team", member24 + " : hi"},
         "Team \xC2\xB7 " + member24,
         "Team " + member24 + " : hi"},
        // Counted in characters, not bytes.
        {{"微信", "Team", cjk24 + " : hi"}, "Team \xC2\xB7 " + cjk24, "Team " + cjk24 + " : hi"},
        {{"微信", "Team", cjk25 + " : hi"}, "Team", "Team " + cjk25 + " : hi"},
        {{"微信", "Team", " : hi"}, "Team", "Team : hi"},
        {{"Alice", "Team", "Bob : hi"}, std::nullopt, "Team Bob : hi"},
        {{"微信"}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const NotificationEntry entry = notification_from_toast(chat_toast(c.texts));
        // The message dereferences the last text, so a new case must have at least one text and
        // must not end in a null one.
        EXPECT_EQ(entry.sender, c.sender) << *c.texts.back();
        EXPECT_EQ(entry.body, c.body) << *c.texts.back();
    }
    ToastFacts other = chat_toast({"微信", "Team", "Alice : hi"});
    other.display_name = "Mail";
    EXPECT_FALSE(notification_from_toast(other).sender) << "only the chat app's toasts split";
}

TEST(SortNotifications, NewestFirstThenLargerUnsignedId) {
    std::vector<NotificationEntry> entries(4);
    entries[0].id = 1;
    entries[0].created = 10;
    // With equal times the larger id goes first, compared as unsigned. Read as signed, 0x80000000
    // would be negative and land behind 0x7FFFFFFF.
    entries[1].id = 0x80000000U;
    entries[1].created = 5;
    entries[2].id = 0x7FFFFFFFU;
    entries[2].created = 5;
    entries[3].id = 2;
    entries[3].created = 20;
    sort_notifications(entries);
    std::vector<std::uint32_t> ids;
    for (const auto& e : entries) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 1, 0x80000000U, 0x7FFFFFFFU}));
}

TEST(NoticeLists, EqualityLooksAtEveryFieldAndOnlyTheCount) {
    NotificationEntry base;
    base.id = 3;
    base.created = 9;
    base.app_name = "A";
    base.title = "T";
    base.body = "B";
    // Each change touches one field of a copy, so a comparison that skips that field fails here.
    // The app id and sender go from unset to "", which must count as a difference too.
    std::vector<void (*)(NotificationEntry&)> changes{
        [](NotificationEntry& e) { e.id = 4; },         [](NotificationEntry& e) { e.created = 8; },
        [](NotificationEntry& e) { e.app_name = "a"; }, [](NotificationEntry& e) { e.title = "t"; },
        [](NotificationEntry& e) { e.body = "b"; },     [](NotificationEntry& e) { e.app_id = ""; },
        [](NotificationEntry& e) { e.sender = ""; },
    };
    for (auto change : changes) {
        NotificationEntry other = base;
        change(other);
        const std::vector<NotificationEntry> a{base};
        const std::vector<NotificationEntry> b{other};
        // The last argument is how many leading entries are compared: with 1 the changed entry is
        // seen, with 0 nothing is looked at and the lists are equal.
        EXPECT_FALSE(notice_lists_equal(a, b, 1));
        EXPECT_TRUE(notice_lists_equal(a, b, 0));
    }
}

TEST(Snapshots, DifferWhenStateOrListChanges) {
    auto list = [](std::vector<NotificationEntry> v) {
        return std::make_shared<const std::vector<NotificationEntry>>(std::move(v));
    };
    NotificationSnapshot read{1U, list({}), true, true};
    NotificationSnapshot same{1U, nullptr, true, true};
    EXPECT_FALSE(snapshots_differ(read, same)) << "a null list reads as empty";
    EXPECT_TRUE(snapshots_differ(read, NotificationSnapshot{}));
    EXPECT_TRUE(snapshots_differ(read, {std::nullopt, nullptr, true, true}));
    EXPECT_TRUE(snapshots_differ(read, {2U, nullptr, true, true}));
    // Both lists are empty and the status is the same; the changed last flag alone makes the
    // snapshots differ.
    EXPECT_TRUE(snapshots_differ(read, {1U, nullptr, true, false}));
    NotificationEntry e;
    e.title = "x";
    EXPECT_TRUE(snapshots_differ(read, {1U, list({e}), true, true}));
    NotificationEntry f = e;
    f.body = "y";
    EXPECT_TRUE(snapshots_differ({1U, list({e}), true, true}, {1U, list({f}), true, true}));
    // The two lists are separate allocations with equal entries, so the comparison has to go by
    // content and not by pointer.
    EXPECT_FALSE(snapshots_differ({1U, list({e}), true, true}, {1U, list({e}), true, true}));
}

TEST(FreshRead, AListThatDidNotComeBackKeepsTheShownCards) {
    NotificationEntry e;
    e.title = "kept";
    const NotificationSnapshot shown{
        1U, std::make_shared<const std::vector<NotificationEntry>>(1, e), true, true};
    // Status 1 with the last flag false is a read whose list did not arrive. The result mixes both
    // inputs: the cards come from the shown snapshot, the false flag from the new read.
    const ShownNotifications timed_out = take_fresh_read(shown, {1U, nullptr, true, false});
    EXPECT_TRUE(timed_out.stale);
    ASSERT_EQ(timed_out.snapshot.list().size(), 1U);
    EXPECT_EQ(timed_out.snapshot.list()[0].title, "kept");
    EXPECT_FALSE(timed_out.snapshot.listed);

    // A real answer replaces the list, an empty one too; a lost access status empties it.
    const ShownNotifications empty = take_fresh_read(shown, {1U, nullptr, true, true});
    EXPECT_FALSE(empty.stale);
    EXPECT_TRUE(empty.snapshot.list().empty());
    // The list is missing here too, but the status went from 1 to 2, so the old cards are dropped
    // rather than kept as stale.
    const ShownNotifications denied = take_fresh_read(shown, {2U, nullptr, true, false});
    EXPECT_FALSE(denied.stale);
    EXPECT_TRUE(denied.snapshot.list().empty());
    // Nothing shown yet: nothing to keep.
    EXPECT_FALSE(take_fresh_read({}, {1U, nullptr, true, false}).stale);
}

}  // namespace
}  // namespace vellora::status_panels
