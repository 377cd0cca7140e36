// The Dock page's General and Appearance sections, the dock-off card and the app icon tiles,
// checked on the draw list of a recording canvas and on the targets they record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_window/view.hpp"
#include "graphics/glyph_geometry.hpp"
#include "graphics/recording_canvas.hpp"

namespace vellora::app_window {
namespace {

using appearance::App;
using appearance::SeasonKind;
using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;

// Tolerance for edges that pass through expect_rect. Rectangles whose edges come out exact in
// float are compared with == instead, so a shift of even a fraction of a DIP fails there.
constexpr float kNear = 1e-3F;

// A brush without a solid colour gives -1 in each channel, a value meant to match no real colour,
// so a caller comparing colours gets a plain mismatch instead of a null dereference.
graphics::ColorF solid(const graphics::Brush& b) {
    const auto* c = b.solid_color();
    return c ? *c : graphics::ColorF{-1, -1, -1, -1};
}

// Fills just the three fields the dock drawing is tested on. A test that needs more, such as
// ImagePath, sets it on the returned value.
App app(std::string id, std::string name, std::string launch) {
    App a;
    a.Id = std::move(id);
    a.Name = std::move(name);
    a.LaunchItem = std::move(launch);
    return a;
}

// One call to the strip painter. The painter draws nothing here, so this record is the sole trace
// of where the particles would go and when they were asked for.
struct SeasonCall {
    RectDip band;
    SeasonKind season;
    std::size_t commands_before;  // draw calls made before the particles
};

// A window 900 x 800 DIPs (R = 872) on the Dock page with the dock enabled and no notice.
struct DockPageFixture {
    // The context is tied to the members, not to copies of them: tests change state, inputs and
    // the pin lists after construction and paint() sees the new values. Scale, width and height
    // are given to it here, so a test needing another window size builds another fixture.
    explicit DockPageFixture(double scale = 1, float width = 900, float height = 800)
        : resources(build_view_resources(scale, logo()).value()), ctx{canvas, resources,
                                                                      state,  inputs,
                                                                      icons,  view_palette(true),
                                                                      scale,  width,
                                                                      height, std::nullopt,
                                                                      {},     {}} {
        state.page = SettingsFeature::Dock;
        // A success notice is not drawn, so the content starts at 135 instead of 152. The tests
        // that take 135 as their top rely on this default.
        inputs.sync.notice_kind = kNoticeSuccess;
        // Icon size, zoom and bottom gap, in that order; the slider and miniature tests read them
        // back as 32 px, +20% and 10 px style values.
        inputs.controls = {32, 1.2, 10};
        // A fixed season keeps the particles independent of the month in the inputs. Tests about
        // the automatic choice overwrite it.
        inputs.preferences.DockSeason = SeasonKind::Winter;
        inputs.pins = pins;
        // The page's content area in DIPs, one DIP inside the window's right and bottom edges:
        // {217, 49, 899, 799} for the default size. Painting narrows this for a section and has to
        // put it back afterwards.
        ctx.clip = RectDip{217, 49, width - 1, height - 1};
    }

    // One blank image shared by the fixtures. Only its placement and opacity are checked, so its
    // pixels do not matter.
    static graphics::ImageRef logo() {
        static const auto image = std::make_shared<graphics::PixelImage>();
        return image;
    }

    // Draws the page once and passes on the painter's result: a rectangle for the pins section,
    // nullopt for the other sections and for the dock-off card. Set up state and inputs first,
    // since the checks read what this call recorded.
    std::optional<RectDip> paint() {
        ctx.palette = view_palette(true);
        return paint_dock_sections(ctx, strip);
    }

    // The right edge of the content column, from which the right-aligned controls are measured:
    // 872 for a window 900 wide, 672 for 700.
    float r() const { return ctx.width - 28; }
    // A target is identified by operation, byte and number together, because chips and sliders
    // share an operation and differ only in the payload. Null means that it was not recorded,
    // which the scroll and narrow-window tests check for. The pointer refers into state.targets
    // and goes stale once that list changes.
    const TargetEntry* find(const MainWindowTarget& t) const {
        for (const auto& e : state.targets) {
            if (e.target.op == t.op && e.target.byte == t.byte && e.target.number == t.number) {
                return &e;
            }
        }
        return nullptr;
    }
    // Finds filled rectangles by exact colour. Borders are found this way too, because a bordered
    // shape is drawn as a filled rectangle in the border colour with a smaller face on top.
    // Stroked rectangles are left out, so changing a border to a stroke would make these lookups
    // come back empty.
    std::vector<RectOp> rects_in(std::uint32_t colour) const {
        std::vector<RectOp> out;
        for (const auto& op : canvas.ops<RectOp>()) {
            if (solid(op.brush) == packed_color(colour) && !op.stroke) {
                out.push_back(op);
            }
        }
        return out;
    }
    // The box is in canvas pixels, which equal DIPs only at scale 1. Text that was not drawn gives
    // a rectangle of -1 edges, so a comparison fails with readable values instead of crashing.
    RectF text_box(std::string_view text) const {
        const auto* c = canvas.find_text(text);
        return c ? std::get<graphics::TextOp>(c->op).box : RectF{-1, -1, -1, -1};
    }

    RecordingCanvas canvas{{2000, 2000}};
    ViewResources resources;
    MainWindowState state;
    ViewInputs inputs;
    std::vector<App> pins;
    std::vector<std::string> cached_without_icon;
    std::vector<std::string> cached_with_icon;
    // The lookup has three answers that the tile code must keep apart: a non-zero icon is ready to
    // draw, a zero icon was read and does not exist, and nullopt was not read yet and leads to a
    // request. The lambda captures this, so a fixture must not be copied or moved.
    IconLookup icons = [this](std::string_view key) -> std::optional<CachedIcon> {
        if (std::find(cached_with_icon.begin(), cached_with_icon.end(), key) !=
            cached_with_icon.end()) {
            return CachedIcon{0x1234};
        }
        if (std::find(cached_without_icon.begin(), cached_without_icon.end(), key) !=
            cached_without_icon.end()) {
            return CachedIcon{0};
        }
        return std::nullopt;
    };
    std::vector<SeasonCall> season_calls;
    // Stores how many commands the canvas held at the moment of the call. That number places the
    // particles in the draw order even though nothing is drawn for them.
    SeasonStripPainter strip = [this](graphics::Canvas&, const RectDip& band, SeasonKind season) {
        season_calls.push_back({band, season, canvas.commands().size()});
    };
    // Must stay the last member: it is built from canvas, resources, state, inputs and icons, and
    // members are constructed in the order of their declaration.
    ViewContext ctx;
};

void expect_rect(const RectDip& got, const RectDip& want, const std::string& what) {
    EXPECT_NEAR(got.left, want.left, kNear) << what;
    EXPECT_NEAR(got.top, want.top, kNear) << what;
    EXPECT_NEAR(got.right, want.right, kNear) << what;
    EXPECT_NEAR(got.bottom, want.bottom, kNear) << what;
}

// The fatal check leaves only this helper, not the calling test. A missing target is therefore
// reported once and the caller goes on with its next check.
void expect_entry(const TargetEntry* e, const RectDip& want, bool enabled,
                  const std::string& what) {
    ASSERT_NE(e, nullptr) << what;
    expect_rect({e->left, e->top, e->right, e->bottom}, want, what);
    EXPECT_EQ(e->enabled, enabled) << what;
}

// Gives the recorded order, which is also the order in which focus moves, so the tests can check
// sequence and count and not just presence.
std::vector<MainWindowTarget> targets_of(const MainWindowState& s) {
    std::vector<MainWindowTarget> out;
    for (const auto& e : s.targets) {
        out.push_back(e.target);
    }
    return out;
}

bool same(const MainWindowTarget& a, const MainWindowTarget& b) {
    return a.op == b.op && a.byte == b.byte && a.number == b.number;
}

// A drawn notice takes up the line from 128 to 146 and pushes the content from 135 down to 152. A
// success notice is left out even when it has text, and then the content stays at 135.
TEST(DockPageHeader, NoticeKindsMoveTheContentTop) {
    struct Row {
        std::uint8_t kind;
        // A pointer to a palette member, so the expected colour is read from the same palette that
        // the page was painted with instead of being written out here.
        std::optional<std::uint32_t ViewPalette::*> colour;  // none: no notice drawn
        float top;
    };
    const Row rows[] = {
        {kNoticeNeutral, &ViewPalette::text_secondary, 152},
        {kNoticeFailure, &ViewPalette::danger, 152},
        {kNoticeSuccess, std::nullopt, 135},
    };
    for (const auto& row : rows) {
        DockPageFixture f;
        f.inputs.sync.notice = "未能保存通知图标设置。";
        f.inputs.sync.notice_kind = row.kind;
        EXPECT_EQ(f.paint(), std::nullopt);
        const auto* notice = f.canvas.find_text("未能保存通知图标设置。");
        if (row.colour) {
            ASSERT_NE(notice, nullptr);
            const auto& op = std::get<graphics::TextOp>(notice->op);
            EXPECT_EQ(op.box, (RectF{246, 128, f.r(), 146}));
            // Reads as the member-pointer operator .* followed by *row.colour, which unwraps the
            // optional. The branch has already established that the optional holds a value.
            EXPECT_EQ(op.color, packed_color(view_palette(true).**row.colour));
        } else {
            EXPECT_EQ(notice, nullptr);
        }
        // The section starts at the content top, inside a clip that begins there too.
        EXPECT_EQ(f.text_box("桌面集成"), (RectF{246, row.top, f.r(), row.top + 22}));
        const auto clips = f.canvas.ops<graphics::PushClipOp>();
        ASSERT_EQ(clips.size(), 1U);
        EXPECT_EQ(clips[0].rect, (RectF{244, row.top, f.r(), 799}));
        // A clip left open would cut off whatever is drawn after this page, so the pushes and pops
        // have to balance.
        EXPECT_EQ(f.canvas.open_layers(), 0U);
        EXPECT_EQ(f.ctx.clip, (RectDip{217, 49, 899, 799}));  // the content clip is back
    }
}

// The header switch has to be recorded first so that focus starts there. The other tests also
// depend on this: they take index 0 as the header and count a section's targets from 1.
TEST(DockPageHeader, StatusPillFollowsTheDockAndItsSwitchComesFirst) {
    for (const bool enabled : {true, false}) {
        DockPageFixture f;
        f.inputs.sync.dock_enabled = enabled;
        f.paint();
        const float r = f.r();
        EXPECT_EQ(f.text_box("常规与行为"), (RectF{244, 79, r - 185, 119}));
        EXPECT_NE(f.canvas.find_text(enabled ? "Dock 已启用" : "Dock 已关闭"), nullptr);
        const auto p = view_palette(true);
        const auto dots = f.rects_in(enabled ? p.accent : p.text_tertiary);
        // Other shapes may use the same colour, so the dot is picked out by its rectangle. It is 7
        // DIPs wide and centred at height 99, the middle of the switch target from 84 to 114.
        EXPECT_TRUE(std::any_of(dots.begin(), dots.end(), [&](const RectOp& op) {
            return op.rect == RectF{r - 154.5F, 95.5F, r - 147.5F, 102.5F};
        }));
        ASSERT_FALSE(f.state.targets.empty());
        EXPECT_TRUE(same(f.state.targets[0].target, MainWindowTarget::of(TargetOp::ToggleDock)));
        expect_entry(&f.state.targets[0], {r - 56, 84, r - 9, 114}, true, "header switch");
    }
}

// With the dock off, both sections give way to one card holding a button that turns the dock on.
// The General section is not replaced, as its own test with the dock off shows.
TEST(DockPageOffCard, ReplacesAppearanceAndPinsWhileTheDockIsOff) {
    for (const auto section : {SettingsSection::Appearance, SettingsSection::Pins}) {
        for (const std::uint8_t kind : {kNoticeFailure, kNoticeSuccess}) {
            DockPageFixture f;
            f.inputs.sync.dock_enabled = false;
            f.inputs.sync.notice = "无法保存固定应用，请重试。";
            f.inputs.sync.notice_kind = kind;
            f.state.section = section;
            f.state.layout.page_max_scroll = 42;  // left from the layout reset, untouched
            EXPECT_EQ(f.paint(), std::nullopt);
            const float r = f.r();
            // The middle of the card, around which the button is centred: (244 + 872) / 2 = 558,
            // so the button runs from 504 to 612.
            const float c = (244 + r) / 2;
            // The card stays at 152 whether or not a notice moved the content top.
            const auto borders = f.rects_in(view_palette(true).card_border);
            EXPECT_TRUE(std::any_of(borders.begin(), borders.end(), [&](const RectOp& op) {
                return op.rect == RectF{244, 152, r, 322};
            }));
            EXPECT_EQ(f.text_box("Dock 当前已关闭"), (RectF{244, 237, r, 263}));
            const auto targets = targets_of(f.state);
            // The header switch and the card's button carry the same operation. Looking the button
            // up with find would return the header switch, hence the access by index.
            ASSERT_EQ(targets.size(), 2U);
            EXPECT_TRUE(same(targets[1], MainWindowTarget::of(TargetOp::ToggleDock)));
            expect_entry(&f.state.targets[1], {c - 54, 271, c + 54, 304}, true, "enable button");
            EXPECT_NE(f.canvas.find_text("启用 Dock"), nullptr);
            // The card neither scrolls nor opens a section clip. The scroll maximum, the preview
            // strip and the particles belong to the replaced sections and must stay as they were.
            EXPECT_TRUE(f.canvas.ops<graphics::PushClipOp>().empty());
            EXPECT_EQ(f.state.layout.page_max_scroll, 42);
            EXPECT_EQ(f.state.layout.preview_strip, std::nullopt);
            EXPECT_TRUE(f.season_calls.empty());
        }
    }
}

// The page should add only the header, the clip and the content top to the pins section. Drawing
// the section alone under the same conditions gives the expected result without repeating its
// layout here.
TEST(DockPagePins, DrawnBelowTheContentTopInsideTheSectionClip) {
    for (const std::uint8_t kind : {kNoticeNeutral, kNoticeSuccess}) {
        DockPageFixture page;
        page.state.section = SettingsSection::Pins;
        page.inputs.sync.notice_kind = kind;
        const float top = kind == kNoticeSuccess ? 135 : 152;
        const auto edit = page.paint();

        // The same section drawn on its own, under the clip the page sets for it.
        DockPageFixture alone;
        alone.state.section = SettingsSection::Pins;
        // Targets are trimmed to the clip, so the lone section needs the very clip the page would
        // set, or the two sets of rectangles could differ near the edges.
        alone.ctx.clip = RectDip{244, top, alone.r(), 799};
        const RectDip want = paint_pins_section(alone.ctx, top);

        ASSERT_TRUE(edit.has_value());
        EXPECT_EQ(*edit, want);
        // The one extra target is the header switch, which is why page index i + 1 is compared
        // with lone index i below.
        ASSERT_EQ(page.state.targets.size(), alone.state.targets.size() + 1);
        for (std::size_t i = 0; i < alone.state.targets.size(); ++i) {
            const auto& a = page.state.targets[i + 1];
            const auto& b = alone.state.targets[i];
            EXPECT_TRUE(same(a.target, b.target)) << i;
            EXPECT_EQ((RectDip{a.left, a.top, a.right, a.bottom}),
                      (RectDip{b.left, b.top, b.right, b.bottom}))
                << i;
        }
        // The page's section clip is the first one pushed, so it is read from the front and the
        // check holds even if the section pushes clips of its own.
        EXPECT_EQ(page.canvas.ops<graphics::PushClipOp>().front().rect,
                  (RectF{244, top, page.r(), 799}));
    }
}

// Three of the four switches read the sync state and the bell reads the preferences. The rows give
// each switch an on and an off case, and the last row has the guard running while the dock is off.
TEST(DockPageGeneral, SwitchesFollowTheSyncAndThePreferences) {
    struct Row {
        bool dock_enabled;
        bool guard;
        bool bell;
        bool login;
    };
    for (const Row row : {Row{true, true, false, true}, Row{true, false, true, false},
                          Row{false, true, true, true}}) {
        DockPageFixture f;
        f.inputs.sync.dock_enabled = row.dock_enabled;
        f.inputs.sync.taskbar_guard_running = row.guard;
        f.inputs.sync.launch_at_login = row.login;
        f.inputs.preferences.ShowNotificationBell = row.bell;
        f.paint();
        const float r = f.r();
        const float y = 135;
        const auto targets = targets_of(f.state);
        ASSERT_EQ(targets.size(), 4U);
        EXPECT_TRUE(same(targets[1], MainWindowTarget::of(TargetOp::ToggleTaskbarHiding)));
        EXPECT_TRUE(same(targets[2], MainWindowTarget::of(TargetOp::ToggleBell)));
        EXPECT_TRUE(same(targets[3], MainWindowTarget::of(TargetOp::ToggleLaunchAtLogin)));
        // With the dock off the taskbar switch is recorded but can be neither hit nor focused.
        expect_entry(&f.state.targets[1], {r - 64, y + 47, r - 17, y + 77}, row.dock_enabled,
                     "taskbar");
        expect_entry(&f.state.targets[2], {r - 64, y + 107, r - 17, y + 137}, true, "bell");
        expect_entry(&f.state.targets[3], {r - 64, y + 206, r - 17, y + 236}, true, "login");
        // A switch that is on and enabled fills its track with the strong accent.
        const auto p = view_palette(true);
        const auto tracks = f.rects_in(p.accent_strong);
        const auto on_at = [&](float x, float cy) {
            return std::any_of(tracks.begin(), tracks.end(), [&](const RectOp& op) {
                // The track is 42 by 24 DIPs and lies inside a larger target. For the taskbar row
                // with r = 872 the track spans 810 to 852 and 185 to 209, while the target spans
                // 808 to 855 and 182 to 212.
                return op.rect == RectF{x, cy - 12, x + 42, cy + 12};
            });
        };
        // A running guard is not enough: with the dock off the switch is disabled and its track
        // must not take the accent, although the sync state still says on.
        EXPECT_EQ(on_at(r - 62, y + 62), row.guard && row.dock_enabled);
        EXPECT_EQ(on_at(r - 62, y + 122), row.bell);
        EXPECT_EQ(on_at(r - 62, y + 221), row.login);
        EXPECT_EQ(f.state.layout.preview_strip, std::nullopt);
    }
}

// The section is 271 DIPs tall from its top at 135. The maximum is what does not fit in the
// window, at least 0, and the offset used for drawing is the stored one limited to the range from
// 0 to that maximum.
TEST(DockPageGeneral, ScrollIsBoundedAndTargetsAreTrimmedToTheSection) {
    struct Row {
        float height;
        float stored_scroll;
        float max_scroll;
        float used_scroll;
    };
    const Row rows[] = {
        {800, 30, 0, 0},     // everything fits: nothing scrolls
        {400, 50, 6, 6},     // 135 + 271 - 400
        {300, 40, 106, 40},  // within the maximum: drawn as stored
        {300, -20, 106, 0},  // a negative offset is drawn from the top
    };
    for (const auto& row : rows) {
        DockPageFixture f(1, 900, row.height);
        f.state.page_scroll = row.stored_scroll;
        f.paint();
        EXPECT_FLOAT_EQ(f.state.layout.page_max_scroll, row.max_scroll) << row.height;
        // Painting limits a copy of the offset and leaves the stored one alone. Code that wants
        // the effective offset has to apply page_max_scroll itself.
        EXPECT_FLOAT_EQ(f.state.page_scroll,
                        row.stored_scroll);  // the stored value is the window's
        const float y = 135 - row.used_scroll;
        EXPECT_EQ(f.text_box("桌面集成"), (RectF{246, y, f.r(), y + 22})) << row.height;
        // Every target lies inside the section clip (244, T, R, H - 1); one scrolled out records
        // nothing.
        const float bottom = row.height - 1;
        for (const auto& e : f.state.targets) {
            // The header switch stands above the section clip and does not scroll, so the bounds
            // below do not apply to it.
            if (same(e.target, MainWindowTarget::of(TargetOp::ToggleDock))) {
                continue;
            }
            EXPECT_GE(e.top, 135);
            EXPECT_LE(e.bottom, bottom);
        }
        const auto* login = f.find(MainWindowTarget::of(TargetOp::ToggleLaunchAtLogin));
        const float login_top = y + 206;
        // At height 300 with an offset of 40, y is 95 and the switch would start at 301, below the
        // clip's bottom at 299, so it has no target. At height 400 the offset is cut to 6 and it
        // starts at 335, inside the clip.
        if (login_top >= bottom) {
            EXPECT_EQ(login, nullptr) << row.height;
        } else {
            expect_entry(login, {f.r() - 64, login_top, f.r() - 17, std::min(y + 236, bottom)},
                         true, "login");
        }
    }
}

// Focus order is the order of recording, so moving a drawing call changes keyboard navigation. The
// full list is compared so that an extra or missing target fails too.
TEST(DockPageAppearance, RecordsItsTargetsInFocusOrder) {
    DockPageFixture f;
    f.state.section = SettingsSection::Appearance;
    f.paint();
    std::vector<MainWindowTarget> want{MainWindowTarget::of(TargetOp::ToggleDock)};
    // The off chip, byte 5, comes second, right after auto. A chip's position therefore differs
    // from its season byte for every chip but the first, and the two must not be used for each
    // other.
    for (const std::uint8_t kind : {0, 5, 1, 2, 3, 4}) {
        want.push_back(MainWindowTarget::with_byte(TargetOp::ChooseSeason, kind));
    }
    want.push_back(MainWindowTarget::of(TargetOp::RestoreDefaults));
    for (std::uint64_t i = 0; i < 3; ++i) {
        want.push_back(MainWindowTarget::with_number(TargetOp::DockSlider, i));
    }
    for (std::uint8_t k = 0; k < 8; ++k) {
        want.push_back(MainWindowTarget::with_byte(TargetOp::ChooseWaveStyle, k));
    }
    want.push_back(MainWindowTarget::of(TargetOp::ToggleCoverColors));
    const auto got = targets_of(f.state);
    // There are twenty targets: the header at 0, season chips at 1 to 6, restore at 7, sliders at
    // 8 to 10, wave styles at 11 to 18 and cover colours at 19. The checks by index below count on
    // this.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(same(got[i], want[i])) << i;
    }
    for (const auto& e : f.state.targets) {
        EXPECT_TRUE(e.enabled);
    }
    const float r = f.r();
    const float y = 135;
    EXPECT_EQ(f.state.layout.preview_strip, (RectDip{244, y, r, y + 156}));
    EXPECT_FLOAT_EQ(f.state.layout.page_max_scroll, 0);
    // Chip 0 is wider; the others step by 43.
    expect_entry(&f.state.targets[1], {r - 291, y + 13, r - 233, y + 40}, true, "auto chip");
    expect_entry(&f.state.targets[2], {r - 231, y + 13, r - 190, y + 40}, true, "off chip");
    expect_entry(&f.state.targets[6], {r - 59, y + 13, r - 18, y + 40}, true, "winter chip");
    // The second card starts 16 DIPs below the preview strip, which is 156 tall.
    const float y2 = y + 172;
    expect_entry(&f.state.targets[7], {r - 99, y2 + 10, r - 20, y2 + 39}, true, "restore");
    const float y3 = y + 376;
    // Four columns lie between 264 and r - 20 with three gaps of 8, which leaves r - 308 to share.
    // At r = 872 each chip is 564 / 4 = 141 wide.
    const float cw = (r - 308) / 4;
    expect_entry(&f.state.targets[11], {264, y3 + 46, 264 + cw, y3 + 74}, true, "wave 0");
    // Style 7 is the fourth chip of the second row: its left edge is 264 + 3 * 149 = 711 and its
    // right edge 852, which is r - 20. The rows are 34 DIPs apart.
    expect_entry(&f.state.targets[18],
                 {264 + 3 * (cw + 8), y3 + 80, 264 + 3 * (cw + 8) + cw, y3 + 108}, true, "wave 7");
    expect_entry(&f.state.targets[19], {r - 64, y3 + 129, r - 17, y3 + 159}, true, "cover");
}

// The section is 568 DIPs tall, so 135 + 568 = 703 is the smallest height that needs no scrolling.
// At 600 the maximum is 103, and a stored 500 is drawn as 103.
TEST(DockPageAppearance, ScrollsWithinItsOwnMaximum) {
    for (const auto& [height, stored, max_scroll] :
         {std::tuple{703.0F, 500.0F, 0.0F}, std::tuple{600.0F, 500.0F, 103.0F},
          std::tuple{600.0F, 60.0F, 103.0F}}) {
        DockPageFixture f(1, 900, height);
        f.state.section = SettingsSection::Appearance;
        f.state.page_scroll = stored;
        f.paint();
        EXPECT_FLOAT_EQ(f.state.layout.page_max_scroll, max_scroll);
        const float y = 135 - std::min(stored, max_scroll);
        // The strip is recorded where it is drawn and is not trimmed to the section clip as the
        // targets are. With an offset of 103 its top is 32, well above the clip's top at 135.
        EXPECT_EQ(f.state.layout.preview_strip, (RectDip{244, y, f.r(), y + 156}));
    }
}

// A narrow window squeezes the sliders first: the track keeps its start at 442 or beyond and loses
// length. Wave chips shrink with the column until they reach 68 and then keep that width.
TEST(DockPageAppearance, NarrowColumnsKeepTheTrackStartAndTheMinimumChipWidth) {
    struct Row {
        float width;
        bool slider_recorded;  // the track has no length once R - 95 < 442
        float chip_width;
    };
    // R = 672: R - 335 < 442 while (R - 308) / 4 = 91; R = 532: (R - 308) / 4 < 68.
    for (const Row row : {Row{700, true, 91}, Row{560, false, 68}}) {
        DockPageFixture f(1, row.width, 900);
        f.state.section = SettingsSection::Appearance;
        f.paint();
        const float r = f.r();
        // The middle of the first slider row: content top, offset of the second card, 49 down to
        // the first row, and half the row height of 46, giving 379.
        const float mid = 135 + 172 + 49 + 23;
        const auto* slider = f.find(MainWindowTarget::with_number(TargetOp::DockSlider, 0));
        if (row.slider_recorded) {
            // At width 700 the usual start r - 335 would be 337, so the track begins at 442 and
            // ends at 577. At 560 its end would be 437, left of its start, and nothing is
            // recorded.
            expect_entry(slider, {442, mid - 14, r - 95, mid + 14}, true, "slider");
        } else {
            EXPECT_EQ(slider, nullptr);
        }
        const auto* wave = f.find(MainWindowTarget::with_byte(TargetOp::ChooseWaveStyle, 1));
        ASSERT_NE(wave, nullptr);
        EXPECT_FLOAT_EQ(wave->left, 264 + row.chip_width + 8);
        EXPECT_FLOAT_EQ(wave->right - wave->left, row.chip_width);
    }
}

struct SeasonRow {
    // Takes precedence when set. Only when it is empty does the christmas flag decide: false means
    // off, while true or unset means automatic.
    std::optional<SeasonKind> dock_season;
    std::optional<bool> christmas;
    std::uint8_t month;
    std::size_t chosen_chip;          // target index of the chosen chip among the six
    std::string_view auto_label;      // what chip 0 reads
    std::optional<SeasonKind> shown;  // the particles drawn, none for off
};

// The automatic choice follows the month, and only then does chip 0 name the season. A fixed
// season or off leaves the plain label. The value 9, which is no known season, is treated as
// automatic and not as off.
TEST(DockPageAppearance, SeasonChoiceLabelsAndParticles) {
    const SeasonRow rows[] = {
        {std::nullopt, false, 12, 1, "自动", std::nullopt},
        {std::nullopt, true, 12, 0, "自动·冬", SeasonKind::Winter},
        {std::nullopt, std::nullopt, 1, 0, "自动·冬", SeasonKind::Winter},
        {SeasonKind::Auto, false, 2, 0, "自动·冬", SeasonKind::Winter},
        {SeasonKind::Auto, true, 3, 0, "自动·春", SeasonKind::Spring},
        {SeasonKind::Auto, true, 8, 0, "自动·夏", SeasonKind::Summer},
        {SeasonKind::Auto, true, 11, 0, "自动·秋", SeasonKind::Autumn},
        {SeasonKind::Off, true, 6, 1, "自动", std::nullopt},
        {SeasonKind::Spring, false, 12, 2, "自动", SeasonKind::Spring},
        {SeasonKind::Summer, true, 1, 3, "自动", SeasonKind::Summer},
        {SeasonKind::Autumn, true, 1, 4, "自动", SeasonKind::Autumn},
        {SeasonKind::Winter, true, 7, 5, "自动", SeasonKind::Winter},
        {static_cast<SeasonKind>(9), true, 4, 0, "自动·春", SeasonKind::Spring},
    };
    for (const auto& row : rows) {
        DockPageFixture f;
        f.state.section = SettingsSection::Appearance;
        f.inputs.preferences.DockSeason = row.dock_season;
        f.inputs.preferences.ChristmasDecorations = row.christmas;
        f.inputs.month = row.month;
        f.paint();
        const std::string what =
            std::string(row.auto_label) + " month " + std::to_string(row.month);
        const auto* chip0 = f.find(MainWindowTarget::with_byte(TargetOp::ChooseSeason, 0));
        ASSERT_NE(chip0, nullptr);
        const auto* label = f.canvas.find_text(row.auto_label);
        ASSERT_NE(label, nullptr) << what;
        // Comparing the label's box with the chip's target ties the text to chip 0, so the same
        // words drawn elsewhere would not pass.
        EXPECT_EQ(std::get<graphics::TextOp>(label->op).box,
                  (RectF{chip0->left, chip0->top, chip0->right, chip0->bottom}))
            << what;
        const auto chosen = f.rects_in(rgb_packed(0x377661));  // the chosen chip's border
        // The border colour must occur once, which shows both that a chip is marked and that no
        // second one is.
        ASSERT_EQ(chosen.size(), 1U) << what;
        // Skips the header switch at index 0. The row's value is a position among the chips, not a
        // season byte.
        const auto& entry = f.state.targets[1 + row.chosen_chip];
        EXPECT_EQ(chosen[0].rect, (RectF{entry.left, entry.top, entry.right, entry.bottom}))
            << what;
        if (row.shown) {
            ASSERT_EQ(f.season_calls.size(), 1U) << what;
            EXPECT_EQ(f.season_calls[0].season, *row.shown) << what;
        } else {
            EXPECT_TRUE(f.season_calls.empty()) << what;
        }
    }
}

// The chosen look wins over hover and press. Spring is chosen and pressed and keeps its own look,
// so the one shaded chip is the hovered one.
TEST(DockPageAppearance, HotSeasonChipIsShadedUnlessChosen) {
    DockPageFixture f;
    f.state.section = SettingsSection::Appearance;
    f.inputs.preferences.DockSeason = SeasonKind::Spring;
    f.state.hovered = MainWindowTarget::with_byte(TargetOp::ChooseSeason, 2);  // winter
    f.state.pressed = MainWindowTarget::with_byte(TargetOp::ChooseSeason, 1);  // chosen spring
    f.state.focused = MainWindowTarget::with_byte(TargetOp::ChooseSeason, 2);
    f.paint();
    const auto hot = f.rects_in(rgb_packed(0x282C37));
    ASSERT_EQ(hot.size(), 1U);
    const auto* summer = f.find(MainWindowTarget::with_byte(TargetOp::ChooseSeason, 2));
    EXPECT_EQ(hot[0].rect, (RectF{summer->left, summer->top, summer->right, summer->bottom}));
    // The focus ring's top bar sits on the focused chip.
    const auto ring = f.rects_in(view_palette(true).accent);
    // The ring is made of thin filled bars. Its top bar is one DIP high and stops 2 DIPs short of
    // each end of the chip.
    EXPECT_TRUE(std::any_of(ring.begin(), ring.end(), [&](const RectOp& op) {
        return op.rect == RectF{summer->left + 2, summer->top, summer->right - 2, summer->top + 1};
    }));
}

// What the three sliders should show for one set of controls. The fractions are positions along
// the track: (size - 16) / 32, (zoom - 1) / 0.75 and gap / 48, each limited to 0 to 1.
struct SliderRowCase {
    appearance::Controls controls;
    std::string_view texts[3];
    double fractions[3];
};

// The number shown and the knob follow different rules: the text gives the rounded value even
// beyond the slider's range, while the knob stops at the end. A size of 72 reads 72 px with the
// knob at the far right.
TEST(DockPageAppearance, SliderKnobsAndValuesFollowTheControls) {
    // Not-a-number compares false with everything, so a plain range limit can let it through into
    // the geometry. The expected outcome is a zero text and a knob at the start.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SliderRowCase rows[] = {
        {{40, 1.35, 10}, {"40 px", "+35%", "10 px"}, {0.75, 0.35 / 0.75, 10.0 / 48}},
        {{16, 1.0, 0}, {"16 px", "+0%", "0 px"}, {0, 0, 0}},
        {{48, 1.75, 48}, {"48 px", "+75%", "48 px"}, {1, 1, 1}},
        // Outside the slider ranges: the knob stops at the track's ends.
        {{72, 2.5, 60}, {"72 px", "+150%", "60 px"}, {1, 1, 1}},
        {{8, 1.0, -4}, {"8 px", "+0%", "-4 px"}, {0, 0, 0}},
        {{31.6, 1.104, 9.5}, {"32 px", "+10%", "10 px"}, {15.6 / 32, 0.104 / 0.75, 9.5 / 48}},
        {{nan, nan, nan}, {"0 px", "+0%", "0 px"}, {0, 0, 0}},
    };
    // Drawing is in pixels and targets are in DIPs. At scale 1.5 the drawn rectangles grow by s,
    // but the slider targets below are expected without it.
    for (const double scale : {1.0, 1.5}) {
        for (const auto& row : rows) {
            DockPageFixture f(scale);
            f.state.section = SettingsSection::Appearance;
            f.inputs.controls = row.controls;
            f.paint();
            const auto s = static_cast<float>(scale);
            const float r = f.r();
            const float left = r - 335;
            const float right = r - 95;
            const auto knobs = f.rects_in(view_palette(true).toggle_knob);
            const auto fills = f.rects_in(view_palette(true).accent_strong);
            for (std::size_t i = 0; i < 3; ++i) {
                // Slider rows are 46 DIPs high and start at 356, so the three middles lie at 379,
                // 425 and 471.
                const float top = 135 + 172 + 49 + 46 * static_cast<float>(i);
                const float mid = top + 23;
                const RectF pill{(r - 84) * s, (top + 8) * s, (r - 20) * s, (top + 38) * s};
                const auto texts = f.canvas.ops<graphics::TextOp>();
                EXPECT_TRUE(std::any_of(
                    texts.begin(), texts.end(),
                    [&](const auto& t) { return t.text == row.texts[i] && t.box == pill; }))
                    << row.texts[i] << " at scale " << scale;
                // The track is 240 DIPs long from 537 at r = 872. A size of 40 has the fraction
                // 0.75, which puts the knob's centre at 537 + 180 = 717.
                const float k = left + static_cast<float>(row.fractions[i]) * (right - left);
                const RectF knob{(k - 7) * s, (mid - 7) * s, (k + 7) * s, (mid + 7) * s};
                EXPECT_TRUE(std::any_of(knobs.begin(), knobs.end(),
                                        [&](const RectOp& op) {
                                            // The knob is matched by its corner and by a radius of
                                            // half its side, which makes it a circle. The
                                            // tolerances are in pixels and allow for float
                                            // rounding at scale 1.5.
                                            return std::abs(op.rect.left - knob.left) < 1e-2F &&
                                                   std::abs(op.rect.top - knob.top) < 1e-2F &&
                                                   std::abs(op.radius - 7 * s) < 1e-4F;
                                        }))
                    << row.texts[i] << " at scale " << scale;
                // The filled part runs from the track's start to the knob, only when it has length.
                const bool filled = std::any_of(fills.begin(), fills.end(), [&](const RectOp& op) {
                    return std::abs(op.rect.top - (mid - 3) * s) < 1e-2F &&
                           std::abs(op.rect.left - left * s) < 1e-2F &&
                           std::abs(op.rect.right - k * s) < 1e-2F;
                });
                // At fraction 0 the fill would be empty, so no rectangle is expected for it. The
                // same goes for values below the range, whose knob rests at the start.
                EXPECT_EQ(filled, row.fractions[i] > 0) << row.texts[i];
                const auto* slider = f.find(MainWindowTarget::with_number(TargetOp::DockSlider, i));
                expect_entry(slider, {left, mid - 14, right, mid + 14}, true, "slider");
            }
        }
    }
}

// Styles run from 0 to 7. A stored byte above that, such as 9 or 255, marks the last chip, so
// there is still exactly one selection.
TEST(DockPageAppearance, WaveStyleBeyondTheLastSelectsTheLast) {
    for (const auto& [style, selected] :
         {std::pair{std::uint8_t{0}, std::size_t{0}}, std::pair{std::uint8_t{5}, std::size_t{5}},
          std::pair{std::uint8_t{7}, std::size_t{7}}, std::pair{std::uint8_t{9}, std::size_t{7}},
          std::pair{std::uint8_t{255}, std::size_t{7}}}) {
        DockPageFixture f;
        f.state.section = SettingsSection::Appearance;
        f.inputs.preferences.WaveStyle = style;
        f.paint();
        const auto chips = f.rects_in(view_palette(true).chip_selected_fill);
        ASSERT_EQ(chips.size(), 1U) << +style;
        const auto* chip = f.find(MainWindowTarget::with_byte(TargetOp::ChooseWaveStyle,
                                                              static_cast<std::uint8_t>(selected)));
        ASSERT_NE(chip, nullptr);
        // The selected face is the chip inset by its 1-DIP border.
        EXPECT_EQ(chips[0].rect,
                  (RectF{chip->left + 1, chip->top + 1, chip->right - 1, chip->bottom - 1}));
    }
}

// The dock's layout worked out from its rules by hand: m items on a monitor as wide as the
// preview card allows, with no system area.
struct MiniDock {
    // Sizes in the dock's own units, before the preview's factor of 0.76: the shrink factor, the
    // icon side, the gap between icons, the plate's height, the distance from its edge to the
    // first icon and its width.
    double u, w, v, b, q, d;
};
MiniDock mini_dock(double r, double m, double icon, double padding) {
    // The room for the dock: the card less 20 DIPs on each side, which is r - 284, converted to
    // dock units, less 16. For r = 872 this is 588 / 0.76 - 16, about 757.7.
    const double a = (r - 284) / 0.76 - 16;
    // The part of the width that does not shrink: 7 of each gap, and the padding at both ends.
    const double fixed = 7 * (m - 1) + 2 * padding;
    MiniDock k{};
    // Solves fixed + u * m * (icon + 7) = a for u and limits it to 0.2 to 1. Five items of 32 with
    // padding 12 give (757.7 - 52) / 195, about 3.6, so u is 1 and the icons keep their size.
    k.u = std::min(std::max((a - fixed) / (m * (icon + 7)), 0.2), 1.0);
    k.w = icon * k.u;
    k.v = 7 * k.u + 7;
    k.b = std::max(icon + 22, 48.0) + 2;
    // The side margin copies the space above the icon plus the one-unit border, and is at least
    // 10. The padding setting plays no part here; it only affects the shrink factor through fixed.
    k.q = std::max((k.b - 2 - k.w) / 2 + 1, 10.0);
    // For five icons of 32 at full size: 4 * 14 + 5 * 32 + 2 * 12 = 240, which is 182.4 DIPs wide
    // in the preview.
    k.d = (m - 1) * k.v + m * k.w + 2 * k.q;
    return k;
}

// One window and one set of dock settings. The padding and corner go into the view inputs, not
// into the controls.
struct MiniRow {
    double scale;
    float width;
    std::size_t pins;
    appearance::Controls controls;
    double padding;
    double corner;
};

// The preview should be the real dock at 0.76 of its size. Expected positions come from mini_dock
// and not from the drawing code, so a change to the dock's layout rules has to be made in both
// places.
TEST(DockPageMiniature, FramesMatchTheDocksOwnLayoutAtRest) {
    const MiniRow rows[] = {
        {1.0, 900, 3, {32, 1.2, 10}, 12, 17},
        {1.5, 900, 7, {48, 1.5, 4}, 20, 9},    // five pins shown; a small gap keeps 8 DIPs
        {1.0, 700, 7, {48, 1.1, 30}, 12, 17},  // narrow: the icons shrink to fit
        {1.5, 1400, 0, {20, 1.0, 0}, 4, 0},    // no pins: Start and the logo only
    };
    for (const auto& row : rows) {
        DockPageFixture f(row.scale, row.width, 900);
        std::vector<App> pins;
        for (std::size_t i = 0; i < row.pins; ++i) {
            pins.push_back(app("id" + std::to_string(i), "App " + std::to_string(i),
                               "C:\\app" + std::to_string(i) + ".exe"));
            // With the icons cached, pins are placed as icons and not drawn as letter tiles, and
            // no request is made.
            f.cached_with_icon.push_back(pins.back().LaunchItem);
        }
        f.inputs.pins = pins;
        f.inputs.controls = row.controls;
        f.inputs.horizontal_padding = row.padding;
        f.inputs.corner_radius = row.corner;
        f.state.section = SettingsSection::Appearance;
        f.paint();

        const double r = f.r();
        const auto s = static_cast<float>(row.scale);
        const std::size_t shown = std::min<std::size_t>(row.pins, 5);
        // The Start glyph and the logo come before the pins, so the row is never shorter than two
        // items.
        const double m = static_cast<double>(shown + 2);
        const MiniDock k = mini_dock(r, m, row.controls.iconSize, row.padding);
        const double y = 135;
        // Centres the plate in the card. In the first row it is 182.4 wide and starts at (1116 -
        // 182.4) / 2 = 466.8.
        const double plate_left = (244 + r - 0.76 * k.d) / 2;
        // The bottom gap is scaled like the rest but kept at 8 DIPs or more. A gap of 10 becomes
        // 7.6 and is raised to 8, which puts the plate's bottom at 135 + 153 - 8 = 280.
        const double plate_bottom = y + 153 - std::max(0.76 * row.controls.bottomGap, 8.0);
        const double plate_top = plate_bottom - 0.76 * k.b;
        const std::string what =
            "scale " + std::to_string(row.scale) + " width " + std::to_string(row.width);

        // The plate, bordered, with the dock's corner radius at the preview's size.
        const auto plates = f.rects_in(rgb_packed(0x464652));
        ASSERT_EQ(plates.size(), 1U) << what;
        EXPECT_NEAR(plates[0].rect.left, plate_left * s, 1e-2) << what;
        EXPECT_NEAR(plates[0].rect.top, plate_top * s, 1e-2) << what;
        EXPECT_NEAR(plates[0].rect.right, (plate_left + 0.76 * k.d) * s, 1e-2) << what;
        EXPECT_NEAR(plates[0].rect.bottom, plate_bottom * s, 1e-2) << what;
        EXPECT_NEAR(plates[0].radius, 0.76 * row.corner * s, 1e-3) << what;

        const double rest_y = std::max(4.0, (k.b - 2 - k.w) / 2);
        // The frame of item i at rest, in window DIPs. Items are w + v apart, so in the first row
        // item 2 starts at 466.8 + 0.76 * (12 + 2 * 46) = 545.84.
        const auto frame = [&](std::size_t i) {
            const double left = plate_left + 0.76 * (k.q + static_cast<double>(i) * (k.w + k.v));
            const double top = plate_top + 0.76 * rest_y;
            return RectDip{static_cast<float>(left), static_cast<float>(top),
                           static_cast<float>(left + 0.76 * k.w),
                           static_cast<float>(top + 0.76 * k.w)};
        };

        // Item 0: the Start glyph, filled, fitted to the frame.
        const auto& start = *f.resources.glyphs[static_cast<std::size_t>(ViewGlyph::Start)];
        const RectDip f0 = frame(0);
        // The glyph is fitted in pixels, so the frame's centre and side are scaled before the fit.
        // The same fit function gives the expected value, and the test therefore checks the frame
        // passed to it and not the fit itself.
        const auto fit = graphics::glyph_fit_transform(
            start.bounds, {(f0.left + f0.right) / 2 * s, (f0.top + f0.bottom) / 2 * s},
            (f0.right - f0.left) * s);
        const auto paths = f.canvas.ops<graphics::PathOp>();
        // The Start glyph is recognised by its fill colour, since other paths may be drawn on the
        // page.
        const auto start_path = std::find_if(paths.begin(), paths.end(), [](const auto& op) {
            return solid(op.brush) == packed_color(rgb_packed(0x60A5FA));
        });
        ASSERT_NE(start_path, paths.end()) << what;
        EXPECT_FALSE(start_path->stroke);
        ASSERT_TRUE(fit.has_value());
        EXPECT_NEAR(start_path->transform.scale, fit->scale, 1e-3) << what;
        EXPECT_NEAR(start_path->transform.dx, fit->dx, 1e-2) << what;
        EXPECT_NEAR(start_path->transform.dy, fit->dy, 1e-2) << what;

        // Item 1: the logo.
        const auto images = f.canvas.ops<graphics::ImageOp>();
        // The logo is the only image on the canvas. Pin icons do not appear there because they are
        // handed over as placements.
        ASSERT_EQ(images.size(), 1U) << what;
        const RectDip f1 = frame(1);
        EXPECT_NEAR(images[0].dest.left, f1.left * s, 1e-2) << what;
        EXPECT_NEAR(images[0].dest.top, f1.top * s, 1e-2) << what;
        EXPECT_NEAR(images[0].dest.right, f1.right * s, 1e-2) << what;
        EXPECT_FLOAT_EQ(images[0].opacity, 1);

        // The pins: their icons, placed for GDI, in DIPs.
        ASSERT_EQ(f.ctx.icon_placements.size(), shown) << what;
        for (std::size_t i = 0; i < shown; ++i) {
            // Placements count the pins alone, so placement i belongs to frame i + 2. They stay in
            // DIPs at scale 1.5 too, unlike the logo above.
            const RectDip fi = frame(i + 2);
            const auto& placed = f.ctx.icon_placements[i];
            EXPECT_EQ(placed.icon, 0x1234U);
            EXPECT_NEAR(placed.left, fi.left, 1e-3) << what << " pin " << i;
            EXPECT_NEAR(placed.top, fi.top, 1e-3) << what << " pin " << i;
            EXPECT_NEAR(placed.right, fi.right, 1e-3) << what << " pin " << i;
        }
        EXPECT_TRUE(f.ctx.icon_requests.empty());

        // The particle band sits on the plate, after it and before the items.
        ASSERT_EQ(f.season_calls.size(), 1U);
        const auto& band = f.season_calls[0].band;
        // The band ends at the plate's top and has the plate's width. In the first row it runs
        // from 237.44 - 28.88 = 208.56 to 237.44; the other limit, y + 42 = 177, keeps it from
        // reaching higher into the card.
        expect_rect(band,
                    {static_cast<float>(plate_left),
                     static_cast<float>(std::max(plate_top - 28.88, y + 42)),
                     static_cast<float>(plate_left + 0.76 * k.d), static_cast<float>(plate_top)},
                    what);
        const auto& commands = f.canvas.commands();
        // Returns the number of commands when nothing matches. That is why the plate's index is
        // checked against the size before it is used.
        const auto first_index = [&](auto pred) {
            return static_cast<std::size_t>(std::find_if(commands.begin(), commands.end(), pred) -
                                            commands.begin());
        };
        const std::size_t plate_index = first_index([](const graphics::DrawCommand& c) {
            const auto* op = std::get_if<RectOp>(&c.op);
            return op && solid(op->brush) == packed_color(rgb_packed(0x1D1E24));
        });
        const std::size_t start_index = first_index([](const graphics::DrawCommand& c) {
            const auto* op = std::get_if<graphics::PathOp>(&c.op);
            return op && solid(op->brush) == packed_color(rgb_packed(0x60A5FA));
        });
        ASSERT_LT(plate_index, commands.size());
        // The stored value is a count and the plate's is an index. If the plate is command 5, at
        // least 6 commands must have come first, hence strictly greater.
        EXPECT_GT(f.season_calls[0].commands_before, plate_index);
        // Equality is allowed here: a count equal to the Start glyph's index means that the glyph
        // was the very next command.
        EXPECT_LE(f.season_calls[0].commands_before, start_index);
    }
}

// The zoom fades with distance from the pointer: full at the item's centre, partial one pitch
// away, and none from two pitches on.
TEST(DockPageMiniature, PointerOverAnItemGivesItTheFullZoom) {
    DockPageFixture f;
    std::vector<App> pins;
    for (int i = 0; i < 5; ++i) {
        pins.push_back(app("id" + std::to_string(i), "A", "C:\\a" + std::to_string(i) + ".exe"));
        f.cached_with_icon.push_back(pins.back().LaunchItem);
    }
    f.inputs.pins = pins;
    f.inputs.controls = {32, 1.2, 10};
    f.state.section = SettingsSection::Appearance;
    const MiniDock k = mini_dock(f.r(), 7, 32, 12);
    const double plate_left = (244 + f.r() - 0.76 * k.d) / 2;
    // The centre of item 3 (the second pin), in window DIPs.
    f.state.preview_hover_x =
        static_cast<float>(plate_left + 0.76 * (k.q + k.w / 2 + 3 * (k.w + k.v)));
    f.paint();
    ASSERT_EQ(f.ctx.icon_placements.size(), 5U);
    const auto side = [&](std::size_t pin) {
        const auto& p = f.ctx.icon_placements[pin];
        return p.right - p.left;
    };
    // Placement 1 is item 3, since Start and the logo have no placement. Its side grows from 0.76
    // * 32 = 24.32 to 29.184.
    EXPECT_NEAR(side(1), 0.76 * k.w * 1.2, 1e-3);  // under the pointer
    EXPECT_GT(side(0), 0.76 * k.w);                // one pitch away: partly grown
    EXPECT_NEAR(side(3), 0.76 * k.w, 1e-4);        // two pitches away: at rest
    EXPECT_NEAR(side(4), 0.76 * k.w, 1e-4);
}

// None of these pins is in the icon cache, so each pin shown leaves a letter and a request. Both
// stop after the fifth, so icons are not read for pins that are not shown.
TEST(DockPageMiniature, ShowsTheFirstFivePinsOfTheDocksList) {
    DockPageFixture f;
    std::vector<App> pins;
    for (int i = 0; i < 8; ++i) {
        pins.push_back(app("id" + std::to_string(i), std::string(1, static_cast<char>('a' + i)),
                           "C:\\p" + std::to_string(i) + ".exe"));
    }
    f.inputs.pins = pins;
    f.state.section = SettingsSection::Appearance;
    f.paint();
    for (int i = 0; i < 8; ++i) {
        // Names are given in lower case and the tile shows the capital letter, so the search is
        // for A to H.
        const std::string letter(1, static_cast<char>('A' + i));
        EXPECT_EQ(f.canvas.find_text(letter) != nullptr, i < 5) << letter;
    }
    ASSERT_EQ(f.ctx.icon_requests.size(), 5U);
    // Requests follow the order of the pins and are keyed by the launch item when the catalog has
    // no icon source for the app.
    EXPECT_EQ(f.ctx.icon_requests[4].key, "C:\\p4.exe");
}

// A cached icon is placed without a tile. A known absence gives the tile alone, and an app not
// read yet gives the tile now and a request for later. The known absence must not ask again, or
// each repaint would repeat the read.
TEST(DockAppIcon, IconCacheDecidesBetweenIconTileAndRequest) {
    struct Row {
        const char* name;
        const char* cached;  // "icon", "none" or "" (never read)
        bool catalog_source;
        // The catalog's icon source for the app's id when there is one, otherwise the launch item.
        // The cache lookup and the request have to use the same key, or a finished read would not
        // be found.
        std::string_view key;
        // The first letter or digit of the name in capitals, skipping signs: the bracketed name
        // gives 1. Capitalising may yield two characters, as with SS, and a name without letters
        // or digits gives a blank tile.
        std::optional<std::string_view> letter;
        bool placed;
        bool requested;
    };
    const Row rows[] = {
        {"Notepad", "icon", false, "C:\\n.exe", std::nullopt, true, false},
        {"Notepad", "none", false, "C:\\n.exe", "N", false, false},
        {"notepad", "", false, "C:\\n.exe", "N", false, true},
        {"微信", "", true, "C:\\logo.png", "微", false, true},
        {"(1Password)", "none", true, "C:\\logo.png", "1", false, false},
        {"ßeta", "", false, "C:\\n.exe", "SS", false, true},
        {"...", "", false, "C:\\n.exe", std::nullopt, false, true},
        {"", "", false, "C:\\n.exe", std::nullopt, false, true},
    };
    for (const auto& row : rows) {
        DockPageFixture f(1.5);
        App a = app("Microsoft.App", row.name, "C:\\n.exe");
        a.ImagePath = "C:\\img.png";
        if (row.catalog_source) {
            f.state.catalog.icon_sources["Microsoft.App"] = "C:\\logo.png";
        }
        f.state.catalog.icon_sources["microsoft.app"] = "not this one";  // ids match exactly
        // Wrapped in a string_view so that the text is compared; comparing two char pointers would
        // compare addresses.
        if (std::string_view(row.cached) == "icon") {
            f.cached_with_icon.emplace_back(row.key);
        } else if (std::string_view(row.cached) == "none") {
            f.cached_without_icon.emplace_back(row.key);
        }
        const RectDip rect{100, 50, 130, 80};
        draw_app_icon(f.ctx, a, rect);

        EXPECT_EQ(f.ctx.icon_placements.size(), row.placed ? 1U : 0U) << row.name;
        const auto tiles = f.rects_in(view_palette(true).pill_fill);
        EXPECT_EQ(tiles.size(), row.placed ? 0U : 1U) << row.name;
        if (!tiles.empty()) {
            // At scale 1.5 the rectangle {100, 50, 130, 80} becomes {150, 75, 195, 120}, and the
            // radius of 9 pixels is 6 DIPs.
            EXPECT_EQ(tiles[0].rect, (RectF{150, 75, 195, 120}));
            EXPECT_FLOAT_EQ(tiles[0].radius, 9);
        }
        const auto texts = f.canvas.texts();
        if (row.letter) {
            ASSERT_EQ(texts.size(), 1U) << row.name;
            EXPECT_EQ(texts[0], *row.letter);
            const auto* t = f.canvas.find_text(*row.letter);
            EXPECT_EQ(std::get<graphics::TextOp>(t->op).box, (RectF{150, 75, 195, 120}));
        } else {
            EXPECT_TRUE(texts.empty()) << row.name;
        }
        if (row.requested) {
            ASSERT_EQ(f.ctx.icon_requests.size(), 1U) << row.name;
            // Besides the key, the request carries the launch item and the image path of the app,
            // even when the key came from the catalog.
            EXPECT_EQ(f.ctx.icon_requests[0],
                      (IconRequest{std::string(row.key), "C:\\n.exe", "C:\\img.png"}));
        } else {
            EXPECT_TRUE(f.ctx.icon_requests.empty()) << row.name;
        }
    }
}

// The rectangle has no width, so there is nothing to paint, but the request still goes out and the
// icon can be ready once the app gets room.
TEST(DockAppIcon, EmptyRectangleDrawsNoTileButStillAsks) {
    DockPageFixture f;
    draw_app_icon(f.ctx, app("x", "Zed", "C:\\z.exe"), RectDip{10, 10, 10, 40});
    EXPECT_TRUE(f.rects_in(view_palette(true).pill_fill).empty());
    EXPECT_EQ(f.ctx.icon_requests.size(), 1U);
    // The same app drawn twice asks twice; the icon reader removes duplicates.
    draw_app_icon(f.ctx, app("x", "Zed", "C:\\z.exe"), RectDip{10, 10, 40, 40});
    EXPECT_EQ(f.ctx.icon_requests.size(), 2U);
}

}  // namespace
}  // namespace vellora::app_window
