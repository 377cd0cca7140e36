// vellora.exe opening its settings window from the command line: the window shows on the asked
// page (the Lighting page only while lighting is on), the run report describes it, and closing
// it from outside takes it away while the dock runs on.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json.hpp"
#include "dock_process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

struct Search {
    DWORD pid = 0;
    HWND found = nullptr;
};

BOOL CALLBACK find_settings(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (pid == search->pid && std::wstring(name) == L"VelloraNativeMainWindow") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND settings_window_of(DWORD pid) {
    Search search{pid};
    EnumWindows(find_settings, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND wait_for_settings_window(DWORD pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (HWND w = settings_window_of(pid)) {
            return w;
        }
        std::this_thread::sleep_for(20ms);
    }
    return nullptr;
}

std::vector<std::wstring> args(const TempDir& dir, const wchar_t* page, int seconds) {
    return {L"--native-app",
            L"--data-dir",
            (dir / "data").wstring(),
            L"--window",
            page,
            L"--seconds",
            std::to_wstring(seconds),
            L"--report",
            (dir / "report.json").wstring()};
}

json::Value report_of(const TempDir& dir) {
    auto parsed = json::parse(dir.read("report.json"));
    EXPECT_TRUE(parsed.ok()) << dir.read("report.json");
    return parsed.ok() ? std::move(parsed).value() : json::Value::object();
}

std::string text_at(const json::Value& object, const char* key) {
    const json::Value* v = object.find(key);
    return v != nullptr && v->as_string() != nullptr ? *v->as_string() : "?";
}

TEST(SettingsWindow, OpensOnTheAskedPageAndTheReportDescribesIt) {
    struct Case {
        const wchar_t* page;
        bool lighting;
        const char* feature;
    };
    const std::vector<Case> cases{
        {L"home", false, "Home"},        {L"dock", false, "Dock"}, {L"widgets", false, "Widgets"},
        {L"lighting", false, "Home"},  // lighting is off: the window opens on Home
        {L"lighting", true, "Lighting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        TempDir dir;
        if (c.lighting) {
            dir.write("data/preferences.json", R"({"LightingEnabled":true})");
        }
        DockProcess dock(args(dir, c.page, 1));
        ASSERT_TRUE(dock.started());
        const HWND window = wait_for_settings_window(dock.pid(), 10s);
        ASSERT_NE(window, nullptr);
        wchar_t title[32] = {};
        GetWindowTextW(window, title, 32);
        EXPECT_EQ(std::wstring(title), L"Vellora");
        RECT r{};
        GetWindowRect(window, &r);
        EXPECT_GT(r.right - r.left, 0);
        EXPECT_GT(r.bottom - r.top, 0);

        const auto status = dock.wait();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0u);
        const json::Value report = report_of(dir);
        const json::Value* w = report.find("window");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->is_object()) << dir.read("report.json");
        EXPECT_EQ(text_at(*w, "feature"), c.feature);
        EXPECT_EQ(text_at(*w, "section"), "General");
        const json::Value* enabled = w->find("dock_enabled");
        EXPECT_TRUE(enabled != nullptr && enabled->as_bool() == true);
    }
}

TEST(SettingsWindow, ClosingItFromOutsideTakesItAwayAndTheDockRunsOn) {
    TempDir dir;
    DockProcess dock(args(dir, L"dock", 4));
    ASSERT_TRUE(dock.started());
    const HWND window = wait_for_settings_window(dock.pid(), 10s);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (IsWindow(window) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(IsWindow(window)) << "the dock applies the close";
    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u);
    const json::Value* w = report_of(dir).find("window");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->is_null());
}

// A key as the window's queue gets it; the dock's loop hands it to the window's handler. The
// pause lets the window paint, so the next key walks the targets that paint recorded.
void post_key(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    std::this_thread::sleep_for(300ms);
}

TEST(SettingsWindow, APinRemovedWithTheKeyboardLeavesThePinsFile) {
    TempDir dir;
    const std::string kept = "C:\\windows\\regedit.exe";
    dir.write("data/pins.json", pins_file({"C:\\windows\\notepad.exe", kept}));
    DockProcess dock(args(dir, L"dock", 10));
    ASSERT_TRUE(dock.started());
    const HWND window = wait_for_settings_window(dock.pid(), 10s);
    ASSERT_NE(window, nullptr);
    // Keys walk the targets of the last paint: the first one must have happened.
    std::this_thread::sleep_for(1s);
    // The sidebar's fourth row opens the Pins section, which starts the focus afresh; past the
    // five rows, the quit row, the three window buttons, the page's dock switch and the three
    // category chips lies the first pin; selected, its remove badge follows it.
    for (int i = 0; i < 4; ++i) {
        post_key(window, VK_TAB);
    }
    post_key(window, VK_RETURN);
    for (int i = 0; i < 14; ++i) {
        post_key(window, VK_TAB);
    }
    post_key(window, VK_RETURN);
    post_key(window, VK_TAB);
    post_key(window, VK_RETURN);

    const auto end = std::chrono::steady_clock::now() + 5s;
    std::optional<std::vector<std::string>> ids;
    while (std::chrono::steady_clock::now() < end) {
        ids = pin_ids(dir);
        if (ids && ids->size() == 1) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(*ids, std::vector<std::string>{kept});
    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u);
    const json::Value* w = report_of(dir).find("window");
    ASSERT_TRUE(w != nullptr && w->is_object());
    EXPECT_EQ(text_at(*w, "section"), "Pins");
}

}  // namespace
}  // namespace vellora::testing
