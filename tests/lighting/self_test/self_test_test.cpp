#include "lighting/self_test.hpp"

#include <gtest/gtest.h>

#include "lighting/discovery/fake_mi_cloud.hpp"
#include "lighting/storage.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

using testing::device_entry;
using testing::FakeMiCloud;
using testing::FakePlatform;
using testing::kColourSpecType;

// The lamp's values in the fake cloud, readable in a failure message.
std::string lamp_text(const std::map<testing::PropKey, json::Value>& values) {
    std::string out;
    for (const auto& [key, value] : values) {
        out += std::to_string(key.second) + "=" + json::to_compact(value) + " ";
    }
    return out;
}

const std::string kColourValues =
    "{\"brightness\":50,\"color\":16711680,\"color-temperature\":4000,\"current-color-mode\":2,"
    "\"mode\":0,\"on\":true}";

class SelfTest : public ::testing::Test {
  protected:
    SelfTest() {
        testing::store_fake_account(platform, folder.path());
        cloud.specs[std::string(kColourSpecType)] = testing::colour_lamp_spec();
        cloud.values["1001"] = testing::colour_lamp_values();
        cloud.attach(platform);
    }
    std::string run(int mode) {
        return json::to_compact(run_lighting_self_test(platform.seams, folder.path(), mode),
                                json::KeyOrder::Sorted);
    }
    vellora::testing::TempDir folder;
    FakePlatform platform;
    FakeMiCloud cloud;
};

TEST_F(SelfTest, FixedReports) {
    EXPECT_EQ(json::to_compact(run_lighting_self_test(platform.seams, std::nullopt, 0)),
              "{\"passed\":false}");

    std::filesystem::remove(folder / "account.dat");
    EXPECT_EQ(run(0), "{\"error\":\"米家登录已过期，请重新扫码连接。\",\"passed\":false}");
    EXPECT_EQ(run(1), "{\"error\":\"米家登录已过期，请重新扫码连接。\",\"passed\":false}");

    testing::store_fake_account(platform, folder.path());
    testing::one_home(cloud, {});
    EXPECT_EQ(run(0), "{\"error\":\"没有在米家账户中找到灯具。\",\"passed\":false}");
}

TEST_F(SelfTest, CheckReportsEveryLamp) {
    testing::one_home(cloud, {device_entry("1001", "一", std::string(kColourSpecType), "m1"),
                              device_entry("2002", "二", std::string(kColourSpecType), "m2")});
    const int downloads_before = cloud.spec_downloads;
    EXPECT_EQ(run(0),
              "{\"device_count\":2,\"lamps\":[{\"model\":\"m1\",\"name\":\"一\",\"readable\":true,"
              "\"rgb\":true,"
              "\"seat_sensing\":null,\"values\":" +
                  kColourValues +
                  "},{\"error\":\"灯具未完整接受指令。\",\"model\":\"m2\",\"name\":\"二\","
                  "\"readable\":false}],"
                  "\"passed\":false,\"values\":" +
                  kColourValues + "}");
    // The listing downloaded the shown lamp's spec; the other lamp's entry downloaded its own.
    EXPECT_EQ(cloud.spec_downloads - downloads_before, 2);

    cloud.values["2002"] = testing::colour_lamp_values(false);
    cloud.values["2002"][{2, 1}] = json::Value::number_u64(1);  // "on" that is no boolean
    const std::string report = run(0);
    EXPECT_NE(report.find("\"passed\":false"), std::string::npos);
    EXPECT_NE(report.find("\"name\":\"二\",\"readable\":false,\"rgb\":true"), std::string::npos);

    cloud.values["2002"] = testing::colour_lamp_values(false);
    EXPECT_NE(run(0).find("\"passed\":true"), std::string::npos);
}

TEST_F(SelfTest, StoredStateNeverPassesForARead) {
    testing::one_home(cloud, {device_entry("1001", "一", std::string(kColourSpecType), "m1")});
    ASSERT_NE(run(0).find("\"passed\":true"), std::string::npos);  // leaves "state.json" behind
    // Offline, the listing falls back to the stored list and state; the check still reads the
    // lamp and reports what that gave.
    cloud.offline = true;
    EXPECT_EQ(run(0),
              "{\"device_count\":1,\"lamps\":[{\"error\":\"无法读取米家灯具，请确认灯具在线。\","
              "\"model\":\"m1\","
              "\"name\":\"一\",\"readable\":false}],\"passed\":false,\"values\":" +
                  kColourValues + "}");
}

TEST_F(SelfTest, VerifyChangesAndRestoresTheOneLamp) {
    testing::one_home(cloud, {device_entry("1001", "一", std::string(kColourSpecType), "m1")});
    EXPECT_EQ(
        run(1),
        "{\"original_power_restored\":true,\"original_settings_restored\":true,\"passed\":true,"
        "\"power_confirmed\":true,\"property_changes\":{\"brightness\":true,\"color\":true,"
        "\"color-temperature\":true,\"mode\":true}}");
    // The planned targets went out in order, then the originals came back.
    std::vector<std::string> sets;
    for (const auto& call : cloud.calls) {
        if (call.path == "/miotspec/prop/set") {
            const auto& item = call.params.find("params")->items()[0];
            sets.push_back(std::to_string(*item.find("piid")->as_u64()) + "=" +
                           json::to_compact(*item.find("value")));
        }
    }
    EXPECT_EQ(sets,
              (std::vector<std::string>{"1=false", "1=true", "3=2", "4=2700", "5=11059199", "2=1",
                                        "2=0", "5=16711680", "4=4000", "3=50", "1=true"}));
    EXPECT_EQ(cloud.values["1001"], testing::colour_lamp_values());
}

TEST_F(SelfTest, VerifyOfALampThatIsOff) {
    cloud.values["1001"] = testing::colour_lamp_values(false);
    testing::one_home(cloud, {device_entry("1001", "一", std::string(kColourSpecType), "m1")});
    EXPECT_NE(run(1).find("\"passed\":true"), std::string::npos);
    EXPECT_EQ((cloud.values["1001"][testing::PropKey{2, 1}]), json::Value::boolean(false));
    EXPECT_EQ(cloud.count("/miotspec/prop/set"), 10);  // on, four changes, four restores, off
}

TEST_F(SelfTest, VerifyReportsAChangeTheLampIgnored) {
    testing::one_home(cloud, {device_entry("1001", "一", std::string(kColourSpecType), "m1")});
    cloud.stuck.insert({2, 2});  // "mode"
    EXPECT_EQ(
        run(1),
        "{\"original_power_restored\":true,\"original_settings_restored\":true,\"passed\":false,"
        "\"power_confirmed\":true,\"property_changes\":{\"brightness\":true,\"color\":true,"
        "\"color-temperature\":true,\"mode\":false}}");
}

TEST_F(SelfTest, VerifyWithoutConfirmedPowerOnlyRestoresThePower) {
    cloud.values["1001"] = testing::colour_lamp_values(false);
    testing::one_home(cloud, {device_entry("1001", "一", std::string(kColourSpecType), "m1")});
    cloud.stuck.insert({2, 1});
    EXPECT_EQ(
        run(1),
        "{\"original_power_restored\":true,\"original_settings_restored\":true,\"passed\":false,"
        "\"power_confirmed\":false,\"property_changes\":{}}");
    EXPECT_EQ(cloud.count("/miotspec/prop/set"), 2);
}

TEST_F(SelfTest, VerifyRefusesWhatItCannotSafelyRestore) {
    testing::one_home(cloud, {device_entry("1001", "一", std::string(kColourSpecType), "m1"),
                              device_entry("2002", "二", std::string(kColourSpecType), "m2")});
    cloud.values["2002"] = testing::colour_lamp_values();
    EXPECT_EQ(run(1), "{\"error\":\"无法安全确定测试灯具的初始状态。\",\"passed\":false}");
    EXPECT_EQ(cloud.count("/miotspec/prop/set"), 0);

    testing::one_home(cloud, {device_entry("1001", "一", std::string(kColourSpecType), "m1")});
    cloud.values["1001"][{2, 1}] = json::Value::number_u64(1);  // an "on" that is no boolean
    EXPECT_EQ(run(1), "{\"error\":\"无法安全确定测试灯具的初始状态。\",\"passed\":false}");
    EXPECT_EQ(cloud.count("/miotspec/prop/set"), 0);
}

TEST_F(SelfTest, VerifyNeverRestoresAStoredStateItDidNotRead) {
    // The lamp was last seen on at brightness 50; since then the user switched it off at 80.
    // The listing cannot read it and shows the stored state; the verify run must work from what
    // the lamp holds now, or not run at all.
    struct Case {
        const char* what;
        int failed_reads;  // reads that fail, the listing's first
        std::string report;
    } cases[] = {
        {"read again", 1,
         "{\"original_power_restored\":true,\"original_settings_restored\":true,\"passed\":true,"
         "\"power_confirmed\":true,\"property_changes\":{\"brightness\":true,\"color\":true,"
         "\"color-temperature\":true,\"mode\":true}}"},
        {"still unreadable", 2,
         "{\"error\":\"无法安全确定测试灯具的初始状态。\",\"passed\":false}"},
    };
    for (const auto& c : cases) {
        cloud.values["1001"] = testing::colour_lamp_values();
        cloud.attach(platform);
        testing::one_home(cloud, {device_entry("1001", "一", std::string(kColourSpecType), "m1")});
        ASSERT_NE(run(0).find("\"passed\":true"), std::string::npos) << c.what;

        cloud.values["1001"] = testing::colour_lamp_values(false);
        cloud.values["1001"][{2, 3}] = json::Value::number_u64(80);
        const std::string left_by_the_user = lamp_text(cloud.values["1001"]);
        const int sets_before = cloud.count("/miotspec/prop/set");
        int failing = c.failed_reads;
        platform.https.handler = [&](const HttpsRequest& r) -> Result<HttpsReply> {
            if (r.path == "/app/miotspec/prop/get" && failing > 0) {
                --failing;
                return Error(kEFail, "lost");
            }
            return cloud.answer(r);
        };
        EXPECT_EQ(run(1), c.report) << c.what;
        EXPECT_EQ(failing, 0) << c.what;
        EXPECT_EQ(lamp_text(cloud.values["1001"]), left_by_the_user) << c.what;
        if (c.failed_reads > 1) {
            EXPECT_EQ(cloud.count("/miotspec/prop/set"), sets_before) << c.what;
        }
    }
}

TEST(SelfTestPlan, TargetsFollowTheGrid) {
    // Lamps with one adjustable property each; the verify run's first change shows the target.
    struct Case {
        const char* what;
        std::uint32_t piid;  // 3 brightness, 4 colour temperature, 5 colour
        std::string range;
        std::uint32_t current;
        std::optional<std::uint32_t> target;
    } cases[] = {
        {"brightness above the minimum", 3, "[1,100,1]", 2, 1},
        {"brightness at the minimum", 3, "[1,100,1]", 1, 2},
        {"temperature at 4000", 4, "[2700,6500,100]", 4000, 2700},
        {"temperature wide range", 4, "[1700,6500,100]", 5000, 4000},
        {"temperature off the grid", 4, "[2701,6501,100]", 5001, 2701},
        {"colour at the first choice", 5, "[0,16777215,1]", 11059199, 12232959},
        {"colour range of one value", 5, "[7,7,1]", 7, std::nullopt},
        {"step zero", 3, "[1,100,0]", 5, 2},
    };
    for (const auto& c : cases) {
        vellora::testing::TempDir folder;
        FakePlatform platform;
        FakeMiCloud cloud;
        testing::store_fake_account(platform, folder.path());
        const char* names[] = {"", "", "", "brightness", "color-temperature", "color"};
        cloud.specs["urn:miot-spec-v2:device:light:1:plan:1"] =
            std::string(
                "{\"services\":[{\"iid\":2,\"type\":\"urn:miot-spec-v2:service:light:1:plan:1\","
                "\"properties\":["
                "{\"iid\":1,\"type\":\"urn:miot-spec-v2:property:on:1:plan:1\",\"access\":["
                "\"read\",\"write\"]},"
                "{\"iid\":") +
            std::to_string(c.piid) + ",\"type\":\"urn:miot-spec-v2:property:" + names[c.piid] +
            ":1:plan:1\",\"access\":[\"read\",\"write\"],\"value-range\":" + c.range + "}]}]}";
        cloud.values["9"] = {{{2, 1}, json::Value::boolean(true)},
                             {{2, c.piid}, json::Value::number_u64(c.current)}};
        testing::one_home(cloud,
                          {device_entry("9", "九", "urn:miot-spec-v2:device:light:1:plan:1", "m")});
        cloud.attach(platform);
        (void)run_lighting_self_test(platform.seams, folder.path(), 1);
        std::vector<std::uint64_t> writes;
        for (const auto& call : cloud.calls) {
            if (call.path == "/miotspec/prop/set") {
                const auto& item = call.params.find("params")->items()[0];
                if (item.find("piid")->as_u64() == c.piid) {
                    writes.push_back(*item.find("value")->as_u64());
                }
            }
        }
        if (c.target) {
            ASSERT_EQ(writes.size(), 2u) << c.what;  // the change and the restore
            EXPECT_EQ(writes[0], *c.target) << c.what;
            EXPECT_EQ(writes[1], c.current) << c.what;
        } else {
            EXPECT_EQ(writes, std::vector<std::uint64_t>{c.current}) << c.what;  // only the restore
        }
    }
}

}  // namespace
}  // namespace vellora::lighting
