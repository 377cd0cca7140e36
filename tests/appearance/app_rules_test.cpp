/*
 * Checks which pins count as tray items and when two pins count as one app. Pins come from pin(),
 * and a counting Probe takes the place of the caller's program comparison, so a case can check
 * both the verdict and whether the comparison was asked for at all. Matching ids settle the matter
 * first; the comparison matters only once the ids differ.
 */
#include "appearance/app_rules.hpp"

#include <gtest/gtest.h>

#include "appearance/settings_records.hpp"

namespace vellora::appearance {
namespace {

App pin(std::string id, std::string launch = "x.exe", bool background = false) {
    App a = new_app_record(std::move(id), "name", std::move(launch));
    a.Background = background;
    return a;
}

// Another record type with the same fields, as the dock's items carry them.
struct OtherItem {
    // is_tray_item has to accept this record too, so it can't be narrowed to App alone.
    std::string Id;
    std::string LaunchItem;
    bool Background = false;
};

TEST(IsTrayItem, BackgroundFlagOrExactTrayKey) {
    EXPECT_FALSE(is_tray_item(pin("app")));
    EXPECT_TRUE(is_tray_item(pin("app", "x.exe", true)));
    EXPECT_TRUE(is_tray_item(pin("vellora:tray:wechat")));
    EXPECT_FALSE(is_tray_item(pin("Vellora:Tray:wechat")));  // the prefix is case-exact
    EXPECT_FALSE(is_tray_item(pin("vellora:tray")));
    EXPECT_TRUE(is_tray_item(OtherItem{"vellora:tray:", "", false}));
}

// The tests pass it through std::ref, because a copied functor would count into the copy and leave
// calls at 0 here.
struct Probe {
    bool answer = true;
    int calls = 0;
    bool operator()(const App&, const App&) {
        ++calls;
        return answer;
    }
};

TEST(SameApp, IdsIgnoringAsciiCaseAlwaysSame) {
    Probe probe{false};
    EXPECT_TRUE(same_app(pin("Microsoft.Windows.Explorer"), pin("microsoft.windows.EXPLORER"),
                         std::ref(probe)));
    EXPECT_EQ(probe.calls, 0);
    // Only ASCII letters fold: "É" and "é" differ.
    EXPECT_FALSE(same_app(pin("\xC3\x89"), pin("\xC3\xA9"), std::ref(probe)));
}

TEST(SameApp, ProgramsComparedOnlyWhenOneSideIsATrayItem) {
    struct Case {
        const char* name;
        App a;
        App b;
        bool asks;
    };
    // A launch item with the tray prefix on either side, or tray keys as both ids, keeps the
    // comparison from being asked, and the answer is then "different" whatever the probe would
    // say.
    const Case cases[] = {
        {"two_ordinary_pins", pin("a"), pin("b"), false},
        {"background_and_ordinary", pin("a", "x.exe", true), pin("b"), true},
        {"ordinary_and_tray_key", pin("a"), pin("vellora:tray:b"), true},
        {"both_tray_keys", pin("vellora:tray:a"), pin("vellora:tray:b"), false},
        {"background_pins_both", pin("a", "x.exe", true), pin("b", "y.exe", true), true},
        {"tray_launch_item", pin("a", "vellora:tray:a", true), pin("b"), false},
        {"tray_launch_item_other_side", pin("a", "x.exe", true), pin("b", "vellora:tray:b"), false},
    };
    for (const Case& c : cases) {
        for (const bool answer : {true, false}) {
            Probe probe{answer};
            const bool same = same_app(c.a, c.b, std::ref(probe));
            EXPECT_EQ(probe.calls, c.asks ? 1 : 0) << c.name;
            EXPECT_EQ(same, c.asks && answer) << c.name;
        }
    }
}

}  // namespace
}  // namespace vellora::appearance
