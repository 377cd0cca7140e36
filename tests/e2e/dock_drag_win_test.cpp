// Dragging a pinned app along a running dock with the real mouse, and reading the pins file
// back after the run.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json.hpp"
#include "process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kDockClass[] = L"VelloraHarborlinePrototype";
constexpr wchar_t kPreviewTitle[] = L"Vellora Vesk Dock Comparison";
constexpr wchar_t kGhostTitle[] = L"Vellora Drag Icon";

class DockProcess {
  public:
    explicit DockProcess(const std::vector<std::wstring>& args) {
        std::wstring command = quote_argument(vellora_exe().wstring());
        for (const auto& a : args) {
            command += L" " + quote_argument(a);
        }
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(vellora_exe().c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                           nullptr, nullptr, &si, &pi)) {
            process_ = pi.hProcess;
            pid_ = pi.dwProcessId;
            CloseHandle(pi.hThread);
        }
    }
    ~DockProcess() {
        if (process_ != nullptr) {
            if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_, 99);
                WaitForSingleObject(process_, 5000);
            }
            CloseHandle(process_);
        }
    }
    DockProcess(const DockProcess&) = delete;
    DockProcess& operator=(const DockProcess&) = delete;

    bool started() const { return process_ != nullptr; }

    HWND wait_for_window() const {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            HWND found = nullptr;
            while ((found = FindWindowExW(nullptr, found, kDockClass, kPreviewTitle)) != nullptr) {
                DWORD pid = 0;
                GetWindowThreadProcessId(found, &pid);
                if (pid == pid_ && IsWindowVisible(found)) {
                    return found;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        return nullptr;
    }

    std::optional<DWORD> wait() const {
        if (WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }

  private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// Mouse input as a user gives it: the cursor moves and the primary button goes down and up, so
// the dock sees its capture, the button state and the cursor position as on a real desktop.
void send_mouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

void move_to(POINT p) {
    SetCursorPos(p.x, p.y);
    send_mouse(MOUSEEVENTF_MOVE);
    std::this_thread::sleep_for(60ms);
}

// Pins of programs that exist (the fixtures beside the test), so the start-up check that drops
// pins whose program is gone leaves them in place.
std::string fixture_path(const wchar_t* name) {
    return (program_dir() / name).string();
}

std::string pins_file(const std::vector<std::string>& paths) {
    std::string text = "[";
    for (const std::string& path : paths) {
        std::string escaped;
        for (const char c : path) {
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        }
        const std::string name = std::filesystem::path(path).stem().string();
        if (text.size() > 1) {
            text += ",";
        }
        text += R"({"Id":")" + escaped + R"(","Name":")" + name + R"(","LaunchItem":")" + escaped +
                R"("})";
    }
    return text + "]";
}

std::vector<std::string> pin_ids(const TempDir& dir) {
    std::vector<std::string> ids;
    auto parsed = json::parse(dir.read("data/pins.json"));
    if (!parsed.ok() || !parsed.value().is_array()) {
        return ids;
    }
    for (const json::Value& pin : parsed.value().items()) {
        const json::Value* id = pin.find("Id");
        ids.push_back(id != nullptr && id->as_string() != nullptr ? *id->as_string() : "?");
    }
    return ids;
}

// An untimed run on a data folder edits the stored pins: the first of three pins dragged past
// the third lands last, and the file says so once the run has ended. The pins file is written
// by the dock's pin edits (reorder_pin).
TEST(DockDrag, APinDraggedPastTheLastPinMovesToTheEndOfThePinsFile) {
    TempDir dir;
    const std::string first = fixture_path(L"app_window_fixture.exe");
    const std::string second = fixture_path(L"close_app_fixture.exe");
    const std::string third = fixture_path(L"instance_probe.exe");
    dir.write("data/pins.json", pins_file({first, second, third}));
    // No magnification, so the frames stand where the rest layout puts them.
    dir.write("data/dock-settings.json", R"({"iconSize":32,"hoverScale":1.0,"bottomGap":10})");

    DockProcess dock({L"--appearance-preview", L"--data-dir", (dir / "data").wstring(), L"--report",
                      (dir / "report.json").wstring()});
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    std::this_thread::sleep_for(500ms);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    ASSERT_EQ(rect.bottom - rect.top, 132) << "the layout below is worked out at scale 1";

    // Six frames (Start, settings, three pins, recycle bin) of 32 DIP, 14 apart, 12 from the
    // items' edge: the items are 286 DIP and the system area 237 beside them, centred in the
    // window; the bar is 56 high, its top 74 below the window's, the icons 11 below that.
    const LONG content_x = rect.left + ((rect.right - rect.left) - (286 + 237)) / 2;
    const auto slot_centre = [&](int slot) {
        return POINT{content_x + 12 + 46 * slot + 16, rect.top + 74 + 11 + 16};
    };

    move_to(slot_centre(2));
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(150ms);
    const POINT from = slot_centre(2);
    const POINT to{slot_centre(4).x + 8, slot_centre(4).y};
    for (int step = 1; step <= 8; ++step) {
        move_to(POINT{from.x + (to.x - from.x) * step / 8, from.y});
    }
    std::this_thread::sleep_for(200ms);
    // The dragged icon follows the cursor in a window of its own, gone once the drag ends.
    const HWND ghost = FindWindowW(kDockClass, kGhostTitle);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(IsWindowVisible(ghost));
    RECT ghost_rect{};
    ASSERT_TRUE(GetWindowRect(ghost, &ghost_rect));
    EXPECT_EQ(ghost_rect.right - ghost_rect.left, 36) << "the icon size plus 4";
    EXPECT_EQ(ghost_rect.left, to.x - 18);
    EXPECT_EQ(ghost_rect.top, to.y - 27);
    send_mouse(MOUSEEVENTF_LEFTUP);
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(IsWindow(ghost));

    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value()) << "WM_CLOSE ends the untimed run";
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(pin_ids(dir), (std::vector<std::string>{second, third, first}));
}

// A press that moves less than the drag distance is a click, and a click changes no pin.
TEST(DockDrag, AShortMoveIsAClickThatLeavesThePinsAlone) {
    TempDir dir;
    // The click starts the first program: one that ends at once without a window, so no window
    // outlives the test.
    const std::string clicked = fixture_path(L"desktop_probe.exe");
    const std::string second = fixture_path(L"close_app_fixture.exe");
    dir.write("data/pins.json", pins_file({clicked, second}));
    dir.write("data/dock-settings.json", R"({"iconSize":32,"hoverScale":1.0,"bottomGap":10})");

    DockProcess dock({L"--appearance-preview", L"--data-dir", (dir / "data").wstring(), L"--report",
                      (dir / "report.json").wstring()});
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    std::this_thread::sleep_for(500ms);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    ASSERT_EQ(rect.bottom - rect.top, 132);
    // Five frames: items 240 DIP wide.
    const LONG content_x = rect.left + ((rect.right - rect.left) - (240 + 237)) / 2;
    const POINT first{content_x + 12 + 46 * 2 + 16, rect.top + 74 + 11 + 16};

    move_to(first);
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(100ms);
    move_to(POINT{first.x + GetSystemMetrics(SM_CXDRAG) - 1, first.y});
    send_mouse(MOUSEEVENTF_LEFTUP);
    std::this_thread::sleep_for(300ms);

    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(pin_ids(dir), (std::vector<std::string>{clicked, second}));
}

}  // namespace
}  // namespace vellora::testing
