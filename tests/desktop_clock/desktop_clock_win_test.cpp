// The clock window on a stand-in for Explorer's desktop, made in this process: a "Progman"
// shell window holding a "SHELLDLL_DefView" icon view, with the wallpaper layer ("WorkerW")
// inside it or behind it as a test arranges.

#include <windows.h>

#include "desktop_clock/desktop_clock_win.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "base/geometry_win.hpp"
#include "windowing/gui_object_count_win.hpp"
#include "windowing/test_window_class_win.hpp"

namespace vellora::desktop_clock {
namespace {

using appearance::ClockConfig;
using namespace std::chrono_literals;
using windowing::testing::dock_class_instance;
using windowing::testing::pump_messages;

constexpr MonitorArea kArea{PixelRect{0, 0, 1920, 1040}, PixelRect{0, 0, 1920, 1080}, 1.0};
// The shell window stands a little off the screen's origin, so client and screen pixels differ.
constexpr POINT kShellAt{8, 6};

int g_wallpaper_requests = 0;

LRESULT CALLBACK shell_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kWallpaperLayerMessage) {
        ++g_wallpaper_requests;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void register_class(const wchar_t* name, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// The one shell window of the test program: a desktop has one shell window, set once.
struct FakeDesktop {
    HWND shell = nullptr;
    HWND icon_view = nullptr;
    bool ok = false;

    FakeDesktop() {
        register_class(L"Progman", shell_proc);
        register_class(L"SHELLDLL_DefView", DefWindowProcW);
        register_class(L"WorkerW", DefWindowProcW);
        shell = CreateWindowExW(0, L"Progman", L"Program Manager", WS_POPUP | WS_VISIBLE,
                                kShellAt.x, kShellAt.y, 1920, 1080, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        icon_view = CreateWindowExW(0, L"SHELLDLL_DefView", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1920,
                                    1080, shell, nullptr, GetModuleHandleW(nullptr), nullptr);
        using SetShellWindowFn = BOOL WINAPI(HWND);
        auto* set_shell = reinterpret_cast<SetShellWindowFn*>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetShellWindow")));
        ok = shell && icon_view && set_shell && set_shell(shell) && GetShellWindow() == shell;
    }
};

FakeDesktop& fake_desktop() {
    static FakeDesktop desktop;
    return desktop;
}

HWND make_worker(HWND parent, bool visible) {
    const DWORD style = (parent ? WS_CHILD : WS_POPUP) | (visible ? WS_VISIBLE : 0);
    HWND w = CreateWindowExW(0, L"WorkerW", L"", style, 0, 0, 1920, 1080, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (!parent) {
        // Behind the shell window, as Explorer keeps its wallpaper layer.
        SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return w;
}

PixelRect screen_rect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return from_rect(r);
}

PixelRect expected_box(const ClockConfig& c) {
    return clock_box(clock_geometry(kArea, c, 0, 0, 1), clamped_clock_config(c));
}

class DesktopClockWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(dock_class_instance(), nullptr);
        ASSERT_TRUE(fake_desktop().ok) << "the stand-in desktop could not be made";
        g_wallpaper_requests = 0;
    }
    void TearDown() override {
        clock_ = DesktopClockWindow{};
        for (HWND w : workers_) {
            DestroyWindow(w);
        }
        pump_messages();
    }

    // A full check each time: a second after the last one. No messages are handled in between:
    // Wine raises a layered child window to the top of its siblings once it next handles
    // pointer input, where Windows keeps the order the clock asked for.
    Result<void> update(const ClockConfig& c) {
        now_ += kFullCheckPeriod;
        auto r = update_desktop_clock(clock_, dock_class_instance(), c, now_,
                                      [] { return Result<MonitorArea>(kArea); });
        return r;
    }
    HWND worker(HWND parent, bool visible) {
        workers_.push_back(make_worker(parent, visible));
        return workers_.back();
    }

    DesktopClockWindow clock_;
    Instant now_ = Instant{} + 1h;
    std::vector<HWND> workers_;
};

TEST_F(DesktopClockWindowTest, LivesBelowTheIconsFollowsTheSettingsAndGoes) {
    // The wallpaper layer inside the shell window: the clock goes right below the icon view.
    worker(fake_desktop().shell, true);
    const ClockConfig centre{true, 1, 500, 500};
    ASSERT_TRUE(update(centre).ok());
    HWND w = clock_.window.get();
    ASSERT_TRUE(IsWindow(w));
    EXPECT_EQ(GetParent(w), fake_desktop().shell);
    EXPECT_EQ(GetWindow(fake_desktop().icon_view, GW_HWNDNEXT), w);
    EXPECT_EQ(windowing::testing::window_title(w), L"Vellora Desktop Clock");
    EXPECT_EQ(windowing::testing::ex_style(w) & 0x80800A0, 0x80800A0);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(screen_rect(w), expected_box(centre));
    EXPECT_EQ(g_wallpaper_requests, 0);

    // Within the throttle a new position still follows at once, in the same window.
    const ClockConfig left{true, 1, 0, 500};
    auto moved = update_desktop_clock(clock_, dock_class_instance(), left, now_ + 10ms,
                                      [] { return Result<MonitorArea>(kArea); });
    ASSERT_TRUE(moved.ok()) << moved.error().text();
    EXPECT_EQ(clock_.window.get(), w);
    EXPECT_EQ(screen_rect(w), expected_box(left));

    const ClockConfig large{true, 2, 0, 500};
    ASSERT_TRUE(update(large).ok());
    EXPECT_EQ(clock_.window.get(), w);
    EXPECT_EQ(screen_rect(w), expected_box(large));

    ASSERT_TRUE(update(ClockConfig{false, 2, 0, 500}).ok());
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(clock_.window);
}

TEST_F(DesktopClockWindowTest, TopOfTheWallpaperLayerBehindTheShell) {
    worker(nullptr, false);  // hidden: passed over
    HWND wallpaper = worker(nullptr, true);
    ASSERT_TRUE(update(ClockConfig{true, 0, 1000, 1000}).ok());
    HWND w = clock_.window.get();
    EXPECT_EQ(GetParent(w), wallpaper);
    EXPECT_EQ(GetWindow(wallpaper, GW_CHILD), w);
    EXPECT_EQ(screen_rect(w), expected_box(ClockConfig{true, 0, 1000, 1000}));
    EXPECT_EQ(g_wallpaper_requests, 0);
}

TEST_F(DesktopClockWindowTest, AsksForTheWallpaperLayerOnce) {
    for (int i = 0; i < 4; ++i) {
        const auto y = static_cast<std::uint16_t>(i % 2 ? 0 : 1000);
        ASSERT_TRUE(update(ClockConfig{true, 1, 500, y}).ok());
    }
    EXPECT_EQ(g_wallpaper_requests, 1);
    EXPECT_EQ(GetParent(clock_.window.get()), fake_desktop().shell);
    EXPECT_EQ(GetWindow(fake_desktop().icon_view, GW_HWNDNEXT), clock_.window.get());
}

TEST_F(DesktopClockWindowTest, FailureDropsTheWindowAndWaitsASecond) {
    worker(fake_desktop().shell, true);
    ASSERT_TRUE(update(ClockConfig{true, 1, 500, 500}).ok());
    HWND first = clock_.window.get();

    int reads = 0;
    auto failing = [&reads] {
        ++reads;
        return Result<MonitorArea>(Error::message_only("no monitor"));
    };
    now_ += kFullCheckPeriod;
    EXPECT_FALSE(update_desktop_clock(clock_, dock_class_instance(), ClockConfig{true, 1, 500, 500},
                                      now_, failing)
                     .ok());
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(clock_.window);
    // Unplaced: nothing is tried again within the second, settings changes or not.
    EXPECT_TRUE(update_desktop_clock(clock_, dock_class_instance(), ClockConfig{true, 2, 0, 0},
                                     now_ + 500ms, failing)
                    .ok());
    EXPECT_EQ(reads, 1);

    ASSERT_TRUE(update(ClockConfig{true, 1, 500, 500}).ok());
    EXPECT_TRUE(IsWindowVisible(clock_.window.get()));
}

TEST_F(DesktopClockWindowTest, ExplorerRestartBuildsANewWindow) {
    HWND layer = worker(nullptr, true);
    ASSERT_TRUE(update(ClockConfig{true, 1, 500, 500}).ok());
    HWND first = clock_.window.get();
    ASSERT_EQ(GetParent(first), layer);
    // The wallpaper layer goes (and the clock with it); a new one appears.
    DestroyWindow(layer);
    workers_.clear();
    HWND again = worker(nullptr, true);
    ASSERT_TRUE(update(ClockConfig{true, 1, 500, 500}).ok());
    EXPECT_EQ(GetParent(clock_.window.get()), again);
    EXPECT_TRUE(IsWindowVisible(clock_.window.get()));
}

class DesktopClockLeakTest : public windowing::testing::GuiLeakTestBase {};

TEST_F(DesktopClockLeakTest, ShowingAndRemovingLeavesNothing) {
    ASSERT_TRUE(fake_desktop().ok);
    Instant now = Instant{} + 1h;
    expect_no_leak([&] {
        DesktopClockWindow clock;
        for (const ClockConfig& c : {ClockConfig{true, 1, 500, 500}, ClockConfig{true, 2, 0, 0},
                                     ClockConfig{false, 2, 0, 0}}) {
            now += kFullCheckPeriod;
            auto r = update_desktop_clock(clock, dock_class_instance(), c, now,
                                          [] { return Result<MonitorArea>(kArea); });
            ASSERT_TRUE(r.ok()) << r.error().text();
            pump_messages();
        }
        ASSERT_FALSE(clock.window);
    });
}

}  // namespace
}  // namespace vellora::desktop_clock
