/*
 * Checks that a hidden taskbar can be revealed without the user seeing it, that overlapping
 * reveals share one cloak, and that the tray actions leave the taskbar as they found it.
 * FakeTaskbar supplies a window of the taskbar's class on a thread of its own, which the code
 * under test finds by class name. A reveal hands back a value that must be passed to
 * end_taskbar_reveal, and the last end restores the window. The tests note the extended style
 * first and compare it, the visibility and the cloak property afterwards.
 */
#include "shell/tray_actions_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "shell/shell_job_starters_win.hpp"
#include "shell/tray_discovery_win.hpp"
#include "testing/eventually.hpp"
#include "testing/keyboard_watch_win.hpp"
#include "windowing/cloak_record.hpp"

namespace vellora::shell {
namespace {

using namespace std::chrono_literals;

// A hidden window of the taskbar's class, owned by a thread that pumps its messages (the
// reveal sends it messages from other threads), optionally with composition-bridge children.
class FakeTaskbar {
  public:
    // Returns once run() has published window_. That store comes after bridges_ is filled, so a
    // test may read bridges() without a lock.
    explicit FakeTaskbar(int bridges = 0) {
        thread_ = std::thread([this, bridges] { run(bridges); });
        vellora::testing::eventually([&] { return window_.load() != nullptr; });
    }
    ~FakeTaskbar() {
        // Posted, not called directly, because a window can be destroyed only by the thread that
        // made it. WM_CLOSE leads to DestroyWindow, then WM_DESTROY posts the quit message, the
        // loop in run() ends and join() returns.
        PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    // The thread holds this pointer, so the object must stay where it was built.
    FakeTaskbar(const FakeTaskbar&) = delete;
    FakeTaskbar& operator=(const FakeTaskbar&) = delete;

    HWND get() const { return window_; }
    const std::vector<HWND>& bridges() const { return bridges_; }
    LONG_PTR ex_style() const { return GetWindowLongPtrW(window_, GWL_EXSTYLE); }
    bool visible() const { return IsWindowVisible(window_) != FALSE; }
    // Shown as far as Windows is concerned, yet nothing to see or click: alpha 0 hides the pixels
    // and WS_EX_TRANSPARENT lets the mouse through. A layered window whose attributes were never
    // set makes the query fail and counts as not cloaked.
    bool cloaked() const {
        BYTE alpha = 255;
        DWORD flags = 0;
        const LONG_PTR style = ex_style();
        return (style & WS_EX_LAYERED) && (style & WS_EX_TRANSPARENT) &&
               GetLayeredWindowAttributes(window_, nullptr, &alpha, &flags) && alpha == 0;
    }
    bool cloak_recorded() const {
        return GetPropW(window_, windowing::kCloakStyleProperty) != nullptr;
    }

  private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        // The bridge children share this procedure and also get WM_DESTROY; the parent check lets
        // only the top-level window end the message loop.
        if (message == WM_DESTROY && GetParent(window) == nullptr) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
    void run(int bridges) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        for (const wchar_t* cls :
             {L"Shell_TrayWnd", L"Windows.UI.Composition.DesktopWindowContentBridge"}) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = proc;
            wc.hInstance = instance;
            wc.lpszClassName = cls;
            // The result is ignored because every later FakeTaskbar in the process registers the
            // same classes again; that call fails and the first registration stays in use.
            RegisterClassW(&wc);
        }
        // Created without WS_VISIBLE, since a reveal applies only to a hidden taskbar.
        HWND window = CreateWindowExW(0, L"Shell_TrayWnd", L"", WS_POPUP, 0, 1000, 800, 40, nullptr,
                                      nullptr, instance, nullptr);
        for (int i = 0; i < bridges; ++i) {
            bridges_.push_back(
                CreateWindowExW(0, L"Windows.UI.Composition.DesktopWindowContentBridge", L"",
                                WS_CHILD, 0, 0, 10, 10, window, nullptr, instance, nullptr));
        }
        // Stored last: this ends the constructor's wait, so the children must exist by now.
        window_ = window;
        MSG msg;
        // GetMessageW also delivers messages sent from other threads while it waits. Without this
        // loop a call that changes the window from another thread would block.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            DispatchMessageW(&msg);
        }
    }

    // Started in the constructor's body, not in its initialiser list, so window_ and bridges_ are
    // already constructed when run() touches them.
    std::thread thread_;
    std::atomic<HWND> window_{nullptr};
    std::vector<HWND> bridges_;
};

// Joins before it returns, so results captured by reference can be read right after the call. Each
// call uses a new thread, which shows that a reveal is not tied to the thread that made it.
template <typename F>
void on_other_thread(F&& f) {
    std::thread(std::forward<F>(f)).join();
}

TEST(TrayActionsWin, OverlappingRevealsShareOneCloak) {
    FakeTaskbar taskbar;
    // If another window of this class came first, the reveal would act on that one and the checks
    // would look at the wrong window.
    ASSERT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), taskbar.get());
    const LONG_PTR original = taskbar.ex_style();
    ASSERT_FALSE(taskbar.visible());

    std::optional<TaskbarReveal> first;
    std::optional<TaskbarReveal> second;
    on_other_thread([&] { first = reveal_taskbar(true); });
    ASSERT_TRUE(first);
    EXPECT_TRUE(taskbar.visible());
    EXPECT_TRUE(taskbar.cloaked());
    EXPECT_TRUE(taskbar.ex_style() & WS_EX_NOACTIVATE);
    // Recorded on the window, so a restore in another process could undo it.
    EXPECT_TRUE(taskbar.cloak_recorded());

    on_other_thread([&] { second = reveal_taskbar(false); });
    ASSERT_TRUE(second);  // joins the reveal in progress instead of seeing a visible taskbar

    // The reveal that made the cloak ends first. The taskbar must stay shown and cloaked, because
    // the second reveal still uses it.
    on_other_thread([&] { end_taskbar_reveal(first); });
    EXPECT_TRUE(taskbar.visible());
    EXPECT_TRUE(taskbar.cloaked());

    // The last end hides the window, puts back the style bits and removes the record.
    on_other_thread([&] { end_taskbar_reveal(second); });
    EXPECT_FALSE(taskbar.visible());
    EXPECT_EQ(taskbar.ex_style(), original);
    EXPECT_FALSE(taskbar.cloak_recorded());

    // Ending nothing, or ending again, changes nothing.
    end_taskbar_reveal(std::nullopt);
    end_taskbar_reveal(second);
    EXPECT_FALSE(taskbar.visible());
    EXPECT_EQ(taskbar.ex_style(), original);
}

TEST(TrayActionsWin, ManyThreadsRevealingLeaveTheTaskbarAsItWas) {
    FakeTaskbar taskbar;
    const LONG_PTR original = taskbar.ex_style();
    std::atomic<int> unrevealed{0};
    std::vector<std::thread> threads;
    // 6 threads with 15 rounds each make 90 reveals. Even threads pass true and odd ones false, so
    // both kinds open, join and end reveals in changing order.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 15; ++i) {
                const auto reveal = reveal_taskbar(t % 2 == 0);
                if (!reveal) {
                    // Counted here and checked after the joins: a reveal that met another thread's
                    // shown taskbar and took it for a user's would be refused and land in this
                    // count.
                    ++unrevealed;
                }
                // Holds the reveal open for a moment so that those of other threads overlap it.
                std::this_thread::sleep_for(1ms);
                end_taskbar_reveal(reveal);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(unrevealed.load(), 0);
    EXPECT_FALSE(taskbar.visible());
    EXPECT_EQ(taskbar.ex_style(), original);
    EXPECT_FALSE(taskbar.cloak_recorded());
}

TEST(TrayActionsWin, VisibleOrMissingTaskbarIsNotRevealed) {
    {
        FakeTaskbar taskbar;
        // Shows the window without activating, moving, resizing or reordering it, so visibility is
        // the one thing that changes.
        SetWindowPos(taskbar.get(), nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        const LONG_PTR before = taskbar.ex_style();
        // With the taskbar already on screen there is nothing to undo later, hence nullopt, and
        // the style must not be touched.
        EXPECT_EQ(reveal_taskbar(true), std::nullopt);
        EXPECT_TRUE(taskbar.visible());
        EXPECT_EQ(taskbar.ex_style(), before);
    }
    // The fake is gone after the inner scope. The check runs only where no real taskbar takes its
    // place.
    if (!FindWindowW(L"Shell_TrayWnd", nullptr)) {
        EXPECT_EQ(reveal_taskbar(true), std::nullopt);
    }
}

TEST(TrayActionsWin, SearchRootsPutBridgesBeforeTheirWindow) {
    FakeTaskbar taskbar(2);
    // The unknown class adds nothing; the taskbar adds its two bridges and itself, so 2 + 1 = 3
    // roots with the window last.
    const auto roots = tray_search_roots({L"Vellora No Such Class", L"Shell_TrayWnd"});
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots.back(), taskbar.get());
    // The order between the bridges is left open: each of the first two roots must be one of them,
    // and the check below rules out the same one twice.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(std::find(taskbar.bridges().begin(), taskbar.bridges().end(), roots[i]),
                  taskbar.bridges().end());
    }
    EXPECT_NE(roots[0], roots[1]);
    EXPECT_TRUE(tray_search_roots({L"Vellora No Such Class"}).empty());
}

// Wine has no UI Automation: every icon action finds nothing, and each one still ends the
// reveal it made.
TEST(TrayActionsWin, WithoutUiAutomationActionsFindNothing) {
    FakeTaskbar taskbar;
    const LONG_PTR original = taskbar.ex_style();
    appearance::App tray_item =
        appearance::new_app_record("vellora:tray:chat", "Chat", "vellora:tray:chat");
    appearance::App program =
        appearance::new_app_record("C:\\Apps\\Chat.exe", "Chat", "C:\\Apps\\Chat.exe");
    appearance::App no_exe = appearance::new_app_record("web", "Web", "https://example.com");
    const std::vector<std::string> names{"Chat", "QQ"};

    // Each action is wrapped to return true when it found nothing, so functions with bool and enum
    // results fit in one loop.
    struct Case {
        const char* label;
        std::function<bool()> action;
    } cases[] = {
        {"activate_tray_icon", [] { return !activate_tray_icon("Chat"); }},
        {"activate_tray_icon_by_names", [&] { return !activate_tray_icon_by_names(names); }},
        {"open_tray_icon_menu", [] { return !open_tray_icon_menu("Chat"); }},
        {"activate_tray_item, tray key",
         [&] { return activate_tray_item(tray_item) == TrayItemOutcome::NotFound; }},
        {"activate_tray_item, no tray key",
         [&] { return activate_tray_item(program) == TrayItemOutcome::NotFound; }},
        {"activate_tray_icon_for_exe", [&] { return !activate_tray_icon_for_exe(program); }},
        {"activate_tray_icon_for_exe, no executable",
         [&] { return !activate_tray_icon_for_exe(no_exe); }},
        {"taskbar_attention",
         [] { return taskbar_attention("Tencent.WeChat") == TaskbarAttention::Undetermined; }},
    };
    for (const auto& c : cases) {
        bool expected = false;
        on_other_thread([&] { expected = c.action(); });
        EXPECT_TRUE(expected) << c.label;
        // Checked after every single action, so a reveal left open is reported under the label of
        // the action that made it.
        EXPECT_FALSE(taskbar.visible()) << c.label;
        EXPECT_EQ(taskbar.ex_style(), original) << c.label;
        EXPECT_FALSE(taskbar.cloak_recorded()) << c.label;
    }
}

TEST(TrayActionsWin, HiddenIconsFlyoutFallsBackToWinB) {
    FakeTaskbar taskbar;
    const LONG_PTR original = taskbar.ex_style();
    // Must be hooked before the flyout is asked for, or the first key events would be missed.
    vellora::testing::KeyboardWatch watch;
    ASSERT_TRUE(watch.hooked());
    bool opened = false;
    on_other_thread([&] { opened = open_hidden_icons_flyout(); });
    EXPECT_TRUE(opened);
    using Key = vellora::testing::KeyboardWatch::Key;
    // The flag is true for a release: Win down, B down, B up, Win up. Win has to come up last for
    // the shortcut to hold, and has to come up at all, or later typing would act as Win shortcuts.
    EXPECT_EQ(watch.keys(4),
              (std::vector<Key>{{VK_LWIN, false}, {'B', false}, {'B', true}, {VK_LWIN, true}}));
    EXPECT_FALSE(taskbar.visible());
    EXPECT_EQ(taskbar.ex_style(), original);
}

TEST(TrayActionsWin, TrayJobsReplyOnce) {
    ShellJobTable table;
    ASSERT_TRUE(start_tray_flyout_job(table, tray_native_job_key()));
    ASSERT_TRUE(start_tray_left_job(table, tray_left_job_key("Vellora no such icon"),
                                    "Vellora no such icon"));
    std::vector<ShellJobTable::Finished> finished;
    ASSERT_TRUE(vellora::testing::eventually([&] {
        for (auto& f : table.drain()) finished.push_back(std::move(f));
        return finished.size() >= 2;
    }));
    for (const auto& f : finished) {
        // One comparison covers both jobs: the flyout job must succeed and the icon job must fail.
        EXPECT_FALSE(f.timed_out) << f.key;
        // The flyout is asked for with Win+B; the icon does not exist.
        EXPECT_EQ(f.reply.done(), f.key == tray_native_job_key()) << f.key;
        if (f.reply.error) {
            // An empty message leaves the wording to the caller, which has its own text for a
            // failed click.
            EXPECT_TRUE(f.reply.error->message().empty()) << f.key;
        }
    }
}

}  // namespace
}  // namespace vellora::shell
