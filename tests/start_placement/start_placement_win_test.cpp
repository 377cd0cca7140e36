/*
 * Runs the placement code against real windows: a fake Start host in a child process, and plain
 * windows of this process that play the dock, the menus and their owners. The tests follow a
 * placement from recognising the window through cloaking, moving and fading to restoring it. What
 * they check throughout is that a failed or abandoned placement leaves the window visible and with
 * its old style, and that a restore touches a window only if it still matches its record. Window
 * state is read back through Win32 calls, not just taken from the returned structs.
 */
#include "start_placement/start_placement_win.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "testing/child_process_win.hpp"
#include "windowing/cloak_record.hpp"
#include "windowing/shell_cloak_win.hpp"

namespace vellora::start_placement {
namespace {

// The fake Start host process with its one window.
class FakeStartHost {
  public:
    // The window is looked up once, after the child process has been started. If the start or the
    // lookup fails, window() stays null, which is why each test asserts it before going on.
    FakeStartHost()
        : process_(testing::test_bin_folder() / L"startmenuexperiencehost.exe", L"",
                   L"Local\\VelloraFakeStart") {
        if (process_.started()) {
            window_ = FindWindowW(L"Windows.UI.Core.CoreWindow", L"Start");
        }
    }
    HWND window() const { return window_; }

  private:
    testing::ChildProcess process_;
    HWND window_ = nullptr;
};

LONG_PTR ex_style(HWND w) {
    return GetWindowLongPtrW(w, GWL_EXSTYLE);
}
bool has_cloak_record(HWND w) {
    return GetPropW(w, windowing::kCloakStyleProperty) != nullptr;
}

// A window of this process to play the dock, at the bottom of the primary monitor.
class TestWindow {
  public:
    // CreateWindowExW has a single parameter for both relations: it means the parent for a
    // WS_CHILD window and the owner for a popup. Pass either parent or owner; parent wins if both
    // are given.
    TestWindow(const wchar_t* class_name, DWORD style, DWORD ex, int x, int y, int w, int h,
               HWND parent = nullptr, HWND owner = nullptr) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = class_name;
        // The result is ignored on purpose: several tests reuse a class name, and registering it
        // again fails while the first registration stays usable.
        RegisterClassW(&wc);
        window_ = CreateWindowExW(ex, class_name, L"test", style, x, y, w, h,
                                  parent ? parent : owner, nullptr, wc.hInstance, nullptr);
        // Shown without activation, so that a test window does not take the foreground. Child
        // windows are skipped and have to bring WS_VISIBLE themselves.
        if (window_ && !(style & WS_CHILD)) ShowWindow(window_, SW_SHOWNOACTIVATE);
    }
    // DestroyWindow works only on the thread that created the window, so a TestWindow must live
    // and die on one thread. Declare owners before the windows that depend on them: locals are
    // destroyed in reverse order, so the dependent window goes first.
    ~TestWindow() {
        if (window_) DestroyWindow(window_);
    }
    HWND get() const { return window_; }

  private:
    HWND window_ = nullptr;
};

// Empties the calling thread's queue without blocking. PeekMessageW also delivers messages sent
// from other threads, which would otherwise wait for this thread.
void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(StartPlacementOnWine, FakeStartHostIsRecognised) {
    FakeStartHost host;
    ASSERT_TRUE(host.window());
    EXPECT_TRUE(is_start_menu_window(host.window()));
    TestWindow plain(L"VelloraPlainTestWindow", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 50, 50);
    EXPECT_FALSE(is_start_menu_window(plain.get()));
}

TEST(StartPlacementOnWine, WithoutUiAutomationStartStaysWhereItIsAndVisible) {
    FakeStartHost host;
    ASSERT_TRUE(host.window());
    const LONG_PTR style_before = ex_style(host.window());
    const auto rect_before = window_rect(host.window());
    TestWindow dock(L"VelloraDockTestWindow", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, 200,
                    700, 600, 60);

    const StartPlacement result = place_start_menu(true, dock.get());
    EXPECT_FALSE(result.placed);
    // The host is recorded even though nothing was placed, so the restore below has a window to
    // look at and must still leave it where it was.
    EXPECT_EQ(result.start_host.window, host.window());
    EXPECT_EQ(ex_style(host.window()), style_before) << "the cloak is always undone";
    EXPECT_FALSE(has_cloak_record(host.window()));
    EXPECT_EQ(window_rect(host.window()), rect_before);
    restore_moved_windows(result);
    EXPECT_EQ(window_rect(host.window()), rect_before);
}

TEST(StartPlacementOnWine, CloakLeftBehindIsRecoveredFromTheWindow) {
    FakeStartHost host;
    ASSERT_TRUE(host.window());
    const LONG_PTR style_before = ex_style(host.window());
    // A placement that never got to uncloak (its process crashed) leaves only the record.
    const auto cloak = windowing::cloak_shell_window(host.window());
    ASSERT_TRUE(cloak);
    // The cloak needs both bits, so the masked value is compared with the full pair and not just
    // with zero.
    EXPECT_EQ(ex_style(host.window()) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
              WS_EX_LAYERED | WS_EX_TRANSPARENT);
    EXPECT_TRUE(has_cloak_record(host.window()));

    // At least one, since the sweep may also find records on other windows. The second sweep must
    // find none, which shows that recovery removes the record along with the styles.
    EXPECT_GE(windowing::recover_shell_cloaks(), 1u);
    EXPECT_EQ(ex_style(host.window()), style_before);
    EXPECT_FALSE(has_cloak_record(host.window()));
    EXPECT_EQ(windowing::recover_shell_cloaks(), 0u);

    // The guard's restore of a placement undoes a cloak left on its windows as well.
    ASSERT_TRUE(windowing::cloak_shell_window(host.window()));
    // Built by hand with state Found, meaning seen but not moved, so there is no position to undo
    // and only the cloak is left to remove.
    StartPlacement placement;
    placement.start_host.window = host.window();
    GetWindowThreadProcessId(host.window(), &placement.start_host.process_id);
    placement.start_host.state = MovedState::Found;
    restore_moved_windows(placement);
    EXPECT_EQ(ex_style(host.window()), style_before);
    EXPECT_FALSE(has_cloak_record(host.window()));
}

TEST(StartPlacementOnWine, MovesAreUndoneOnlyWhereTheyWereLeft) {
    FakeStartHost host;
    ASSERT_TRUE(host.window());
    DWORD pid = 0;
    GetWindowThreadProcessId(host.window(), &pid);
    MovedWindow moved;
    moved.window = host.window();
    moved.process_id = pid;
    moved.state = MovedState::Found;
    // The saved position has to be read before the first offset, because it is what the restore
    // goes back to.
    moved.saved = *window_rect(host.window());

    ASSERT_TRUE(offset_window(moved, 30, 40));
    EXPECT_EQ(moved.state, MovedState::Moved);
    EXPECT_EQ(moved.moved_to, (PixelPoint{moved.saved.left + 30, moved.saved.top + 40}));
    restore_moved_window(moved);
    EXPECT_EQ(window_rect(host.window())->left, moved.saved.left);
    EXPECT_EQ(window_rect(host.window())->top, moved.saved.top);

    // Moved again, then dragged away by the user: left alone.
    ASSERT_TRUE(offset_window(moved, 30, 40));
    // The window is now at (5, 6) and no longer at moved_to, which is how the restore notices that
    // something else has moved it.
    ASSERT_TRUE(set_window_position(host.window(), 5, 6));
    restore_moved_window(moved);
    EXPECT_EQ(window_rect(host.window())->left, 5);
    // A record of another process is left alone too.
    ASSERT_TRUE(offset_window(moved, 10, 0));
    MovedWindow foreign = moved;
    // Windows can reuse a window handle, so a matching handle alone is not enough: the process id
    // has to match too.
    foreign.process_id = pid + 4;
    restore_moved_window(foreign);
    // 5 + 10 = 15: the offset counts from where the window stood, and the foreign record did not
    // take it back.
    EXPECT_EQ(window_rect(host.window())->left, 15);
}

TEST(StartPlacementOnWine, FadeEndsAtTheTargetFullyOpaque) {
    TestWindow menu(L"VelloraFadeTestWindow", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_LAYERED, 100, 112,
                    200, 200);
    // Starts fully transparent, so the 255 read at the end can only come from the fade.
    SetLayeredWindowAttributes(menu.get(), 0, 0, LWA_ALPHA);
    MovedWindow moved;
    moved.window = menu.get();
    moved.state = MovedState::Moved;
    // The starting point already includes the slide: the window begins at 112 and ends 12 px
    // higher, at 100. The fade must also update moved_to, or a later restore would take the window
    // for one moved by the user.
    moved.moved_to = {100, 112};
    fade_in_shell_window(moved, 12);
    EXPECT_EQ(moved.moved_to, (PixelPoint{100, 100}));
    EXPECT_EQ(window_rect(menu.get())->top, 100);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(menu.get(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 255);
}

TEST(StartPlacementOnWine, AnchorUsesTheOverhangProperty) {
    TestWindow dock(L"VelloraDockTestWindow", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, 200,
                    600, 600, 60);
    ASSERT_TRUE(set_start_icon_overhang(dock.get(), 7).ok());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(GetPropW(dock.get(), kStartIconOverhangProperty)),
              8u);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless cbSize is filled in first.
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(dock.get(), MONITOR_DEFAULTTONEAREST), &info);
    const PixelRect frame{0, 0, 300, 400};
    const auto anchor = start_anchor(dock.get(), frame);
    ASSERT_TRUE(anchor);
    const std::uint32_t dpi = GetDpiForWindow(dock.get());
    // The window overload must agree with the plain arithmetic when that is fed the same dock
    // rectangle, DPI, overhang and work area.
    const auto expected = start_anchor(
        *window_rect(dock.get()), dpi ? dpi : 96, 7,
        {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom}, frame);
    EXPECT_EQ(*anchor, expected);
    EXPECT_FALSE(start_anchor(nullptr, frame));
}

TEST(StartPlacementOnWine, ChildWindowRestore) {
    TestWindow owner(L"VelloraOwnerTestWindow", WS_POPUP, WS_EX_TOOLWINDOW, 50, 50, 400, 400);
    TestWindow child(L"VelloraChildTestWindow", WS_CHILD | WS_VISIBLE, 0, 10, 20, 50, 50,
                     owner.get());
    ASSERT_TRUE(set_window_position(child.get(), 60, 70));
    // The record holds the position to go back to, {10, 20}, and the one the child was left at,
    // {60, 70}.
    MovedChildWindow moved{child.get(), owner.get(), {10, 20}, {60, 70}};
    restore_moved_child_window(moved);
    RECT r{};
    GetWindowRect(child.get(), &r);
    POINT p{r.left, r.top};
    // GetWindowRect reports screen coordinates, while a child is positioned in its parent's client
    // area, so the point is converted before comparing.
    ScreenToClient(owner.get(), &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    // Not where the placement left it any more: nothing happens.
    restore_moved_child_window(moved);
    GetWindowRect(child.get(), &r);
    p = {r.left, r.top};
    ScreenToClient(owner.get(), &p);
    EXPECT_EQ(p.x, 10);
}

TEST(StartPlacementOnWine, QuickLinkPopupLookup) {
    TestWindow owner(L"VelloraOwnerTestWindow", WS_POPUP, WS_EX_TOOLWINDOW, 50, 50, 400, 400);
    EXPECT_EQ(find_quick_link_popup(owner.get()), nullptr);
    TestWindow popup(L"Xaml_WindowedPopupClass", WS_POPUP, WS_EX_TOOLWINDOW, 60, 60, 100, 100,
                     nullptr, owner.get());
    EXPECT_EQ(find_quick_link_popup(owner.get()), popup.get());
    // Hiding keeps the class and the owner as they were, so only visibility can make the lookup
    // fail here.
    ShowWindow(popup.get(), SW_HIDE);
    EXPECT_EQ(find_quick_link_popup(owner.get()), nullptr);
}

TEST(StartPlacementOnWine, QuickLinkWithoutAFrameUncloaksItsPopup) {
    TestWindow owner(L"VelloraOwnerTestWindow", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, 50,
                     50, 400, 400);
    // Without a bridge child the placement gives up before it has a popup, as the last test shows.
    TestWindow bridge(L"Windows.UI.Composition.DesktopWindowContentBridge", WS_CHILD | WS_VISIBLE,
                      0, 0, 0, 100, 100, owner.get());
    TestWindow dock(L"VelloraDockTestWindow", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, 200,
                    600, 600, 60);
    // The menu's popup appears on another thread of this process shortly after the keys.
    std::atomic<HWND> popup{nullptr};
    std::atomic<bool> stop{false};
    HWND owner_window = owner.get();
    // The popup is created, pumped and destroyed on this thread. It has to keep pumping while the
    // placement runs, because style and position changes made from the other thread send messages
    // to it.
    std::thread menu([&] {
        Sleep(60);
        TestWindow p(L"Xaml_WindowedPopupClass", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, 300,
                     300, 200, 200, nullptr, owner_window);
        popup = p.get();
        while (!stop) {
            pump();
            Sleep(2);
        }
    });
    const QuickLinkPlacement result = place_quick_link_menu(owner.get(), dock.get());
    // Use EXPECT, not ASSERT, until the join: an early return would destroy a thread that is still
    // joinable and terminate the process.
    EXPECT_FALSE(result.placed);
    const HWND p = popup.load();
    // Depending on timing the popup may not have been created or picked up, so the cloak is
    // checked only if both sides saw it.
    if (p && result.popup) {
        EXPECT_EQ(result.popup, p);
        EXPECT_EQ(ex_style(p) & WS_EX_TRANSPARENT, 0) << "the Win+X menu must stay visible";
        EXPECT_FALSE(has_cloak_record(p));
    }
    // Must come before the join, since the menu thread loops until it is set.
    stop = true;
    menu.join();
}

TEST(StartPlacementOnWine, QuickLinkWithoutBridgeOpensUnplaced) {
    TestWindow owner(L"VelloraOwnerTestWindow", WS_POPUP, WS_EX_TOOLWINDOW, 50, 50, 400, 400);
    TestWindow dock(L"VelloraDockTestWindow", WS_POPUP, WS_EX_TOOLWINDOW, 200, 600, 600, 60);
    const QuickLinkPlacement result = place_quick_link_menu(owner.get(), dock.get());
    EXPECT_FALSE(result.placed);
    EXPECT_EQ(result.popup, nullptr);
}

}  // namespace
}  // namespace vellora::start_placement
