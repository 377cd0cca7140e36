/*
 * Checks monitor measuring, window moving and band reservation against the real Windows desktop.
 * The expected values are read straight from the system with GetSystemMetrics,
 * SystemParametersInfoW and GetWindowRect and compared with what the dock's functions report.
 * TestWindow supplies a real, initially hidden window for them to move, find or reserve a band
 * for. The tests depend on the desktop's state: they expect a single monitor and no window that
 * already passes for a shown live dock.
 */
#include "dock/placement_win.hpp"

#include <gtest/gtest.h>
#include <windows.h>

namespace vellora::dock {
namespace {

PixelRect from_rect(const RECT& r) {
    return PixelRect{r.left, r.top, r.right, r.bottom};
}

PixelRect screen_rect() {
    return PixelRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Read afresh on each call, because a reserved or released band can change the system's work area
// during a test.
PixelRect work_area() {
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return from_rect(r);
}

// A plain pop-up window, destroyed with the test.
class TestWindow {
  public:
    // When a second instance registers the class again in the same process, that call fails
    // harmlessly and the window is made from the class already there. WS_POPUP without WS_VISIBLE
    // leaves the window hidden until a test shows it.
    explicit TestWindow(const wchar_t* title) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VelloraDockPlacementTest";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, title, WS_POPUP, 0, 0, 10, 10,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~TestWindow() { DestroyWindow(window_); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND get() const { return window_; }

  private:
    HWND window_ = nullptr;
};

TEST(MonitorMetricsWin, ReadsTheScreenBack) {
    const auto primary = monitor_metrics(PixelPoint{}, MonitorPick::Primary);
    ASSERT_TRUE(primary.ok()) << primary.error().text();
    EXPECT_EQ(primary->monitor, screen_rect());
    EXPECT_EQ(primary->work, work_area());
    // This compares the monitor's own scale with the one from the system DPI, so it holds where
    // both DPI values agree.
    EXPECT_DOUBLE_EQ(primary->scale, monitor_scale(std::nullopt, GetDpiForSystem()));
    EXPECT_GE(primary->scale, 1);

    // A point far off every monitor is given the nearest one: here the only one.
    const auto nearest = monitor_metrics(PixelPoint{100000, -100000}, MonitorPick::Nearest);
    ASSERT_TRUE(nearest.ok());
    EXPECT_EQ(*nearest, *primary);

    EXPECT_FALSE(measure_monitor(MonitorQuery::None).has_value());
    const auto measured = measure_monitor(MonitorQuery::Primary);
    // Two layers are checked: the optional says whether a monitor was to be measured at all, which
    // None answers with no, and the result inside says whether measuring worked.
    ASSERT_TRUE(measured.has_value() && measured->ok());
    EXPECT_EQ(measured->value(), *primary);
    const auto under_cursor = measure_monitor(MonitorQuery::Cursor);
    ASSERT_TRUE(under_cursor.has_value() && under_cursor->ok());
    EXPECT_EQ(under_cursor->value().monitor, screen_rect());
}

TEST(MonitorMetricsWin, DockWindowStandsWhereTheRectangleSays) {
    const auto screen = monitor_metrics(PixelPoint{}, MonitorPick::Primary);
    ASSERT_TRUE(screen.ok());
    TestWindow dock(L"Vellora Vesk Dock Comparison");
    ASSERT_NE(dock.get(), nullptr);

    // The screen as it is, and a smaller placement as a second monitor size.
    const PixelRect placements[] = {
        placement_rectangle(screen->work, screen->monitor, std::nullopt, false),
        PixelRect{0, 0, 1280, 720},
    };
    for (const PixelRect& placement : placements) {
        SCOPED_TRACE(placement.right);
        const DockMetrics m = compute_dock_metrics(
            Appearance{}, 12, placement_width_dip(placement, screen->scale), 271);
        const DockRectangle rect = dock_rectangle(m, placement, screen->scale, 10, std::nullopt);
        const auto rects = dock_window_rects(rect, m, screen->scale, 0, 0, true, false);
        ASSERT_TRUE(rects.has_value());
        ASSERT_TRUE(move_dock_window(dock.get(), rects->dock, WindowRaise::RaiseTopmost).ok());
        RECT r{};
        ASSERT_TRUE(GetWindowRect(dock.get(), &r));
        EXPECT_EQ(from_rect(r), rects->dock);
        // The window reaches 2 DIP below the bar's bottom line, which stands the gap above the
        // placement's bottom.
        EXPECT_EQ(r.bottom, placement.bottom - dip_to_px(10, screen->scale) -
                                dip_to_px(130, screen->scale) + dip_to_px(132, screen->scale));
        // The window was created hidden, so the raising move has to show it as well as place it.
        EXPECT_TRUE(IsWindowVisible(dock.get()));
        EXPECT_NE(GetWindowLongW(dock.get(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

        // Moved in place the window keeps its band and only changes position.
        const PixelRect lower{rects->dock.left, rects->dock.top + 20, rects->dock.right,
                              rects->dock.bottom + 20};
        ASSERT_TRUE(move_dock_window(dock.get(), lower, WindowRaise::MoveOnly).ok());
        ASSERT_TRUE(GetWindowRect(dock.get(), &r));
        EXPECT_EQ(from_rect(r), lower);
        EXPECT_NE(GetWindowLongW(dock.get(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    }
    // A missing window must come back as a failed result that the caller can handle.
    EXPECT_FALSE(move_dock_window(nullptr, PixelRect{0, 0, 10, 10}, WindowRaise::MoveOnly).ok());
}

TEST(MonitorMetricsWin, LiveDockBottomOnlyWhileItIsShown) {
    EXPECT_FALSE(live_dock_window_bottom().has_value());
    TestWindow live(L"Vellora Dock");
    ASSERT_NE(live.get(), nullptr);
    SetWindowPos(live.get(), nullptr, 300, 900, 874, 132, SWP_NOACTIVATE | SWP_NOZORDER);
    // The window exists and has its place, but it is still hidden, so its bottom must not be
    // reported.
    EXPECT_FALSE(live_dock_window_bottom().has_value());
    ShowWindow(live.get(), SW_SHOWNOACTIVATE);
    // The bottom edge is the top plus the height: 900 + 132 = 1032.
    EXPECT_EQ(live_dock_window_bottom(), 1032);
}

TEST(MonitorMetricsWin, BandIsReservedAndGivenBack) {
    const auto screen = monitor_metrics(PixelPoint{}, MonitorPick::Primary);
    ASSERT_TRUE(screen.ok());
    TestWindow dock(L"Vellora Dock band test");
    // The state starts empty and is passed to both calls below: the first fills it, and the second
    // needs it to find the band it has to give back.
    std::optional<AppBarState> band;
    BandConditions wanted{
        .application_run = true, .dock_enabled = true, .taskbar_guard_present = true};

    const auto placed =
        reserve_band_and_place(band, dock.get(), wanted, *screen, Appearance{}, std::nullopt);
    ASSERT_TRUE(placed.ok()) << placed.error().text();
    ASSERT_TRUE(band.has_value());
    EXPECT_TRUE(band->record.registered);
    EXPECT_EQ(band->window, dock.get());
    ASSERT_TRUE(band->record.last_request.has_value());
    // The default appearance has to match icon size 32 and gap 10 here, which makes 70 px at scale
    // 1.
    EXPECT_EQ(band->record.last_request->height, dock_band_height(10, 32, screen->scale));
    EXPECT_EQ(placed->bottom, screen->monitor.bottom);

    // Following the cursor rules a band out, so the same call now releases it. The state object
    // stays in place, with registered turned off.
    wanted.follow_cursor = true;
    const auto given_back =
        reserve_band_and_place(band, dock.get(), wanted, *screen, Appearance{}, std::nullopt);
    ASSERT_TRUE(given_back.ok());
    EXPECT_FALSE(band->record.registered);
    // The work area is read again after the release, because the one in screen dates from before
    // the band was reserved.
    EXPECT_EQ(*given_back, placement_rectangle(work_area(), screen->monitor, std::nullopt, true));
}

}  // namespace
}  // namespace vellora::dock
