/*
 * Checks in which order a dock's state gives back what it holds, and which run flags make a dock
 * interactive. Fake resources and services share one log and write to it when they are destroyed
 * or stopped, so the finished log is the release order itself. The state tests fill some slots,
 * let the state go by scope or by release(), and compare the log with a literal list.
 */
#include "dock/dock_state.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vellora::dock {
namespace {

using Log = std::shared_ptr<std::vector<std::string>>;

// A resource that notes its release by name.
class Recorded {
  public:
    Recorded(Log log, std::string name) : log_(std::move(log)), name_(std::move(name)) {}
    // Moving empties the source's log_, and the destructor skips a null log, so a moved-from
    // object leaves no second entry under the same name.
    Recorded(Recorded&& other) noexcept
        : log_(std::move(other.log_)), name_(std::move(other.name_)) {}
    Recorded& operator=(Recorded&&) = delete;
    Recorded(const Recorded&) = delete;
    ~Recorded() {
        if (log_) {
            log_->push_back(name_);
        }
    }
    Log log() const { return log_; }

  private:
    Log log_;
    std::string name_;
};

// All the handle types here are the same class, so only the name given at emplace tells their
// entries apart in the log.
struct FakePlatform {
    using WindowPreview = Recorded;
    using GlassBackdrop = Recorded;
    using Window = Recorded;
    using Renderer = Recorded;
    using IconCache = Recorded;
    using AppBar = Recorded;
    // Writes through the band's own log, so the band must still be alive: the expected list has
    // "appbar removed" ahead of "appbar".
    static void remove_appbar(AppBar& band) { band.log()->push_back("appbar removed"); }
};

struct RecordingGuard final : TaskbarGuardService {
    explicit RecordingGuard(Log l) : log(std::move(l)) {}
    ~RecordingGuard() override { log->push_back("taskbar guard"); }
    bool running() const override { return true; }
    Result<void> set_taskbar_hidden(bool) override { return {}; }
    // Separate from the destructor's entry, so the test can see that the taskbar is restored while
    // the guard still exists.
    void stop() override { log->push_back("taskbar restored"); }
    Log log;
};

struct NotedQuickControls final : QuickControlsService {
    explicit NotedQuickControls(Log l) : log(std::move(l)) {}
    ~NotedQuickControls() override { log->push_back("quick controls"); }
    Result<bool> open(QuickPage, PopupAnchor) override { return false; }
    std::optional<QuickPanelState> state() const override { return {}; }
    void close() override {}
    void start_device_refresh() override {}
    Log log;
};

struct NotedSettingsWindow final : SettingsWindowService {
    explicit NotedSettingsWindow(Log l) : log(std::move(l)) {}
    ~NotedSettingsWindow() override { log->push_back("settings window"); }
    Result<bool> open(std::uint8_t) override { return false; }
    std::optional<SettingsWindowState> state() const override { return {}; }
    Result<void> tick(Instant) override { return {}; }
    void sync() override {}
    Log log;
};

TEST(DockState, GivesTheDesktopBackFirstThenReleasesInDeclaredOrder) {
    // Declared outside the inner block, so it can be read after the closing brace has destroyed
    // the state.
    const Log log = std::make_shared<std::vector<std::string>>();
    {
        BasicDockState<FakePlatform> state;
        state.services = minimal_dock_services();
        // Made in an order of their own: the release order must not follow it.
        state.appbar.emplace(log, "appbar");
        state.renderer.emplace(log, "renderer");
        state.dock_window.emplace(log, "dock window");
        state.glass_window.emplace(log, "glass window");
        state.icons.emplace(log, "icon cache");
        state.glass_backdrop.emplace(log, "glass backdrop");
        state.window_preview.emplace(log, "window preview");
        state.services.taskbar_guard = std::make_unique<RecordingGuard>(log);
        state.services.quick_controls = std::make_unique<NotedQuickControls>(log);
        state.services.settings_window = std::make_unique<NotedSettingsWindow>(log);
    }
    EXPECT_EQ(*log, (std::vector<std::string>{"appbar removed", "appbar", "taskbar restored",
                                              "taskbar guard", "window preview", "glass backdrop",
                                              "glass window", "dock window", "renderer",
                                              "icon cache", "quick controls", "settings window"}));
}

TEST(DockState, ReleasingTwiceOrPartlyBuiltReleasesOnlyWhatExists) {
    const Log log = std::make_shared<std::vector<std::string>>();
    BasicDockState<FakePlatform> state;
    state.glass_window.emplace(log, "glass window");
    state.release();
    // The second call must add nothing: the log still holds one entry, and the slots that were
    // never filled add none either.
    state.release();
    EXPECT_EQ(*log, std::vector<std::string>{"glass window"});
}

TEST(DockRunFlags, OnlyAnUntimedDockTheUserWorksWithIsInteractive) {
    struct Case {
        DockRunFlags flags;
        bool interactive;
    };
    // Either of the first two flags is enough, and the third overrules both: {true, false, false}
    // is interactive, {true, false, true} is not.
    for (const Case& c : {Case{{true, false, false}, true}, Case{{false, true, false}, true},
                          Case{{true, true, false}, true}, Case{{false, false, false}, false},
                          Case{{true, false, true}, false}, Case{{false, true, true}, false}}) {
        EXPECT_EQ(c.flags.interactive(), c.interactive)
            << c.flags.application_run << c.flags.data_dir_given << c.flags.timed;
    }
}

}  // namespace
}  // namespace vellora::dock
