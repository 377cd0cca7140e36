// vellora.exe started for real with edge-case command lines: exit statuses and report files.
#include <windows.h>
#include <gtest/gtest.h>

#include "process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

struct Case {
    std::vector<std::wstring> args;  // "@" stands for the report path
    std::uint32_t status;
    const char* report;  // nullptr: no report file may exist
};

TEST(VelloraCommandLine, ExitStatusesAndReports) {
    const Case cases[] = {
        // Parse failures: silent exit 1, no report even when one is named.
        {{L"--report", L"@", L"--window", L"Dock"}, 1, nullptr},
        {{L"--report", L"@", L"--bogus", L"x"}, 1, nullptr},
        {{L"--report", L"@", L"--bogus"}, 1, nullptr},
        {{L"--report"}, 1, nullptr},
        // Check modes without a report are not run.
        {{L"--lighting-check"}, 1, nullptr},
        {{L"--verify-saved-wifi"}, 1, nullptr},
        {{L"--lighting-login-check"}, 1, nullptr},
        // A background start runs the dock without a word; a timed one ends by itself.
        {{L"--background", L"--seconds", L"1"}, 0, nullptr},
        // A quit request while nothing runs has nothing to do and ends at once.
        {{L"--quit"}, 0, nullptr},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto report = dir / "report.json";
        std::vector<std::wstring> args;
        for (const auto& a : c.args) {
            args.push_back(a == L"@" ? report.wstring() : a);
        }
        const ProcessResult r = run_process(vellora_exe(), args, 30000);
        ASSERT_TRUE(r.started);
        EXPECT_FALSE(r.timed_out) << "a run must never wait on a dialog";
        EXPECT_EQ(r.exit_code, c.status);
        if (c.report == nullptr) {
            EXPECT_FALSE(std::filesystem::exists(report));
        } else {
            EXPECT_EQ(dir.read("report.json"), c.report);
        }
    }
}

// The Wi-Fi check switches the machine's real connection, so it runs only where Wine provides
// no wireless interface at all.
bool wifi_check_is_harmless() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(VelloraCommandLine, WifiCheckWithoutWirelessReportsFailure) {
    if (!wifi_check_is_harmless()) {
        GTEST_SKIP() << "the check would change this machine's Wi-Fi connection";
    }
    TempDir dir;
    const ProcessResult r = run_process(
        vellora_exe(), {L"--verify-saved-wifi", L"--report", (dir / "r.json").wstring()}, 30000);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_code, 1u);
    EXPECT_EQ(dir.read("r.json"),
              R"({"passed":false,"reason":"未找到当前正在使用的已保存 Wi-Fi 配置。"})");
}

TEST(VelloraCommandLine, UnwritableReportGivesStatusOne) {
    if (!wifi_check_is_harmless()) {
        GTEST_SKIP() << "the check would change this machine's Wi-Fi connection";
    }
    TempDir dir;
    const auto report = dir / "no-such-folder" / "r.json";
    const ProcessResult r =
        run_process(vellora_exe(), {L"--verify-saved-wifi", L"--report", report.wstring()});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_code, 1u);
}

}  // namespace
}  // namespace vellora::testing
