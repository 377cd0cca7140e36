/*
 * Runs dispatch_main_window_target and refilter_app_lists against a fake dock and host, and checks
 * what each one leaves behind. A dispatch can show its effect in three places: the returned
 * action, the edited MainWindowState and the calls logged by RecordingHost. Changes to settings or
 * pins come back as an action holding the new values, while view changes go straight into the
 * state. The Refilter cases check how pins and catalogue entries become lists of visible indices,
 * and how scroll positions shrink to fit them. Table rows build their own state inside the loop,
 * so one row cannot influence the next.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app_window/main_window_input.hpp"
#include "window_fixture.hpp"

namespace vellora::app_window {
namespace {

using testing::app;
using testing::Dock;
using testing::ids;
using testing::pins_section;
using testing::RecordingHost;
using T = MainWindowTarget;

// The action as one line, so a table can state what each target sends.
std::string describe(const std::optional<MainWindowAction>& action) {
    // An empty result gets a word of its own, which cannot be mistaken for an action because those
    // start with their numeric code.
    if (!action) {
        return "none";
    }
    // The code is written first for every action, so one that matches no branch below prints as
    // the bare number, such as "3" for ToggleDock.
    std::string out = std::to_string(action->code());
    const auto& v = action->value;
    if (const auto* c = std::get_if<main_window_action::DesktopClock>(&v)) {
        out += " X" + std::to_string(c->clock.X) + " Y" + std::to_string(c->clock.Y) + " S" +
               std::to_string(c->clock.Size) + " E" + std::to_string(c->clock.Enabled);
    } else if (const auto* t = std::get_if<main_window_action::Theme>(&v)) {
        out += " " + std::to_string(t->theme);
    } else if (const auto* s = std::get_if<main_window_action::Season>(&v)) {
        out += " " + std::to_string(static_cast<int>(s->season));
    } else if (const auto* w = std::get_if<main_window_action::WaveStyle>(&v)) {
        out += " " + std::to_string(w->style);
    } else if (const auto* l = std::get_if<main_window_action::LiveControls>(&v)) {
        // The floats are cut to whole numbers to keep the text stable. hoverScale is multiplied by
        // 100 first, so 1.5 prints as 150, and a difference smaller than a hundredth does not
        // show.
        out += " commit" + std::to_string(l->commit) + " " +
               std::to_string(static_cast<int>(l->controls.iconSize)) + " " +
               std::to_string(static_cast<int>(l->controls.hoverScale * 100)) + " " +
               std::to_string(static_cast<int>(l->controls.bottomGap));
    } else if (const auto* p = std::get_if<main_window_action::Pins>(&v)) {
        // Ids are printed in list order, so a reordered pin list gives a different string.
        for (const appearance::App& a : p->pins) {
            out += " " + a.Id;
        }
    }
    return out;
}

std::vector<std::string> pins_of(const std::optional<MainWindowAction>& action) {
    if (!action) {
        return {"<none>"};
    }
    const auto* p = std::get_if<main_window_action::Pins>(&action->value);
    return p ? ids(p->pins) : std::vector<std::string>{"<other action>"};
}

TEST(Dispatch, SettingsTargetsSendTheirActionsWithTheDocksCurrentValues) {
    struct Case {
        T target;
        std::string action;
    };
    // The clock rows show that one changed field travels with the current values of the others.
    // Toggling flips E from 1 to 0 and keeps X120 Y880 S1, ClockSize 2 changes only S, and the
    // anchor changes only X and Y. The last three rows are targets that yield no action when
    // dispatched this way.
    const std::vector<Case> cases{
        {T::of(TargetOp::ToggleDock), "3"},
        {T::of(TargetOp::ToggleLighting), "4"},
        {T::of(TargetOp::ToggleDesktopClock), "0 X120 Y880 S1 E0"},
        {T::with_byte(TargetOp::ClockSize, 2), "0 X120 Y880 S2 E1"},
        {T::anchor(1000, 0), "0 X1000 Y0 S1 E1"},
        {T::of(TargetOp::ToggleTaskbarHiding), "5"},
        {T::of(TargetOp::ToggleBell), "6"},
        {T::of(TargetOp::ToggleLaunchAtLogin), "7"},
        {T::with_byte(TargetOp::ChooseTheme, 2), "8 2"},
        {T::with_byte(TargetOp::ChooseSeason, 4), "9 4"},
        {T::with_byte(TargetOp::ChooseWaveStyle, 6), "10 6"},
        {T::of(TargetOp::ToggleCoverColors), "11"},
        {T::of(TargetOp::QuitApp), "1"},
        {T::of(TargetOp::CloseWindow), "2"},
        {T::of(TargetOp::RestoreDefaults), "12 commit1 32 150 6"},
        {T::of(TargetOp::ClockPreview), "none"},
        {T::with_number(TargetOp::DockSlider, 1), "none"},
        {T::of(TargetOp::ListScrollBar), "none"},
    };
    for (const Case& c : cases) {
        Dock dock;
        // The order is enabled, size, X, Y, as the expected strings show: this clock would print
        // as "X120 Y880 S1 E1".
        dock.facts.clock = {true, 1, 120, 880};
        MainWindowState state;
        // The page is set by hand so that the check after the dispatch can show that none of these
        // targets navigates.
        state.page = SettingsFeature::Widgets;
        RecordingHost host;
        EXPECT_EQ(describe(dispatch_main_window_target(state, c.target, dock.facts, host)),
                  c.action)
            << "op " << static_cast<int>(c.target.op);
        EXPECT_EQ(state.page, SettingsFeature::Widgets);
        // These targets speak only through the returned action. That includes CloseWindow, which
        // comes back as code 2, whereas minimize and maximize are calls on the host.
        EXPECT_TRUE(host.calls.empty());
    }
}

// The reverse of the settings targets: no action is returned, and the work is a single call on the
// host.
TEST(Dispatch, WindowButtonsAndLampRefreshGoToTheHost) {
    const std::vector<std::pair<TargetOp, std::string>> cases{
        {TargetOp::MinimizeWindow, "minimize"},
        {TargetOp::MaximizeWindow, "toggle_maximize"},
        {TargetOp::RefreshLamps, "refresh_hosted_lamps"},
    };
    for (const auto& [op, call] : cases) {
        Dock dock;
        MainWindowState state;
        RecordingHost host;
        EXPECT_FALSE(dispatch_main_window_target(state, T::of(op), dock.facts, host));
        // The whole call log is compared, so an extra or repeated call fails as well as a missing
        // one.
        EXPECT_EQ(host.calls, std::vector<std::string>{call});
    }
}

// Byte 1 is the Dock page, which is already open. Choosing it again must change nothing, or a
// second click on the current page would throw away the user's section, scroll position and focus.
TEST(Dispatch, ShowPageOnTheShownPageKeepsSectionScrollAndFocus) {
    Dock dock;
    MainWindowState state;
    state.page = SettingsFeature::Dock;
    state.section = SettingsSection::Appearance;
    state.page_scroll = 80;
    state.focused = T::with_byte(TargetOp::ChooseTheme, 1);
    RecordingHost host;
    EXPECT_FALSE(
        dispatch_main_window_target(state, T::with_byte(TargetOp::ShowPage, 1), dock.facts, host));
    EXPECT_EQ(state.section, SettingsSection::Appearance);
    EXPECT_EQ(state.page_scroll, 80);
    EXPECT_TRUE(targets_equal(state.focused, T::with_byte(TargetOp::ChooseTheme, 1)));
    // No repaint is requested either, since nothing visible changed.
    EXPECT_EQ(host.repaints, 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST(Dispatch, PageSwitchResetsTheViewAndDropsThePanelUnlessLighting) {
    // The run starts on Dock, page 1, so each of these values is a real change of page.
    for (const std::uint8_t page : {0, 2, 3}) {
        Dock dock;
        MainWindowState state;
        state.page = SettingsFeature::Dock;
        state.section = SettingsSection::Pins;
        state.page_scroll = 80;
        // The view fields are given values that differ from their reset state; otherwise the
        // checks below would pass even if the switch left them alone.
        state.preview_hover_x = 12;
        state.clock_drag.active = true;
        state.hovered = state.focused = state.pressed = T::of(TargetOp::ToggleBell);
        RecordingHost host;
        dispatch_main_window_target(state, T::with_byte(TargetOp::ShowPage, page), dock.facts,
                                    host);
        EXPECT_EQ(state.page, static_cast<SettingsFeature>(page));
        // The section goes back to General whichever page is opened, so a later visit to Dock does
        // not resume in Pins.
        EXPECT_EQ(state.section, SettingsSection::General);
        EXPECT_EQ(state.page_scroll, 0);
        EXPECT_EQ(state.preview_hover_x, kNoPreviewHover);
        EXPECT_FALSE(state.clock_drag.active);
        EXPECT_TRUE(state.hovered.none() && state.focused.none() && state.pressed.none());
        EXPECT_EQ(host.repaints, 1);
        // Page 2 is the exception in the test's name: it keeps the hosted panel, while pages 0 and
        // 3 must drop it and make no other host call.
        const bool dropped = host.calls == std::vector<std::string>{"drop_hosted_panel"};
        EXPECT_EQ(dropped, page != 2) << int{page};
    }
}

// Section byte 2 is Pins. Asking for it from the Widgets page also moves to the Dock page, so the
// reset of focus, scroll and hover applies here too.
TEST(Dispatch, ShowSectionEntersTheDockPageAndFetchesTheCatalogueOnlyWithTheDockOn) {
    for (const bool enabled : {true, false}) {
        Dock dock({app("a"), app("b")});
        dock.facts.sync.dock_enabled = enabled;
        MainWindowState state;
        state.page = SettingsFeature::Widgets;
        state.page_scroll = 30;
        state.preview_hover_x = 5;
        state.focused = T::of(TargetOp::ClockPreview);
        RecordingHost host;
        EXPECT_FALSE(dispatch_main_window_target(state, T::with_byte(TargetOp::ShowSection, 2),
                                                 dock.facts, host));
        EXPECT_EQ(state.page, SettingsFeature::Dock);
        EXPECT_EQ(state.section, SettingsSection::Pins);
        EXPECT_TRUE(state.focused.none());
        EXPECT_EQ(state.page_scroll, 0);
        EXPECT_EQ(state.preview_hover_x, kNoPreviewHover);
        if (enabled) {
            // Visible lists hold indices into the full pin list, not ids, so 0 and 1 stand for "a"
            // and "b".
            EXPECT_EQ(state.visible_pins, (std::vector<std::size_t>{0, 1}));
            // The order counts: the old page's panel is dropped before the catalogue is started.
            // The host receives the current pins along with the start call.
            EXPECT_EQ(host.calls,
                      (std::vector<std::string>{"drop_hosted_panel", "start_app_catalogue"}));
            EXPECT_EQ(ids(host.catalogue_pins), (std::vector<std::string>{"a", "b"}));
        } else {
            // With the dock off the list stays empty although the dock has two pins, so the
            // filtering is skipped along with the fetch.
            EXPECT_TRUE(state.visible_pins.empty());
            EXPECT_EQ(host.calls, std::vector<std::string>{"drop_hosted_panel"});
        }
    }
}

// Byte 1 is Appearance. The state already shows the Dock page, so changing section resets the
// scroll but leaves the host alone: no catalogue start and no panel drop.
TEST(Dispatch, SectionsOtherThanPinsNeitherRefilterNorFetch) {
    Dock dock({app("a")});
    MainWindowState state = pins_section();
    state.page_scroll = 10;
    RecordingHost host;
    dispatch_main_window_target(state, T::with_byte(TargetOp::ShowSection, 1), dock.facts, host);
    EXPECT_EQ(state.section, SettingsSection::Appearance);
    EXPECT_EQ(state.page_scroll, 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST(Dispatch, SelectPinTogglesTheSelectionAndAStaleIndexClearsIt) {
    Dock dock({app("a"), app("b")});
    MainWindowState state = pins_section();
    RecordingHost host;
    // Selects by index and returns the selected id. State is shared between the calls on purpose,
    // because each result depends on the selection left by the one before.
    const auto select = [&](std::uint64_t i) {
        EXPECT_FALSE(dispatch_main_window_target(state, T::with_number(TargetOp::SelectPin, i),
                                                 dock.facts, host));
        return state.selected_pin.value_or("<none>");
    };
    // Traced with pins "a" and "b": 1 selects b, 0 replaces it with a, and 0 again turns a off.
    // Then 1 selects b, and 2, one past the end, clears it.
    EXPECT_EQ(select(1), "b");
    EXPECT_EQ(select(0), "a");
    EXPECT_EQ(select(0), "<none>");
    EXPECT_EQ(select(1), "b");
    EXPECT_EQ(select(2), "<none>");
    EXPECT_EQ(select(0), "a");
    // The largest index guards the bounds check. A test written as index + 1 <= size would wrap to
    // 0 and wrongly accept it.
    EXPECT_EQ(select(std::numeric_limits<std::uint64_t>::max()), "<none>");
}

TEST(Dispatch, RemovePinSendsTheListWithoutItAndClearsOnlyItsOwnSelection) {
    struct Case {
        std::uint64_t index;
        std::string selected;
        std::vector<std::string> pins;
        std::string selected_after;
    };
    // Removing index 1 takes out "b", so a selection of "b" is cleared while "a" survives. Index 3
    // is past the three pins: no action is sent and the selection stays, unlike SelectPin, where a
    // stale index clears it.
    const std::vector<Case> cases{
        {1, "b", {"a", "c"}, "<none>"},
        {1, "a", {"a", "c"}, "a"},
        {0, "c", {"b", "c"}, "c"},
        {3, "b", {"<none>"}, "b"},
    };
    for (const Case& c : cases) {
        Dock dock({app("a"), app("b"), app("c")});
        MainWindowState state = pins_section();
        state.selected_pin = c.selected;
        RecordingHost host;
        const auto action = dispatch_main_window_target(
            state, T::with_number(TargetOp::RemovePin, c.index), dock.facts, host);
        EXPECT_EQ(pins_of(action), c.pins) << c.index << " " << c.selected;
        EXPECT_EQ(state.selected_pin.value_or("<none>"), c.selected_after);
        // The dock's own list is unchanged. The shortened list exists only in the returned action,
        // and applying it is left to whoever receives that action.
        EXPECT_EQ(ids(dock.pins), (std::vector<std::string>{"a", "b", "c"}));
    }
}

TEST(Dispatch, CatalogAppPinsOrUnpinsMatchingIdsIgnoringOnlyAsciiCase) {
    struct Case {
        std::string pinned;
        std::string entry;
        std::vector<std::string> pins;
        std::string selected_after;
    };
    const std::vector<Case> cases{
        // Unpinned: ids differing only in ASCII case are the same app.
        {"Vendor.App", "vendor.APP", {"x"}, "keep"},
        {"Vendor.App", "Vendor.App", {"x"}, "keep"},
        // A different non-ASCII case is a different app: appended and selected.
        {"Café.App", "CafÉ.App", {"x", "Café.App", "CafÉ.App"}, "CafÉ.App"},
        {"Ärger", "ärger", {"x", "Ärger", "ärger"}, "ärger"},
        {"Vendor.App", "Other", {"x", "Vendor.App", "Other"}, "Other"},
    };
    for (const Case& c : cases) {
        Dock dock({app("x"), app(c.pinned)});
        MainWindowState state = pins_section();
        // The target uses index 1, so the entry at 0 would expose a lookup that ignores the index.
        state.catalog.apps = {app("first"), app(c.entry)};
        // "keep" names no pin here. Unpinning must leave it alone because it is not the id being
        // removed, while pinning replaces it with the new app's id as the catalogue spells it.
        state.selected_pin = "keep";
        RecordingHost host;
        const auto action = dispatch_main_window_target(
            state, T::with_number(TargetOp::CatalogApp, 1), dock.facts, host);
        EXPECT_EQ(pins_of(action), c.pins) << c.pinned << " / " << c.entry;
        EXPECT_EQ(state.selected_pin.value_or("<none>"), c.selected_after);
    }
}

TEST(Dispatch, CatalogAppUnpinningTheSelectedPinClearsTheSelection) {
    Dock dock({app("Vendor.App"), app("b")});
    MainWindowState state = pins_section();
    // The entry's spelling differs from both the pin and the selection. Comparing the selection
    // byte for byte with the entry's id would leave a removed pin selected.
    state.catalog.apps = {app("VENDOR.app")};
    state.selected_pin = "Vendor.App";
    RecordingHost host;
    EXPECT_EQ(pins_of(dispatch_main_window_target(state, T::with_number(TargetOp::CatalogApp, 0),
                                                  dock.facts, host)),
              std::vector<std::string>{"b"});
    EXPECT_FALSE(state.selected_pin);

    // A stale index does nothing at all.
    state.selected_pin = "b";
    EXPECT_FALSE(dispatch_main_window_target(state, T::with_number(TargetOp::CatalogApp, 1),
                                             dock.facts, host));
    EXPECT_EQ(state.selected_pin, "b");
}

// Byte 2 is System. With "sys" and "calc" known as system ids, the pins user, sys leave index 1,
// and the catalogue sys, user, calc leaves indices 0 and 2.
TEST(Dispatch, ChooseCategoryResetsScrollsAndSelectionAndRefilters) {
    Dock dock({app("user"), app("sys")});
    MainWindowState state = pins_section();
    state.catalog.apps = {app("sys"), app("user"), app("calc")};
    state.catalog.system_ids = {"sys", "calc"};
    state.pinned_scroll = 1;
    state.catalog_scroll = 3;
    state.selected_pin = "user";
    RecordingHost host;
    EXPECT_FALSE(dispatch_main_window_target(state, T::with_byte(TargetOp::ChooseCategory, 2),
                                             dock.facts, host));
    EXPECT_EQ(state.category, AppCategory::System);
    EXPECT_EQ(state.pinned_scroll, 0);
    EXPECT_EQ(state.catalog_scroll, 0);
    EXPECT_FALSE(state.selected_pin);
    EXPECT_EQ(state.visible_pins, std::vector<std::size_t>{1});
    EXPECT_EQ(state.visible_catalog, (std::vector<std::size_t>{0, 2}));
}

TEST(Dispatch, RemoveSelectedPinNeedsASelectionThatIsStillPinned) {
    struct Case {
        std::optional<std::string> selected;
        std::vector<std::string> pins;
    };
    // A selection is stored as an id and can outlive its pin, so "gone" must send nothing.
    // Matching is stricter here than for catalogue clicks, which ignore ASCII case.
    const std::vector<Case> cases{
        {std::nullopt, {"<none>"}},
        {"gone", {"<none>"}},
        {"B", {"<none>"}},  // the selection matches byte for byte only
        {"b", {"a", "c"}},
    };
    for (const Case& c : cases) {
        Dock dock({app("a"), app("b"), app("c")});
        MainWindowState state = pins_section();
        state.selected_pin = c.selected;
        RecordingHost host;
        EXPECT_EQ(pins_of(dispatch_main_window_target(state, T::of(TargetOp::RemoveSelectedPin),
                                                      dock.facts, host)),
                  c.pins);
        if (c.pins.front() != "<none>") {
            EXPECT_FALSE(state.selected_pin);
        }
    }
}

// The neighbour comes from the filtered list, but the swap happens in the full one. With s1 and s2
// hidden, the visible order is a, b, c. Moving "a" by 1 swaps full positions 0 and 2, giving b,
// s1, a, s2, c, with the hidden pins staying where they were.
TEST(Dispatch, MoveSelectedPinSwapsWithItsVisibleNeighbour) {
    struct Case {
        AppCategory category;
        std::string selected;
        // Steps can hold any 64-bit value. "b" sits at position 2 when everything is shown, and 2
        // plus the maximum would overflow, so the extreme rows require a plain "no move" instead.
        std::int64_t step;
        std::vector<std::string> pins;
    };
    // "s1" and "s2" are system apps; the user-installed filter hides them.
    const std::vector<Case> cases{
        {AppCategory::All, "a", -1, {"<none>"}},
        {AppCategory::All, "a", 1, {"s1", "a", "b", "s2", "c"}},
        {AppCategory::All, "c", 1, {"<none>"}},
        {AppCategory::All, "c", -1, {"a", "s1", "b", "c", "s2"}},
        {AppCategory::UserInstalled, "a", 1, {"b", "s1", "a", "s2", "c"}},
        {AppCategory::UserInstalled, "b", 1, {"a", "s1", "c", "s2", "b"}},
        {AppCategory::UserInstalled, "c", 1, {"<none>"}},
        {AppCategory::UserInstalled, "s1", 1, {"<none>"}},  // not in the visible list
        {AppCategory::All, "b", std::numeric_limits<std::int64_t>::min(), {"<none>"}},
        {AppCategory::All, "b", std::numeric_limits<std::int64_t>::max(), {"<none>"}},
    };
    for (const Case& c : cases) {
        Dock dock({app("a"), app("s1"), app("b"), app("s2"), app("c")});
        MainWindowState state = pins_section();
        state.catalog.system_ids = {"s1", "s2"};
        state.category = c.category;
        // Must come after the system ids and the category are set, since the visible list is
        // computed from both.
        refilter_app_lists(state, dock.pins);
        state.selected_pin = c.selected;
        RecordingHost host;
        EXPECT_EQ(pins_of(dispatch_main_window_target(state, T::step(c.step), dock.facts, host)),
                  c.pins)
            << c.selected << " " << c.step << " category " << static_cast<int>(c.category);
        // The selection is an id and so follows the pin to its new place. Repeated moves carry the
        // same app along.
        EXPECT_EQ(state.selected_pin, c.selected);
    }
}

TEST(Dispatch, ClearSearchEmptiesTheTextAndShowsTheWholeCatalogue) {
    Dock dock;
    MainWindowState state = pins_section();
    state.catalog.apps = {app("a", "Alpha"), app("b", "Beta")};
    state.search_text = "alp";
    refilter_app_lists(state, dock.pins);
    // Shows that the search really hid "Beta" first. Without this, the full list at the end would
    // prove nothing about clearing.
    ASSERT_EQ(state.visible_catalog, std::vector<std::size_t>{0});
    RecordingHost host;
    EXPECT_FALSE(
        dispatch_main_window_target(state, T::of(TargetOp::ClearSearch), dock.facts, host));
    EXPECT_EQ(state.search_text, "");
    EXPECT_EQ(state.visible_catalog, (std::vector<std::size_t>{0, 1}));
    // The search text in the state and the host's search box are separate, so both have to be
    // emptied.
    EXPECT_EQ(host.calls, std::vector<std::string>{"clear_search_box"});
}

TEST(Refilter, SearchMatchesNamesByFullLowerCaseWithTheNeedleTrimmed) {
    const std::vector<appearance::App> catalogue{
        app("code", "Visual Studio Code"), app("edit", "Éditeur Pro"), app("wx", "微信"),
        app("greek", "ΣΗΜΕΙΩΣΕΙΣ"),        app("izmir", "İzmir Maps"), app("pad", "Notepad"),
    };
    // Expected values are indices into the catalogue above. "o" finds Visual Studio Code, Éditeur
    // Pro and Notepad, hence 0, 1, 5. "信号" shares one character with "微信" but finds nothing,
    // because the whole needle must occur in the name.
    struct Case {
        std::string needle;
        std::vector<std::size_t> visible;
    };
    // One needle is written as two adjacent literals because a hex escape takes in every hex digit
    // after it: the "c" of "code" would otherwise become part of \x80.
    const std::vector<Case> cases{
        {"", {0, 1, 2, 3, 4, 5}},
        {"   ", {0, 1, 2, 3, 4, 5}},
        {"\xE3\x80\x80\t", {0, 1, 2, 3, 4, 5}},  // ideographic space and a tab
        {"STUDIO", {0}},
        {"  code  ", {0}},
        {"\xE3\x80\x80"
         "code",
         {0}},
        {"éDI", {1}},
        {"edi", {}},  // accents are not folded away
        {"微", {2}},
        {"信号", {}},
        {"σημει", {3}},
        {"İZ", {4}},
        {"visual  studio", {}},  // inner spaces are kept
        {"pad", {5}},
        {"o", {0, 1, 5}},
    };
    for (const Case& c : cases) {
        Dock dock;
        MainWindowState state = pins_section();
        state.catalog.apps = catalogue;
        state.search_text = c.needle;
        refilter_app_lists(state, dock.pins);
        EXPECT_EQ(state.visible_catalog, c.visible) << "needle '" << c.needle << "'";
    }
}

// An app counts as a system app when its id is among the catalogue's system ids, ignoring ASCII
// case. The mixed-case calculator pin is therefore matched by the lower-case id.
TEST(Refilter, CategoriesSplitAppsBySystemIdentity) {
    struct Case {
        AppCategory category;
        bool catalogue_loaded;
        std::vector<std::size_t> pins;
        std::vector<std::size_t> catalogue;
    };
    const std::vector<Case> cases{
        {AppCategory::All, true, {0, 1, 2}, {0, 1, 2}},
        {AppCategory::UserInstalled, true, {0, 2}, {0, 2}},
        {AppCategory::System, true, {1}, {1}},
        // Before the first catalogue reply nothing is known to be a system app.
        {AppCategory::System, false, {}, {}},
        {AppCategory::UserInstalled, false, {0, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        Dock dock({app("user.one"), app("Microsoft.WindowsCalculator"), app("user.two")});
        MainWindowState state = pins_section();
        // When this is skipped, both the entries and the system ids are empty. All three pins then
        // count as user-installed, and no catalogue index can be visible.
        if (c.catalogue_loaded) {
            state.catalog.apps = {app("alpha"), app("microsoft.windowscalculator"), app("zed")};
            state.catalog.system_ids = {"microsoft.windowscalculator"};
        }
        state.category = c.category;
        refilter_app_lists(state, dock.pins);
        EXPECT_EQ(state.visible_pins, c.pins) << static_cast<int>(c.category);
        EXPECT_EQ(state.visible_catalog, c.catalogue) << static_cast<int>(c.category);
        // The standalone pin filter must agree with the list that the refilter stored in the
        // state.
        EXPECT_EQ(filter_pins_by_category(dock.pins, c.category, state.catalog), c.pins);
    }
}

TEST(Refilter, ScrollsShrinkToTheListsAndTheCatalogueKeepsWholeRows) {
    struct Case {
        std::string needle;
        // Scroll positions count entries. The catalogue has three per row, so its scroll must land
        // on a multiple of 3: with eight entries the rows start at 0, 3 and 6, and 9 or 300 both
        // come back to 6. Pins scroll one at a time, so 7 with three pins becomes 2.
        std::uint64_t catalog_scroll;
        std::uint64_t pinned_scroll;
        std::uint64_t catalog_after;
        std::uint64_t pinned_after;
    };
    // Eight matching entries (three rows) without a needle, two with "x"; three pins.
    const std::vector<Case> cases{
        {"", 6, 2, 6, 2},     {"", 9, 7, 6, 2},  // last entry is index 7, whose row starts at 6
        {"", 300, 0, 6, 0},                      //
        {"x", 3, 1, 0, 1},                       //
        {"none", 6, 1, 0, 1},
    };
    for (const Case& c : cases) {
        Dock dock({app("p1"), app("p2"), app("p3")});
        MainWindowState state = pins_section();
        for (int i = 0; i < 8; ++i) {
            // The second argument is the name that search looks at. Only e0 and e1 are called "x",
            // so that needle leaves a single row, and "none" leaves no entries; the catalogue
            // scroll is 0 in both cases.
            state.catalog.apps.push_back(app("e" + std::to_string(i), i < 2 ? "x" : "y"));
        }
        state.search_text = c.needle;
        state.catalog_scroll = c.catalog_scroll;
        state.pinned_scroll = c.pinned_scroll;
        refilter_app_lists(state, dock.pins);
        EXPECT_EQ(state.catalog_scroll, c.catalog_after) << c.needle << " " << c.catalog_scroll;
        // The search narrows the catalogue only. Even with the needle "none" all three pins
        // remain, so a pinned scroll of 1 is still valid.
        EXPECT_EQ(state.pinned_scroll, c.pinned_after) << c.needle << " " << c.pinned_scroll;
    }
    // No pins at all: the pinned scroll returns to the top.
    Dock empty;
    MainWindowState state = pins_section();
    // An empty list has no last index. Computing size - 1 on an unsigned size would wrap to a huge
    // number and let the 4 stand, so empty needs its own answer of 0.
    state.pinned_scroll = 4;
    refilter_app_lists(state, empty.pins);
    EXPECT_EQ(state.pinned_scroll, 0);
}

TEST(Refilter, OnlyThePinsSectionIsFiltered) {
    Dock dock({app("a")});
    // Each pair gets one half right: the Dock page with another section, then the Pins section on
    // another page. Filtering needs both to match.
    for (const auto& [page, section] : std::vector<std::pair<SettingsFeature, SettingsSection>>{
             {SettingsFeature::Dock, SettingsSection::General},
             {SettingsFeature::Home, SettingsSection::Pins},
         }) {
        MainWindowState state;
        state.page = page;
        state.section = section;
        state.catalog_scroll = 30;
        refilter_app_lists(state, dock.pins);
        EXPECT_TRUE(state.visible_pins.empty());
        // The scroll is not clamped either, although the catalogue is empty and 30 would shrink to
        // 0 in the Pins section.
        EXPECT_EQ(state.catalog_scroll, 30);
    }
}

}  // namespace
}  // namespace vellora::app_window
