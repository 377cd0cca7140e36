/*
 * Checks the decisions behind holding the player's window as plain functions of facts and numbers,
 * without creating a window. They follow the course of a hold: whether to cloak, what to record on
 * the window, when it has settled after the release and where it goes in the z-order. A last table
 * decides which path may be started. The wait runs on a ManualClock, which makes the time slept
 * exact.
 */
#include "media_control/player_hold.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vellora::media_control {
namespace {

TEST(PlayerHold, OnlyTheVisibleRestoredForegroundWindowGoesWithoutACloak) {
    EXPECT_FALSE(hold_needs_cloak(true, true, false));
    EXPECT_TRUE(hold_needs_cloak(true, true, true));
    EXPECT_TRUE(hold_needs_cloak(false, true, false));
    EXPECT_TRUE(hold_needs_cloak(true, false, false));
}

// The packed value must not be zero, even for the number 0, since zero is also what reading an
// absent window property gives. Unpacking refuses a value without the presence mark and one with a
// stray bit, here bit 40.
TEST(PlayerHold, TheRecordOnTheWindowComesBackAsWrittenAndNothingElseIsTakenForOne) {
    for (const PlayerHoldRecord r :
         {PlayerHoldRecord{false, false, 1}, PlayerHoldRecord{true, false, 0xFFFFFFFFu},
          PlayerHoldRecord{false, true, 4242}, PlayerHoldRecord{true, true, 0}}) {
        const auto packed = pack_hold_record(r);
        EXPECT_NE(packed, 0u);
        EXPECT_EQ(unpack_hold_record(packed), r);
    }
    EXPECT_EQ(unpack_hold_record(0), std::nullopt);
    EXPECT_EQ(unpack_hold_record(4242), std::nullopt);  // no presence mark
    EXPECT_EQ(unpack_hold_record(pack_hold_record({}) | (std::uint64_t{1} << 40)), std::nullopt);
}

// A window that was visible and minimised must be both again, and one that was hidden must stay
// hidden. The foreground on the player spoils either case.
TEST(PlayerHold, SettledMeansTheOldVisibilityAndNoForegroundForThePlayer) {
    struct Row {
        SettleFacts facts;
        bool settled;
    };
    const Row rows[] = {
        {{true, false, true, false, false}, true},
        {{true, true, true, true, false}, true},
        {{true, true, true, false, false}, false},  // shown restored instead of minimised
        {{true, false, false, false, false}, false},
        {{true, false, true, false, true}, false},  // took the foreground
        {{false, false, false, false, false}, true},
        {{false, false, true, false, false}, false},
        {{false, false, false, false, true}, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(is_settled(r.facts), r.settled)
            << r.facts.was_visible << r.facts.was_minimised << r.facts.visible << r.facts.minimised
            << r.facts.player_has_foreground;
    }
}

// An unsettled round starts the count again: 1, 0, 1, 0, 1, 1 takes six rounds with five waits of
// 15 ms, 75 ms in all. Without success the wait gives up after 20 rounds, 19 waits or 285 ms, and
// still returns true, since kept tells just that the window stayed with its process.
TEST(PlayerHold, TheWaitEndsAfterTwoSettledRoundsInARow) {
    struct Row {
        std::vector<int> rounds;  // 1 settled, 0 not, -1 the window left the process
        std::size_t used;
        bool kept;
        int slept_ms;
    };
    const std::vector<Row> rows = {
        {{1, 1}, 2, true, 15},
        {{1, 0, 1, 0, 1, 1}, 6, true, 75},
        {std::vector<int>(30, 0), 20, true, 285},
        {std::vector<int>(30, 1), 2, true, 15},
        {{1, -1, 1, 1}, 2, false, 15},
        {{-1}, 1, false, 0},
    };
    for (const Row& r : rows) {
        ManualClock clock;
        const Instant start = clock.now();
        std::size_t used = 0;
        const bool kept = wait_until_settled(clock, [&]() -> std::optional<bool> {
            const int v = r.rounds.at(used++);
            if (v < 0) {
                return std::nullopt;
            }
            return v == 1;
        });
        EXPECT_EQ(used, r.used);
        EXPECT_EQ(kept, r.kept);
        EXPECT_EQ(clock.now() - start, std::chrono::milliseconds(r.slept_ms));
    }
}

TEST(PlayerHold, GoesBackBelowTheWindowThatWasAboveItOrElseTheOldForeground) {
    struct Row {
        AnchorFacts facts;
        ZOrderAnchor anchor;
    };
    // The flags are positional. With the fourth false, the first row's answer falls back to
    // foreground; from there the seventh false or the eighth true leaves none. The fifth true
    // gives none even where previous was possible.
    const Row rows[] = {
        {{true, false, true, true, false, true, true, false}, ZOrderAnchor::previous},
        {{true, false, true, false, false, true, true, false}, ZOrderAnchor::foreground},
        {{true, false, false, false, false, true, true, false}, ZOrderAnchor::foreground},
        {{true, false, false, false, false, true, false, false}, ZOrderAnchor::none},
        {{true, false, false, false, false, true, true, true}, ZOrderAnchor::none},
        {{true, false, true, true, true, true, true, false}, ZOrderAnchor::none},
        {{true, true, true, true, false, true, true, false}, ZOrderAnchor::none},    // minimised
        {{false, false, true, true, false, true, true, false}, ZOrderAnchor::none},  // hidden
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(choose_zorder_anchor(rows[i].facts), rows[i].anchor) << "row " << i;
    }
}

TEST(PlayerHold, TheCommandLineStartsOnlyTheClientsOwnImage) {
    struct Row {
        const char* exe;
        const char* image;
        bool ok;
    };
    const Row rows[] = {
        {R"(C:\Program Files\NetEase\CloudMusic\cloudmusic.exe)",
         R"(C:\Program Files\NetEase\CloudMusic\cloudmusic.exe)", true},
        {R"(C:\Program Files\NetEase\CloudMusic\cloudmusic.exe)",
         R"(c:\program files\netease\cloudmusic\CloudMusic.EXE)", true},
        {R"(C:\网易云\cloudmusic.exe)", R"(\\?\C:\网易云\cloudmusic.exe)", true},
        {R"(C:\Music\cloudmusic.exe)", R"(C:\Other\cloudmusic.exe)", false},
        {R"(C:\Music\evil.exe)", R"(C:\Music\evil.exe)", false},
        {R"(C:\Music\cloudmusic.exe)", "", false},
        {"cloudmusic.exe", "cloudmusic.exe", false},  // no folder to start it in
    };
    for (const Row& r : rows) {
        EXPECT_EQ(launch_path_matches_image(r.exe, r.image), r.ok) << r.exe << " / " << r.image;
    }
}

}  // namespace
}  // namespace vellora::media_control
