// The tray overflow of a running vellora.exe under real input: the tray button opens the popup
// of the apps kept in the tray, a left click on one starts it and closes the popup, a right click
// brings the app's menu beside the popup, Escape closes first the menu and then the popup, and an
// app dragged out of the popup onto the bar goes back onto the dock. Wine has no UI Automation,
// so the popup lists only the dock's own tray apps there.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json.hpp"
#include "dock_process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kPopupTitle[] = L"Vellora Vesk Tray Overflow";
constexpr wchar_t kMenuTitle[] = L"Vellora Vesk Context Menu";
constexpr wchar_t kFixtureClass[] = L"VelloraAppWindowFixture";
constexpr wchar_t kFixtureTitle[] = L"App Window Fixture";

// One pin on the bar and one kept in the tray.
std::string pins_with_tray_app(const std::string& on_bar, const std::string& in_tray) {
    json::Value pins = json::Value::array();
    for (const std::string& path : {on_bar, in_tray}) {
        json::Value pin = json::Value::object();
        pin.set("Id", json::Value::string(path));
        pin.set("Name", json::Value::string(path == on_bar ? "Bar" : "Tray"));
        pin.set("LaunchItem", json::Value::string(path));
        pin.set("InTray", json::Value::boolean(path == in_tray));
        pins.push_back(std::move(pin));
    }
    return json::to_compact(pins);
}

// The stored InTray flag of the pin with this id; none while the file cannot be read or lacks it.
std::optional<bool> stored_in_tray(const TempDir& dir, const std::string& id) {
    auto parsed = json::parse(dir.read("data/pins.json"));
    if (!parsed.ok() || !parsed.value().is_array()) {
        return std::nullopt;
    }
    for (const json::Value& pin : parsed.value().items()) {
        const json::Value* pin_id = pin.find("Id");
        if (pin_id != nullptr && pin_id->as_string() != nullptr && *pin_id->as_string() == id) {
            const json::Value* flag = pin.find("InTray");
            return flag != nullptr && flag->as_bool().value_or(false);
        }
    }
    return std::nullopt;
}

HWND shown_window(const wchar_t* title) {
    const HWND window = FindWindowW(nullptr, title);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

void click_at(POINT p, DWORD down, DWORD up) {
    move_to(p);
    send_mouse(down);
    std::this_thread::sleep_for(80ms);
    send_mouse(up);
    std::this_thread::sleep_for(200ms);
}

void end_process_of(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

// An unmagnified dock (hover scale 1) without the bell whose tray holds the app window fixture.
// Four frames show (Start, the settings item, the bar's pin, the recycle bin): 32 DIP each, 14
// apart, 12 from the items' edge, the items and the 237 DIP system area centred in the window.
// The system area begins 4 DIP before the items' right edge and its tray button 4 DIP into it,
// 30 DIP wide, on the bar's centre line 101 DIP below the window's top.
class TrayDock : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(FindWindowW(kFixtureClass, kFixtureTitle), nullptr) << "left over by a test";
        bar_app_ = fixture_path(L"close_app_fixture.exe");
        tray_app_ = fixture_path(L"app_window_fixture.exe");
        dir_.write("data/pins.json", pins_with_tray_app(bar_app_, tray_app_));
        dir_.write("data/dock-settings.json", R"({"iconSize":32,"hoverScale":1.0,"bottomGap":10})");
        dir_.write("data/preferences.json", R"({"ShowNotificationBell":false})");
        dock_.emplace(std::vector<std::wstring>{L"--appearance-preview", L"--data-dir",
                                                (dir_ / "data").wstring()});
        ASSERT_TRUE(dock_->started());
        window_ = dock_->wait_for_window();
        ASSERT_NE(window_, nullptr);
        std::this_thread::sleep_for(700ms);
        ASSERT_TRUE(GetWindowRect(window_, &rect_));
        ASSERT_EQ(rect_.bottom - rect_.top, 132) << "the layout below is worked out at scale 1";
        const LONG items = 24 + 46 * 4 - 14;
        content_x_ = rect_.left + ((rect_.right - rect_.left) - (items + 237)) / 2;
        items_right_ = content_x_ + items;
    }

    void TearDown() override {
        if (dock_ && window_ != nullptr) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
            EXPECT_TRUE(dock_->wait(30s).has_value());
        }
    }

    POINT tray_button() const { return POINT{items_right_ - 4 + 4 + 15, rect_.top + 101}; }
    POINT slot_centre(LONG slot) const {
        return POINT{content_x_ + 12 + 46 * slot + 16, rect_.top + 74 + 11 + 16};
    }

    // Clicks the tray button and waits for the popup; its rectangle once it has settled.
    std::optional<RECT> open_popup() {
        click_at(tray_button(), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
        if (!eventually([] { return shown_window(kPopupTitle) != nullptr; }, 50ms, 5s)) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(400ms);  // the opening slide ends
        RECT popup{};
        if (!GetWindowRect(shown_window(kPopupTitle), &popup)) {
            return std::nullopt;
        }
        return popup;
    }

    // The one row of the popup's list: the resident app, 7 DIP in, rows 38 DIP high.
    static POINT first_row(const RECT& popup) {
        return POINT{popup.left + 7 + 100, popup.top + 7 + 19};
    }

    TempDir dir_;
    std::string bar_app_;
    std::string tray_app_;
    std::optional<DockProcess> dock_;
    HWND window_ = nullptr;
    RECT rect_{};
    LONG content_x_ = 0;
    LONG items_right_ = 0;
};

TEST_F(TrayDock, TheTrayButtonOpensThePopupAndALeftClickStartsTheAppAndClosesIt) {
    const auto popup = open_popup();
    ASSERT_TRUE(popup.has_value()) << "a window titled as the tray overflow shows";
    // Its bottom-left corner stands at the tray button's left edge, 8 DIP above the bar.
    EXPECT_NEAR(popup->left, items_right_, 1);
    EXPECT_NEAR(popup->bottom, rect_.top + 74 - 8, 2);

    click_at(first_row(*popup), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    HWND app = nullptr;
    EXPECT_TRUE(
        eventually([&] { return (app = FindWindowW(kFixtureClass, kFixtureTitle)); }, 50ms, 10s))
        << "the tray app starts";
    EXPECT_TRUE(eventually([] { return shown_window(kPopupTitle) == nullptr; }, 50ms, 3s))
        << "and the popup closes";
    if (app != nullptr) {
        end_process_of(app);
    }
}

TEST_F(TrayDock, ARightClickOpensTheAppsMenuBesideThePopupAndEscapeClosesEachInTurn) {
    const auto popup = open_popup();
    ASSERT_TRUE(popup.has_value());
    click_at(first_row(*popup), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(eventually([] { return shown_window(kMenuTitle) != nullptr; }, 50ms, 5s));
    EXPECT_NE(shown_window(kPopupTitle), nullptr) << "the popup stays behind its menu";
    RECT menu{};
    ASSERT_TRUE(GetWindowRect(shown_window(kMenuTitle), &menu));
    EXPECT_TRUE(menu.left >= popup->right - 2 || menu.right <= popup->left + 2)
        << "beside the popup, not over it";

    press_key(VK_ESCAPE);
    EXPECT_TRUE(eventually([] { return shown_window(kMenuTitle) == nullptr; }, 50ms, 3s));
    EXPECT_NE(shown_window(kPopupTitle), nullptr) << "the first Escape takes only the menu";
    press_key(VK_ESCAPE);
    EXPECT_TRUE(eventually([] { return shown_window(kPopupTitle) == nullptr; }, 50ms, 3s));
    EXPECT_EQ(stored_in_tray(dir_, tray_app_), true) << "nothing was chosen";
}

TEST_F(TrayDock, AnAppDraggedOutOfThePopupOntoTheBarLeavesTheTray) {
    const auto popup = open_popup();
    ASSERT_TRUE(popup.has_value());
    const POINT from = first_row(*popup);
    // After the bar's pin: between slot 2 (the pin) and slot 3 (the recycle bin).
    const POINT to{slot_centre(2).x + 24, slot_centre(2).y};
    move_to(from);
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(100ms);
    for (int step = 1; step <= 8; ++step) {
        move_to(POINT{from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8});
    }
    send_mouse(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(eventually([&] { return stored_in_tray(dir_, tray_app_) == false; }, 50ms, 5s))
        << dir_.read("data/pins.json");
    EXPECT_TRUE(eventually([] { return shown_window(kPopupTitle) == nullptr; }, 50ms, 3s));
}

// A pin dragged onto the tray button opens the popup after a moment; released inside the popup
// it goes into the tray.
TEST_F(TrayDock, APinDraggedIntoTheOpenedPopupGoesIntoTheTray) {
    const POINT from = slot_centre(2);
    const POINT button = tray_button();
    move_to(from);
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(100ms);
    for (int step = 1; step <= 8; ++step) {
        move_to(POINT{from.x + (button.x - from.x) * step / 8, from.y});
    }
    ASSERT_TRUE(eventually([] { return shown_window(kPopupTitle) != nullptr; }, 50ms, 5s))
        << "resting on the tray button opens the popup";
    std::this_thread::sleep_for(400ms);
    RECT popup{};
    ASSERT_TRUE(GetWindowRect(shown_window(kPopupTitle), &popup));
    move_to(POINT{popup.left + 40, popup.top + 20});
    send_mouse(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(eventually([&] { return stored_in_tray(dir_, bar_app_) == true; }, 50ms, 5s))
        << dir_.read("data/pins.json");
}

}  // namespace
}  // namespace vellora::testing
