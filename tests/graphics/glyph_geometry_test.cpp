#include "graphics/glyph_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/glyph_catalogue.hpp"
#include "graphics/recording_canvas.hpp"

namespace vellora::graphics {
namespace {

TEST(GlyphCatalogue, EveryNamedGlyphParsesInsideTheDesignBox) {
    const char* names[] = {
        "Start",   "Wifi",      "WiredNetwork", "OfflineNetwork", "Bluetooth",     "TaskManager",
        "Taskbar", "Shield",    "Theme",        "Home",           "Exit",          "Check",
        "Music",   "MusicPlay", "MusicPause",   "MusicPending",   "MusicPrevious", "MusicNext",
        "Folder",  "CopyPath",  "Properties",   "File",           "Close",         "Pin",
        "Unpin",   "Windows",   "Settings",
    };
    for (const char* name : names) {
        auto g = glyph_geometry(name);
        ASSERT_TRUE(g.ok()) << name << ": " << g.error().message();
        EXPECT_FALSE(g->path.empty()) << name;
        EXPECT_GE(g->bounds.left, 0) << name;
        EXPECT_GE(g->bounds.top, 0) << name;
        EXPECT_LE(g->bounds.right, 24) << name;
        EXPECT_LE(g->bounds.bottom, 24) << name;
    }
    auto start = glyph_geometry("Start");
    ASSERT_TRUE(start.ok());
    EXPECT_EQ(start->bounds, (RectF{0, 0, 24, 24}));
    EXPECT_EQ(start->path.figure_count(), 4u);
}

TEST(GlyphCatalogue, CheckIsTheDeclaredPath) {
    auto text = find_glyph_path_text(glyph_catalogue_text(), "Check");
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, "M 5,12 L 10,17 L 19,7");
}

TEST(GlyphCatalogue, LookupForms) {
    constexpr std::string_view catalogue =
        "notes Geometry Plain = Parse(\"  M 1,1 L 2,2 \")\n"
        "Geometry Block = Parse(\"\"\"\n    M 0,0\n    L 4,4\n\"\"\")\n"
        "Geometry Joined = Parse(Prefix + \"L 1,1\")\n"
        "Geometry Unclosed = Parse(\"M 0,0\n"
        "Geometry AtEnd = Parse(";
    struct Case {
        const char* name;
        const char* text;   // expected path text, or null for an error
        const char* error;  // expected message when it fails
    };
    const Case cases[] = {
        {"Plain", "M 1,1 L 2,2", nullptr},
        {"Block", "M 0,0\n    L 4,4", nullptr},
        {"Joined", nullptr, "Invalid Dock glyph Joined"},
        {"AtEnd", nullptr, "Invalid Dock glyph AtEnd"},
        {"Nope", nullptr, "Missing Dock glyph Nope"},
        {"Plai", nullptr, "Missing Dock glyph Plai"},
    };
    for (const Case& c : cases) {
        auto r = find_glyph_path_text(catalogue, c.name);
        if (c.text) {
            ASSERT_TRUE(r.ok()) << c.name;
            EXPECT_EQ(*r, c.text);
        } else {
            ASSERT_FALSE(r.ok()) << c.name;
            EXPECT_EQ(r.error().hresult(), kEInvalidArg);
            EXPECT_EQ(r.error().message(), c.error);
        }
    }
    // A block without its closing quotes is invalid as well; a lone quote runs to the next one.
    auto unclosed_block = find_glyph_path_text("Geometry B = Parse(\"\"\"M 0,0 \"\"", "B");
    ASSERT_FALSE(unclosed_block.ok());
    EXPECT_EQ(unclosed_block.error().message(), "Invalid Dock glyph B");
    EXPECT_FALSE(find_glyph_path_text("Geometry U = Parse(\"M 0,0", "U").ok());
    EXPECT_EQ(glyph_geometry("NoSuchGlyph").error().message(), "Missing Dock glyph NoSuchGlyph");
}

TEST(GlyphPath, OnlyAbsoluteCommandsAreAccepted) {
    for (const char* text : {"m 0,0 L 1,1", "M 0,0 l 1,1", "M 0,0 h 1", "M 0,0 v 1",
                             "M 0,0 c 1,1 2,2 3,3", "M 0,0 q 1,1 2,2", "M 0,0 a 1,1 0 0 1 2,2",
                             "M 0,0 S 1,1 2,2", "M 0,0 T 2,2", "M 0,0 l 1,1 X"}) {
        auto g = parse_glyph_path(text);
        ASSERT_FALSE(g.ok()) << text;
        EXPECT_EQ(g.error().hresult(), kEInvalidArg);
        EXPECT_EQ(g.error().message(), "Unsupported Dock glyph path command") << text;
    }
    auto syntax = parse_glyph_path("M 0,0 L 1");
    ASSERT_FALSE(syntax.ok());
    EXPECT_EQ(syntax.error().hresult(), kEInvalidArg);
    EXPECT_NE(syntax.error().message(), "Unsupported Dock glyph path command");

    auto ok = parse_glyph_path("M 0,0 H 10 V 10 H 0 Z M 20,20 L 24,24 z");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->path.figure_count(), 2u);
    EXPECT_EQ(ok->bounds, (RectF{0, 0, 24, 24}));
}

std::size_t closed_figures(const PathData& p) {
    return static_cast<std::size_t>(
        std::count(p.verbs().begin(), p.verbs().end(), PathVerb::Close));
}

TEST(GlyphPath, SpeakerGlyphs) {
    auto loud = speaker_glyph_geometry(false);
    auto muted = speaker_glyph_geometry(true);
    ASSERT_TRUE(loud.ok());
    ASSERT_TRUE(muted.ok());
    EXPECT_EQ(loud->path.figure_count(), 3u);
    EXPECT_EQ(muted->path.figure_count(), 3u);
    EXPECT_EQ(closed_figures(loud->path), 1u);
    EXPECT_EQ(closed_figures(muted->path), 1u);
    EXPECT_EQ(muted->bounds, (RectF{3, 5, 22, 19}));
}

TEST(GlyphDraw, FitsTheLargerSideAndCentres) {
    GlyphGeometry g;
    g.path.move_to({0, 0});
    g.path.line_to({20, 10});
    g.bounds = {0, 0, 20, 10};
    RecordingCanvas canvas({64, 64});
    draw_glyph(canvas, g, {32, 32}, 16, rgba(10, 20, 30), 1.5f);
    draw_glyph(canvas, g, {8, 8}, 16, rgba(10, 20, 30), 0);
    const auto paths = canvas.ops<PathOp>();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(paths[0].stroke);
    EXPECT_FLOAT_EQ(paths[0].transform.scale, 0.8f);
    EXPECT_FLOAT_EQ(paths[0].transform.dx, 24);  // 32 - 10 x 0.8
    EXPECT_FLOAT_EQ(paths[0].transform.dy, 28);  // 32 - 5 x 0.8
    // The canvas keeps stroke widths in screen pixels: 1.5 px, i.e. 1.875 glyph units at 0.8.
    EXPECT_FLOAT_EQ(paths[0].width, 1.5f);
    EXPECT_EQ(paths[0].brush, Brush(rgba(10, 20, 30)));
    EXPECT_FALSE(paths[1].stroke);
    EXPECT_EQ(paths[1].transform, (PathTransform{0.8f, 0, 4}));
}

TEST(GlyphDraw, DegenerateBounds) {
    EXPECT_FALSE(glyph_fit_transform({5, 5, 5, 5}, {0, 0}, 16).has_value());
    EXPECT_FALSE(glyph_fit_transform({}, {0, 0}, 16).has_value());
    const auto flat = glyph_fit_transform({0, NAN, 8, NAN}, {0, 0}, 16);
    ASSERT_TRUE(flat.has_value());
    EXPECT_FLOAT_EQ(flat->scale, 2);
    RecordingCanvas canvas;
    draw_glyph(canvas, GlyphGeometry{}, {0, 0}, 16, rgba(0, 0, 0), 1);
    EXPECT_TRUE(canvas.commands().empty());
}

}  // namespace
}  // namespace vellora::graphics
