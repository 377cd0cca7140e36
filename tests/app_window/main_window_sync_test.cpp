/*
 * Checks the parts of the main window that follow data from elsewhere: the summary of a lamp's
 * values, the choice of which icons to load next, and the sync that brings the state in line with
 * the dock's facts. The icon tests stand a set of keys in for the cache, and the prefetch test
 * feeds each round's requests back into it. The sync tests set up facts and pins, call
 * apply_main_window_sync, and compare the page, lists and scrolls or the calls the host recorded.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app_window/main_window_input.hpp"
#include "window_fixture.hpp"

namespace vellora::app_window {
namespace {

using testing::app;
using testing::Dock;
using testing::pins_section;
using testing::RecordingHost;

// The expected values are power, brightness, colour, colour temperature and name, with power 0 for
// off, 1 for on and 2 when no boolean was found. A value of the wrong kind counts as absent and
// leaves its field empty.
TEST(LampSummary, KeepsOnlyValuesOfTheExpectedKinds) {
    struct Case {
        std::string label;
        lighting::ValueMap values;
        LampSummary expected;
    };
    // Numbers are made from their literal text, so 50 and 50.0 stay distinct and the second is
    // refused. The largest accepted value is 4294967295; one more must be dropped, because storing
    // it in 32 bits would wrap to 0.
    const auto num = [](std::string text) { return json::Value::number_raw(std::move(text)); };
    const std::vector<Case> cases{
        {"all",
         {{"on", json::Value::boolean(true)},
          {"brightness", num("80")},
          {"color", num("16711680")},
          {"color-temperature", num("4000")}},
         {1, 80, 16711680, 4000, "台灯"}},
        {"off", {{"on", json::Value::boolean(false)}}, {0, {}, {}, {}, "台灯"}},
        {"nothing", {}, {2, {}, {}, {}, "台灯"}},
        {"power as a number", {{"on", num("1")}}, {2, {}, {}, {}, "台灯"}},
        {"negative", {{"brightness", num("-5")}}, {2, {}, {}, {}, "台灯"}},
        {"fractional", {{"brightness", num("50.5")}}, {2, {}, {}, {}, "台灯"}},
        {"whole with a fraction part", {{"brightness", num("50.0")}}, {2, {}, {}, {}, "台灯"}},
        {"too large", {{"color", num("4294967296")}}, {2, {}, {}, {}, "台灯"}},
        {"largest", {{"color", num("4294967295")}}, {2, {}, 4294967295U, {}, "台灯"}},
        {"text", {{"color-temperature", json::Value::string("4000")}}, {2, {}, {}, {}, "台灯"}},
    };
    for (const Case& c : cases) {
        lighting::LampState lamp;
        lamp.values = c.values;
        EXPECT_EQ(summarize_lamp(lamp, "台灯"), c.expected) << c.label;
    }
}

// App 0 has an icon source and app 1 an image path, so the first two requests show both special
// forms; the other ten have neither. Calling next leaves the cache as it is, and the tests insert
// keys themselves.
struct IconFixture {
    MainWindowState state = pins_section();
    // The transparent comparator lets contains take a string_view without building a string first.
    std::set<std::string, std::less<>> cache;
    IconFixture() {
        for (int i = 0; i < 12; ++i) {
            state.catalog.apps.push_back(app("app" + std::to_string(i)));
        }
        state.catalog.apps[1].ImagePath = "C:\\Tools\\one.exe";
        state.catalog.icon_sources["app0"] = "C:\\Logos\\zero.png";
    }
    std::vector<IconRequest> next(bool outstanding = false) const {
        return next_catalog_icon_requests(
            state, [&](std::string_view key) { return cache.contains(key); }, cache.size(),
            outstanding);
    }
};

// A catalogue larger than the icon cache: prefetching alone must settle below the limit at which
// the paint empties the cache, or the icons would be read, dropped and read again for ever.
TEST(CatalogIcons, PrefetchingALargeCatalogueSettlesBelowTheCacheLimit) {
    IconFixture f;
    f.state.catalog.apps.clear();
    f.state.catalog.icon_sources.clear();
    for (int i = 0; i < 900; ++i) {
        f.state.catalog.apps.push_back(app("big" + std::to_string(i)));
    }
    // A round that asks for an uncached icon adds at least one key, so 900 entries need at most
    // 900 rounds. Reaching 1000 would mean the requests never settle.
    int rounds = 0;
    for (; rounds < 1000; ++rounds) {
        const std::vector<IconRequest> requests = f.next();
        if (requests.empty()) {
            break;
        }
        for (const IconRequest& r : requests) {
            f.cache.insert(r.key);
        }
        // Checked in each round, so that an overshoot along the way is caught and not just a wrong
        // final size.
        ASSERT_LE(f.cache.size(), kIconCacheLimit);
    }
    EXPECT_LT(rounds, 1000);
    EXPECT_EQ(f.cache.size(), kIconPrefetchLimit);
    // The first entries, the ones the grid shows first, are among those kept.
    EXPECT_TRUE(f.cache.contains("shell:AppsFolder\\big0"));
}

// The cached app2 and app4 use up none of the eight places, so the batch reaches app9, while app10
// and app11 wait for a later round.
TEST(CatalogIcons, AsksForTheFirstEightUncachedEntriesInCatalogueOrder) {
    IconFixture f;
    f.cache = {"shell:AppsFolder\\app2", "shell:AppsFolder\\app4"};
    const std::vector<IconRequest> requests = f.next();
    std::vector<std::string> keys;
    for (const IconRequest& r : requests) {
        keys.push_back(r.key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"C:\\Logos\\zero.png", "shell:AppsFolder\\app1",
                                              "shell:AppsFolder\\app3", "shell:AppsFolder\\app5",
                                              "shell:AppsFolder\\app6", "shell:AppsFolder\\app7",
                                              "shell:AppsFolder\\app8", "shell:AppsFolder\\app9"}));
    // A request holds the cache key, the launch item and the image path. The key is the icon
    // source when there is one, otherwise the launch item; an image path is passed along but does
    // not become the key.
    EXPECT_EQ(requests[0], (IconRequest{"C:\\Logos\\zero.png", "shell:AppsFolder\\app0", {}}));
    EXPECT_EQ(requests[1], (IconRequest{"shell:AppsFolder\\app1", "shell:AppsFolder\\app1",
                                        "C:\\Tools\\one.exe"}));
}

// An icon still being loaded is not in the cache yet, so asking again while requests are out would
// request it twice. The other blocks cover another section, an empty catalogue and a full cache.
TEST(CatalogIcons, AsksForNothingWhileRequestsAreOutOrElsewhere) {
    {
        IconFixture f;
        EXPECT_TRUE(f.next(true).empty());
    }
    {
        IconFixture f;
        f.state.section = SettingsSection::Appearance;
        EXPECT_TRUE(f.next().empty());
    }
    {
        IconFixture f;
        f.state.catalog.apps.clear();
        EXPECT_TRUE(f.next().empty());
    }
    {
        IconFixture f;  // everything cached
        for (const appearance::App& a : f.state.catalog.apps) {
            f.cache.insert(a.LaunchItem);
        }
        // App 0 is looked up by its icon source, so caching its launch item in the loop is not
        // enough.
        f.cache.insert("C:\\Logos\\zero.png");
        EXPECT_TRUE(f.next().empty());
    }
}

// Leaving the page also drops its focus and scroll, since a focus on RefreshLamps belongs to the
// page just left. With lighting on, all three stay and the host gets no call beyond the repaint.
TEST(Sync, TurningLightingOffLeavesTheLightingPageForHome) {
    for (const bool lighting : {true, false}) {
        Dock dock;
        dock.facts.lighting_enabled = lighting;
        MainWindowState state;
        state.page = SettingsFeature::Lighting;
        state.focused = MainWindowTarget::of(TargetOp::RefreshLamps);
        state.page_scroll = 20;
        RecordingHost host;
        apply_main_window_sync(state, dock.facts, host);
        EXPECT_EQ(state.page, lighting ? SettingsFeature::Lighting : SettingsFeature::Home);
        EXPECT_EQ(state.focused.none(), !lighting);
        EXPECT_EQ(state.page_scroll, lighting ? 20 : 0);
        EXPECT_EQ(host.calls.empty(), lighting);
        EXPECT_GE(host.repaints, 1);
    }
}

// An empty app list is what marks the catalogue as missing. The pins become visible without
// waiting for it, and even with the dock off.
TEST(Sync, ThePinsSectionFetchesAMissingCatalogueOnlyWithTheDockOn) {
    struct Case {
        bool dock_enabled;
        bool catalogue_loaded;
        bool fetched;
    };
    const std::vector<Case> cases{
        {true, false, true},
        {true, true, false},
        {false, false, false},
    };
    for (const Case& c : cases) {
        Dock dock({app("a"), app("b")});
        dock.facts.sync.dock_enabled = c.dock_enabled;
        MainWindowState state = pins_section();
        if (c.catalogue_loaded) {
            state.catalog.apps = {app("x")};
        }
        RecordingHost host;
        apply_main_window_sync(state, dock.facts, host);
        EXPECT_EQ(host.calls == std::vector<std::string>{"start_app_catalogue"}, c.fetched);
        // The lists follow the dock's pins either way.
        EXPECT_EQ(state.visible_pins, (std::vector<std::size_t>{0, 1}));
        EXPECT_EQ(host.repaints, 1);
    }
}

// The first sync lists three pins, which makes scroll 2 a valid index. With one pin gone, the
// second sync must pull it back to 1, the last index left. The catalogue holds an app so that it
// does not count as missing.
TEST(Sync, ARemovedPinShrinksTheVisibleListAndItsScroll) {
    Dock dock({app("a"), app("b"), app("c")});
    MainWindowState state = pins_section();
    state.catalog.apps = {app("x")};
    RecordingHost host;
    apply_main_window_sync(state, dock.facts, host);
    state.pinned_scroll = 2;
    dock.pins.pop_back();
    dock.refresh();
    apply_main_window_sync(state, dock.facts, host);
    EXPECT_EQ(state.visible_pins, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(state.pinned_scroll, 1U);
}

}  // namespace
}  // namespace vellora::app_window
