#pragma once
// The lighting subsystem's plain records. Their JSON forms live in records_json.hpp.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "base/secret_buffer.hpp"

namespace vellora::lighting {

// One lamp of the user's account, as the cloud lists it.
struct Device {
    std::string id;  // a decimal id below 2^32 is also the lamp's id on the local network
    std::string name;
    std::string model;
    std::string spec_type;
    bool online = false;
    friend bool operator==(const Device&, const Device&) = default;
};

// One named value of a property.
struct Scene {
    std::uint32_t value = 0;
    std::string name;
    friend bool operator==(const Scene&, const Scene&) = default;
};

// One controllable property of a lamp, from its device spec.
struct Property {
    std::string name;
    std::uint32_t service = 0;  // siid
    std::uint32_t id = 0;       // piid
    bool readable = false;
    bool writable = false;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    std::uint32_t step = 0;
    std::vector<Scene> choices;
    friend bool operator==(const Property&, const Property&) = default;
};

enum class LampConnection : std::uint8_t { Cloud = 0, Lan = 1, Unknown = 2 };

// Keys iterate in ascending byte order, which is also the order they are written in.
using PropertyMap = std::map<std::string, Property>;
using ValueMap = std::map<std::string, json::Value>;

// A lamp's in-memory state; its stored form is the Snapshot (device, properties, values).
struct LampState {
    LampConnection connection = LampConnection::Unknown;
    std::uint64_t latency_ms = 0;
    Device device;
    PropertyMap properties;
    ValueMap values;
};

// "state.json": the last lamp list and the snapshot of the lamp that was current.
struct Saved {
    std::vector<Device> devices;
    LampState snapshot;
};

struct Ipv4Address {
    std::array<std::uint8_t, 4> octets{};
    friend bool operator==(const Ipv4Address&, const Ipv4Address&) = default;
};

// One entry of "lan.dat". The token text is secret and wiped with the record.
struct Hint {
    std::string device_id;  // decimal digits
    Ipv4Address address;
    SecretBuffer token;  // 32 hexadecimal digits as read; validated when the hint is added
};

// The part of the stored cloud login that signed requests use. Every text is secret.
struct Account {
    SecretBuffer ssecurity;  // standard Base64
    SecretBuffer c_user_id;
    SecretBuffer device_id;
    SecretBuffer service_token;
    SecretBuffer ua;
};

struct Recipe {
    std::string id;
    std::string name;
    std::uint8_t effect = 0;
    bool white = false;
    std::uint32_t temperature = 2700;
    std::vector<std::string> colors{"#FFB566"};
    std::uint32_t brightness = 40;
    std::uint32_t minimum_brightness = 10;
    double period_seconds = 16.0;
    friend bool operator==(const Recipe&, const Recipe&) = default;
};

Recipe default_recipe();

}  // namespace vellora::lighting
