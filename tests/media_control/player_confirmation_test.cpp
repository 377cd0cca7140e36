#include "media_control/player_confirmation.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vellora::media_control {
namespace {

using std::chrono::milliseconds;

// From `at` milliseconds after the launch on, reads give `sample` (and the window `title`).
struct Step {
    int at = 0;
    NetEaseSample sample;
    std::u16string title = u"歌 A";
};

NetEaseSample valid(std::uint64_t track, double position) {
    return NetEaseSample{true, track, position};
}
const NetEaseSample kNone{};

struct Case {
    const char* name;
    MediaCommand command;
    bool was_playing;
    NetEaseSample before;
    std::vector<Step> steps;
    CommandOutcome outcome;
    int deadline_ms;  // where the confirmation deadline ended up, after the launch
};

// A playing track, as the client reports it: the position moves on by 0.1 s every 100 ms up to
// `until_ms` and stays there after.
std::vector<Step> playing(std::uint64_t track, double from, int until_ms) {
    std::vector<Step> steps;
    for (int at = 0; at <= until_ms; at += 100) {
        steps.push_back({at, valid(track, from + at / 1000.0)});
    }
    return steps;
}

class LaunchConfirmationTable : public ::testing::TestWithParam<Case> {};

TEST_P(LaunchConfirmationTable, DecidesFromTheSamplesAndShortensTheWaitOnceSeen) {
    const Case& c = GetParam();
    ManualClock clock;
    const Instant start = clock.now();
    LaunchConfirmation confirmation(c.command, c.was_playing, c.before, start);
    confirmation.set_title_before(u"歌 A");
    auto current = [&]() -> const Step* {
        const auto elapsed = clock.now() - start;
        const Step* found = nullptr;
        for (const Step& s : c.steps) {
            if (milliseconds(s.at) <= elapsed) {
                found = &s;
            }
        }
        return found;
    };
    int upkeeps = 0;
    int reads = 0;
    ConfirmationProbe probe;
    probe.upkeep = [&] { ++upkeeps; };
    probe.read_sample = [&] {
        ++reads;
        const Step* s = current();
        return s ? s->sample : kNone;
    };
    probe.read_title = [&] {
        const Step* s = current();
        return s ? s->title : std::u16string(u"歌 A");
    };
    EXPECT_EQ(run_confirmation(confirmation, clock, probe), c.outcome);
    EXPECT_EQ(confirmation.deadline() - start, milliseconds(c.deadline_ms));
    EXPECT_GE(clock.now(), confirmation.deadline());
    EXPECT_LT(clock.now(), confirmation.deadline() + milliseconds(15));
    // The window is kept out of sight on every round.
    EXPECT_EQ(upkeeps, reads);
}

const CommandOutcome kConfirmed = CommandOutcome::confirmed;
const CommandOutcome kFailed = CommandOutcome::failed;
const CommandOutcome kUnconfirmed = CommandOutcome::unconfirmed;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rounds, LaunchConfirmationTable,
    ::testing::Values(
        // Track changes. An early sighting still waits until 340 ms after the launch; a late one
        // waits 140 ms more.
        Case{"NextEarly", MediaCommand::next, true, valid(1, 10), {{0, valid(1, 10)}, {100, valid(2, 0)}}, kConfirmed, 340},
        Case{"NextLate", MediaCommand::next, true, valid(1, 10), {{0, valid(1, 10)}, {600, valid(2, 0)}}, kConfirmed, 740},
        Case{"NextUnchanged", MediaCommand::next, true, valid(1, 10), playing(1, 10, 1500), kFailed, 1400},
        Case{"NextNoSamplesAfter", MediaCommand::next, true, valid(1, 10), {{0, kNone}}, kFailed, 1400},
        Case{"PreviousSmallRewind", MediaCommand::previous, true, valid(1, 10), {{0, valid(1, 9.8)}}, kFailed, 1400},
        Case{"PreviousRestart", MediaCommand::previous, true, valid(1, 10), {{0, valid(1, 10)}, {450, valid(1, 0.1)}}, kConfirmed, 590},
        Case{"PreviousOtherTrack", MediaCommand::previous, true, valid(1, 10), {{0, valid(7, 200)}}, kConfirmed, 340},
        // Pause: still for 230 ms from the reference; movement moves the reference on.
        Case{"PauseStillAtOnce", MediaCommand::play_pause, true, valid(1, 10), {{0, valid(1, 10.02)}}, kConfirmed, 380},
        Case{"PauseNeverStops", MediaCommand::play_pause, true, valid(1, 10), playing(1, 10, 1500), kFailed, 1400},
        Case{"PauseStopsLate", MediaCommand::play_pause, true, valid(1, 10), playing(1, 10, 600), kConfirmed, 980},
        Case{"PauseOnNewTrack", MediaCommand::play_pause, true, valid(1, 10), {{0, valid(1, 10)}, {100, valid(2, 0)}}, kConfirmed, 485},
        // Resume: movement of 0.06 s or more from the reference.
        Case{"ResumeMoves", MediaCommand::play_pause, false, valid(1, 10), {{0, valid(1, 10)}, {200, valid(1, 10.1)}}, kConfirmed, 350},
        Case{"ResumeStaysStill", MediaCommand::play_pause, false, valid(1, 10), {{0, valid(1, 10.05)}}, kFailed, 1400},
        Case{"ResumeMovesOnNewTrack", MediaCommand::play_pause, false, valid(1, 10), {{0, valid(2, 0)}, {150, valid(2, 0.2)}}, kConfirmed, 340},
        // Without a sample before the launch: play/pause judged from the first valid sample on,
        // track changes by the window title, and an unseen effect is unconfirmed.
        Case{"ResumeNoBeforeMoves", MediaCommand::play_pause, false, kNone, {{0, kNone}, {90, valid(1, 5)}, {300, valid(1, 5.1)}}, kConfirmed, 440},
        Case{"PauseNoBeforeStill", MediaCommand::play_pause, true, kNone, {{0, kNone}, {90, valid(1, 5)}}, kConfirmed, 470},
        Case{"ResumeNoSamplesAtAll", MediaCommand::play_pause, false, kNone, {{0, kNone}}, kUnconfirmed, 1400},
        Case{"NextNoBeforeTitleChanges", MediaCommand::next, true, kNone, {{0, kNone}, {500, kNone, u"歌 B"}}, kConfirmed, 650},
        Case{"PreviousNoBeforeTitleLonger", MediaCommand::previous, true, kNone, {{0, kNone}, {30, kNone, u"歌 A "}}, kConfirmed, 340},
        Case{"NextNoBeforeSameTitle", MediaCommand::next, true, kNone, {{0, valid(9, 1)}, {300, valid(10, 0)}}, kUnconfirmed, 1400},
        // A sample before the launch makes the title irrelevant.
        Case{"NextTitleIgnoredWithSamples", MediaCommand::next, true, valid(1, 10), {{0, valid(1, 10), u"歌 B"}}, kFailed, 1400}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(LaunchConfirmation, LaterSightingsDoNotMoveTheDeadline) {
    const Instant start = Instant{} + std::chrono::hours(2);
    LaunchConfirmation c(MediaCommand::next, true, valid(1, 10), start);
    c.round(start + milliseconds(600), valid(2, 0));
    ASSERT_EQ(c.deadline(), start + milliseconds(740));
    c.round(start + milliseconds(700), valid(3, 0));
    EXPECT_EQ(c.deadline(), start + milliseconds(740));
    EXPECT_EQ(c.outcome(), CommandOutcome::confirmed);
}

}  // namespace
}  // namespace vellora::media_control
