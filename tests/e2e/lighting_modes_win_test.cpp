// The lighting check modes of vellora.exe on an empty, a damaged and a prepared lighting folder.
// No login is stored in any of them, so nothing leaves the machine: every cloud call ends at the
// missing "account.dat".
#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

// Points LOCALAPPDATA (inherited by the started program) at a folder for the test's life.
class LocalAppData {
  public:
    explicit LocalAppData(const std::filesystem::path& folder) {
        wchar_t buffer[32768];
        const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, 32768);
        if (n > 0 && n < 32768) {
            previous_ = std::wstring(buffer, n);
        }
        SetEnvironmentVariableW(L"LOCALAPPDATA", folder.wstring().c_str());
    }
    ~LocalAppData() {
        SetEnvironmentVariableW(L"LOCALAPPDATA", previous_ ? previous_->c_str() : nullptr);
    }

  private:
    std::optional<std::wstring> previous_;
};

constexpr const char* kMissingLogin =
    R"({"error":"米家登录已过期，请重新扫码连接。","passed":false})";

std::string run_mode(const TempDir& dir, const wchar_t* mode, std::uint32_t expected_status) {
    const auto report = dir / "report.json";
    const ProcessResult r =
        run_process(vellora_exe(), {mode, L"--report", report.wstring()}, 60000);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, expected_status);
    return std::filesystem::exists(report) ? dir.read("report.json") : std::string();
}

TEST(VelloraLightingModes, EmptyFolderReportsTheMissingLogin) {
    TempDir data;
    TempDir reports;
    LocalAppData scope(data.path());
    EXPECT_EQ(run_mode(reports, L"--lighting-check", 1), kMissingLogin);
    EXPECT_EQ(run_mode(reports, L"--lighting-verify", 1), kMissingLogin);
    EXPECT_TRUE(data.list().empty());  // a failed listing writes nothing
}

TEST(VelloraLightingModes, DamagedFolderReportsTheMissingLogin) {
    TempDir data;
    TempDir reports;
    data.write("Vellora/Lighting/state.json", "{\"Devices\":[");
    data.write("Vellora/Lighting/account.dat", "not protected data");
    data.write("Vellora/Lighting/lan.dat", "junk");
    LocalAppData scope(data.path());
    EXPECT_EQ(run_mode(reports, L"--lighting-check", 1), kMissingLogin);
    EXPECT_EQ(data.read("Vellora/Lighting/state.json"), "{\"Devices\":[");
    EXPECT_EQ(data.read("Vellora/Lighting/account.dat"), "not protected data");
}

TEST(VelloraLightingModes, StoredLampIsReportedUnreadWithoutALogin) {
    TempDir data;
    TempDir reports;
    const std::string device =
        R"({"Id":"1001","Name":"床头灯","Model":"yeelink.light.color","SpecType":"urn:miot-spec-v2:device:light:0000A001:yeelink-color:1","Online":true})";
    data.write(
        "Vellora/Lighting/state.json",
        "{\"Devices\":[" + device + "],\"Snapshot\":{\"Device\":" + device +
            R"(,"Properties":{"on":{"Name":"on","Service":2,"Id":1,"Readable":true,"Writable":true,"Minimum":0,"Maximum":1,"Step":1,"Choices":[]}},"Values":{"on":true}}})");
    LocalAppData scope(data.path());
    EXPECT_EQ(
        run_mode(reports, L"--lighting-check", 1),
        R"({"device_count":1,"lamps":[{"error":"米家登录已过期，请重新扫码连接。","model":"yeelink.light.color",)"
        R"("name":"床头灯","readable":false}],"passed":false,"values":{"on":true}})");
    // The stored state may be stale: verify writes nothing to a lamp it could not read afresh.
    EXPECT_EQ(run_mode(reports, L"--lighting-verify", 1),
              R"({"error":"无法安全确定测试灯具的初始状态。","passed":false})");
}

}  // namespace
}  // namespace vellora::testing
