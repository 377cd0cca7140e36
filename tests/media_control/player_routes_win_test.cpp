/*
 * Drives the window hold and the command routes against a real child process that plays the
 * client, with real windows, styles and window properties. A test installs the fake client, starts
 * it, finds its window and then gives the foreground to a window of its own. The hold tests
 * compare the client's window before, during and after. The route tests see which way a command
 * went: IPC sends are collected in the fake MusicClient, started command lines in the log file.
 * Passing later times to upkeep ends a hold without waiting for it.
 */
#include "media_control/player_routes_win.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/clock.hpp"
#include "base/utf.hpp"
#include "media_control/player_hold_win.hpp"
#include "testing/child_process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"
#include "windowing/cloak_record.hpp"

namespace vellora::media_control {
namespace {

namespace fs = std::filesystem;

// The fake client copied as "cloudmusic.exe" into a folder of its own, logging to a file there.
class FakeClientInstall {
  public:
    // The log path goes into this process's environment, which children started later inherit, so
    // the install must come before the client. With two installs alive the later one sets the path
    // for both.
    explicit FakeClientInstall(const std::string& folder = "CloudMusic") {
        exe_ = temp_ / folder / "cloudmusic.exe";
        fs::create_directories(exe_.parent_path());
        fs::copy_file(testing::test_bin_folder() / L"fake_cloudmusic.exe", exe_);
        log_ = temp_ / "client.log";
        SetEnvironmentVariableW(L"VELLORA_FAKE_CLOUDMUSIC_LOG", log_.wstring().c_str());
    }
    ~FakeClientInstall() { SetEnvironmentVariableW(L"VELLORA_FAKE_CLOUDMUSIC_LOG", nullptr); }
    const fs::path& exe() const { return exe_; }
    std::string exe_utf8() const { return utf8_from_path(exe_); }
    // A log that no client has created yet reads as an empty string, which the tests use to show
    // that nothing was started.
    std::string log() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    testing::TempDir temp_;
    fs::path exe_;
    fs::path log_;
};

struct RunningClient {
    // Searches the top-level windows once, after the child has started. window stays null if none
    // matches, so the tests assert it first. The class is checked besides the process id because a
    // process can own other windows.
    RunningClient(const FakeClientInstall& install, const std::wstring& args)
        : process(install.exe(), args, L"Local\\VelloraFakeCloudMusic") {
        if (process.started()) {
            EnumWindows(
                [](HWND w, LPARAM p) -> BOOL {
                    // A lambda without captures is needed to convert to the plain callback
                    // pointer, so the object travels in the LPARAM. FALSE stops the search at the
                    // first match.
                    auto* self = reinterpret_cast<RunningClient*>(p);
                    wchar_t name[64] = {};
                    GetClassNameW(w, name, 64);
                    if (window_of_process(w, self->process.pid()) &&
                        std::wstring(name) == kPlayerWindowClass) {
                        self->window = w;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(this));
        }
    }
    testing::ChildProcess process;
    HWND window = nullptr;
};

// A window of the test process to hold the foreground, as the user's own window would.
class UserWindow {
  public:
    // Built after the client so that it takes the foreground and leaves the client's window in the
    // background. The class stays registered, so a later RegisterClassW in the same process fails
    // and the window uses the class already there.
    UserWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VelloraRoutesUserWindow";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"user", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  400, 300, 200, 100, nullptr, nullptr, wc.hInstance, nullptr);
        SetForegroundWindow(window_);
    }
    ~UserWindow() { DestroyWindow(window_); }
    HWND get() const { return window_; }

  private:
    HWND window_ = nullptr;
};

class FakeMusicClient final : public MusicClient {
  public:
    NetEaseSample read_position(std::uint32_t, std::string_view) override { return sample; }
    std::optional<NetEaseTrack> read_track(std::uint32_t, std::string_view) override {
        return std::nullopt;
    }
    bool ipc_capable() const override { return ipc; }
    // Records the attempt before deciding whether it works, so a failed send is counted in sent
    // too. A success carries a non-null holder and a deadline 5 s ahead.
    std::optional<IpcMapping> send_ipc(std::uint32_t pid, std::string_view url) override {
        sent.emplace_back(pid, std::string(url));
        if (!ipc_works) {
            return std::nullopt;
        }
        return IpcMapping{std::make_shared<int>(0), system_clock().now() + std::chrono::seconds(5)};
    }
    NetEaseSample sample;
    bool ipc = false;
    bool ipc_works = true;
    std::vector<std::pair<std::uint32_t, std::string>> sent;
};

LONG_PTR ex_style(HWND w) {
    return GetWindowLongPtrW(w, GWL_EXSTYLE);
}
bool cloaked(HWND w) {
    return (ex_style(w) & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) ==
           (WS_EX_LAYERED | WS_EX_TRANSPARENT);
}
// True while either property is left, so a false result proves that both were removed.
bool has_records(HWND w) {
    return GetPropW(w, kPlayerHoldProperty) || GetPropW(w, windowing::kCloakStyleProperty);
}

PlayerCommand command_for(const RunningClient& client, const std::string& exe,
                          MediaCommand which = MediaCommand::next) {
    PlayerCommand c;
    c.command = which;
    c.process_id = client.process.pid();
    c.player_window = reinterpret_cast<std::uintptr_t>(client.window);
    c.exe_path = exe;
    return c;
}

TEST(PlayerHoldOnWine, ABackgroundWindowIsCloakedAndDisabledThenGivenBackAsItWas) {
    FakeClientInstall install;
    RunningClient client(install, L"");
    ASSERT_TRUE(client.window);
    UserWindow user;
    const LONG_PTR style_before = ex_style(client.window);

    auto hold = hold_player_window(client.window, client.process.pid(), true, system_clock());
    ASSERT_TRUE(hold);
    ASSERT_TRUE(hold->cloak);
    EXPECT_TRUE(cloaked(client.window));
    EXPECT_FALSE(IsWindowEnabled(client.window));
    EXPECT_TRUE(IsWindowVisible(client.window)) << "a visible window is only cloaked";
    EXPECT_TRUE(has_records(client.window));

    release_player_window(*hold, system_clock());
    EXPECT_FALSE(hold->cloak);
    EXPECT_EQ(ex_style(client.window), style_before);
    EXPECT_TRUE(IsWindowEnabled(client.window));
    EXPECT_TRUE(IsWindowVisible(client.window));
    EXPECT_FALSE(IsIconic(client.window));
    EXPECT_FALSE(has_records(client.window));
}

// A minimised window is hidden, not only cloaked. The release has to show it still minimised and
// without activating it, which a plain restore would do.
TEST(PlayerHoldOnWine, AMinimisedWindowIsHiddenForTheLaunchAndComesBackMinimisedNotActive) {
    FakeClientInstall install;
    RunningClient client(install, L"--minimised");
    ASSERT_TRUE(client.window);
    UserWindow user;
    ASSERT_TRUE(IsIconic(client.window));

    auto hold = hold_player_window(client.window, client.process.pid(), false, system_clock());
    ASSERT_TRUE(hold);
    EXPECT_TRUE(hold->hidden_by_us);
    EXPECT_FALSE(IsWindowVisible(client.window));

    release_player_window(*hold, system_clock());
    EXPECT_TRUE(IsWindowVisible(client.window));
    EXPECT_TRUE(IsIconic(client.window));
    EXPECT_TRUE(IsWindowEnabled(client.window));
    EXPECT_NE(GetForegroundWindow(), client.window);
    EXPECT_FALSE(has_records(client.window));
}

// The window goes with its process, so the release gets a dead handle. It must still drop the
// cloak object, and the recovery finds no record left to undo.
TEST(PlayerHoldOnWine, AClientThatEndsMidHoldLeavesTheReleaseNothingToDoButDropTheCloak) {
    FakeClientInstall install;
    RunningClient client(install, L"--minimised");
    ASSERT_TRUE(client.window);
    UserWindow user;
    auto hold = hold_player_window(client.window, client.process.pid(), false, system_clock());
    ASSERT_TRUE(hold);
    client.process.end();
    release_player_window(*hold, system_clock());
    EXPECT_FALSE(hold->cloak);
    EXPECT_FALSE(IsWindow(client.window));
    EXPECT_EQ(recover_player_windows(), 0u);
}

TEST(PlayerHoldOnWine, AHoldLeftByAnEndedDockIsUndoneFromTheRecordOnTheWindow) {
    FakeClientInstall install;
    RunningClient client(install, L"--minimised");
    ASSERT_TRUE(client.window);
    UserWindow user;
    const LONG_PTR style_before = ex_style(client.window);
    {
        // The holder never releases, as a crashed dock would not.
        auto hold = hold_player_window(client.window, client.process.pid(), false, system_clock());
        ASSERT_TRUE(hold);
        ASSERT_FALSE(IsWindowVisible(client.window));
    }
    // The hold object is gone by now and its end undid nothing. The recovery has to work from what
    // is stored on the window, and it reports one window.
    EXPECT_EQ(recover_player_windows(), 1u);
    EXPECT_TRUE(IsWindowEnabled(client.window));
    EXPECT_EQ(ex_style(client.window), style_before);
    EXPECT_FALSE(has_records(client.window));
    // Visibility is polled because the window may be shown a little after the call returns.
    EXPECT_TRUE(testing::eventually([&] { return IsWindowVisible(client.window) != FALSE; }));
    EXPECT_TRUE(IsIconic(client.window));
    EXPECT_EQ(recover_player_windows(), 0u);
}

TEST(PlayerRoutesOnWine,
     TheCommandLineStartsTheClientWithTheCommandAndCannotConfirmWithoutSamples) {
    FakeClientInstall install;
    RunningClient client(install, L"");
    ASSERT_TRUE(client.window);
    UserWindow user;
    FakeMusicClient music;  // no samples, the build without the IPC channel
    auto routes = make_player_routes();

    // There is no sample before or after the launch, so the effect cannot be judged and the result
    // is unconfirmed, not failed.
    EXPECT_EQ(routes->run(command_for(client, install.exe_utf8()), music),
              CommandOutcome::unconfirmed);
    EXPECT_TRUE(music.sent.empty());
    EXPECT_TRUE(routes->holding());
    // The started process writes its log in its own time, possibly after run has returned.
    EXPECT_TRUE(testing::eventually([&] {
        return install.log() == "webcmd " + netease_command_url("next") + "\n";
    })) << install.log();

    // The hold lasts past the command and ends at its deadline.
    routes->upkeep(system_clock().now());
    EXPECT_TRUE(routes->holding());
    routes->upkeep(system_clock().now() + std::chrono::seconds(3));
    EXPECT_FALSE(routes->holding());
    EXPECT_FALSE(has_records(client.window));
}

TEST(PlayerRoutesOnWine, ThePathStartedMustBeTheImageOfTheClientsProcess) {
    FakeClientInstall install;
    FakeClientInstall other("Elsewhere");
    RunningClient client(install, L"");
    ASSERT_TRUE(client.window);
    UserWindow user;
    FakeMusicClient music;
    auto routes = make_player_routes();
    // Three near misses: an existing copy in another folder, the right folder with another file
    // name, and a bare name without a folder.
    for (const std::string& exe :
         {other.exe_utf8(), utf8_from_path(install.exe().parent_path() / "player.exe"),
          std::string("cloudmusic.exe")}) {
        EXPECT_EQ(routes->run(command_for(client, exe), music), CommandOutcome::failed) << exe;
    }
    // A process that must not appear cannot be polled for, so it gets 300 ms to show up. Both logs
    // are read because other was installed last and set the log path.
    Sleep(300);
    EXPECT_EQ(install.log() + other.log(), "");
    routes->release();
    EXPECT_FALSE(routes->holding());
    EXPECT_TRUE(IsWindowEnabled(client.window));
}

TEST(PlayerRoutesOnWine, TheIpcBuildIsSentTheCommandWhileTheWindowIsHeld) {
    FakeClientInstall install;
    RunningClient client(install, L"");
    ASSERT_TRUE(client.window);
    UserWindow user;
    FakeMusicClient music;
    music.ipc = true;
    // The position stands still at 12.0, which the launch confirmation takes for a pause, yet a
    // command sent by IPC is reported as unconfirmed.
    music.sample = NetEaseSample{true, 5, 12.0};
    auto routes = make_player_routes();

    auto pause = command_for(client, install.exe_utf8(), MediaCommand::play_pause);
    pause.was_playing = true;
    EXPECT_EQ(routes->run(pause, music), CommandOutcome::unconfirmed);
    ASSERT_EQ(music.sent.size(), 1u);
    EXPECT_EQ(music.sent[0].first, client.process.pid());
    EXPECT_EQ(music.sent[0].second, netease_command_url("pause"));
    EXPECT_TRUE(cloaked(client.window));
    routes->upkeep(system_clock().now() + std::chrono::seconds(1));
    EXPECT_TRUE(routes->holding());

    // A second command within the hold keeps it and pushes its end on.
    Sleep(200);
    // At least 200 ms have passed since the first command, so 1600 ms from here is 1800 ms or more
    // from that one, and the hold still stands. At 2 s from here it is over: its end counts from
    // the latest command.
    const Instant second = system_clock().now();
    EXPECT_EQ(routes->run(pause, music), CommandOutcome::unconfirmed);
    EXPECT_EQ(music.sent.size(), 2u);
    routes->upkeep(second + std::chrono::milliseconds(1600));
    EXPECT_TRUE(routes->holding());
    EXPECT_TRUE(cloaked(client.window));
    routes->upkeep(second + std::chrono::seconds(2));
    EXPECT_FALSE(routes->holding());
    EXPECT_FALSE(cloaked(client.window));
    EXPECT_EQ(install.log(), "") << "nothing was started";
}

TEST(PlayerRoutesOnWine, AFailedIpcSendFallsBackToTheCommandLine) {
    FakeClientInstall install;
    RunningClient client(install, L"");
    ASSERT_TRUE(client.window);
    UserWindow user;
    FakeMusicClient music;
    music.ipc = true;
    music.ipc_works = false;
    auto routes = make_player_routes();
    EXPECT_EQ(routes->run(command_for(client, install.exe_utf8(), MediaCommand::previous), music),
              CommandOutcome::unconfirmed);
    // One attempt, with no second try before the command line takes over.
    EXPECT_EQ(music.sent.size(), 1u);
    EXPECT_TRUE(testing::eventually([&] {
        return install.log() == "webcmd " + netease_command_url("previous") + "\n";
    })) << install.log();
}

TEST(PlayerRoutesOnWine, AWindowOfAnotherProcessIsNeverTouched) {
    FakeClientInstall install;
    RunningClient client(install, L"");
    ASSERT_TRUE(client.window);
    UserWindow user;
    FakeMusicClient music;
    auto routes = make_player_routes();
    auto c = command_for(client, install.exe_utf8());
    // The window belongs to the client but the command now names this process. The mismatch has to
    // stop the run before the window is held or its style changed.
    c.process_id = GetCurrentProcessId();
    EXPECT_EQ(routes->run(c, music), CommandOutcome::failed);
    EXPECT_FALSE(routes->holding());
    EXPECT_FALSE(cloaked(client.window));
}

}  // namespace
}  // namespace vellora::media_control
