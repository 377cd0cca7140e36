#include <windows.h>

#include "app_runtime/runtime_window_win.hpp"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app_runtime/instance_rules.hpp"
#include "fixtures/probe_logo_png.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::app_runtime {
namespace {

using windowing::kDockWindowClass;

// The shared class, registered by this test program once (later calls find it there).
HINSTANCE register_shared_class() {
    (void)windowing::register_dock_window_class();
    return GetModuleHandleW(nullptr);
}

NOTIFYICONDATAW icon_data(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = kTrayIconId;
    return data;
}

// NIM_MODIFY succeeds only for an icon the shell knows.
bool tray_icon_exists(HWND window) {
    NOTIFYICONDATAW data = icon_data(window);
    data.uFlags = NIF_TIP;
    wcscpy(data.szTip, L"Vellora · 桌面美化");
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

struct MenuRowSeen {
    UINT id = 0;
    bool separator = false;
    bool checked = false;
    std::wstring text;
};

std::vector<MenuRowSeen> read_menu(HMENU menu) {
    std::vector<MenuRowSeen> rows;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 63;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            continue;
        }
        rows.push_back(
            {info.wID, (info.fType & MFT_SEPARATOR) != 0, (info.fState & MFS_CHECKED) != 0, text});
    }
    return rows;
}

TEST(RuntimeWindow, HiddenWindowWithIconAndTrayIcon) {
    ManualClock clock;
    const Instant t0 = clock.now();
    auto created = create_runtime_window(register_shared_class(), testing::kProbeLogoPng, clock);
    ASSERT_TRUE(created.ok()) << created.error().text();
    RuntimeWindow& runtime = *created;
    HWND window = runtime.window.get();

    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    EXPECT_STREQ(text, L"Vellora Vesk Runtime");
    GetClassNameW(window, text, 64);
    EXPECT_STREQ(text, kDockWindowClass);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_VISIBLE);
    EXPECT_EQ(ex_style & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW),
              WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    EXPECT_EQ(FindWindowW(nullptr, L"Vellora Vesk Runtime"), window);

    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(runtime.icon.get(), &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 32);
    EXPECT_EQ(bitmap.bmHeight, info.hbmColor ? 32 : 64);
    EXPECT_TRUE(info.fIcon);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    EXPECT_NE(runtime.taskbar_created_message, 0u);
    EXPECT_EQ(runtime.taskbar_created_message, RegisterWindowMessageW(L"TaskbarCreated"));

    // Wine's shell keeps a notification area, so the add succeeds as on Windows.
    EXPECT_TRUE(runtime.tray.added);
    EXPECT_TRUE(tray_icon_exists(window));
    EXPECT_EQ(runtime.tray.next_retry, t0 + kTrayRetryInterval);

    remove_tray_icon(runtime);
    EXPECT_FALSE(runtime.tray.added);
    EXPECT_FALSE(tray_icon_exists(window));
    remove_tray_icon(runtime);  // nothing left to remove

    // A missing icon comes back on the retry cadence, not before.
    retry_tray_icon(runtime, t0 + std::chrono::milliseconds(1999));
    EXPECT_FALSE(tray_icon_exists(window));
    retry_tray_icon(runtime, t0 + kTrayRetryInterval);
    EXPECT_TRUE(runtime.tray.added);
    EXPECT_TRUE(tray_icon_exists(window));

    // Explorer restarted: the shell forgot the icon and announces a new taskbar.
    NOTIFYICONDATAW forget = icon_data(window);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &forget));
    EXPECT_FALSE(on_taskbar_created(runtime, 0));
    EXPECT_FALSE(on_taskbar_created(runtime, runtime.taskbar_created_message + 1));
    EXPECT_FALSE(tray_icon_exists(window));
    EXPECT_TRUE(on_taskbar_created(runtime, runtime.taskbar_created_message));
    EXPECT_TRUE(runtime.tray.added);
    EXPECT_TRUE(tray_icon_exists(window));

    // Moving keeps one owner; dropping it takes the tray icon and the window away.
    RuntimeWindow moved = std::move(runtime);
    EXPECT_EQ(runtime.window.get(), nullptr);
    EXPECT_FALSE(runtime.tray_icon);
    created = Error(kEFail);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(tray_icon_exists(window));
    { RuntimeWindow dropped = std::move(moved); }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(tray_icon_exists(window));
}

TEST(RuntimeWindow, CreationFailuresLeaveNothingBehind) {
    HINSTANCE instance = register_shared_class();
    const std::uint8_t not_png[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    auto bad = create_runtime_window(instance, not_png);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(FindWindowW(nullptr, L"Vellora Vesk Runtime"), nullptr);

    auto empty = create_runtime_window(instance, {});
    EXPECT_FALSE(empty.ok());
    EXPECT_EQ(FindWindowW(nullptr, L"Vellora Vesk Runtime"), nullptr);

    // Without the shared class there is no window to create.
    ASSERT_TRUE(UnregisterClassW(kDockWindowClass, instance));
    auto no_class = create_runtime_window(instance, testing::kProbeLogoPng);
    ASSERT_FALSE(no_class.ok());
    // The last Win32 error as an HRESULT (Windows and Wine name the missing class differently).
    EXPECT_EQ(static_cast<std::uint32_t>(no_class.error().hresult()) & 0xFFFF0000u, 0x80070000u);
    register_shared_class();
}

// What the timer saw of the open menu, and which keys it then pressed.
struct MenuVisit {
    std::vector<MenuRowSeen> rows;
    std::vector<WPARAM> keys;
    bool seen = false;
};
MenuVisit* g_visit = nullptr;

void CALLBACK inspect_menu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !g_visit) {
        return;
    }
    KillTimer(nullptr, timer);
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    g_visit->rows = read_menu(menu);
    g_visit->seen = true;
    if (g_visit->keys.empty()) {
        EndMenu();
        return;
    }
    for (WPARAM key : g_visit->keys) {
        PostMessageW(popup, WM_KEYDOWN, key, 0);
    }
}

UINT run_tray_menu(RuntimeWindow& runtime, bool dock_enabled, MenuVisit& visit) {
    g_visit = &visit;
    SetTimer(nullptr, 0, 20, inspect_menu);
    const UINT chosen = show_tray_menu(runtime, dock_enabled);
    g_visit = nullptr;
    return chosen;
}

TEST(RuntimeWindow, TrayMenuRowsAndChoice) {
    auto created = create_runtime_window(register_shared_class(), testing::kProbeLogoPng);
    ASSERT_TRUE(created.ok()) << created.error().text();

    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        MenuVisit visit;
        EXPECT_EQ(run_tray_menu(*created, enabled, visit), 0u);  // dismissed
        ASSERT_TRUE(visit.seen);
        ASSERT_EQ(visit.rows.size(), 4u);
        EXPECT_EQ(visit.rows[0].id, 1u);
        EXPECT_EQ(visit.rows[0].text, L"打开 Vellora");
        EXPECT_FALSE(visit.rows[0].checked);
        EXPECT_EQ(visit.rows[1].id, 2u);
        EXPECT_EQ(visit.rows[1].text, L"启用 Dock");
        EXPECT_EQ(visit.rows[1].checked, enabled);
        EXPECT_TRUE(visit.rows[2].separator);
        EXPECT_EQ(visit.rows[3].id, 4u);
        EXPECT_EQ(visit.rows[3].text, L"退出 Vellora");
    }

    // Up from nothing selected lands on the last row: quit.
    MenuVisit quit;
    quit.keys = {VK_UP, VK_RETURN};
    EXPECT_EQ(run_tray_menu(*created, true, quit), 4u);
    MenuVisit open;
    open.keys = {VK_DOWN, VK_RETURN};
    EXPECT_EQ(run_tray_menu(*created, true, open), 1u);

    // The menu leaves WM_NULL behind for the runtime window, as the shell asks.
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, created->window.get(), WM_NULL, WM_NULL, PM_REMOVE));
}

}  // namespace
}  // namespace vellora::app_runtime
