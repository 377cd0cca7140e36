/*
 * Paints the notifications panel onto a canvas that records its operations, then reads back the
 * shapes, texts and clips along with the hit regions filled in by the same call. A scene holds
 * everything the painter is given: snapshot, measured cards, pointer state, scale and theme. Tests
 * change those fields, call paint() and look at the result, which describes the latest paint only.
 * Drawing order matters to the checks, since several of them identify a shape by its being the
 * last rectangle drawn.
 */
#include "status_panels/panel_painter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/recording_canvas.hpp"

namespace vellora::status_panels {
namespace {

using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;
using graphics::TextOp;

// Edges are compared with a small tolerance because they come out of float sums and scaling.
void expect_rect(const RectF& got, const RectF& want) {
    EXPECT_NEAR(got.left, want.left, 1e-3);
    EXPECT_NEAR(got.top, want.top, 1e-3);
    EXPECT_NEAR(got.right, want.right, 1e-3);
    EXPECT_NEAR(got.bottom, want.bottom, 1e-3);
}

// Ids equal the card's index, so a dismiss target can be read as a card number. Cards with an even
// index have a body and the others do not, which puts both layouts into one list.
NotificationSnapshot with_cards(std::size_t n) {
    std::vector<NotificationEntry> entries(n);
    for (std::size_t i = 0; i < n; ++i) {
        entries[i].id = static_cast<std::uint32_t>(i);
        entries[i].app_name = "App " + std::to_string(i);
        entries[i].title = "Title " + std::to_string(i);
        entries[i].body = i % 2 == 0 ? "Body" : "";
    }
    return {1U, std::make_shared<const std::vector<NotificationEntry>>(std::move(entries)), true,
            true};
}

// The painter receives pointers to the snapshot and the pointer state held here, so a field
// changed between two paints shows up in the next one without rebuilding the scene.
struct Scene {
    NotificationSnapshot snapshot;
    std::vector<NoticeCard> cards;
    PanelPointer pointer;
    double scale = 1;
    bool light = false;
    bool stale = false;
    RecordingCanvas canvas;
    std::vector<PanelHit> hits;

    // The heights are read from the member, since the argument has already been moved from. The
    // default visible height of 1000 lets short lists fit, so they get no scrollbar.
    explicit Scene(NotificationSnapshot s, float card = 100, float visible = 1000)
        : snapshot(std::move(s)) {
        std::vector<float> heights;
        for (const auto& entry : snapshot.list()) {
            NoticeCard c;
            // Every card is `card` high, with or without a body.
            c.title_height = entry.body.empty() ? card - 40 : 18;
            if (!entry.body.empty()) {
                c.body_height = card - 61;
            }
            // Both kinds come to the same total. For 100 that is 60 + 40 without a body and 18 +
            // 39 + 43 with one.
            c.height = card_height(c.title_height, c.body_height);
            c.time_text = "09:30";
            cards.push_back(c);
            heights.push_back(c.height);
        }
        pointer.list = fit_list(heights, visible, 0);
    }
    // Canvas and regions are emptied first, so a second paint of the same scene is not mixed with
    // the first.
    void paint() {
        canvas.reset();
        hits.clear();
        paint_notifications(canvas, {scale, light, &snapshot, cards, &pointer, stale}, hits);
    }
    std::vector<PanelTarget> targets() const {
        std::vector<PanelTarget> out;
        for (const auto& h : hits) out.push_back(h.target);
        return out;
    }
};

TEST(NotificationsPainter, EmptyPanelLineAndAccessButton) {
    Scene denied(NotificationSnapshot{2U, nullptr, true, false});
    denied.scale = 2;
    denied.paint();
    const auto* line = denied.canvas.find_text("Windows 尚未允许 Vellora 读取通知。");
    ASSERT_NE(line, nullptr);
    // At scale 2 everything recorded is doubled: the line's box starts at 17, 41 in DIP.
    expect_rect(std::get<TextOp>(line->op).box, {34, 82, (kPanelWidth - 13) * 2, 142});
    ASSERT_NE(denied.canvas.find_text("权限设置"), nullptr);
    // The button's background is always there, the hovered colour until pressed.
    const auto rects = denied.canvas.ops<RectOp>();
    ASSERT_FALSE(rects.empty());
    // The button's background is the last rectangle of the empty panel. In DIP it spans 14, 79 to
    // 108, 108.
    expect_rect(rects.back().rect, {28, 158, 216, 216});
    EXPECT_EQ(*rects.back().brush.solid_color(), panel_colors(false).hovered);
    EXPECT_EQ(denied.targets(), (std::vector<PanelTarget>{{PanelControl::NotificationCenter, 0},
                                                          {PanelControl::AccessButton, 0}}));
    denied.pointer.pressed = PanelTarget{PanelControl::AccessButton, 0};
    denied.paint();
    EXPECT_EQ(*denied.canvas.ops<RectOp>().back().brush.solid_color(), panel_colors(false).pressed);

    Scene reading(NotificationSnapshot{});
    reading.paint();
    EXPECT_NE(reading.canvas.find_text("正在读取通知…"), nullptr);
    EXPECT_EQ(reading.canvas.find_text("允许访问"), nullptr);
    // Only the header's region is left: while the first read is pending there is no button to
    // press.
    EXPECT_EQ(reading.hits.size(), 1U);
}

TEST(NotificationsPainter, CardsClipToTheViewportAndStopBelowIt) {
    // Cards 100 high with a 6 gap; the viewport shows 250 DIP scrolled by 80.
    Scene scene(with_cards(6), 100, 250);
    // Set after the list was fitted, so it has to be a valid scroll by itself. Six cards make 636,
    // which allows up to 386.
    scene.pointer.list.scroll = 80;
    scene.paint();
    const auto& clips = scene.canvas.ops<graphics::PushClipOp>();
    ASSERT_EQ(clips.size(), 1U);
    expect_rect(clips[0].rect, {0, 48, kPanelWidth, 298});
    // The clip pushed for the cards has to be popped again, or whatever is drawn later would be
    // cut to the viewport.
    EXPECT_EQ(scene.canvas.open_layers(), 0U);
    // Card 0 spans 48-80 .. 68 (visible), card 1 74..174, card 2 180..280; card 3 starts at 286
    // (< 298) and is drawn, card 4 at 392 is not.
    EXPECT_NE(scene.canvas.find_text("App 0"), nullptr);
    EXPECT_NE(scene.canvas.find_text("App 3"), nullptr);
    EXPECT_EQ(scene.canvas.find_text("App 4"), nullptr);
    // Card 0's cross (y0 + 10 = -22 .. 2) lies above the viewport: no region. Card 3's cross
    // (296 .. 320) is cut at the bottom.
    std::vector<PanelTarget> dismiss;
    // The header adds its own region to the same list, so only the crosses are picked out.
    for (const auto& h : scene.hits) {
        if (h.target.control == PanelControl::Dismiss) {
            dismiss.push_back(h.target);
        }
    }
    EXPECT_EQ(dismiss, (std::vector<PanelTarget>{{PanelControl::Dismiss, 1},
                                                 {PanelControl::Dismiss, 2},
                                                 {PanelControl::Dismiss, 3}}));
    EXPECT_FLOAT_EQ(scene.hits.back().top, 296);
    // The region ends where the viewport does, at 48 + 250 = 298. Without the cut, a click below
    // the list could dismiss a card that is not visible there.
    EXPECT_FLOAT_EQ(scene.hits.back().bottom, 298);
    // Body only where the notice has one; the title's box is its measured height.
    const auto* title = scene.canvas.find_text("Title 2");
    ASSERT_NE(title, nullptr);
    // Card 2 starts at 48 - 80 + 2 x 106 = 180, and its title begins 29 below that.
    expect_rect(std::get<TextOp>(title->op).box, {26.5F, 180 + 29, 26.5F + 236, 180 + 29 + 18});
    const auto* body = scene.canvas.find_text("Body");
    ASSERT_NE(body, nullptr);
    // The first "Body" belongs to card 0, whose top is 48 - 80 = -32. The body starts 3 below the
    // title, at -32 + 29 + 18 + 3 = 18, and is 100 - 61 = 39 high.
    expect_rect(std::get<TextOp>(body->op).box, {26.5F, -32 + 32 + 18, 26.5F + 236, 18 + 39});
    EXPECT_EQ(std::get<TextOp>(title->op).format.wrapping, graphics::TextWrapping::Wrap);
    EXPECT_EQ(scene.canvas.ops<TextOp>().size(),
              // header (2) + per card: app, time, title, cross (+ body for even cards 0 and 2)
              2U + 4 * 4 + 2);
}

TEST(NotificationsPainter, ScrollbarThumbByState) {
    Scene scene(with_cards(10), 100, 204);
    struct Case {
        bool hot;
        bool dragging;
        float x;
        float width;
        float alpha;
    };
    // The thumb widens around a fixed centre: 14 - 3.5 / 2 and 14.5 - 4.5 / 2 are both 12.25 from
    // the panel's right edge. Dragging changes only the opacity.
    const std::vector<Case> cases{{false, false, kPanelWidth - 14, 3.5F, 44},
                                  {true, false, kPanelWidth - 14.5F, 4.5F, 72},
                                  {true, true, kPanelWidth - 14.5F, 4.5F, 96}};
    for (const Case& c : cases) {
        scene.pointer.scrollbar_hot = c.hot;
        scene.pointer.dragging = c.dragging;
        scene.paint();
        // The thumb is drawn after the cards, so it is the last rectangle and lies on top of them.
        const RectOp thumb = scene.canvas.ops<RectOp>().back();
        const Thumb want = scroll_thumb(scene.pointer.list);
        expect_rect(thumb.rect, {c.x, want.top, c.x + c.width, want.top + want.length});
        // A radius of half the width gives the thumb fully round ends.
        EXPECT_NEAR(thumb.radius, c.width / 2, 1e-4);
        EXPECT_NEAR(thumb.brush.solid_color()->a, c.alpha / 255.0F, 1e-4);
    }
    Scene fits(with_cards(1));
    fits.paint();
    EXPECT_TRUE(fits.canvas.ops<RectOp>().back().stroke)
        << "no thumb when the list fits: the last shape is the card's outline";
}

TEST(NotificationsPainter, HighlightsFollowThePointerAndStaleNoteShows) {
    Scene scene(with_cards(2));
    scene.light = true;
    // Hovered and pressed name two different controls, so one paint shows both colours.
    scene.pointer.hovered = PanelTarget{PanelControl::Dismiss, 1};
    scene.pointer.pressed = PanelTarget{PanelControl::NotificationCenter, 0};
    scene.stale = true;
    scene.paint();
    const PanelColors colors = panel_colors(true);
    std::vector<graphics::ColorF> highlights;
    for (const RectOp& r : scene.canvas.ops<RectOp>()) {
        // Filled rectangles with a radius of 7 are the highlights; the radius and the missing
        // stroke tell them from the other shapes.
        if (r.radius == 7 && !r.stroke) {
            highlights.push_back(*r.brush.solid_color());
        }
    }
    // The header is painted before the cards, so its pressed colour comes first.
    EXPECT_EQ(highlights, (std::vector<graphics::ColorF>{colors.pressed, colors.hovered}));
    EXPECT_NE(scene.canvas.find_text(kStaleListNote), nullptr);
}

}  // namespace
}  // namespace vellora::status_panels
