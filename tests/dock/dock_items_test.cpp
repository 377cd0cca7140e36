/*
 * Checks how a dock row is laid out, using hand-built items and no real windows. Width, style and
 * system area give a capacity; build_dock_items then splits the full list into a visible row and
 * an overflow list, with urgent items taking places from plain ones. Other tests cover the urgency
 * rule, the comparison of item lists and the order that running apps keep. Small helpers build the
 * items and reduce a row to short ids.
 */
#include "dock/dock_items.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vellora::dock {
namespace {

WindowEntry window(WindowHandle handle, std::uint32_t pid, std::string image = "C:\\a\\app.exe") {
    WindowEntry w;
    w.title = "Window";
    w.window = handle;
    w.process_id = pid;
    w.host_process_id = pid;
    w.process_image_path = std::move(image);
    return w;
}

DockItem item(std::string id, std::uint8_t state = kStateNotRunning,
              std::vector<WindowEntry> windows = {}) {
    DockItem i;
    i.Id = std::move(id);
    i.Name = i.Id;
    i.LaunchItem = "C:\\apps\\" + i.Id + ".exe";
    i.state = state;
    i.windows = std::move(windows);
    return i;
}

// The settings item, `middle` items named m1.., and the recycle bin.
std::vector<DockItem> row(std::size_t middle) {
    // With the settings item at index 0, the middle item mN sits at index N; the tests rely on
    // that when they write lists.all[3] for m3.
    std::vector<DockItem> items{item(std::string(kSettingsItemId))};
    for (std::size_t i = 1; i <= middle; ++i) {
        items.push_back(item("m" + std::to_string(i)));
    }
    items.push_back(item(std::string(kRecycleBinItemId)));
    return items;
}

// Keeps positions, so comparing the result checks order as well as membership. The three fixed
// items become S, R and +, and other items keep their own id.
std::vector<std::string> ids(const std::vector<DockItem>& items) {
    std::vector<std::string> out;
    for (const DockItem& i : items) {
        out.push_back(i.Id == kSettingsItemId      ? "S"
                      : i.Id == kRecycleBinItemId  ? "R"
                      : i.Id == kOverflowItemId    ? "+"
                                                   : i.Id);
    }
    return out;
}

// The width (DIP, with no system area) at which the default style holds exactly `capacity`.
double width_for_capacity(std::size_t capacity) {
    // 16 inset + 2 × 12 padding; per item 24 + 7 + 5.25.
    return 40 + 36.25 * static_cast<double>(capacity) - 7 + 1;
}

// Expected values are (7 + free width) / item step, rounded down. The first case has 1920 - 271 -
// 40 = 1609 free, and 1616 / 36.25 = 44.6 gives 44. At width 0 the free width counts as 140, and
// 147 / 36.25 = 4.06 gives 4. The last two cases sit on either side of a step: 1 DIP to spare
// gives 9, half a DIP short gives 8.
TEST(DockItemCapacity, FollowsWidthIconSizeAndSystemArea) {
    struct Case {
        double icon_size;
        double padding;
        double width;
        double system;
        std::size_t expected;
    };
    // Converting NaN to an integer is undefined in C++, so it has to be caught before the count is
    // formed; both NaN cases expect 4, as at the narrow end.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {32, 12, 1920, 271, 44},   // (7 + 1609) / 36.25
        {32, 12, 1920, 237 + 227, 39},  // (7 + 1416) / 36.25
        {48, 12, 1920, 237, 37},   // icon capped at 32: 1650 / 44.25
        {20, 12, 1920, 237, 45},   // icon raised to 24: 1650 / 36.25
        {32, 0, 1280, 237, 28},    // (7 + 1027) / 36.25
        {32, 12, 400, 237, 4},     // the narrow end counts 140 DIP
        {32, 12, 0, 271, 4},
        {32, 12, 1e12, 0, 1000000000},
        {32, 12, nan, 237, 4},
        {nan, 12, 1920, 237, 4},
        {32, 12, width_for_capacity(9), 0, 9},
        {32, 12, width_for_capacity(9) - 1.5, 0, 8},
    };
    for (const Case& c : cases) {
        Appearance a;
        a.iconSize = c.icon_size;
        a.horizontalPadding = c.padding;
        EXPECT_EQ(dock_item_capacity(a, c.width, c.system), c.expected)
            << c.icon_size << " " << c.padding << " " << c.width << " " << c.system;
    }
    EXPECT_EQ(system_area_width_dip(true, false), 271);
    EXPECT_EQ(system_area_width_dip(false, false), 237);
    EXPECT_EQ(system_area_width_dip(false, true), 464);
}

// When the row overflows, capacity - 4 middle items stay: two at capacity 6, none at capacity 4.
// The first in the row are kept, then an urgent item outside takes the place of the last plain
// one. With {2, 4} in front, m4 pushes out m1 because m2 is urgent itself. Both result lists
// follow the order of the full row.
TEST(BuildDockItems, FitsTheRowOverATable) {
    struct Case {
        const char* label;
        std::size_t middle;
        std::size_t capacity;
        std::vector<std::size_t> foreground;  // middle items in front (urgent)
        std::vector<std::string> visible;
        std::vector<std::string> overflow;
    };
    const Case cases[] = {
        {"everything fits", 3, 6, {}, {"S", "m1", "m2", "m3", "R"}, {}},
        {"one short of the overflow item", 4, 7, {}, {"S", "m1", "m2", "m3", "m4", "R"}, {}},
        {"six items on a narrow monitor", 4, 4, {}, {"S", "+", "R"}, {"m1", "m2", "m3", "m4"}},
        {"room for two", 5, 6, {}, {"S", "m1", "m2", "+", "R"}, {"m3", "m4", "m5"}},
        {"urgent item at the end replaces the last plain kept one", 5, 6, {5},
         {"S", "m1", "m5", "+", "R"}, {"m2", "m3", "m4"}},
        {"two urgent items push out both plain ones", 6, 6, {4, 6},
         {"S", "m4", "m6", "+", "R"}, {"m1", "m2", "m3", "m5"}},
        {"kept urgent items hold their places", 5, 6, {1, 2, 5},
         {"S", "m1", "m2", "+", "R"}, {"m3", "m4", "m5"}},
        {"urgent item already kept is not moved", 5, 6, {2, 4},
         {"S", "m2", "m4", "+", "R"}, {"m1", "m3", "m5"}},
        {"no room at all leaves urgent items out", 4, 4, {3}, {"S", "+", "R"},
         {"m1", "m2", "m3", "m4"}},
        {"two items never overflow", 0, 4, {}, {"S", "R"}, {}},
    };
    const FlashingWindows flashing;
    const UnreadBadge badge;
    for (const Case& c : cases) {
        DockItemLists lists;
        lists.all = row(c.middle);
        for (std::size_t m : c.foreground) {
            lists.all[m].state = kStateForeground;
        }
        // A leftover from an earlier build has to vanish, also in the cases where nothing
        // overflows.
        lists.overflow = {item("stale")};
        build_dock_items(lists, Appearance{}, width_for_capacity(c.capacity), 0,
                         UrgencyFacts{flashing, badge});
        EXPECT_EQ(ids(lists.visible), c.visible) << c.label;
        EXPECT_EQ(ids(lists.overflow), c.overflow) << c.label;
    }
}

TEST(BuildDockItems, OverflowItemCountsAndMarksWhatMovedOut) {
    const FlashingWindows flashing;
    const UnreadBadge badge;
    DockItemLists lists;
    lists.all = row(4);
    // 300 - 237 - 40 leaves 23 DIP, which counts as 140 and gives capacity 4, so all four middle
    // items move out and the overflow item lands at index 1.
    build_dock_items(lists, Appearance{}, 300, 237, UrgencyFacts{flashing, badge});
    ASSERT_EQ(lists.visible.size(), 3u);
    const DockItem& overflow = lists.visible[1];
    EXPECT_EQ(overflow.Id, kOverflowItemId);
    EXPECT_EQ(overflow.Name, "更多应用 (+4)");
    EXPECT_EQ(overflow.state, kStateNotRunning);
    EXPECT_TRUE(overflow.LaunchItem.empty());
    EXPECT_FALSE(overflow.ImagePath);
    EXPECT_TRUE(overflow.windows.empty());

    lists.all[3].windows = {window(0x30, 30)};
    lists.all[3].state = kStateAllMinimized;
    // The same lists can be built again, since the full list is not used up. One moved-out item
    // with windows marks the overflow item as open, even if they are all minimized.
    build_dock_items(lists, Appearance{}, 300, 237, UrgencyFacts{flashing, badge});
    EXPECT_EQ(lists.visible[1].state, kStateWindowOpen);
}

TEST(BuildDockItems, ItemsKeptInTheTrayAreNeverVisible) {
    const FlashingWindows flashing;
    const UnreadBadge badge;
    DockItemLists lists;
    lists.all = row(6);
    // Indexes 2 and 5 are m2 and m5. The first build has room for 45 items, so their absence there
    // cannot come from lack of space.
    lists.all[2].InTray = true;
    lists.all[2].state = kStateForeground;
    lists.all[5].InTray = true;
    build_dock_items(lists, Appearance{}, 1920, 237, UrgencyFacts{flashing, badge});
    EXPECT_EQ(ids(lists.visible), (std::vector<std::string>{"S", "m1", "m3", "m4", "m6", "R"}));
    EXPECT_TRUE(lists.overflow.empty());

    // Crowded: the tray item stays out of both lists even when it is urgent.
    build_dock_items(lists, Appearance{}, width_for_capacity(5), 0,
                     UrgencyFacts{flashing, badge});
    // Capacity 5 leaves one middle place. It goes to m1, since m2 is in front but makes no claim
    // from the tray.
    EXPECT_EQ(ids(lists.visible), (std::vector<std::string>{"S", "m1", "+", "R"}));
    EXPECT_EQ(ids(lists.overflow), (std::vector<std::string>{"m3", "m4", "m6"}));
}

TEST(ItemUrgency, ForegroundFlashingOrHoldingTheUnreadBadge) {
    FlashingWindows flashing{0x77};
    struct Case {
        const char* label;
        DockItem item;
        UnreadBadge badge;
        bool expected;
    };
    DockItem wechat_pin = item("wechat");
    wechat_pin.LaunchItem = "shell:AppsFolder\\Tencent.WeChat";
    wechat_pin.ImagePath = "C:\\Program Files\\Tencent\\Weixin\\Weixin.exe";
    // ImagePath stays unset here, so the match has to come from the file name in LaunchItem,
    // whatever its letter case.
    DockItem wechat_launch = item("wechat");
    wechat_launch.LaunchItem = "D:\\WeChat\\WEIXIN.exe";
    const UnreadBadge unread{true, 50, UnreadBadge::kUnread};
    const Case cases[] = {
        {"plain", item("a", kStateWindowOpen, {window(1, 10)}), {}, false},
        {"in front", item("a", kStateForeground, {window(1, 10)}), {}, true},
        {"flashing", item("a", kStateWindowOpen, {window(1, 10), window(0x77, 10)}), {}, true},
        {"badge on its process", item("a", kStateWindowOpen, {window(2, 50)}), unread, true},
        {"badge on another process", item("a", kStateWindowOpen, {window(2, 51)}), unread, false},
        {"badge not present", item("a", kStateWindowOpen, {window(2, 50)}),
         UnreadBadge{false, 50, UnreadBadge::kUnread}, false},
        {"badge state unknown", item("a", kStateWindowOpen, {window(2, 50)}),
         UnreadBadge{true, 50, UnreadBadge::kUnknown}, false},
        {"WeChat pin without windows, by image", wechat_pin, unread, true},
        {"WeChat pin without windows, by launch item", wechat_launch, unread, true},
        {"other pin without windows", item("b"), unread, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(item_is_urgent(c.item, UrgencyFacts{flashing, c.badge}), c.expected) << c.label;
    }
}

TEST(BuildDockItems, FlashingAndBadgeItemsClaimPlaces) {
    FlashingWindows flashing{0x55};
    const UnreadBadge badge{true, 60, UnreadBadge::kUnread};
    DockItemLists lists;
    lists.all = row(6);
    // m5 claims a place through its flashing handle 0x55, m6 through process 60, which holds the
    // badge. Capacity 6 leaves two middle places, so m1 and m2 both give way.
    lists.all[5].windows = {window(0x55, 5)};
    lists.all[6].windows = {window(0x66, 60)};
    build_dock_items(lists, Appearance{}, width_for_capacity(6), 0,
                     UrgencyFacts{flashing, badge});
    EXPECT_EQ(ids(lists.visible), (std::vector<std::string>{"S", "m5", "m6", "+", "R"}));
}

TEST(DockItemsEqual, EveryFieldAndWindowCounts) {
    // The two windows differ only in their handle, so swapping them checks both that order counts
    // and that the handle is compared.
    DockItem base = item("a", kStateWindowOpen, {window(1, 10), window(2, 10)});
    base.ImagePath = "C:\\a\\app.exe";
    // Each entry makes one change, and a failure names its index. APP.exe differs only in letter
    // case, so image paths must match exactly. A field added to the comparison needs its own entry
    // here to be covered.
    const std::vector<void (*)(DockItem&)> changes = {
        [](DockItem& i) { i.Background = true; },
        [](DockItem& i) { i.InTray = true; },
        [](DockItem& i) { i.Id = "b"; },
        [](DockItem& i) { i.Name = "A"; },
        [](DockItem& i) { i.LaunchItem = "x"; },
        [](DockItem& i) { i.ImagePath.reset(); },
        [](DockItem& i) { i.ImagePath = "C:\\a\\APP.exe"; },
        [](DockItem& i) { i.state = kStateForeground; },
        [](DockItem& i) { i.windows.pop_back(); },
        [](DockItem& i) { std::swap(i.windows[0], i.windows[1]); },
        [](DockItem& i) { i.windows[1].title = "Other"; },
        [](DockItem& i) { i.windows[1].app_id = "id"; },
        [](DockItem& i) { i.windows[1].process_image_path.reset(); },
        [](DockItem& i) { i.windows[1].program_path = "C:\\p.exe"; },
        [](DockItem& i) { i.windows[1].host_process_id = 11; },
        [](DockItem& i) { i.windows[1].process_id = 12; },
    };
    const std::vector<DockItem> a{item("s"), base};
    EXPECT_TRUE(dock_items_equal(a, a));
    for (std::size_t k = 0; k < changes.size(); ++k) {
        std::vector<DockItem> b = a;
        changes[k](b[1]);
        EXPECT_FALSE(dock_items_equal(a, b)) << "change " << k;
    }
    EXPECT_FALSE(dock_items_equal(a, std::vector<DockItem>{item("s")}));
}

TEST(RunningOrder, DraggedAppsKeepTheirPlacesAndQuitAppsAreForgotten) {
    // Settings, two shown pins, running r1..r4, a resident-app pin, the recycle bin.
    std::vector<DockItem> all = {item(std::string(kSettingsItemId)), item("p1"), item("p2"),
                                 item("r1"), item("r2"), item("r3"), item("r4"), item("bg"),
                                 item(std::string(kRecycleBinItemId))};
    all[7].Background = true;
    // The section begins after the settings item and the two shown pins, 1 + 2 = 3. Its end is
    // exclusive: it stops at index 7, the first item marked Background.
    EXPECT_EQ(running_section(all, 2).begin, 3u);
    EXPECT_EQ(running_section(all, 2).end, 7u);

    RunningOrder order{{"r3", 0}, {"r1", 1}, {"p1", 0}, {"bg", 2}, {"gone", 3}};
    // r3 and r1 lead by their numbers, and r2 and r4 follow in the order they had. The call also
    // edits the order it is given: p1, bg and gone lose their numbers because none of them is in
    // the running section.
    order_running_section(all, 2, order);
    EXPECT_EQ(ids(all), (std::vector<std::string>{"S", "p1", "p2", "r3", "r1", "r2", "r4", "bg",
                                                  "R"}));
    EXPECT_EQ(order, (RunningOrder{{"r3", 0}, {"r1", 1}}));

    // r3 quits: its number goes, r1 still leads.
    std::vector<DockItem> next = {item(std::string(kSettingsItemId)), item("p1"), item("p2"),
                                  item("r4"), item("r2"), item("r1"),
                                  item(std::string(kRecycleBinItemId))};
    order_running_section(next, 2, order);
    EXPECT_EQ(ids(next), (std::vector<std::string>{"S", "p1", "p2", "r1", "r4", "r2", "R"}));
    // r1 keeps its number 1 although 0 is free again: numbers are not compacted, and only their
    // relative order matters.
    EXPECT_EQ(order, (RunningOrder{{"r1", 1}}));

    // A list shorter than its pins has no running section and loses every number.
    std::vector<DockItem> short_list = {item(std::string(kSettingsItemId))};
    order_running_section(short_list, 2, order);
    EXPECT_TRUE(order.empty());
}

TEST(RunningOrder, SavedOrderLessSortsUnnumberedAfterNumbered) {
    const RunningOrder order{{"a", 5}, {"b", 2}};
    EXPECT_TRUE(saved_order_less(order, item("b"), item("a")));
    EXPECT_FALSE(saved_order_less(order, item("a"), item("b")));
    EXPECT_TRUE(saved_order_less(order, item("a"), item("x")));
    EXPECT_FALSE(saved_order_less(order, item("x"), item("a")));
    // Two unnumbered items count as equivalent, so a stable sort leaves them as they stood, the
    // way r2 and r4 keep their order in the test above.
    EXPECT_FALSE(saved_order_less(order, item("x"), item("y")));
}

}  // namespace
}  // namespace vellora::dock
