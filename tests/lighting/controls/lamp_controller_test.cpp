#include "lighting/controls/lamp_controller.hpp"

#include <gtest/gtest.h>

#include "lighting/discovery/fake_mi_cloud.hpp"
#include "lighting/fake_lamp.hpp"
#include "lighting/lan/sessions.hpp"
#include "lighting/recipes/lamp_builder.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

using namespace std::chrono_literals;
using testing::FakeMiCloud;
using testing::FakePlatform;

constexpr auto kWait = 20s;  // a generous real-time limit; the workers run on the manual clock

class Controls : public ::testing::Test {
  protected:
    Controls() {
        testing::store_fake_account(platform, folder.path());
        cloud.specs[std::string(testing::kColourSpecType)] = testing::colour_lamp_spec();
        cloud.values["1001"] = testing::colour_lamp_values();
        cloud.attach(platform);
    }

    // A controller that has read the lamp once and is ready.
    std::shared_ptr<LampController> ready_controller() {
        auto c = registry.controller_for_lamp(device, nullptr);
        refresh_lamp_controller(*c, true);
        EXPECT_TRUE(wait_for_control_worker(*c, kWait));
        EXPECT_TRUE(snapshot_lamp_controller(*c).ready);
        return c;
    }

    const json::Value& cloud_value(std::uint32_t piid) { return cloud.values["1001"][{2, piid}]; }

    vellora::testing::TempDir folder;
    FakePlatform platform;
    FakeMiCloud cloud;
    Device device{"1001", "台灯", "yeelink.light.color", std::string(testing::kColourSpecType),
                  true};
    ControllerRegistry registry{
        ControlsEnvironment{&platform.seams, [this] { return std::optional(folder.path()); }}};
};

TEST(LampChangePacking, KindFlagAndValue) {
    const auto on = LampChange::flag(LampControl::On, true);
    EXPECT_EQ(on.packed, 0x100u);
    EXPECT_EQ(on.kind(), LampControl::On);
    EXPECT_TRUE(on.flag_value());
    const auto color = LampChange::value(LampControl::Color, 0xFFEEDDu);
    EXPECT_EQ(color.packed, (std::uint64_t{0xFFEEDD} << 32) | 3u);
    EXPECT_EQ(color.number(), 0xFFEEDDu);
    EXPECT_EQ(LampChange::value(LampControl::Mode, 4294967295u).number(), 4294967295u);
}

TEST(ChangeConfirmed, ReadsTheFreshValues) {
    LampState fresh = testing::colour_lamp();
    fresh.values["sensor"] = json::Value::number_u64(0x80000005u);
    struct Case {
        const char* what;
        LampChange change;
        bool confirmed;
    } cases[] = {
        {"on", LampChange::flag(LampControl::On, true), true},
        {"off", LampChange::flag(LampControl::On, false), false},
        {"brightness", LampChange::value(LampControl::Brightness, 50), true},
        {"other brightness", LampChange::value(LampControl::Brightness, 51), false},
        {"temperature in mode 2", LampChange::value(LampControl::ColorTemperature, 4000), true},
        {"colour while mode says temperature", LampChange::value(LampControl::Color, 16711680),
         false},
        {"mode", LampChange::value(LampControl::Mode, 0), true},
        {"seat sensing on", LampChange::flag(LampControl::Sensor, true), true},
        {"seat sensing off", LampChange::flag(LampControl::Sensor, false), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(change_confirmed(c.change, fresh), c.confirmed) << c.what;
    }
    fresh.values.erase("current-color-mode");
    EXPECT_TRUE(change_confirmed(LampChange::value(LampControl::Color, 16711680), fresh));
    fresh.values["current-color-mode"] = json::Value::string("1");  // another kind: no condition
    EXPECT_TRUE(change_confirmed(LampChange::value(LampControl::ColorTemperature, 4000), fresh));
    fresh.values.erase("brightness");
    EXPECT_FALSE(change_confirmed(LampChange::value(LampControl::Brightness, 50), fresh));
}

TEST_F(Controls, ChangesBeforeTheFirstReadOrForMissingPropertiesAreIgnored) {
    LampState current = testing::colour_lamp("1001");
    auto c = registry.controller_for_lamp(device, &current);
    queue_lamp_change(*c, LampChange::value(LampControl::Brightness, 70));
    EXPECT_FALSE(snapshot_lamp_controller(*c).pending);           // not ready yet
    EXPECT_EQ(registry.controller_for_lamp(device, nullptr), c);  // one controller per lamp

    refresh_lamp_controller(*c, true);
    ASSERT_TRUE(wait_for_control_worker(*c, kWait));
    const std::uint64_t before = refresh_lamp_controller(*c, false);
    queue_lamp_change(*c, LampChange::flag(LampControl::Sensor, true));  // no "sensor"
    queue_lamp_change(*c, LampChange{static_cast<std::uint64_t>(9)});    // no such control
    EXPECT_EQ(refresh_lamp_controller(*c, false), before);
    EXPECT_FALSE(snapshot_lamp_controller(*c).pending);
}

TEST_F(Controls, ABurstOfSliderMovesBecomesOneWritePerControl) {
    auto c = ready_controller();
    const int reads_before = cloud.count("/miotspec/prop/get");
    {
        // While the worker waits for the client, the queue takes every move.
        std::lock_guard hold(c->client_mutex);
        for (std::uint32_t b = 10; b <= 60; ++b) {
            queue_lamp_change(*c, LampChange::value(LampControl::Brightness, b));
        }
        queue_lamp_change(*c, LampChange::value(LampControl::ColorTemperature, 3000));
        queue_lamp_change(
            *c, LampChange::value(LampControl::Color, 0x00FF00));  // replaces the temperature
        auto shown = snapshot_lamp_controller(*c);
        EXPECT_TRUE(shown.pending);
        EXPECT_EQ(shown.lamp->values.at("brightness"), json::Value::number_u64(60));
        EXPECT_EQ(shown.lamp->values.at("color"), json::Value::number_u64(0x00FF00));
        EXPECT_EQ(shown.lamp->values.at("current-color-mode"), json::Value::number_u64(1));
        EXPECT_EQ(shown.lamp->values.at("color-temperature"),
                  json::Value::number_u64(4000));  // as read
    }
    ASSERT_TRUE(wait_for_control_worker(*c, kWait));
    EXPECT_EQ(cloud.count("/miotspec/prop/set"), 2);
    EXPECT_EQ(cloud_value(3), json::Value::number_u64(60));
    EXPECT_EQ(cloud_value(5), json::Value::number_u64(0x00FF00));
    EXPECT_GE(cloud.count("/miotspec/prop/get") - reads_before, 1);
    auto after = snapshot_lamp_controller(*c);
    EXPECT_FALSE(after.pending);
    EXPECT_FALSE(after.last_error.has_value());
    EXPECT_EQ(after.lamp->values.at("brightness"), json::Value::number_u64(60));

    // The value the UI already shows is not queued again.
    const std::uint64_t counter = refresh_lamp_controller(*c, false);
    {
        std::lock_guard hold(c->client_mutex);
        queue_lamp_change(*c, LampChange::value(LampControl::Brightness, 61));
        const std::uint64_t bumped = refresh_lamp_controller(*c, false);
        EXPECT_EQ(bumped, counter + 1);
        queue_lamp_change(*c, LampChange::value(LampControl::Brightness, 61));
        EXPECT_EQ(refresh_lamp_controller(*c, false), bumped);
    }
    ASSERT_TRUE(wait_for_control_worker(*c, kWait));
}

TEST_F(Controls, AFailedWriteShowsItsErrorUnlessANewerChangeWaits) {
    auto c = ready_controller();
    cloud.api["/miotspec/prop/set"] = [](const json::Value&) {
        return json::parse("{\"code\":-2}").value();
    };
    queue_lamp_change(*c, LampChange::value(LampControl::Brightness, 70));
    ASSERT_TRUE(wait_for_control_worker(*c, kWait));
    auto failed = snapshot_lamp_controller(*c);
    EXPECT_EQ(failed.last_error, std::string(kCloudUnreachableText));
    EXPECT_FALSE(failed.pending);
    EXPECT_EQ(failed.lamp->values.at("brightness"),
              json::Value::number_u64(50));  // back to the lamp's value

    // The first write fails while the user has already moved on: the newer value goes out and
    // no error is shown.
    int sets = 0;
    auto& values = cloud.values;
    cloud.api["/miotspec/prop/set"] = [&](const json::Value& params) {
        if (sets++ == 0) {
            queue_lamp_change(*c, LampChange::value(LampControl::Brightness, 75));
            return json::parse("{\"code\":-2}").value();
        }
        const auto& item = params.find("params")->items()[0];
        values["1001"][{2, 3}] = *item.find("value");
        return testing::ok_reply(
            json::parse("[{\"did\":\"1001\",\"siid\":2,\"piid\":3,\"code\":0}]").value());
    };
    queue_lamp_change(*c, LampChange::value(LampControl::Brightness, 72));
    ASSERT_TRUE(wait_for_control_worker(*c, kWait));
    auto recovered = snapshot_lamp_controller(*c);
    EXPECT_EQ(sets, 2);
    EXPECT_FALSE(recovered.last_error.has_value());
    EXPECT_EQ(recovered.lamp->values.at("brightness"), json::Value::number_u64(75));
}

TEST_F(Controls, ALampThatKeepsItsOldValueIsGivenUpOn) {
    auto c = ready_controller();
    cloud.stuck.insert({2, 3});
    const int reads_before = cloud.count("/miotspec/prop/get");
    queue_lamp_change(*c, LampChange::value(LampControl::Brightness, 90));
    ASSERT_TRUE(wait_for_control_worker(*c, kWait));
    auto s = snapshot_lamp_controller(*c);
    EXPECT_EQ(s.last_error, std::string(kChangeUnconfirmedText));
    EXPECT_FALSE(s.pending);
    EXPECT_EQ(s.lamp->values.at("brightness"), json::Value::number_u64(50));
    // Re-read 350 ms after the write, then every 400 ms until 4.35 s had passed.
    const int reads = cloud.count("/miotspec/prop/get") - reads_before;
    EXPECT_GE(reads, 10);
    EXPECT_LE(reads, 12);
}

TEST_F(Controls, AFailedReadDropsPendingChangesAndTheReadyFlag) {
    auto c = ready_controller();
    cloud.stuck.insert({2, 3});
    cloud.api["/miotspec/prop/get"] = [](const json::Value&) {
        return json::parse("{\"code\":-10002}").value();
    };
    queue_lamp_change(*c, LampChange::value(LampControl::Brightness, 90));
    ASSERT_TRUE(wait_for_control_worker(*c, kWait));
    auto s = snapshot_lamp_controller(*c);
    EXPECT_FALSE(s.ready);
    EXPECT_FALSE(s.pending);
    EXPECT_EQ(s.last_error, std::string(kCloudUnreachableText));
    queue_lamp_change(*c,
                      LampChange::value(LampControl::Brightness, 20));  // ignored until a good read
    EXPECT_FALSE(snapshot_lamp_controller(*c).pending);
}

TEST_F(Controls, WritesArePacedAndTheFirstReReadWaitsForTheLamp) {
    // Two changes go out back to back; the pause after each depends on the path the write took,
    // and the lamp is re-read only once it has had 350 ms to settle (then on the 20 ms poll).
    struct Case {
        const char* what;
        bool lan;
        Duration pause;
    } cases[] = {
        {"cloud", false, 125ms},
        {"local network", true, 65ms},
    };
    for (const auto& c : cases) {
        testing::FakeLampBrain brain(1001, "00112233445566778899aabbccddeeff");
        testing::SimulatedLampNetwork network(brain, platform.clock);
        network.reply_delay = 0ms;
        platform.seams.udp = &network;
        cloud.values["1001"] = testing::colour_lamp_values();
        std::filesystem::remove(folder / "lan.dat");
        if (c.lan) {
            LanSessions hints;
            add_lan_hint(hints, "1001", "192.168.1.50", "00112233445566778899aabbccddeeff");
            save_lan_sessions(hints, platform.protector, folder.path());
        }
        std::vector<std::pair<std::string, Instant>> calls;
        platform.https.handler = [&](const HttpsRequest& r) {
            if (r.path.starts_with("/app/miotspec/prop/")) {
                calls.emplace_back(r.path.ends_with("set") ? "set" : "get", platform.clock.now());
            }
            return cloud.answer(r);
        };
        brain.answer = [&](const std::string& method, const json::Value& params) {
            const bool set = method == "set_properties";
            calls.emplace_back(set ? "set" : "get", platform.clock.now());
            auto& values = cloud.values["1001"];
            std::vector<json::Value> out;
            for (const auto& item : params.items()) {
                const testing::PropKey key{*item.find("siid")->as_int<std::uint32_t>(),
                                           *item.find("piid")->as_int<std::uint32_t>()};
                json::Value answer = item;
                answer.erase("value");
                answer.set("code", json::Value::number_i64(0));
                if (set) {
                    values[key] = *item.find("value");
                } else {
                    answer.set("value", values[key]);
                }
                out.push_back(std::move(answer));
            }
            return json::Value::array(std::move(out));
        };

        ControllerRegistry own{
            ControlsEnvironment{&platform.seams, [this] { return std::optional(folder.path()); }}};
        auto controller = own.controller_for_lamp(device, nullptr);
        refresh_lamp_controller(*controller, true);
        ASSERT_TRUE(wait_for_control_worker(*controller, kWait)) << c.what;
        calls.clear();
        {
            std::lock_guard hold(controller->client_mutex);
            queue_lamp_change(*controller, LampChange::value(LampControl::Brightness, 70));
            queue_lamp_change(*controller, LampChange::value(LampControl::Mode, 1));
        }
        ASSERT_TRUE(wait_for_control_worker(*controller, kWait)) << c.what;
        ASSERT_GE(calls.size(), 3u) << c.what;
        EXPECT_EQ(calls[0].first, "set") << c.what;
        EXPECT_EQ(calls[1].first, "set") << c.what;
        EXPECT_EQ(calls[2].first, "get") << c.what;
        EXPECT_EQ(calls[1].second - calls[0].second, c.pause) << c.what;
        const Duration settle = calls[2].second - calls[1].second;
        EXPECT_GE(settle, Duration(350ms)) << c.what;
        EXPECT_LT(settle, Duration(370ms)) << c.what;
        EXPECT_EQ(network.opens, c.lan ? 1 : 0) << c.what;
        EXPECT_EQ(cloud_value(3), json::Value::number_u64(70)) << c.what;
        platform.seams.udp = nullptr;
    }
}

TEST_F(Controls, UnforcedRefreshesComeEveryFiveSeconds) {
    auto c = ready_controller();
    const int reads = cloud.count("/miotspec/prop/get");
    platform.clock.advance(4900ms);
    refresh_lamp_controller(*c, false);
    ASSERT_TRUE(wait_for_control_worker(*c, kWait));
    EXPECT_EQ(cloud.count("/miotspec/prop/get"), reads);
    platform.clock.advance(100ms);
    refresh_lamp_controller(*c, false);
    ASSERT_TRUE(wait_for_control_worker(*c, kWait));
    EXPECT_EQ(cloud.count("/miotspec/prop/get"), reads + 1);
}

TEST_F(Controls, NoFolderNoWorker) {
    ControllerRegistry without{ControlsEnvironment{
        &platform.seams, [] { return std::optional<std::filesystem::path>(); }}};
    auto c = without.controller_for_lamp(device, nullptr);
    refresh_lamp_controller(*c, true);
    EXPECT_TRUE(wait_for_control_worker(*c, 0ms));
    EXPECT_EQ(cloud.calls.size(), 0u);
}

TEST(ControllerSnapshot, SeatSensingOverlayKeepsTheLampsBits) {
    vellora::testing::TempDir folder;
    FakePlatform platform;
    LampState lamp = testing::colour_lamp("7");
    lamp.properties["sensor"] = testing::make_property("sensor", 3, 1, 0, 4294967295u, 1);
    ControllerRegistry registry{ControlsEnvironment{
        &platform.seams, [] { return std::optional<std::filesystem::path>(); }}};
    auto c = registry.controller_for_lamp(lamp.device, &lamp);
    c->ready = true;  // as after a first read; no worker can start without a folder
    queue_lamp_change(*c, LampChange::flag(LampControl::Sensor, true));
    EXPECT_FALSE(snapshot_lamp_controller(*c).lamp->values.contains("sensor"));  // nothing read yet
    c->lamp->values["sensor"] = json::Value::number_u64(0x00000005u);
    EXPECT_EQ(snapshot_lamp_controller(*c).lamp->values.at("sensor"),
              json::Value::number_u64(0x80000005u));
}

}  // namespace
}  // namespace vellora::lighting
