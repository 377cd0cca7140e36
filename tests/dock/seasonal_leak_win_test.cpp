// A dock run with a season chosen shows its particles' window and gives back every GDI and USER
// object the pictures took, however many were presented.

#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dock/run_dock_win.hpp"
#include "testing/temp_dir.hpp"
#include "windowing/gui_object_count_win.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;

// This process's visible particles' window, if there is one.
bool own_overlay_shown() {
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, nullptr, L"Vellora Dock Seasonal Effects")) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId() && IsWindowVisible(w)) {
            return true;
        }
    }
    return false;
}

class SeasonalLeak : public windowing::testing::GuiLeakTestBase {
  protected:
    void run_once() {
        std::atomic<bool> running{true};
        std::atomic<bool> seen{false};
        std::thread watch([&] {
            while (running && !seen) {
                seen = own_overlay_shown();
                std::this_thread::sleep_for(20ms);
            }
        });
        DockRunOptions options;
        options.application_run = false;
        options.data_dir = data_dir_.path();
        options.seconds = 1;
        UnregisterClassW(windowing::kDockWindowClass, GetModuleHandleW(nullptr));
        const Result<std::string> report = run_dock(options);
        running = false;
        watch.join();
        ASSERT_TRUE(report.ok()) << report.error().text();
        EXPECT_TRUE(seen) << "the particles' window showed during the run";
        EXPECT_FALSE(own_overlay_shown()) << "and went with the run";
    }

    testing::TempDir data_dir_;
};

TEST_F(SeasonalLeak, RunsWithParticlesGiveBackTheirObjects) {
    data_dir_.write("preferences.json", R"({"DockSeason":"autumn"})");
    expect_no_leak([&] { run_once(); });
}

}  // namespace
}  // namespace vellora::dock
