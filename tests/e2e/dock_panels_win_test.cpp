// vellora.exe opening its calendar and notifications panels from the start option of a timed
// preview run: the panel's window belongs to the dock while it runs, and the run ends normally.
// The notification listener does not exist here, so the notifications panel shows the read that
// found none.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dock_process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

struct WindowSearch {
    DWORD pid = 0;
    const wchar_t* title = nullptr;
    HWND found = nullptr;
};

BOOL CALLBACK find_titled(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 128);
    if (pid == search->pid && std::wstring(title) == search->title) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The dock's window with that title, waited for.
HWND wait_for_titled(DWORD pid, const wchar_t* title, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    WindowSearch search{pid, title};
    while (std::chrono::steady_clock::now() < end) {
        EnumWindows(find_titled, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            return search.found;
        }
        std::this_thread::sleep_for(20ms);
    }
    return nullptr;
}

TEST(DockPanels, CalendarAndNotificationsOpenFromTheStartOption) {
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> panels{
        {L"calendar", L"Vellora Vesk Calendar"},
        {L"notifications", L"Vellora Vesk Notifications"},
    };
    for (const auto& [popup, title] : panels) {
        TempDir dir;
        DockProcess dock({L"--appearance-preview", L"--data-dir", (dir / "data").wstring(),
                          L"--seconds", L"3", L"--popup", popup});
        ASSERT_TRUE(dock.started());
        const HWND panel = wait_for_titled(dock.pid(), title, 2500ms);
        EXPECT_NE(panel, nullptr) << std::string(title, title + wcslen(title));
        if (panel != nullptr) {
            RECT r{};
            GetWindowRect(panel, &r);
            EXPECT_GT(r.right - r.left, 0);
            EXPECT_GT(r.bottom - r.top, 0);
        }
        const auto status = dock.wait();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0u);
    }
}

}  // namespace
}  // namespace vellora::testing
