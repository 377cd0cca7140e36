// Whole dock runs, one after another in one process, must give back every GDI and USER object
// they took while app windows open and close around them and the dock repaints for them.

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "base/json.hpp"
#include "dock/run_dock_win.hpp"
#include "shell/app_window_fixture_win.hpp"
#include "testing/temp_dir.hpp"
#include "windowing/gui_object_count_win.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;

// A top-level window of this thread, shown and painted, then destroyed: it counts among the
// thread's USER objects for as long as it lives.
void open_and_close_own_window() {
    HWND window = CreateWindowExW(0, L"STATIC", L"Vellora Leak Check Window",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 160, 160, 320, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    windowing::testing::pump_messages();
    DestroyWindow(window);
    windowing::testing::pump_messages();
}

class DockLeak : public windowing::testing::GuiLeakTestBase {
  protected:
    // One timed appearance-preview run. An app window is open when it starts and goes partway
    // through, and another comes and goes while it runs, so the dock rescans and repaints.
    void run_once() {
        open_and_close_own_window();
        std::optional<testing::AppWindowFixture> leaving(std::in_place,
                                                         L"Vellora Leak Check Leaving");
        ASSERT_TRUE(leaving->started());
        std::thread churn([&] {
            std::this_thread::sleep_for(400ms);
            leaving->end();
            testing::AppWindowFixture arriving(L"Vellora Leak Check Arriving");
            std::this_thread::sleep_for(500ms);
        });
        DockRunOptions options;
        options.application_run = false;
        options.data_dir = data_dir_.path();
        options.seconds = 2;
        // Every run registers the dock's class itself, as a real start does; the class is left
        // registered by the shared test set-up and by the run before.
        UnregisterClassW(windowing::kDockWindowClass, GetModuleHandleW(nullptr));
        const Result<std::string> report = run_dock(options);
        churn.join();
        leaving.reset();
        ASSERT_TRUE(report.ok()) << report.error().text();
        // The run must have painted, or the count would say nothing about the paint path.
        const auto parsed = json::parse(*report);
        ASSERT_TRUE(parsed.ok()) << *report;
        const json::Value* paints = parsed->find("full_paints");
        ASSERT_NE(paints, nullptr) << *report;
        EXPECT_GT(paints->as_u64().value_or(0), 0u) << *report;
        open_and_close_own_window();
    }

    testing::TempDir data_dir_;
};

TEST_F(DockLeak, RepeatedPreviewRunsGiveBackTheirObjects) {
    expect_no_leak([&] { run_once(); });
}

}  // namespace
}  // namespace vellora::dock
