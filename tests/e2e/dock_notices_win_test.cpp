// Chat notices on a running vellora.exe: a chat program's window that flashes in the background
// gives its item the attention notice, and resting the cursor on that item opens the message
// preview.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dock_process_win.hpp"
#include "testing/child_process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kPreviewWindowTitle[] = L"Vellora 消息预览";

// The screen point at the centre of a slot's icon on an unmagnified dock (hover scale 1, icons
// of 32 DIP): frames 14 apart, 12 from the items' edge, the items and the 237 DIP system area
// centred in the window.
POINT slot_centre(HWND dock, std::size_t frames, std::size_t slot) {
    RECT rect{};
    GetWindowRect(dock, &rect);
    const LONG items = static_cast<LONG>(24 + 46 * frames - 14);
    const LONG content_x = rect.left + ((rect.right - rect.left) - (items + 237)) / 2;
    return POINT{content_x + 12 + 46 * static_cast<LONG>(slot) + 16, rect.top + 74 + 11 + 16};
}

TEST(DockNotices, AFlashingChatWindowOpensTheMessagePreviewOnHover) {
    ASSERT_EQ(FindWindowW(nullptr, kPreviewWindowTitle), nullptr) << "left over by another test";
    TempDir dir;
    // A chat program as the dock knows it: by its file stem.
    const std::filesystem::path chat = dir / "apps" / "slack.exe";
    std::filesystem::create_directories(chat.parent_path());
    ASSERT_TRUE(
        CopyFileW((test_bin_folder() / "app_window_fixture.exe").c_str(), chat.c_str(), FALSE));
    dir.write("data/pins.json", pins_file({chat.string()}));
    dir.write("data/dock-settings.json", R"({"iconSize":32,"hoverScale":1.0,"bottomGap":10})");

    ChildProcess app(chat, L"--title \"Chat Fixture\" --flash yes --limit-ms 20000",
                     L"Vellora.ChatFixture");
    ASSERT_TRUE(app.started());
    const HWND app_window = FindWindowW(L"VelloraAppWindowFixture", L"Chat Fixture");
    ASSERT_NE(app_window, nullptr);

    DockProcess dock({L"--appearance-preview", L"--data-dir", (dir / "data").wstring(), L"--report",
                      (dir / "report.json").wstring()});
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    std::this_thread::sleep_for(700ms);

    // Wine sends no shell-hook messages; the test sends the flash the shell would.
    const UINT shell_hook = RegisterWindowMessageW(L"SHELLHOOK");
    ASSERT_NE(shell_hook, 0u);
    PostMessageW(window, shell_hook, 0x8006 /* flash */, reinterpret_cast<LPARAM>(app_window));

    move_to(slot_centre(window, 4, 2));
    EXPECT_TRUE(eventually(
        [] {
            const HWND card = FindWindowW(nullptr, kPreviewWindowTitle);
            return card != nullptr && IsWindowVisible(card);
        },
        5s))
        << "the chat item's attention notice opens the message preview";

    // "暂不处理" only closes the card: (198, 67)-(274, 89) DIP of the 286 x 96 card.
    std::this_thread::sleep_for(400ms);  // the card's opening slide has ended
    RECT card{};
    ASSERT_TRUE(GetWindowRect(FindWindowW(nullptr, kPreviewWindowTitle), &card));
    const double scale = (card.right - card.left) / 286.0;
    move_to(POINT{card.left + static_cast<LONG>(236 * scale),
                  card.top + static_cast<LONG>(78 * scale)});
    std::this_thread::sleep_for(150ms);
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(80ms);
    send_mouse(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(
        eventually([] { return FindWindowW(nullptr, kPreviewWindowTitle) == nullptr; }, 50ms, 3s))
        << "the dismiss button closes the message preview";
    EXPECT_TRUE(IsWindow(app_window)) << "and leaves the chat program alone";

    move_to(POINT{0, 0});
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(dock.wait(30s).has_value());
}

}  // namespace
}  // namespace vellora::testing
