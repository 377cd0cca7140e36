/*
 * Checks reading and switching of the night light against the real registry value of the current
 * user, not a fake. The fixture moves any existing value aside first, so each test starts with
 * none, and restores it afterwards. In between, a test plants bytes with write_raw, calls the code
 * under test and looks at the stored result through read_raw.
 */
#include <windows.h>

#include "quick_devices/night_light_win.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vellora::quick_devices {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr wchar_t kKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\CloudStore\\Store\\DefaultAccount\\Current\\"
    L"default$windows.data.bluelightreduction.bluelightreductionstate\\"
    L"windows.data.bluelightreduction.bluelightreductionstate";
constexpr wchar_t kValue[] = L"Data";

struct RawValue {
    DWORD type = 0;
    Bytes bytes;
};

// Asks twice, first without a buffer to learn the size and then with one that large. A missing
// value or a failure of either call gives nullopt. RRF_RT_ANY also lets through types other than
// REG_BINARY, which the refusal test relies on.
std::optional<RawValue> read_raw() {
    DWORD type = 0;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_ANY, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    RawValue raw;
    raw.type = type;
    raw.bytes.resize(size);
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_ANY, &type, raw.bytes.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    raw.bytes.resize(size);
    return raw;
}

// A failed ASSERT_EQ leaves only this helper, so the calling test is marked failed but runs on.
void write_raw(DWORD type, const Bytes& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, kValue, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The night light switched off at 1700000000 s, as Windows writes it.
const Bytes kOff = {0x43, 0x42, 0x01, 0x00, 0x0A, 0x02, 0x01, 0x00, 0x2A, 0x06, 0x80,
                    0xE2, 0xCF, 0xAA, 0x06, 0x2A, 0x2B, 0x0E, 0x13, 0x43, 0x42, 0x01,
                    0x00, 0xD0, 0x0A, 0x02, 0xC6, 0x14, 0x80, 0x94, 0x9F, 0x90, 0x80,
                    0xE9, 0x85, 0xED, 0x01, 0x00, 0x00, 0x00, 0x00};

// FILETIME counts 100 ns ticks from 1601, so the 1601 to 1970 offset comes off before dividing
// down to seconds: 133444736000000000 ticks give 1700000000.
std::uint64_t seconds_now() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return (ticks - 116444736000000000ull) / 10000000ull;
}

// The value belongs to the Wine prefix the tests share: whatever was there is put back, and a key
// this test created is removed again.
class NightLightRegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The value must be read before it is deleted below, or TearDown would have nothing to
        // restore.
        saved_ = read_raw();
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            key_existed_ = true;
            RegCloseKey(key);
        }
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
    }
    void TearDown() override {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
        if (saved_) {
            write_raw(saved_->type, saved_->bytes);
        } else if (!key_existed_) {
            RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
        }
    }

  private:
    std::optional<RawValue> saved_;
    // Tells a missing key from a key without the value; saved_ is empty in both cases, but only
    // the missing key is deleted again.
    bool key_existed_ = false;
};

TEST_F(NightLightRegistryTest, TogglesTheRealValueOnAndOff) {
    write_raw(REG_BINARY, kOff);
    const NightLightState off = read_night_light();
    EXPECT_EQ(off.state, kNightLightOff);
    EXPECT_EQ(off.timestamp, 1700000000u);
    EXPECT_EQ(off.flag, kNightLightNoFlag);
    EXPECT_EQ(night_light_enabled(), kNightLightOff);

    // Taken before the switch, so the new timestamp can be bounded from both sides without knowing
    // the exact second.
    const std::uint64_t before = seconds_now();
    ASSERT_TRUE(set_night_light(true));
    const std::optional<RawValue> on_raw = read_raw();
    ASSERT_TRUE(on_raw);
    EXPECT_EQ(on_raw->type, static_cast<DWORD>(REG_BINARY));
    const Result<NightLightState> on = decode_night_light(on_raw->bytes);
    ASSERT_TRUE(on) << on.error().text();
    EXPECT_EQ(on->state, kNightLightOn);
    EXPECT_GE(on->timestamp, before);
    EXPECT_LE(on->timestamp, seconds_now());
    EXPECT_EQ(night_light_enabled(), kNightLightOn);

    // Asking again leaves the value alone.
    ASSERT_TRUE(set_night_light(true));
    EXPECT_EQ(read_raw()->bytes, on_raw->bytes);

    // Back off within the same second still moves the timestamp on.
    ASSERT_TRUE(set_night_light(false));
    const NightLightState off_again = read_night_light();
    EXPECT_EQ(off_again.state, kNightLightOff);
    // If both switches fall in second 1700000100, the clock alone would repeat that stamp; at
    // least 1700000102 is required.
    EXPECT_GE(off_again.timestamp, on->timestamp + 2);
    EXPECT_EQ(night_light_enabled(), kNightLightOff);
}

TEST_F(NightLightRegistryTest, UnusableValuesReadAsUnknownAndAreNotRewritten) {
    // Never configured: no value at all, and switching creates none.
    EXPECT_EQ(read_night_light().state, kNightLightUnknown);
    EXPECT_FALSE(set_night_light(true));
    EXPECT_FALSE(read_raw());

    struct Case {
        const char* name;
        DWORD type;
        Bytes bytes;
    };
    Bytes too_long = kOff;
    too_long.resize(300);
    Bytes flag_cleared = kOff;
    // Three bytes go in ahead of the last four, and the byte at index 18 rises by the same three,
    // from 0x13 to 0x16. The insertion lies behind index 18, so that index still holds.
    flag_cleared.insert(flag_cleared.end() - 4, {0xC2, 0x1E, 0x00});
    flag_cleared[18] = 0x16;
    // The flag-cleared case has to stay last, because the read after the loop uses the value it
    // leaves in the registry.
    const Case cases[] = {
        {"another type", REG_NONE, kOff},
        {"longer than 256 bytes", REG_BINARY, too_long},
        {"flag cleared", REG_BINARY, flag_cleared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_raw(c.type, c.bytes);
        EXPECT_EQ(night_light_enabled(), kNightLightUnknown);
        EXPECT_FALSE(set_night_light(true));
        const std::optional<RawValue> after = read_raw();
        ASSERT_TRUE(after);
        EXPECT_EQ(after->type, c.type);
        EXPECT_EQ(after->bytes, c.bytes);
    }
    // The flag-cleared value itself is well formed: only the tile refuses it.
    EXPECT_EQ(read_night_light().state, kNightLightOff);
}

}  // namespace
}  // namespace vellora::quick_devices
