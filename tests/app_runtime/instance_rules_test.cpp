#include "app_runtime/instance_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vellora::app_runtime {
namespace {

struct FirstCase {
    const char* name;
    InstanceRequest request;
    bool end_handed_off;
    bool claim_older_build_names;
};

TEST(InstanceRules, FirstInstanceDecisions) {
    const FirstCase cases[] = {
        {"plain start", {.settings_page = 0}, false, true},
        {"page given", {.settings_page = 2}, false, true},
        {"background", {.background = true}, false, true},
        {"quit with nothing running", {.quit = true}, true, false},
        {"quit and background", {.quit = true, .background = true}, true, false},
        {"quit on a data folder", {.quit = true, .data_dir_given = true}, true, false},
        {"data folder", {.data_dir_given = true}, false, false},
        {"background on a data folder", {.background = true, .data_dir_given = true}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FirstInstancePlan plan = plan_first_instance(c.request);
        EXPECT_EQ(plan.end_handed_off, c.end_handed_off);
        EXPECT_EQ(plan.claim_older_build_names, c.claim_older_build_names);
    }
}

struct SecondCase {
    const char* name;
    InstanceRequest request;
    bool set_quit_event;
    int window_lookups;
    bool fail_when_window_missing;
    std::uintptr_t activation_wparam;
};

TEST(InstanceRules, SecondInstanceDecisions) {
    const SecondCase cases[] = {
        {"plain start asks for home", {}, false, 40, true, 0},
        {"dock page", {.settings_page = kSettingsPageDock}, false, 40, true, 1},
        {"lighting page", {.settings_page = kSettingsPageLighting}, false, 40, true, 2},
        {"widgets page", {.settings_page = kSettingsPageWidgets}, false, 40, true, 3},
        {"data folder changes nothing",
         {.settings_page = 1, .data_dir_given = true},
         false,
         40,
         true,
         1},
        // A logon start must never wait for or bring forward the running instance.
        {"background ends quietly", {.settings_page = 1, .background = true}, false, 0, false, 0},
        {"quit", {.quit = true}, true, 1, false, kActivationQuit},
        {"quit wins over a page",
         {.settings_page = 2, .quit = true},
         true,
         1,
         false,
         kActivationQuit},
        {"quit wins over background",
         {.quit = true, .background = true},
         true,
         1,
         false,
         kActivationQuit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SecondInstancePlan plan = plan_second_instance(c.request);
        EXPECT_EQ(plan.set_quit_event, c.set_quit_event);
        EXPECT_EQ(plan.window_lookups, c.window_lookups);
        EXPECT_EQ(plan.fail_when_window_missing, c.fail_when_window_missing);
        if (plan.window_lookups > 0) {
            EXPECT_EQ(plan.activation_wparam, c.activation_wparam);
        }
    }
}

// A second start pauses after every miss but the last: whatever it asks for, it gives up within
// about two seconds, and a plain start still gives a slow first instance over a second and a half
// to show its runtime window.
TEST(InstanceRules, SecondStartsGiveUpWithinAboutTwoSeconds) {
    const InstanceRequest requests[] = {
        {},
        {.settings_page = kSettingsPageWidgets},
        {.quit = true},
        {.background = true},
        {.data_dir_given = true},
        {.quit = true, .background = true},
    };
    for (const InstanceRequest& r : requests) {
        const SecondInstancePlan plan = plan_second_instance(r);
        ASSERT_GE(plan.window_lookups, 0);
        const auto longest = std::max(plan.window_lookups - 1, 0) * kRuntimeWindowLookupPause;
        EXPECT_LE(longest, std::chrono::milliseconds(2000));
        if (plan.fail_when_window_missing) {
            EXPECT_GE(longest, std::chrono::milliseconds(1500));
        }
    }
}

TEST(InstanceRules, ActivationDecoding) {
    struct Case {
        std::uintptr_t wparam;
        std::optional<ActivationRequest> expected;
    };
    const Case cases[] = {
        {0, ActivationRequest{.quit = false, .settings_page = 0}},
        {1, ActivationRequest{.quit = false, .settings_page = 1}},
        {2, ActivationRequest{.quit = false, .settings_page = 2}},
        {3, ActivationRequest{.quit = false, .settings_page = 3}},
        {~std::uintptr_t{0}, ActivationRequest{.quit = true, .settings_page = 0}},
        // Any other value, e.g. from a lower-integrity process, is ignored.
        {4, std::nullopt},
        {0x100, std::nullopt},
        {0xFFFFFFFFu, std::nullopt},  // a 32-bit -1 is not the pointer-sized one
        {~std::uintptr_t{0} - 1, std::nullopt},
        {std::uintptr_t{1} << 40, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wparam);
        EXPECT_EQ(decode_activation(c.wparam), c.expected);
    }
}

TEST(InstanceRules, SecondStartPostsWhatTheFirstAccepts) {
    for (std::uint8_t page = 0; page <= kSettingsPageWidgets; ++page) {
        for (bool quit : {false, true}) {
            const auto plan = plan_second_instance({.settings_page = page, .quit = quit});
            const auto decoded = decode_activation(plan.activation_wparam);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(decoded->quit, quit);
            if (!quit) {
                EXPECT_EQ(decoded->settings_page, page);
            }
        }
    }
}

TEST(InstanceRules, HandoffReportText) {
    EXPECT_EQ(instance_handoff_report(false), R"({"activated":true,"quit":false})");
    EXPECT_EQ(instance_handoff_report(true), R"({"activated":false,"quit":true})");
}

}  // namespace
}  // namespace vellora::app_runtime
