#include "lighting/discovery/lamp_listing.hpp"

#include <gtest/gtest.h>

#include "lighting/discovery/fake_mi_cloud.hpp"
#include "lighting/lan/sessions.hpp"
#include "lighting/records_json.hpp"
#include "lighting/storage.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

using testing::device_entry;
using testing::FakeMiCloud;
using testing::FakePlatform;
using testing::kColourSpecType;
using testing::ok_reply;

constexpr std::string_view kToken = "00112233445566778899aabbccddeeff";

class ListLamps : public ::testing::Test {
  protected:
    ListLamps() {
        testing::store_fake_account(platform, folder.path());
        cloud.specs[std::string(kColourSpecType)] = testing::colour_lamp_spec();
        cloud.attach(platform);
    }
    Result<LampListing> list(std::optional<LampState> previous = std::nullopt) {
        LightingClient client = new_lighting_client(platform.seams, folder.path());
        return list_cloud_lamps(client, std::move(previous));
    }
    std::vector<std::string> ids(const std::vector<Device>& devices) {
        std::vector<std::string> out;
        for (const auto& d : devices) out.push_back(d.id);
        return out;
    }
    vellora::testing::TempDir folder;
    FakePlatform platform;
    FakeMiCloud cloud;
};

TEST_F(ListLamps, OneLampWithoutHints) {
    cloud.values["1001"] = testing::colour_lamp_values();
    testing::one_home(cloud, {device_entry("1001", "床头灯", std::string(kColourSpecType),
                                           "yeelink.light.color")});
    auto listing = list();
    ASSERT_TRUE(listing.ok()) << listing.error().message();
    EXPECT_EQ(ids(listing->lamps), std::vector<std::string>{"1001"});
    EXPECT_EQ(listing->shown.device.name, "床头灯");
    EXPECT_EQ(listing->shown.values.at("brightness"), json::Value::number_u64(50));

    auto saved = load_saved_lighting(folder.path());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->devices, listing->lamps);
    EXPECT_EQ(saved->snapshot.values, listing->shown.values);
    EXPECT_FALSE(folder.exists("lan.dat"));  // no hints, nothing to write

    // Each request carried exactly the parameters the cloud service expects, keys sorted.
    ASSERT_GE(cloud.calls.size(), 2u);
    EXPECT_EQ(cloud.calls[0].path, "/v2/homeroom/gethome_merged");
    EXPECT_EQ(json::to_compact(cloud.calls[0].params),
              "{\"app_ver\":7,\"fetch_cariot\":true,\"fetch_share\":true,\"fetch_share_dev\":true,"
              "\"fg\":true,"
              "\"limit\":300,\"plat_form\":0}");
    EXPECT_EQ(json::to_compact(cloud.calls[1].params),
              "{\"get_cariot_device\":true,\"get_split_device\":true,\"get_third_device\":true,"
              "\"home_id\":200,"
              "\"home_owner\":100,\"limit\":200,\"start_did\":\"\",\"support_smart_home\":true}");
}

TEST_F(ListLamps, SeveralLampsAcrossHomesWithHints) {
    cloud.api["/v2/homeroom/gethome_merged"] = [](const json::Value&) {
        return ok_reply(json::parse(R"({"homelist":[{"uid":"+100","id":"200"},{"uid":"-1","id":201},
            {"uid":true,"id":202},{"uid":"","id":203},{"uid":"+","id":204},{"uid":"99999999999999999999","id":205},
            {"uid":101,"id":300}]})")
                            .value());
    };
    cloud.api["/home/home_device_list"] = [](const json::Value& params) {
        const auto home = params.find("home_id")->as_u64();
        std::vector<json::Value> devices;
        if (home == 200u) {
            devices = {
                device_entry("11", "a", "urn:miot-spec-v2:device:outlet:1:x:1", "chuangmi.plug.v3"),
                device_entry("12", "off", std::string(kColourSpecType), "x.y.z", "192.168.1.12",
                             std::string(kToken)),
                device_entry("13", "by model", "urn:miot-spec-v2:device:fan:1:x:1",
                             "yeelink.light.ceil", "8.8.8.8", std::string(kToken)),
                device_entry("", "no id", std::string(kColourSpecType), "m")};
            devices[1].set("isOnline", json::Value::boolean(false));
            devices[2].erase("isOnline");
        } else {
            devices = {device_entry("12", "again", std::string(kColourSpecType), "x"),
                       device_entry("14", "new", std::string(kColourSpecType), "x", "10.0.0.14",
                                    std::string(kToken))};
            devices[1].set("isOnline", json::Value::string("yes"));
        }
        return ok_reply(json::Value::object({{"device_info", json::Value::array(devices)}}));
    };
    cloud.values["13"] = testing::colour_lamp_values();
    cloud.specs["urn:miot-spec-v2:device:fan:1:x:1"] = testing::colour_lamp_spec();
    auto listing = list();
    ASSERT_TRUE(listing.ok()) << listing.error().message();
    EXPECT_EQ(ids(listing->lamps), (std::vector<std::string>{"12", "13", "14"}));
    EXPECT_EQ(listing->lamps[0].name, "off");  // the first home's record is kept
    EXPECT_FALSE(listing->lamps[0].online);
    EXPECT_TRUE(listing->lamps[1].online);      // "isOnline" missing
    EXPECT_TRUE(listing->lamps[2].online);      // "isOnline" not a boolean
    EXPECT_EQ(listing->shown.device.id, "13");  // the first online lamp
    // Only homes 200 and 300 were asked for devices.
    EXPECT_EQ(cloud.count("/home/home_device_list"), 2);

    // The private addresses became hints; the public one was refused.
    LanSessions lan = load_lan_sessions(platform.seams, folder.path());
    EXPECT_EQ(lan.sessions.size(), 2u);
    EXPECT_TRUE(lan.sessions.contains(12));
    EXPECT_TRUE(lan.sessions.contains(14));
}

TEST_F(ListLamps, PreviousLampIsShownAgainWithoutASpecDownload) {
    cloud.values["1"] = testing::colour_lamp_values();
    cloud.values["2"] = testing::colour_lamp_values(false);
    testing::one_home(cloud, {device_entry("1", "一", std::string(kColourSpecType), "m"),
                              device_entry("2", "二", std::string(kColourSpecType), "m")});
    auto first = list();
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first->shown.device.id, "1");
    EXPECT_EQ(cloud.spec_downloads, 1);
    LampState previous = first->shown;
    previous.device.id = "2";
    auto second = list(previous);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->shown.device.id, "2");
    EXPECT_EQ(second->shown.values.at("on"), json::Value::boolean(false));
    EXPECT_EQ(cloud.spec_downloads, 1);
}

TEST_F(ListLamps, DevicePagingStopsAtTheEndAStuckOrEmptyCursorOrThePageLimit) {
    struct Case {
        const char* what;
        std::function<json::Value(int page)> page;
        int pages;
    } cases[] = {
        {"has_more false",
         [](int) {
             return json::parse(R"({"device_info":[],"has_more":false,"max_did":"x"})").value();
         },
         1},
        {"has_more missing",
         [](int) { return json::parse(R"({"device_info":[],"max_did":"x"})").value(); }, 1},
        {"max_did repeats",
         [](int p) {
             return json::parse(std::string(R"({"device_info":[],"has_more":true,"max_did":")") +
                                (p == 0 ? "a" : "a") + "\"}")
                 .value();
         },
         2},
        {"max_did empty",
         [](int) {
             return json::parse(R"({"device_info":[],"has_more":true,"max_did":""})").value();
         },
         1},
        {"no device array",
         [](int) { return json::parse(R"({"has_more":true,"max_did":"z"})").value(); }, 1},
        {"endless",
         [](int p) {
             return json::Value::object(
                 {{"device_info", json::Value::array()},
                  {"has_more", json::Value::boolean(true)},
                  {"max_did", json::Value::string("d" + std::to_string(p))}});
         },
         30},
    };
    for (const auto& c : cases) {
        FakeMiCloud fresh;
        int page = 0;
        std::vector<std::string> starts;
        fresh.api["/v2/homeroom/gethome_merged"] = [](const json::Value&) {
            return ok_reply(json::parse(R"({"homelist":[{"uid":1,"id":2}]})").value());
        };
        fresh.api["/home/home_device_list"] = [&](const json::Value& params) {
            starts.push_back(*params.find("start_did")->as_string());
            return ok_reply(c.page(page++));
        };
        fresh.attach(platform);
        auto listing = list();
        EXPECT_FALSE(listing.ok()) << c.what;
        EXPECT_EQ(listing.error().message(), kNoLampsText) << c.what;
        EXPECT_EQ(page, c.pages) << c.what;
        if (c.pages > 1) {
            EXPECT_EQ(starts[1], std::string(c.what) == std::string("endless") ? "d0" : "a")
                << c.what;
        }
    }
}

TEST_F(ListLamps, FallsBackToTheStoredList) {
    // A stored list with two lamps, the second one current.
    LampState stored;
    stored.device = Device{"2", "旧名", "m", std::string(kColourSpecType), true};
    stored.values["on"] = json::Value::boolean(true);
    const std::vector<Device> devices = {
        Device{"1", "一", "m", std::string(kColourSpecType), false}, stored.device};
    ASSERT_TRUE(save_lighting_state(folder.path(), devices, stored).ok());

    cloud.offline = true;
    auto listing = list(stored);
    ASSERT_TRUE(listing.ok()) << listing.error().message();
    EXPECT_EQ(listing->lamps, devices);
    // The previous lamp could not be read either: its last state stands, marked unknown.
    EXPECT_EQ(listing->shown.device.id, "2");
    EXPECT_EQ(listing->shown.connection, LampConnection::Unknown);
    EXPECT_EQ(listing->shown.values, stored.values);
    EXPECT_TRUE(load_saved_lighting(folder.path()).has_value());

    // Without a previous state the chosen lamp's failure is the result and nothing is written.
    std::filesystem::remove(folder / "state.json");
    ASSERT_TRUE(save_lighting_state(folder.path(), devices, stored).ok());
    const std::string before = folder.read("state.json");
    auto failed = list();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(folder.read("state.json"), before);
}

TEST_F(ListLamps, ErrorsWithoutAStoredList) {
    cloud.api["/v2/homeroom/gethome_merged"] = [](const json::Value&) {
        return ok_reply(json::parse("{\"homelist\":{}}").value());
    };
    auto invalid = list();
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error().message(), kInvalidHomeListText);

    // A failing page drops what was found; neither file is written.
    testing::one_home(cloud, {device_entry("12", "a", std::string(kColourSpecType), "m",
                                           "192.168.1.12", std::string(kToken))});
    int pages = 0;
    cloud.api["/home/home_device_list"] = [&](const json::Value&) {
        if (pages++ == 0) {
            return ok_reply(json::Value::object(
                {{"device_info",
                  json::Value::array({device_entry("12", "a", std::string(kColourSpecType), "m",
                                                   "192.168.1.12", std::string(kToken))})},
                 {"has_more", json::Value::boolean(true)},
                 {"max_did", json::Value::string("12")}}));
        }
        return json::parse("{\"code\":-10001}").value();
    };
    auto expired = list();
    ASSERT_FALSE(expired.ok());
    EXPECT_EQ(expired.error().message(), kLoginExpiredText);
    EXPECT_FALSE(folder.exists("state.json"));
    EXPECT_FALSE(folder.exists("lan.dat"));
}

TEST(ListLampsJob, RepliesOnceUnderTheClientLock) {
    vellora::testing::TempDir folder;
    FakePlatform platform;
    testing::store_fake_account(platform, folder.path());
    FakeMiCloud cloud;
    cloud.specs[std::string(kColourSpecType)] = testing::colour_lamp_spec();
    cloud.values["1"] = testing::colour_lamp_values();
    testing::one_home(cloud, {device_entry("1", "一", std::string(kColourSpecType), "m")});
    cloud.attach(platform);
    auto shared = std::make_shared<SharedLightingClient>();
    shared->client = new_lighting_client(platform.seams, folder.path());
    int replies = 0;
    list_lamps_job(shared, std::nullopt, [&](Result<LampListing> r) {
        ++replies;
        EXPECT_TRUE(r.ok());
        EXPECT_TRUE(shared->mutex.try_lock());  // released before the reply
        shared->mutex.unlock();
    });
    EXPECT_EQ(replies, 1);
}

}  // namespace
}  // namespace vellora::lighting
