#pragma once
// Small lamp states for recipe and controls tests.

#include <cstdint>
#include <string>

#include "lighting/records.hpp"

namespace vellora::lighting::testing {

inline Property make_property(std::string name, std::uint32_t siid, std::uint32_t piid,
                              std::uint32_t lo, std::uint32_t hi, std::uint32_t step,
                              bool writable = true) {
    Property p;
    p.name = std::move(name);
    p.service = siid;
    p.id = piid;
    p.readable = true;
    p.writable = writable;
    p.minimum = lo;
    p.maximum = hi;
    p.step = step;
    return p;
}

// A colour lamp like the common bedside lamps: on, brightness 1..100, colour temperature
// 1700..6500 step 1, colour 1..16777215, colour mode, mode choices 0..2.
inline LampState colour_lamp(std::string id = "1001") {
    LampState s;
    s.device = Device{id, "床头灯", "xiaomi.light.bed3",
                      "urn:miot-spec-v2:device:light:0000A001:yeelink-bed3:1", true};
    auto add = [&](Property p) { s.properties[p.name] = std::move(p); };
    add(make_property("on", 2, 1, 0, 0, 0));
    add(make_property("brightness", 2, 2, 1, 100, 1));
    add(make_property("color-temperature", 2, 3, 1700, 6500, 1));
    add(make_property("color", 2, 4, 1, 16777215, 1));
    add(make_property("current-color-mode", 2, 5, 0, 2, 1, false));
    Property mode = make_property("mode", 2, 6, 0, 2, 1);
    mode.choices = {Scene{0, "自定义"}, Scene{1, "夜灯"}, Scene{2, "助眠"}};
    add(std::move(mode));
    s.values["on"] = json::Value::boolean(true);
    s.values["brightness"] = json::Value::number_u64(50);
    s.values["color-temperature"] = json::Value::number_u64(4000);
    s.values["color"] = json::Value::number_u64(16711680);
    s.values["current-color-mode"] = json::Value::number_u64(2);
    s.values["mode"] = json::Value::number_u64(0);
    return s;
}

}  // namespace vellora::lighting::testing
