#include "app_runtime/appbar_rules.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vellora::app_runtime {
namespace {

// Records every message and answers with scripted rectangles.
class FakeShell final : public AppBarShell {
  public:
    bool accept_registration = true;
    // Moves the queried rectangle's bottom up by this much (another bar at the bottom).
    std::int32_t reserved_by_others = 0;
    // Shifts the rectangle the shell sets (the shell may adjust the request).
    std::int32_t set_nudge = 0;
    std::vector<std::string> log;
    std::vector<PixelRect> queried;
    std::vector<PixelRect> set;

    bool register_bar() override {
        log.push_back("new");
        return accept_registration;
    }
    PixelRect query_position(PixelRect want) override {
        log.push_back("query");
        queried.push_back(want);
        want.bottom -= reserved_by_others;
        return want;
    }
    PixelRect set_position(PixelRect want) override {
        log.push_back("set");
        set.push_back(want);
        want.left += set_nudge;
        return want;
    }
    void remove_bar() override { log.push_back("remove"); }
};

const PixelRect kMonitor{0, 0, 1920, 1080};

AppBarRecord ready_record() {
    AppBarRecord record;
    record.callback_message = 0xC123;
    return record;
}

TEST(AppBarRules, FirstUpdateRegistersQueriesAndSets) {
    FakeShell shell;
    AppBarRecord record = ready_record();
    const auto rect = update_appbar_record(record, shell, kMonitor, 96);
    EXPECT_EQ(shell.log, (std::vector<std::string>{"new", "query", "set"}));
    ASSERT_EQ(shell.queried.size(), 1u);
    EXPECT_EQ(shell.queried[0], (PixelRect{0, 984, 1920, 1080}));
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(*rect, (PixelRect{0, 984, 1920, 1080}));
    EXPECT_TRUE(record.registered);
}

TEST(AppBarRules, SameRequestTwiceAsksNothingTheSecondTime) {
    FakeShell shell;
    shell.set_nudge = 3;
    AppBarRecord record = ready_record();
    const auto first = update_appbar_record(record, shell, kMonitor, 96);
    shell.log.clear();
    const auto second = update_appbar_record(record, shell, kMonitor, 96);
    EXPECT_TRUE(shell.log.empty());
    // The answer is the rectangle as the shell returned it from ABM_SETPOS.
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->left, 3);
}

TEST(AppBarRules, NewHeightQueriesAndSetsOnlyWhenTheRectangleChanged) {
    FakeShell shell;
    AppBarRecord record = ready_record();
    (void)update_appbar_record(record, shell, kMonitor, 96);

    shell.log.clear();
    const auto taller = update_appbar_record(record, shell, kMonitor, 120);
    EXPECT_EQ(shell.log, (std::vector<std::string>{"query", "set"}));
    EXPECT_EQ(taller, (PixelRect{0, 960, 1920, 1080}));

    // Another monitor rectangle that yields the same strip: queried, but not set again.
    shell.log.clear();
    const auto same_strip = update_appbar_record(record, shell, {0, -200, 1920, 1080}, 120);
    EXPECT_EQ(shell.log, (std::vector<std::string>{"query"}));
    EXPECT_EQ(same_strip, (PixelRect{0, 960, 1920, 1080}));
}

TEST(AppBarRules, TopFollowsTheSmallerOfWantedTopAndAnsweredBottom) {
    struct Case {
        const char* name;
        PixelRect answered;
        PixelRect expected;
    };
    const Case cases[] = {
        // The shell keeps the wanted strip.
        {"unchanged", {0, 984, 1920, 1080}, {0, 984, 1920, 1080}},
        // Another bar takes 40 px: the bottom rises, the wanted top stays.
        {"bottom raised", {0, 984, 1920, 1040}, {0, 984, 1920, 1040}},
        // The shell pushed the bottom above the wanted top: the top follows it (empty strip).
        {"bottom above wanted top", {0, 984, 1920, 900}, {0, 900, 1920, 900}},
        // Left and right come from the answer; the answer's own top is never used.
        {"sides and top from answer", {10, 5, 1900, 1080}, {10, 984, 1900, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appbar_rect_after_query(c.answered, kMonitor, 96), c.expected);
    }
}

TEST(AppBarRules, ExtremeHeightsSaturate) {
    const PixelRect m{0, 0, 100, std::numeric_limits<std::int32_t>::min() + 5};
    EXPECT_EQ(appbar_wanted_rect(m, 100).top, std::numeric_limits<std::int32_t>::min());
    const PixelRect high{0, 0, 100, std::numeric_limits<std::int32_t>::max()};
    EXPECT_EQ(appbar_wanted_rect(high, -10).top, std::numeric_limits<std::int32_t>::max());
}

TEST(AppBarRules, NoRegistrationWithoutCallbackMessageOrWhenRefused) {
    FakeShell shell;
    AppBarRecord no_message;  // callback message 0
    EXPECT_FALSE(update_appbar_record(no_message, shell, kMonitor, 96).has_value());
    EXPECT_TRUE(shell.log.empty());

    shell.accept_registration = false;
    AppBarRecord record = ready_record();
    EXPECT_FALSE(update_appbar_record(record, shell, kMonitor, 96).has_value());
    EXPECT_FALSE(update_appbar_record(record, shell, kMonitor, 96).has_value());
    // Each layout tries again; nothing but ABM_NEW is sent while it is refused.
    EXPECT_EQ(shell.log, (std::vector<std::string>{"new", "new"}));

    shell.accept_registration = true;
    EXPECT_TRUE(update_appbar_record(record, shell, kMonitor, 96).has_value());
}

TEST(AppBarRules, RemoveOnlyWhenRegisteredAndStartOver) {
    FakeShell shell;
    AppBarRecord record = ready_record();
    remove_appbar_record(record, shell);
    EXPECT_TRUE(shell.log.empty());

    (void)update_appbar_record(record, shell, kMonitor, 96);
    shell.log.clear();
    remove_appbar_record(record, shell);
    EXPECT_EQ(shell.log, (std::vector<std::string>{"remove"}));
    EXPECT_FALSE(record.registered);

    // Reserving again must register again and set the strip, not trust the removed one.
    shell.log.clear();
    EXPECT_TRUE(update_appbar_record(record, shell, kMonitor, 96).has_value());
    EXPECT_EQ(shell.log, (std::vector<std::string>{"new", "query", "set"}));
}

TEST(AppBarRules, ForgottenRegistrationIsRenewed) {
    FakeShell shell;
    AppBarRecord record = ready_record();
    (void)update_appbar_record(record, shell, kMonitor, 96);
    forget_appbar_registration(record);
    shell.log.clear();
    (void)update_appbar_record(record, shell, kMonitor, 96);
    EXPECT_EQ(shell.log, (std::vector<std::string>{"new", "query", "set"}));
}

}  // namespace
}  // namespace vellora::app_runtime
