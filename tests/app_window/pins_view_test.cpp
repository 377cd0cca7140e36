/*
 * Paints the Pins section without a window and checks what one paint leaves behind: the recorded
 * draw list, the hit targets and the layout figures in the window state. A test fills the page's
 * pins, state and inputs, calls paint(), and then reads texts from the canvas and rectangles from
 * the state. The visible lists hold indices and are set by hand, so category and search filtering
 * are not exercised here. Expected coordinates are written as sums from the content top, which
 * shows the part each margin, header and row plays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_window/view.hpp"
#include "base/geometry.hpp"
#include "graphics/recording_canvas.hpp"

namespace vellora::app_window {
namespace {

using graphics::RecordingCanvas;

// Expected y values are built up from this one: the category chips sit on it and the pinned card
// begins 40 below.
constexpr float kTop = 135;  // the content top without a notice

// The launch item is built from the name, not the id, so app("a", "A") launches C:\Apps\A.exe and
// two apps with one name share a launch item. ImagePath keeps its default.
appearance::App app(std::string id, std::string name) {
    appearance::App a;
    a.Id = std::move(id);
    a.Name = std::move(name);
    a.LaunchItem = "C:\\Apps\\" + a.Name + ".exe";
    return a;
}

// The visible list of a category that hides nothing: all_of(3) is {0, 1, 2}.
std::vector<std::size_t> all_of(std::size_t n) {
    std::vector<std::size_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = i;
    }
    return v;
}

// One paint of the Pins section into a recording canvas, W x H client DIPs.
class PinsPage {
  public:
    // The right edge of the cards follows from the width: 800 gives 772, the number most
    // expectations below count back from.
    PinsPage(float width, float height) : width_(width), height_(height) {}

    // Fill this one and not inputs.pins, which paint() overwrites.
    std::vector<appearance::App> pins;
    // Kept between paints apart from the targets, so scroll positions, selection and an earlier
    // layout are still there when the next paint starts.
    MainWindowState state;
    ViewInputs inputs;
    // Larger than the pages painted here, which reach 800 x 700 at scale 1.
    RecordingCanvas canvas{PixelSize{1600, 1200}};
    RectDip edit;
    // Taken out of the view context, which lives only as long as paint() runs.
    std::vector<IconRequest> requests;

    // Runs one paint from a clean target list and canvas and returns the rectangle of the search
    // edit. Anything a test wants painted must be set before this call.
    RectDip paint() {
        inputs.pins = pins;
        // Target counts and indices are checked, so entries of an earlier paint must not stay in
        // front of the new ones.
        state.targets.clear();
        canvas.reset();
        // The context is new for each paint, dark themed and at scale 1, so DIPs and pixels are
        // the same number here.
        ViewContext view{canvas, resources_, state,   inputs,       icons_, view_palette(false),
                         1.0,    width_,     height_, std::nullopt, {},     {}};
        edit = paint_pins_section(view, kTop);
        requests = view.icon_requests;
        return edit;
    }

    // Keeps the recorded order, which is why a test can take cells[7] as the first cell of the
    // second row.
    std::vector<TargetEntry> targets_of(TargetOp op) const {
        std::vector<TargetEntry> out;
        std::copy_if(state.targets.begin(), state.targets.end(), std::back_inserter(out),
                     [op](const TargetEntry& e) { return e.target.op == op; });
        return out;
    }
    // For pins and catalogue entries the number is the index into the app list, not the place in
    // the visible list: a visible list {0, 7, 1} over three pins gives 0 and 1, not 0 and 2.
    std::vector<std::uint64_t> numbers_of(TargetOp op) const {
        std::vector<std::uint64_t> out;
        for (const TargetEntry& e : targets_of(op)) {
            out.push_back(e.target.number);
        }
        return out;
    }
    bool drew(std::string_view text) const { return canvas.find_text(text) != nullptr; }

  private:
    float width_;
    float height_;
    // Left at its defaults instead of being built for a scale, because these tests look at texts
    // and rectangles, not at fonts or glyph shapes.
    ViewResources resources_;
    // Knows no icon, so each painted pin cell has to ask for its own and the requests can be
    // counted.
    IconLookup icons_ = [](std::string_view) -> std::optional<CachedIcon> { return std::nullopt; };
};

// Ids have no space and names do: prefix "pin" gives id "pin3" and name "pin 3". Tests select by
// the id.
std::vector<appearance::App> numbered_apps(std::size_t n, const std::string& prefix) {
    std::vector<appearance::App> apps;
    for (std::size_t i = 0; i < n; ++i) {
        apps.push_back(app(prefix + std::to_string(i), prefix + " " + std::to_string(i)));
    }
    return apps;
}

// The visible list stays empty in each case, so a pin count of 3 stands for a category that hides
// them. Loading changes the message only when there are pins: without pins the hint to add some is
// shown either way.
TEST(PinsSectionTest, EmptyPinnedCardMessagesAndBoundary) {
    struct Case {
        const char* name;
        std::size_t pins;
        bool outstanding;
        const char* message;
    };
    const Case cases[] = {
        {"no pins", 0, false, "还没有固定应用，点击下方应用即可添加到 Dock"},
        {"no pins while loading", 0, true, "还没有固定应用，点击下方应用即可添加到 Dock"},
        {"category hides all", 3, false, "此分类暂无已固定的应用"},
        {"category hides all while loading", 3, true, "正在读取应用…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinsPage page(800, 600);
        page.pins = numbered_apps(c.pins, "pin");
        page.inputs.catalog_outstanding = c.outstanding;
        page.paint();
        EXPECT_TRUE(page.drew(c.message));
        // The count follows the visible list, so three hidden pins still read as 0.
        EXPECT_TRUE(page.drew("0 个"));
        ASSERT_TRUE(page.state.layout.pins_boundary);
        // An empty card is 94 high, which puts the boundary at 135 + 40 + 94 = 269.
        EXPECT_FLOAT_EQ(page.state.layout.pins_boundary->y, kTop + 40 + 94);
        // The column count is set even with no cell to lay out.
        EXPECT_EQ(page.state.layout.pins_boundary->per_row, 7U);
        EXPECT_TRUE(page.targets_of(TargetOp::SelectPin).empty());
        EXPECT_EQ(page.state.layout.page_max_scroll, 0);
    }
}

// The pinned scroll counts entries, not rows, and is bounded so that the last two rows stay full.
// Twenty pins with fourteen shown allow at most 20 - 14 = 6, so the stored 10 is painted as 6,
// although 6 is not a multiple of the seven columns.
TEST(PinsSectionTest, TwoRowsOfPinsFromTheBoundedScroll) {
    PinsPage page(800, 700);  // R = 772: seven columns
    page.pins = numbered_apps(20, "pin");
    page.state.visible_pins = all_of(20);
    page.state.pinned_scroll = 10;
    page.paint();

    std::vector<std::uint64_t> expected;
    for (std::uint64_t i = 6; i < 20; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(page.numbers_of(TargetOp::SelectPin), expected);
    EXPECT_TRUE(page.drew("20 个"));
    ASSERT_TRUE(page.state.layout.pins_boundary);
    // The card is 190 high: the second row starts at 46 + 68, is 62 tall and so ends at 176, and
    // 14 of padding follow.
    EXPECT_FLOAT_EQ(page.state.layout.pins_boundary->y, kTop + 40 + 190);
    EXPECT_EQ(page.state.layout.pins_boundary->per_row, 7U);

    // Entry 6 sits first in the top row, entry 13 starts the second row.
    const auto cells = page.targets_of(TargetOp::SelectPin);
    // The cells run from 258 to 758, which is 500; six gaps of 6 take 36 and seven cells share the
    // rest, about 66.3 each.
    const float w = (500.0F - 36) / 7;
    EXPECT_FLOAT_EQ(cells[0].left, 258);
    EXPECT_FLOAT_EQ(cells[0].top, kTop + 40 + 46);
    EXPECT_FLOAT_EQ(cells[0].right, 258 + w);
    EXPECT_FLOAT_EQ(cells[0].bottom, kTop + 40 + 46 + 62);
    EXPECT_FLOAT_EQ(cells[7].left, 258);
    EXPECT_FLOAT_EQ(cells[7].top, kTop + 40 + 46 + 68);
    EXPECT_FLOAT_EQ(cells[6].left, 258 + 6 * (w + 6));
    // The icons of the cells are asked for.
    EXPECT_EQ(page.requests.size(), 14U);
}

// Whether a pin can move is judged by its neighbours in the visible list, not in the whole pin
// list. With {1, 3, 4} visible, pin1 cannot go left although pin0 stands before it in the list. A
// selection that is not visible brings back the hint text and no buttons.
TEST(PinsSectionTest, SelectedPinButtonsFollowItsPlaceInTheVisibleList) {
    struct Case {
        const char* selected;
        bool buttons;
        bool left;
        bool right;
    };
    const Case cases[] = {
        {"pin1", true, false, true},    // first visible
        {"pin3", true, true, true},     // in the middle
        {"pin4", true, true, false},    // last visible
        {"pin2", false, false, false},  // hidden by the category
        {"PIN3", false, false, false},  // ids compare exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        PinsPage page(800, 700);
        page.pins = numbered_apps(5, "pin");
        page.state.visible_pins = {1, 3, 4};
        page.state.selected_pin = c.selected;
        page.paint();

        const auto moves = page.targets_of(TargetOp::MoveSelectedPin);
        const auto removes = page.targets_of(TargetOp::RemoveSelectedPin);
        // The hint and the buttons exclude each other, so exactly one of them is there in each
        // case.
        EXPECT_EQ(page.drew("点击图标调整顺序 · 悬停点 × 快速移除"), !c.buttons);
        if (!c.buttons) {
            EXPECT_TRUE(moves.empty());
            EXPECT_TRUE(removes.empty());
            continue;
        }
        // Both move buttons are recorded even at an end of the list; the one that cannot act is
        // there with enabled false.
        ASSERT_EQ(moves.size(), 2U);
        EXPECT_EQ(moves[0].target.signed_step(), -1);
        EXPECT_EQ(moves[0].enabled, c.left);
        EXPECT_EQ(moves[1].target.signed_step(), 1);
        EXPECT_EQ(moves[1].enabled, c.right);
        ASSERT_EQ(removes.size(), 1U);
        EXPECT_TRUE(removes[0].enabled);
        // The button ends at 758, the same right edge as the cells.
        EXPECT_FLOAT_EQ(removes[0].right, 772 - 14);
        // The buttons come after the chips and before the cells.
        EXPECT_EQ(page.state.targets[3].target.op, TargetOp::MoveSelectedPin);
        // Three chips take 0 to 2, the two move buttons 3 and 4, and the remove button 5, so the
        // first cell is at 6.
        EXPECT_EQ(page.state.targets[6].target.op, TargetOp::SelectPin);
    }
}

// A cell shows the badge for either reason: pin0 through the selected id, pin2 through the hovered
// target. The hit test takes the last entry under the point, so the badge has to be recorded after
// its own cell.
TEST(PinsSectionTest, HoveredOrSelectedCellShowsItsRemoveBadgeAfterTheCell) {
    PinsPage page(800, 700);
    page.pins = numbered_apps(4, "pin");
    page.state.visible_pins = all_of(4);
    page.state.selected_pin = "pin0";
    page.state.hovered = MainWindowTarget::with_number(TargetOp::SelectPin, 2);
    page.paint();

    std::vector<TargetOp> ops;
    std::vector<std::uint64_t> numbers;
    for (const TargetEntry& e : page.state.targets) {
        if (e.target.op == TargetOp::SelectPin || e.target.op == TargetOp::RemovePin) {
            ops.push_back(e.target.op);
            numbers.push_back(e.target.number);
        }
    }
    const std::vector<TargetOp> expected_ops{TargetOp::SelectPin, TargetOp::RemovePin,
                                             TargetOp::SelectPin, TargetOp::SelectPin,
                                             TargetOp::RemovePin, TargetOp::SelectPin};
    EXPECT_EQ(ops, expected_ops);
    EXPECT_EQ(numbers, (std::vector<std::uint64_t>{0, 0, 1, 2, 2, 3}));

    // The badge lies inside its cell's top-right corner, so it wins the hit test there.
    const auto cells = page.targets_of(TargetOp::SelectPin);
    const auto badges = page.targets_of(TargetOp::RemovePin);
    // badges[0] belongs to cell 0, so badges[1] is the one of cell 2. It is 17 by 17 and lies 3 in
    // from the top and right edges: 20 - 3 = 17.
    EXPECT_FLOAT_EQ(badges[1].right, cells[2].right - 3);
    EXPECT_FLOAT_EQ(badges[1].left, cells[2].right - 20);
    EXPECT_FLOAT_EQ(badges[1].top, cells[2].top + 3);
    EXPECT_FLOAT_EQ(badges[1].bottom, cells[2].top + 20);
}

// Visible lists can hold indices past the end of the app list: 7 with three pins and 9 with two
// catalogue apps. Painting must pass over them without reading the app and carry on with the next
// index.
TEST(PinsSectionTest, StaleVisibleIndicesAreSkipped) {
    PinsPage page(800, 700);
    page.pins = numbered_apps(2, "pin");
    // Not in the visible list, so no cell may appear for it.
    page.pins.push_back(app("cat", "Cat"));
    page.state.visible_pins = {0, 7, 1};
    page.state.selected_pin = "pin1";
    page.state.catalog.apps = {app("a", "A"), app("b", "B")};
    page.state.visible_catalog = {0, 9, 1};
    page.paint();
    EXPECT_EQ(page.numbers_of(TargetOp::SelectPin), (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(page.numbers_of(TargetOp::CatalogApp), (std::vector<std::uint64_t>{0, 1}));
    // The selected pin is found past the stale entry, third in the list: last, so no "right".
    const auto moves = page.targets_of(TargetOp::MoveSelectedPin);
    ASSERT_EQ(moves.size(), 2U);
    EXPECT_TRUE(moves[0].enabled);
    EXPECT_FALSE(moves[1].enabled);
    // The count is the length of the visible list with the stale entry included, so it reads 3
    // over two cells.
    EXPECT_TRUE(page.drew("3 个"));
}

// Without pins the catalogue card starts at Q = 135 + 40 + 94 + 12 = 281; the grid band starts
// at 337 and ends at H - 34.
constexpr float kCatalogTop = 281;

// A row is 48 tall with a gap of 8, so two rows need 104 and three need 160. At height 500 the
// band is 466 - 337 = 129 and holds two; at 540 it is 169 and holds three. The bar takes 8 from
// the width of the grid, so the cells get narrower when it appears.
TEST(PinsSectionTest, CatalogueScrollBarAppearsOnlyWhenRowsOverflow) {
    struct Case {
        float height;
        bool bar;
        float grid_right;
    };
    // H 500: two rows fit (seven entries need three); H 540: three rows fit.
    const Case cases[] = {{500, true, 772 - 22}, {540, false, 772 - 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        PinsPage page(800, c.height);
        page.state.catalog.apps = numbered_apps(7, "app");
        page.state.visible_catalog = all_of(7);
        // A bar left over from an earlier paint does not survive one without a bar.
        page.state.layout.scroll_bar = CatalogScrollBar{1, 2, 3, 4, 5};
        page.paint();

        const auto cells = page.targets_of(TargetOp::CatalogApp);
        const auto bars = page.targets_of(TargetOp::ListScrollBar);
        EXPECT_EQ(page.state.layout.scroll_bar.has_value(), c.bar);
        EXPECT_EQ(bars.size(), c.bar ? 1U : 0U);
        // 274 is the left edge 258 plus two gaps of 8. With the bar a cell is (750 - 274) / 3,
        // about 158.7 wide; without it about 161.3.
        const float w = (c.grid_right - 274) / 3;
        ASSERT_FALSE(cells.empty());
        EXPECT_FLOAT_EQ(cells[0].left, 258);
        EXPECT_FLOAT_EQ(cells[0].top, kCatalogTop + 56);
        EXPECT_FLOAT_EQ(cells[0].right, 258 + w);
        EXPECT_FLOAT_EQ(cells[0].bottom, kCatalogTop + 56 + 48);
        EXPECT_FLOAT_EQ(cells[2].left, 258 + 2 * (w + 8));
        EXPECT_FLOAT_EQ(cells[3].top, kCatalogTop + 56 + 56);
        if (c.bar) {
            EXPECT_EQ(cells.size(), 6U);
            // Seven entries make three rows and two are shown, so the list can move by one row.
            EXPECT_EQ(page.state.layout.scroll_bar->max_row, 1U);
            EXPECT_FLOAT_EQ(page.state.layout.scroll_bar->track_top, kCatalogTop + 58);
            // The target is 16 wide and starts 4 to the right of the grid's edge at 750, so it
            // does not cover a cell.
            EXPECT_FLOAT_EQ(bars[0].left, 772 - 18);
            EXPECT_FLOAT_EQ(bars[0].right, 772 - 2);
            EXPECT_FLOAT_EQ(bars[0].top, kCatalogTop + 56);
            EXPECT_FLOAT_EQ(bars[0].bottom, 500 - 34);
            // The bar is the last target.
            EXPECT_EQ(page.state.targets.back().target.op, TargetOp::ListScrollBar);
        } else {
            EXPECT_EQ(cells.size(), 7U);
        }
    }
}

// Unlike the pins, the catalogue moves by whole rows of three: scroll 7 is row 2, so entry 6 comes
// first. Scroll 1000 is held at row 10 - 2 = 8, so entry 24 comes first.
TEST(PinsSectionTest, CatalogueIsDrawnFromWholeRowsOfTheStoredScroll) {
    struct Case {
        std::uint64_t scroll;
        std::uint64_t first;
    };
    // Thirty entries, two rows shown (maximum row 8): a scroll that is not a multiple of
    // three, or that runs past the end, is drawn from a whole row.
    const Case cases[] = {{0, 0}, {7, 6}, {8, 6}, {9, 9}, {1000, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        PinsPage page(800, 500);
        page.state.catalog.apps = numbered_apps(30, "app");
        page.state.visible_catalog = all_of(30);
        page.state.catalog_scroll = c.scroll;
        page.paint();
        const auto numbers = page.numbers_of(TargetOp::CatalogApp);
        // The last position still fills both rows, with entries 24 to 29.
        ASSERT_EQ(numbers.size(), 6U);
        EXPECT_EQ(numbers.front(), c.first);
        EXPECT_EQ(numbers.front() % 3, 0U);
        ASSERT_TRUE(page.state.layout.scroll_bar);
        EXPECT_EQ(page.state.layout.scroll_bar->max_row, 8U);
    }
}

// Two different tests of the search text meet here. A text of spaces counts as no search for the
// message, yet it is not empty, so the clear sign is offered. Loading takes precedence over either
// message.
TEST(PinsSectionTest, CatalogueMessagesAndTheClearSign) {
    struct Case {
        const char* search;
        bool outstanding;
        const char* message;
        bool clear;
    };
    const Case cases[] = {
        {"", false, "没有可添加的应用", false}, {"   ", false, "没有可添加的应用", true},
        {"zz", false, "没有匹配的应用", true},  {"zz", true, "正在读取应用…", true},
        {"", true, "正在读取应用…", false},
    };
    for (const Case& c : cases) {
        // The quotes make a search of spaces readable in a failure report.
        SCOPED_TRACE(testing::Message() << "'" << c.search << "' " << c.outstanding);
        PinsPage page(800, 600);
        page.state.search_text = c.search;
        page.inputs.catalog_outstanding = c.outstanding;
        const RectDip edit = page.paint();
        EXPECT_TRUE(page.drew(c.message));
        EXPECT_TRUE(page.drew("0 个应用"));
        EXPECT_EQ(page.targets_of(TargetOp::ClearSearch).size(), c.clear ? 1U : 0U);
        // The edit keeps its place whether or not the clear sign is shown: 288 to 652 across and
        // 301 to 321 down.
        EXPECT_EQ(edit, (RectDip{288, kCatalogTop + 20, 772 - 120, kCatalogTop + 40}));
        EXPECT_FALSE(page.state.layout.scroll_bar);
    }
}

// Catalogue ids are matched to pin ids without regard to ASCII case, whereas the selected pin is
// looked up by its exact id.
TEST(PinsSectionTest, CatalogueEntriesPinnedIgnoringAsciiCaseShowTheCheck) {
    PinsPage page(800, 600);
    page.pins = {app("Microsoft.WindowsTerminal", "终端")};
    page.state.visible_pins = {0};
    page.state.catalog.apps = {app("microsoft.windowsterminal", "终端"), app("notepad", "记事本")};
    page.state.visible_catalog = {0, 1};
    page.paint();
    const auto texts = page.canvas.texts();
    // Counted instead of just looked up, so that a check on both entries would fail as well.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "✓"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "+"), 1);
    EXPECT_TRUE(page.drew("2 个应用"));
}

// The state is chosen so that each kind of target appears: a selection for the buttons and the
// badge, a search text for the clear sign, and thirty apps for the scroll bar.
TEST(PinsSectionTest, TargetOrderOfTheWholeSection) {
    PinsPage page(800, 500);
    page.pins = numbered_apps(2, "pin");
    page.state.visible_pins = all_of(2);
    // The selected pin is the last one, so its badge follows the final cell. With pin0 selected
    // the badge would split the cells into two runs.
    page.state.selected_pin = "pin1";
    page.state.search_text = "a";
    page.state.catalog.apps = numbered_apps(30, "app");
    page.state.visible_catalog = all_of(30);
    page.state.category = AppCategory::System;
    page.paint();

    std::vector<TargetOp> ops;
    for (const TargetEntry& e : page.state.targets) {
        // Neighbours with the same op are folded into one, so the list shows the order of the
        // groups whatever their size.
        if (ops.empty() || ops.back() != e.target.op) {
            ops.push_back(e.target.op);
        }
    }
    const std::vector<TargetOp> expected{TargetOp::ChooseCategory,    TargetOp::MoveSelectedPin,
                                         TargetOp::RemoveSelectedPin, TargetOp::SelectPin,
                                         TargetOp::RemovePin,         TargetOp::ClearSearch,
                                         TargetOp::CatalogApp,        TargetOp::ListScrollBar};
    EXPECT_EQ(ops, expected);
    const auto chips = page.targets_of(TargetOp::ChooseCategory);
    ASSERT_EQ(chips.size(), 3U);
    // The byte carries the category's place in the row. The chips are 82 apart, at 244, 326 and
    // 408.
    for (std::uint8_t k = 0; k < 3; ++k) {
        EXPECT_EQ(chips[k].target.byte, k);
        EXPECT_FLOAT_EQ(chips[k].left, 244 + 82.0F * k);
        EXPECT_FLOAT_EQ(chips[k].top, kTop);
    }
}

}  // namespace
}  // namespace vellora::app_window
