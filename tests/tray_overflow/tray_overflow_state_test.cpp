#include "tray_overflow/tray_overflow_state.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace vellora::tray_overflow {
namespace {

using namespace std::chrono_literals;

constexpr PixelSize kDrag{4, 4};
constexpr TrayPlace kPlace{{1000, 500}, 1};

shell::TrayIcon discovered(std::string raw) {
    shell::TrayIcon icon;
    icon.display_name = raw.substr(0, raw.find('\n'));
    icon.raw_name = std::move(raw);
    icon.app.Id = "vellora:tray:" + icon.display_name;
    icon.app.Name = icon.display_name;
    return icon;
}

TrayResidentItem resident(std::string id, std::string name, bool badge = false) {
    TrayResidentItem r;
    r.item.Id = std::move(id);
    r.item.Name = std::move(name);
    r.item.InTray = true;
    r.item.ImagePath = "C:\\Apps\\" + r.item.Name + ".exe";
    r.badge = badge;
    return r;
}

// Two resident apps, then `found` discovered icons named "icon <i>".
TrayOverflowState state_with(std::size_t found, Instant now = Instant{}) {
    std::vector<shell::TrayIcon> icons;
    for (std::size_t i = 0; i < found; ++i) {
        icons.push_back(discovered("icon " + std::to_string(i) + "\nsecond line"));
    }
    return make_tray_overflow_state({resident("app.qq", "QQ", true), resident("app.mail", "Mail")},
                                    std::move(icons), now);
}

// The screen point at the centre of a page-relative cell.
PixelPoint centre_of(const TrayOverflowState& s, std::size_t cell) {
    const graphics::PointF c = s.layout.cells[cell].center();
    return PixelPoint{kPlace.position.x + static_cast<std::int32_t>(c.x),
                      kPlace.position.y + static_cast<std::int32_t>(c.y)};
}

PixelPoint offset(PixelPoint p, std::int32_t dx, std::int32_t dy) {
    return PixelPoint{p.x + dx, p.y + dy};
}

TEST(TrayState, ResidentItemsComeFirstAndTheEmptyTextTellsAnUnreadTray) {
    const TrayOverflowState s = state_with(1);
    ASSERT_EQ(s.items.size(), 3u);
    EXPECT_EQ(s.items[0].raw_name, "QQ");
    EXPECT_EQ(s.items[0].display_name, "QQ");
    EXPECT_EQ(s.items[0].app.Id, "app.qq");
    EXPECT_EQ(s.items[0].executable_path, "C:\\Apps\\QQ.exe");
    EXPECT_TRUE(s.items[0].badge_mark);
    EXPECT_FALSE(s.items[1].badge_mark);
    EXPECT_EQ(s.items[2].raw_name, "icon 0\nsecond line");
    EXPECT_EQ(s.layout.kind, TrayLayoutKind::list);
    EXPECT_EQ(s.hover_values.size(), 3u);

    EXPECT_EQ(make_tray_overflow_state({}, std::nullopt, {}).empty_text, kTrayNotReadText);
    EXPECT_EQ(make_tray_overflow_state({}, std::vector<shell::TrayIcon>{}, {}).empty_text,
              kNoOtherTrayAppsText);
}

// One press-move-release sequence and the click it must give.
struct PressCase {
    const char* what;
    std::size_t found;  // discovered icons after the two resident apps
    std::size_t press_cell;
    bool left_down;
    std::vector<PixelPoint> moves;  // relative to the pressed cell's centre
    PixelPoint release;             // relative to the pressed cell's centre
    bool right_up;
    TrayOverflowClick want;
    PixelSize drag = kDrag;
};

TEST(TrayPress, ReleasesTurnIntoTheRightClicks) {
    const TrayOverflowState fresh = state_with(3);  // list of five rows, 41 DIP apart
    appearance::App mail = fresh.items[1].app;
    const PixelPoint below_row{0, 41};  // the centre of the next row
    const PressCase cases[] = {
        {"left press and release on a discovered icon",
         3,
         2,
         true,
         {},
         {0, 0},
         false,
         TrayIconClick{false, "icon 0\nsecond line"}},
        {"a small wobble is no drag",
         3,
         2,
         true,
         {{3, -3}},
         {3, 3},
         false,
         TrayIconClick{false, "icon 0\nsecond line"}},
        {"left release on a resident app",
         3,
         0,
         true,
         {},
         {0, 0},
         false,
         TrayAppClick{"app.qq", false}},
        {"right release on a resident app",
         3,
         1,
         false,
         {},
         {0, 0},
         true,
         TrayAppClick{"app.mail", true}},
        {"right release after a drag clicks the icon under the release",
         3,
         2,
         true,
         {{0, 20}},
         below_row,
         true,
         TrayIconClick{true, "icon 1\nsecond line"}},
        {"left release on another row within the drag distance gives nothing",
         3,
         2,
         true,
         {{0, 2}},
         {0, 41},
         false,
         std::monostate{},
         PixelSize{60, 60}},
        {"left release off every row within the drag distance gives nothing",
         3,
         4,
         true,
         {},
         {0, 25},
         false,
         std::monostate{},
         PixelSize{60, 60}},
        {"left drag past the drag distance drops the pressed item",
         3,
         1,
         true,
         {{4, 0}},
         {300, -400},
         false,
         TrayAppDrop{mail, {0, 0}}},
        {"a release past the distance without a move is a drag too",
         3,
         1,
         true,
         {},
         {0, -4},
         false,
         TrayAppDrop{mail, {0, 0}}},
        {"right press outside every row gives nothing",
         3,
         99,
         false,
         {},
         {0, 0},
         true,
         std::monostate{}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrayOverflowState s = state_with(c.found);
        const PixelPoint base =
            c.press_cell < s.layout.cells.size() ? centre_of(s, c.press_cell) : PixelPoint{0, 0};
        tray_button_down(s, kPlace, base, c.left_down);
        for (const PixelPoint m : c.moves) {
            tray_mouse_move(s, kPlace, offset(base, m.x, m.y), c.drag);
        }
        const PixelPoint release = offset(base, c.release.x, c.release.y);
        TrayOverflowClick want = c.want;
        if (auto* drop = std::get_if<TrayAppDrop>(&want)) {
            drop->point = release;
        }
        EXPECT_EQ(tray_button_up(s, kPlace, release, c.right_up, c.drag).click, want);
        EXPECT_FALSE(s.press_armed);
        EXPECT_FALSE(s.dragging);
        EXPECT_FALSE(s.pressed);
    }
}

TEST(TrayPress, ALeftPressArmsAndCapturesOnlyOnACell) {
    TrayOverflowState s = state_with(3);
    EXPECT_TRUE(tray_button_down(s, kPlace, centre_of(s, 1), true).capture);
    EXPECT_TRUE(s.press_armed);
    EXPECT_EQ(s.pressed, 1u);
    EXPECT_EQ(s.hover, 1u);

    EXPECT_FALSE(tray_button_down(s, kPlace, centre_of(s, 2), false).capture)
        << "a right press only marks the cell";
    EXPECT_FALSE(s.press_armed);
    EXPECT_EQ(s.pressed, 2u);

    EXPECT_FALSE(tray_button_down(s, kPlace, PixelPoint{0, 0}, true).capture);
    EXPECT_FALSE(s.press_armed);
    EXPECT_FALSE(s.pressed);
    EXPECT_FALSE(s.hover);
}

TEST(TrayMove, TheDragBeginsOnceAndThenOnlyMovesTheGhost) {
    TrayOverflowState s = state_with(3);
    const PixelPoint p = centre_of(s, 2);
    tray_button_down(s, kPlace, p, true);

    TrayMouseMove m = tray_mouse_move(s, kPlace, offset(p, 3, 3), kDrag);
    EXPECT_FALSE(m.changed);
    EXPECT_FALSE(m.drag_began);
    EXPECT_FALSE(s.dragging);

    m = tray_mouse_move(s, kPlace, offset(p, 0, -4), kDrag);
    EXPECT_TRUE(m.changed);
    EXPECT_TRUE(m.drag_began);
    EXPECT_TRUE(m.repaint);
    EXPECT_FALSE(m.move_ghost);
    EXPECT_TRUE(s.dragging);

    m = tray_mouse_move(s, kPlace, offset(p, 0, -4), kDrag);
    EXPECT_FALSE(m.changed) << "the same point again";
    EXPECT_FALSE(m.move_ghost);

    m = tray_mouse_move(s, kPlace, offset(p, 50, 50), kDrag);
    EXPECT_TRUE(m.changed);
    EXPECT_TRUE(m.move_ghost);
    EXPECT_FALSE(m.drag_began);
    EXPECT_EQ(s.drag_point, offset(p, 50, 50));
}

TEST(TrayMove, WithoutAPressAMoveOnlyFollowsTheHover) {
    TrayOverflowState s = state_with(3);
    TrayMouseMove m = tray_mouse_move(s, kPlace, centre_of(s, 0), kDrag);
    EXPECT_FALSE(s.dragging) << "no press: a long move is no drag";
    EXPECT_TRUE(m.repaint);
    EXPECT_FALSE(m.changed);
    EXPECT_EQ(s.hover, 0u);

    m = tray_mouse_move(s, kPlace, offset(centre_of(s, 0), 2, 0), kDrag);
    EXPECT_FALSE(m.repaint) << "the same cell";
    m = tray_mouse_move(s, kPlace, centre_of(s, 3), kDrag);
    EXPECT_EQ(s.hover, 3u);
    m = tray_mouse_move(s, kPlace, PixelPoint{0, 0}, kDrag);
    EXPECT_TRUE(m.repaint);
    EXPECT_FALSE(s.hover);
}

TEST(TrayPaging, TheWheelTurnsPagesWithinTheItems) {
    TrayOverflowState s = state_with(19);  // 21 items: two pages
    ASSERT_EQ(tray_page_count(s.items.size()), 2u);
    EXPECT_FALSE(tray_page_by_wheel(s, 120)) << "no page before the first";
    EXPECT_FALSE(tray_page_by_wheel(s, 0));
    s.hover = 3;
    s.pressed = 3;
    s.hover_values[3] = 0.7f;
    EXPECT_TRUE(tray_page_by_wheel(s, -120));
    EXPECT_EQ(s.page, 1u);
    EXPECT_FALSE(s.hover);
    EXPECT_FALSE(s.pressed);
    EXPECT_EQ(s.hover_values[3], 0.0f);
    EXPECT_EQ(items_on_current_page(s), 1u);
    EXPECT_FALSE(tray_page_by_wheel(s, -240)) << "no page past the last";
    EXPECT_EQ(s.page, 1u);

    // Page 2 has one icon: only its first cell answers.
    EXPECT_EQ(cell_under(s, kPlace, centre_of(s, 0)), 0u);
    EXPECT_FALSE(cell_under(s, kPlace, centre_of(s, 1)));
    EXPECT_EQ(tray_cell_click(s, 0, false),
              (TrayOverflowClick{TrayIconClick{false, "icon 18\nsecond line"}}));
    EXPECT_EQ(tray_cell_click(s, 1, false), TrayOverflowClick{});

    tray_button_down(s, kPlace, centre_of(s, 0), true);
    EXPECT_FALSE(tray_page_by_wheel(s, 120)) << "an armed press holds the page";
    tray_button_up(s, kPlace, centre_of(s, 0), false, kDrag);
    EXPECT_TRUE(tray_page_by_wheel(s, 120));
    EXPECT_EQ(s.page, 0u);

    TrayOverflowState one_page = state_with(18);  // exactly 20
    EXPECT_FALSE(tray_page_by_wheel(one_page, -120));
}

TEST(TrayEasing, ValuesEaseTowardsTheHoverAndSnapWhenClose) {
    const Instant t0{};
    TrayOverflowState s = state_with(3, t0);
    s.hover = 1;
    // 16 ms: f = 1 - e^(-18 x 0.016).
    EXPECT_TRUE(ease_hover_values(s, t0 + 16ms));
    const float f16 = static_cast<float>(1 - std::exp(-18 * 0.016));
    EXPECT_NEAR(s.hover_values[1], f16, 1e-6);
    EXPECT_EQ(s.hover_values[0], 0.0f);

    // A long pause counts as 50 ms; a clock that went back counts as 1 ms.
    s.hover_values[1] = 0;
    ease_hover_values(s, t0 + 16ms + 5s);
    EXPECT_NEAR(s.hover_values[1], 1 - std::exp(-18 * 0.05), 1e-6);
    s.hover_values[1] = 0;
    ease_hover_values(s, t0);
    EXPECT_NEAR(s.hover_values[1], 1 - std::exp(-18 * 0.001), 1e-6);

    // Within 0.004 of the target a value snaps; then nothing changes any more.
    s.hover_values[1] = 0.997f;
    s.pressed = 2;
    s.hover_values[2] = 0.9965f;
    EXPECT_TRUE(ease_hover_values(s, t0 + 1s));
    EXPECT_EQ(s.hover_values[1], 1.0f);
    EXPECT_EQ(s.hover_values[2], 1.0f) << "the pressed cell eases up too";
    EXPECT_FALSE(ease_hover_values(s, t0 + 2s));

    s.hover.reset();
    s.pressed.reset();
    s.hover_values[0] = 0.003f;
    EXPECT_TRUE(ease_hover_values(s, t0 + 3s));
    EXPECT_EQ(s.hover_values[0], 0.0f);
    EXPECT_LT(s.hover_values[1], 1.0f);
    EXPECT_GT(s.hover_values[1], 0.0f);
}

TEST(TrayHover, LeavingTheContentClearsTheHoverUnlessAPressIsArmed) {
    TrayOverflowState s = state_with(3);
    s.hover = 1;
    EXPECT_FALSE(drop_hover_outside(s, kPlace, centre_of(s, 4)));
    EXPECT_TRUE(drop_hover_outside(s, kPlace, PixelPoint{10, 10}));
    EXPECT_FALSE(s.hover);

    tray_button_down(s, kPlace, centre_of(s, 1), true);
    EXPECT_FALSE(drop_hover_outside(s, kPlace, PixelPoint{10, 10}));
    EXPECT_EQ(s.hover, 1u);
}

TEST(TrayBadges, OnlyResidentItemsInTheSetCarryAMark) {
    TrayOverflowState s = state_with(2);
    // A discovered icon whose id is in the set gets no mark: only the dock's own items do.
    const std::unordered_set<std::string> ids{"app.mail", s.items[2].app.Id};
    EXPECT_TRUE(tray_update_badges(s, ids));
    EXPECT_FALSE(s.items[0].badge_mark);
    EXPECT_TRUE(s.items[1].badge_mark);
    EXPECT_FALSE(s.items[2].badge_mark);
    EXPECT_FALSE(tray_update_badges(s, ids)) << "nothing changed";
    EXPECT_TRUE(tray_update_badges(s, {}));
    for (const auto& item : s.items) {
        EXPECT_FALSE(item.badge_mark);
    }
}

TEST(TrayMenuAnchor, LeftEdgeAtTheTopOfTheCellUnderThePoint) {
    TrayOverflowState s = state_with(3);
    const TrayPlace place{{1000, 500}, 1.5};
    const PixelPoint on_row_2{1000 + 30, 500 + static_cast<std::int32_t>(100 * 1.5)};
    const auto [anchor, rect] = tray_menu_anchor(s, place, on_row_2);
    EXPECT_EQ(anchor, (PixelPoint{1000, 500 + 134}));  // row 2's top: 89 DIP = 133.5 px
    EXPECT_EQ(rect, (PixelRect{1000, 500, 1000 + 324, 500 + 324}));
    EXPECT_EQ(tray_menu_anchor(s, place, PixelPoint{0, 0}).first, place.position);

    const TrayPlace tiny{{5, 5}, 0.001};
    EXPECT_EQ(tray_menu_anchor(s, tiny, PixelPoint{0, 0}).second, (PixelRect{5, 5, 6, 6}))
        << "the rectangle keeps at least a pixel each way";
}

TEST(TrayGhost, ThirtySixDipAndNeverNothing) {
    EXPECT_EQ(tray_ghost_size(1), 36);
    EXPECT_EQ(tray_ghost_size(1.25), 45);
    EXPECT_EQ(tray_ghost_size(0), 1);
    EXPECT_EQ(tray_ghost_size(std::nan("")), 1);
}

}  // namespace
}  // namespace vellora::tray_overflow
