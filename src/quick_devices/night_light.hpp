#pragma once
// The night light as Windows keeps it: one binary value in the user's cloud-store cache. Windows
// owns the value and rewrites it whenever it likes, so nothing here holds state: every read
// decodes the bytes afresh, and a switch writes a whole new value and reads it back to see
// whether it stands. Reading and switching go through a store, so the rules run the same over
// the registry and over a test's bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/error.hpp"

namespace vellora::quick_devices {

inline constexpr std::uint8_t kNightLightOff = 0;
inline constexpr std::uint8_t kNightLightOn = 1;
inline constexpr std::uint8_t kNightLightUnknown = 2;
// The `flag` of a value without the flag field.
inline constexpr std::uint8_t kNightLightNoFlag = 2;

// The longest value read; a longer one is not a night-light state.
inline constexpr std::size_t kNightLightMaxBytes = 256;

// Timestamps at or above this are refused on reading.
inline constexpr std::uint64_t kNightLightTimestampLimit = 0x7FFFFFFFFFFFFFFEull;

struct NightLightState {
    std::uint64_t timestamp = 0;  // seconds since 1970-01-01 UTC of the last change
    std::uint8_t flag = kNightLightNoFlag;
    std::uint8_t state =
        kNightLightUnknown;  // off, on or unknown; when unknown, the rest means nothing
    friend bool operator==(const NightLightState&, const NightLightState&) = default;
};

// The two clock readings a rewrite needs, both as FILETIME values (100 ns since 1601 UTC).
struct NightLightClockReadings {
    std::uint64_t system_filetime = 0;   // goes into the value's change-time field
    std::uint64_t precise_filetime = 0;  // gives the value's timestamp
};

// Where the value lives. The shipped store is the registry; tests bring their own.
class NightLightStore {
  public:
    virtual ~NightLightStore() = default;
    // The value's bytes; fails when it is missing, of another type or longer than
    // kNightLightMaxBytes.
    virtual Result<std::vector<std::uint8_t>> read_value() = 0;
    virtual Result<void> write_value(std::span<const std::uint8_t> bytes) = 0;
    virtual NightLightClockReadings clock_readings() = 0;
};

// Appends `value` as an unsigned LEB128 number.
void append_varint(std::vector<std::uint8_t>& out, std::uint64_t value);

// Decodes a whole value. Every deviation from the layout Windows writes is an error naming what
// is wrong; nothing past the end of `blob` is ever looked at.
Result<NightLightState> decode_night_light(std::span<const std::uint8_t> blob);

// The value Windows would write for this state. `flag` is the flag field's byte, or nothing to
// leave the field out.
std::vector<std::uint8_t> encode_night_light(std::uint64_t timestamp, bool on,
                                             std::uint64_t change_filetime,
                                             std::optional<std::uint8_t> flag);

// The timestamp of a rewrite: the precise clock in whole seconds since 1970, but always at least
// two seconds past the stored one, so Windows sees the value as newer even when the clock lags it.
std::uint64_t next_night_light_timestamp(std::uint64_t stored, std::uint64_t precise_filetime);

// The store's value decoded; any failure reads as unknown.
NightLightState read_night_light(NightLightStore& store);

// What the quick-controls tile shows: the state, unless the flag field says 0, which reads as
// unknown.
std::uint8_t night_light_enabled(NightLightStore& store);

// Switches the light to `on` and reads it back: true only when the store then holds that state
// with a usable flag. An unknown state or a flag of 0 is never rewritten; asking for the current
// state writes nothing.
bool set_night_light(NightLightStore& store, bool on);

}  // namespace vellora::quick_devices
