// The prototype dock harness run for real: vellora.exe with options that select neither the
// application nor the appearance preview, asserted on its summary report and on its windows.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/json.hpp"
#include "process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

const std::vector<std::string> kSummaryKeys = {"duration_ms",
                                               "glass",
                                               "tiles",
                                               "previews",
                                               "frames",
                                               "spectrum_updates",
                                               "spectrum_frames",
                                               "track_changes",
                                               "audio_packets",
                                               "voiced_frames",
                                               "audio_error",
                                               "exit",
                                               "private_working_set",
                                               "private_commit",
                                               "cpu_100ns"};

// A process started without waiting; terminated if a test leaves it running.
class Started {
  public:
    Started(const std::filesystem::path& exe, const std::vector<std::wstring>& args) {
        std::wstring cmd = quote_argument(exe.wstring());
        for (const auto& a : args) {
            cmd += L" " + quote_argument(a);
        }
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &si, &pi_)) {
            CloseHandle(pi_.hThread);
            pi_.hThread = nullptr;
        }
    }
    ~Started() {
        if (pi_.hProcess) {
            if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) {
                TerminateProcess(pi_.hProcess, 255);
                WaitForSingleObject(pi_.hProcess, 5000);
            }
            CloseHandle(pi_.hProcess);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool ok() const { return pi_.hProcess != nullptr; }
    DWORD pid() const { return pi_.dwProcessId; }
    // The exit status, or none when the process is still running after the wait.
    std::optional<DWORD> wait(DWORD timeout_ms) const {
        if (WaitForSingleObject(pi_.hProcess, timeout_ms) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(pi_.hProcess, &code);
        return code;
    }

  private:
    PROCESS_INFORMATION pi_{};
};

// The process's visible top-level window of that class and title, looked for until it shows up
// (a fresh Wine process takes a while to get going).
HWND wait_for_window(DWORD pid, const wchar_t* class_name, const wchar_t* title,
                     int attempts = 300) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        HWND w = nullptr;
        while ((w = FindWindowExW(nullptr, w, class_name, title)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid && IsWindowVisible(w)) {
                return w;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

HWND wait_for_dock_window(DWORD pid) {
    return wait_for_window(pid, L"VelloraHarborlinePrototype", L"Vellora Vesk Dock");
}

// The report read back and parsed; the keys must come in their fixed order.
json::Value read_summary(const TempDir& dir) {
    const std::string text = dir.read("summary.json");
    EXPECT_EQ(text.rfind("{\n  \"duration_ms\": ", 0), 0u) << "pretty, two-space indentation:\n"
                                                           << text;
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    if (!parsed.ok()) {
        return json::Value::object();
    }
    std::vector<std::string> keys;
    for (const auto& [key, value] : parsed->members()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, kSummaryKeys);
    return std::move(parsed.value());
}

std::uint64_t number(const json::Value& summary, const char* key) {
    const json::Value* v = summary.find(key);
    EXPECT_NE(v, nullptr) << key;
    const auto n = v ? v->as_u64() : std::nullopt;
    EXPECT_TRUE(n.has_value()) << key;
    return n.value_or(0);
}

std::string text_of(const json::Value& summary, const char* key) {
    const json::Value* v = summary.find(key);
    return v && v->as_string() ? *v->as_string() : std::string("<missing>");
}

TEST(PrototypeHarness, TimedRunWritesAPlausibleSummary) {
    TempDir dir;
    const auto report = dir / "summary.json";
    const ProcessResult r =
        run_process(vellora_exe(), {L"--seconds", L"2", L"--report", report.wstring()}, 60000);
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0u);
    const json::Value s = read_summary(dir);
    EXPECT_EQ(text_of(s, "exit"), "timer");
    EXPECT_GE(number(s, "duration_ms"), 2000u);
    EXPECT_GE(number(s, "frames"), 1u);
    EXPECT_LE(number(s, "tiles"), 16u);
    EXPECT_TRUE(s.find("glass")->is_bool());
    // No music player on the bench: no title, no capture, the levels never move.
    EXPECT_EQ(number(s, "track_changes"), 0u);
    EXPECT_EQ(number(s, "audio_packets"), 0u);
    EXPECT_EQ(number(s, "voiced_frames"), 0u);
    EXPECT_TRUE(s.find("audio_error")->is_null());
    EXPECT_EQ(number(s, "spectrum_updates"), 0u);
    EXPECT_EQ(number(s, "spectrum_frames"), 0u);
    EXPECT_EQ(number(s, "previews"), 0u);
    (void)number(s, "private_working_set");
    (void)number(s, "private_commit");
    EXPECT_GT(number(s, "cpu_100ns"), 0u);
}

TEST(PrototypeHarness, AppWindowBecomesATileAndItsPreviewOpensOnRequest) {
    const auto fixture = program_dir() / L"shell_window_fixture.exe";
    if (!std::filesystem::exists(fixture)) {
        GTEST_SKIP() << "shell_window_fixture.exe has not been built";
    }
    Started app(fixture,
                {L"--windows", L"main", L"--title", L"Harness Tile", L"--limit-ms", L"60000"});
    ASSERT_TRUE(app.ok());
    HWND window = wait_for_window(app.pid(), L"VelloraShellFixture", L"Harness Tile main");
    ASSERT_NE(window, nullptr);

    TempDir dir;
    const auto report = dir / "summary.json";
    const std::wstring handle = std::to_wstring(reinterpret_cast<std::intptr_t>(window));
    const ProcessResult r = run_process(
        vellora_exe(),
        {L"--seconds", L"4", L"--preview-window", handle, L"--report", report.wstring()}, 60000);
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0u);
    const json::Value s = read_summary(dir);
    EXPECT_EQ(text_of(s, "exit"), "timer");
    EXPECT_GE(number(s, "tiles"), 1u);
    EXPECT_EQ(number(s, "previews"), 1u);
}

TEST(PrototypeHarness, ClosingTheDockWindowEndsTheRun) {
    TempDir dir;
    const auto report = dir / "summary.json";
    Started run(vellora_exe(), {L"--report", report.wstring()});
    ASSERT_TRUE(run.ok());
    HWND dock = wait_for_dock_window(run.pid());
    ASSERT_NE(dock, nullptr);
    // The dock is not a click target of a timed run only.
    EXPECT_EQ(GetWindowLongPtrW(dock, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(dock, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 10000, &result);
    const auto status = run.wait(30000);
    ASSERT_TRUE(status.has_value()) << "the run must end when its window is closed";
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(text_of(read_summary(dir), "exit"), "closed");
}

TEST(PrototypeHarness, LongestRunTimeDoesNotEndTheRunEarly) {
    TempDir dir;
    const auto report = dir / "summary.json";
    Started run(vellora_exe(),
                {L"--seconds", L"18446744073709551615", L"--report", report.wstring()});
    ASSERT_TRUE(run.ok());
    HWND dock = wait_for_dock_window(run.pid());
    ASSERT_NE(dock, nullptr);
    // A timed run's dock lets clicks through.
    EXPECT_NE(GetWindowLongPtrW(dock, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    // Let the frame timer tick a few times: an end-of-run check that overflowed would end the
    // run as "timer" on its first tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PostMessageW(dock, WM_CLOSE, 0, 0);
    const auto status = run.wait(30000);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(text_of(read_summary(dir), "exit"), "closed");
}

TEST(PrototypeHarness, CloseGlyphClickEndsTheRun) {
    TempDir dir;
    const auto report = dir / "summary.json";
    Started run(vellora_exe(), {L"--report", report.wstring()});
    ASSERT_TRUE(run.ok());
    HWND dock = wait_for_dock_window(run.pid());
    ASSERT_NE(dock, nullptr);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(dock, &r));
    EXPECT_EQ(r.bottom - r.top, 72);
    const int width = r.right - r.left;
    // Left of the glyph's 46 pixels nothing happens; inside them the run ends.
    PostMessageW(dock, WM_LBUTTONUP, 0, MAKELPARAM(width - 47, 36));
    EXPECT_FALSE(run.wait(500).has_value());
    PostMessageW(dock, WM_LBUTTONUP, 0, MAKELPARAM(width - 20, 36));
    const auto status = run.wait(30000);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u);
    const json::Value s = read_summary(dir);
    EXPECT_EQ(text_of(s, "exit"), "close_button");
    EXPECT_GE(number(s, "frames"), 1u);
}

TEST(PrototypeHarness, HoveringATileOpensItsPreview) {
    const auto fixture = program_dir() / L"shell_window_fixture.exe";
    if (!std::filesystem::exists(fixture)) {
        GTEST_SKIP() << "shell_window_fixture.exe has not been built";
    }
    Started app(fixture,
                {L"--windows", L"main", L"--title", L"Harness Hover", L"--limit-ms", L"60000"});
    ASSERT_TRUE(app.ok());
    ASSERT_NE(wait_for_window(app.pid(), L"VelloraShellFixture", L"Harness Hover main"), nullptr);

    TempDir dir;
    const auto report = dir / "summary.json";
    Started run(vellora_exe(), {L"--report", report.wstring()});
    ASSERT_TRUE(run.ok());
    HWND dock = wait_for_dock_window(run.pid());
    ASSERT_NE(dock, nullptr);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(dock, &r));
    // The cursor rests on one tile after another until a preview shows: other programs on the
    // bench may own the first tiles, and their windows may be gone by the time of the hover.
    HWND preview = nullptr;
    for (int tile = 0; tile < 16 && preview == nullptr; ++tile) {
        ASSERT_TRUE(SetCursorPos(r.left + 14 + 60 * tile + 30, r.top + 36));
        preview =
            wait_for_window(run.pid(), L"VelloraHarborlinePrototype", L"Vellora Vesk preview", 50);
    }
    EXPECT_NE(preview, nullptr);
    PostMessageW(dock, WM_LBUTTONUP, 0, MAKELPARAM(r.right - r.left - 10, 36));
    const auto status = run.wait(30000);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u);
    const json::Value s = read_summary(dir);
    EXPECT_EQ(text_of(s, "exit"), "close_button");
    EXPECT_GE(number(s, "tiles"), 1u);
    EXPECT_GE(number(s, "previews"), 1u);
    // The hover highlight came and was drawn in a frame of its own.
    EXPECT_GE(number(s, "frames"), 2u);
}

}  // namespace
}  // namespace vellora::testing
