#include "lighting/discovery/device_definition.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "lighting/discovery/fake_mi_cloud.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

using testing::FakeMiCloud;
using testing::FakePlatform;

constexpr std::string_view kLymaxSpecType = "urn:miot-spec-v2:device:light:0000A001:lymax-jfzndm:1";

std::string spec_with(std::string services) {
    return "{\"services\":[" + services + "]}";
}

std::string light_service(int iid, std::string properties) {
    return "{\"iid\":" + std::to_string(iid) +
           ",\"type\":\"urn:miot-spec-v2:service:light:00007802:x:1\",\"properties\":[" +
           properties + "]}";
}

std::string property(int iid, std::string name,
                     std::string rest = "\"access\":[\"read\",\"write\"]") {
    return "{\"iid\":" + std::to_string(iid) + ",\"type\":\"urn:miot-spec-v2:property:" + name +
           ":0000:x:1\"," + rest + "}";
}

TEST(ParseDeviceSpec, KeepsTheLightingPropertiesOfLightServices) {
    auto props = parse_device_spec(testing::kColourSpecType, testing::colour_lamp_spec());
    ASSERT_TRUE(props.ok()) << props.error().message();
    std::vector<std::string> names;
    for (const auto& [name, p] : *props) {
        names.push_back(name);
        EXPECT_EQ(p.service, 2u) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"brightness", "color", "color-temperature",
                                               "current-color-mode", "mode", "on"}));
    const Property& ct = props->at("color-temperature");
    EXPECT_EQ(ct.id, 4u);
    EXPECT_TRUE(ct.readable);
    EXPECT_TRUE(ct.writable);
    EXPECT_EQ(ct.minimum, 1700u);
    EXPECT_EQ(ct.maximum, 6500u);
    EXPECT_EQ(ct.step, 100u);
    EXPECT_FALSE(props->at("current-color-mode").writable);
    const Property& on = props->at("on");
    EXPECT_EQ(on.minimum, 0u);
    EXPECT_EQ(on.maximum, 2147483647u);
    EXPECT_EQ(on.step, 1u);
    EXPECT_EQ(props->at("mode").choices,
              (std::vector<Scene>{
                  {0, "自定义"}, {1, "夜灯"}, {2, "sunset"}}));  // lower case stays untranslated
}

TEST(ParseDeviceSpec, RangesChoicesAndDuplicates) {
    const std::string doc = spec_with(
        light_service(
            2,
            property(3, "brightness", "\"access\":[\"read\",\"write\"],\"value-range\":[0,100]") +
                "," +
                property(2, "mode",
                         "\"access\":[\"write\"],\"value-list\":[{\"value\":-1,\"description\":"
                         "\"Dawn\"},"
                         "{\"value\":5.5},{\"value\":4294967295,\"description\":\"Dawn\"},"
                         "{\"value\":4294967296},{\"value\":3}]")) +
        "," + light_service(9, property(1, "brightness", "\"access\":[],\"value-range\":[5,6,7]")) +
        "," +
        "{\"iid\":4294967303,\"type\":\"urn:miot-spec-v2:service:light:1:x:1\",\"properties\":[" +
        property(1, "on", "\"access\":\"read\",\"value-range\":[\"1\",-2,3]") + "]}");
    auto props = parse_device_spec(testing::kColourSpecType, doc);
    ASSERT_TRUE(props.ok());
    const Property& b = props->at("brightness");
    EXPECT_EQ(b.service, 2u);  // the first service's wins
    EXPECT_EQ(b.minimum, 0u);
    EXPECT_EQ(b.maximum, 100u);
    EXPECT_EQ(b.step, 1u);
    const Property& mode = props->at("mode");
    EXPECT_FALSE(mode.readable);
    EXPECT_TRUE(mode.writable);
    EXPECT_EQ(mode.choices, (std::vector<Scene>{{4294967295u, "晨曦"}, {3, ""}}));
    const Property& on = props->at("on");
    EXPECT_EQ(on.service, 7u);  // low 32 bits of the service id
    EXPECT_FALSE(on.readable);  // "access" is no array
    EXPECT_EQ(on.minimum, 0u);
    EXPECT_EQ(on.maximum, 2147483647u);
    EXPECT_EQ(on.step, 3u);
}

TEST(ParseDeviceSpec, SeatSensorOnlyForTheLymaxLamp) {
    const std::string doc = spec_with(
        light_service(2,
                      property(1, "on") + "," + property(2, "sensor") + "," +
                          property(3, "mode",
                                   "\"access\":[\"read\",\"write\"],\"value-list\":[{\"value\":1,"
                                   "\"description\":\"Reading\",\"comment\":\"阅读\"},"
                                   "{\"value\":2,\"description\":\"Sunset\",\"comment\":\"\"}]")) +
        ",{\"iid\":5,\"type\":\"urn:miot-spec-v2:service:occ-stting:0000:lymax-jfzndm:1\","
        "\"properties\":[" +
        property(1, "sensor") + "," + property(2, "on") + "]}");
    auto lymax = parse_device_spec(kLymaxSpecType, doc);
    ASSERT_TRUE(lymax.ok());
    EXPECT_EQ(lymax->at("sensor").service, 5u);
    EXPECT_EQ(lymax->at("on").service, 2u);
    EXPECT_EQ(lymax->at("mode").choices, (std::vector<Scene>{{1, "阅读"}, {2, "落日"}}));

    auto other = parse_device_spec(testing::kColourSpecType, doc);
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(other->contains("sensor"));  // neither the light service's nor the seat service's
    EXPECT_EQ(other->at("mode").choices, (std::vector<Scene>{{1, "Reading"}, {2, "落日"}}));
}

TEST(ParseDeviceSpec, RefusesDocumentsWithoutUsableProperties) {
    struct Case {
        std::string doc;
        std::string_view text;
    } cases[] = {
        {"not json", kInvalidSpecText},
        {"{\"services\":{}}", kInvalidSpecText},
        {"[]", kInvalidSpecText},
        {"{\"services\":[]}", kNoControlSpecText},
        {spec_with("{\"iid\":1,\"type\":\"urn:miot-spec-v2:service:fan:1:x:1\",\"properties\":[" +
                   property(1, "on") + "]}"),
         kNoControlSpecText},
        {spec_with(light_service(2, property(1, "flow"))), kNoControlSpecText},
        {spec_with("{\"iid\":2,\"type\":\"urn:miot-spec-v2:service:light:1:x:1\"}"),
         kNoControlSpecText},
    };
    for (const auto& c : cases) {
        auto r = parse_device_spec(testing::kColourSpecType, c.doc);
        ASSERT_FALSE(r.ok()) << c.doc;
        EXPECT_EQ(r.error().message(), c.text) << c.doc;
    }
}

TEST(SceneFromChoice, NamesEveryKnownDescription) {
    const std::pair<const char*, const char*> table[] = {
        {"Wake Up", "唤醒"},       {"Sleep Aid", "助眠"},     {"Night Light", "夜灯"},
        {"Autumn Leaves", "秋叶"}, {"Moon Halo", "月晕"},     {"Firefly", "萤火"},
        {"Sakura", "樱花"},        {"Illusion", "幻境"},      {"Wave", "海浪"},
        {"Aurora", "极光"},        {"Meditation", "冥想"},    {"Dawn", "晨曦"},
        {"Fireside", "炉火"},      {"Snow Mountain", "雪山"}, {"Beach", "海滩"},
        {"Forest", "森林"},        {"Blues", "蓝调"},         {"Lavender", "薰衣草"},
        {"Peach", "蜜桃"},         {"Sky", "晴空"},           {"Sunset", "落日"},
        {"Warmth", "温馨"},        {"Leisure", "休闲"},       {"Lighting", "明亮"},
        {"None", "自定义"},        {"Party", "Party"},        {"sky", "sky"},
    };
    for (const auto& [english, chinese] : table) {
        auto scene = scene_from_choice(
            "", json::Value::object({{"value", json::Value::number_u64(1)},
                                     {"description", json::Value::string(english)}}));
        ASSERT_TRUE(scene.has_value());
        EXPECT_EQ(scene->name, chinese);
    }
    auto unnamed =
        scene_from_choice("", json::Value::object({{"value", json::Value::number_u64(1)},
                                                   {"description", json::Value::number_u64(5)}}));
    ASSERT_TRUE(unnamed.has_value());
    EXPECT_EQ(unnamed->name, "");
    EXPECT_FALSE(scene_from_choice("", json::Value::array()).has_value());
}

TEST(DeviceSpecPath, PercentEncodesTheSpecType) {
    EXPECT_EQ(device_spec_path("urn:miot-spec-v2:device:light:0000A001:yeelink-color:1"),
              "/miot-spec-v2/"
              "instance?type=urn%3Amiot-spec-v2%3Adevice%3Alight%3A0000A001%3Ayeelink-color%3A1");
}

class FetchDeviceSpec : public ::testing::Test {
  protected:
    FetchDeviceSpec() {
        testing::store_fake_account(platform, folder.path());
        cloud.specs[std::string(testing::kColourSpecType)] = testing::colour_lamp_spec();
        cloud.values["1001"] = testing::colour_lamp_values();
        cloud.attach(platform);
        client = new_lighting_client(platform.seams, folder.path());
    }
    Device lamp(std::string spec_type = std::string(testing::kColourSpecType),
                std::string model = "yeelink.light.color") {
        return Device{"1001", "台灯", std::move(model), std::move(spec_type), true};
    }
    vellora::testing::TempDir folder;
    FakePlatform platform;
    FakeMiCloud cloud;
    LightingClient client;
};

TEST_F(FetchDeviceSpec, DownloadsParsesAndReads) {
    auto state = fetch_device_spec(client, lamp(), std::nullopt);
    ASSERT_TRUE(state.ok()) << state.error().message();
    EXPECT_EQ(cloud.spec_downloads, 1);
    EXPECT_EQ(platform.https.requests.front().host, "miot-spec.org");
    EXPECT_EQ(platform.https.requests.front().user_agent.view(), "Vellora");
    // The download is a session of its own; the cloud reads after it are not part of it.
    EXPECT_EQ(platform.https.sessions_opened, 1);
    EXPECT_EQ(platform.https.request_sessions.front(), 0);
    EXPECT_EQ(std::count(platform.https.request_sessions.begin(),
                         platform.https.request_sessions.end(), 0),
              1);
    EXPECT_EQ(state->connection, LampConnection::Cloud);
    EXPECT_EQ(state->device.name, "台灯");
    EXPECT_EQ(state->values.at("brightness"), json::Value::number_u64(50));
    EXPECT_EQ(state->values.at("on"), json::Value::boolean(true));
    EXPECT_EQ(state->values.size(), 6u);
}

TEST_F(FetchDeviceSpec, ReusesThePropertiesOfTheSameSpecType) {
    auto first = fetch_device_spec(client, lamp(), std::nullopt);
    ASSERT_TRUE(first.ok());
    cloud.values["2002"] = testing::colour_lamp_values(false);
    Device other{"2002", "另一盏", "yeelink.light.color", std::string(testing::kColourSpecType),
                 true};
    auto second = fetch_device_spec(client, other, *first);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(cloud.spec_downloads, 1);
    EXPECT_EQ(second->device.id, "2002");
    EXPECT_EQ(second->values.at("on"), json::Value::boolean(false));

    // The LYMAX lamp reuses only properties that include its seat sensor.
    auto lymax = fetch_device_spec(
        client, lamp(std::string(testing::kColourSpecType), "lymax.light.jfzndm"), *first);
    EXPECT_EQ(cloud.spec_downloads, 2);
    EXPECT_TRUE(lymax.ok());

    LampState empty = *first;
    empty.properties.clear();
    auto none = fetch_device_spec(client, lamp(), empty);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message(), kNoControlSpecText);
}

TEST_F(FetchDeviceSpec, FailuresCarryTheirTexts) {
    auto no_type = fetch_device_spec(client, lamp(""), std::nullopt);
    ASSERT_FALSE(no_type.ok());
    EXPECT_EQ(no_type.error().message(), kNoControlSpecText);
    EXPECT_EQ(cloud.spec_downloads, 0);

    auto unknown = fetch_device_spec(
        client, lamp("urn:miot-spec-v2:device:light:0000A001:unknown:1"), std::nullopt);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message(), kCloudUnreachableText);

    cloud.values.erase("1001");  // the lamp's values cannot be read
    auto unread = fetch_device_spec(client, lamp(), std::nullopt);
    EXPECT_FALSE(unread.ok());
}

}  // namespace
}  // namespace vellora::lighting
