/*
 * Runs paint_with_recovery on scripted answers and checks what its caller gets back. Each test
 * lists one answer per expected draw; paint() passes in two callbacks that log their names in
 * calls and return the script's results, so the log shows the order of draws and rebuilds. A lost
 * target leads to a rebuild and one more draw, while a different error goes back to the caller.
 */
#include "dock/paint_recovery.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellora::dock {
namespace {

// A frame whose draws fail as scripted, one answer per draw.
struct ScriptedFrame {
    std::vector<Result<void>> answers;
    std::vector<std::string> calls;
    Result<void> rebuild_answer;

    Result<PaintResult> paint() {
        return paint_with_recovery(
            [this]() -> Result<void> {
                calls.push_back("draw");
                // A draw beyond the script would call front() on an empty vector, so answers needs
                // an entry for each expected draw, the redraw included.
                Result<void> r = answers.front();
                answers.erase(answers.begin());
                return r;
            },
            [this]() -> Result<void> {
                calls.push_back("rebuild");
                return rebuild_answer;
            });
    }
};

const Error kLost(kRecreateTargetHResult, "The render target must be recreated.");
const Error kBroken(static_cast<HResult>(0x80004005), "Unspecified error");

TEST(PaintRecovery, ALostTargetIsRebuiltAndTheFrameDrawnAgain) {
    ScriptedFrame frame{{kLost, Result<void>{}}, {}, {}};
    const auto painted = frame.paint();
    ASSERT_TRUE(painted.ok());
    EXPECT_EQ(*painted, PaintResult::drawn);
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"draw", "rebuild", "draw"}));
}

TEST(PaintRecovery, ATargetLostAgainLeavesTheFrameOutWithoutEndingTheRun) {
    ScriptedFrame frame{{kLost, kLost}, {}, {}};
    const auto painted = frame.paint();
    ASSERT_TRUE(painted.ok());
    // The second loss comes back as a result, not an error, and no third draw is tried: the script
    // has no answer left for one.
    EXPECT_EQ(*painted, PaintResult::left_out);
}

TEST(PaintRecovery, OtherFailuresEndTheRun) {
    struct Case {
        const char* name;
        ScriptedFrame frame;
        std::vector<std::string> calls;
    };
    std::vector<Case> cases{
        {"unrecoverable draw", {{kBroken}, {}, {}}, {"draw"}},
        {"failed rebuild", {{kLost}, {}, kBroken}, {"draw", "rebuild"}},
        {"unrecoverable redraw", {{kLost, kBroken}, {}, {}}, {"draw", "rebuild", "draw"}},
    };
    for (Case& c : cases) {
        const auto painted = c.frame.paint();
        ASSERT_FALSE(painted.ok()) << c.name;
        EXPECT_EQ(painted.error().hresult(), kBroken.hresult()) << c.name;
        EXPECT_EQ(c.frame.calls, c.calls) << c.name;
    }
}

}  // namespace
}  // namespace vellora::dock
