/*
 * Checks the media card's hit testing, placement, button handling, texts and drawing without
 * opening a window. The painting tests draw a view and a look onto a recording canvas, then
 * compare the recorded operations by kind and order. Expected positions come from card units, in
 * which the card is 286 by 112, multiplied by the scale. All of them use one shared glyph set,
 * because a glyph is recognised by comparing its path with that set's.
 */
#include "dock/media_card.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/recording_canvas.hpp"

namespace vellora::dock {
namespace {

using graphics::ColorF;
using graphics::RectF;
using graphics::rgba;

// Built on the first call and kept for the process, so a build failure is recorded in whichever
// test asks first. EXPECT is used because the ASSERT macros return void and cannot stand in a
// lambda that returns a value; the tests then go on with empty glyphs.
const MediaCardGlyphs& glyphs() {
    static const MediaCardGlyphs g = [] {
        auto made = media_card_glyphs();
        EXPECT_TRUE(made.ok());
        return made.ok() ? *made : MediaCardGlyphs{};
    }();
    return g;
}

// A brush without a solid colour yields the default ColorF, so the caller's comparison decides the
// outcome instead of a null pointer being read.
ColorF solid(const graphics::Brush& brush) {
    const ColorF* c = brush.solid_color();
    return c ? *c : ColorF{};
}

TEST(MediaCard, ButtonsUnderPoints) {
    struct Case {
        float x, y;
        std::uint8_t button;
    };
    // Boxes include their left and top edges and exclude the right and bottom ones: x 27 hits the
    // first box and x 59 misses it, y 64 hits and 63.9 misses. The gaps between boxes belong to no
    // button.
    for (const Case c :
         {Case{27, 64, kCardPrevious}, Case{58.9f, 95.9f, kCardPrevious},
          Case{59, 80, kCardNoButton}, Case{27, 63.9f, kCardNoButton}, Case{73, 61, kCardPlayPause},
          Case{110.9f, 98.9f, kCardPlayPause}, Case{111, 80, kCardNoButton},
          Case{125, 64, kCardNext}, Case{156.9f, 95.9f, kCardNext}, Case{157, 80, kCardNoButton},
          Case{230, 56, kCardNoButton}, Case{-1, -1, kCardNoButton}}) {
        EXPECT_EQ(media_card_button_at({c.x, c.y}), c.button) << c.x << "," << c.y;
    }
}

TEST(MediaCard, PlacementShrinksToFitAboveTheAnchor) {
    struct Case {
        const char* name;
        PixelPoint anchor;
        PixelRect work;
        double scale;
        double fitted;
        PixelPoint position;
        PixelSize size;
    };
    // The fitted scale is the smallest of the requested one, the height above the anchor over 112
    // and the work width over 286. The card is centred on the anchor by half its scaled width, 286
    // * 1.5 / 2 = 214.5, rounded to 215, then pushed back into the work area: at anchor 1910 a
    // left edge of 1767 would end at 2053, so it becomes 1634. At scale 1/112 the width is 2.55,
    // rounded to 3.
    const Case cases[] = {
        {"room enough",
         {500, 900},
         {0, 0, 1920, 1040},
         1.5,
         1.5,
         {500 - 215, 900 - 168},
         {429, 168}},
        // 56 px above the anchor: 112 DIP fit at scale 0.5.
        {"near the top of a small work area",
         {100, 56},
         {0, 0, 800, 600},
         1.0,
         0.5,
         {100 - 72, 0},
         {143, 56}},
        {"narrow work area", {100, 500}, {0, 0, 143, 600}, 1.0, 0.5, {0, 444}, {143, 56}},
        {"anchor at the right edge",
         {1910, 900},
         {0, 0, 1920, 1040},
         1.0,
         1.0,
         {1920 - 286, 788},
         {286, 112}},
        {"no room at all keeps one pixel",
         {10, 0},
         {0, 0, 800, 600},
         1.0,
         1 / 112.0,
         {9, 0},
         {3, 1}},
    };
    for (const Case& c : cases) {
        const HoverCardPlacement p = place_media_card(c.anchor, c.work, c.scale);
        EXPECT_DOUBLE_EQ(p.scale, c.fitted) << c.name;
        EXPECT_EQ(p.position, c.position) << c.name;
        EXPECT_EQ(p.size, c.size) << c.name;
    }
}

TEST(MediaCard, PressAndReleaseSelectOnlyTheSameButtonInsideTheCard) {
    struct Case {
        const char* name;
        std::uint8_t pressed_on;
        std::uint8_t released_on;
        bool inside;
        std::uint8_t clicked;
    };
    const Case cases[] = {
        {"same button", kCardNext, kCardNext, true, kCardNext},
        {"another button", kCardPrevious, kCardPlayPause, true, kCardNoButton},
        {"outside the card", kCardPlayPause, kCardNoButton, false, kCardNoButton},
        {"press on nothing", kCardNoButton, kCardNoButton, true, kCardNoButton},
    };
    for (const Case& c : cases) {
        MediaCardView view;
        const CardButtonOutcome down =
            on_media_card_button(view, CardButton::down, c.pressed_on, true);
        // Capture is asked for only when the press lands on a button. The release below clears the
        // press whether or not it counted as a click.
        EXPECT_EQ(down.capture, c.pressed_on != kCardNoButton) << c.name;
        EXPECT_EQ(view.pressed, c.pressed_on);
        EXPECT_EQ(view.hovered, c.pressed_on);
        const CardButtonOutcome up =
            on_media_card_button(view, CardButton::up, c.released_on, c.inside);
        EXPECT_EQ(up.clicked, c.clicked) << c.name;
        EXPECT_EQ(view.pressed, kCardNoButton);
        EXPECT_EQ(view.hovered, c.released_on);
    }
    // Losing the mouse mid-press drops the press; without one nothing happens.
    MediaCardView view;
    on_media_card_button(view, CardButton::down, kCardNext, true);
    const CardButtonOutcome cancel = on_media_card_button(view, CardButton::cancel, 0, true);
    EXPECT_TRUE(cancel.release_capture);
    EXPECT_EQ(view.pressed, kCardNoButton);
    // The first cancel already cleared the press, so the second has nothing to change and asks for
    // no repaint.
    EXPECT_FALSE(on_media_card_button(view, CardButton::cancel, 0, true).repaint);
}

TEST(MediaCard, TextsAreTrimmedAndRepaintOnlyOnChange) {
    MediaCardView view;
    EXPECT_TRUE(set_media_card_texts(view, "  晴天 ", "周杰伦\n"));
    EXPECT_EQ(view.title, "晴天");
    EXPECT_EQ(view.artist, "周杰伦");
    // The comparison happens after trimming: the leading space makes the raw artist differ, but
    // the trimmed text equals the stored one.
    EXPECT_FALSE(set_media_card_texts(view, "晴天", " 周杰伦"));
    EXPECT_TRUE(set_media_card_texts(view, "晴天", ""));
}

TEST(MediaCard, EmptyCardDrawsPlaceholdersAndThePlayGlyph) {
    graphics::RecordingCanvas canvas;
    MediaCardView view;
    // At scale 2 the play/pause disc at 73, 61, 111, 99 is drawn at 146, 122, 222, 198. With no
    // icon or cover passed, the note glyph stands in for both.
    paint_media_card(canvas, view, MediaCardLook{2.0, true, false, nullptr, nullptr}, glyphs());
    EXPECT_EQ(canvas.texts(), std::vector<std::string>{"暂无曲目信息"});
    const graphics::DrawCommand* title = canvas.find_text("暂无曲目信息");
    ASSERT_NE(title, nullptr);
    const auto& text = std::get<graphics::TextOp>(title->op);
    EXPECT_EQ(text.box, (RectF{82, 32, 348, 70})) << "without an artist the title is centred";
    EXPECT_EQ(text.color, rgba(32, 36, 44));

    const auto paths = canvas.ops<graphics::PathOp>();
    // The index checks below rely on this drawing order, and asserting the size first keeps them
    // in range.
    ASSERT_EQ(paths.size(), 5u);  // icon note, cover note, previous, play, next
    EXPECT_TRUE(paths[0].stroke);
    EXPECT_FLOAT_EQ(paths[0].width, 2.3f);
    EXPECT_EQ(paths[0].path, glyphs().note.path);
    EXPECT_EQ(paths[1].path, glyphs().note.path);
    EXPECT_FLOAT_EQ(paths[1].width, 3.2f);
    EXPECT_EQ(paths[3].path, glyphs().play.path);
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_FALSE(paths[i].stroke);
        EXPECT_EQ(solid(paths[i].brush), rgba(0, 0, 0, 255));
    }
    // Only the cover box and the play/pause disc: no button is hovered.
    const auto rects = canvas.ops<graphics::RectOp>();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect, (RectF{376, 28, 544, 196}));
    EXPECT_EQ(solid(rects[0].brush), rgba(0, 0, 0, 12));
    EXPECT_EQ(rects[1].rect, (RectF{146, 122, 222, 198}));
    EXPECT_EQ(solid(rects[1].brush), rgba(0, 0, 0, 13));
}

TEST(MediaCard, HoverPressThemeAndHostingChangeTheDrawing) {
    struct Case {
        const char* name;
        bool light;
        std::uint8_t hovered;
        std::uint8_t pressed;
        ColorF highlight;  // of the hovered button's box
    };
    const Case cases[] = {
        {"light hover", true, kCardPrevious, kCardNoButton, rgba(0, 0, 0, 23)},
        {"dark hover", false, kCardNext, kCardNoButton, rgba(255, 255, 255, 30)},
        {"light pressed", true, kCardNext, kCardNext, rgba(0, 0, 0, 36)},
        {"dark pressed", false, kCardPlayPause, kCardPlayPause, rgba(255, 255, 255, 44)},
        {"dark disc", false, kCardNoButton, kCardNoButton, rgba(255, 255, 255, 19)},
    };
    // Indexed by button value, so the order must follow the kCard constants. kCardNoButton has no
    // box here; that case looks at the play/pause disc, which is painted even without a hover.
    const RectF boxes[] = {{27, 64, 59, 96}, {73, 61, 111, 99}, {125, 64, 157, 96}};
    for (const Case& c : cases) {
        graphics::RecordingCanvas canvas;
        MediaCardView view;
        view.title = "晴天";
        view.artist = "周杰伦";
        view.playing = true;
        view.hovered = c.hovered;
        view.pressed = c.pressed;
        paint_media_card(canvas, view, MediaCardLook{1.0, c.light, true, nullptr, nullptr},
                         glyphs());
        EXPECT_EQ(canvas.texts(), (std::vector<std::string>{"晴天", "周杰伦"})) << c.name;
        const RectF box = c.hovered == kCardNoButton ? boxes[1] : boxes[c.hovered];
        // With the third look flag set the buttons sit 38 units higher, so play/pause spans 23 to
        // 61 vertically instead of 61 to 99.
        const RectF lifted{box.left, box.top - 38, box.right, box.bottom - 38};
        // A missing rectangle would silently skip the colour check, so finding one is checked
        // separately.
        bool found = false;
        for (const auto& r : canvas.ops<graphics::RectOp>()) {
            if (r.rect == lifted) {
                found = true;
                EXPECT_EQ(solid(r.brush), c.highlight) << c.name;
            }
        }
        EXPECT_TRUE(found) << c.name;
        const auto paths = canvas.ops<graphics::PathOp>();
        bool pause_drawn = false;
        for (const auto& path : paths) {
            pause_drawn |= path.path == glyphs().pause.path;
        }
        EXPECT_TRUE(pause_drawn) << "playing shows the pause glyph: " << c.name;
    }
}

TEST(MediaCard, PicturesReplaceTheNoteGlyphs) {
    graphics::RecordingCanvas canvas;
    const auto icon =
        graphics::make_pixel_image(32, 16, std::vector<graphics::PremultipliedBgra>(32 * 16));
    const auto cover =
        graphics::make_pixel_image(10, 10, std::vector<graphics::PremultipliedBgra>(100));
    ASSERT_TRUE(icon && cover);
    paint_media_card(canvas, MediaCardView{}, MediaCardLook{1.0, false, false, icon, cover},
                     glyphs());
    // The 32 by 16 icon becomes 19 wide and 19 * 16 / 32 = 9.5 high, centred vertically around
    // 25.5, which puts its top at 20.75. The square cover fills its 84-unit box.
    const auto images = canvas.ops<graphics::ImageOp>();
    ASSERT_EQ(images.size(), 2u);
    // The wide icon keeps its shape inside its 19-DIP box.
    EXPECT_EQ(images[0].dest, (RectF{14, 20.75f, 33, 30.25f}));
    EXPECT_FLOAT_EQ(images[0].corner_radius, 4);
    EXPECT_EQ(images[1].dest, (RectF{188, 14, 272, 98}));
    EXPECT_FLOAT_EQ(images[1].corner_radius, 9);
    for (const auto& path : canvas.ops<graphics::PathOp>()) {
        EXPECT_FALSE(path.path == glyphs().note.path);
    }
}

}  // namespace
}  // namespace vellora::dock
