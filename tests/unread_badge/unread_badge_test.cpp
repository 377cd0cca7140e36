#include "unread_badge/unread_badge.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>
#include <vector>

namespace vellora::unread_badge {
namespace {

using namespace std::chrono_literals;

const Instant kStart = Instant{} + 1h;

// Windows by handle: their process, area and visibility. A window not listed is gone.
struct FakeWindow {
    std::uint32_t process_id = 0;
    std::uint64_t area = 0;  // 0: too small to qualify
    bool visible = true;
};

class FakeSystem final : public BadgeSystem {
  public:
    std::map<shell::WindowHandle, FakeWindow> windows;
    std::map<std::uint32_t, std::string> images;
    bool thread_starts = true;
    int starts = 0;
    // The worker's ends, held by the test which plays the worker.
    std::optional<Receiver<BadgeRequest>> requests;
    std::optional<Sender<BadgeReply>> replies;

    std::uint32_t window_process_id(shell::WindowHandle w) override {
        const auto it = windows.find(w);
        return it == windows.end() ? 0 : it->second.process_id;
    }
    bool window_visible(shell::WindowHandle w) override {
        const auto it = windows.find(w);
        return it != windows.end() && it->second.visible;
    }
    std::optional<ChatWindowCandidate> chat_window_geometry(
        const shell::DockItem& item, const shell::WindowEntry& window) override {
        const auto it = windows.find(window.window);
        if (it == windows.end() || it->second.area == 0 || !window.process_image_path ||
            !is_chat_app_path(*window.process_image_path)) {
            return std::nullopt;
        }
        return ChatWindowCandidate{window.window, window.process_id, it->second.area,
                                   window.app_id.value_or(item.Id)};
    }
    std::optional<std::string> process_image_path(std::uint32_t process_id) override {
        const auto it = images.find(process_id);
        return it == images.end() ? std::nullopt : std::optional(it->second);
    }
    bool start_worker(Receiver<BadgeRequest> rx, Sender<BadgeReply> tx) override {
        if (!thread_starts) {
            return false;
        }
        ++starts;
        requests = std::move(rx);
        replies = std::move(tx);
        return true;
    }

    // The worker's side.
    std::optional<BadgeRequest> take_request() {
        if (!requests) {
            return std::nullopt;
        }
        return requests->try_recv();
    }
    void reply(const BadgeRequest& r, std::uint8_t kind, std::uint8_t value) {
        ASSERT_TRUE(replies);
        ASSERT_TRUE(replies->send(BadgeReply{r.window, r.process_id, kind, value}));
    }
    bool worker_told_to_end() {
        BadgeRequest r;
        return !requests || requests->try_recv(r) == RecvStatus::Disconnected;
    }
};

constexpr const char* kChatExe = "C:\\Program Files\\Tencent\\Weixin\\Weixin.exe";

shell::WindowEntry chat_window(shell::WindowHandle w, std::uint32_t pid) {
    shell::WindowEntry e;
    e.title = "微信";
    e.window = w;
    e.process_id = pid;
    e.host_process_id = pid;
    e.process_image_path = kChatExe;
    return e;
}

shell::DockItem chat_item(std::vector<shell::WindowEntry> windows = {}) {
    shell::DockItem item;
    item.Id = "wechat";
    item.Name = "微信";
    item.LaunchItem = kChatExe;
    item.windows = std::move(windows);
    return item;
}

shell::DockItem other_item(std::vector<shell::WindowEntry> windows = {}) {
    shell::DockItem item;
    item.Id = "editor";
    item.Name = "Editor";
    item.LaunchItem = "C:\\Editor\\editor.exe";
    for (shell::WindowEntry& w : windows) {
        w.process_image_path = "C:\\Editor\\editor.exe";
    }
    item.windows = std::move(windows);
    return item;
}

// A dock with one chat window, 0x10 of process 7, watched and asked once.
struct Watching : ::testing::Test {
    void SetUp() override {
        system.windows[0x10] = {7, 800 * 600};
        system.images[7] = kChatExe;
        items = {other_item(), chat_item({chat_window(0x10, 7)})};
        ASSERT_TRUE(poll(kStart));
        ASSERT_TRUE(tracker.watched);
        request = system.take_request();
        ASSERT_TRUE(request);
    }
    bool poll(Instant now) { return poll_unread_badge(tracker, now, items, system); }

    FakeSystem system;
    std::vector<shell::DockItem> items;
    UnreadBadgeTracker tracker = new_unread_badge_tracker(kStart);
    std::optional<BadgeRequest> request;
};

TEST(ChatWindow, QualifiesBySizeAtTheWindowsScale) {
    const struct {
        std::int64_t w, h;
        std::uint32_t dpi;
        bool qualifies;
    } cases[] = {
        {300, 240, 96, true},  {299, 240, 96, false},  {300, 239, 96, false},
        {450, 360, 144, true}, {449, 360, 144, false}, {300, 240, 144, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chat_window_qualifies(c.w, c.h, c.dpi), c.qualifies)
            << c.w << "x" << c.h << "@" << c.dpi;
    }
}

TEST(ChatWindow, ProgramIsKnownByItsStem) {
    EXPECT_TRUE(is_chat_app_path(kChatExe));
    EXPECT_TRUE(is_chat_app_path("D:\\WEIXIN.EXE"));
    EXPECT_TRUE(is_chat_app_path("weixin"));
    EXPECT_FALSE(is_chat_app_path("C:\\Tencent\\WeChat.exe"));
    EXPECT_FALSE(is_chat_app_path("C:\\Weixin\\weixinhelper.exe"));
    EXPECT_FALSE(is_chat_app_path(""));
}

TEST(ChatWindow, TheLargestWindowWinsAndTheLaterOfEqualOnes) {
    FakeSystem system;
    system.windows = {{1, {5, 1000}}, {2, {6, 4000}}, {3, {7, 4000}}, {4, {8, 0}}, {5, {9, 9000}}};
    std::vector<shell::DockItem> items = {
        chat_item({chat_window(1, 5), chat_window(2, 6)}),
        other_item({chat_window(5, 9)}),  // a big window of another program
        chat_item({chat_window(3, 7), chat_window(4, 8)}),
    };
    std::optional<ChatWindowCandidate> best = pick_chat_window(items, system);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->window, 3u);
    EXPECT_EQ(best->process_id, 7u);
    EXPECT_EQ(best->app_id, "wechat");
    items.pop_back();
    EXPECT_EQ(pick_chat_window(items, system)->window, 2u);
    EXPECT_FALSE(pick_chat_window(std::vector{other_item({chat_window(5, 9)})}, system));
}

TEST_F(Watching, TheFirstPollStartsOneWorkerAndAsksOnce) {
    EXPECT_EQ(system.starts, 1);
    EXPECT_EQ(request->window, 0x10u);
    EXPECT_EQ(request->process_id, 7u);
    EXPECT_EQ(request->app_id, "wechat");
    EXPECT_EQ(tracker.state, kStateUnknown);
    // Before the interval nothing is asked; after it, not while the first question is open.
    EXPECT_FALSE(poll(kStart + 1s));
    EXPECT_FALSE(poll(kStart + 2s));
    EXPECT_FALSE(system.take_request());
    EXPECT_EQ(system.starts, 1);
}

TEST_F(Watching, RepliesDecideTheState) {
    // {kind, value} replies in turn and the state after each; the attention fallback only ever
    // adds a badge the picture did not see.
    const struct {
        std::uint8_t kind, value, state;
        bool changed;
    } steps[] = {
        {BadgeReply::kAttention, 0, kStateUnknown, false},
        {BadgeReply::kUndecided, 2, kStateUnknown, false},
        {BadgeReply::kAttention, 1, kStateUnread, true},
        {BadgeReply::kPixels, 0, kStateNone, true},
        {BadgeReply::kAttention, 0, kStateUnknown, true},
        {BadgeReply::kPixels, 1, kStateUnread, true},
        {BadgeReply::kAttention, 0, kStateUnread, false},
        {BadgeReply::kUndecided, 2, kStateUnread, false},
        {BadgeReply::kPixels, 0, kStateNone, true},
    };
    Instant now = kStart;
    for (const auto& step : steps) {
        system.reply(*request, step.kind, step.value);
        now += 2s;
        EXPECT_EQ(poll(now), step.changed) << int(step.kind) << "/" << int(step.value);
        EXPECT_EQ(tracker.state, step.state) << int(step.kind) << "/" << int(step.value);
        request = system.take_request();
        ASSERT_TRUE(request) << "a new question follows each answer once the interval is over";
    }
}

TEST_F(Watching, AReplyAboutAnotherWindowIsIgnored) {
    system.reply(BadgeRequest{"wechat", 0x11, 7}, BadgeReply::kPixels, 1);
    EXPECT_FALSE(poll(kStart + 2s));
    EXPECT_EQ(tracker.state, kStateUnknown);
    // The stray reply still ends the question, so a new one goes out.
    EXPECT_TRUE(system.take_request());
}

TEST_F(Watching, AFlashSetsTheBadgeAtOnceAndSkipsTheAnswerAlreadyUnderWay) {
    EXPECT_TRUE(note_window_flash(tracker, 0x10, kStart + 100ms, items, system));
    EXPECT_EQ(tracker.state, kStateUnread);
    // The picture taken before the flash saw no dot: it must not clear the badge.
    system.reply(*request, BadgeReply::kPixels, 0);
    EXPECT_FALSE(poll(kStart + 200ms));
    EXPECT_EQ(tracker.state, kStateUnread);
    // The flash brought the next poll forward; its picture decides again.
    request = system.take_request();
    ASSERT_TRUE(request);
    system.reply(*request, BadgeReply::kPixels, 0);
    EXPECT_TRUE(poll(kStart + 300ms));
    EXPECT_EQ(tracker.state, kStateNone);
}

TEST_F(Watching, AFlashWithNothingUnderWaySkipsNothing) {
    system.reply(*request, BadgeReply::kPixels, 0);
    ASSERT_TRUE(poll(kStart + 100ms));
    ASSERT_EQ(tracker.state, kStateNone);
    EXPECT_TRUE(note_window_flash(tracker, 0x10, kStart + 200ms, items, system));
    EXPECT_FALSE(tracker.skip_next_reply);
    EXPECT_FALSE(poll(kStart + 300ms));
    request = system.take_request();
    ASSERT_TRUE(request);
    system.reply(*request, BadgeReply::kAttention, 0);
    EXPECT_FALSE(poll(kStart + 400ms));
    EXPECT_EQ(tracker.state, kStateUnread) << "the flash counts as a seen dot";
}

TEST_F(Watching, WindowChanges) {
    system.reply(*request, BadgeReply::kPixels, 1);
    ASSERT_TRUE(poll(kStart + 2s));
    ASSERT_EQ(tracker.state, kStateUnread);
    // A bigger window of the same process only changes the handle.
    system.windows[0x20] = {7, 1000 * 800};
    items[1].windows.push_back(chat_window(0x20, 7));
    EXPECT_TRUE(poll(kStart + 4s));
    EXPECT_EQ(tracker.window, 0x20u);
    EXPECT_EQ(tracker.state, kStateUnread);
    // A window of a new process starts from nothing known.
    system.windows[0x30] = {8, 2000 * 1000};
    items[1].windows.push_back(chat_window(0x30, 8));
    EXPECT_TRUE(poll(kStart + 6s));
    EXPECT_EQ(tracker.process_id, 8u);
    EXPECT_EQ(tracker.state, kStateUnknown);
    EXPECT_EQ(tracker.last_pixel_verdict, 0);
    // Off the item list but still alive: still watched.
    items[1].windows.clear();
    EXPECT_FALSE(poll(kStart + 8s));
    EXPECT_TRUE(tracker.watched);
    // Gone.
    system.windows.erase(0x30);
    EXPECT_TRUE(poll(kStart + 10s));
    EXPECT_FALSE(tracker.watched);
    EXPECT_EQ(tracker.state, kStateUnknown);
}

TEST_F(Watching, AHiddenWindowEndsTheIdleWorkerAndAVisibleOneRestartsIt) {
    system.windows[0x10].visible = false;
    // The open question keeps the worker.
    EXPECT_FALSE(poll(kStart + 2s));
    EXPECT_FALSE(system.worker_told_to_end());
    system.reply(*request, BadgeReply::kPixels, 0);
    EXPECT_TRUE(poll(kStart + 4s));
    EXPECT_TRUE(system.worker_told_to_end());
    EXPECT_FALSE(tracker.requests);
    system.windows[0x10].visible = true;
    EXPECT_FALSE(poll(kStart + 6s));
    EXPECT_EQ(system.starts, 2);
    EXPECT_TRUE(system.take_request());
}

TEST_F(Watching, ADeadWorkerIsReplacedAtALaterPoll) {
    system.replies.reset();  // the worker ended without answering
    EXPECT_FALSE(poll(kStart + 100ms));
    EXPECT_FALSE(tracker.requests);
    EXPECT_FALSE(tracker.request_outstanding);
    EXPECT_FALSE(poll(kStart + 2s));
    EXPECT_EQ(system.starts, 2);
    EXPECT_TRUE(system.take_request());
}

TEST(UnreadBadgeTracker, AFailedThreadStartIsRetried) {
    FakeSystem system;
    system.windows[0x10] = {7, 800 * 600};
    std::vector<shell::DockItem> items = {chat_item({chat_window(0x10, 7)})};
    UnreadBadgeTracker tracker = new_unread_badge_tracker(kStart);
    system.thread_starts = false;
    EXPECT_TRUE(poll_unread_badge(tracker, kStart, items, system));
    EXPECT_FALSE(tracker.requests);
    EXPECT_FALSE(tracker.request_outstanding);
    system.thread_starts = true;
    EXPECT_FALSE(poll_unread_badge(tracker, kStart + 2s, items, system));
    EXPECT_TRUE(tracker.request_outstanding);
    EXPECT_TRUE(system.take_request());
}

TEST(UnreadBadgeTracker, FlashesOfOtherProgramsAreNotTaken) {
    FakeSystem system;
    system.windows = {{0x10, {7, 0}}, {0x40, {9, 0}}};
    system.images = {{7, kChatExe}, {9, "C:\\Editor\\editor.exe"}};
    const std::vector<shell::DockItem> with_chat = {other_item(), chat_item()};
    UnreadBadgeTracker tracker = new_unread_badge_tracker(kStart);
    EXPECT_FALSE(note_window_flash(tracker, 0x40, kStart, with_chat, system));
    EXPECT_FALSE(note_window_flash(tracker, 0x99, kStart, with_chat, system));  // gone
    EXPECT_FALSE(note_window_flash(tracker, 0x10, kStart, std::vector{other_item()}, system));
    EXPECT_FALSE(tracker.watched);
    EXPECT_EQ(tracker.state, kStateUnknown);
    // A chat window the dock saw no window of yet (the item is only pinned) is taken.
    EXPECT_TRUE(note_window_flash(tracker, 0x10, kStart, with_chat, system));
    EXPECT_TRUE(tracker.watched);
    EXPECT_EQ(tracker.window, 0x10u);
    EXPECT_EQ(tracker.process_id, 7u);
    EXPECT_EQ(tracker.app_id, "wechat");
    EXPECT_EQ(tracker.state, kStateUnread);
}

TEST(UnreadBadgeTracker, StateForItems) {
    UnreadBadgeTracker tracker = new_unread_badge_tracker(kStart);
    tracker.state = kStateUnread;
    const shell::DockItem pinned_chat = chat_item();
    const shell::DockItem running_chat = chat_item({chat_window(0x10, 7)});
    const shell::DockItem other_chat_process = chat_item({chat_window(0x11, 8)});
    const shell::DockItem editor = other_item();
    EXPECT_EQ(badge_state_for_item(tracker, running_chat), kStateUnknown) << "nothing watched";
    tracker.watched = true;
    tracker.process_id = 7;
    EXPECT_EQ(badge_state_for_item(tracker, running_chat), kStateUnread);
    EXPECT_EQ(badge_state_for_item(tracker, pinned_chat), kStateUnread);
    EXPECT_EQ(badge_state_for_item(tracker, other_chat_process), kStateUnknown);
    EXPECT_EQ(badge_state_for_item(tracker, editor), kStateUnknown);
}

TEST(BadgeWorker, RepliesFromThePictureThenTheTaskbar) {
    std::vector<std::string> asked;
    const auto attention = [&](const std::string& app) -> std::uint8_t {
        asked.push_back(app);
        return app == "asks" ? 1 : app == "quiet" ? 0 : 2;
    };
    const struct {
        std::uint8_t verdict;
        const char* app;
        std::uint8_t kind, value;
    } cases[] = {
        {0, "asks", BadgeReply::kPixels, 0},       {1, "quiet", BadgeReply::kPixels, 1},
        {2, "asks", BadgeReply::kAttention, 1},    {2, "quiet", BadgeReply::kAttention, 0},
        {2, "unknown", BadgeReply::kUndecided, 2}, {9, "quiet", BadgeReply::kAttention, 0},
    };
    for (const auto& c : cases) {
        const BadgeReply r = badge_reply(BadgeRequest{c.app, 0x10, 7}, c.verdict, attention);
        EXPECT_EQ(r.kind, c.kind) << int(c.verdict) << c.app;
        EXPECT_EQ(r.value, c.value) << int(c.verdict) << c.app;
        EXPECT_EQ(r.window, 0x10u);
        EXPECT_EQ(r.process_id, 7u);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"asks", "quiet", "unknown", "quiet"}))
        << "the taskbar is asked only when the picture cannot tell";
}

TEST(BadgeWorker, ServesInOrderAndEndsWhenEitherSideLeaves) {
    auto [request_tx, request_rx] = make_channel<BadgeRequest>(1);
    auto [reply_tx, reply_rx] = make_channel<BadgeReply>(1);
    std::thread worker([rx = std::move(request_rx), tx = std::move(reply_tx)]() mutable {
        serve_badge_requests(
            rx, tx,
            [](shell::WindowHandle w, std::uint32_t) -> std::uint8_t { return w == 1 ? 1 : 2; },
            [](const std::string&) -> std::uint8_t { return 0; });
    });
    for (const shell::WindowHandle w : {1u, 2u}) {
        ASSERT_TRUE(request_tx.send(BadgeRequest{"wechat", w, 7}));
        BadgeReply reply;
        ASSERT_EQ(reply_rx.recv(reply), RecvStatus::Value);
        EXPECT_EQ(reply.window, w);
        EXPECT_EQ(reply.kind, w == 1 ? BadgeReply::kPixels : BadgeReply::kAttention);
    }
    request_tx.reset();
    worker.join();  // a closed request channel ends the loop

    auto [tx2, rx2] = make_channel<BadgeRequest>(1);
    auto [reply_tx2, reply_rx2] = make_channel<BadgeReply>(1);
    reply_rx2.reset();  // nobody will read the reply
    ASSERT_TRUE(tx2.send(BadgeRequest{"wechat", 1, 7}));
    serve_badge_requests(rx2, reply_tx2,
                         [](shell::WindowHandle, std::uint32_t) -> std::uint8_t { return 0; }, {});
    SUCCEED() << "a closed reply channel ends the loop without waiting for more requests";
}

}  // namespace
}  // namespace vellora::unread_badge
