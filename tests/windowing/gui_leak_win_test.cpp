// Popups and drawing surfaces run through their whole life must give back every GDI and USER
// object they took: the dock opens and closes them for as long as it runs.

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/com_win.hpp"
#include "graphics/canvas_d2d_win.hpp"
#include "graphics/glyph_geometry.hpp"
#include "graphics/solid_icon_win.hpp"
#include "windowing/gui_object_count_win.hpp"
#include "windowing/popup_window_win.hpp"
#include "windowing/test_window_class_win.hpp"

namespace vellora::windowing {
namespace {

using namespace std::chrono_literals;
using graphics::testing::solid_icon;
using testing::dock_class_instance;
using testing::GuiObjectCounts;
using testing::pump_messages;

constexpr auto kFrame = 16ms;

// Something of every kind the canvas makes device resources for: solid and gradient brushes,
// a path, text in a format of its own, an image and an icon handle.
void paint_everything(graphics::Canvas& c, HICON icon, const graphics::ImageRef& image) {
    c.fill_rounded_rect(graphics::RectF{8, 8, 120, 40}, 8, graphics::rgba(40, 120, 220));
    c.stroke_rounded_rect(graphics::RectF{8, 48, 120, 80}, 6, 1.5f,
                          graphics::rgba(255, 255, 255, 160));
    c.fill_rect(graphics::RectF{130, 8, 200, 40},
                graphics::vertical_gradient(8, 40, {{0, 255, 0, 0, 255}, {1, 0, 0, 255, 255}}));
    c.fill_ellipse(graphics::PointF{160, 64}, 14, 10,
                   radial_gradient(graphics::PointF{160, 64}, 14, 10,
                                   {{0, 255, 255, 255, 255}, {1, 255, 255, 255, 0}}));
    graphics::PathData tick;
    tick.move_to({0, 12});
    tick.line_to({8, 20});
    tick.cubic_to({12, 10}, {18, 6}, {24, 4});
    c.stroke_path(tick, graphics::PathTransform{1.5f, 210, 10}, 2, graphics::rgba(20, 20, 20));
    c.push_clip(graphics::RectF{8, 90, 200, 110});
    c.push_opacity(0.5f);
    c.draw_text("Leak check 泄漏", graphics::RectF{8, 90, 200, 110},
                graphics::text_format(13, 1.0, 600), graphics::rgba(0, 0, 0));
    c.pop_opacity();
    c.pop_clip();
    c.draw_image(image, graphics::RectF{250, 60, 282, 92}, 6);
    c.draw_native_icon(reinterpret_cast<graphics::NativeIconHandle>(icon), 250, 20, 16);
}

graphics::ImageRef test_image() {
    std::vector<graphics::PremultipliedBgra> px(8 * 8, graphics::pack_bgra(0, 128, 128, 128));
    return graphics::make_pixel_image(8, 8, std::move(px));
}

// Steps the animation a frame at a time until it settles; the number of steps it took.
int run_animation(PopupWindow& p, Instant& now) {
    int steps = 0;
    for (;;) {
        now += kFrame;
        auto ticking = tick_popup_animation(p, now);
        EXPECT_TRUE(ticking.ok()) << ticking.error().text();
        ++steps;
        pump_messages();
        if (!ticking.ok() || !*ticking || steps > 100) {
            return steps;
        }
    }
}

struct PopupCase {
    const char* name;
    bool light;
    std::optional<graphics::PackedColor> accent;
    double scale;
};

// Created, placed, drawn, opened, redrawn, resized, closed by its fade, reopened, hidden at once
// and dropped.
void popup_life(const PopupCase& c) {
    HICON icon = graphics::testing::solid_icon(0xFF10C040);
    ASSERT_NE(icon, nullptr);
    const graphics::ImageRef image = test_image();
    {
        auto made = create_popup(dock_class_instance(), L"Vellora Leak Popup", 300, 120, c.scale,
                                 c.light, c.accent);
        ASSERT_TRUE(made.ok()) << made.error().text();
        PopupWindow& p = *made;
        place_popup(p, {700, 900}, PixelRect{0, 0, 1920, 1040}, false);
        Instant now = Instant{} + 100s;
        auto painter = [&](graphics::Canvas& canvas) { paint_everything(canvas, icon, image); };
        ASSERT_TRUE(draw_popup_frame(p, painter).ok());
        ASSERT_TRUE(present_popup_frame(p, now).ok());
        run_animation(p, now);
        EXPECT_EQ(p.state(), PopupState::Open);

        ASSERT_TRUE(resize_popup(p, 160).ok());
        ASSERT_TRUE(draw_popup_frame(p, painter).ok());
        ASSERT_TRUE(present_popup_frame(p, now += kFrame).ok());

        begin_popup_close(p, now);
        run_animation(p, now);
        EXPECT_EQ(p.state(), PopupState::Closed);

        ASSERT_TRUE(draw_popup_frame(p, painter).ok());
        ASSERT_TRUE(present_popup_frame(p, now += kFrame).ok());
        hide_popup_now(p);
        pump_messages();
    }
    pump_messages();
    DestroyIcon(icon);
}

// A panel inside a host window: drawn, copied into its child window, and dropped.
void hosted_life(HWND host) {
    HICON icon = graphics::testing::solid_icon(0xFFC04010);
    ASSERT_NE(icon, nullptr);
    const graphics::ImageRef image = test_image();
    {
        auto made = create_hosted_popup(dock_class_instance(), host, L"Vellora Leak Panel", 300,
                                        238, 1.25, true);
        ASSERT_TRUE(made.ok()) << made.error().text();
        PopupWindow& p = *made;
        const Instant now = Instant{} + 100s;
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(draw_popup_frame(p, [&](graphics::Canvas& canvas) {
                            paint_everything(canvas, icon, image);
                        }).ok());
            ASSERT_TRUE(present_popup_frame(p, now + frame * kFrame).ok());
        }
        begin_popup_close(p, now + 1s);
        pump_messages();
    }
    pump_messages();
    DestroyIcon(icon);
}

// A surface whose target Direct2D reports lost twice in a row: rebuilt, drawn again, skipped.
void lost_target_life() {
    HICON icon = graphics::testing::solid_icon(0xFF4040FF);
    ASSERT_NE(icon, nullptr);
    const graphics::ImageRef image = test_image();
    {
        auto surface = graphics::CanvasSurface::create(320, 140, true);
        ASSERT_TRUE(surface.ok()) << surface.error().text();
        auto painter = [&](graphics::Canvas& canvas) { paint_everything(canvas, icon, image); };
        surface->inject_end_draw_failures(D2DERR_RECREATE_TARGET, 1);
        auto drawn = surface->draw(std::nullopt, graphics::kTransparent, painter);
        ASSERT_TRUE(drawn.ok()) << drawn.error().text();
        EXPECT_EQ(*drawn, graphics::FrameStatus::Drawn);
        surface->inject_end_draw_failures(D2DERR_RECREATE_TARGET, 2);
        drawn = surface->draw(std::nullopt, graphics::kTransparent, painter);
        ASSERT_TRUE(drawn.ok()) << drawn.error().text();
        EXPECT_EQ(*drawn, graphics::FrameStatus::Skipped);
        EXPECT_EQ(surface->rebuild_count(), 3u);
        ASSERT_TRUE(surface->resize(200, 100).ok());
        ASSERT_TRUE(surface->draw(std::nullopt, graphics::kTransparent, painter).ok());
    }
    DestroyIcon(icon);
}

LRESULT CALLBACK host_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

class GuiLeakTest : public testing::GuiLeakTestBase {
  protected:
    void SetUp() override {
        GuiLeakTestBase::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // A window that outlives every measured cycle, so the thread's own helper windows (the
        // default IME window comes and goes with the thread's first and last window) stay put.
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = host_proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"VelloraLeakTestHost";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        host_.reset(CreateWindowExW(0, L"VelloraLeakTestHost", L"leak host",
                                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 320, nullptr,
                                    nullptr, GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(host_);
        pump_messages();
    }

    UniqueWindow host_;
};

TEST_F(GuiLeakTest, PopupLifeLeavesNothingBehind) {
    const PopupCase cases[] = {
        {"light, no accent", true, std::nullopt, 1.0},
        {"dark, accent, scaled", false, graphics::pack_rgba(200, 40, 90, 200), 1.75},
    };
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.name);
        expect_no_leak([&] { popup_life(c); });
    }
}

TEST_F(GuiLeakTest, HostedPanelLifeLeavesNothingBehind) {
    expect_no_leak([&] { hosted_life(host_.get()); });
}

TEST_F(GuiLeakTest, RebuiltRenderTargetsLeaveNothingBehind) {
    expect_no_leak(lost_target_life);
}

// The counter itself must notice a leak, or the tests above prove nothing.
TEST_F(GuiLeakTest, CounterSeesAWindowAndABitmapLeftBehind) {
    const GuiObjectCounts before = counter_.count();
    {
        auto made = create_popup(dock_class_instance(), L"Vellora Leak Popup", 100, 50, 1, true,
                                 std::nullopt);
        ASSERT_TRUE(made.ok()) << made.error().text();
        HBITMAP stray = CreateBitmap(2, 2, 1, 32, nullptr);
        const GuiObjectCounts during = counter_.count();
        EXPECT_GE(during.user, before.user + 2);  // the backdrop and the content window
        EXPECT_GT(during.gdi, before.gdi);
        DeleteObject(stray);
    }
    pump_messages();
    EXPECT_EQ(counter_.count(), before);
}

}  // namespace
}  // namespace vellora::windowing
