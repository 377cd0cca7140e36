#include "dock/backdrop_sampling_win.hpp"

#include <gtest/gtest.h>
#include <windows.h>

namespace vellora::dock {
namespace {

LRESULT CALLBACK plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

// A plain top-most window filled with one colour, standing where the dock would be.
class Backdrop {
  public:
    Backdrop(RECT r, COLORREF colour) : brush_(CreateSolidBrush(colour)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = plain_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = brush_;
        wc.lpszClassName = L"VelloraBackdropProbe";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP,
                                  r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                                  nullptr, wc.hInstance, nullptr);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        UpdateWindow(window_);
        RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
        MSG msg;
        for (int i = 0; i < 20; ++i) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
            }
            Sleep(10);
        }
    }
    ~Backdrop() {
        DestroyWindow(window_);
        DeleteObject(brush_);
    }
    HWND window() const { return window_; }

  private:
    HBRUSH brush_;
    HWND window_ = nullptr;
};

BackdropSampling sampling_over(HWND window) {
    BackdropSampling s;
    s.geometry.window = PixelPoint{100, 300};
    s.geometry.content_x_dip = 10;
    s.geometry.content_width = 400;
    s.geometry.scale = 1;
    s.geometry.monitor_left = 0;
    s.geometry.monitor_right = GetSystemMetrics(SM_CXSCREEN);
    s.dock_window = window;
    s.items_width = 300;
    s.horizontal_padding = 12;
    return s;
}

TEST(BackdropSamplingWin, TheScreenBehindTheBarSetsTheSamplesAndTheFlag) {
    // The bar's bottom line is at 300 + 130; the rows 3 and 4 pixels above it.
    Backdrop white(RECT{100, 380, 520, 440}, RGB(250, 250, 250));
    BackdropState state;
    BackdropSampling s = sampling_over(white.window());
    s.interactive = false;
    ASSERT_TRUE(sample_backdrop_colors(state, s));
    for (const Rgb8& c : state.samples) {
        EXPECT_EQ(c, (Rgb8{250, 250, 250}));
    }
    EXPECT_TRUE(state.light_backdrop);
    EXPECT_FALSE(sample_backdrop_colors(state, s));

    // The interactive dock reads only where it is itself the window at the point: another
    // window over every column leaves every sample as it was.
    BackdropState before;
    before.samples.fill(Rgb8{10, 20, 30});
    BackdropState covered = before;
    BackdropSampling behind = sampling_over(GetDesktopWindow());
    behind.interactive = true;
    EXPECT_FALSE(sample_backdrop_colors(covered, behind));
    EXPECT_EQ(covered, before);

    // While the dock slides in nothing is read.
    BackdropSampling sliding = s;
    sliding.geometry.slide_in_running = true;
    BackdropState untouched;
    EXPECT_FALSE(sample_backdrop_colors(untouched, sliding));
    EXPECT_EQ(untouched, BackdropState{});
}

}  // namespace
}  // namespace vellora::dock
