/*
 * Runs the app bar code against the real shell, using hidden popup windows as docks. Registration
 * is checked from outside by shell_knows, so the tests compare the record's own flag with what the
 * shell holds. Each state lives in an inner scope that ends before its window is destroyed, which
 * lets the destructor's effect be probed on a live window.
 */
#include <windows.h>

#include "app_runtime/appbar_win.hpp"

#include <gtest/gtest.h>
#include <shellapi.h>

namespace vellora::app_runtime {
namespace {

HWND make_dock_window() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelloraAppBarTestDock";
    // The result is ignored because a later call in the same process finds the class registered
    // already, and creation by name still works.
    RegisterClassW(&wc);
    return CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"dock", WS_POPUP, 0, 0, 1, 1,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

// ABM_NEW succeeds only for a window the shell does not know yet; a successful probe is undone.
bool shell_knows(HWND window, UINT callback) {
    APPBARDATA data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uCallbackMessage = callback;
    // An accepted ABM_NEW means the window was unknown; removing it again leaves the next real
    // registration free to succeed.
    if (SHAppBarMessage(ABM_NEW, &data)) {
        SHAppBarMessage(ABM_REMOVE, &data);
        return false;
    }
    return true;
}

TEST(AppBar, RegistersReservesAndRemoves) {
    HWND dock = make_dock_window();
    ASSERT_NE(dock, nullptr);
    const PixelRect monitor{0, 0, 1920, 1080};
    {
        AppBarState state = new_appbar_state(dock);
        // RegisterWindowMessageW gives the same number for the same text throughout a session, so
        // the test can ask for it independently.
        EXPECT_EQ(state.record.callback_message, RegisterWindowMessageW(L"Vellora.Vesk.AppBar"));
        EXPECT_NE(state.record.callback_message, 0u);
        EXPECT_FALSE(state.record.registered);
        EXPECT_FALSE(shell_knows(dock, state.record.callback_message));

        const auto rect = update_appbar(state, monitor, 96);
        ASSERT_TRUE(rect.has_value());
        EXPECT_TRUE(state.record.registered);
        EXPECT_TRUE(shell_knows(dock, state.record.callback_message));
        EXPECT_EQ(rect->bottom, 1080);
        // The strip is 96 high at the monitor's bottom edge: 1080 - 96 = 984.
        EXPECT_EQ(rect->top, 984);
        // Repeating the request must give the same rectangle.
        EXPECT_EQ(update_appbar(state, monitor, 96), rect);

        const auto taller = update_appbar(state, monitor, 130);
        ASSERT_TRUE(taller.has_value());
        // 1080 - 130 = 950, so the existing registration takes the new height.
        EXPECT_EQ(taller->top, 950);

        remove_appbar(state);
        EXPECT_FALSE(state.record.registered);
        EXPECT_FALSE(shell_knows(dock, state.record.callback_message));

        // Reserving again registers again.
        EXPECT_TRUE(update_appbar(state, monitor, 96).has_value());
        EXPECT_TRUE(shell_knows(dock, state.record.callback_message));
    }
    // A state dropped while registered takes its registration with it.
    EXPECT_FALSE(shell_knows(dock, RegisterWindowMessageW(L"Vellora.Vesk.AppBar")));
    DestroyWindow(dock);
}

TEST(AppBar, MovesKeepOneRegistration) {
    HWND first = make_dock_window();
    HWND second = make_dock_window();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const PixelRect monitor{0, 0, 1920, 1080};
    const UINT callback = RegisterWindowMessageW(L"Vellora.Vesk.AppBar");
    {
        AppBarState held = new_appbar_state(first);
        ASSERT_TRUE(update_appbar(held, monitor, 96).has_value());
        {
            // From here only moved may end the registration of first.
            AppBarState moved = std::move(held);
            // Dropping the state moved from must leave the registration alone.
            held = AppBarState();
            EXPECT_TRUE(shell_knows(first, callback));

            AppBarState other = new_appbar_state(second);
            ASSERT_TRUE(update_appbar(other, monitor, 96).has_value());
            // Assignment has to end the registration moved held before taking over the one for
            // second, otherwise first would stay known to the shell with no owner.
            moved = std::move(other);
            EXPECT_FALSE(shell_knows(first, callback)) << "the replaced registration ends";
            EXPECT_TRUE(shell_knows(second, callback));
        }
        EXPECT_FALSE(shell_knows(second, callback)) << "the last owner ends its registration";
    }
    DestroyWindow(first);
    DestroyWindow(second);
}

}  // namespace
}  // namespace vellora::app_runtime
