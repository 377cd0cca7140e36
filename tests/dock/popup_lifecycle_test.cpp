/*
 * Checks the rules that decide which popups close or open, where menus stand and what a tick does
 * while a popup is open. Most of the tested functions take plain facts and return a plan, a
 * placement or an action, so tables of cases are enough. The overlay tick instead drives an
 * OverlayHost, and the host here logs its steps so that their order can be compared. Within that
 * tick the action chosen from the input reaches the host as a call such as close_context_menus or
 * move_menu_selection.
 */
#include "dock/popup_lifecycle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dock/magnification.hpp"

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;
using C = PopupClosing;

std::vector<PopupClosing> closes(PopupOpening opening) {
    const auto list = closes_first(opening);
    return {list.begin(), list.end()};
}

TEST(PopupLifecycle, EachOpeningClosesTheOthersInItsOrder) {
    EXPECT_EQ(closes(PopupOpening::quick_controls),
              (std::vector{C::status_panel, C::tray_overflow, C::context_menus, C::previews}));
    EXPECT_EQ(closes(PopupOpening::status_panel),
              (std::vector{C::quick_controls, C::tray_overflow, C::context_menus, C::previews}));
    // A new menu also closes the context menus that are already open, so context_menus stands in
    // its own list. The two panels leave themselves out, because plan_quick_controls and
    // plan_status_panel decide about them.
    EXPECT_EQ(closes(PopupOpening::context_menu),
              (std::vector{C::status_panel, C::tray_overflow, C::quick_controls, C::context_menus,
                           C::previews}));
    EXPECT_EQ(closes(PopupOpening::main_window),
              (std::vector{C::quick_controls, C::status_panel, C::tray_overflow, C::context_menus,
                           C::previews}));
    // The tray button toggles the tray overflow itself; a menu opened inside it is closed.
    EXPECT_EQ(closes(PopupOpening::tray_button),
              (std::vector{C::quick_controls, C::status_panel, C::context_menus, C::previews}));
}

TEST(PopupLifecycle, PanelButtonsToggleTheirOwnPanel) {
    struct Case {
        const char* name;
        QuickPage requested;
        bool lighting;
        std::optional<QuickPage> open;
        QuickControlsPlan plan;
    };
    // The plan's flags stand in the order open_settings_home, close_open_panel, open_panel.
    // Replacing a page sets the second and the third, while asking for the page that is already
    // open sets just the second. With lighting off, a request for the Lighting page leads to the
    // settings window and the plan leaves the open Overview page alone.
    const std::vector<Case> cases{
        {"closed opens", QuickPage::Overview, false, std::nullopt, {false, false, true}},
        {"same page toggles off",
         QuickPage::Overview,
         false,
         QuickPage::Overview,
         {false, true, false}},
        {"another page replaces", QuickPage::Overview, false, QuickPage::Wifi, {false, true, true}},
        {"lighting off opens the settings window",
         QuickPage::Lighting,
         false,
         QuickPage::Overview,
         {true, false, false}},
        {"lighting on opens the page",
         QuickPage::Lighting,
         true,
         std::nullopt,
         {false, false, true}},
    };
    for (const Case& c : cases) {
        const QuickControlsPlan plan = plan_quick_controls(c.requested, c.lighting, c.open);
        EXPECT_EQ(plan.open_settings_home, c.plan.open_settings_home) << c.name;
        EXPECT_EQ(plan.close_open_panel, c.plan.close_open_panel) << c.name;
        EXPECT_EQ(plan.open_panel, c.plan.open_panel) << c.name;
    }

    const StatusPanelPlan same =
        plan_status_panel(StatusPanelKind::Notifications, StatusPanelKind::Notifications);
    EXPECT_TRUE(same.close_open_panel);
    EXPECT_FALSE(same.open_panel);
    const StatusPanelPlan other =
        plan_status_panel(StatusPanelKind::Calendar, StatusPanelKind::Notifications);
    EXPECT_TRUE(other.close_open_panel);
    EXPECT_TRUE(other.open_panel);
    const StatusPanelPlan closed = plan_status_panel(StatusPanelKind::Calendar, std::nullopt);
    EXPECT_FALSE(closed.close_open_panel);
    EXPECT_TRUE(closed.open_panel);

    // Page 2 depends on the flag and falls back to page 0 without it; pages 1 and 3 stay as asked
    // with the flag off.
    EXPECT_EQ(main_window_page(2, false), 0);
    EXPECT_EQ(main_window_page(2, true), 2);
    EXPECT_EQ(main_window_page(1, false), 1);
    EXPECT_EQ(main_window_page(3, false), 3);
}

shell::DockItem item(std::string id) {
    shell::DockItem i;
    i.Id = std::move(id);
    return i;
}

appearance::App pin(std::string id) {
    appearance::App a;
    a.Id = std::move(id);
    return a;
}

TEST(PopupLifecycle, TheTargetChoosesTheMenu) {
    const std::vector<shell::DockItem> visible{item("vellora:settings"), item("C:\\Apps\\Edit.exe"),
                                               item("Terminal"), item("vellora:overflow"),
                                               item("vellora:recycle-bin")};
    // The pin differs from the visible id in letter case and still counts as pinned. The closing
    // list, in contrast, must match exactly, as the last check shows.
    const std::vector<appearance::App> pins{pin("c:\\apps\\EDIT.exe")};
    const std::vector<std::string> closing{"Terminal"};
    // One frame more than there are items, because frame 0 gets the start menu: frame n belongs to
    // visible[n - 1], so the valid frames run from 0 to 5.
    const std::size_t frames = visible.size() + 1;
    const auto choose = [&](MenuTargetKind kind, std::size_t frame) {
        return choose_menu_model(kind, frame, frames, visible, pins, closing);
    };
    using K = MenuModelKind;
    EXPECT_EQ(choose(MenuTargetKind::background, 0), MenuModelChoice{});
    // The frame of a background click means nothing.
    EXPECT_EQ(choose(MenuTargetKind::background, 99), MenuModelChoice{});
    EXPECT_EQ(choose(MenuTargetKind::item_frame, 0),
              (MenuModelChoice{.kind = K::start, .plain = true}));
    EXPECT_EQ(choose(MenuTargetKind::item_frame, 1), MenuModelChoice{});
    EXPECT_EQ(choose(MenuTargetKind::item_frame, 2),
              (MenuModelChoice{.kind = K::app, .item_index = 1, .pinned = true}));
    EXPECT_EQ(choose(MenuTargetKind::item_frame, 3),
              (MenuModelChoice{.kind = K::app, .item_index = 2, .quitting = true}));
    EXPECT_EQ(choose(MenuTargetKind::item_frame, 4), MenuModelChoice{.kind = K::overflow});
    EXPECT_EQ(choose(MenuTargetKind::item_frame, 5), MenuModelChoice{.kind = K::recycle_bin});
    // A frame beyond the list opens nothing, whether the frame list or the items end first.
    EXPECT_EQ(choose(MenuTargetKind::item_frame, 6), std::nullopt);
    // Nine frames are claimed but the list holds one item, and frame 3 would need index 2. The
    // item list has to be checked as well as the frame count.
    EXPECT_EQ(
        choose_menu_model(MenuTargetKind::item_frame, 3, 9, {visible.data(), 1}, pins, closing),
        std::nullopt);
    // The close-app table is keyed by the Id as it is.
    const std::vector<std::string> other_case{"terminal"};
    EXPECT_FALSE(choose_menu_model(MenuTargetKind::item_frame, 3, frames, visible, pins, other_case)
                     ->quitting);
}

// Icons 40 wide, with 10 between them and 10 at the side, have their resting centres at 30, 80 and
// 130.
DockMetrics small_dock() {
    DockMetrics m;
    m.side_padding = 10;
    m.spacing = 10;
    m.icon_size = 40;
    m.max_zoom = 0.5;
    m.bar_height = 62;
    m.fit_ratio = 1;
    return m;
}

TEST(PopupLifecycle, AnItemMenuStandsOverTheBarAsAHoverOnTheItemWouldShapeIt) {
    const DockMetrics metrics = small_dock();
    // The middle frame grows evenly around its resting centre: 55.1948 + 49.6103 / 2 is 80. Its
    // pad is a twentieth of the width, 49.6103 / 20 = 2.4805.
    const ItemFrame frame = magnified_item_frame(metrics, 1, 3);
    EXPECT_NEAR(frame.x, 55.1948, 1e-4);
    EXPECT_NEAR(frame.y, -4.4155, 1e-4);
    EXPECT_NEAR(frame.width, 49.6103, 1e-4);
    EXPECT_NEAR(frame.pad, 2.4805, 1e-4);

    // The same frame a settled hover on the item's centre gives.
    std::vector<ZoomSpring> springs(3);
    std::vector<ItemFrame> frames;
    // The springs carry their state from step to step, so the loop lets them settle: 400 steps of
    // 0.016 s are 6.4 s with the pointer held at 80, the centre of frame 1.
    for (int i = 0; i < 400; ++i) {
        step_magnification(metrics, 80, 0.016, false, springs, frames);
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NEAR(frames[1].x, frame.x, 1e-3);
    EXPECT_NEAR(frames[1].width, frame.width, 1e-3);

    struct Case {
        double scale;
        std::size_t frame;
        PixelPoint anchor;
    };
    // For frame 1 at scale 1, x is 100 + 30 + 55.19, rounded to 185, and y is 900 + 70 - 4.42 -
    // 2.48 - 8, rounded to 955: the menu stands 8 units above the padded icon. Scale 1.5
    // multiplies everything but the window's own 100 and 900, which gives 228 and 983.
    for (const Case& c : {Case{1, 1, {185, 955}}, Case{1.5, 1, {228, 983}}, Case{1, 0, {136, 951}},
                          Case{1.5, 0, {154, 976}}}) {
        const DockPlacementFacts dock{{100, 900}, 30, 70, 170, c.scale};
        const PixelRect work{0, 0, 1920, 1040};
        const auto placed =
            item_menu_placement(dock, magnified_item_frame(metrics, c.frame, 3), work);
        EXPECT_EQ(placed.anchor, c.anchor) << c.scale << " frame " << c.frame;
        EXPECT_EQ(placed.bounds, work);
    }
    // Frames count from 0, so frame 3 of 3 is past the end and gives an empty frame.
    EXPECT_EQ(magnified_item_frame(metrics, 3, 3), ItemFrame{});
}

TEST(PopupLifecycle, TheBackgroundMenuStaysOverTheDockContent) {
    const DockPlacementFacts dock{{100, 900}, 30, 70, 400, 1.5};
    const auto placed = background_menu_placement(dock, 321, PixelRect{0, 0, 1920, 1040});
    EXPECT_EQ(placed.anchor, (PixelPoint{321, 900 + 93}));  // (70 - 8) x 1.5
    // The sides come from the content: 100 + 30 x 1.5 = 145 and 145 + 400 x 1.5 = 745. Top and
    // bottom are those of the work area, which an item menu gets whole.
    EXPECT_EQ(placed.bounds, (PixelRect{145, 0, 745, 1040}));

    // Far-off values saturate instead of wrapping.
    const DockPlacementFacts far{{2147483000, -2147483000}, 1e9, -1e9, 0, 2};
    EXPECT_EQ(dock_point_to_screen(far, 0, 0), (PixelPoint{2147483647, -2147483647 - 1}));
}

TEST(PopupLifecycle, AClickOnTheBarOrALiftedIconIsTheDocks) {
    const DockPlacementFacts dock{{100, 900}, 30, 70, 400, 1.5};
    // The bar spans x 145..745 and y 1005..1098 on the screen (62 DIP high).
    const std::vector<ItemFrame> frames{{10, -20, 60, 2}};
    struct Case {
        PixelPoint point;
        bool over;
    };
    // Left and top edges belong to the bar, right and bottom edges do not: 744 is inside, 745
    // outside. The last two points lie 30 pixels above the bar, which is 20 units at scale 1.5.
    // Their offsets of 15 and 150 pixels become 10 and 100 units, and the icon's padded frame ends
    // at 10 + 60 + 2 = 72.
    for (const Case& c :
         {Case{{145, 1005}, true}, Case{{744, 1097}, true}, Case{{745, 1005}, false},
          Case{{144, 1050}, false}, Case{{400, 1098}, false}, Case{{400, 1004}, false},
          // Above the bar, inside the lifted icon's padded frame.
          Case{{145 + 15, 1005 - 30}, true}, Case{{145 + 150, 1005 - 30}, false}}) {
        EXPECT_EQ(point_over_dock(dock, 62, frames, c.point), c.over)
            << c.point.x << "," << c.point.y;
    }
}

TEST(PopupLifecycle, TheSubmenuClosesAfterThePointerLeftItsRow) {
    // The flags passed below tell, in order, whether the pointer is over the submenu, whether its
    // row changed, whether that row has a submenu and whether a submenu is open.
    const Instant now{};
    // Over the submenu a pending close is called off.
    const auto on_sub = menu_hover_outcome(true, false, false, true, now);
    EXPECT_TRUE(on_sub.clear_deadline);
    EXPECT_FALSE(on_sub.set_deadline);
    // Leaving the submenu's row for a plain one starts the delay.
    const auto left = menu_hover_outcome(false, true, false, true, now);
    ASSERT_TRUE(left.set_deadline.has_value());
    EXPECT_EQ(*left.set_deadline, now + 260ms);
    EXPECT_FALSE(left.open_submenu);
    // Another submenu row opens its submenu and a pending close does not take it.
    const auto next = menu_hover_outcome(false, true, true, true, now);
    // Opening and clearing come together, because a deadline left from the old row would otherwise
    // close the submenu just opened.
    EXPECT_TRUE(next.open_submenu);
    EXPECT_TRUE(next.clear_deadline);
    EXPECT_FALSE(next.set_deadline);
    // Without a submenu, or without a change of row, nothing happens.
    const auto none = menu_hover_outcome(false, true, false, false, now);
    EXPECT_FALSE(none.set_deadline || none.open_submenu || none.clear_deadline);
    const auto same = menu_hover_outcome(false, false, true, true, now);
    EXPECT_FALSE(same.set_deadline || same.open_submenu || same.clear_deadline);

    // The deadline itself counts as passed: 259 ms is early, 260 ms is due. Without a deadline
    // nothing is due, however late it is.
    EXPECT_FALSE(submenu_deadline_passed(now + 260ms, now + 259ms));
    EXPECT_TRUE(submenu_deadline_passed(now + 260ms, now + 260ms));
    EXPECT_FALSE(submenu_deadline_passed(std::nullopt, now + 1h));
}

TEST(PopupLifecycle, OnlyKeysAndButtonsThatWentDownCount) {
    const WatchedInput before{.escape = true, .left_button = true};
    const WatchedInput now{.escape = true, .down = true, .left_button = true, .right_button = true};
    // Escape and the left button are held in both samples, so they give no edge; down and the
    // right button are new. With the samples exchanged, those two are released, which is no edge
    // either.
    EXPECT_EQ(input_edges(before, now), (WatchedInput{.down = true, .right_button = true}));
    EXPECT_EQ(input_edges(now, before), WatchedInput{});

    EXPECT_EQ(button_keys(false, 1, 2).left, 1);
    // With the flag set the two codes change places, so left reads 2 and right reads 1.
    EXPECT_EQ(button_keys(true, 1, 2).left, 2);
    EXPECT_EQ(button_keys(true, 1, 2).right, 1);
}

TEST(PopupLifecycle, KeysAndClicksWhileAPopupIsOpen) {
    using A = OverlayInputAction;
    struct Case {
        const char* name;
        OverlayInputFacts facts;
        OverlayInputAction action;
    };
    // Facts left out are false. Where two keys arrive together one action is chosen: up wins over
    // down, and down over enter. Escape closes just the menus when the tray overflow is open as
    // well, so a second press is needed for the overflow itself. A click over the dock or a popup
    // gives no action, because its owner handles it.
    const std::vector<Case> cases{
        {"escape with the tray overflow and its menu closes only menus",
         {.edges = {.escape = true}, .tray_overflow_open = true, .context_menu_open = true},
         A::close_menus_only},
        {"escape with a menu closes all",
         {.edges = {.escape = true}, .context_menu_open = true},
         A::close_all},
        {"escape with the tray overflow alone closes all",
         {.edges = {.escape = true}, .tray_overflow_open = true},
         A::close_all},
        {"escape is the text entry's",
         {.edges = {.escape = true}, .quick_controls_text_entry = true},
         A::none},
        {"a click elsewhere closes all",
         {.edges = {.left_button = true}, .context_menu_open = true},
         A::close_all},
        {"a right click elsewhere closes all", {.edges = {.right_button = true}}, A::close_all},
        {"a click on the dock is left to the dock",
         {.edges = {.left_button = true}, .context_menu_open = true, .over_dock = true},
         A::none},
        {"a click in the popup is the popup's",
         {.edges = {.left_button = true}, .context_menu_open = true, .over_popup = true},
         A::none},
        {"up",
         {.edges = {.up = true, .down = true}, .context_menu_open = true},
         A::select_previous},
        {"down",
         {.edges = {.down = true, .enter = true}, .context_menu_open = true},
         A::select_next},
        {"return chooses",
         {.edges = {.enter = true}, .context_menu_open = true},
         A::choose_selected},
        {"menu keys need a menu", {.edges = {.down = true, .enter = true}}, A::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decide_overlay_input(c.facts), c.action) << c.name;
    }
}

// Records the tick's steps in order; scripted answers for the ones that decide.
struct RecordingOverlay final : OverlayHost {
    std::vector<std::string> log;
    bool badge = false;
    bool open = true;
    std::optional<Instant> deadline;
    OverlayInputFacts input;
    std::optional<Error> quick_error;

    // The comma operator writes the step down first and then yields the answer, so a step is
    // logged even when it reports no change.
    bool poll_unread_badge(Instant) override { return note("badge"), badge; }
    Result<bool> poll_taskbar_guard() override { return note("guard"), false; }
    bool drain_close_app_replies() override { return note("close-app"), false; }
    bool expire_notice(Instant) override { return note("notice"), false; }
    Result<void> animate_menus(Instant) override { return note("menus"), ok_result(); }
    // This query and popup_open write nothing down, so the expected logs leave them out.
    std::optional<Instant> submenu_deadline() override { return deadline; }
    void close_submenu(Instant) override { note("close submenu"); }
    void step_window_preview(Instant) override { note("preview"); }
    Result<bool> step_caption_fades(Instant) override { return note("caption"), false; }
    void advance_closing_popups(Instant) override { note("closing"); }
    Result<bool> tick_quick_controls(Instant) override {
        note("quick");
        if (quick_error) {
            return *quick_error;
        }
        return false;
    }
    Result<bool> tick_status_panel(Instant) override { return note("status"), false; }
    Result<void> tick_tray_overflow(Instant) override { return note("tray"), ok_result(); }
    bool popup_open() override { return open; }
    Result<void> status_panel_hover() override { return note("status hover"), ok_result(); }
    bool update_hovered_system_button() override { return note("system button"), false; }
    OverlayInputFacts read_input() override { return note("input"), input; }
    void close_context_menus() override { note("close menus"); }
    void close_all_popups() override { note("close all"); }
    Result<void> move_menu_selection(int step) override {
        return note("move " + std::to_string(step)), ok_result();
    }
    Result<void> choose_selected_row() override { return note("choose"), ok_result(); }

    void note(std::string step) { log.push_back(std::move(step)); }
};

// These steps run whether or not a popup is open, as long as none of them fails, and their order
// is part of what is checked. A passed submenu deadline adds its own step between menus and
// preview.
const std::vector<std::string> kUpkeep{"badge", "guard",   "close-app", "notice",
                                       "menus", "preview", "caption",   "closing",
                                       "quick", "status",  "tray"};

std::vector<std::string> upkeep_then(std::vector<std::string> more) {
    std::vector<std::string> all = kUpkeep;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

TEST(OverlayTick, RunsItsStepsInOrderAndTheInputStepsOnlyWhileAPopupIsOpen) {
    const Instant now{};
    {
        RecordingOverlay host;
        host.open = false;
        host.badge = true;
        const auto changed = run_overlay_tick(host, now, false);
        ASSERT_TRUE(changed.ok());
        // The badge's answer alone makes the tick report a change, as the other steps of this host
        // report none.
        EXPECT_TRUE(*changed);
        EXPECT_EQ(host.log, kUpkeep);
    }
    {
        // A timed run never reads the keyboard: its menus stay open for the report.
        RecordingOverlay host;
        // A popup is open here and this click would close everything, so the plain upkeep log
        // shows that a timed run skips the input steps altogether.
        host.input.edges.left_button = true;
        const auto changed = run_overlay_tick(host, now, true);
        ASSERT_TRUE(changed.ok());
        EXPECT_FALSE(*changed);
        EXPECT_EQ(host.log, kUpkeep);
    }
    {
        RecordingOverlay host;
        host.input = {.edges = {.enter = true}, .context_menu_open = true};
        const auto changed = run_overlay_tick(host, now, false);
        ASSERT_TRUE(changed.ok());
        EXPECT_EQ(host.log, upkeep_then({"status hover", "system button", "input", "choose"}));
    }
    {
        RecordingOverlay host;
        host.input = {
            .edges = {.escape = true}, .tray_overflow_open = true, .context_menu_open = true};
        const auto changed = run_overlay_tick(host, now, false);
        ASSERT_TRUE(changed.ok());
        // Closing the menus counts as a change by itself, since no upkeep step reports one here.
        EXPECT_TRUE(*changed);
        EXPECT_EQ(host.log, upkeep_then({"status hover", "system button", "input", "close menus"}));
    }
    {
        RecordingOverlay host;
        host.input = {.edges = {.up = true}, .context_menu_open = true};
        ASSERT_TRUE(run_overlay_tick(host, now, false).ok());
        EXPECT_EQ(host.log.back(), "move -1");
    }
}

TEST(OverlayTick, TheSubmenuClosesOnceItsDeadlinePassed) {
    const Instant start{};
    RecordingOverlay host;
    // No popup is open, yet the deadline is still honoured, because it belongs to the upkeep and
    // not to the input steps.
    host.open = false;
    host.deadline = start + 260ms;
    ASSERT_TRUE(run_overlay_tick(host, start + 259ms, false).ok());
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "close submenu"), 0);
    host.log.clear();
    ASSERT_TRUE(run_overlay_tick(host, start + 260ms, false).ok());
    // The steps from badge to menus take places 0 to 4, so the close comes at 5. The size is
    // asserted first because the index is read without a check.
    ASSERT_GE(host.log.size(), 6u);
    EXPECT_EQ(host.log[5], "close submenu") << "right after the menus' animation step";
}

TEST(OverlayTick, AFailingPanelTickEndsTheTickWithItsError) {
    RecordingOverlay host;
    host.quick_error = Error::message_only("panel broke");
    const auto changed = run_overlay_tick(host, Instant{}, false);
    ASSERT_FALSE(changed.ok());
    EXPECT_NE(changed.error().text().find("panel broke"), std::string::npos);
    // The status and tray steps come after quick, and the host has a popup open; with quick last
    // in the log, neither they nor the input steps have run.
    EXPECT_EQ(host.log.back(), "quick");
}

}  // namespace
}  // namespace vellora::dock
