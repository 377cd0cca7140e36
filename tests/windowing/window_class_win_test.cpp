/*
 * Checks the dock's window class and the helpers that create, show and move its windows, by asking
 * the system what it really holds. The class is registered once per program through
 * dock_class_instance, and each window made here depends on that. Windows are held by owning
 * objects, so a test copies the raw handle before a reset when it wants to look at a destroyed
 * window.
 */
#include "windowing/window_class_win.hpp"

#include <gtest/gtest.h>

#include "windowing/test_window_class_win.hpp"
#include "windowing/window_helpers_win.hpp"

namespace vellora::windowing {
namespace {

using testing::dock_class_instance;
using testing::ex_style;
using testing::pump_messages;

TEST(DockWindowClass, RegisteredOnceWithItsValues) {
    HINSTANCE instance = dock_class_instance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance, GetModuleHandleW(nullptr));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // Reads the class back from the system, so the values checked are those in force, not those
    // the registration code meant to pass.
    ASSERT_TRUE(GetClassInfoExW(instance, kDockWindowClass, &wc));
    EXPECT_EQ(wc.style, 0u);
    EXPECT_EQ(wc.lpfnWndProc, &dock_window_proc);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    EXPECT_EQ(wc.hIcon, nullptr);
    EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(wc.hbrBackground, GetStockObject(BLACK_BRUSH));

    // A second registration is refused by the system and reported as such.
    auto again = register_dock_window_class();
    ASSERT_FALSE(again.ok());
    // A Win32 error code sits in the low 16 bits under 0x8007: ERROR_CLASS_ALREADY_EXISTS is 1410,
    // or 0x582, which gives 0x80070582. The cast is needed because HRESULT is signed.
    EXPECT_EQ(static_cast<std::uint32_t>(again.error().hresult()),
              0x80070000u | ERROR_CLASS_ALREADY_EXISTS);
}

TEST(DockWindowClass, PopupAndChildWindows) {
    auto popup = create_popup_window(dock_class_instance(), L"Vellora Test Popup", WS_EX_LAYERED);
    ASSERT_TRUE(popup.ok()) << popup.error().text();
    HWND p = popup->get();
    EXPECT_EQ(GetWindowLongPtrW(p, GWL_STYLE) & (WS_POPUP | WS_CHILD), WS_POPUP);
    // Only WS_EX_LAYERED was asked for; the helper adds the no-activate and tool window bits
    // itself.
    EXPECT_EQ(ex_style(p) & (WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW),
              WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    EXPECT_EQ(testing::window_title(p), L"Vellora Test Popup");
    RECT r{};
    GetWindowRect(p, &r);
    EXPECT_EQ(r.left, 0);
    // A new popup is hidden and one pixel wide; show_window_at gives it its real place and size.
    EXPECT_EQ(r.right - r.left, 1);
    EXPECT_FALSE(IsWindowVisible(p));

    auto child = create_child_window(dock_class_instance(), p, L"child");
    ASSERT_TRUE(child.ok());
    EXPECT_EQ(GetParent(child->get()), p);
    EXPECT_TRUE(GetWindowLongPtrW(child->get(), GWL_STYLE) & WS_CHILD);
    // WS_EX_NOPARENTNOTIFY is masked out, so it may be set or not, but no other extended bit may
    // be, including those that popups get.
    EXPECT_EQ(ex_style(child->get()) & ~WS_EX_NOPARENTNOTIFY, 0);

    // A bad parent: the error comes back and no window is left.
    auto orphan = create_child_window(dock_class_instance(), reinterpret_cast<HWND>(0x1234), L"x");
    ASSERT_FALSE(orphan.ok());
    // Only the upper half is compared: it must be a Win32 failure, whichever code the system
    // picks.
    EXPECT_EQ(static_cast<std::uint32_t>(orphan.error().hresult()) & 0xFFFF0000u, 0x80070000u);

    // Dropping the owner destroys the window.
    HWND gone = p;
    popup->reset();
    EXPECT_FALSE(IsWindow(gone));
}

TEST(DockWindowClass, ProcedureHitTestAndActivation) {
    auto clear = create_popup_window(dock_class_instance(), L"clear", WS_EX_TRANSPARENT);
    auto solid = create_popup_window(dock_class_instance(), L"solid", 0);
    ASSERT_TRUE(clear.ok());
    ASSERT_TRUE(solid.ok());
    ASSERT_TRUE(show_window_at(solid->get(), 200, 200, 100, 100, HWND_TOPMOST).ok());
    // Shown second, so it lies above the solid window on the same rectangle. Both share one window
    // procedure, and the WS_EX_TRANSPARENT style is what makes their hit tests differ.
    ASSERT_TRUE(show_window_at(clear->get(), 200, 200, 100, 100, HWND_TOPMOST).ok());
    pump_messages();
    EXPECT_EQ(SendMessageW(clear->get(), WM_NCHITTEST, 0, MAKELPARAM(250, 250)), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(solid->get(), WM_NCHITTEST, 0, MAKELPARAM(250, 250)), HTCLIENT);
    // The low word carries the hit-test code and the high word the mouse message, as the system
    // packs them.
    EXPECT_EQ(SendMessageW(solid->get(), WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    // The click falls through the transparent window to the one below.
    EXPECT_EQ(WindowFromPoint(POINT{250, 250}), solid->get());
}

TEST(DockWindowClass, Positioning) {
    auto w = create_popup_window(dock_class_instance(), L"moved", 0);
    ASSERT_TRUE(w.ok());
    ASSERT_TRUE(show_window_at(w->get(), 30, 40, 120, 80, HWND_TOPMOST).ok());
    EXPECT_TRUE(IsWindowVisible(w->get()));
    EXPECT_TRUE(ex_style(w->get()) & WS_EX_TOPMOST);
    ASSERT_TRUE(move_resize_window(w->get(), 50, 60, 70, 90).ok());
    RECT r{};
    GetWindowRect(w->get(), &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 70);
    EXPECT_EQ(r.bottom - r.top, 90);
    HWND dead = w->get();
    w->reset();
    // A destroyed window must give an error here, unlike the attribute call below, which reports
    // nothing.
    EXPECT_FALSE(move_resize_window(dead, 0, 0, 1, 1).ok());
    // Never fails towards the caller, not even for a window that is gone.
    set_dwm_attribute(dead, kDwmWindowCornerPreference, kDwmCornerDoNotRound);
}

}  // namespace
}  // namespace vellora::windowing
