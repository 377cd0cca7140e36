#include "unread_badge/badge_capture_win.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testing/child_process_win.hpp"
#include "testing/eventually.hpp"
#include "unread_badge/badge_scan.hpp"

namespace vellora::unread_badge {
namespace {

using namespace std::chrono_literals;

// A stand-in for the chat app's main window: a dark sidebar with an icon, and the red badge
// over the icon while `dot` is set. It draws only when asked to print itself, as the tracker
// asks it, so what the capture sees is exactly this.
class ChatWindow {
  public:
    ChatWindow(int width, int height) {
        std::atomic<bool> ready{false};
        thread_ = std::thread([this, width, height, &ready] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &ChatWindow::proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"VelloraBadgeTestChat";
            RegisterClassW(&wc);
            window_ = CreateWindowExW(0, wc.lpszClassName, L"微信", WS_POPUP, 40, 40, width, height,
                                      nullptr, nullptr, wc.hInstance, nullptr);
            SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            ShowWindow(window_, SW_SHOWNOACTIVATE);
            ready = true;
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                DispatchMessageW(&msg);
            }
        });
        while (!ready) {
            std::this_thread::sleep_for(1ms);
        }
    }
    ~ChatWindow() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    HWND hwnd() const { return window_; }
    shell::WindowHandle handle() const { return reinterpret_cast<shell::WindowHandle>(window_); }

    std::atomic<bool> dot{false};
    std::atomic<int> prints{0};

  private:
    static void fill(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
        const RECT r{x0, y0, x1, y1};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    void draw(HDC dc) {
        fill(dc, 0, 0, 60, 140, RGB(46, 46, 46));
        fill(dc, 19, 100, 31, 119, RGB(7, 193, 96));
        if (dot) {
            fill(dc, 34, 93, 44, 103, RGB(250, 81, 81));
        }
        ++prints;
    }
    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<ChatWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        switch (m) {
            case WM_PRINTCLIENT:
                if (self != nullptr) {
                    self->draw(reinterpret_cast<HDC>(wp));
                }
                return 0;
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                BeginPaint(w, &ps);
                EndPaint(w, &ps);
                return 0;
            }
            case WM_CLOSE:
                DestroyWindow(w);
                return 0;
            case WM_DESTROY:
                PostQuitMessage(0);
                return 0;
            default:
                return DefWindowProcW(w, m, wp, lp);
        }
    }

    HWND window_ = nullptr;
    std::thread thread_;
};

const std::uint32_t kOwnProcess = GetCurrentProcessId();

TEST(BadgeCapture, SeesTheDotTheWindowPrints) {
    ChatWindow chat(800, 600);
    std::optional<graphics::DibSurface> surface;
    EXPECT_EQ(capture_badge_area(chat.hwnd(), kOwnProcess, surface), kNoBadge);
    ASSERT_TRUE(surface);
    const HBITMAP first = surface->bitmap();
    chat.dot = true;
    EXPECT_EQ(capture_badge_area(chat.hwnd(), kOwnProcess, surface), kBadge);
    EXPECT_EQ(surface->bitmap(), first) << "one surface serves while the scale stays";
    for (int y = 0; y < surface->height(); ++y) {
        for (int x = 0; x < surface->width(); ++x) {
            ASSERT_EQ(surface->pixel(x, y), 0u) << "the picture is not kept after the scan";
        }
    }
}

TEST(BadgeCapture, UndecidedForWindowsItMustNotOrCannotPhotograph) {
    ChatWindow chat(800, 600);
    chat.dot = true;
    std::optional<graphics::DibSurface> surface;
    EXPECT_EQ(capture_badge_area(chat.hwnd(), kOwnProcess + 4, surface), kUndecided)
        << "a window of another process than the one watched";
    EXPECT_EQ(capture_badge_area(chat.hwnd(), 0, surface), kUndecided);
    ShowWindow(chat.hwnd(), SW_HIDE);
    EXPECT_EQ(capture_badge_area(chat.hwnd(), kOwnProcess, surface), kUndecided);
    ShowWindow(chat.hwnd(), SW_SHOWMINNOACTIVE);
    EXPECT_EQ(capture_badge_area(chat.hwnd(), kOwnProcess, surface), kUndecided);
    EXPECT_EQ(chat.prints, 0) << "nothing is printed for a window that is not shown";
    EXPECT_EQ(capture_badge_area(nullptr, kOwnProcess, surface), kUndecided);
}

shell::WindowEntry entry_for(const ChatWindow& chat, const char* image) {
    shell::WindowEntry e;
    e.title = "微信";
    e.window = chat.handle();
    e.process_id = kOwnProcess;
    e.host_process_id = kOwnProcess;
    e.process_image_path = image;
    return e;
}

shell::DockItem item_with(shell::WindowEntry e) {
    shell::DockItem item;
    item.Id = "wechat";
    item.Name = "微信";
    item.windows.push_back(std::move(e));
    return item;
}

TEST(BadgeCapture, CandidatesBySizeAndProgram) {
    constexpr const char* kChat = "C:\\Program Files\\Tencent\\Weixin\\Weixin.exe";
    ChatWindow small(299, 240);
    ChatWindow big(300, 240);
    EXPECT_FALSE(chat_window_geometry(item_with(entry_for(small, kChat)), entry_for(small, kChat)));
    const auto c = chat_window_geometry(item_with(entry_for(big, kChat)), entry_for(big, kChat));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->area, 300u * 240u);
    EXPECT_EQ(c->app_id, "wechat");
    EXPECT_FALSE(chat_window_geometry(item_with(entry_for(big, "C:\\Editor\\editor.exe")),
                                      entry_for(big, "C:\\Editor\\editor.exe")));
    // Minimised, the window counts with its normal size.
    ShowWindow(big.hwnd(), SW_SHOWMINNOACTIVE);
    const auto minimised =
        chat_window_geometry(item_with(entry_for(big, kChat)), entry_for(big, kChat));
    ASSERT_TRUE(minimised);
    EXPECT_EQ(minimised->area, 300u * 240u);
}

TEST(BadgeCapture, TheTrackerRaisesTheBadgeThroughItsWorker) {
    ChatWindow chat(800, 600);
    chat.dot = true;
    std::atomic<int> attention_asked{0};
    WindowsBadgeSystem system([&](const std::string&) -> std::uint8_t {
        ++attention_asked;
        return 2;
    });
    const std::vector<shell::DockItem> items = {
        item_with(entry_for(chat, "C:\\Program Files\\Tencent\\Weixin\\Weixin.exe"))};
    UnreadBadgeTracker tracker = new_unread_badge_tracker(SteadyClock{}.now());
    EXPECT_TRUE(poll_unread_badge(tracker, SteadyClock{}.now(), items, system));
    EXPECT_TRUE(tracker.watched);
    ASSERT_TRUE(testing::eventually([&] {
        (void)poll_unread_badge(tracker, SteadyClock{}.now(), items, system);
        return tracker.state == kStateUnread;
    }));
    EXPECT_EQ(attention_asked, 0) << "the picture decided";

    // Hidden: the worker is told to end once it is idle; shown again, a new one answers.
    ShowWindow(chat.hwnd(), SW_HIDE);
    ASSERT_TRUE(testing::eventually([&] {
        tracker.next_poll = SteadyClock{}.now();
        (void)poll_unread_badge(tracker, SteadyClock{}.now(), items, system);
        return !tracker.requests.has_value();
    }));
    chat.dot = false;
    ShowWindow(chat.hwnd(), SW_SHOWNOACTIVATE);
    ASSERT_TRUE(testing::eventually([&] {
        tracker.next_poll = std::min(tracker.next_poll, SteadyClock{}.now());
        (void)poll_unread_badge(tracker, SteadyClock{}.now(), items, system);
        return tracker.state == kStateNone;
    }));
}

// The chat app's stand-in program: its top-level window.
HWND window_of_process(std::uint32_t pid) {
    struct Search {
        std::uint32_t pid;
        HWND found;
    } search{pid, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == s->pid && IsWindowVisible(w)) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(BadgeCapture, TheChatAppsOwnProcess) {
    for (const bool dot : {true, false}) {
        testing::ChildProcess chat(testing::test_bin_folder() / "weixin.exe", dot ? L"--dot" : L"",
                                   L"VelloraBadgeChat");
        ASSERT_TRUE(chat.started());
        const HWND window = window_of_process(chat.pid());
        ASSERT_NE(window, nullptr);
        // Windows prints another process's window; Wine leaves the picture blank, which must
        // read as undecided and never as "no badge".
        std::optional<graphics::DibSurface> surface;
        const std::uint8_t verdict = capture_badge_area(window, chat.pid(), surface);
        EXPECT_TRUE(verdict == (dot ? kBadge : kNoBadge) || verdict == kUndecided) << int(verdict);

        // A flash of its window is the chat app's: its program is named so.
        WindowsBadgeSystem system([](const std::string&) -> std::uint8_t { return 2; });
        shell::DockItem pinned;
        pinned.Id = "wechat";
        pinned.LaunchItem = "C:\\Program Files\\Tencent\\Weixin\\Weixin.exe";
        UnreadBadgeTracker tracker = new_unread_badge_tracker(SteadyClock{}.now());
        EXPECT_TRUE(note_window_flash(tracker, reinterpret_cast<shell::WindowHandle>(window),
                                      SteadyClock{}.now(), std::vector{pinned}, system));
        EXPECT_EQ(tracker.process_id, chat.pid());
    }
}

}  // namespace
}  // namespace vellora::unread_badge
