#include "graphics/canvas_d2d_win.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "graphics/d2d_primitives_win.hpp"
#include "graphics/path_geometry_win.hpp"
#include "graphics/solid_icon_win.hpp"
#include "graphics/text_format_win.hpp"
#include "platform/win/wine_compat_win.hpp"

namespace vellora::graphics {
namespace {

struct Bgra {
    int b, g, r, a;
};

Bgra at(const DcRenderTarget& t, int x, int y) {
    const std::uint32_t p = t.surface.pixel(x, y);
    return Bgra{static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>((p >> 16) & 0xFF), static_cast<int>(p >> 24)};
}

bool close_to(int value, int expected, int tolerance = 3) {
    return std::abs(value - expected) <= tolerance;
}

int inked_pixels(const DcRenderTarget& t, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if ((t.surface.pixel(x, y) >> 24) != 0) {
                ++n;
            }
        }
    }
    return n;
}

class CanvasD2DTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto made = CanvasSurface::create(64, 48, true);
        ASSERT_TRUE(made.ok()) << made.error().text();
        surface_.emplace(std::move(made.value()));
    }
    Result<FrameStatus> draw(const std::function<void(Canvas&)>& paint) {
        return surface_->draw(std::nullopt, kTransparent, paint);
    }
    const DcRenderTarget& t() const { return surface_->target(); }

    std::optional<CanvasSurface> surface_;
};

TEST_F(CanvasD2DTest, FilledShapesLandPremultipliedInsideAndNothingOutside) {
    auto frame = draw([](Canvas& c) {
        c.fill_rect(RectF{4, 4, 20, 20}, rgba(255, 0, 0));
        c.fill_rounded_rect(RectF{30, 4, 60, 20}, 4, rgba(0, 0, 255, 128));
        c.fill_ellipse(PointF{12, 36}, 6, 6, rgba(0, 255, 0));
    });
    ASSERT_TRUE(frame.ok()) << frame.error().text();
    EXPECT_EQ(*frame, FrameStatus::Drawn);

    const Bgra red = at(t(), 10, 10);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.b, 0);
    EXPECT_EQ(red.a, 255);

    const Bgra blue = at(t(), 45, 12);  // half-transparent: colour premultiplied by alpha
    EXPECT_TRUE(close_to(blue.a, 128)) << blue.a;
    EXPECT_TRUE(close_to(blue.b, 128)) << blue.b;
    EXPECT_EQ(blue.r, 0);

    EXPECT_EQ(at(t(), 12, 36).g, 255);
    EXPECT_EQ(at(t(), 2, 2).a, 0);            // outside every shape the clear colour stays
    EXPECT_EQ(at(t(), 25, 12).a, 0);          // between the rectangles
    EXPECT_EQ(at(t(), 31, 5).a < 255, true);  // a rounded corner is not filled fully
}

TEST_F(CanvasD2DTest, ClipsAndOpacityLayersNest) {
    auto frame = draw([](Canvas& c) {
        c.push_clip(RectF{0, 0, 32, 48});
        c.push_opacity(0.5f);
        c.fill_rect(RectF{0, 0, 64, 48}, rgba(255, 255, 255));
        c.pop_opacity();
        c.pop_clip();
    });
    ASSERT_TRUE(frame.ok()) << frame.error().text();
    const Bgra inside = at(t(), 10, 10);
    EXPECT_GT(inside.a, 0);
    EXPECT_EQ(at(t(), 40, 10).a, 0);  // outside the clip
    // Wine's Direct2D accepts PushLayer but composes nothing (a stub): there the layer's
    // opacity cannot show in the pixels.
    if (!running_under_wine()) {
        EXPECT_TRUE(close_to(inside.a, 128)) << inside.a;
        EXPECT_TRUE(close_to(inside.r, 128)) << inside.r;
    }
}

TEST_F(CanvasD2DTest, UnbalancedPopsAndPushesAreReportedAfterTheFrameCloses) {
    auto frame = draw([](Canvas& c) {
        c.push_clip(RectF{0, 0, 10, 10});
        c.pop_opacity();  // wrong kind: refused, the clip stays open
    });
    ASSERT_FALSE(frame.ok());
    // The next frame starts clean: the leftover clip was popped before EndDraw.
    auto next = draw([](Canvas& c) { c.fill_rect(RectF{0, 0, 64, 48}, rgba(1, 2, 3)); });
    ASSERT_TRUE(next.ok()) << next.error().text();
    EXPECT_EQ(at(t(), 60, 40).b, 3);
}

TEST_F(CanvasD2DTest, GradientsFollowTheirStops) {
    auto frame = draw([](Canvas& c) {
        c.fill_rect(RectF{0, 0, 64, 24}, linear_gradient(PointF{0, 0}, PointF{64, 0},
                                                         {GradientStop{0, 255, 0, 0, 255},
                                                          GradientStop{1, 0, 0, 255, 255}}));
        c.fill_ellipse(
            PointF{32, 36}, 10, 10,
            radial_gradient(PointF{32, 36}, 10, 10,
                            {GradientStop{0, 0, 255, 0, 255}, GradientStop{1, 0, 255, 0, 0}}));
    });
    ASSERT_TRUE(frame.ok()) << frame.error().text();
    const Bgra left = at(t(), 1, 10);
    const Bgra right = at(t(), 62, 10);
    EXPECT_GT(left.r, 240);
    EXPECT_LT(left.b, 15);
    EXPECT_GT(right.b, 240);
    EXPECT_LT(right.r, 15);
    EXPECT_GT(at(t(), 32, 36).a, at(t(), 39, 36).a);  // fades toward the rim
}

TEST_F(CanvasD2DTest, PathsDrawThroughTheirTransform) {
    PathData square;
    square.move_to({0, 0});
    square.line_to({10, 0});
    square.line_to({10, 10});
    square.line_to({0, 10});
    square.close();
    auto frame = draw([&](Canvas& c) {
        c.fill_path(square, PathTransform{2, 4, 4}, rgba(255, 255, 0));  // 4..24
        c.stroke_path(square, PathTransform{2, 34, 4}, 2, rgba(0, 255, 255));
    });
    ASSERT_TRUE(frame.ok()) << frame.error().text();
    EXPECT_EQ(at(t(), 20, 20).a, 255);
    EXPECT_EQ(at(t(), 26, 26).a, 0);
    // The stroke is 2 pixels on screen at scale 2: the outline is inked, the middle is not.
    EXPECT_GT(at(t(), 34, 14).a, 200);
    EXPECT_EQ(at(t(), 44, 14).a, 0);
    EXPECT_EQ(at(t(), 37, 14).a, 0);
}

TEST_F(CanvasD2DTest, TextLeavesInkInsideItsBoxOnly) {
    auto frame = draw([](Canvas& c) {
        c.draw_text("Hello 你好", RectF{2, 2, 62, 22}, simple_text_format(14, 400),
                    rgba(255, 255, 255));
    });
    ASSERT_TRUE(frame.ok()) << frame.error().text();
    EXPECT_GT(inked_pixels(t(), RECT{2, 2, 62, 22}), 20);
    EXPECT_EQ(inked_pixels(t(), RECT{0, 24, 64, 48}), 0);
}

TEST_F(CanvasD2DTest, ImagesScaleIntoTheirBoxWithOrWithoutRoundCorners) {
    // 2 x 1: left pixel opaque red, right pixel half-transparent green (premultiplied).
    ImageRef image = make_pixel_image(2, 1, {pack_bgra(0, 0, 255, 255), pack_bgra(0, 128, 0, 128)});
    ASSERT_NE(image, nullptr);
    auto frame = draw([&](Canvas& c) {
        c.draw_image(image, RectF{0, 0, 32, 16});
        c.draw_image(image, RectF{32, 16, 64, 48}, 8);
        c.draw_image(nullptr, RectF{0, 0, 64, 48});
    });
    ASSERT_TRUE(frame.ok()) << frame.error().text();
    EXPECT_GT(at(t(), 2, 8).r, 240);
    EXPECT_TRUE(close_to(at(t(), 30, 8).a, 128, 8));
    EXPECT_GT(at(t(), 36, 32).r, 200);
    EXPECT_EQ(at(t(), 32, 16).a, 0);  // the rounded corner stays empty
}

TEST_F(CanvasD2DTest, NativeIconsAreDrawnAfterTheVectorFrame) {
    // A 16 x 16 icon: white AND mask with an opaque colour bitmap.
    std::vector<std::uint32_t> colour(16 * 16, 0xFF00FF00u);
    HBITMAP color_bitmap = CreateBitmap(16, 16, 1, 32, colour.data());
    std::vector<std::uint8_t> mask_bits(16 * 2, 0);
    HBITMAP mask_bitmap = CreateBitmap(16, 16, 1, 1, mask_bits.data());
    ICONINFO info{TRUE, 0, 0, mask_bitmap, color_bitmap};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color_bitmap);
    DeleteObject(mask_bitmap);
    ASSERT_NE(icon, nullptr);

    auto frame = draw([&](Canvas& c) {
        c.draw_native_icon(reinterpret_cast<NativeIconHandle>(icon), 8, 8, 16);
        c.draw_native_icon(0, 0, 0, 16);  // no icon: nothing, no failure
        c.fill_rect(RectF{40, 0, 64, 8}, rgba(255, 0, 0));
    });
    DestroyIcon(icon);
    ASSERT_TRUE(frame.ok()) << frame.error().text();
    EXPECT_GT(at(t(), 15, 15).g, 200);
    EXPECT_EQ(at(t(), 30, 30).a, 0);
}

// A layered window shows only what carries alpha: an icon without an alpha channel must land
// opaque where its mask is clear, and leave what lies under its see-through part as it was.
TEST_F(CanvasD2DTest, NativeIconsWithoutAlphaLandOpaque) {
    HICON icon = testing::rgb24_icon(16, 0x2080E0, [](int x, int) { return x >= 12; });
    ASSERT_NE(icon, nullptr);
    auto frame = draw([&](Canvas& c) {
        c.fill_rect(RectF{0, 0, 64, 48}, rgba(255, 0, 0, 128));
        c.draw_native_icon(reinterpret_cast<NativeIconHandle>(icon), 8, 8, 16);
        c.draw_native_icon(reinterpret_cast<NativeIconHandle>(icon), 30, 8, 32);
    });
    DestroyIcon(icon);
    ASSERT_TRUE(frame.ok()) << frame.error().text();
    for (auto [x, y] : {std::pair{10, 10}, std::pair{19, 22}, std::pair{44, 30}}) {
        const Bgra p = at(t(), x, y);
        EXPECT_EQ(p.a, 255) << x << ", " << y;
        EXPECT_TRUE(close_to(p.r, 0x20) && close_to(p.g, 0x80) && close_to(p.b, 0xE0))
            << x << ", " << y << ": " << p.r << " " << p.g << " " << p.b;
    }
    // The see-through column and the ground beside the icons keep the half-transparent red.
    for (auto [x, y] : {std::pair{22, 12}, std::pair{58, 12}, std::pair{2, 2}}) {
        const Bgra p = at(t(), x, y);
        EXPECT_TRUE(close_to(p.a, 128) && close_to(p.r, 128) && p.g == 0 && p.b == 0)
            << x << ", " << y << ": " << p.r << " " << p.g << " " << p.b << " " << p.a;
    }
}

TEST_F(CanvasD2DTest, ALostTargetIsRebuiltAndTheFrameDrawnAgain) {
    int paints = 0;
    auto paint = [&](Canvas& c) {
        ++paints;
        c.fill_rect(RectF{0, 0, 8, 8}, rgba(0, 0, 255));
    };
    surface_->inject_end_draw_failures(static_cast<HRESULT>(D2DERR_RECREATE_TARGET), 1);
    auto frame = draw(paint);
    ASSERT_TRUE(frame.ok()) << frame.error().text();
    EXPECT_EQ(*frame, FrameStatus::Drawn);
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(surface_->rebuild_count(), 1u);
    EXPECT_EQ(at(t(), 4, 4).b, 255);
    EXPECT_TRUE(t().layered);
    EXPECT_EQ(t().width, 64);

    // Lost again right after the rebuild: the frame is skipped, the run goes on.
    surface_->inject_end_draw_failures(static_cast<HRESULT>(D2DERR_RECREATE_TARGET), 2);
    auto skipped = draw(paint);
    ASSERT_TRUE(skipped.ok()) << skipped.error().text();
    EXPECT_EQ(*skipped, FrameStatus::Skipped);

    // Any other EndDraw failure is the caller's error.
    surface_->inject_end_draw_failures(E_OUTOFMEMORY, 1);
    auto failed = draw(paint);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().hresult(), static_cast<HResult>(E_OUTOFMEMORY));

    auto recovered = draw(paint);
    ASSERT_TRUE(recovered.ok());
    EXPECT_EQ(*recovered, FrameStatus::Drawn);
}

TEST(DcRenderTarget, BindsOnlyWhenTheRectangleChanges) {
    auto made = create_layered_dc_render_target(32, 32);
    ASSERT_TRUE(made.ok()) << made.error().text();
    DcRenderTarget& t = made.value();
    EXPECT_EQ(t.bind_count, 1u);
    const D2D1_COLOR_F clear{0, 0, 0, 0};
    ASSERT_TRUE(begin_draw(t, std::nullopt, clear).ok());
    ASSERT_TRUE(end_draw(t).ok());
    EXPECT_EQ(t.bind_count, 1u);
    ASSERT_TRUE(begin_draw(t, RECT{0, 0, 16, 16}, clear).ok());
    ASSERT_TRUE(end_draw(t).ok());
    EXPECT_EQ(t.bind_count, 2u);
    EXPECT_EQ(t.bound.right, 16);
    ASSERT_TRUE(begin_draw(t, RECT{0, 0, 16, 16}, clear).ok());
    ASSERT_TRUE(end_draw(t).ok());
    EXPECT_EQ(t.bind_count, 2u);
}

TEST(DcRenderTarget, PrimitivesDrawWithTheSharedBrushAndFormats) {
    auto made = create_layered_dc_render_target(64, 32);
    ASSERT_TRUE(made.ok()) << made.error().text();
    DcRenderTarget& t = made.value();
    ASSERT_TRUE(begin_draw(t, std::nullopt, D2D1_COLOR_F{0, 0, 0, 0}).ok());
    draw_badge_dot(t, D2D1_POINT_2F{10, 10}, 4, 2, true);
    draw_text_styled(t, u"Ab", D2D1_RECT_F{20, 0, 64, 30}, D2D1_COLOR_F{1, 1, 1, 1}, 0);
    const GradientStop stops[] = {{0, 255, 0, 0, 255}, {1, 255, 0, 0, 255}};
    auto brush = create_vertical_gradient_brush(t, 0, 32, stops);
    ASSERT_TRUE(brush.ok());
    ASSERT_TRUE(fill_radial_gradient_ellipse(t, D2D1_POINT_2F{5, 28}, 3, 3, stops).ok());
    draw_icon(t, nullptr, 0, 0, 16);  // no icon: nothing happens
    ASSERT_TRUE(end_draw(t).ok());
    const Bgra centre = at(t, 10, 10);
    EXPECT_EQ(centre.r, 249);
    EXPECT_EQ(centre.g, 75);
    EXPECT_EQ(centre.b, 93);
    EXPECT_GT(at(t, 10, 5).a, 200);  // the ring around the dot (radius 4 + 2)
    EXPECT_GT(inked_pixels(t, RECT{20, 0, 64, 30}), 5);
    EXPECT_GT(at(t, 5, 28).r, 200);
}

TEST(DcRenderTarget, ScaledGeometryStrokesStayTheirWidthOnScreen) {
    auto made = create_layered_dc_render_target(48, 24);
    ASSERT_TRUE(made.ok()) << made.error().text();
    DcRenderTarget& t = made.value();
    PathData line;
    line.move_to({0, 1});
    line.line_to({10, 1});
    auto geometry = build_path_geometry(t.factory.get(), line);
    ASSERT_TRUE(geometry.ok()) << geometry.error().text();
    PathData box;
    box.move_to({0, 0});
    box.line_to({2, 0});
    box.line_to({2, 2});
    box.line_to({0, 2});
    box.close();
    auto filled = build_path_geometry(t.factory.get(), box);
    ASSERT_TRUE(filled.ok());

    ASSERT_TRUE(begin_draw(t, std::nullopt, D2D1_COLOR_F{0, 0, 0, 0}).ok());
    // Scale 4: the line runs along y = 4; width 2 at scale 4 is 0.5 in glyph units.
    draw_geometry_scaled(t, geometry->get(), D2D1_COLOR_F{1, 1, 1, 1}, 2, 2, 0, 4);
    draw_geometry_scaled(t, filled->get(), D2D1_COLOR_F{1, 0, 0, 1}, 0, 30, 4, 4);
    ASSERT_TRUE(end_draw(t).ok());
    EXPECT_GT(at(t, 20, 4).a, 200);
    EXPECT_EQ(at(t, 20, 7).a, 0);  // a 2 px line, not 8 px
    EXPECT_EQ(at(t, 20, 1).a, 0);
    EXPECT_EQ(at(t, 34, 8).r, 255);  // filled: 30..38 x 4..12
    EXPECT_EQ(at(t, 40, 8).a, 0);
}

TEST(DcRenderTarget, SurfacePixelsUploadIntoABitmapDrawnWithRoundCorners) {
    auto made = create_layered_dc_render_target(32, 32);
    ASSERT_TRUE(made.ok()) << made.error().text();
    DcRenderTarget& t = made.value();
    auto source = create_sized_dib_surface(4, 4);
    ASSERT_TRUE(source.ok());
    for (int i = 0; i < 16; ++i) {
        source->pixels()[i] = 0xFF0000FFu;  // opaque blue
    }
    auto bitmap = create_empty_bitmap(t, 4, 4);
    ASSERT_TRUE(bitmap.ok()) << bitmap.error().text();
    ASSERT_TRUE(upload_dib_pixels(bitmap->get(), *source).ok());

    ASSERT_TRUE(begin_draw(t, std::nullopt, D2D1_COLOR_F{0, 0, 0, 0}).ok());
    draw_bitmap_rounded(t, bitmap->get(), D2D1_RECT_F{0, 0, 32, 32}, 10);
    ASSERT_TRUE(end_draw(t).ok());
    EXPECT_EQ(at(t, 16, 16).b, 255);
    EXPECT_EQ(at(t, 16, 16).a, 255);
    EXPECT_EQ(at(t, 0, 0).a, 0);  // the corner is cut away
}

TEST(DcRenderTarget, OpaqueTargetsCopyToAnotherDc) {
    auto made = create_opaque_dc_render_target(16, 16);
    ASSERT_TRUE(made.ok()) << made.error().text();
    DcRenderTarget& t = made.value();
    EXPECT_FALSE(t.layered);
    ASSERT_TRUE(begin_draw(t, std::nullopt, D2D1_COLOR_F{0, 0.5f, 1, 1}).ok());
    fill_rounded_rect(t, D2D1_RECT_F{0, 0, 8, 16}, 0, D2D1_COLOR_F{1, 0, 0, 1});
    ASSERT_TRUE(end_draw(t).ok());

    auto other = create_dib_surface(16, 16);
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(blit_render_target(t, other->dc(), RECT{0, 0, 16, 16}).ok());
    const std::uint32_t left = other->pixel(2, 2) & 0xFFFFFFu;
    const std::uint32_t right = other->pixel(12, 2) & 0xFFFFFFu;
    EXPECT_EQ(left, 0xFF0000u);
    EXPECT_EQ(right & 0xFF, 0xFFu);  // blue channel of the clear colour
}

TEST(DibSurface, AnImpossibleSizeFailsWithoutLeavingObjects) {
    auto surface = create_dib_surface(200000, 200000);
    ASSERT_FALSE(surface.ok());
    EXPECT_LT(surface.error().hresult(), 0);
    auto target = create_dc_render_target(200000, 200000, true);
    EXPECT_FALSE(target.ok());
}

TEST(TextFormats, ScaledFormatsAreCentredAndCutAtACharacter) {
    auto format = create_text_format(13, 1.5, DWRITE_FONT_WEIGHT_MEDIUM);
    ASSERT_TRUE(format.ok()) << format.error().text();
    IDWriteTextFormat* f = format->get();
    EXPECT_FLOAT_EQ(f->GetFontSize(), 19.5f);
    EXPECT_EQ(f->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    EXPECT_EQ(f->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_LEADING);
    EXPECT_EQ(f->GetWordWrapping(), DWRITE_WORD_WRAPPING_NO_WRAP);
    DWRITE_TRIMMING trimming{};
    ComPtr<IDWriteInlineObject> sign;
    ASSERT_TRUE(SUCCEEDED(f->GetTrimming(&trimming, sign.put())));
    EXPECT_EQ(trimming.granularity, DWRITE_TRIMMING_GRANULARITY_CHARACTER);
    EXPECT_TRUE(sign);

    auto factory = create_dwrite_factory();
    ASSERT_TRUE(factory.ok());
    TextFormat record = text_format(11.5f, 2.0, 500);
    record.align = TextAlign::Trailing;
    auto from_record = create_text_format_from(factory->get(), record);
    ASSERT_TRUE(from_record.ok()) << from_record.error().text();
    EXPECT_FLOAT_EQ(from_record.value()->GetFontSize(), 23.0f);
    EXPECT_EQ(from_record.value()->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_TRAILING);
}

TEST(LayeredPresentation, UpdatesALayeredWindow) {
    HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0,
                                  10, 10, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    auto made = create_layered_dc_render_target(40, 30);
    ASSERT_TRUE(made.ok());
    ASSERT_TRUE(begin_draw(*made, std::nullopt, D2D1_COLOR_F{0, 0, 0, 0}).ok());
    ASSERT_TRUE(end_draw(*made).ok());
    auto shown = present_layered(*made, window, 5, 6);
    EXPECT_TRUE(shown.ok()) << shown.error().text();
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.bottom - r.top, 30);
    EXPECT_TRUE(present_layered_with_alpha(*made, window, 5, 6, RECT{0, 0, 4, 4}, 128).ok());
    EXPECT_TRUE(present_dib_surface(made->surface, window, 7, 8).ok());
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 8);
    DestroyWindow(window);
    // A window that is gone cannot be updated: the error comes back.
    EXPECT_FALSE(present_layered(*made, window, 0, 0).ok());
}

}  // namespace
}  // namespace vellora::graphics
