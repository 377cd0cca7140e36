/*
 * Checks how the dock keeps track of which notifications the user has already seen. A read of the
 * notification centre is turned into a snapshot, merged into a ChatNoticeState, and compared with
 * the moments at which apps were last in front; keys that become seen go to a writer callback and
 * from there to a JSON file. Most tests drive note_foreground_app and save_seen_notices on one
 * shared state, so the order of calls inside a test matters: later expectations rest on the front
 * times and seen keys left by earlier steps. The remaining tests cover the file format, the timing
 * of notification queries, list comparison and the conversion from the panels' snapshot.
 */
#include "dock/chat_notices.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "dock/dock_start.hpp"
#include "shell/entry_builders.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;

// Builds an item that is already running, with a single window. The id doubles as launch item, and
// the process id is stored in the window, which lets the tests find an item by window handle or by
// process.
shell::DockItem app(std::string id, std::string name, shell::WindowHandle window, std::uint32_t pid,
                    std::optional<std::string> app_id = std::nullopt) {
    shell::DockItem item;
    item.Id = id;
    item.Name = std::move(name);
    item.LaunchItem = id;
    item.windows = {shell::running_window(window, pid, id, "Window", std::move(app_id))};
    item.state = shell::kStateWindowOpen;
    return item;
}

// The key is the pair of id and creation time, and the creation time is also what gets compared
// with an app's front time. Body and preview stay at their defaults, so a test that needs them
// sets them itself.
NoticeEntry entry(std::uint32_t id, std::uint64_t created, std::string app_id) {
    NoticeEntry e;
    e.key = {id, created};
    e.app_id = std::move(app_id);
    e.app_display_name = "App";
    e.title = "Title";
    return e;
}

// The defaults describe a complete, allowed read: status known, access 1, list delivered. That is
// the one combination in which missing entries count as gone, so tests of failed or denied reads
// override the flags.
NotificationSnapshot snapshot(std::vector<NoticeEntry> entries, bool listed = true,
                              bool status_known = true, std::uint32_t access = 1) {
    NotificationSnapshot s;
    s.status_known = status_known;
    s.access_status = access;
    s.listed = listed;
    s.entries = std::make_shared<const std::vector<NoticeEntry>>(std::move(entries));
    return s;
}

// Counts the writes and keeps what was written; can be made to fail.
struct WriteLog {
    int writes = 0;
    appearance::NoticeKeySet last;
    bool fail = false;
    // The callback captures this, so the log has to outlive the writer made from it and must stay
    // at the same address.
    SeenNoticesWriter writer() {
        return [this](const appearance::NoticeKeySet& seen) -> Result<void> {
            // Counting and copying come before the failure check, so a failed attempt is still
            // visible in writes and last.
            ++writes;
            last = seen;
            if (fail) {
                return Error::message_only("disk full");
            }
            return {};
        };
    }
};

// Mail owns window 0x10 in process 10, Chat owns window 0x20 in process 20. The tests below pick
// their foreground facts to hit or miss these numbers.
const std::vector<shell::DockItem> kItems = {app("C:\\Mail.exe", "Mail", 0x10, 10, "mail.app"),
                                             app("C:\\Chat.exe", "Chat", 0x20, 20, "chat.app")};

// Answers 0 for each window, so a flashing window can match the front app by its handle but not
// through its process.
std::uint32_t no_process(shell::WindowHandle) {
    return 0;
}

// Moving Mail to the front at time 200 covers its notice from 100, but not the one from 300.
// Chat's notice from 100 is old enough too, yet stays unseen because its app was not in front.
TEST(SeenNotices, BeingInFrontMarksTheAppsNoticesUpToThatMomentAsSeen) {
    ChatNoticeState state;
    // 0x10 is Mail's window and 0x99 belongs to no item, so just the first may be dropped when
    // Mail comes to the front.
    FlashingWindows flashing{0x10, 0x99};
    WriteLog log;
    const SeenNoticesWriter write = log.writer();
    const NoticeMergeContext context{kItems, true, write};
    state.snapshot =
        snapshot({entry(1, 100, "mail.app"), entry(2, 300, "mail.app"), entry(3, 100, "chat.app")});

    // The facts are window, process and time, in that order.
    const FrontAppOutcome front =
        note_foreground_app(state, flashing, ForegroundFacts{0x10, 10, 200}, context, no_process);
    EXPECT_TRUE(front.changed);
    EXPECT_EQ(state.foreground_app, "C:\\Mail.exe");
    EXPECT_EQ(state.seen, (appearance::NoticeKeySet{{1, 100}}));  // the later one stays new
    EXPECT_EQ(flashing, (FlashingWindows{0x99}));
    EXPECT_EQ(log.writes, 1);

    // The same app again changes nothing and writes nothing.
    EXPECT_FALSE(
        note_foreground_app(state, flashing, ForegroundFacts{0x10, 10, 900}, context, no_process)
            .changed);
    // Time 900 is later than the notice from 300, so a refreshed front time would have marked it
    // and caused a second write. The front time is taken when the app arrives in front and stays
    // at 200.
    EXPECT_EQ(log.writes, 1);

    // A notice that arrives while the app was in front before its time stays unseen; a
    // merge marks what came before the front time only.
    EXPECT_TRUE(save_seen_notices(
        state,
        snapshot({entry(1, 100, "mail.app"), entry(4, 150, "mail.app"), entry(5, 250, "mail.app")}),
        context));
    // Against the front time of 200, the notice from 150 is added and the one from 250 is left
    // out. Had the repeated call above moved the time to 900, key 5 would be here as well.
    EXPECT_EQ(state.seen, (appearance::NoticeKeySet{{1, 100}, {4, 150}}));
    EXPECT_EQ(log.writes, 2);
}

// Window 0x77 belongs to no item, so the lookup falls back to process 20 and finds Chat. The
// outcome is not "changed" although the foreground app moved: there were no notices to mark and no
// flashing windows to forget.
TEST(SeenNotices, ForegroundFindsTheItemByWindowThenByProcessAndSkipsTheDocksOwn) {
    ChatNoticeState state;
    FlashingWindows flashing;
    // Left empty because the state holds no notices here, so nothing becomes seen and no save is
    // due.
    const SeenNoticesWriter write;
    const NoticeMergeContext context{kItems, true, write};
    EXPECT_FALSE(
        note_foreground_app(state, flashing, ForegroundFacts{0x77, 20, 1}, context, no_process)
            .changed);
    EXPECT_EQ(state.foreground_app, "C:\\Chat.exe");  // another window of the chat process
    // Front times are kept per item id, which is how a later merge finds the limit for an app's
    // notices.
    EXPECT_EQ(state.front_times.at("C:\\Chat.exe"), 1u);

    std::vector<shell::DockItem> own = kItems;
    // This item does match window 0x30, so an empty foreground app below comes from skipping the
    // dock's own items and not from a failed lookup.
    own.push_back(app("vellora:settings", "设置", 0x30, 30));
    const NoticeMergeContext with_own{own, true, write};
    (void)note_foreground_app(state, flashing, ForegroundFacts{0x30, 30, 2}, with_own, no_process);
    // Chat was recorded before; the dock's own window clears it instead of leaving the old app in
    // place.
    EXPECT_FALSE(state.foreground_app.has_value());
    (void)note_foreground_app(state, flashing, ForegroundFacts{0x55, 0, 3}, context, no_process);
    // Neither window 0x55 nor process 0 belongs to an item, so there is no app to record.
    EXPECT_FALSE(state.foreground_app.has_value());
}

// The badge tracker watches WeChat more closely for a while after the user was in it.
TEST(SeenNotices, OnlyWeChatInFrontCountsAsChatActivity) {
    // The flag reports WeChat's arrival in front, not its presence: the third call below has a
    // newer time but the same app, and gives false.
    ChatNoticeState state;
    FlashingWindows flashing;
    const SeenNoticesWriter write;
    std::vector<shell::DockItem> items = kItems;
    items.push_back(app("C:\\Program Files\\Tencent\\WeChat\\WeChat.exe", "微信", 0x40, 40));
    const NoticeMergeContext context{items, true, write};
    EXPECT_FALSE(
        note_foreground_app(state, flashing, ForegroundFacts{0x20, 20, 1}, context, no_process)
            .wechat_in_front)
        << "another chat app";
    EXPECT_TRUE(
        note_foreground_app(state, flashing, ForegroundFacts{0x40, 40, 2}, context, no_process)
            .wechat_in_front);
    EXPECT_FALSE(
        note_foreground_app(state, flashing, ForegroundFacts{0x40, 40, 3}, context, no_process)
            .wechat_in_front)
        << "already in front";
}

// Forgetting works per process. 0x20 is the front window itself, 0x21 is found through the lookup
// to belong to process 20, and 0x40 belongs to process 40 and keeps flashing.
TEST(SeenNotices, FlashingWindowsOfTheProcessInFrontAreForgotten) {
    ChatNoticeState state;
    FlashingWindows flashing{0x20, 0x21, 0x40};
    const SeenNoticesWriter write;
    const NoticeMergeContext context{kItems, true, write};
    const WindowProcessLookup process_of = [](shell::WindowHandle w) -> std::uint32_t {
        return w == 0x21 ? 20 : 40;
    };
    const FrontAppOutcome out =
        note_foreground_app(state, flashing, ForegroundFacts{0x20, 20, 5}, context, process_of);
    // No notices exist in this state, so dropping flashing windows is enough on its own to count
    // as a change.
    EXPECT_TRUE(out.changed);
    EXPECT_EQ(flashing, (FlashingWindows{0x40}));
}

// The return value tells whether the state took over a new read, which is a separate question from
// whether the seen set changed and had to be written.
TEST(SeenNotices, MergeRulesForUnchangedFailedAndIncompleteReads) {
    WriteLog log;
    const SeenNoticesWriter write = log.writer();
    const NoticeMergeContext context{kItems, true, write};
    ChatNoticeState state;
    // Key {9, 900} has no notice in any read of this test. It is the one that pruning would
    // remove, so the size of the set shows at each step whether pruning took place.
    state.seen = {{1, 100}, {9, 900}};
    state.snapshot = snapshot({entry(1, 100, "x")});

    // The same read again: nothing happens.
    EXPECT_FALSE(save_seen_notices(state, snapshot({entry(1, 100, "x")}), context));

    // A read that lost the status keeps the seen set whole but replaces the snapshot.
    EXPECT_TRUE(save_seen_notices(state, snapshot({}, false, false, 0), context));
    // A read without a status cannot tell which notices are gone. Pruning on it would forget keys
    // and make old notices look new when the next good read brings them back.
    EXPECT_EQ(state.seen.size(), 2u);
    EXPECT_FALSE(state.snapshot.status_known);
    // Two failed reads in a row are the same read.
    EXPECT_FALSE(save_seen_notices(state, snapshot({}, false, false, 7), context));

    // A denied or empty list prunes nothing.
    EXPECT_TRUE(save_seen_notices(state, snapshot({entry(1, 100, "x")}, true, true, 2), context));
    // The read before this one listed notice 1 but had access status 2, so the absence of key 9
    // did not count. This one is allowed but empty, and that prunes nothing either.
    EXPECT_TRUE(save_seen_notices(state, snapshot({}, true, true, 1), context));
    EXPECT_EQ(state.seen.size(), 2u);
    EXPECT_EQ(log.writes, 0);

    // A complete allowed list prunes keys of notices that are gone, and writes.
    EXPECT_TRUE(save_seen_notices(state, snapshot({entry(1, 100, "x")}), context));
    EXPECT_EQ(state.seen, (appearance::NoticeKeySet{{1, 100}}));
    // The earlier merges replaced the snapshot but left the seen set as it was, so this is the
    // first write.
    EXPECT_EQ(log.writes, 1);
    EXPECT_EQ(log.last, state.seen);
}

TEST(SeenNotices, OnlyInteractiveRunsWriteAndAFailedWriteKeepsTheSetInMemory) {
    WriteLog log;
    const SeenNoticesWriter write = log.writer();
    ChatNoticeState state;
    // Mail was in front at 500, later than both notices used below, so each merge adds its new key
    // to the seen set without a call to note_foreground_app.
    state.front_times["C:\\Mail.exe"] = 500;
    const NoticeMergeContext timed{kItems, false, write};
    EXPECT_TRUE(save_seen_notices(state, snapshot({entry(1, 100, "mail.app")}), timed));
    EXPECT_EQ(state.seen.size(), 1u);
    // The set grows in memory, but a run that is not interactive leaves the user's file alone.
    EXPECT_EQ(log.writes, 0);

    log.fail = true;
    const NoticeMergeContext interactive{kItems, true, write};
    EXPECT_TRUE(save_seen_notices(
        state, snapshot({entry(1, 100, "mail.app"), entry(2, 200, "mail.app")}), interactive));
    EXPECT_EQ(state.seen.size(), 2u);
    // The attempt is counted although it failed. The key stays in memory, so the notice does not
    // turn new again during this run because of a disk error.
    EXPECT_EQ(log.writes, 1);
}

TEST(SeenNotices, FileRoundTripAndDamagedFiles) {
    testing::TempDir dir;
    appearance::SettingsStore store;
    store.data_folder = dir.path() / "data";
    // The second key holds the largest 32-bit and 64-bit values. A double cannot represent
    // 18446744073709551615 exactly, so the round trip breaks if the numbers pass through floating
    // point.
    const appearance::NoticeKeySet seen = {{1, 100}, {4294967295u, 18446744073709551615ull}};
    ASSERT_TRUE(write_seen_notices(store, seen).ok());
    EXPECT_EQ(read_seen_notices(store.data_folder), seen);
    // The exact text is pinned, including member order and the lack of spaces, because files from
    // earlier runs have to stay readable.
    EXPECT_EQ(dir.read("data/dock-notices-seen.json"),
              "[{\"id\":1,\"created\":100},{\"id\":4294967295,\"created\":18446744073709551615}]");

    // Among these are a record without its creation time, a negative id, an object in place of the
    // array and a cut-off array. One bad record empties the whole result; there is no partial
    // read.
    for (const char* damaged :
         {"", "[{\"id\":1}]", "[{\"id\":-1,\"created\":1}]", "{\"id\":1,\"created\":2}", "[1"}) {
        dir.write("data/dock-notices-seen.json", damaged);
        EXPECT_TRUE(read_seen_notices(store.data_folder).empty()) << damaged;
    }

    // A folder in the file's place makes the write fail without touching the set.
    testing::TempDir other;
    appearance::SettingsStore blocked;
    blocked.data_folder = other.path();
    std::filesystem::create_directories(other.path() / "dock-notices-seen.json");
    EXPECT_FALSE(write_seen_notices(blocked, seen).ok());
}

// take_bell_query returns whether a query is due and, when it is, moves next forward. When it
// returns false, next stays as it was, so the caller can ask on every tick.
TEST(BellPace, QueriesEveryTwelveSecondsAndFastAfterAChatFlash) {
    const Instant start = Instant{} + 1h;
    Instant next = start + 12s;
    EXPECT_FALSE(take_bell_query(start, false, next, std::nullopt));
    EXPECT_TRUE(take_bell_query(start + 12s, false, next, std::nullopt));
    // The next query is counted from the one just made: 12 s + 12 s = 24 s.
    EXPECT_EQ(next, start + 24s);

    // A flash at 20 s brings the check forward to 20.16 s and polls fast until 22 s.
    const Instant flash = start + 20s;
    // Taking the minimum means a flash can bring the query forward but not push back one that is
    // due sooner. Here 20.16 s replaces 24 s.
    next = std::min(next, flash + 160ms);
    const std::optional<Instant> until = flash + 2s;
    EXPECT_FALSE(take_bell_query(flash + 100ms, false, next, until));
    EXPECT_FALSE(take_bell_query(flash + 200ms, true, next, until));  // one at a time
    EXPECT_TRUE(take_bell_query(flash + 200ms, false, next, until));
    // Inside the fast period the step is 600 ms, so 200 ms + 600 ms gives 800 ms after the flash.
    EXPECT_EQ(next, flash + 800ms);
    EXPECT_TRUE(take_bell_query(flash + 800ms, false, next, until));
    EXPECT_TRUE(take_bell_query(flash + 1400ms, false, next, until));
    EXPECT_EQ(next, flash + 2000ms);
    EXPECT_TRUE(take_bell_query(flash + 2000ms, false, next, until));
    // At exactly 2 s the fast period is over, so the normal step applies again: 2 s + 12 s = 14 s
    // after the flash.
    EXPECT_EQ(next, flash + 14s);
}

TEST(NoticeLists, EqualOnlyWhenEveryFieldOfEveryEntryIs) {
    const std::vector<NoticeEntry> a = {entry(1, 1, "x"), entry(2, 2, "y")};
    std::vector<NoticeEntry> b = a;
    EXPECT_TRUE(notice_lists_equal(a, b));
    b[1].body = "changed";
    EXPECT_FALSE(notice_lists_equal(a, b));
    b = a;
    b.pop_back();
    EXPECT_FALSE(notice_lists_equal(a, b));
    // A default snapshot must still yield a list that can be compared, so callers need no check
    // before the first read.
    EXPECT_TRUE(notice_lists_equal({}, NotificationSnapshot{}.list()));
}

// A read as the panels see it becomes the dock's notices: the access status and whether the
// list came back carry over, and a chat message's conversation is what the item previews.
TEST(DockNotices, TheReadOfTheNotificationCentreAsTheDockSeesIt) {
    status_panels::NotificationEntry chat;
    chat.id = 5;
    chat.created = 1234;
    chat.app_name = "微信";
    chat.app_id = "Tencent.WeChat";
    chat.title = "微信";
    chat.body = "Team Alice : hi";
    chat.sender = "Team \xC2\xB7 Alice";
    const status_panels::NotificationSnapshot read{
        1U, std::make_shared<const std::vector<status_panels::NotificationEntry>>(1, chat), true,
        true};
    const NotificationSnapshot dock = dock_notices_from(read);
    EXPECT_TRUE(dock.status_known);
    EXPECT_EQ(dock.access_status, kNotificationAccessAllowed);
    EXPECT_TRUE(dock.listed);
    ASSERT_EQ(dock.list().size(), 1U);
    const NoticeEntry& entry = dock.list()[0];
    EXPECT_EQ(entry.key.id, 5U);
    EXPECT_EQ(entry.key.created, 1234U);
    EXPECT_EQ(entry.app_display_name, "微信");
    EXPECT_EQ(entry.app_id, "Tencent.WeChat");
    // The preview comes from the sender field. The body keeps its own text with the sender prefix,
    // so the two are not derived from one another here.
    EXPECT_EQ(entry.preview, "Team \xC2\xB7 Alice");
    EXPECT_EQ(entry.body, "Team Alice : hi");

    // A missing access status becomes "status unknown", and a null list becomes an empty one, so
    // list() can be used without a null check.
    const NotificationSnapshot unknown = dock_notices_from({std::nullopt, nullptr, true, false});
    EXPECT_FALSE(unknown.status_known);
    EXPECT_FALSE(unknown.listed);
    EXPECT_TRUE(unknown.list().empty());
    const NotificationSnapshot denied = dock_notices_from({2U, nullptr, true, false});
    EXPECT_TRUE(denied.status_known);
    // A denied read keeps its status value and counts as known. This separates it from a failed
    // read, whose status says nothing.
    EXPECT_EQ(denied.access_status, 2U);
}

}  // namespace
}  // namespace vellora::dock
