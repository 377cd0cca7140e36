/*
 * Checks the helpers that activate a window, ask for a repaint, and cloak a window and undo it.
 * The windows come from a plain activatable class, whose procedure can be told to refuse one style
 * bit, and from a helper process for the cross-process case. Cloaking returns a record of the old
 * style and layered attributes, and uncloaking works from that record alone, so the tests compare
 * the style before, during and after. Activation tests first put another window in front where
 * they need to see the foreground move.
 */
#include "windowing/window_helpers_win.hpp"

#include <gtest/gtest.h>

#include <string>

#include "testing/eventually.hpp"
#include "windowing/test_window_class_win.hpp"
#include "windowing/window_cloak_win.hpp"

namespace vellora::windowing {
namespace {

using testing::ex_style;
using testing::pump_messages;

// An ordinary, activatable top-level window (the dock class never takes activation).
LRESULT CALLBACK plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // WM_STYLECHANGING arrives before the new style is applied and lets the window edit it. With
    // the property set, WS_EX_TRANSPARENT is dropped, so SetWindowLongPtr can appear to work while
    // the bit never sticks.
    if (m == WM_STYLECHANGING && wp == static_cast<WPARAM>(GWL_EXSTYLE) &&
        GetPropW(w, L"refuse-transparent")) {
        reinterpret_cast<STYLESTRUCT*>(lp)->styleNew &= ~static_cast<DWORD>(WS_EX_TRANSPARENT);
    }
    return DefWindowProcW(w, m, wp, lp);
}

const wchar_t* plain_class() {
    // The static initialiser registers the class on the first call only; later calls just return
    // the name.
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = plain_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VelloraTestPlainWindow";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&wc);
        return L"VelloraTestPlainWindow";
    }();
    return name;
}

// For a WS_POPUP window the parent argument sets the owner, not a parent. WS_VISIBLE is missing,
// so the window stays hidden until a test shows it.
UniqueWindow plain_window(const wchar_t* title, DWORD ex_style = 0, HWND owner = nullptr) {
    return UniqueWindow(CreateWindowExW(ex_style, plain_class(), title, WS_POPUP | WS_BORDER, 100,
                                        100, 300, 200, owner, nullptr, GetModuleHandleW(nullptr),
                                        nullptr));
}

TEST(ActivateWindow, InvisibleWindowFailsUntouched) {
    UniqueWindow w = plain_window(L"hidden");
    ASSERT_TRUE(w);
    // Activation must refuse a hidden window and must not show it as a side effect.
    EXPECT_FALSE(activate_window(w.get()));
    EXPECT_FALSE(IsWindowVisible(w.get()));
    EXPECT_NE(GetForegroundWindow(), w.get());
}

TEST(ActivateWindow, RestoresMinimisedAndBringsToFront) {
    UniqueWindow other = plain_window(L"other");
    UniqueWindow w = plain_window(L"target");
    ShowWindow(other.get(), SW_SHOW);
    // Minimised without being activated, so the call under test has to both restore it and bring
    // it forward.
    ShowWindow(w.get(), SW_SHOWMINNOACTIVE);
    pump_messages();
    ASSERT_TRUE(IsIconic(w.get()));
    EXPECT_TRUE(activate_window(w.get()));
    pump_messages();
    EXPECT_FALSE(IsIconic(w.get()));
    EXPECT_EQ(GetForegroundWindow(), w.get());
}

TEST(ActivateWindow, DisabledWindowHandsOverToItsPopup) {
    UniqueWindow owner = plain_window(L"owner");
    ShowWindow(owner.get(), SW_SHOW);
    UniqueWindow dialog = plain_window(L"dialog", 0, owner.get());
    ShowWindow(dialog.get(), SW_SHOW);
    UniqueWindow elsewhere = plain_window(L"elsewhere");
    ShowWindow(elsewhere.get(), SW_SHOW);
    SetForegroundWindow(elsewhere.get());
    // Make the dialog the owner's last active popup, then disable the owner as a modal would.
    SetActiveWindow(dialog.get());
    // With the foreground elsewhere again, a dialog found in front later can only have been put
    // there by activate_window. GetLastActivePopup still names the dialog, because that is
    // remembered per owner.
    SetForegroundWindow(elsewhere.get());
    EnableWindow(owner.get(), FALSE);
    pump_messages();
    ASSERT_EQ(GetLastActivePopup(owner.get()), dialog.get());
    EXPECT_TRUE(activate_window(owner.get()));
    EXPECT_EQ(GetForegroundWindow(), dialog.get());

    // With the popup hidden, the window itself is the target.
    ShowWindow(dialog.get(), SW_HIDE);
    SetForegroundWindow(elsewhere.get());
    pump_messages();
    // The result is ignored because the owner is still disabled; what matters is that the hidden
    // dialog is not brought up.
    activate_window(owner.get());
    EXPECT_NE(GetForegroundWindow(), dialog.get());
}

TEST(RequestRepaint, OnlyWhileNoneIsPending) {
    UniqueWindow w = plain_window(L"painted");
    ShowWindow(w.get(), SW_SHOWNOACTIVATE);
    // Paints at once and so clears the update region left by showing the window; the check below
    // then sees only the requested repaint.
    UpdateWindow(w.get());
    bool pending = false;
    request_repaint(w.get(), pending);
    EXPECT_TRUE(pending);
    EXPECT_TRUE(GetUpdateRect(w.get(), nullptr, FALSE));
    // Empties the update region but leaves the flag true, so a repaint request that ignored the
    // flag would show up in the next check.
    ValidateRect(w.get(), nullptr);
    request_repaint(w.get(), pending);  // still marked pending: no second request
    EXPECT_FALSE(GetUpdateRect(w.get(), nullptr, FALSE));
    HWND dead = w.get();
    w.reset();
    pending = false;
    // The flag must stay false when the request fails. Left true, it would block later requests
    // while no paint message is coming to clear it.
    request_repaint(dead, pending);
    EXPECT_FALSE(pending);
}

TEST(WindowCloak, CloakAndUndoRestoreTheStyle) {
    UniqueWindow w = plain_window(L"cloaked", WS_EX_APPWINDOW);
    ShowWindow(w.get(), SW_SHOWNOACTIVATE);
    const LONG_PTR before = ex_style(w.get());
    // The second argument asks for WS_EX_NOACTIVATE as well, which is why three bits are added
    // here and none in the next test.
    const auto cloak = cloak_window(w.get(), true);
    ASSERT_TRUE(cloak.has_value());
    EXPECT_EQ(cloak->window, w.get());
    EXPECT_EQ(cloak->process_id, GetCurrentProcessId());
    // The window was not layered before, so there are no attributes to put back; undoing only has
    // to restore the style.
    EXPECT_FALSE(cloak->had_layered_attributes);
    EXPECT_EQ(cloak->old_ex_style, before);
    EXPECT_EQ(cloak->added_bits, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    const LONG_PTR during = ex_style(w.get());
    EXPECT_EQ(during & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE),
              WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    BYTE alpha = 255;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(w.get(), nullptr, &alpha, &flags));
    // Alpha 0 makes the window invisible while it still counts as shown to IsWindowVisible.
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));

    uncloak_window(*cloak);
    EXPECT_EQ(ex_style(w.get()), before);
}

TEST(WindowCloak, LayeredWindowGetsItsAttributesBack) {
    UniqueWindow w = plain_window(L"layered", WS_EX_LAYERED | WS_EX_TRANSPARENT);
    // Cloaking overwrites the alpha, so a window that is already layered needs its alpha, colour
    // key and flags saved first. Unusual values make a lost one easy to spot.
    ASSERT_TRUE(SetLayeredWindowAttributes(w.get(), RGB(1, 2, 3), 200, LWA_ALPHA | LWA_COLORKEY));
    ShowWindow(w.get(), SW_SHOWNOACTIVATE);
    const LONG_PTR before = ex_style(w.get());
    const auto cloak = cloak_window(w.get(), false);
    ASSERT_TRUE(cloak.has_value());
    EXPECT_TRUE(cloak->had_layered_attributes);
    EXPECT_EQ(cloak->alpha, 200);
    EXPECT_EQ(cloak->color_key, RGB(1, 2, 3));
    EXPECT_EQ(cloak->added_bits, 0);  // it had both bits, and no-activate was not asked for
    uncloak_window(*cloak);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(w.get(), &key, &alpha, &flags));
    EXPECT_EQ(alpha, 200);
    EXPECT_EQ(key, RGB(1, 2, 3));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA | LWA_COLORKEY));
    EXPECT_EQ(ex_style(w.get()), before);
}

TEST(WindowCloak, StyleThatDoesNotStickIsRolledBack) {
    UniqueWindow w = plain_window(L"stubborn");
    // The value only has to be non-null, since the window procedure tests whether the property
    // exists.
    SetPropW(w.get(), L"refuse-transparent", reinterpret_cast<HANDLE>(1));
    const LONG_PTR before = ex_style(w.get());
    // Cloaking has to read the style back to notice the refused bit. It then undoes the bits that
    // did stick, so the window is not left half cloaked.
    EXPECT_FALSE(cloak_window(w.get(), true).has_value());
    EXPECT_EQ(ex_style(w.get()), before);
    // Win32 expects a window's properties to be removed before the window is destroyed.
    RemovePropW(w.get(), L"refuse-transparent");
}

TEST(WindowCloak, UncloakLeavesOtherProcessesAndDeadHandlesAlone) {
    UniqueWindow w = plain_window(L"reused");
    auto cloak = cloak_window(w.get(), false);
    ASSERT_TRUE(cloak.has_value());
    const LONG_PTR cloaked = ex_style(w.get());
    // The handle now seems to belong to another process: nothing is touched.
    WindowCloak foreign = *cloak;
    // Any id other than the recorded one will do. Window handles are reused by the system, so the
    // process id in the record guards against changing a stranger's window.
    foreign.process_id = cloak->process_id + 4;
    uncloak_window(foreign);
    EXPECT_EQ(ex_style(w.get()), cloaked);
    uncloak_window(*cloak);
    EXPECT_EQ(ex_style(w.get()) & (WS_EX_LAYERED | WS_EX_TRANSPARENT), 0);

    HWND dead = w.get();
    w.reset();
    EXPECT_FALSE(cloak_window(dead, false).has_value());
    uncloak_window(*cloak);  // the window is gone: nothing happens
}

// A window of another process, started from the cloak_target fixture next to this program.
class ForeignWindow {
  public:
    // Starts the helper and waits for its window. On failure window_ stays null, which the test
    // must check before using it.
    explicit ForeignWindow(const wchar_t* title) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring exe(self);
        // Swaps the file name and keeps the folder: C:\t\tests.exe gives C:\t\cloak_target.exe.
        // Without a separator npos + 1 wraps to 0, and the bare name is left.
        exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"cloak_target.exe";
        // The program path is repeated as the first argument, and the quotes keep a title with
        // spaces in one piece. CreateProcessW may write into this buffer, so it must be a
        // modifiable string.
        std::wstring command = L"\"" + exe + L"\" \"" + title + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &si, &process_)) {
            return;
        }
        CloseHandle(process_.hThread);
        // Waits for the process to finish starting up, but that does not promise the window exists
        // yet, hence the repeated search below.
        WaitForInputIdle(process_.hProcess, 10000);
        vellora::testing::eventually(
            [&] { return (window_ = FindWindowW(L"VelloraCloakTarget", title)) != nullptr; },
            std::chrono::milliseconds(50));
    }
    // Asks the window to close and ends the process by force only after 10 seconds, so a stuck
    // helper does not outlive the test. After close_and_wait the process has normally ended and
    // the wait returns at once.
    ~ForeignWindow() {
        if (process_.hProcess) {
            if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) {
                TerminateProcess(process_.hProcess, 1);
            }
            CloseHandle(process_.hProcess);
        }
    }
    HWND window() const { return window_; }
    DWORD process_id() const { return process_.dwProcessId; }
    // Waits for the whole process to end, after which its windows are gone too. The process handle
    // stays open for the destructor to close.
    void close_and_wait() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        WaitForSingleObject(process_.hProcess, 10000);
    }

  private:
    // Zeroed, so a null hProcess tells the destructor that no process was started.
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

TEST(WindowCloak, WindowOfAnotherProcess) {
    ForeignWindow foreign(L"Vellora cloak target");
    ASSERT_NE(foreign.window(), nullptr);
    HWND w = foreign.window();
    const LONG_PTR before = ex_style(w);
    const auto cloak = cloak_window(w, true);
    ASSERT_TRUE(cloak.has_value());
    // The record must hold the id of the window's owner, not of the caller, or the undo below
    // would take the window for a stranger's and leave it cloaked.
    EXPECT_EQ(cloak->process_id, foreign.process_id());
    EXPECT_EQ(ex_style(w) & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE),
              WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    uncloak_window(*cloak);
    EXPECT_EQ(ex_style(w), before);

    // Once the window is gone, a late uncloak touches nothing.
    const auto again = cloak_window(w, false);
    ASSERT_TRUE(again.has_value());
    foreign.close_and_wait();
    EXPECT_FALSE(IsWindow(w));
    uncloak_window(*again);
}

}  // namespace
}  // namespace vellora::windowing
