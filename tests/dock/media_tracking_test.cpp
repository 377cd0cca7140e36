/*
 * Steps a MediaTracker by hand through fake time and checks what it reports, counts and asks of
 * its port. The tests play the worker threads themselves: a step makes the tracker queue a state
 * query, answer() takes that query and queues a reply, and a later step takes the reply in. The
 * clock is a plain field that the tests advance, so intervals and deadlines are met to the
 * millisecond. Commands travel through a second channel, while the pending play state sits in a
 * separate record passed to each step. Two plain tests at the end cover window choice and the
 * playing decision without a tracker.
 */
#include "dock/media_tracking.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;
using media_control::CommandDone;
using media_control::CommandOutcome;
using media_control::CommandRequest;
using media_control::MediaCommand;
using media_control::MediaReply;
using media_control::MediaRequest;
using media_control::MediaWorkerEnds;
using media_control::NothingReply;
using media_control::ReportedMedia;
using media_control::StateQuery;
using media_control::StateReply;

// Stands in for the system and the rest of the dock, and records what tracking asked of it.
class FakePort final : public MediaTrackingPort {
  public:
    // Counts the call before it can refuse, so a repeated start shows up even when no pool is
    // given. The tracker gets the pool, and the fake keeps the worker ends through which the tests
    // read requests and send replies.
    std::optional<MediaWorkerPool> start_workers() override {
        ++starts;
        if (!give_workers) {
            return std::nullopt;
        }
        auto [pool, worker_ends] = media_control::make_media_channels();
        ends = std::move(worker_ends);
        // A structured binding is not moved implicitly on return, so without std::move this would
        // ask for a copy of the pool.
        return std::move(pool);
    }
    std::optional<MediaWindow> window_for_app(std::string_view app_id, std::uint32_t) override {
        // The map compares plain std::string keys, so the view has to be turned into a string
        // first. The match is exact, case included.
        const auto found = app_windows.find(std::string(app_id));
        if (found == app_windows.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    // A window counts as alive while it equals client, so resetting client stands for a closed
    // window. Entries of app_windows are not consulted here.
    bool window_alive(const MediaWindow& w) override { return client && *client == w; }
    std::optional<MediaWindow> find_music_client() override {
        ++client_lookups;
        return client;
    }
    // Keeps the whole sequence of process ids, so a test can check the order of captures as well
    // as the last one. A 0 in the list is the request to stop.
    void follow_capture(std::uint32_t pid) override { captures.push_back(pid); }
    bool source_title_changed(std::uintptr_t) override { return false; }
    std::string source_title() override { return title; }
    void source_changed() override { ++source_changes; }
    bool media_shown() override { return shown; }
    // The failure path returns before shown and relayouts are touched, so a failed relayout leaves
    // both as they were.
    Result<void> set_media_shown(bool s) override {
        if (relayout_fails) {
            return Error::message_only("no monitor");
        }
        shown = s;
        ++relayouts;
        return {};
    }
    // The outer optional tells whether the bytes could be decoded, the inner one carries the
    // accent colour. A first byte of 0 fails, any other becomes the red part, so bytes(9) gives
    // {9, 0, 0}. front() needs at least one byte, which the bytes() helper provides.
    std::optional<std::optional<graphics::Rgb8>> decode_cover(
        const std::vector<std::uint8_t>& bytes) override {
        ++decodes;
        if (bytes.front() == 0) {
            return std::nullopt;
        }
        return std::optional(graphics::Rgb8{bytes.front(), 0, 0});
    }
    void drop_cover() override {}

    bool give_workers = true;
    MediaWorkerEnds ends;
    int starts = 0;
    std::map<std::string, MediaWindow> app_windows;
    std::optional<MediaWindow> client;
    int client_lookups = 0;
    std::vector<std::uint32_t> captures;
    std::string title;
    int source_changes = 0;
    bool shown = false;
    bool relayout_fails = false;
    int relayouts = 0;
    int decodes = 0;
};

// Each call allocates its own vector, so two calls with the same argument give equal contents
// behind different pointers. The cover test relies on this to tell a comparison of bytes from one
// of pointers.
SharedBytes bytes(std::uint8_t first) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{first, 1});
}

// Passing nullopt as app_id leaves source_app_id null, which makes a report without a source key.
// The default matches the entry the fixture puts into app_windows, so a plain session() leads to a
// known window.
StateReply session(std::string title, std::string artist, PlaybackState playing,
                   std::optional<std::string> app_id = "Spotify.exe", SharedBytes cover = nullptr) {
    StateReply reply;
    reply.media = ReportedMedia{std::move(title), std::move(artist), std::move(cover)};
    reply.playback = playing;
    if (app_id) {
        reply.source_app_id = std::make_shared<const std::string>(*app_id);
    }
    return reply;
}

class Tracking : public ::testing::Test {
  protected:
    // With this entry a report from Spotify.exe resolves to window 0x100, and its process id 42 is
    // what the capture lists are expected to show.
    Tracking() { port.app_windows["Spotify.exe"] = MediaWindow{0x100, 42}; }

    // Runs one tracking step at the current time and returns whether it reported a change. An
    // error is recorded as a test failure and comes back as false, so tests that expect an error
    // call track() directly.
    bool step(bool force = false) {
        const Result<bool> r = tracker.track(now, force, port, record);
        EXPECT_TRUE(r.ok()) << r.error().text();
        return r.ok() && r.value();
    }
    // Answers the outstanding state query the way a worker would.
    void answer(MediaReply reply) {
        // An earlier step must have queued a query, or the first assertion fails. ASSERT macros
        // return from this helper alone, so the calling test goes on after such a failure. The
        // reply takes effect at the next step.
        MediaRequest request;
        ASSERT_EQ(port.ends.queries.try_recv(request), RecvStatus::Value);
        ASSERT_TRUE(std::holds_alternative<StateQuery>(request));
        ASSERT_TRUE(port.ends.replies.try_send(std::move(reply)));
    }
    // Counting empties the channel, so a second call without a step in between gives 0. A query
    // counted here can no longer be taken by answer(), which is why the timing test sends its
    // replies straight into the channel.
    int queries_waiting() {
        int n = 0;
        MediaRequest request;
        while (port.ends.queries.try_recv(request) == RecvStatus::Value) {
            ++n;
        }
        return n;
    }
    // Reported and taken: the tracker now follows this session.
    void follow(StateReply reply) {
        // The clock stands still between the two steps: the first queues the query, the second
        // takes the reply but is too early for another query. Tests therefore move the clock
        // before they answer again.
        step();
        answer(std::move(reply));
        step();
    }
    // The tracker and the record are told separately: the tracker queues the command, the record
    // notes the opposite of was_playing as the expected state. Pressing while playing thus leaves
    // a pending state of not playing.
    void press_play_pause(bool was_playing) {
        ASSERT_TRUE(tracker.post_command(MediaCommand::play_pause, was_playing));
        note_media_command_sent(record, kPlayPauseButton, was_playing, now);
    }
    // Takes the oldest waiting command and reports its outcome. With the default null session the
    // result is counted for the followed source, as the outcome tests expect; a session from
    // elsewhere has to be passed in.
    void finish_command(CommandOutcome outcome, media_control::SessionRef session = nullptr) {
        MediaRequest request;
        ASSERT_EQ(port.ends.commands.try_recv(request), RecvStatus::Value);
        ASSERT_TRUE(port.ends.replies.try_send(CommandDone{std::move(session), outcome}));
    }

    // Moves only when a test adds to it, so steps without an addition happen at the same instant.
    Instant now = Instant{} + 1h;
    FakePort port;
    MediaTracker tracker;
    MediaCommandRecord record;
};

TEST_F(Tracking, AsksEvery750MsWhenIdleAnd125MsWhileACommandWaits) {
    step();
    EXPECT_EQ(port.starts, 1);
    EXPECT_EQ(queries_waiting(), 1);
    // An unanswered query is never asked twice.
    now += 800ms;
    step();
    EXPECT_EQ(queries_waiting(), 0);

    port.ends.replies.try_send(NothingReply{});
    step();  // takes the answer; the next query is due 750 ms after the last try
    EXPECT_EQ(queries_waiting(), 0);
    // The step at 800 ms could not ask because its query was still unanswered, yet it counts as a
    // try. The next query is therefore due at 1550 ms, not 750 ms after the first one.
    now += 750ms;
    step();
    EXPECT_EQ(queries_waiting(), 1);
    port.ends.replies.try_send(NothingReply{});
    // One millisecond short of the interval. This step takes the reply but asks nothing, and being
    // early does not restart the wait, since one more millisecond is enough.
    now += 749ms;
    step();
    EXPECT_EQ(queries_waiting(), 0);
    now += 1ms;
    step();
    EXPECT_EQ(queries_waiting(), 1);

    // The command is left unanswered until the end of the test, so it counts as in flight in the
    // steps below and shortens the interval.
    ASSERT_TRUE(tracker.post_command(MediaCommand::next, false));
    // The reply is queued before the step, and that one step both takes it and asks again, so
    // replies must be handled before the tracker decides about a new query.
    port.ends.replies.try_send(NothingReply{});
    now += 750ms;
    step();
    EXPECT_EQ(queries_waiting(), 1);
    port.ends.replies.try_send(NothingReply{});
    now += 125ms;
    step();
    EXPECT_EQ(queries_waiting(), 1) << "a command in flight asks again after 125 ms";

    // A title change seen by the loop asks at once.
    port.ends.replies.try_send(NothingReply{});
    // 10 ms is less than either interval, so the query that follows can come only from the force
    // flag.
    now += 10ms;
    step(true);
    EXPECT_EQ(queries_waiting(), 1);
}

// A refused start is remembered: two steps a second apart leave starts at 1. Without workers there
// is nobody to carry out a command, so post_command reports false instead of queuing it.
TEST_F(Tracking, NoWorkersMeansNothingIsTrackedAndStartIsNotRetried) {
    port.give_workers = false;
    EXPECT_FALSE(step());
    now += 1s;
    EXPECT_FALSE(step());
    EXPECT_EQ(port.starts, 1);
    EXPECT_FALSE(tracker.post_command(MediaCommand::next, false));
}

TEST_F(Tracking, SessionChoosesWindowCaptureAndShowsTheControls) {
    step();
    answer(session("晴天", "周杰伦", PlaybackState::playing));
    EXPECT_TRUE(step());
    EXPECT_TRUE(tracker.has_session());
    ASSERT_TRUE(tracker.source_key());
    EXPECT_EQ(*tracker.source_key(), "Spotify.exe");
    EXPECT_EQ(tracker.source_window(), (MediaWindow{0x100, 42}));
    EXPECT_EQ(port.captures, (std::vector<std::uint32_t>{42}));
    EXPECT_TRUE(port.shown);
    ASSERT_TRUE(tracker.info());
    EXPECT_EQ(tracker.info()->title, "晴天");

    // The session ends: the capture stops, the controls go and the track is dropped.
    now += 750ms;
    step();
    answer(NothingReply{});
    EXPECT_TRUE(step());
    EXPECT_FALSE(tracker.has_session());
    EXPECT_EQ(port.captures, (std::vector<std::uint32_t>{42, 0}));
    EXPECT_FALSE(port.shown);
    EXPECT_FALSE(tracker.info());
    // One relayout shows the controls and one hides them. The source likewise changes twice, from
    // none to Spotify.exe and back to none.
    EXPECT_EQ(port.relayouts, 2);
    EXPECT_EQ(port.source_changes, 2);
}

// A report without an app id cannot be looked up by key, so the tracker falls back to the music
// client window. The first step already looks it up, before a reply exists.
TEST_F(Tracking, MusicClientWithoutKeyIsFoundByItsCachedWindow) {
    port.client = MediaWindow{0x200, 77};
    step();
    EXPECT_EQ(port.client_lookups, 1);
    StateReply reply = session("Song", "Band", PlaybackState::paused, std::nullopt);
    // The process id equals that of the client window, which ties the report to window 0x200 in
    // the absence of a key.
    reply.process_id = 77;
    answer(reply);
    step();
    EXPECT_EQ(tracker.source_window(), (MediaWindow{0x200, 77}));
    EXPECT_EQ(port.captures, (std::vector<std::uint32_t>{77}));
    // A live cached window is not looked up again.
    now += 750ms;
    step();
    EXPECT_EQ(port.client_lookups, 1);
    // A gone one is.
    port.client.reset();
    answer(reply);
    now += 750ms;
    step();
    EXPECT_EQ(port.client_lookups, 2);
}

// The old source leaves a cover accent, a pending state and a capture behind. The report from
// Music.exe must clear the first two and move the capture from 42 to 43.
TEST_F(Tracking, SwitchingSourcesDropsTheTrackAndThePendingState) {
    port.app_windows["Music.exe"] = MediaWindow{0x300, 43};
    follow(session("A", "x", PlaybackState::playing, "Spotify.exe", bytes(9)));
    EXPECT_EQ(tracker.cover_accent(), (graphics::Rgb8{9, 0, 0}));
    press_play_pause(true);
    now += 750ms;
    step();
    answer(session("B", "y", PlaybackState::paused, "Music.exe"));
    step();
    EXPECT_FALSE(record.pending_playing) << "the pending state belonged to the old source";
    EXPECT_FALSE(tracker.cover_accent());
    EXPECT_EQ(port.captures, (std::vector<std::uint32_t>{42, 43}));
    // Since A is dropped at the switch, B arrives with no track before it and does not count as a
    // change from A to B.
    EXPECT_EQ(tracker.counters().tracks_followed, 0u) << "the old track was dropped first";
}

// The song part of the client's window title is compared with the reported title, and a mismatch
// without a cover means the report still describes the previous song. In the first row \"Next
// Song\" differs from \"Old Song\", so no track info is kept.
TEST_F(Tracking, StaleMusicClientReportIsDiscarded) {
    struct Case {
        const char* window_title;
        const char* reported;
        SharedBytes cover;
        bool taken;
    };
    const Case cases[] = {
        {"Next Song - Band", "Old Song", nullptr, false},
        {" Next Song  - Band", "Next Song ", nullptr, true},  // equal once trimmed
        {"Next Song - Band", "Old Song", bytes(3), true},     // a cover vouches for the report
        {"网易云音乐", "Old Song", nullptr, true},            // nothing to compare with
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window_title);
        // These locals hide the fixture members of the same names, so each row starts with a
        // tracker that follows nothing. step() and answer() work on the fixture's objects, so the
        // loop calls track() and the channels itself.
        FakePort port;
        port.client = MediaWindow{0x200, 77};
        MediaTracker tracker;
        MediaCommandRecord record;
        StateReply reply = session(c.reported, "", PlaybackState::playing, std::nullopt, c.cover);
        reply.process_id = 77;
        port.title = c.window_title;
        ASSERT_TRUE(tracker.track(now, false, port, record).ok());
        MediaRequest request;
        ASSERT_EQ(port.ends.queries.try_recv(request), RecvStatus::Value);
        port.ends.replies.try_send(reply);
        ASSERT_TRUE(tracker.track(now, false, port, record).ok());
        EXPECT_TRUE(tracker.has_session()) << "the session itself is known either way";
        EXPECT_EQ(tracker.info().has_value(), c.taken);
    }
}

// Of the five reports, A to B and artist x to y count, which gives 2. Each report still makes its
// step return true, because a change of state or of an uncounted title is news to the caller too.
TEST_F(Tracking, TracksFollowedCountsRealTrackChangesOnly) {
    follow(session("A", "x", PlaybackState::playing));
    const StateReply steps[] = {
        session("A", "x", PlaybackState::paused),  // only the state: not a new track
        session("B", "x", PlaybackState::paused),  // new title
        session("B", "y", PlaybackState::paused),  // new artist
        session("", "y", PlaybackState::paused),   // no title: not counted
        session("C", "y", PlaybackState::paused),  // from no title: not counted
    };
    for (const StateReply& r : steps) {
        now += 750ms;
        step();
        answer(r);
        EXPECT_TRUE(step());
    }
    EXPECT_EQ(tracker.counters().tracks_followed, 2u);
    // The same report again changes nothing.
    now += 750ms;
    step();
    answer(session("C", "y", PlaybackState::paused));
    EXPECT_FALSE(step());
}

TEST_F(Tracking, CoverIsDecodedOnlyWhenItsBytesChange) {
    follow(session("A", "x", PlaybackState::playing, "Spotify.exe", bytes(5)));
    EXPECT_EQ(port.decodes, 1);
    now += 750ms;
    step();
    answer(session("A", "x", PlaybackState::paused, "Spotify.exe", bytes(5)));  // equal bytes
    step();
    EXPECT_EQ(port.decodes, 1);
    now += 750ms;
    step();
    // Different bytes trigger a second decode, which fails. The accent of the earlier cover must
    // go with it, or the old colour would stay beside a new cover.
    answer(session("A", "x", PlaybackState::paused, "Spotify.exe", bytes(0)));  // undecodable
    step();
    EXPECT_EQ(port.decodes, 2);
    EXPECT_FALSE(tracker.cover_accent());
}

// The pending state ends at 2500 ms after the press, when a report agrees with it, or when the
// command fails. Here the steps fall at 750, 2499 and 2500 ms, so both sides of the deadline are
// checked.
TEST_F(Tracking, PendingPlayStateEndsWhenConfirmedOrAfterItsDeadline) {
    follow(session("A", "x", PlaybackState::playing));
    press_play_pause(true);
    ASSERT_TRUE(record.pending_playing);
    EXPECT_FALSE(record.pending_playing->playing);

    // The player still reports playing: the pending state stays and is shown.
    finish_command(CommandOutcome::confirmed);
    now += 750ms;
    step();
    answer(session("A", "x", PlaybackState::playing));
    step();
    EXPECT_TRUE(record.pending_playing);
    EXPECT_EQ(tracker.counters().commands, 1u);
    // The evidence says playing, but the pending state of not playing wins while it lasts.
    EXPECT_FALSE(media_is_playing(record.pending_playing, now, PlayingEvidence{true}));

    // 2.5 s after the press the reported state shows again.
    now += 1749ms;
    step();
    EXPECT_TRUE(record.pending_playing);
    now += 1ms;
    EXPECT_TRUE(step());
    EXPECT_FALSE(record.pending_playing);

    // A report of the state asked for ends it at once.
    press_play_pause(true);
    finish_command(CommandOutcome::confirmed);
    step();
    now += 125ms;
    step();
    answer(session("A", "x", PlaybackState::paused));
    step();
    EXPECT_FALSE(record.pending_playing);
}

// An unconfirmed outcome goes to its own counter and not to commands, and the step still returns
// true so that the caller learns of it.
TEST_F(Tracking, CommandOutcomesAreCountedApart) {
    follow(session("A", "x", PlaybackState::playing));
    press_play_pause(true);
    finish_command(CommandOutcome::unconfirmed);
    EXPECT_TRUE(step());
    EXPECT_EQ(tracker.counters().unconfirmed, 1u);
    EXPECT_EQ(tracker.counters().commands, 0u);
    EXPECT_TRUE(record.pending_playing) << "an unconfirmed play/pause keeps its pending state";
}

TEST_F(Tracking, FailedCommandClearsThePendingStateAndOtherSourcesAreNotCounted) {
    follow(session("A", "x", PlaybackState::playing));
    press_play_pause(true);
    finish_command(CommandOutcome::failed);
    EXPECT_TRUE(step());
    EXPECT_EQ(tracker.counters().failures, 1u);
    EXPECT_FALSE(record.pending_playing);
    EXPECT_EQ(tracker.pending_commands(), 0u);

    // A result for a session that is not the current source only settles the count.
    ASSERT_TRUE(tracker.post_command(MediaCommand::next, false));
    // Serves as an address that differs from the current source and must not be dereferenced as a
    // session. It is static so that it outlives the reference, and the empty deleter keeps the
    // shared pointer from freeing it.
    static int other_session = 0;
    finish_command(
        CommandOutcome::confirmed,
        media_control::SessionRef(reinterpret_cast<media_control::MediaSession*>(&other_session),
                                  [](media_control::MediaSession*) {}));
    EXPECT_FALSE(step());
    EXPECT_EQ(tracker.counters().commands, 0u);
    EXPECT_EQ(tracker.pending_commands(), 0u);
}

TEST_F(Tracking, ClosedWorkersResetTheBookkeeping) {
    follow(session("A", "x", PlaybackState::playing));
    ASSERT_TRUE(tracker.post_command(MediaCommand::next, false));
    EXPECT_EQ(tracker.pending_commands(), 1u);
    // Assigning empty ends destroys the old ones, which closes the channels from the worker side
    // while a command is still waiting.
    port.ends = MediaWorkerEnds{};  // both worker threads are gone
    // A waiting command shortens the interval to 125 ms, so this step is due to ask again and
    // meets the closed channels.
    now += 125ms;
    EXPECT_FALSE(step());
    EXPECT_EQ(tracker.pending_commands(), 0u);
    EXPECT_FALSE(tracker.post_command(MediaCommand::next, false));
    EXPECT_TRUE(tracker.has_session()) << "the last known state stays";
}

// The first step has no session to show and succeeds; the second has to show the controls and hits
// the failing relayout. It calls track() directly because step() would record the error as a test
// failure.
TEST_F(Tracking, RelayoutErrorEndsTheStep) {
    port.relayout_fails = true;
    step();
    answer(session("A", "x", PlaybackState::playing));
    EXPECT_FALSE(tracker.track(now, false, port, record).ok());
}

shell::WindowEntry window(std::uintptr_t handle, std::uint32_t pid,
                          std::optional<std::string> app_id, std::optional<std::string> image) {
    shell::WindowEntry w;
    w.title = "w";
    w.window = handle;
    w.process_id = pid;
    w.app_id = std::move(app_id);
    w.process_image_path = std::move(image);
    return w;
}

// Windows that match by app id or image file name come before the item whose own Id matches.
// Vendor.Player_abc!App thus gives window 3, although window 2 is first in the same item; once 3
// is not live, the Id match gives window 2.
TEST(SourceWindow, AppIdOrImageFirstThenTheItemsOwnKey) {
    shell::DockItem editor;
    editor.Id = "C:\\Tools\\editor.exe";
    editor.windows = {window(1, 10, std::nullopt, "C:\\Tools\\editor.exe")};
    shell::DockItem player;
    player.Id = "Vendor.Player_abc!App";
    player.windows = {window(2, 20, std::nullopt, "C:\\Apps\\host.exe"),
                      window(3, 21, "vendor.player_abc!app", "C:\\Apps\\player.exe")};
    shell::DockItem spotify;
    spotify.Id = "C:\\Apps\\Spotify.exe";
    spotify.windows = {window(4, 30, std::nullopt, "C:\\Apps\\Spotify.exe")};
    const std::vector<shell::DockItem> items{editor, player, spotify};
    const auto all_live = [](const shell::WindowEntry&) { return true; };
    const auto not_3 = [](const shell::WindowEntry& w) { return w.window != 3; };
    struct Case {
        const char* name;
        const char* app_id;
        std::function<bool(const shell::WindowEntry&)> live;
        std::optional<MediaWindow> found;
    };
    const Case cases[] = {
        {"app id, ASCII case ignored", "Vendor.Player_abc!App", all_live, MediaWindow{3, 21}},
        {"dead window: the item's own key gives its first live window", "Vendor.Player_abc!App",
         not_3, MediaWindow{2, 20}},
        {"image path by file name", "Spotify.exe", all_live, MediaWindow{4, 30}},
        {"nothing names it", "Other.App", all_live, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(source_window_for_app(items, c.app_id, 0, c.live), c.found) << c.name;
    }
}

// Evidence is tried in order: an unexpired pending state, the reported state, then sound. A level
// of 0.02 counts as playing and 0.015 does not. Once the levels are stepped, the moving bands
// decide and a loud spectrum no longer matters, as the last row shows.
TEST(MediaIsPlaying, DecidesFromTheStrongestEvidence) {
    const Instant t0 = Instant{} + 1h;
    // Ends at t0 + 1s, and the row at exactly that time expects it to have expired, so the
    // deadline itself is already outside.
    const std::optional<PendingPlaying> pending = PendingPlaying{true, t0 + 1s};
    SpectrumBands loud{};
    loud[3] = 0.02f;
    SpectrumBands quiet{};
    quiet[3] = 0.015f;
    WaveBands moving{};
    moving[0] = 1 / 96.0f;
    struct Case {
        const char* name;
        std::optional<PendingPlaying> pending;
        Instant now;
        PlayingEvidence evidence;
        bool playing;
    };
    const Case cases[] = {
        {"pending decides", pending, t0, {false}, true},
        {"expired pending", pending, t0 + 1s, {false}, false},
        {"reported", std::nullopt, t0, {true}, true},
        {"unknown, not stepped, loud capture",
         std::nullopt,
         t0,
         {std::nullopt, false, true, loud},
         true},
        {"unknown, not stepped, quiet capture",
         std::nullopt,
         t0,
         {std::nullopt, false, true, quiet},
         false},
        {"unknown, no capture", std::nullopt, t0, {std::nullopt, false, false, loud}, false},
        {"unknown, stepped, levels",
         std::nullopt,
         t0,
         {std::nullopt, true, true, {}, moving},
         true},
        {"unknown, stepped, still", std::nullopt, t0, {std::nullopt, true, true, loud, {}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(media_is_playing(c.pending, c.now, c.evidence), c.playing) << c.name;
    }
}

}  // namespace
}  // namespace vellora::dock
