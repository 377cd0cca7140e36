/*
 * Checks how pointer positions and button presses become dock actions: hit testing, drop slots,
 * reordering, drag start and ghost size, press routing, right-press tracking and click decisions.
 * Hit and drop tests describe points in DIP from the content origin; screen() turns them into
 * screen pixels, and the code under test has to undo the window position, scale and content
 * offset. Slot 0 is the Start button, which has a frame but no entry in the visible list, so
 * visible[i] belongs to slot i + 1. The decision tests pass plain facts and expect an enum value
 * back.
 */
#include "dock/pointer_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/units.hpp"
#include "windowing/drag_ghost.hpp"

namespace vellora::dock {
namespace {

// Expected as the strip x when the pointer is off the strip and on no item.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Window position and content offset are all different from zero, so a term left out of the
// conversion shows up. At scale 1.5 the content origin lies at 100 + 15 = 115 and 200 + 30 = 230.
PointerGeometry geometry(double scale) {
    PointerGeometry g;
    g.window = PixelPoint{100, 200};
    g.scale = scale;
    g.content_x = 10;
    g.content_y = 20;
    g.items_width = 330;
    g.bar_height = 56;
    g.horizontal_padding = 12;
    return g;
}

// The screen point of a DIP point from the content origin. The tables use even DIP values so
// that the point is exact at scale 1.5 too.
PixelPoint screen(const PointerGeometry& g, double x, double y) {
    return PixelPoint{round_saturate_i32(g.window.x + (g.content_x + x) * g.scale),
                      round_saturate_i32(g.window.y + (g.content_y + y) * g.scale)};
}

// Tests of this fixture run once at scale 1 and once at 1.5, with expected values in DIP that must
// come out the same.
class AtScale : public ::testing::TestWithParam<double> {};
INSTANTIATE_TEST_SUITE_P(Scales, AtScale, ::testing::Values(1.0, 1.5));

TEST_P(AtScale, HitTestPicksTheNearestCentreAmongFramesHoldingThePoint) {
    const PointerGeometry g = geometry(GetParam());
    // Slots 1 and 2 are magnified and overlap with their pads (centres 56 and 94).
    const std::vector<ItemFrame> live{{0, 10, 30, 2}, {36, 0, 40, 4}, {74, 0, 40, 4}};
    const std::vector<ItemFrame> rest{{0, 10, 30, 2}, {40, 10, 30, 2}, {80, 10, 30, 2}};
    struct Case {
        const char* what;
        double x;
        double y;
        ItemHit hit;
    };
    // An item frame holds x, y, size and pad. With pads, slot 1 reaches from 32 to 80 and slot 2
    // from 70 to 118, so both hold 74 and 76 and the nearer centre decides: 74 is 18 from 56 and
    // 20 from 94. At 34 the point is in slot 1's pad, left of its square at 36.
    const std::vector<Case> cases{
        {"nearer the left centre", 74, 10, {true, 1, 74}},
        {"nearer the right centre", 76, 10, {true, 2, 76}},
        {"inside the pad, outside the square", 34, 10, {true, 1, 34}},
        {"the Start button", 14, 20, {true, 0, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hit_test_item(g, live, rest, screen(g, c.x, c.y)), c.hit);
    }
    // Centres 56 and 96: the midpoint 76 lies on the pixel grid at both scales.
    const std::vector<ItemFrame> tie{{0, 10, 30, 2}, {36, 0, 40, 4}, {76, 0, 40, 4}};
    // The point is 20 from both centres, and the tie goes to the lower slot.
    const ItemHit hit = hit_test_item(g, tie, rest, screen(g, 76, 10));
    EXPECT_EQ(hit, (ItemHit{true, 1, 76}));
}

TEST_P(AtScale, HitTestFallsBackToRestFramesAndReportsTheStripX) {
    const PointerGeometry g = geometry(GetParam());
    // A magnified first item reaching above the bar and left of the content origin.
    const std::vector<ItemFrame> live{{-6, -20, 40, 4}, {40, 10, 30, 2}};
    const std::vector<ItemFrame> rest{{0, 10, 30, 2}, {40, 10, 30, 2}, {200, 10, 30, 2}};
    struct Case {
        const char* what;
        double x;
        double y;
        ItemHit hit;
    };
    // The live list is shorter than the rest list, so 210 can be found in the third rest frame
    // alone. A hit reports its own x even left of the origin, as with -8. On a miss the x stays
    // finite inside the strip and becomes infinite outside it; the bar's height of 56 already
    // counts as below, and the right end falls between 324 and 326.
    const std::vector<Case> cases{
        {"above the bar inside a magnified frame", -8, -10, {true, 0, -8}},
        {"only a rest frame holds it", 210, 20, {true, 2, 210}},
        {"missed inside the strip", 150, 40, {false, 0, 150}},
        {"below the bar", 150, 56, {false, 0, kInf}},
        {"left of the strip", -2, 50, {false, 0, kInf}},
        {"on the system area's edge", 326, 40, {false, 0, kInf}},
        {"just inside the strip's end", 324, 40, {false, 0, 324}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hit_test_item(g, live, rest, screen(g, c.x, c.y)), c.hit);
    }
}

shell::DockItem item(std::string id, bool in_tray = false) {
    shell::DockItem i;
    i.Id = std::move(id);
    i.Name = i.Id;
    i.InTray = in_tray;
    return i;
}

appearance::App pin(std::string id, bool in_tray = false) {
    appearance::App a;
    a.Id = std::move(id);
    a.InTray = in_tray;
    return a;
}

// Settings (slot 1), pins A and B (2, 3), running R1 and R2 (4, 5), the recycle bin (6); every
// frame at rest: x = 12 + 46 slot, 32 wide.
struct SmallDock {
    std::vector<shell::DockItem> visible{
        item("vellora:settings"),   item("C:\\a.exe"), item("C:\\b.exe"), item("r1"), item("r2"),
        item("vellora:recycle-bin")};
    std::vector<appearance::App> pins{pin("c:\\A.EXE"), pin("C:\\tray.exe", true),
                                      pin("C:\\b.exe")};
    std::vector<ItemFrame> frames;
    SmallDock() {
        // Seven frames for six visible items, because slot 0 is the Start button.
        for (int slot = 0; slot < 7; ++slot) {
            frames.push_back(ItemFrame{12 + 46.0 * slot, 11, 32, 2});
        }
    }
};

TEST_P(AtScale, DropSlotsAmongPinnedAndRunningApps) {
    const PointerGeometry g = geometry(GetParam());
    const SmallDock dock;
    struct Case {
        const char* what;
        double x;
        DragGroup group;
        DropSlot slot;
    };
    // Slots 2 and 3 span 104 to 136 and 150 to 182. A pin at 130 is past A's middle of 120 but
    // short of B's 166, so it gets index 1 and a marker at 143, halfway between the edges 136 and
    // 150. Past B the index is 2, not 3, as the hidden tray pin is not counted. Away from its own
    // group the drop goes to that group's nearest end: a running app at 100 gets index 0, with its
    // marker after the pins.
    const std::vector<Case> cases{
        {"before the first pin", 100, DragGroup::pinned, {true, 0, (90 + 104) / 2.0}},
        {"between the pins", 130, DragGroup::pinned, {true, 1, (136 + 150) / 2.0}},
        {"past the last pin: halfway into the gap",
         170,
         DragGroup::pinned,
         {true, 2, (182 + 196) / 2.0}},
        {"over the running apps a pin stays after the pins",
         300,
         DragGroup::pinned,
         {true, 2, (182 + 196) / 2.0}},
        {"a running app over the pins goes first",
         100,
         DragGroup::running,
         {true, 0, (182 + 196) / 2.0}},
        {"between the running apps", 250, DragGroup::running, {true, 1, (228 + 242) / 2.0}},
        {"after the running apps", 300, DragGroup::running, {true, 2, (274 + 288) / 2.0}},
        {"tray apps walk past the others", 200, DragGroup::tray, {true, 0, (274 + 288) / 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            drop_insert_index(g, dock.frames, dock.visible, dock.pins, screen(g, c.x, 20), c.group),
            c.slot);
    }
    // Off the strip, or no live frame for the slot: no drop.
    EXPECT_FALSE(drop_insert_index(g, dock.frames, dock.visible, dock.pins, screen(g, 150, 60),
                                   DragGroup::pinned)
                     .valid);
    EXPECT_FALSE(drop_insert_index(g, dock.frames, dock.visible, dock.pins, screen(g, 330, 20),
                                   DragGroup::pinned)
                     .valid);
    // Frames 0 to 2 remain, so slot 3, which 170 lies over, has no frame to place a marker by.
    const std::vector<ItemFrame> short_frames(dock.frames.begin(), dock.frames.begin() + 3);
    EXPECT_FALSE(drop_insert_index(g, short_frames, dock.visible, dock.pins, screen(g, 170, 20),
                                   DragGroup::pinned)
                     .valid);
}

// On the last slot the next frame is taken 7 DIP on, and the marker stands halfway there.
TEST_P(AtScale, TheMarkerAfterTheLastSlotStandsHalfTheLastGapOn) {
    const PointerGeometry g = geometry(GetParam());
    SmallDock dock;
    dock.visible.resize(3);  // settings, A, B: B is the last slot
    dock.frames.resize(4);
    // B ends at 182, a next frame would start at 189, and halfway between them is 185.5.
    const DropSlot slot = drop_insert_index(g, dock.frames, dock.visible, dock.pins,
                                            screen(g, 180, 20), DragGroup::pinned);
    EXPECT_EQ(slot, (DropSlot{true, 2, 182 + 3.5}));
}

TEST(DropSlot, TrayItemsThatAreNotPinsArePassedOver) {
    const PointerGeometry g = geometry(1);
    // B loses its slot but stays in the pin list, so the index has to come from what is visible
    // and not from the number of pins.
    SmallDock dock;
    dock.visible[2] = item("vellora:tray:chat", true);  // slot 3: not a pin, tray flag
    // A at slot 2, then the running apps: past A the pin lands at 1, marker after slot 2.
    EXPECT_EQ(drop_insert_index(g, dock.frames, dock.visible, dock.pins, screen(g, 170, 20),
                                DragGroup::pinned),
              (DropSlot{true, 1, (136 + 150) / 2.0}));
}

TEST(RunningOrder, MovingAnAppToTheDropIndex) {
    const std::vector<std::string> ids{"a", "b", "c", "d"};
    // Turns the returned map of id to place back into a list that can be compared at a glance. A
    // place past the end makes at() throw, and one that no id was given leaves an empty string
    // behind.
    const auto order_of = [&](std::string_view id, std::size_t index) {
        std::vector<std::string> out(ids.size());
        const auto order = reorder_running(ids, id, index);
        EXPECT_TRUE(order.has_value());
        if (order) {
            for (const auto& [key, place] : *order) {
                out.at(place) = key;
            }
        }
        return out;
    };
    using V = std::vector<std::string>;
    // The drop index counts gaps in the list as it was before the move. Index 3 is the gap before
    // d, and with b taken out of its old place the order is a, c, b, d. That is why b dropped at 1
    // or 2, the gaps on either side of it, stays put, and an index past the end means last.
    EXPECT_EQ(order_of("b", 3), (V{"a", "c", "b", "d"}));
    EXPECT_EQ(order_of("d", 0), (V{"d", "a", "b", "c"}));
    EXPECT_EQ(order_of("a", 10), (V{"b", "c", "d", "a"}));
    EXPECT_EQ(order_of("b", 1), ids);
    EXPECT_EQ(order_of("b", 2), ids);
    // An id that is not in the list yields no order at all, not an unchanged one.
    EXPECT_FALSE(reorder_running(ids, "e", 0).has_value());
}

TEST(Press, WhichItemsMayBeDraggedAndInWhichGroup) {
    // The Start button is refused by its slot; settings, overflow and recycle bin are refused by
    // their ids wherever they stand.
    EXPECT_FALSE(item_press_allowed(0, "start"));
    EXPECT_FALSE(item_press_allowed(1, "vellora:settings"));
    EXPECT_TRUE(item_press_allowed(2, "C:\\a.exe"));
    EXPECT_FALSE(item_press_allowed(5, "vellora:overflow"));
    EXPECT_FALSE(item_press_allowed(6, "vellora:recycle-bin"));

    const SmallDock dock;
    // The pin is stored as c:\A.EXE, so the match must ignore letter case.
    EXPECT_EQ(press_group(item("C:\\A.exe"), dock.pins), DragGroup::pinned);
    // The tray flag wins over being pinned: this app is in the pin list and still belongs to the
    // tray group.
    EXPECT_EQ(press_group(item("C:\\tray.exe", true), dock.pins), DragGroup::tray);
    EXPECT_EQ(press_group(item("vellora:tray:chat", true), dock.pins), DragGroup::tray);
    EXPECT_EQ(press_group(item("r1"), dock.pins), DragGroup::running);
}

TEST(Press, TheDragStartsAtTheSystemDragDistance) {
    const PixelPoint press{100, 100};
    const PixelSize drag{4, 4};
    EXPECT_FALSE(drag_threshold_crossed(press, {103, 100}, drag));
    // Each axis is measured by itself. A move of 3 px both ways is about 4.2 px long but does not
    // start a drag, while 4 px along one axis does.
    EXPECT_FALSE(drag_threshold_crossed(press, {97, 97}, drag));
    EXPECT_TRUE(drag_threshold_crossed(press, {104, 100}, drag));
    EXPECT_TRUE(drag_threshold_crossed(press, {100, 96}, drag));
    // The difference of these two values does not fit in 32 bits, so it has to be taken in a wider
    // type.
    EXPECT_TRUE(drag_threshold_crossed({INT32_MIN, 0}, {INT32_MAX, 0}, drag));
}

TEST(Press, TheGhostsSizeAndPlace) {
    // The size is held between 32 and 72 before scaling: 80 gives 72 and 20 gives 32. Scale comes
    // last, so 36 becomes 54 at scale 1.5.
    EXPECT_EQ(drag_ghost_size(32, 1), 36);
    EXPECT_EQ(drag_ghost_size(80, 1), 72);
    EXPECT_EQ(drag_ghost_size(20, 1), 32);
    EXPECT_EQ(drag_ghost_size(32, 1.5), 54);
    // An icon size that is not a number ends at the lower limit.
    EXPECT_EQ(drag_ghost_size(std::nan(""), 1), 32);
    // The pointer is centred across the ghost and sits three quarters down it: 500 - 18 = 482 and
    // 400 - 27 = 373.
    EXPECT_EQ(windowing::drag_ghost_position({500, 400}, 36), (PixelPoint{482, 373}));
}

TEST(DragGhostSize, IsAtLeastOnePixelAtAnyScale) {
    EXPECT_EQ(drag_ghost_size(32, 0.001), 1);
    // A scale of zero or one that is not a number would otherwise lead to an empty or undefined
    // size.
    EXPECT_EQ(drag_ghost_size(32, 0), 1);
    EXPECT_EQ(drag_ghost_size(32, std::nan("")), 1);
    EXPECT_EQ(drag_ghost_size(200, 2), 144);
}

TEST(Press, TheLeftPressRouteFollowsTheOpenPopups) {
    struct Case {
        const char* what;
        LeftPressFacts facts;
        LeftPressRoute route;
    };
    // An open context menu is closed even when the press is on an item. With the tray overflow
    // open, items and system buttons still get their press, but the bare bar closes the panels.
    // Open quick controls are stricter and close even on an item.
    const std::vector<Case> cases{
        {"nothing open", {}, LeftPressRoute::goes_on},
        {"a menu open",
         {.context_menu_open = true, .on_draggable_slot = true},
         LeftPressRoute::close_menus},
        {"tray overflow, item",
         {.tray_overflow_open = true, .on_draggable_slot = true},
         LeftPressRoute::goes_on},
        {"tray overflow, bar", {.tray_overflow_open = true}, LeftPressRoute::close_panels},
        {"tray overflow, system button",
         {.tray_overflow_open = true, .on_system_button = true},
         LeftPressRoute::goes_on},
        {"quick controls, item",
         {.quick_controls_open = true, .tray_overflow_open = true, .on_draggable_slot = true},
         LeftPressRoute::close_panels},
        {"status panel, system button",
         {.status_panel_open = true, .on_system_button = true},
         LeftPressRoute::goes_on},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(route_left_press(c.facts), c.route);
    }
}

TEST(Press, ThePrimaryButtonFollowsTheSwapSetting) {
    EXPECT_EQ(primary_button_key(false), kLeftButtonKey);
    EXPECT_EQ(primary_button_key(true), kRightButtonKey);
}

// A scan between the right press and its release may move or remove the item: the menu follows
// the item, or does not open.
TEST(RightPress, TheMenuFollowsThePressedItemAcrossAScan) {
    const SmallDock dock;
    // The press remembers the item's id: slot 3 is visible[2], which is B. The later lookups
    // search for that id and take the number of frames as their last argument.
    const RightPress on_b = right_press_at(ItemHit{true, 3, 0}, dock.visible);
    EXPECT_EQ(on_b.item_id, std::optional<std::string>("C:\\b.exe"));
    EXPECT_EQ(right_press_slot_now(on_b, dock.visible, 7), 3u);

    std::vector<shell::DockItem> moved = dock.visible;
    moved.erase(moved.begin() + 1);  // A unpinned: B now at slot 2
    EXPECT_EQ(right_press_slot_now(on_b, moved, 6), 2u);

    std::vector<shell::DockItem> gone = dock.visible;
    gone.erase(gone.begin() + 2);
    EXPECT_EQ(right_press_slot_now(on_b, gone, 6), std::nullopt);

    const RightPress on_r2 = right_press_at(ItemHit{true, 5, 0}, dock.visible);
    // R2 is still listed, at slot 5, but three frames reach no further than slot 2.
    EXPECT_EQ(right_press_slot_now(on_r2, dock.visible, 3), std::nullopt) << "no frame for it";

    const RightPress past_end = right_press_at(ItemHit{true, 9, 0}, dock.visible);
    // There is no item at slot 9 to remember, so there is nothing to follow and no menu opens.
    EXPECT_EQ(right_press_slot_now(past_end, dock.visible, 7), std::nullopt);

    const RightPress start = right_press_at(ItemHit{true, 0, 0}, dock.visible);
    EXPECT_TRUE(start.on_item);
    // The Start button has no entry in the list, so its slot stays 0 whatever a scan removes.
    EXPECT_EQ(right_press_slot_now(start, gone, 6), 0u);
    const RightPress background = right_press_at(ItemHit{false, 0, 5}, dock.visible);
    EXPECT_FALSE(background.on_item);
    // The background gives 0 as well, so on_item is what tells it from the Start button.
    EXPECT_EQ(right_press_slot_now(background, gone, 6), 0u);
}

TEST(WindowClose, ShellHostWindowsAreNeverClosed) {
    EXPECT_TRUE(is_shell_host_window("Shell_TrayWnd", "C:\\Windows\\explorer.exe"));
    // The desktop's window classes are enough by themselves, so an unreadable process path does
    // not make them closable.
    EXPECT_TRUE(is_shell_host_window("Progman", std::nullopt));
    EXPECT_TRUE(is_shell_host_window("WorkerW", std::nullopt));
    EXPECT_TRUE(is_shell_host_window("Windows.UI.Core.CoreWindow",
                                     "C:\\Windows\\SystemApps\\StartMenuExperienceHost.exe"));
    // An Explorer folder window belongs to the same program as the taskbar but may be closed, so
    // the path alone must not decide.
    EXPECT_FALSE(is_shell_host_window("CabinetWClass", "C:\\Windows\\EXPLORER.EXE"));
    EXPECT_FALSE(is_shell_host_window("Notepad", "C:\\Windows\\notepad.exe"));
    EXPECT_FALSE(is_shell_host_window("Notepad", std::nullopt));
}

TEST(Click, TheActionOfALeftClick) {
    // Builds the facts for a click on an item. The id is kept as a view, so it must outlive the
    // facts; the string literals used here do.
    const auto on = [](std::size_t slot, std::string_view id, std::size_t windows = 0,
                       bool chat = false, bool foreground = false) {
        ClickFacts f;
        f.hit = ItemHit{true, slot, 0};
        f.item = ItemClickFacts{id, windows, chat, foreground};
        return f;
    };
    ClickFacts media;
    media.system_button = 1;
    media.media_ready = true;
    // Copied from the ready case so that the two differ in the missing media source alone.
    ClickFacts media_unready = media;
    media_unready.media_ready = false;
    ClickFacts tray_button = media;
    tray_button.system_button = 3;
    ClickFacts start;
    // No item facts are filled in: slot 0 is enough to choose the start menu.
    start.hit = ItemHit{true, 0, 0};
    ClickFacts sliding = on(3, "app", 2);
    sliding.slide_in_running = true;

    struct Case {
        const char* what;
        ClickFacts facts;
        ClickAction action;
    };
    // Several windows lead to the chooser, unless the app is in the foreground or is a tray chat
    // app, which toggle or launch instead. Earlier rules win over the window count: a tray item
    // with three windows is launched, and a running slide-in swallows a click that would have
    // opened the chooser.
    const std::vector<Case> cases{
        {"media button", media, ClickAction::media_button},
        {"media button without a source", media_unready, ClickAction::nothing},
        {"tray button is the system area's", tray_button, ClickAction::nothing},
        {"start", start, ClickAction::start_menu},
        {"slide-in", sliding, ClickAction::nothing},
        {"tray item", on(3, "vellora:tray:chat", 3), ClickAction::launch_tray_item},
        {"two windows", on(3, "app", 2), ClickAction::window_chooser},
        {"two windows, foreground", on(3, "app", 2, false, true), ClickAction::toggle_or_launch},
        {"two windows, tray chat app", on(3, "app", 2, true), ClickAction::toggle_or_launch},
        {"one window", on(3, "app", 1), ClickAction::toggle_or_launch},
        {"settings", on(1, "vellora:settings"), ClickAction::open_settings},
        {"overflow", on(5, "vellora:overflow"), ClickAction::overflow_menu},
        {"not running", on(3, "app"), ClickAction::toggle_or_launch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decide_item_click(c.facts), c.action);
    }
}

}  // namespace
}  // namespace vellora::dock
