#include <windows.h>

#include "app_runtime/instance_guard_win.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_runtime/instance_rules.hpp"
#include "app_runtime/probe_process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::app_runtime {
namespace {

using testing::eventually;
using testing::instance_probe_path;
using testing::ProbeProcess;
using testing::read_json;
using testing::read_text;
using testing::TempDir;

bool mutex_exists(const wchar_t* name) {
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (h) {
        CloseHandle(h);
    }
    return h != nullptr;
}

bool event_exists(const wchar_t* name) {
    HANDLE h = OpenEventW(SYNCHRONIZE, FALSE, name);
    if (h) {
        CloseHandle(h);
    }
    return h != nullptr;
}

std::vector<std::uint64_t> activations_of(const json::Value& state) {
    std::vector<std::uint64_t> out;
    if (const auto* a = state.find("activations")) {
        for (const auto& v : a->items()) {
            out.push_back(v.as_u64().value_or(999));
        }
    }
    return out;
}

std::string text_of(const json::Value& state, const char* key) {
    const auto* v = state.find(key);
    return v && v->as_string() ? *v->as_string() : std::string();
}

// Every test starts and ends with no instance of the session.
class InstanceGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(mutex_exists(L"Local\\VelloraVesk.App"))
            << "another application instance runs in this Wine session";
    }
    void TearDown() override { EXPECT_FALSE(mutex_exists(L"Local\\VelloraVesk.App")); }

    std::filesystem::path result(const char* name) const { return dir_ / name; }

    // Starts a probe that becomes the instance and waits until its runtime window is up.
    std::unique_ptr<ProbeProcess> start_first(const std::filesystem::path& result_file,
                                              std::vector<std::wstring> extra = {}) {
        std::vector<std::wstring> args = {L"--result", result_file.wstring()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto probe = std::make_unique<ProbeProcess>(instance_probe_path(), args);
        EXPECT_TRUE(probe->started());
        EXPECT_TRUE(eventually([&] {
            const auto state = read_json(result_file);
            return state && text_of(*state, "state") == "running";
        })) << read_text(result_file);
        return probe;
    }

    // Runs a second start to its end; returns its exit code and what it wrote.
    std::pair<std::optional<DWORD>, std::string> run_second(const char* name,
                                                            std::vector<std::wstring> flags) {
        const auto file = result(name);
        std::vector<std::wstring> args = {L"--result", file.wstring()};
        args.insert(args.end(), flags.begin(), flags.end());
        ProbeProcess probe(instance_probe_path(), args);
        EXPECT_TRUE(probe.started());
        const auto code = probe.wait();
        return {code, read_text(file)};
    }

    TempDir dir_;
};

TEST_F(InstanceGuardTest, SecondStartsHandOverPagesAndQuit) {
    const auto first_file = result("first.json");
    auto first = start_first(first_file);

    // A plain second start asks for Home, one with a page for that page; both end at once.
    auto [code, report] = run_second("dock.json", {L"--page", L"1"});
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(report, R"({"activated":true,"quit":false})");
    std::tie(code, report) = run_second("home.json", {});
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(report, R"({"activated":true,"quit":false})");

    // A logon start while the application runs ends quietly and asks for nothing: the next
    // request the first instance sees is the one after it.
    std::tie(code, report) = run_second("background.json", {L"--background", L"--page", L"2"});
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(report, R"({"activated":true,"quit":false})");
    std::tie(code, report) = run_second("widgets.json", {L"--page", L"3"});
    EXPECT_EQ(code, 0u);

    EXPECT_TRUE(eventually([&] {
        const auto state = read_json(first_file);
        return state && activations_of(*state).size() >= 3;
    }));
    EXPECT_EQ(activations_of(*read_json(first_file)), (std::vector<std::uint64_t>{1, 0, 3}));
    EXPECT_TRUE(first->running());

    // Anyone may post the message (it passes the message filter); values that are neither a
    // settings page nor the quit request change nothing, a 32-bit -1 included.
    HWND runtime = FindWindowW(nullptr, L"Vellora Vesk Runtime");
    ASSERT_NE(runtime, nullptr);
    const UINT activate = RegisterWindowMessageW(L"Vellora.Vesk.Activate");
    PostMessageW(runtime, activate, 7, 0);
    PostMessageW(runtime, activate, 0xFFFFFFFFu, 0);
    EXPECT_TRUE(eventually([&] {
        const auto state = read_json(first_file);
        return state && state->find("ignored") && state->find("ignored")->as_i64() == 2;
    }));
    EXPECT_EQ(activations_of(*read_json(first_file)), (std::vector<std::uint64_t>{1, 0, 3}));
    EXPECT_TRUE(first->running());

    std::tie(code, report) = run_second("quit.json", {L"--quit"});
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(report, R"({"activated":false,"quit":true})");
    EXPECT_EQ(first->wait(), 0u);
    const auto final_state = read_json(first_file);
    ASSERT_TRUE(final_state.has_value());
    const std::string ended = text_of(*final_state, "ended");
    EXPECT_TRUE(ended == "quit-event" || ended == "activation-quit") << ended;
    EXPECT_FALSE(event_exists(L"Local\\VelloraVesk.Quit"));
}

TEST_F(InstanceGuardTest, QuitWithNothingRunningLeavesNoNamesBehind) {
    auto [code, report] = run_second("quit.json", {L"--quit"});
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(report, R"({"activated":false,"quit":true})");
    EXPECT_FALSE(event_exists(L"Local\\VelloraVesk.Quit"));
    EXPECT_FALSE(mutex_exists(L"Local\\Vellora.App"));
    EXPECT_FALSE(mutex_exists(L"Local\\Vellora.Dock"));
}

TEST_F(InstanceGuardTest, OlderBuildRefusesStart) {
    for (const wchar_t* older : {L"Local\\Vellora.App", L"Local\\Vellora.Dock"}) {
        SCOPED_TRACE(std::string(older, older + wcslen(older)));
        HANDLE held = CreateMutexW(nullptr, FALSE, older);
        ASSERT_NE(held, nullptr);
        auto [code, report] = run_second("refused.json", {});
        CloseHandle(held);
        EXPECT_EQ(code, 1u);
        const auto parsed = json::parse(report);
        ASSERT_TRUE(parsed.ok()) << report;
        EXPECT_EQ(text_of(*parsed, "error"), kOlderBuildRunningMessage);
        EXPECT_EQ(text_of(*parsed, "hresult"), "0x80004005");
        // The refused start let go of everything it had claimed.
        EXPECT_FALSE(mutex_exists(L"Local\\VelloraVesk.App"));
        EXPECT_FALSE(event_exists(L"Local\\VelloraVesk.Quit"));
    }
}

TEST_F(InstanceGuardTest, RunOnADataFolderIgnoresTheOlderBuild) {
    HANDLE held = CreateMutexW(nullptr, FALSE, L"Local\\Vellora.Dock");
    ASSERT_NE(held, nullptr);
    const auto first_file = result("first.json");
    auto first = start_first(first_file, {L"--data-dir"});
    // Its names are not claimed: only our handle keeps the older build's mutex.
    EXPECT_FALSE(mutex_exists(L"Local\\Vellora.App"));
    CloseHandle(held);
    EXPECT_FALSE(mutex_exists(L"Local\\Vellora.Dock"));

    auto [code, report] = run_second("quit.json", {L"--quit"});
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(first->wait(), 0u);
}

TEST_F(InstanceGuardTest, StartWhileTheFirstIsStillStarting) {
    // The first instance holds its mutex but has no runtime window yet.
    HANDLE held = CreateMutexW(nullptr, FALSE, L"Local\\VelloraVesk.App");
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(FindWindowW(nullptr, L"Vellora Vesk Runtime"), nullptr);

    ManualClock clock;
    const Instant start = clock.now();
    auto plain = check_single_instance(kSettingsPageDock, false, false, false, clock);
    ASSERT_FALSE(plain.ok());
    EXPECT_EQ(plain.error().hresult(), kEFail);
    EXPECT_EQ(plain.error().message(), kStillStartingMessage);
    // 40 looks with a 50 ms pause between them.
    EXPECT_EQ(clock.now() - start, 39 * kRuntimeWindowLookupPause);

    // Background and quit starts never wait and never fail.
    for (bool quit : {false, true}) {
        const Instant before = clock.now();
        auto quiet = check_single_instance(0, quit, !quit, false, clock);
        ASSERT_TRUE(quiet.ok());
        EXPECT_FALSE(quiet->has_value());
        EXPECT_EQ(clock.now(), before);
    }
    CloseHandle(held);
}

TEST_F(InstanceGuardTest, QuitEventReachesTheGuardAndStaleSignalsAreCleared) {
    auto first = check_single_instance(0, false, false, false);
    ASSERT_TRUE(first.ok()) << first.error().text();
    ASSERT_TRUE(first->has_value());
    InstanceGuard& guard = **first;
    EXPECT_TRUE(guard.quit_event);
    EXPECT_EQ(guard.older_build_mutexes.size(), 2u);
    EXPECT_FALSE(quit_requested(guard));

    // A second start in the same session (here: this process again) asking to quit.
    auto second = check_single_instance(0, true, false, false);
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second->has_value());
    EXPECT_TRUE(quit_requested(guard));

    // Someone still holds the signalled event when the next instance starts.
    HANDLE lingering = OpenEventW(SYNCHRONIZE, FALSE, L"Local\\VelloraVesk.Quit");
    ASSERT_NE(lingering, nullptr);
    first = Error(kEFail);  // the instance ends
    auto next = check_single_instance(0, false, false, true);
    ASSERT_TRUE(next.ok());
    ASSERT_TRUE(next->has_value());
    EXPECT_FALSE(quit_requested(**next));
    EXPECT_TRUE((*next)->older_build_mutexes.empty());
    CloseHandle(lingering);
}

TEST_F(InstanceGuardTest, HandOffPostsTheRequestedValueToTheRuntimeWindow) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelloraInstanceGuardTestTarget";
    RegisterClassW(&wc);
    HWND target = CreateWindowExW(0, wc.lpszClassName, L"Vellora Vesk Runtime", WS_POPUP, 0, 0, 1,
                                  1, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(target, nullptr);
    const UINT activate = RegisterWindowMessageW(L"Vellora.Vesk.Activate");
    ASSERT_NE(activate, 0u);

    auto first = check_single_instance(0, false, false, true);
    ASSERT_TRUE(first.ok() && first->has_value());

    struct Case {
        std::uint8_t page;
        bool quit;
        WPARAM expected;
    };
    const Case cases[] = {{0, false, 0}, {2, false, 2}, {3, true, ~WPARAM{0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto second = check_single_instance(c.page, c.quit, false, false);
        ASSERT_TRUE(second.ok()) << second.error().text();
        EXPECT_FALSE(second->has_value());
        MSG msg{};
        ASSERT_TRUE(PeekMessageW(&msg, target, activate, activate, PM_REMOVE));
        EXPECT_EQ(msg.wParam, c.expected);
        EXPECT_EQ(msg.lParam, 0);
        EXPECT_FALSE(PeekMessageW(&msg, target, activate, activate, PM_REMOVE));
    }
    first = Error(kEFail);
    DestroyWindow(target);
}

}  // namespace
}  // namespace vellora::app_runtime
