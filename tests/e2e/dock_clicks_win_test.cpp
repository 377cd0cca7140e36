// Using the dock as a user does, through real input on a running vellora.exe: a click on a
// pinned program starts it and the next clicks bring its window back and forth, a program with
// two windows offers the window chooser, and a pin is taken off through its menu with the keys.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dock_process_win.hpp"
#include "process_win.hpp"
#include "testing/child_process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kFixtureClass[] = L"VelloraAppWindowFixture";
constexpr wchar_t kFixtureTitle[] = L"App Window Fixture";

// A dock on a data folder with the given pins, unmagnified (hover scale 1), so the icons stand
// where the rest layout puts them: frames of 32 DIP, 14 apart, 12 from the items' edge, the
// items and the 237 DIP system area centred in the window.
class ClickableDock {
  public:
    ClickableDock(TempDir& dir, const std::vector<std::string>& pins,
                  std::vector<std::wstring> extra = {})
        : dock_(arguments(dir, std::move(extra))), frames_(pins.size() + 3) {}

    static std::vector<std::wstring> arguments(TempDir& dir, std::vector<std::wstring> extra) {
        std::vector<std::wstring> args{L"--appearance-preview", L"--data-dir",
                                       (dir / "data").wstring(), L"--report",
                                       (dir / "report.json").wstring()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    DockProcess& process() { return dock_; }

    // The screen point at the centre of a slot's icon (slot 0 is the Start button).
    POINT slot_centre(std::size_t slot) const {
        RECT rect{};
        GetWindowRect(window_, &rect);
        const LONG items = static_cast<LONG>(24 + 46 * frames_ - 14);
        const LONG content_x = rect.left + ((rect.right - rect.left) - (items + 237)) / 2;
        return POINT{content_x + 12 + 46 * static_cast<LONG>(slot) + 16, rect.top + 74 + 11 + 16};
    }

    bool show() {
        window_ = dock_.wait_for_window();
        if (window_ == nullptr) {
            return false;
        }
        std::this_thread::sleep_for(700ms);
        RECT rect{};
        return GetWindowRect(window_, &rect) && rect.bottom - rect.top == 132;
    }

    void click(std::size_t slot) {
        move_to(slot_centre(slot));
        send_mouse(MOUSEEVENTF_LEFTDOWN);
        std::this_thread::sleep_for(80ms);
        send_mouse(MOUSEEVENTF_LEFTUP);
        std::this_thread::sleep_for(300ms);
    }

    void close() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        EXPECT_TRUE(dock_.wait(30s).has_value());
    }

  private:
    DockProcess dock_;
    std::size_t frames_;
    HWND window_ = nullptr;
};

void end_process_of(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

bool in_front(HWND window) {
    return GetForegroundWindow() == window && !IsIconic(window);
}

// The first click starts the pinned program; once the dock has its window, each click toggles
// it: a window in front is minimised, any other is brought to the front.
TEST(DockClicks, AClickStartsAPinnedProgramAndTheNextOnesToggleItsWindow) {
    ASSERT_EQ(FindWindowW(kFixtureClass, kFixtureTitle), nullptr) << "left over by another test";
    TempDir dir;
    dir.write("data/pins.json", pins_file({fixture_path(L"app_window_fixture.exe")}));
    dir.write("data/dock-settings.json", R"({"iconSize":32,"hoverScale":1.0,"bottomGap":10})");
    ClickableDock dock(dir, {fixture_path(L"app_window_fixture.exe")});
    ASSERT_TRUE(dock.process().started());
    ASSERT_TRUE(dock.show());

    dock.click(2);
    HWND app = nullptr;
    ASSERT_TRUE(
        eventually([&] { return (app = FindWindowW(kFixtureClass, kFixtureTitle)); }, 50ms, 20s))
        << "the click started the pinned program";
    std::this_thread::sleep_for(1500ms);  // the dock's scans give the window to its item

    for (int click = 0; click < 2; ++click) {
        const bool was_in_front = in_front(app);
        dock.click(2);
        const bool toggled = eventually(
            [&] { return was_in_front ? IsIconic(app) != FALSE : in_front(app); }, 50ms, 3s);
        EXPECT_TRUE(toggled) << "click " << click + 2 << (was_in_front ? " minimises" : " raises");
        std::this_thread::sleep_for(1200ms);
    }
    end_process_of(app);
    dock.close();
}

// A program with two visible windows offers the window chooser on a click.
TEST(DockClicks, AProgramWithTwoWindowsOpensTheWindowChooser) {
    ChildProcess one(test_bin_folder() / "app_window_fixture.exe",
                     L"--title \"Chooser One\" --limit-ms 40000", L"Vellora.ChooserOne");
    ChildProcess two(test_bin_folder() / "app_window_fixture.exe",
                     L"--title \"Chooser Two\" --limit-ms 40000", L"Vellora.ChooserTwo");
    ASSERT_TRUE(one.started());
    ASSERT_TRUE(two.started());
    TempDir dir;
    const std::string fixture = fixture_path(L"app_window_fixture.exe");
    dir.write("data/pins.json", pins_file({fixture}));
    dir.write("data/dock-settings.json", R"({"iconSize":32,"hoverScale":1.0,"bottomGap":10})");
    ClickableDock dock(dir, {fixture});
    ASSERT_TRUE(dock.process().started());
    ASSERT_TRUE(dock.show());
    std::this_thread::sleep_for(1200ms);

    dock.click(2);
    const auto preview_shown = [&] {
        HWND found = nullptr;
        while ((found = FindWindowExW(nullptr, found, nullptr, L"Vellora Vesk preview")) !=
               nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(found, &pid);
            if (pid == dock.process().pid() && IsWindowVisible(found)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(eventually(preview_shown, 50ms, 5s)) << "the window chooser shows both windows";
    dock.close();
}

// The pin's own menu, opened at start and worked with the keys (Down to its third row, Return),
// takes the pin off the dock and out of "pins.json".
TEST(DockClicks, APinIsRemovedThroughItsMenuWithTheKeys) {
    TempDir dir;
    const std::string kept = fixture_path(L"close_app_fixture.exe");
    const std::string removed = fixture_path(L"desktop_probe.exe");
    dir.write("data/pins.json", pins_file({kept, removed}));
    ClickableDock dock(dir, {kept, removed},
                       {L"--popup", L"app:" + std::wstring(removed.begin(), removed.end())});
    ASSERT_TRUE(dock.process().started());
    ASSERT_TRUE(dock.show());
    SetCursorPos(0, 0);  // no row hovered by the mouse
    ASSERT_TRUE(eventually(
        [] { return FindWindowW(nullptr, L"Vellora Vesk Context Menu") != nullptr; }, 50ms, 5s));
    std::this_thread::sleep_for(400ms);

    // The rows: the app itself, run as administrator, unpin, ...
    press_key(VK_DOWN);
    press_key(VK_DOWN);
    press_key(VK_DOWN);
    press_key(VK_RETURN);
    EXPECT_TRUE(
        eventually([&] { return pin_ids(dir) == std::vector<std::string>{kept}; }, 50ms, 5s));
    dock.close();
    EXPECT_EQ(pin_ids(dir), std::vector<std::string>{kept}) << dir.read("report.json");
}

}  // namespace
}  // namespace vellora::testing
