/*
 * Drives real settings windows through the Win32 message queue and checks their size, their state
 * and the actions they hand back. A test opens a window, then lets pump play the part of the
 * dock's loop: messages for the window go to its handler, the rest to the normal dispatch, and
 * returned actions are collected. The MainWindow object carries all state between those calls.
 * Most tests pump once before acting, because creation leaves messages behind and keyboard focus
 * can only move over targets that a paint has already recorded.
 */
#include "app_window/main_window_win.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "base/detached_thread.hpp"
#include "fixtures/probe_logo_png.hpp"
#include "testing/eventually.hpp"

namespace vellora::app_window {
namespace {

// The size depends on the machine running the tests, so expectations are computed from this
// rectangle and not written as fixed positions.
PixelRect primary_work_area() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return PixelRect{work.left, work.top, work.right, work.bottom};
}

MainWindowOptions options_for(SettingsFeature page) {
    MainWindowOptions o;
    o.instance = GetModuleHandleW(nullptr);
    o.page = page;
    o.work_area = primary_work_area();
    // A fixed scale lets the tests state sizes such as 960 and 820 directly in pixels, whatever
    // the display's own setting.
    o.scale = 1;
    o.logo_png = testing::kProbeLogoPng;
    return o;
}

// A failed creation is reported with its error text and gives null. The expectation does not stop
// the test, so each caller must check the pointer before using it.
std::unique_ptr<MainWindow> open(MainWindowOptions o) {
    auto made = create_settings_window(o);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().text());
    return made.ok() ? std::move(made.value()) : nullptr;
}

// The dock's side of every call.
struct Dock {
    std::vector<appearance::App> pins;
    MainWindowDock get() const {
        MainWindowDock d;
        d.facts.pins = pins;
        d.facts.controls = appearance::Controls{32, 1.4, 8};
        // The current controls equal the defaults, so the window starts from an unmodified
        // appearance.
        d.facts.defaults = d.facts.controls;
        return d;
    }
};

// The window's queued messages go to its handler, everything else is dispatched, as the dock's
// loop does; the actions that came back, in order.
std::vector<MainWindowAction> pump(MainWindow& w, const MainWindowDock& dock) {
    std::vector<MainWindowAction> actions;
    MSG msg{};
    // The null handle takes messages for every window of this thread, including the search box,
    // and the loop ends once the queue is empty. Removing a WM_PAINT does not clear it: Windows
    // reports it again until the window's dirty area is validated. As paints are not dispatched
    // below, the handler must do that or this loop would never finish.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
        if (msg.hwnd == w.window.get()) {
            auto handled = on_main_window_message(w, msg, dock);
            EXPECT_TRUE(handled.ok());
            // Two separate conditions: the handler may fail, or succeed without having an action
            // for the dock.
            if (handled.ok() && handled.value()) {
                actions.push_back(*handled.value());
            }
            // These messages end with the handler. A WM_CLOSE dispatched as well would reach the
            // window procedure, which turns it into a further close request, and one close would
            // then yield two actions.
            if (msg.message == WM_PAINT || msg.message == WM_CLOSE ||
                msg.message == kMainWindowCloseRequest) {
                continue;
            }
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return actions;
}

TEST(MainWindowWin, CreatedOnEachPageCentredInTheWorkArea) {
    const PixelRect work = primary_work_area();
    // The preferred 960 by 720 shrinks to a smaller work area. On one 1920 wide the window is 960
    // wide and starts (1920 - 960) / 2 = 480 from its left edge.
    const LONG width = std::min<LONG>(960, static_cast<LONG>(work.width()));
    const LONG height = std::min<LONG>(720, static_cast<LONG>(work.height()));
    for (const SettingsFeature page : {SettingsFeature::Home, SettingsFeature::Dock,
                                       SettingsFeature::Lighting, SettingsFeature::Widgets}) {
        auto w = open(options_for(page));
        ASSERT_NE(w, nullptr);
        HWND hwnd = w->window.get();
        wchar_t text[64] = {};
        GetClassNameW(hwnd, text, 64);
        EXPECT_EQ(std::wstring(text), kMainWindowClass);
        GetWindowTextW(hwnd, text, 64);
        EXPECT_EQ(std::wstring(text), L"Vellora");
        EXPECT_EQ(w->state.page, page);
        EXPECT_EQ(w->state.section, SettingsSection::General);
        EXPECT_TRUE(IsWindowVisible(hwnd));
        // This style gives the window its own taskbar button.
        EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW, WS_EX_APPWINDOW);

        RECT r{};
        GetWindowRect(hwnd, &r);
        EXPECT_EQ(r.right - r.left, width);
        EXPECT_EQ(r.bottom - r.top, height);
        EXPECT_EQ(r.left, work.left + (work.width() - width) / 2);
        EXPECT_EQ(r.top, work.top + (work.height() - height) / 2);

        // The whole window is client area, and the minimum never exceeds the work area.
        RECT client{};
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.right, width);
        MINMAXINFO info{};
        EXPECT_EQ(SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
        EXPECT_GT(info.ptMinTrackSize.x, 0);
        EXPECT_LE(info.ptMinTrackSize.x, info.ptMaxSize.x);
        EXPECT_LE(info.ptMinTrackSize.y, info.ptMaxSize.y);
        // The minimum width is 820 unless the maximum is narrower, in which case it drops to the
        // maximum so that the two limits never contradict each other.
        EXPECT_EQ(info.ptMinTrackSize.x, std::min<LONG>(820, info.ptMaxSize.x));

        // The search box: hidden until the Pins section places it.
        HWND edit = GetDlgItem(hwnd, kSearchEditId);
        ASSERT_EQ(edit, w->edit);
        GetClassNameW(edit, text, 64);
        EXPECT_EQ(_wcsicmp(text, L"Edit"), 0);
        EXPECT_FALSE(IsWindowVisible(edit));
        // The box accepts 128 characters, which bounds the length of the search text.
        EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 128);
    }
}

TEST(MainWindowWin, CloseRequestsBecomeTheCloseActionAndTheWindowStays) {
    auto w = open(options_for(SettingsFeature::Home));
    ASSERT_NE(w, nullptr);
    const Dock dock;
    // Clears what creation queued, so the counts below include only actions caused by the close
    // requests.
    pump(*w, dock.get());
    HWND hwnd = w->window.get();

    // Sent (the system's close button, Alt+F4) or posted: the window is not destroyed here.
    EXPECT_EQ(SendMessageW(hwnd, WM_CLOSE, 0, 0), 0);
    std::vector<MainWindowAction> actions = pump(*w, dock.get());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].code(), 2u);
    EXPECT_TRUE(IsWindow(hwnd));

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    actions = pump(*w, dock.get());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].code(), 2u);

    // Escape is handed straight to the handler, so the action comes back from that same call
    // without passing through the queue.
    MSG escape{};
    escape.hwnd = hwnd;
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    auto handled = on_main_window_message(*w, escape, dock.get());
    ASSERT_TRUE(handled.ok());
    ASSERT_TRUE(handled.value().has_value());
    EXPECT_EQ(handled.value()->code(), 2u);
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST(MainWindowWin, TypedCharactersBecomeTheSearchTextAndRestartTheCatalogue) {
    auto w = open(options_for(SettingsFeature::Dock));
    ASSERT_NE(w, nullptr);
    const Dock dock;
    pump(*w, dock.get());
    // Any offset other than 0 would do; it is here so that the reset at the end can be seen.
    w->state.catalog_scroll = 6;
    for (const wchar_t c : std::wstring(L"记事n")) {
        // The characters go to the edit control, not the main window, so pump dispatches them and
        // the control's own text change has to find its way into the state. The control holds
        // UTF-16 while search_text is compared as a narrow string.
        PostMessageW(w->edit, WM_CHAR, c, 0);
    }
    pump(*w, dock.get());
    EXPECT_EQ(w->state.search_text, "记事n");
    EXPECT_EQ(w->state.catalog_scroll, 0u);
}

TEST(MainWindowWin, APaintRecordsTargetsAndAMinimisedWindowDrawsNothing) {
    for (const SettingsFeature page :
         {SettingsFeature::Home, SettingsFeature::Dock, SettingsFeature::Widgets}) {
        auto w = open(options_for(page));
        ASSERT_NE(w, nullptr);
        const Dock dock;
        MSG paint{};
        paint.hwnd = w->window.get();
        paint.message = WM_PAINT;
        auto painted = on_main_window_message(*w, paint, dock.get());
        ASSERT_TRUE(painted.ok()) << painted.error().text();
        EXPECT_FALSE(w->state.targets.empty());
        EXPECT_TRUE(w->resources.has_value());

        ShowWindow(w->window.get(), SW_MINIMIZE);
        // Emptied by hand so that a paint which did draw would show up as new targets.
        w->state.targets.clear();
        painted = on_main_window_message(*w, paint, dock.get());
        ASSERT_TRUE(painted.ok());
        EXPECT_TRUE(w->state.targets.empty());
        // A minimised window still counts the paint as done; a flag left set would claim that one
        // is outstanding.
        EXPECT_FALSE(w->state.paint_pending);
    }
}

TEST(MainWindowWin, KeysPostedToTheWindowWalkTheTargetsItPainted) {
    auto w = open(options_for(SettingsFeature::Dock));
    ASSERT_NE(w, nullptr);
    const Dock dock;
    // Each key is fully handled before the next one is posted, so every Tab starts from the focus
    // the previous one left.
    const auto key = [&](WPARAM vk) {
        PostMessageW(w->window.get(), WM_KEYDOWN, vk, 1);
        pump(*w, dock.get());
    };
    pump(*w, dock.get());
    ASSERT_FALSE(w->state.targets.empty());
    // The fourth sidebar row is the Pins section.
    for (int i = 0; i < 4; ++i) {
        // Focus starts nowhere, so the four presses land on Home, General, Appearance and then
        // Pins.
        key(VK_TAB);
    }
    // Lists every target as op:byte, with an x for disabled ones, so a failure shows the order the
    // focus walked through.
    std::string ops;
    for (const TargetEntry& e : w->state.targets) {
        ops += std::to_string(static_cast<int>(e.target.op)) + ":" + std::to_string(e.target.byte) +
               (e.enabled ? " " : "x ");
    }
    EXPECT_EQ(w->state.focused.op, TargetOp::ShowSection) << ops;
    key(VK_RETURN);
    EXPECT_EQ(w->state.section, SettingsSection::Pins) << ops;
}

TEST(MainWindowWin, IconsKeepLoadingWhenTheReaderDies) {
    // Each reader answers one request and ends; its successor takes the keys left over.
    auto options = options_for(SettingsFeature::Dock);
    options.icon_reader = [](Receiver<shell::IconReadRequest> rx, Sender<shell::IconReadReply> tx) {
        // Both channel ends move into the thread and are destroyed when it finishes, which is how
        // the window's side can tell that this reader is gone.
        return start_detached_thread([rx = std::move(rx), tx = std::move(tx)]() mutable {
            shell::IconReadRequest request;
            if (rx.recv(request) == RecvStatus::Value) {
                (void)tx.send(shell::IconReadReply{request.path, {}});
            }
        });
    };
    shell::AppCatalog catalogue;
    for (const char* name : {"alpha", "beta", "gamma"}) {
        appearance::App app;
        app.Id = name;
        app.Name = name;
        // Three different paths make three separate icon requests, more than one reader will
        // answer.
        app.LaunchItem = std::string("C:\\apps\\") + name + ".exe";
        catalogue.apps.push_back(app);
    }
    options.catalogue = [catalogue](std::vector<appearance::App>, Sender<shell::AppCatalog> reply) {
        return reply.send(catalogue);
    };
    auto w = open(options);
    ASSERT_NE(w, nullptr);
    const Dock dock;
    w->state.section = SettingsSection::Pins;
    apply_main_window_sync(*w, dock.get());  // the Pins section asks for the catalogue

    // Replies arrive from other threads, so pumping and ticking are repeated until all are in. An
    // entry with an empty picture counts as loaded.
    const bool loaded = testing::eventually([&] {
        pump(*w, dock.get());
        EXPECT_TRUE(tick_main_window(*w, system_clock().now(), dock.get()).ok());
        return w->icon_cache.size() == 3;
    });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(w->state.catalog.apps.size(), 3u);
    // One reader cannot serve three icons, so at least one successor must have been started.
    EXPECT_GE(w->icons.starts(), 2u);
    EXPECT_FALSE(w->icons.outstanding());
}

}  // namespace
}  // namespace vellora::app_window
