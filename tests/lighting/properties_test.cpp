#include "lighting/properties.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "fake_lamp.hpp"
#include "lamp_model.hpp"
#include "lighting/lamp_jobs.hpp"
#include "lighting/records_json.hpp"
#include "lighting/storage.hpp"
#include "lighting_fakes.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

using namespace std::chrono_literals;
using testing::FakeLampBrain;
using testing::LampModel;
using testing::SimulatedLampNetwork;

constexpr std::string_view kToken = "00112233445566778899aabbccddeeff";
constexpr std::string_view kAccount =
    R"({"cUserId":"c","deviceId":"d","serviceToken":"t","ssecurity":"AAECAwQFBgcICQoLDA0ODw==","ua":"ua"})";

Property prop(std::string name, std::uint32_t siid, std::uint32_t piid, std::uint32_t min,
              std::uint32_t max, std::uint32_t step, std::vector<Scene> choices = {},
              bool readable = true, bool writable = true) {
    Property p;
    p.name = std::move(name);
    p.service = siid;
    p.id = piid;
    p.readable = readable;
    p.writable = writable;
    p.minimum = min;
    p.maximum = max;
    p.step = step;
    p.choices = std::move(choices);
    return p;
}

LampState lamp_state() {
    LampState s;
    s.device = Device{"123", "Desk", "xiaomi.light.bed3", "urn:x", true};
    for (auto p :
         {prop("on", 2, 1, 0, 0, 0), prop("brightness", 2, 2, 1, 100, 1),
          prop("color-temperature", 2, 3, 2700, 6500, 1), prop("color", 2, 4, 1, 16777215, 1),
          prop("mode", 2, 5, 0, 2, 1, {{0, "a"}, {1, "b"}, {2, "c"}}),
          prop("sensor", 3, 1, 0, 4294967295u, 1),
          prop("current-color-mode", 2, 6, 1, 2, 1, {}, true, false), prop("free", 4, 1, 10, 20, 0),
          prop("secret", 5, 1, 0, 1, 1, {}, false, true)}) {
        s.properties[p.name] = p;
    }
    return s;
}

json::Value parsed(std::string_view text) {
    return *json::parse(text);
}

// Readable and writable values of the lamp, the same whether it is reached locally or in the
// cloud.
LampModel lamp_values() {
    LampModel m;
    m.values[{2, 1}] = json::Value::boolean(true);
    m.values[{2, 2}] = json::Value::number_u64(40);
    m.values[{2, 3}] = json::Value::number_u64(4000);
    m.values[{2, 4}] = json::Value::number_u64(0xFF8800);
    m.values[{2, 5}] = json::Value::number_u64(1);
    m.values[{3, 1}] = json::Value::number_u64(0x00000005);
    m.values[{2, 6}] = json::Value::number_u64(2);
    m.values[{4, 1}] = json::Value::number_u64(12);
    m.values[{5, 1}] = json::Value::number_u64(0);
    return m;
}

class LightingProperties : public ::testing::Test {
  protected:
    LightingProperties() : brain(123, kToken), network(brain, fake.clock) {
        fake.seams.udp = &network;
        EXPECT_TRUE(protect_and_write(fake.protector, dir.path() / "account.dat", kAccount).ok());
        client = new_lighting_client(fake.seams, dir.path());
        brain.answer = [this](const std::string& method, const json::Value& params) {
            ++lan_calls;
            return lan_model.answer(method == "get_properties", params);
        };
        fake.https.handler = [this](const HttpsRequest& r) {
            const json::Value body = testing::cloud_request_params(r, "AAECAwQFBgcICQoLDA0ODw==");
            const bool get = r.path == "/app/miotspec/prop/get";
            json::Value reply = json::Value::object({{"code", json::Value::number_u64(0)}});
            reply.set("result",
                      cloud_reply ? *cloud_reply : cloud_model.answer(get, *body.find("params")));
            return testing::text_reply(200, json::to_compact(reply));
        };
    }

    void use_lan() { add_lan_hint(client.lan, "123", "192.168.1.50", kToken); }

    static std::string error_of(const Result<LampState>& r) {
        return r.ok() ? "(ok)" : r.error().message();
    }
    static std::string error_of(const Result<void>& r) {
        return r.ok() ? "(ok)" : r.error().message();
    }

    vellora::testing::TempDir dir;
    testing::FakePlatform fake;
    FakeLampBrain brain;
    SimulatedLampNetwork network;
    LightingClient client;
    LampModel lan_model = lamp_values();
    LampModel cloud_model = lamp_values();
    std::optional<json::Value> cloud_reply;
    int lan_calls = 0;
};

TEST(LightingPropertyReplies, AcceptanceRule) {
    const json::Value items =
        parsed(R"([{"did":"1","piid":1,"siid":2},{"did":"1","piid":2,"siid":2}])");
    const Property sensor = prop("sensor", 3, 1, 0, 0, 0);
    const json::Value with_sensor =
        parsed(R"([{"did":"1","piid":1,"siid":2},{"did":"1","piid":1,"siid":3}])");
    struct Case {
        const char* name;
        const char* reply;
        const json::Value* items;
        const Property* exempt;
        bool is_read;
        bool accepted;
    };
    const Case cases[] = {
        {"reordered",
         R"([{"siid":2,"piid":2,"code":0,"value":1},{"siid":2,"piid":1,"code":0,"value":true}])",
         &items, nullptr, true, true},
        {"one short", R"([{"siid":2,"piid":1,"code":0,"value":true}])", &items, nullptr, true,
         false},
        {"one extra",
         R"([{"siid":2,"piid":1,"code":0,"value":1},{"siid":2,"piid":2,"code":0,"value":1},{}])",
         &items, nullptr, true, false},
        {"null value",
         R"([{"siid":2,"piid":1,"code":0,"value":null},{"siid":2,"piid":2,"code":0,"value":1}])",
         &items, nullptr, true, false},
        {"missing value",
         R"([{"siid":2,"piid":1,"code":0},{"siid":2,"piid":2,"code":0,"value":1}])", &items,
         nullptr, true, false},
        {"read code 1",
         R"([{"siid":2,"piid":1,"code":1,"value":1},{"siid":2,"piid":2,"code":0,"value":1}])",
         &items, nullptr, true, false},
        {"write code 1", R"([{"siid":2,"piid":1,"code":1},{"siid":2,"piid":2,"code":0}])", &items,
         nullptr, false, true},
        {"write code -1", R"([{"siid":2,"piid":1,"code":-1},{"siid":2,"piid":2,"code":0}])", &items,
         nullptr, false, false},
        {"code as text", R"([{"siid":2,"piid":1,"code":"0"},{"siid":2,"piid":2,"code":0}])", &items,
         nullptr, false, false},
        {"ids as text", R"([{"siid":"2","piid":1,"code":0},{"siid":2,"piid":2,"code":0}])", &items,
         nullptr, false, false},
        {"later duplicate",
         R"([{"siid":2,"piid":1,"code":-4004},{"siid":2,"piid":1,"code":0,"value":5}])", &items,
         nullptr, true, false},
        {"not an array", R"({"siid":2})", &items, nullptr, true, false},
        {"sensor missing", R"([{"siid":2,"piid":1,"code":0,"value":1}])", &with_sensor, &sensor,
         true, true},
        {"sensor failed",
         R"([{"siid":2,"piid":1,"code":0,"value":1},{"siid":3,"piid":1,"code":-4004}])",
         &with_sensor, &sensor, true, true},
        {"sensor with extra",
         R"([{"siid":2,"piid":1,"code":-1},{"siid":2,"piid":1,"code":0,"value":1},7])",
         &with_sensor, &sensor, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verify_property_reply(parsed(c.reply), c.items->items(), c.exempt, c.is_read),
                  c.accepted)
            << c.name;
    }
    // A later duplicate satisfies an item when the counts may differ.
    const json::Value one = parsed(R"([{"did":"1","piid":1,"siid":2}])");
    EXPECT_TRUE(verify_property_reply(
        parsed(R"([{"siid":2,"piid":1,"code":-1},{"siid":2,"piid":1,"code":0,"value":1}])"),
        one.items(), &sensor, true));
    EXPECT_TRUE(verify_property_reply(parsed("[1,2,3]"), {}, nullptr, false) == false);
    EXPECT_TRUE(verify_property_reply(parsed("[]"), {}, nullptr, true));
    EXPECT_TRUE(verify_property_reply(parsed("[5]"), {}, &sensor, true));
}

TEST(LightingPropertyReplies, ValueForTakesOnlyTheFirstMatchingElement) {
    const Property p = prop("brightness", 2, 2, 1, 100, 1);
    EXPECT_EQ(json::to_compact(
                  reply_value_for(parsed(R"([{"siid":2,"piid":2,"code":0,"value":{"b":1,"a":2}}])"),
                                  "brightness", p)
                      ->second),
              R"({"a":2,"b":1})");
    EXPECT_FALSE(
        reply_value_for(
            parsed(
                R"([{"siid":2,"piid":2,"code":1,"value":5},{"siid":2,"piid":2,"code":0,"value":6}])"),
            "brightness", p)
            .has_value());
    EXPECT_FALSE(
        reply_value_for(parsed(R"([{"siid":2,"piid":2,"code":0,"value":null}])"), "brightness", p)
            .has_value());
    EXPECT_FALSE(
        reply_value_for(parsed(R"([{"siid":"2","piid":2,"code":0,"value":1}])"), "brightness", p)
            .has_value());
}

TEST_F(LightingProperties, ReadGoesOverTheLocalNetworkFirst) {
    use_lan();
    const auto read = read_lamp_values(client, lamp_state());
    ASSERT_TRUE(read.ok()) << error_of(read);
    EXPECT_EQ(read->connection, LampConnection::Lan);
    EXPECT_EQ(read->latency_ms, 6u);  // hello and reply, 3 ms each on the simulated network
    EXPECT_TRUE(client.last_call_lan);
    EXPECT_TRUE(fake.https.requests.empty());
    EXPECT_EQ(
        json::to_compact(write_snapshot(*read).members()[2].second),
        R"({"brightness":40,"color":16746496,"color-temperature":4000,"current-color-mode":2,"free":12,)"
        R"("mode":1,"on":true,"sensor":5})");
    // Only readable properties are asked for, in name order.
    const json::Value& params = *brain.last_request.find("params");
    ASSERT_EQ(params.items().size(), 8u);
    EXPECT_EQ(json::to_compact(params.items()[0]), R"({"did":"123","piid":2,"siid":2})");
}

TEST_F(LightingProperties, UnacceptableLocalReplyFallsBackToTheCloud) {
    use_lan();
    lan_model.forced_codes[{2, 2}] = -4004;
    const auto read = read_lamp_values(client, lamp_state());
    ASSERT_TRUE(read.ok()) << error_of(read);
    EXPECT_EQ(lan_calls, 1);
    EXPECT_EQ(fake.https.requests.size(), 1u);
    EXPECT_EQ(read->connection, LampConnection::Cloud);
    EXPECT_FALSE(client.last_call_lan);
    // An acceptable local reply is not a local failure: the lamp is not paused.
    EXPECT_FALSE(client.lan.sessions.at(123).retry_after.has_value());
}

TEST_F(LightingProperties, CloudRepliesAreCheckedToo) {
    cloud_model.forced_codes[{2, 2}] = -4004;
    EXPECT_EQ(error_of(read_lamp_values(client, lamp_state())), "灯具未完整接受指令。");
    cloud_model.forced_codes.clear();
    cloud_model.forced_codes[{3, 1}] = -4004;  // the sensor may fail
    const auto read = read_lamp_values(client, lamp_state());
    ASSERT_TRUE(read.ok()) << error_of(read);
    EXPECT_EQ(read->values.count("sensor"), 0u);
    EXPECT_EQ(read->connection, LampConnection::Cloud);

    cloud_reply = parsed(R"({"not":"an array"})");
    EXPECT_EQ(error_of(read_lamp_values(client, lamp_state())), "灯具未完整接受指令。");
    std::filesystem::remove(dir.path() / "account.dat");
    EXPECT_EQ(error_of(read_lamp_values(client, lamp_state())), "米家登录已过期，请重新扫码连接。");
}

TEST_F(LightingProperties, SetValidatesBeforeSending) {
    const LampState s = lamp_state();
    struct Case {
        const char* name;
        const char* value;
        const char* outcome;
    };
    const Case cases[] = {
        {"brightness", "0", "数值超出灯具支持的范围。"},
        {"brightness", "101", "数值超出灯具支持的范围。"},
        {"brightness", "50.0", "数值超出灯具支持的范围。"},
        {"brightness", "-1", "数值超出灯具支持的范围。"},
        {"brightness", "\"50\"", "数值超出灯具支持的范围。"},
        {"brightness", "4294967296", "数值超出灯具支持的范围。"},
        {"mode", "3", "数值超出灯具支持的范围。"},
        {"on", "1", "数值超出灯具支持的范围。"},
        {"current-color-mode", "1", "此灯具不支持这项调节。"},
        {"missing", "1", "此灯具不支持这项调节。"},
        {"brightness", "100", "(ok)"},
        {"mode", "2", "(ok)"},
        {"on", "false", "(ok)"},
        {"free", "17", "(ok)"},  // step 0 takes every value in range
        {"free", "21", "数值超出灯具支持的范围。"},
    };
    for (const auto& c : cases) {
        const int sets_before = cloud_model.sets;
        const std::string outcome = error_of(set_lamp_property(client, s, c.name, parsed(c.value)));
        EXPECT_EQ(outcome, c.outcome) << c.name << "=" << c.value;
        EXPECT_EQ(cloud_model.sets, sets_before + (outcome == "(ok)" ? 1 : 0)) << c.name;
    }
    EXPECT_EQ(json::to_compact(cloud_model.set_items.back()),
              R"({"did":"123","piid":1,"siid":4,"value":17})");
}

TEST_F(LightingProperties, ConfirmationWaitsForTheLampToReport) {
    use_lan();
    int sets_seen = 0;
    // The lamp reports the new brightness only from its third read on.
    lan_model.after_set = [&](LampModel& m) {
        ++sets_seen;
        m.values[{2, 2}] = json::Value::number_u64(40);
    };
    int reads = 0;
    brain.answer = [&](const std::string& method, const json::Value& params) {
        if (method == "get_properties" && ++reads == 3) {
            lan_model.values[{2, 2}] = json::Value::number_u64(70);
        }
        return lan_model.answer(method == "get_properties", params);
    };
    const Instant start = fake.clock.now();
    const auto confirmed =
        set_property_confirmed(client, lamp_state(), "brightness", json::Value::number_u64(70));
    ASSERT_TRUE(confirmed.ok()) << error_of(confirmed);
    EXPECT_EQ(sets_seen, 1);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(confirmed->values.at("brightness").as_u64(), 70u);
    EXPECT_GE(fake.clock.now() - start, 400ms + 650ms + 650ms);
    EXPECT_LT(fake.clock.now() - start, 400ms + 650ms + 650ms + 650ms);

    // Never confirmed: six reads, then the text.
    lan_model.after_set = [](LampModel& m) { m.values[{2, 2}] = json::Value::number_u64(1); };
    brain.answer = [&](const std::string& method, const json::Value& params) {
        reads += method == "get_properties";
        return lan_model.answer(method == "get_properties", params);
    };
    reads = 0;
    EXPECT_EQ(error_of(set_property_confirmed(client, lamp_state(), "brightness",
                                              json::Value::number_u64(90))),
              "灯具没有确认更新，请刷新后重试。");
    EXPECT_EQ(reads, 6);
    EXPECT_FALSE(
        try_set_confirmed(client, lamp_state(), "brightness", json::Value::number_u64(90)));
}

TEST_F(LightingProperties, ColourTemperatureWaitsForItsColourMode) {
    cloud_model.values[{2, 6}] = json::Value::number_u64(1);
    int reads = 0;
    cloud_model.after_set = [&](LampModel&) {};
    fake.https.handler = [&, inner = fake.https.handler](const HttpsRequest& r) {
        if (r.path == "/app/miotspec/prop/get" && ++reads == 2) {
            cloud_model.values[{2, 6}] = json::Value::number_u64(2);
        }
        return inner(r);
    };
    const auto confirmed = set_property_confirmed(client, lamp_state(), "color-temperature",
                                                  json::Value::number_u64(3000));
    ASSERT_TRUE(confirmed.ok()) << error_of(confirmed);
    EXPECT_EQ(reads, 2);

    // Without a colour mode on the lamp there is nothing to wait for.
    LampState no_mode = lamp_state();
    no_mode.properties.erase("current-color-mode");
    reads = -100;
    const auto direct =
        set_property_confirmed(client, no_mode, "color", json::Value::number_u64(255));
    ASSERT_TRUE(direct.ok()) << error_of(direct);
    EXPECT_EQ(reads, -99);
}

TEST_F(LightingProperties, ConfirmationStopsAtTheFirstReadError) {
    int gets = 0;
    fake.https.handler = [&,
                          inner = fake.https.handler](const HttpsRequest& r) -> Result<HttpsReply> {
        if (r.path == "/app/miotspec/prop/get" && ++gets == 2) {
            return Error(kEFail, "down");
        }
        return inner(r);
    };
    cloud_model.after_set = [](LampModel& m) { m.values[{2, 2}] = json::Value::number_u64(1); };
    EXPECT_EQ(error_of(set_property_confirmed(client, lamp_state(), "brightness",
                                              json::Value::number_u64(9))),
              "无法读取米家灯具，请确认灯具在线。");
    EXPECT_EQ(gets, 2);
}

TEST_F(LightingProperties, SeatSensingKeepsTheLampsOwnBits) {
    // Bit 31 already set: nothing is written, the state is only confirmed.
    cloud_model.values[{3, 1}] = json::Value::number_u64(0x80000005u);
    auto on = set_seat_sensing(client, lamp_state(), true);
    ASSERT_TRUE(on.ok()) << error_of(on);
    EXPECT_EQ(cloud_model.sets, 0);

    auto off = set_seat_sensing(client, lamp_state(), false);
    ASSERT_TRUE(off.ok()) << error_of(off);
    EXPECT_EQ(cloud_model.sets, 1);
    EXPECT_EQ(json::to_compact(cloud_model.set_items.back()),
              R"({"did":"123","piid":1,"siid":3,"value":5})");
    EXPECT_EQ(off->values.at("sensor").as_u64(), 5u);

    LampState without = lamp_state();
    without.properties.erase("sensor");
    EXPECT_EQ(error_of(set_seat_sensing(client, without, true)), "此灯具不支持入座感应。");

    cloud_model.values[{3, 1}] = json::Value::string("odd");
    EXPECT_EQ(error_of(write_seat_sensing(client, lamp_state(), true)), "未读到入座感应设置。");

    // The lamp never takes the bit.
    cloud_model.values[{3, 1}] = json::Value::number_u64(5);
    cloud_model.after_set = [](LampModel& m) { m.values[{3, 1}] = json::Value::number_u64(5); };
    EXPECT_EQ(error_of(set_seat_sensing(client, lamp_state(), true)),
              "灯具未确认入座感应设置，请刷新后重试。");
}

TEST_F(LightingProperties, SeatSensingGivesTheLampTimeBeforeEachCheck) {
    // The lamp shows the bit only from the third check after the write on.
    cloud_model.values[{3, 1}] = json::Value::number_u64(5);
    cloud_model.after_set = [](LampModel& m) { m.values[{3, 1}] = json::Value::number_u64(5); };
    std::vector<std::pair<std::string, Instant>> calls;
    fake.https.handler = [&, inner = fake.https.handler](const HttpsRequest& r) {
        const bool get = r.path == "/app/miotspec/prop/get";
        calls.emplace_back(get ? "get" : "set", fake.clock.now());
        if (get && calls.size() == 5) {  // the bit's read, the write, then the third check
            cloud_model.values[{3, 1}] = json::Value::number_u64(0x80000005u);
        }
        return inner(r);
    };
    auto on = set_seat_sensing(client, lamp_state(), true);
    ASSERT_TRUE(on.ok()) << error_of(on);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[1].first, "set");
    for (std::size_t i = 2; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, "get") << i;
        EXPECT_EQ(calls[i].second - calls[i - 1].second, Duration(450ms)) << i;
    }
}

TEST_F(LightingProperties, PowerSwitchUpdatesTheStoredSnapshotOfTheSameLamp) {
    const LampState s = lamp_state();
    ASSERT_TRUE(save_lighting_state(dir.path(), {s.device}, s).ok());
    const auto off = set_lamp_power(client, s, false);
    ASSERT_TRUE(off.ok()) << error_of(off);
    EXPECT_EQ(off->connection, LampConnection::Cloud);
    EXPECT_EQ(off->values.at("on"), json::Value::boolean(false));
    const auto saved = load_saved_lighting(dir.path());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->snapshot.values.at("on"), json::Value::boolean(false));

    LampState other = s;
    other.device.id = "999";
    ASSERT_TRUE(save_lighting_state(dir.path(), {other.device}, other).ok());
    ASSERT_TRUE(set_lamp_power(client, s, true).ok());
    EXPECT_EQ(load_saved_lighting(dir.path())->snapshot.values.count("on"), 0u);
}

TEST_F(LightingProperties, BatchWritesNeedEveryNameWritable) {
    use_lan();
    const PropertyValues writes = {{"on", json::Value::boolean(true)},
                                   {"brightness", json::Value::number_u64(30)}};
    const auto lan = apply_lamp_writes(client, lamp_state(), writes);
    ASSERT_TRUE(lan.ok());
    EXPECT_TRUE(*lan);
    EXPECT_EQ(
        json::to_compact(*brain.last_request.find("params")),
        R"([{"did":"123","piid":1,"siid":2,"value":true},{"did":"123","piid":2,"siid":2,"value":30}])");

    const int before = lan_calls;
    const auto refused = apply_lamp_writes(client, lamp_state(),
                                           {{"brightness", json::Value::number_u64(30)},
                                            {"current-color-mode", json::Value::number_u64(1)}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "此灯具不支持该预设。");
    EXPECT_EQ(lan_calls, before);
    EXPECT_TRUE(fake.https.requests.empty());
}

TEST_F(LightingProperties, JobsReplyOnceAndHoldTheClientLock) {
    auto shared = std::make_shared<SharedLightingClient>();
    shared->client = std::move(client);
    auto [tx, rx] = make_channel<LampResult>(1);
    std::thread worker(read_lamp_job, shared, lamp_state(), std::move(tx));
    worker.join();
    LampResult got = text_error("none");
    EXPECT_EQ(rx.try_recv(got), RecvStatus::Value);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got->values.at("brightness").as_u64(), 40u);
    EXPECT_EQ(rx.try_recv(got), RecvStatus::Disconnected);

    std::optional<LampResult> update;
    bool locked_during = false;
    fake.https.handler = [&, inner = fake.https.handler](const HttpsRequest& r) {
        // Asked from another thread: the worker itself may not probe a lock it holds.
        std::thread probe([&] {
            const bool free = shared->mutex.try_lock();
            if (free) {
                shared->mutex.unlock();
            }
            locked_during = !free;
        });
        probe.join();
        return inner(r);
    };
    std::thread setter(set_property_job, shared, lamp_state(), std::string("brightness"),
                       json::Value::number_u64(55), [&](LampResult r) { update = std::move(r); });
    setter.join();
    ASSERT_TRUE(update.has_value());
    ASSERT_TRUE(update->ok()) << update->error().message();
    EXPECT_EQ((*update)->values.at("brightness").as_u64(), 55u);
    EXPECT_TRUE(locked_during);
}

}  // namespace
}  // namespace vellora::lighting
