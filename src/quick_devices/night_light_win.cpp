/*
 * Backs the night-light rules with one registry value of the current user and the two system
 * clocks. The free functions each build a store for the one call and hand it to the overload that
 * takes a store, where the rules live. No handle outlives a single read or write, so another
 * writer can change the value between the steps of a switch.
 */
#include <windows.h>

#include "quick_devices/night_light_win.hpp"

#include <array>

#include "base/unique_handle_win.hpp"

namespace vellora::quick_devices {
namespace {

constexpr wchar_t kStateKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\CloudStore\\Store\\DefaultAccount\\Current\\"
    L"default$windows.data.bluelightreduction.bluelightreductionstate\\"
    L"windows.data.bluelightreduction.bluelightreductionstate";
constexpr wchar_t kStateValue[] = L"Data";

std::uint64_t filetime_value(const FILETIME& time) {
    // The cast comes before the shift because shifting a 32-bit DWORD by 32 is undefined. High 1
    // and low 5 give 4294967301.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

Result<std::vector<std::uint8_t>> RegistryNightLightStore::read_value() {
    std::array<std::uint8_t, kNightLightMaxBytes> buffer{};
    // In: the room in bytes. Out: the bytes stored, which is why only that much of the buffer is
    // returned.
    auto size = static_cast<DWORD>(buffer.size());
    // A value longer than the buffer fails with ERROR_MORE_DATA, one of another type with
    // ERROR_UNSUPPORTED_TYPE: neither is a state.
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kStateKey, kStateValue,
                                        RRF_RT_REG_BINARY, nullptr, buffer.data(), &size);
    if (status != ERROR_SUCCESS) {
        return Error::from_win32(status, "reading the night-light value");
    }
    return std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size);
}

Result<void> RegistryNightLightStore::write_value(std::span<const std::uint8_t> bytes) {
    UniqueRegistryKey key;
    // Opens the key but never creates it: where Windows has no such entry, the switch fails
    // instead of leaving a new one behind.
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kStateKey, 0, KEY_SET_VALUE, key.put());
    if (status != ERROR_SUCCESS) {
        return Error::from_win32(status, "opening the night-light key");
    }
    status = RegSetValueExW(key.get(), kStateValue, 0, REG_BINARY, bytes.data(),
                            static_cast<DWORD>(bytes.size()));
    if (status != ERROR_SUCCESS) {
        return Error::from_win32(status, "writing the night-light value");
    }
    return ok_result();
}

// The plain clock moves in coarse timer steps, the precise one much finer. They are read one after
// the other, so the two need not agree.
NightLightClockReadings RegistryNightLightStore::clock_readings() {
    FILETIME system{};
    GetSystemTimeAsFileTime(&system);
    FILETIME precise{};
    GetSystemTimePreciseAsFileTime(&precise);
    return {filetime_value(system), filetime_value(precise)};
}

NightLightState read_night_light() {
    RegistryNightLightStore store;
    return read_night_light(store);
}

std::uint8_t night_light_enabled() {
    RegistryNightLightStore store;
    return night_light_enabled(store);
}

// False covers every way of not getting there: unreadable value, flag 0, failed write or a
// read-back that differs.
bool set_night_light(bool on) {
    RegistryNightLightStore store;
    return set_night_light(store, on);
}

}  // namespace vellora::quick_devices
