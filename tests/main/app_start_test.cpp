#include "main/app_start.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellora::main {
namespace {

// Records the steps in the order they ran; the claim answers as scripted.
struct StartLog {
    Result<bool> claim = true;
    std::vector<std::string> steps;

    AppStartSteps wiring() {
        AppStartSteps s;
        s.claim_instance = [this] {
            steps.push_back("claim");
            return claim;
        };
        s.recover_shell_cloaks = [this] { steps.push_back("recover"); };
        s.uncloak_taskbar = [this] { steps.push_back("uncloak taskbar"); };
        s.run = [this]() -> Result<std::string> {
            steps.push_back("run");
            return std::string("ran");
        };
        return s;
    }
};

RunOptions app_run(bool quit = false) {
    RunOptions o;
    o.app = true;
    o.quit = quit;
    return o;
}

TEST(AppStart, OnlyTheInstanceThatOwnsTheSessionRecoversTheShellAndTaskbarCloaks) {
    StartLog first;
    const auto owner = start_application(app_run(), first.wiring());
    ASSERT_TRUE(owner.ok());
    EXPECT_EQ(*owner, "ran");
    EXPECT_EQ(first.steps,
              (std::vector<std::string>{"claim", "recover", "uncloak taskbar", "run"}));

    // A second start hands its request over and must leave the running instance's live cloaks
    // of the Start menu and of the taskbar its guard reveals alone.
    struct HandOff {
        bool quit;
        const char* report;
    };
    for (const HandOff& h : {HandOff{false, R"({"activated":true,"quit":false})"},
                             HandOff{true, R"({"activated":false,"quit":true})"}}) {
        StartLog second;
        second.claim = false;
        const auto handed = start_application(app_run(h.quit), second.wiring());
        ASSERT_TRUE(handed.ok());
        EXPECT_EQ(*handed, h.report);
        EXPECT_EQ(second.steps, std::vector<std::string>{"claim"});
    }
}

TEST(AppStart, AFailedClaimNamesItsStepAndRecoversNothing) {
    StartLog failing;
    failing.claim = Error(static_cast<HResult>(0x80070005u), "Access is denied.");
    const auto r = start_application(app_run(), failing.wiring());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "checking for a running instance: Access is denied. (0x80070005)");
    EXPECT_EQ(failing.steps, std::vector<std::string>{"claim"});
}

TEST(AppStart, PreviewAndHarnessRunsNeitherClaimNorRecover) {
    RunOptions preview = app_run();
    preview.appearance_preview = true;
    RunOptions harness;
    for (const RunOptions& o : {preview, harness}) {
        StartLog log;
        EXPECT_TRUE(start_application(o, log.wiring()).ok());
        EXPECT_EQ(log.steps, std::vector<std::string>{"run"});
    }
}

}  // namespace
}  // namespace vellora::main
