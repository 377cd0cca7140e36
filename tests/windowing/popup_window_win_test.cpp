/*
 * Checks a popup built from a content window and a backdrop window, from creation through opening,
 * closing and reopening, and also the hosted form that lives as a child of another window. The
 * usual path is to create it, position it, draw a frame, present it at a given time and then tick
 * the animation. Times are passed in as offsets from one fixed instant, so states and slide
 * offsets are checked without sleeping. Sizes go in as DIP and are checked in pixels after
 * scaling. The windows are real, so the focus test needs a desktop where it can take the
 * foreground.
 */
#include "windowing/popup_window_win.hpp"

#include <gtest/gtest.h>

#include "windowing/test_window_class_win.hpp"

namespace vellora::windowing {
namespace {

using namespace std::chrono_literals;
using testing::dock_class_instance;
using testing::ex_style;
using testing::pump_messages;
using testing::window_title;

// The tests add offsets to this instead of reading a clock, so an animation step lands on an exact
// moment of its run.
const Instant t0 = Instant{} + 100s;

// Screen pixels, with right and bottom exclusive. r starts zeroed, so a failed call yields an
// empty rectangle.
RECT window_rect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// With the defaults, 286 x 112 DIP at scale 1.5 become 429 x 168 pixels, the numbers the first two
// tests expect.
PopupWindow make_popup(double w = 286, double h = 112, double scale = 1.5, bool light = true) {
    auto p = create_popup(dock_class_instance(), L"Vellora Test Panel", w, h, scale, light,
                          std::nullopt);
    EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error().text());
    return std::move(*p);
}

TEST(PopupWindow, WindowsAndSizes) {
    PopupWindow p = make_popup();
    HWND content = p.content_window();
    HWND backdrop = p.backdrop_window();
    ASSERT_NE(content, nullptr);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(window_title(backdrop), L"Vellora Vesk Popup Glass");
    EXPECT_EQ(window_title(content), L"Vellora Test Panel");
    const LONG_PTR backdrop_bits =
        WS_EX_NOACTIVATE | WS_EX_NOREDIRECTIONBITMAP | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
    EXPECT_EQ(ex_style(backdrop) & backdrop_bits, backdrop_bits);
    const LONG_PTR content_bits = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW;
    // WS_EX_TRANSPARENT is in the mask but not in the expected value, so this also proves the bit
    // is off: unlike the backdrop, an idle content window is not click-through.
    EXPECT_EQ(ex_style(content) & (content_bits | WS_EX_TRANSPARENT), content_bits);
    EXPECT_EQ(p.state(), PopupState::Idle);
    EXPECT_FALSE(p.shown());
    EXPECT_EQ(p.pixel_size(), (PixelSize{429, 168}));
    EXPECT_EQ(p.surface().width(), 429);
    EXPECT_EQ(p.surface().height(), 168);
}

TEST(PopupWindow, OpensSlidesAndCloses) {
    PopupWindow p = make_popup();
    // The anchor (600, 700) becomes the bottom right corner: 600 - 429 = 171 and 700 - 168 = 532.
    // That fits inside the area, so nothing has to be shifted. The result equals the height in
    // pixels.
    EXPECT_EQ(place_popup(p, {600, 700}, PixelRect{0, 0, 1920, 1040}, true), 168);
    EXPECT_EQ(p.position(), (PixelPoint{171, 532}));
    auto drawn = draw_popup_frame(p, [](graphics::Canvas& c) {
        c.fill_rect(graphics::RectF{10, 10, 20, 20}, graphics::rgba(255, 0, 0));
    });
    ASSERT_TRUE(drawn.ok()) << drawn.error().text();
    ASSERT_TRUE(present_popup_frame(p, t0).ok());
    EXPECT_EQ(p.state(), PopupState::Opening);
    EXPECT_TRUE(p.shown());
    HWND content = p.content_window();
    EXPECT_TRUE(IsWindowVisible(content));
    EXPECT_TRUE(ex_style(content) & WS_EX_TOPMOST);
    // position() is the resting place, while the slide moves only the real window, so the
    // rectangle is read from the system.
    RECT r = window_rect(content);
    EXPECT_EQ(r.left, 171);
    EXPECT_EQ(r.top, 532 + 18);  // 12 DIP lower at the start of the slide
    EXPECT_EQ(r.right - r.left, 429);
    EXPECT_EQ(r.bottom - r.top, 168);
    // Without glass the backdrop window is never shown.
    if (!p.has_glass()) {
        EXPECT_FALSE(IsWindowVisible(p.backdrop_window()));
    }

    // The offset left over matches 12 x (1 - t / 185)^3: at 100 ms that is 12 x 0.097 = 1.164 DIP,
    // or 1.746 pixels, rounded to 2. A true result means more ticks are needed.
    auto ticking = tick_popup_animation(p, t0 + 100ms);
    ASSERT_TRUE(ticking.ok());
    EXPECT_TRUE(*ticking);
    EXPECT_EQ(window_rect(content).top, 532 + 2);  // round(1.164 x 1.5)
    // The tick that reaches the end returns false but still does work: it moves the window the
    // last 2 pixels and sets Open.
    ticking = tick_popup_animation(p, t0 + 185ms);
    ASSERT_TRUE(ticking.ok());
    EXPECT_FALSE(*ticking);
    EXPECT_EQ(p.state(), PopupState::Open);
    EXPECT_EQ(window_rect(content).top, 532);
    EXPECT_FALSE(*tick_popup_animation(p, t0 + 200ms));  // open: nothing to animate

    begin_popup_close(p, t0 + 1s);
    EXPECT_EQ(p.state(), PopupState::Closing);
    EXPECT_TRUE(ex_style(content) & WS_EX_TRANSPARENT);  // clicks fall through while it fades
    EXPECT_TRUE(*tick_popup_animation(p, t0 + 1s + 65ms));
    EXPECT_EQ(window_rect(content).top, 532 + 10);  // round(6.75 x 1.5)
    // The closing run lasts 130 ms, and its last tick is what hides the window. It ends in Closed,
    // whereas hide_popup_now ends in Idle.
    EXPECT_FALSE(*tick_popup_animation(p, t0 + 1s + 130ms));
    EXPECT_EQ(p.state(), PopupState::Closed);
    EXPECT_FALSE(IsWindowVisible(content));
    EXPECT_FALSE(IsWindowVisible(p.backdrop_window()));
}

TEST(PopupWindow, HideNowReopensFresh) {
    PopupWindow p = make_popup(200, 100, 1);
    p.set_position({100, 100});
    ASSERT_TRUE(draw_popup_frame(p, {}).ok());
    ASSERT_TRUE(present_popup_frame(p, t0).ok());
    // 300 ms is past the 185 ms opening, so presenting a frame can finish the slide without a
    // tick.
    ASSERT_TRUE(present_popup_frame(p, t0 + 300ms).ok());
    EXPECT_EQ(p.state(), PopupState::Open);
    hide_popup_now(p);
    EXPECT_EQ(p.state(), PopupState::Idle);
    EXPECT_FALSE(p.shown());
    EXPECT_FALSE(IsWindowVisible(p.content_window()));
    // The frame drawn before the hide is presented again without redrawing, and the slide starts
    // over at 100 + 12 = 112.
    ASSERT_TRUE(present_popup_frame(p, t0 + 1s).ok());
    EXPECT_EQ(p.state(), PopupState::Opening);
    EXPECT_EQ(window_rect(p.content_window()).top, 112);

    // Without the slide the window stays in its place.
    p.set_slide(false);
    // 10 ms into the opening a sliding window would still be about 10 pixels low, so a top of
    // exactly 100 shows that the switch takes effect in mid-opening.
    ASSERT_TRUE(present_popup(p, t0 + 1s + 10ms).ok());
    EXPECT_EQ(window_rect(p.content_window()).top, 100);
}

TEST(PopupWindow, PaintsThePanelIntoItsSurface) {
    PopupWindow p = make_popup(100, 60, 1, true);
    ASSERT_TRUE(draw_popup_frame(p, [](graphics::Canvas& c) {
                    c.fill_rect(graphics::RectF{40, 20, 60, 40}, graphics::rgba(255, 0, 0));
                }).ok());
    const graphics::DibSurface& s = p.surface().target().surface;
    // Pixels read as alpha in the top byte, then red, green and blue in the lowest.
    const std::uint32_t centre = s.pixel(50, 30);
    EXPECT_EQ(centre >> 24, 255u);
    EXPECT_EQ((centre >> 16) & 0xFF, 255u);
    EXPECT_LT(centre & 0xFF, 8u);
    // This point is left of the red area and away from the corners, so it shows the panel's own
    // fill. With glass no particular alpha is demanded.
    const std::uint32_t panel = s.pixel(10, 30);
    if (!p.has_glass()) {
        EXPECT_GE(panel >> 24, 235u);  // the opaque panel fill
    }
    EXPECT_EQ(s.pixel(0, 0) >> 24, 0u);  // outside the rounded corner
}

TEST(PopupWindow, ResizeKeepsOrChangesEverything) {
    PopupWindow p = make_popup(200, 100, 2);
    // Only the height is given: 150 x 2 = 300 pixels, while the width stays 200 x 2 = 400. The
    // surface has to follow the new size, or drawing and window would disagree.
    ASSERT_TRUE(resize_popup(p, 150).ok());
    EXPECT_DOUBLE_EQ(p.height(), 150);
    EXPECT_EQ(p.surface().height(), 300);
    EXPECT_EQ(p.pixel_size(), (PixelSize{400, 300}));
}

TEST(PopupWindow, HitPoints) {
    PopupWindow p = make_popup(200, 100, 2);
    // At scale 2 the popup covers x 1000 to 1399 and y 500 to 699. Hits come back in DIP: (1399 -
    // 1000) / 2 = 199.5.
    p.set_position({1000, 500});
    EXPECT_EQ(popup_hit_point(p, {1000, 500}), (graphics::PointF{0, 0}));
    EXPECT_EQ(popup_hit_point(p, {1399, 699}), (graphics::PointF{199.5f, 99.5f}));
    EXPECT_EQ(popup_hit_point(p, {1400, 600}), std::nullopt);  // the right edge is outside
    EXPECT_EQ(popup_hit_point(p, {1100, 700}), std::nullopt);
    // The plain conversion has no bounds check: (990 - 1000) / 2 = -5, a point for which a hit
    // test gives nothing.
    EXPECT_EQ(popup_point_from_screen(p, {990, 490}), (graphics::PointF{-5, -5}));
}

LRESULT CALLBACK activatable_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

UniqueWindow app_window(const wchar_t* title) {
    // Registered on the first call only, because the focus test opens two of these windows and
    // registering the same name twice fails.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = activatable_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VelloraTestAppWindow";
        return RegisterClassW(&wc) != 0;
    }();
    static_cast<void>(registered);
    UniqueWindow w(CreateWindowExW(0, L"VelloraTestAppWindow", title, WS_POPUP | WS_BORDER, 50, 50,
                                   300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    ShowWindow(w.get(), SW_SHOW);
    // Callers rely on this side effect: the new window takes the foreground, and pumping delivers
    // the activation messages before they check it.
    SetForegroundWindow(w.get());
    pump_messages();
    return w;
}

TEST(PopupWindow, FocusIsTakenAndHandedBack) {
    UniqueWindow app = app_window(L"the user's app");
    ASSERT_EQ(GetForegroundWindow(), app.get());
    PopupWindow p = make_popup(200, 100, 1);
    p.set_position({400, 400});
    ASSERT_TRUE(draw_popup_frame(p, {}).ok());
    ASSERT_TRUE(present_popup_frame(p, t0).ok());
    // The caller must keep the returned window, the one that was in front, for return_popup_focus.
    // WS_EX_NOACTIVATE is lifted while the popup holds the focus and set again on return.
    HWND remembered = take_popup_focus(p);
    pump_messages();
    EXPECT_EQ(remembered, app.get());
    EXPECT_EQ(GetForegroundWindow(), p.content_window());
    EXPECT_EQ(GetFocus(), p.content_window());
    EXPECT_FALSE(ex_style(p.content_window()) & WS_EX_NOACTIVATE);
    return_popup_focus(p, remembered);
    pump_messages();
    EXPECT_TRUE(ex_style(p.content_window()) & WS_EX_NOACTIVATE);
    EXPECT_EQ(GetForegroundWindow(), app.get());

    // When the user has moved on to another application, the foreground stays there.
    remembered = take_popup_focus(p);
    // Opening this window takes the foreground from the popup. remembered still names an older
    // window, so returning the focus must not bring that one forward.
    UniqueWindow other = app_window(L"another app");
    ASSERT_EQ(GetForegroundWindow(), other.get());
    return_popup_focus(p, remembered);
    pump_messages();
    EXPECT_EQ(GetForegroundWindow(), other.get());
}

TEST(PopupWindow, HostedPanel) {
    // Declared before the popup so that it is destroyed after it; destroying a parent window takes
    // its children along.
    UniqueWindow host = app_window(L"host");
    auto made =
        create_hosted_popup(dock_class_instance(), host.get(), L"hosted", 300, 238, 1, true);
    ASSERT_TRUE(made.ok()) << made.error().text();
    PopupWindow& p = *made;
    EXPECT_TRUE(p.hosted());
    EXPECT_EQ(p.state(), PopupState::Open);
    EXPECT_EQ(p.backdrop_window(), nullptr);
    EXPECT_FALSE(p.has_glass());
    EXPECT_EQ(GetParent(p.content_window()), host.get());
    // The window leaves out the 38 DIP header: 238 - 38 = 200 pixels at scale 1.
    EXPECT_EQ(p.pixel_size(), (PixelSize{300, 200}));
    ASSERT_TRUE(draw_popup_frame(p, {}).ok());
    ASSERT_TRUE(present_popup_frame(p, t0).ok());
    EXPECT_EQ(p.state(), PopupState::Open);
    EXPECT_FALSE(*tick_popup_animation(p, t0 + 10ms));

    // Client point (10, 0) of the panel is DIP (10, 38): just below the header.
    POINT origin{0, 0};
    ClientToScreen(p.content_window(), &origin);
    EXPECT_EQ(popup_hit_point(p, {origin.x + 10, origin.y}), (graphics::PointF{10, 38}));
    // One pixel higher would be DIP y 37, within the panel's full height but outside its window,
    // so it is no hit.
    EXPECT_EQ(popup_hit_point(p, {origin.x + 10, origin.y - 1}), std::nullopt);

    // A hosted panel closes without a fade: the state is Closed at once, with no tick, and the
    // window stays visible.
    begin_popup_close(p, t0 + 1s);
    EXPECT_EQ(p.state(), PopupState::Closed);
    hide_popup_now(p);  // nothing for a hosted panel
    EXPECT_TRUE(IsWindowVisible(p.content_window()));
}

}  // namespace
}  // namespace vellora::windowing
