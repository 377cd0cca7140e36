/*
 * These tests run the media worker against in-memory fakes for the sessions, the music client, the
 * player routes and the clock. A Rig ties the fakes into one MediaWorkerContext; most tests then
 * call the worker's functions directly on the test thread and look at the reply and at what the
 * fakes counted. A state query is answered from the sessions, the client's track and the process
 * path, while a command goes to a session or on to the routes. The loop tests at the end use a
 * LoopRig, which runs the same context on a second thread over real channels, so the fakes must be
 * set up before that thread starts.
 */
#include "media_control/media_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace vellora::media_control {
namespace {

using namespace std::chrono_literals;

// What a fake session is; the backend finds it again from the reference it handed out.
struct FakeSession {
    // No value stands for an app id that cannot be read, which is different from an id that
    // belongs to another app.
    std::optional<std::string> app_id;
    PlaybackState playback = PlaybackState::unknown;
    // No value makes the media properties unreadable as a whole.
    std::optional<SessionProperties> props;
    std::optional<std::uint64_t> thumbnail_size;  // none: no thumbnail
    bool thumbnail_read_fails = false;
    // No value means the session gives no control information at all; single capabilities inside
    // it can be unreadable too.
    std::optional<SessionControls> controls;
    // What try_call answers for this session: true for accepted, false for refused.
    bool call_answer = true;
};

// Counts reads in an int owned by someone else, so the count outlives the stream, which the code
// under test may destroy at once. That int must outlive the stream in turn.
class FakeThumbnail final : public ThumbnailStream {
  public:
    FakeThumbnail(std::optional<std::uint64_t> size, bool fails, int& reads)
        : size_(size), fails_(fails), reads_(reads) {}
    std::optional<std::uint64_t> size() override { return size_; }
    std::optional<std::vector<std::uint8_t>> read(std::uint32_t count) override {
        // Counted before the failure check, so a failed read shows up as an attempt.
        ++reads_;
        if (fails_) {
            return std::nullopt;
        }
        // Returns exactly as many bytes as were asked for, so the size of a cover tells how much
        // the caller requested.
        return std::vector<std::uint8_t>(count, 0x5a);
    }

  private:
    std::optional<std::uint64_t> size_;
    bool fails_;
    int& reads_;
};

class FakeBackend final : public SessionBackend {
  public:
    // Adds a session; listed ones appear in GetSessions in the order added.
    SessionRef add(FakeSession session, bool listed = true) {
        auto owner = std::make_shared<FakeSession>(std::move(session));
        // The reference shares ownership with the FakeSession but carries its address under the
        // MediaSession type. The fake uses that pointer only as a key for finding the session
        // again and does not read through it.
        SessionRef ref(owner, reinterpret_cast<MediaSession*>(owner.get()));
        by_ref_[ref.get()] = owner;
        // An unlisted session can still be reached as the current one, which lets a test tell the
        // two sources apart.
        if (listed) {
            list_.push_back(ref);
        }
        return ref;
    }
    // Gives the live session, so a test can change its answers after adding it. A null or foreign
    // reference makes at() throw.
    FakeSession& of(const SessionRef& ref) { return *by_ref_.at(ref.get()); }

    bool manager_works = true;
    int manager_requests = 0;
    SessionRef current;
    std::vector<std::pair<SessionRef, SessionCall>> calls;
    int thumbnail_reads = 0;

    bool ensure_manager() override {
        // Failed requests are counted as well, which lets a test see whether the manager is asked
        // for again.
        ++manager_requests;
        return manager_works;
    }
    SessionRef current_session() override { return current; }
    // The list is returned even while manager_works is false, so the tests without a manager pass
    // only if the code under test heeds the answer of ensure_manager.
    std::optional<std::vector<SessionRef>> sessions() override { return list_; }
    std::optional<std::string> source_app_id(const SessionRef& s) override { return of(s).app_id; }
    PlaybackState playback_state(const SessionRef& s) override { return of(s).playback; }
    std::optional<SessionProperties> media_properties(const SessionRef& s) override {
        auto props = of(s).props;
        if (props) {
            // Ties the copied properties to their session, so that open_thumbnail can find it
            // later without a SessionRef.
            props->native = by_ref_.at(s.get());
        }
        return props;
    }
    std::unique_ptr<ThumbnailStream> open_thumbnail(const SessionProperties& props) override {
        // Works only on properties that came from media_properties, since those built by hand in
        // the helpers carry no native object.
        const auto& session = *static_cast<FakeSession*>(props.native.get());
        if (!session.thumbnail_size) {
            return nullptr;
        }
        return std::make_unique<FakeThumbnail>(session.thumbnail_size, session.thumbnail_read_fails,
                                               thumbnail_reads);
    }
    std::optional<SessionControls> controls(const SessionRef& s) override { return of(s).controls; }
    bool try_call(const SessionRef& s, SessionCall call) override {
        // Recorded before the answer is looked up, so refused calls appear in the list too.
        calls.emplace_back(s, call);
        return of(s).call_answer;
    }

  private:
    std::vector<SessionRef> list_;
    std::map<MediaSession*, std::shared_ptr<FakeSession>> by_ref_;
};

// Offers a track but no position and no IPC, so results that come from the client can only come
// from its track.
class FakeClient final : public MusicClient {
  public:
    std::optional<NetEaseTrack> track;
    int track_reads = 0;
    NetEaseSample read_position(std::uint32_t, std::string_view) override { return {}; }
    std::optional<NetEaseTrack> read_track(std::uint32_t, std::string_view) override {
        ++track_reads;
        return track;
    }
    bool ipc_capable() const override { return false; }
    std::optional<IpcMapping> send_ipc(std::uint32_t, std::string_view) override {
        return std::nullopt;
    }
};

// The counters and the hold are atomic because the loop tests poll them while the worker thread
// changes them. The plain members that steer the fake are set before that thread starts.
class FakeRoutes final : public PlayerRoutes {
  public:
    std::atomic<int> runs{0};
    std::atomic<int> upkeeps{0};
    std::atomic<int> releases{0};
    std::atomic<bool> held{false};
    std::optional<Instant> release_at;  // upkeep lets the hold go from then on
    PlayerCommand last;
    // Differs from the confirmed outcome of an accepted session call, so the outcome alone shows
    // which way a command went.
    CommandOutcome answer = CommandOutcome::unconfirmed;
    bool hold_after_run = false;

    CommandOutcome run(const PlayerCommand& command, MusicClient&) override {
        ++runs;
        last = command;
        // Imitates a route that leaves something to be kept up after the command has been
        // answered.
        if (hold_after_run) {
            held = true;
        }
        return answer;
    }
    bool holding() const override { return held; }
    // Counts the round first and may then end the hold, so the round that ends it is included in
    // the count.
    void upkeep(Instant now) override {
        ++upkeeps;
        if (release_at && now >= *release_at) {
            held = false;
        }
    }
    // Counted apart from a hold that runs out in upkeep, so a test can tell a forced release from
    // a natural end.
    void release() override {
        ++releases;
        held = false;
    }
};

constexpr char kClientExe[] = R"(C:\Program Files\NetEase\CloudMusic\cloudmusic.exe)";
constexpr std::uint32_t kClientPid = 4242;

SessionControls all_controls() {
    return {true, true, true, true, true};
}

// A session of an app that is not the client, with everything readable and every control enabled.
// Tests switch off the one part they are about.
FakeSession other_session(PlaybackState state) {
    FakeSession s;
    s.app_id = "Spotify.exe";
    s.playback = state;
    s.props = SessionProperties{"Other song", "Other artist", {}};
    s.thumbnail_size = 3;
    s.controls = all_controls();
    return s;
}

// Same thumbnail and controls as the other app's session, but with the client's app id and its own
// title, so the two can be told apart in a reply.
FakeSession netease_session(PlaybackState state) {
    FakeSession s = other_session(state);
    s.app_id = "cloudmusic.exe";
    s.props = SessionProperties{"Session song", "Session artist", {}};
    return s;
}

NetEaseTrack client_track(PlaybackState state) {
    NetEaseTrack t;
    // classify looks for exactly this title to recognise a reply built from the track; changing it
    // here alone would make such replies count as session data.
    t.title = "Track song";
    t.artists = "Track artist";
    t.cover = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{7});
    t.track_id = 99;
    t.playing = state;
    return t;
}

// The context refers to the members beside it and its lambda captures this, so a Rig has to stay
// where it was built; a copy's context would still point into the first one.
struct Rig {
    FakeBackend backend;
    FakeClient client;
    FakeRoutes routes;
    ManualClock clock;
    std::optional<std::string> exe_path = std::string(kClientExe);
    // The path is read when the lambda is called, so a test can change or reset exe_path after the
    // Rig exists.
    MediaWorkerContext context{backend, client, &routes, [this](std::uint32_t) { return exe_path; },
                               clock,   {}};
};

// --- the answer to a state query ------------------------------------------------------------

enum class Answer {
    nothing,
    without_media,
    session_report,
    client_from_session,
    client_from_track
};

// Reduces a reply to where its data came from. A source app id marks a session report; without
// one, the title decides between the client's track and the client's session. Only the two replies
// to a state query may be passed in, as std::get throws on any other.
Answer classify(const MediaReply& reply) {
    if (std::holds_alternative<NothingReply>(reply)) {
        return Answer::nothing;
    }
    const auto& state = std::get<StateReply>(reply);
    if (!state.media) {
        return Answer::without_media;
    }
    if (state.source_app_id) {
        return Answer::session_report;
    }
    return state.media->title == "Track song" ? Answer::client_from_track
                                              : Answer::client_from_session;
}

// Each row gives the inputs and the expected source. Another app that plays beats even a playing
// track, whereas a paused one gives way only to a track that plays. An unknown path keeps the
// track out of the answer, and a session that belongs to the client is then reported with the
// session's own title.
TEST(MediaStateQuery, AnswersFromTheSessionTheTrackAndTheProcessPath) {
    using PS = PlaybackState;
    // Other and netease differ in app id and title only, so a row isolates the effect of whose
    // session it is.
    enum class Kind { none, other, netease };
    const struct Case {
        const char* name;
        Kind session;
        PS session_state;
        std::uint32_t pid;
        bool path_known;
        std::optional<PS> track;  // none: no track
        Answer answer;
        PS playback;
    } cases[] = {
        {"no process, no session", Kind::none, PS::unknown, 0, true, std::nullopt, Answer::nothing,
         PS::unknown},
        {"no process, a session", Kind::other, PS::paused, 0, true, std::nullopt,
         Answer::session_report, PS::paused},
        {"no process, the client's session is still a session", Kind::netease, PS::playing, 0, true,
         std::nullopt, Answer::session_report, PS::playing},
        {"another app plays", Kind::other, PS::playing, kClientPid, true, PS::playing,
         Answer::session_report, PS::playing},
        {"path unknown, another app paused", Kind::other, PS::paused, kClientPid, false,
         PS::playing, Answer::session_report, PS::paused},
        {"path unknown, the client's session", Kind::netease, PS::paused, kClientPid, false,
         PS::playing, Answer::client_from_session, PS::paused},
        {"path unknown, no session", Kind::none, PS::unknown, kClientPid, false, PS::playing,
         Answer::without_media, PS::unknown},
        {"another app paused, the track plays", Kind::other, PS::paused, kClientPid, true,
         PS::playing, Answer::client_from_track, PS::playing},
        {"another app paused, the track paused", Kind::other, PS::paused, kClientPid, true,
         PS::paused, Answer::session_report, PS::paused},
        {"another app paused, no track", Kind::other, PS::paused, kClientPid, true, std::nullopt,
         Answer::session_report, PS::paused},
        {"the client's session and a paused track", Kind::netease, PS::playing, kClientPid, true,
         PS::paused, Answer::client_from_track, PS::paused},
        {"the track's state unknown takes the session's", Kind::netease, PS::paused, kClientPid,
         true, PS::unknown, Answer::client_from_track, PS::paused},
        {"the client's session without a track", Kind::netease, PS::playing, kClientPid, true,
         std::nullopt, Answer::client_from_session, PS::playing},
        {"no session, a track", Kind::none, PS::unknown, kClientPid, true, PS::playing,
         Answer::client_from_track, PS::playing},
        {"no session, a track of unknown state stays unknown", Kind::none, PS::unknown, kClientPid,
         true, PS::unknown, Answer::client_from_track, PS::unknown},
        {"no session, no track", Kind::none, PS::unknown, kClientPid, true, std::nullopt,
         Answer::without_media, PS::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        SessionRef session;
        if (c.session != Kind::none) {
            session = rig.backend.add(c.session == Kind::netease ? netease_session(c.session_state)
                                                                 : other_session(c.session_state));
        }
        // The pid stays set here, which separates a process whose path is unknown from having no
        // process at all.
        if (!c.path_known) {
            rig.exe_path.reset();
        }
        if (c.track) {
            rig.client.track = client_track(*c.track);
        }
        const MediaReply reply = answer_state_query(rig.context, c.pid);
        EXPECT_EQ(classify(reply), c.answer);
        // A NothingReply has no fields to check, so only state replies go further.
        if (const auto* state = std::get_if<StateReply>(&reply)) {
            EXPECT_EQ(state->playback, c.playback);
            EXPECT_EQ(state->process_id, c.pid);
            // Only a session report hands the session over for later commands.
            EXPECT_EQ(state->session != nullptr, c.answer == Answer::session_report);
            if (c.answer == Answer::session_report) {
                // Compares the reference itself, not the content, so an equal-looking session
                // would not pass.
                EXPECT_EQ(state->session, session);
                EXPECT_EQ(*state->source_app_id, *rig.backend.of(session).app_id);
            }
            if (state->media) {
                // The cover pointer must be set whenever there is media, even if the cover holds
                // no bytes, so that readers can dereference it.
                ASSERT_TRUE(state->media->cover);
            }
        }
    }
}

// A playing session beats a paused one, and within the same state the current session comes before
// the listed ones, which are taken in list order. In the second row the current session and entry
// 0 are paused while 1 and 2 play, so entry 1 is chosen.
TEST(MediaStateQuery, ChoosesSessionsPlayingFirstThenPausedCurrentFirst) {
    using PS = PlaybackState;
    const struct Case {
        const char* name;
        std::optional<PS> current;  // none: no current session
        std::vector<PS> listed;
        int chosen;  // -1: the current session, -2: none, else index into the list
    } cases[] = {
        {"a playing current session", PS::playing, {PS::playing}, -1},
        {"the first playing listed session beats a paused current one",
         PS::paused,
         {PS::paused, PS::playing, PS::playing},
         1},
        {"a paused current session beats paused listed ones", PS::paused, {PS::paused}, -1},
        {"the first paused listed session", PS::unknown, {PS::unknown, PS::paused, PS::paused}, 1},
        {"no current, the first paused", std::nullopt, {PS::paused, PS::paused}, 0},
        {"nothing playing or paused", PS::unknown, {PS::unknown}, -2},
        {"no sessions at all", std::nullopt, {}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        std::vector<SessionRef> listed;
        for (std::size_t i = 0; i < c.listed.size(); ++i) {
            FakeSession s = other_session(c.listed[i]);
            // Distinct app ids make the sessions differ in more than their address.
            s.app_id = "app" + std::to_string(i);
            listed.push_back(rig.backend.add(s));
        }
        if (c.current) {
            FakeSession s = other_session(*c.current);
            s.app_id = "current";
            // Left out of the list, so that choosing it proves the current session was asked for
            // separately.
            rig.backend.current = rig.backend.add(s, false);
        }
        // With process id 0 the client plays no part, and the reply shows the choice of session
        // alone.
        const MediaReply reply = answer_state_query(rig.context, 0);
        if (c.chosen == -2) {
            EXPECT_TRUE(std::holds_alternative<NothingReply>(reply));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<StateReply>(reply));
        // The negative markers are resolved first, so only real positions index the list; -2 has
        // already left the loop body.
        const SessionRef want = c.chosen == -1 ? rig.backend.current : listed[c.chosen];
        EXPECT_EQ(std::get<StateReply>(reply).session, want);
    }
}

// Even a playing session is passed over if its app id cannot be read, and the same goes for a
// session behind a manager that fails.
TEST(MediaStateQuery, ASessionWithoutAReadableAppIdOrManagerCountsAsNone) {
    Rig rig;
    FakeSession unreadable = other_session(PlaybackState::playing);
    unreadable.app_id.reset();
    rig.backend.add(unreadable);
    EXPECT_TRUE(std::holds_alternative<NothingReply>(answer_state_query(rig.context, 0)));

    Rig down;
    down.backend.add(other_session(PlaybackState::playing));
    down.backend.manager_works = false;
    EXPECT_TRUE(std::holds_alternative<NothingReply>(answer_state_query(down.context, 0)));
    // A failed request is made again on the next need.
    EXPECT_TRUE(std::holds_alternative<NothingReply>(answer_state_query(down.context, 0)));
    // Two queries made two requests, so a failure is not remembered and the third query succeeds
    // once the manager works.
    EXPECT_EQ(down.backend.manager_requests, 2);
    down.backend.manager_works = true;
    EXPECT_TRUE(std::holds_alternative<StateReply>(answer_state_query(down.context, 0)));
}

TEST(MediaStateQuery, TheClientIsRecognisedByItsOwnExecutablePath) {
    // A client started from a renamed copy reports its session under its full path.
    Rig rig;
    rig.exe_path = R"(D:\Apps\Music\netease_player.exe)";
    FakeSession s = netease_session(PlaybackState::playing);
    // The file name is not one of the client's known names, so only the comparison with the whole
    // path can match, and that comparison ignores case.
    s.app_id = R"(d:\apps\music\NETEASE_PLAYER.EXE)";
    rig.backend.add(s);
    EXPECT_EQ(classify(answer_state_query(rig.context, kClientPid)), Answer::client_from_session);
}

// --- app ids, sessions of the client ---------------------------------------------------------

TEST(NetEaseAppId, MatchesNamesPathsAndTheGivenExecutable) {
    // Without an executable, the last path component decides, ignoring case and an .exe ending.
    // The name must match as a whole: cloudmusic.exe does, cloudmusic2 and cloudmusic.exe.bak do
    // not. A given executable adds a comparison of full paths.
    const struct {
        const char* app_id;
        std::optional<std::string_view> exe;
        bool match;
    } cases[] = {
        {"cloudmusic", std::nullopt, true},
        {"CLOUDMUSIC", std::nullopt, true},
        {"netease.cloudmusic", std::nullopt, true},
        {R"(C:\x\CloudMusic.EXE)", std::nullopt, true},
        {"cloudmusic.exe", std::nullopt, true},
        {"cloudmusic2", std::nullopt, false},
        {R"(C:\x\cloudmusic.exe.bak)", std::nullopt, false},
        {"Spotify.exe", std::nullopt, false},
        {R"(C:\Music\player.exe)", R"(c:\music\PLAYER.exe)", true},
        {R"(C:\Music\player.exe)", R"(C:\Music\other.exe)", false},
        {"", std::string_view(""), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_netease_app_id(c.app_id, c.exe), c.match) << c.app_id;
    }
}

// The index is a cursor that the function moves past what it has looked at. Starting at 0 it skips
// the other app and the unreadable id and returns entry 2, then skips the null entry and returns
// entry 4, then runs to the end at 5 and returns null.
TEST(NetEaseAppId, NextSessionSkipsOthersAndUnreadableIds) {
    FakeBackend backend;
    FakeSession unreadable = netease_session(PlaybackState::playing);
    unreadable.app_id.reset();
    const std::vector<SessionRef> list = {
        backend.add(other_session(PlaybackState::playing)), backend.add(unreadable),
        backend.add(netease_session(PlaybackState::paused)), nullptr,
        backend.add(netease_session(PlaybackState::paused))};
    std::size_t index = 0;
    EXPECT_EQ(next_netease_session(backend, list, index, std::nullopt), list[2]);
    EXPECT_EQ(next_netease_session(backend, list, index, std::nullopt), list[4]);
    EXPECT_EQ(next_netease_session(backend, list, index, std::nullopt), nullptr);
    EXPECT_EQ(index, list.size());
}

// --- session commands ------------------------------------------------------------------------

TEST(SessionCommand, PicksTheCallFromTheCapabilities) {
    using C = SessionCall;
    const SessionControls none{false, false, false, false, false};
    // Nothing is filled in, which stands for capabilities that could not be read, as opposed to
    // those known to be disabled.
    const SessionControls unreadable{};
    const SessionControls toggle_only{false, false, false, false, true};
    const SessionControls play_unreadable{true, true, true, std::nullopt, true};
    // A capability that is disabled or unreadable counts as not available. Play and pause then
    // fall back to the toggle if that is enabled, while previous and next have no substitute and
    // give no call.
    const struct {
        const char* name;
        MediaCommand command;
        bool was_playing;
        SessionControls controls;
        std::optional<C> call;
    } cases[] = {
        {"previous", MediaCommand::previous, false, all_controls(), C::skip_previous},
        {"next", MediaCommand::next, true, all_controls(), C::skip_next},
        {"previous disabled", MediaCommand::previous, false, toggle_only, std::nullopt},
        {"next unreadable", MediaCommand::next, false, unreadable, std::nullopt},
        {"playing pauses", MediaCommand::play_pause, true, all_controls(), C::pause},
        {"paused plays", MediaCommand::play_pause, false, all_controls(), C::play},
        {"pause disabled toggles", MediaCommand::play_pause, true, toggle_only,
         C::toggle_play_pause},
        {"play unreadable toggles", MediaCommand::play_pause, false, play_unreadable,
         C::toggle_play_pause},
        {"nothing enabled", MediaCommand::play_pause, false, none, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_session_call(c.command, c.was_playing, c.controls), c.call) << c.name;
    }
}

// The choice of call is made from the capabilities before calling, so a refusal is final and is
// handed straight to the caller.
TEST(SessionCommand, AnswersWhatTheSessionSaidAndNeverTriesAgain) {
    FakeBackend backend;
    FakeSession refusing = netease_session(PlaybackState::playing);
    refusing.call_answer = false;
    const SessionRef session = backend.add(refusing);
    EXPECT_FALSE(send_session_command(backend, session, MediaCommand::play_pause, true));
    ASSERT_EQ(backend.calls.size(), 1u);  // a refused pause does not go on to the toggle
    EXPECT_EQ(backend.calls[0].second, SessionCall::pause);

    FakeSession no_info = netease_session(PlaybackState::playing);
    // Without control information nothing can be chosen, so the command is refused before any
    // call; the count below stays at 1.
    no_info.controls.reset();
    EXPECT_FALSE(send_session_command(backend, backend.add(no_info), MediaCommand::next, false));
    EXPECT_EQ(backend.calls.size(), 1u);
    EXPECT_EQ(playback_state_from_status(4), PlaybackState::playing);
    EXPECT_EQ(playback_state_from_status(5), PlaybackState::paused);
    // Values on either side of the two known ones, and a negative one, have to map to unknown
    // instead of to a neighbouring state.
    for (int status : {0, 1, 2, 3, 6, -1}) {
        EXPECT_EQ(playback_state_from_status(status), PlaybackState::unknown) << status;
    }
}

// A session carried by the request settles the matter: its refusal fails the command, though a
// process id is given as well.
TEST(MediaCommandRoute, ACarriedSessionIsTheOnlyRoute) {
    Rig rig;
    FakeSession failing = other_session(PlaybackState::playing);
    failing.call_answer = false;
    CommandRequest request;
    request.command = MediaCommand::next;
    request.session = rig.backend.add(failing);
    request.process_id = kClientPid;
    // A willing session of the client is on offer, so the single recorded call shows that it was
    // not tried in place of the refusing one.
    rig.backend.add(netease_session(PlaybackState::playing));
    EXPECT_EQ(run_media_command(rig.context, request), CommandOutcome::failed);
    EXPECT_EQ(rig.routes.runs, 0);
    EXPECT_EQ(rig.backend.calls.size(), 1u);

    rig.backend.of(request.session).call_answer = true;
    EXPECT_EQ(run_media_command(rig.context, request), CommandOutcome::confirmed);
}

// Without a carried session, exactly one session of the client is used. With none, with two, with
// a refusal or without a manager, the command goes on to the routes and their answer becomes the
// outcome.
TEST(MediaCommandRoute, OneClientSessionFirstThenThePlayerRoutes) {
    const struct Case {
        const char* name;
        int client_sessions;
        bool session_answer;
        bool manager_works;
        bool reaches_routes;
        CommandOutcome outcome;
    } cases[] = {
        {"one session carries it out", 1, true, true, false, CommandOutcome::confirmed},
        {"one session refuses", 1, false, true, true, CommandOutcome::unconfirmed},
        {"two sessions: no telling which", 2, true, true, true, CommandOutcome::unconfirmed},
        {"no session", 0, true, true, true, CommandOutcome::unconfirmed},
        {"no manager", 1, true, false, true, CommandOutcome::unconfirmed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.backend.manager_works = c.manager_works;
        // Another app is playing in every row, and the loop over the calls checks that the command
        // did not go to it.
        rig.backend.add(other_session(PlaybackState::playing));
        for (int i = 0; i < c.client_sessions; ++i) {
            FakeSession s = netease_session(PlaybackState::playing);
            s.call_answer = c.session_answer;
            rig.backend.add(s);
        }
        CommandRequest request;
        request.command = MediaCommand::play_pause;
        request.was_playing = true;
        request.process_id = kClientPid;
        request.player_window = 0x1234;
        EXPECT_EQ(run_media_command(rig.context, request), c.outcome);
        EXPECT_EQ(rig.routes.runs, c.reaches_routes ? 1 : 0);
        for (const auto& [session, call] : rig.backend.calls) {
            EXPECT_NE(rig.backend.of(session).app_id, "Spotify.exe");
        }
        // The request must arrive at the routes unchanged, together with the path looked up from
        // the process id.
        if (c.reaches_routes) {
            EXPECT_EQ(rig.routes.last.command, MediaCommand::play_pause);
            EXPECT_TRUE(rig.routes.last.was_playing);
            EXPECT_EQ(rig.routes.last.process_id, kClientPid);
            EXPECT_EQ(rig.routes.last.player_window, 0x1234u);
            EXPECT_EQ(rig.routes.last.exe_path, kClientExe);
        }
    }
}

TEST(MediaCommandRoute, AnUnknownPathReachesTheRoutesEmpty) {
    Rig rig;
    rig.exe_path.reset();
    CommandRequest request;
    request.process_id = kClientPid;
    // No session is carried and none is listed, so the routes are the only way left.
    run_media_command(rig.context, request);
    ASSERT_EQ(rig.routes.runs, 1);
    EXPECT_EQ(rig.routes.last.exe_path, "");

    // The query thread has no routes: such a command fails instead of crashing.
    rig.context.routes = nullptr;
    EXPECT_EQ(run_media_command(rig.context, request), CommandOutcome::failed);
}

// --- covers ----------------------------------------------------------------------------------

TEST(SessionCover, ReadsOnlyThumbnailsUpToTheLimit) {
    // A read happens only for a size from 1 to kMaxCoverBytes; at one byte more, at zero or with
    // no size the cover stays empty without reading. A read that fails also gives an empty cover,
    // but after one attempt.
    const struct {
        std::optional<std::uint64_t> size;
        bool read_fails;
        std::size_t bytes;
    } cases[] = {
        {kMaxCoverBytes, false, kMaxCoverBytes},
        {kMaxCoverBytes + 1, false, 0},
        {1, false, 1},
        {0, false, 0},
        {std::nullopt, false, 0},
        {10, true, 0},
    };
    for (const auto& c : cases) {
        int reads = 0;
        FakeThumbnail stream(c.size, c.read_fails, reads);
        EXPECT_EQ(read_cover(stream).size(), c.bytes) << c.size.value_or(0);
        // Checks the attempts besides the result, because an empty cover alone would not show that
        // an oversized thumbnail was left unread.
        EXPECT_EQ(reads, c.size && *c.size > 0 && *c.size <= kMaxCoverBytes ? 1 : 0);
    }
}

// The playback state is not part of the cache key, so a pause keeps the cover. The reads go 1,
// still 1 after the pause, 2 for the other source and 3 for the other artist, though the title
// stays the same throughout.
TEST(SessionCover, TheCacheHoldsWhileSourceTitleAndArtistStay) {
    FakeBackend backend;
    FakeSession s = other_session(PlaybackState::playing);
    s.thumbnail_size = 5;
    const SessionRef session = backend.add(s);
    CoverCache cache;

    const SessionMedia first =
        read_session_media(backend, session, "app", PlaybackState::playing, cache);
    EXPECT_EQ(first.title, "Other song");
    EXPECT_EQ(first.artist, "Other artist");
    EXPECT_EQ(first.cover->size(), 5u);
    EXPECT_EQ(first.playback, PlaybackState::playing);
    const SessionMedia again =
        read_session_media(backend, session, "app", PlaybackState::paused, cache);
    // Compares the pointers, so this holds only if both results share one buffer.
    EXPECT_EQ(again.cover, first.cover);
    EXPECT_EQ(again.playback, PlaybackState::paused);
    EXPECT_EQ(backend.thumbnail_reads, 1);

    // Another source with the same track reads again; so does a changed artist.
    read_session_media(backend, session, "other app", PlaybackState::playing, cache);
    EXPECT_EQ(backend.thumbnail_reads, 2);
    // Changes the session in place; the next read sees the new artist under the same reference.
    backend.of(session).props->artist = "Someone else";
    read_session_media(backend, session, "other app", PlaybackState::playing, cache);
    EXPECT_EQ(backend.thumbnail_reads, 3);
}

// An empty cover is cached like any other, which keeps a thumbnail that fails from being read
// again on every query for the same track. Here two lookups make one attempt.
TEST(SessionCover, AFailedReadIsCachedEmptyAndUnreadablePropertiesLeaveTheCache) {
    FakeBackend backend;
    FakeSession s = other_session(PlaybackState::playing);
    s.thumbnail_read_fails = true;
    const SessionRef session = backend.add(s);
    CoverCache cache;
    EXPECT_TRUE(
        read_session_media(backend, session, "app", PlaybackState::playing, cache).cover->empty());
    EXPECT_TRUE(
        read_session_media(backend, session, "app", PlaybackState::playing, cache).cover->empty());
    EXPECT_EQ(backend.thumbnail_reads, 1);

    // With the properties gone there is no title or artist to compare, so the result is blank
    // while the entry for the last readable track stays as it was.
    backend.of(session).props.reset();
    const SessionMedia blank =
        read_session_media(backend, session, "app", PlaybackState::playing, cache);
    EXPECT_EQ(blank.title, "");
    EXPECT_TRUE(blank.cover->empty());
    // Has to stop the test on failure, since the next line reads through the entry.
    ASSERT_TRUE(cache.entry);
    EXPECT_EQ(cache.entry->title, "Other song");
}

// --- the worker loop -------------------------------------------------------------------------

// Runs the worker on its own thread over real channels.
struct LoopRig : Rig {
    std::pair<MediaWorkerPool, MediaWorkerEnds> channels = make_media_channels();
    // A short name for the test's side; the worker's side is the second half of the pair and is
    // used by the thread.
    MediaWorkerPool& pool = channels.first;
    // A std::thread that is still joinable ends the program when destroyed, so each test has to
    // join it before the rig goes away.
    std::thread thread;

    // Call this after the fakes are set up: starting the thread makes those earlier writes visible
    // to it, and the plain members have no other protection.
    void start() {
        thread = std::thread([this] {
            media_command_worker(channels.second.commands, channels.second.replies, context);
        });
    }
    MediaReply next_reply() {
        MediaReply reply;
        // The time limit turns a worker that does not answer into a failed check instead of a
        // hang; the default reply is returned in that case.
        EXPECT_EQ(pool.replies.recv_for(reply, 10s), RecvStatus::Value);
        return reply;
    }
    void close_and_join() {
        // Closing the request channel is what tells the worker to end. Joining first would wait on
        // a worker that is itself waiting for requests.
        pool.commands.reset();
        thread.join();
    }
};

TEST(MediaWorkerLoop, AnswersQueriesAndCommandsInOrder) {
    LoopRig rig;
    const SessionRef session = rig.backend.add(other_session(PlaybackState::playing));
    rig.start();
    // Both requests are sent before any reply is read, so the replies show that the worker keeps
    // their order.
    ASSERT_TRUE(rig.pool.commands.send(StateQuery{0}));
    CommandRequest command;
    command.session = session;
    command.command = MediaCommand::next;
    ASSERT_TRUE(rig.pool.commands.send(command));

    const MediaReply state = rig.next_reply();
    ASSERT_TRUE(std::holds_alternative<StateReply>(state));
    EXPECT_EQ(std::get<StateReply>(state).session, session);
    const MediaReply done = rig.next_reply();
    ASSERT_TRUE(std::holds_alternative<CommandDone>(done));
    EXPECT_EQ(std::get<CommandDone>(done).session, session);  // handed back
    EXPECT_EQ(std::get<CommandDone>(done).outcome, CommandOutcome::confirmed);
    rig.close_and_join();
    // Nothing was held, so closing the channel must not call release.
    EXPECT_EQ(rig.routes.releases, 0);
}

TEST(MediaWorkerLoop, KeepsAHoldUpUntilItEndsAndReleasesItWhenClosed) {
    LoopRig rig;
    rig.routes.hold_after_run = true;
    rig.start();
    CommandRequest command;
    // With no session carried or listed, the command goes to the routes, which then begin to hold.
    command.process_id = kClientPid;
    ASSERT_TRUE(rig.pool.commands.send(command));
    const MediaReply done = rig.next_reply();
    EXPECT_EQ(std::get<CommandDone>(done).outcome, CommandOutcome::unconfirmed);

    // While held, the loop keeps waking for the upkeep without any request.
    for (int waited = 0; rig.routes.upkeeps < 5 && waited < 1000; ++waited) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(rig.routes.upkeeps, 5);
    // Requests are still served between the upkeep rounds.
    ASSERT_TRUE(rig.pool.commands.send(StateQuery{0}));
    // No sessions exist and the process id is 0, so the right answer to this query is that there
    // is nothing.
    EXPECT_TRUE(std::holds_alternative<NothingReply>(rig.next_reply()));
    EXPECT_TRUE(rig.routes.held);
    rig.close_and_join();
    // One release, made when the channel closed: the hold has no end time here and would otherwise
    // have gone on.
    EXPECT_EQ(rig.routes.releases, 1);
    EXPECT_FALSE(rig.routes.held);
}

// The manual clock moves only through advance, so the hold cannot run out by itself during the
// first wait, however slow the machine is.
TEST(MediaWorkerLoop, AHoldThatEndsStopsTheUpkeep) {
    LoopRig rig;
    rig.routes.hold_after_run = true;
    rig.routes.release_at = rig.clock.now() + 1s;
    rig.start();
    ASSERT_TRUE(rig.pool.commands.send(CommandRequest{}));
    rig.next_reply();
    // Polls for up to 1000 rounds of 5 ms, about five seconds, and leaves the loop as soon as the
    // worker has made two rounds.
    for (int waited = 0; rig.routes.upkeeps < 2 && waited < 1000; ++waited) {
        std::this_thread::sleep_for(5ms);
    }
    // Two seconds pass the end time set one second ahead, so the next upkeep round lets the hold
    // go.
    rig.clock.advance(2s);
    for (int waited = 0; rig.routes.held && waited < 1000; ++waited) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(rig.routes.held);
    // Without a hold the loop sleeps on the channel: no more upkeep.
    std::this_thread::sleep_for(20ms);
    // Taken after a short pause, so that a round still under way when the hold ended is not
    // mistaken for a new one.
    const int settled = rig.routes.upkeeps;
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(rig.routes.upkeeps, settled);
    rig.close_and_join();
    // The hold ended through upkeep, so there was nothing left to release on closing.
    EXPECT_EQ(rig.routes.releases, 0);
}

// A reply that cannot be delivered ends the loop just as a closed request channel does, and a hold
// must be released on this way out too.
TEST(MediaWorkerLoop, EndsWhenNobodyTakesTheRepliesAndGivesTheWindowBack) {
    LoopRig rig;
    rig.routes.hold_after_run = true;
    rig.start();
    // Dropped before the command is sent, so the worker's first reply already has no receiver.
    rig.pool.replies.reset();
    ASSERT_TRUE(rig.pool.commands.send(CommandRequest{}));
    rig.thread.join();  // ends although its request channel is still open
    // The command is carried out before its reply fails, and no further one is taken.
    EXPECT_EQ(rig.routes.runs, 1);
    EXPECT_EQ(rig.routes.releases, 1);
}

}  // namespace
}  // namespace vellora::media_control
