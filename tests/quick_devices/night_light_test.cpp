/*
 * Pins down the byte format of the stored night light value and the rules for changing it. Helpers
 * build values from hex text: a header, a timestamp, a marker, a length, an inner block of fields
 * and three zero bytes. The first tests decode, encode and damage such values directly. The later
 * ones run the switch against a store in memory, where a change goes through read, check, write
 * and read back. The fake counts writes, so a test can tell a refusal before the write from a
 * failure after it.
 */
#include "quick_devices/night_light.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vellora::quick_devices {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "43 42 01" -> bytes; the fixtures below are written out as Windows stores them.
Bytes hex(const std::string& text) {
    // Reading with >> skips any run of spaces, so fixtures can be glued together with an empty
    // piece in between. off_value relies on that when it gets no flag field.
    Bytes out;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        out.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return out;
}

// Tests compare this text and not the vectors, so a mismatch prints as readable bytes. Upper case
// and single spaces match the way the fixtures are written.
std::string to_hex(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        if (!out.empty()) {
            out += ' ';
        }
        // High half first: 0x2A gives digit 2, then digit 10, which is A.
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

constexpr const char* kHeader = "43 42 01 00 0A 02 01 00 2A 06";
// Seven bits a byte, lowest group first, with the top bit set on all but the last. The groups 0,
// 98, 79, 42 and 6 give 98*128 + 79*16384 + 42*2097152 + 6*268435456 = 1700000000. In the next
// constant the first group is 100 instead of 0, hence 100 seconds more.
constexpr const char* kT1700000000 = "80 E2 CF AA 06";
constexpr const char* kT1700000100 = "E4 E2 CF AA 06";
// FILETIME 133444737000000000, the same instant as 1700000100 s.
constexpr const char* kChangeTime = "C6 14 80 94 9F 90 80 E9 85 ED 01";

// A whole value around an inner block of fewer than 128 bytes (so its length is one byte).
Bytes value_with(const std::string& timestamp, const std::string& inner_hex) {
    // An inner block of "43 42 01 00 00" with a five-byte timestamp gives 10 + 5 + 3 + 1 + 5 + 3 =
    // 27 bytes. The timestamp is copied as given, so the damage tests can pass in malformed ones.
    Bytes out = hex(kHeader);
    for (std::uint8_t b : hex(timestamp)) {
        out.push_back(b);
    }
    for (std::uint8_t b : hex("2A 2B 0E")) {
        out.push_back(b);
    }
    const Bytes inner = hex(inner_hex);
    // The length is a varint too, and below 128 a varint is the plain byte. A longer block would
    // set the top bit and make the decoder read on into the block.
    out.push_back(static_cast<std::uint8_t>(inner.size()));
    out.insert(out.end(), inner.begin(), inner.end());
    // The length does not count these three bytes, so a decoder has to find exactly three zeros
    // after the inner block.
    for (int i = 0; i < 3; ++i) {
        out.push_back(0);
    }
    return out;
}

// What Windows wrote when the light was switched on at 1700000100 s.
const Bytes kOnWindowsWrote = hex(
    "43 42 01 00 0A 02 01 00 2A 06 E4 E2 CF AA 06 2A 2B 0E 15 43 42 01 00 10 00 D0 0A 02 C6 14 80 "
    "94 9F 90 80 E9 85 ED 01 00 00 00 00");

TEST(NightLightValue, VarintsAreLittleEndianSevenBitGroups) {
    struct Case {
        std::uint64_t value;
        const char* bytes;
    };
    // The cases sit where the byte count changes: 127 still fits one byte and 128 needs two. For
    // 300 the low seven bits are 0x2C, written as AC because more follows, and the rest is 2. The
    // largest value fills nine groups with 63 bits, which leaves a single bit for the tenth byte.
    const Case cases[] = {
        {0, "00"},
        {127, "7F"},
        {128, "80 01"},
        {300, "AC 02"},
        {1700000100, "E4 E2 CF AA 06"},
        {133444737000000000ull, "80 94 9F 90 80 E9 85 ED 01"},
        {0xFFFFFFFFFFFFFFFFull, "FF FF FF FF FF FF FF FF FF 01"},
    };
    for (const Case& c : cases) {
        // A new vector for each case, because append_varint adds to the end of what is there.
        Bytes out;
        append_varint(out, c.value);
        EXPECT_EQ(to_hex(out), c.bytes) << c.value;
    }
}

TEST(NightLightValue, RealShapedValuesDecodeAndSurviveRewriting) {
    struct Case {
        const char* name;
        Bytes blob;
        std::uint64_t timestamp;
        std::uint8_t state;
        std::uint8_t flag;
        // The change time the value carries, when it has every field the rewrite writes, so
        // that rewriting it must give the same bytes.
        std::optional<std::uint64_t> canonical_change_time;
    };
    const std::string change = kChangeTime;
    // The inner fields come in a fixed order and each may be missing: 10 00 for on, D0 0A, C6 14
    // with the change time, C2 1E with the flag byte, then a closing 00. Off has no marker of its
    // own; it is the absence of 10 00. A missing flag is kept apart from a flag of 0.
    const Case cases[] = {
        {"on, as Windows writes it", kOnWindowsWrote, 1700000100, kNightLightOn, kNightLightNoFlag,
         133444737000000000ull},
        {"off, as Windows writes it",
         value_with(kT1700000100, "43 42 01 00 D0 0A 02 " + change + " 00"), 1700000100,
         kNightLightOff, kNightLightNoFlag, 133444737000000000ull},
        {"on with the flag set",
         value_with(kT1700000000, "43 42 01 00 10 00 D0 0A 02 " + change + " C2 1E 01 00"),
         1700000000, kNightLightOn, 1, 133444737000000000ull},
        {"off with the flag cleared",
         value_with(kT1700000000, "43 42 01 00 D0 0A 02 " + change + " C2 1E 00 00"), 1700000000,
         kNightLightOff, 0, 133444737000000000ull},
        {"never switched: header and end only", value_with(kT1700000000, "43 42 01 00 00"),
         1700000000, kNightLightOff, kNightLightNoFlag, std::nullopt},
        {"on, nothing else", value_with(kT1700000000, "43 42 01 00 10 00 00"), 1700000000,
         kNightLightOn, kNightLightNoFlag, std::nullopt},
        {"D0 field of 0", value_with("00", "43 42 01 00 10 00 D0 0A 00 00"), 0, kNightLightOn,
         kNightLightNoFlag, std::nullopt},
        {"only the flag", value_with("01", "43 42 01 00 C2 1E 01 00"), 1, kNightLightOff, 1,
         std::nullopt},
        {"change time of all ones in ten bytes",
         value_with(kT1700000000, "43 42 01 00 C6 14 FF FF FF FF FF FF FF FF FF 01 00"), 1700000000,
         kNightLightOff, kNightLightNoFlag, std::nullopt},
        {"largest timestamp accepted",
         value_with("FD FF FF FF FF FF FF FF 7F", "43 42 01 00 10 00 00"), 0x7FFFFFFFFFFFFFFDull,
         kNightLightOn, kNightLightNoFlag, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<NightLightState> decoded = decode_night_light(c.blob);
        ASSERT_TRUE(decoded) << decoded.error().text();
        EXPECT_EQ(decoded->timestamp, c.timestamp);
        EXPECT_EQ(decoded->state, c.state);
        EXPECT_EQ(decoded->flag, c.flag);

        // The decoder reports a missing flag as a marker value, while the encoder wants an empty
        // optional. Passing the marker straight through would write it as a flag byte.
        const std::optional<std::uint8_t> flag =
            c.flag == kNightLightNoFlag ? std::nullopt : std::optional<std::uint8_t>(c.flag);
        // Where a case has no change time to preserve, the FILETIME of 1970 stands in. The bytes
        // then differ from the original, so just the decoded states are compared.
        const Bytes rewritten =
            encode_night_light(c.timestamp, c.state == kNightLightOn,
                               c.canonical_change_time.value_or(116444736000000000ull), flag);
        if (c.canonical_change_time) {
            EXPECT_EQ(to_hex(rewritten), to_hex(c.blob));
        }
        // A value with nothing but header and end gains fields when rewritten, yet must decode to
        // the same state, timestamp and flag.
        const Result<NightLightState> again = decode_night_light(rewritten);
        ASSERT_TRUE(again) << again.error().text();
        EXPECT_EQ(*again, *decoded);
    }
}

TEST(NightLightValue, DamagedValuesAreRefused) {
    const std::string header = kHeader;
    const std::string change = kChangeTime;
    struct Case {
        const char* name;
        Bytes blob;
    };
    // Most cases break one rule of a value that would otherwise decode. A varint may have ten
    // bytes at most, and the tenth may add one bit, so 02 there overflows. The length must leave
    // exactly the three closing zeros. The length near 2^64 is 2^64 - 3: adding those three bytes
    // to it wraps round to 0, so a bounds check made by addition would let it through.
    const Case cases[] = {
        {"empty", {}},
        {"header cut short", hex("43 42 01 00 0A 02 01 00 2A")},
        {"header alone", hex(header)},
        {"wrong header",
         hex("43 42 01 00 0A 02 01 00 2A 07 80 E2 CF AA 06 2A 2B 0E 05 43 42 01 00 00 00 00 00")},
        {"timestamp cut short", hex(header + " 80 E2")},
        {"timestamp of eleven bytes",
         value_with("80 80 80 80 80 80 80 80 80 80 00", "43 42 01 00 00")},
        {"timestamp whose tenth byte is 02",
         value_with("80 80 80 80 80 80 80 80 80 02", "43 42 01 00 00")},
        {"timestamp at the limit", value_with("FE FF FF FF FF FF FF FF 7F", "43 42 01 00 00")},
        {"timestamp of 2^63", value_with("80 80 80 80 80 80 80 80 80 01", "43 42 01 00 00")},
        {"wrong marker after the timestamp",
         hex(header + " 80 E2 CF AA 06 2A 2B 0F 05 43 42 01 00 00 00 00 00")},
        {"marker cut short", hex(header + " 80 E2 CF AA 06 2A 2B")},
        {"length cut short", hex(header + " 80 E2 CF AA 06 2A 2B 0E 85")},
        {"length past the end",
         hex(header + " 80 E2 CF AA 06 2A 2B 0E 15 43 42 01 00 00 00 00 00")},
        {"length short of the end",
         hex(header + " 80 E2 CF AA 06 2A 2B 0E 04 43 42 01 00 00 00 00 00")},
        {"length near 2^64",
         hex(header +
             " 80 E2 CF AA 06 2A 2B 0E FD FF FF FF FF FF FF FF FF 01 43 42 01 00 00 00 00 00")},
        {"length of eleven bytes",
         hex(header +
             " 80 E2 CF AA 06 2A 2B 0E 85 80 80 80 80 80 80 80 80 80 00 43 42 01 00 00 00 00 00")},
        {"nothing after the length", hex(header + " 80 E2 CF AA 06 2A 2B 0E 00")},
        {"two bytes after the length", hex(header + " 80 E2 CF AA 06 2A 2B 0E 00 00 00")},
        {"one byte after the trailer",
         hex(header + " 80 E2 CF AA 06 2A 2B 0E 05 43 42 01 00 00 00 00 00 00")},
        {"trailer not zero", hex(header + " 80 E2 CF AA 06 2A 2B 0E 05 43 42 01 00 00 00 00 01")},
        {"inner block shorter than its header",
         hex(header + " 80 E2 CF AA 06 2A 2B 0E 03 43 42 01 00 00 00")},
        {"wrong inner header", value_with(kT1700000000, "43 42 02 00 00")},
        {"D0 field of 1", value_with(kT1700000000, "43 42 01 00 10 00 D0 0A 01 " + change + " 00")},
        {"D0 field cut short", value_with(kT1700000000, "43 42 01 00 D0 0A 82")},
        {"change time whose tenth byte is 02",
         value_with(kT1700000000, "43 42 01 00 C6 14 FF FF FF FF FF FF FF FF FF 02 00")},
        {"change time of eleven bytes",
         value_with(kT1700000000, "43 42 01 00 C6 14 FF FF FF FF FF FF FF FF FF 81 00 00")},
        {"change time running into the end", value_with(kT1700000000, "43 42 01 00 C6 14 80")},
        {"flag byte 02", value_with(kT1700000000, "43 42 01 00 C2 1E 02 00")},
        {"flag field without its byte", value_with(kT1700000000, "43 42 01 00 C2 1E")},
        {"unknown field", value_with(kT1700000000, "43 42 01 00 AA BB 00")},
        {"fields out of order", value_with(kT1700000000, "43 42 01 00 " + change + " D0 0A 02 00")},
        {"on marker twice", value_with(kT1700000000, "43 42 01 00 10 00 10 00 00")},
        {"flag field twice", value_with(kT1700000000, "43 42 01 00 C2 1E 01 C2 1E 01 00")},
        {"no end byte", value_with(kT1700000000, "43 42 01 00 10 00")},
        {"two end bytes", value_with(kT1700000000, "43 42 01 00 00 00")},
        {"end byte not zero", value_with(kT1700000000, "43 42 01 00 01")},
        {"byte after the end", value_with(kT1700000000, "43 42 01 00 C2 1E 01 00 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case lives in a buffer of exactly its size, so a look past the end is caught.
        const Bytes exact(c.blob.begin(), c.blob.end());
        EXPECT_FALSE(decode_night_light(exact));
    }
}

// Every value cut anywhere short of its end is refused, whatever field the cut falls in.
TEST(NightLightValue, EveryTruncationIsRefused) {
    // This value has each of the optional fields, so the cuts fall inside the timestamp, the
    // change time and the flag as well as between them.
    const Bytes full = value_with(
        kT1700000000, "43 42 01 00 10 00 D0 0A 02 " + std::string(kChangeTime) + " C2 1E 01 00");
    // Without this check a mistake in the fixture would make the loop pass for the wrong reason.
    ASSERT_TRUE(decode_night_light(full));
    // Starts with the empty value and stops one byte short of the full one.
    for (std::size_t size = 0; size < full.size(); ++size) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(decode_night_light(cut)) << size;
    }
}

TEST(NightLightValue, RewriteTimestampFollowsTheClockButStaysAhead) {
    // FILETIME counts steps of 100 nanoseconds from 1601, so this is 1970 on that scale and one
    // second is ten million steps.
    constexpr std::uint64_t kEpoch = 116444736000000000ull;
    constexpr std::uint64_t kSecond = 10000000ull;
    struct Case {
        const char* name;
        std::uint64_t stored;
        std::uint64_t precise;
        std::uint64_t expected;
    };
    // The result is the larger of the clock in whole seconds and the stored time plus 2. With
    // 1700000500 stored and the clock at 1700000100 that is 1700000502; a clock just one second
    // ahead loses to the plus 2 as well. A clock before 1970 counts as 0 and must not wrap to a
    // huge number, so a stored 5 gives 7. At the top the sum stays at the maximum.
    const Case cases[] = {
        {"clock ahead", 1700000000, kEpoch + 1700000100 * kSecond, 1700000100},
        {"part seconds dropped", 1700000000, kEpoch + 1700000100 * kSecond + kSecond - 1,
         1700000100},
        {"clock behind the stored time", 1700000500, kEpoch + 1700000100 * kSecond, 1700000502},
        {"clock one second ahead", 1700000000, kEpoch + 1700000001 * kSecond, 1700000002},
        {"clock at 1970", 5, kEpoch, 7},
        {"clock before 1970", 5, kEpoch - 1, 7},
        {"clock at zero", 1700000000, 0, 1700000002},
        {"stored time at the top", 0xFFFFFFFFFFFFFFFFull, kEpoch, 0xFFFFFFFFFFFFFFFFull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_night_light_timestamp(c.stored, c.precise), c.expected) << c.name;
    }
}

// A store in memory: the value (or none), a write that can fail, and what Windows puts back in
// place of a write, to stand for a rewrite that happens between the write and the re-read.
class FakeStore final : public NightLightStore {
  public:
    // Empty means the value does not exist, which is a different case from a value of no bytes.
    std::optional<Bytes> value;
    bool refuse_write = false;
    std::optional<Bytes> replaced_after_write;
    // Both readings are the instant 1700000100 s, the one kOnWindowsWrote carries. A test that
    // sets them apart can see which reading ends up in which field.
    NightLightClockReadings clock{133444737000000000ull, 133444737000000000ull};
    int writes = 0;

    Result<Bytes> read_value() override {
        if (!value) {
            return Error::from_win32(2);  // the file-not-found a missing value gives
        }
        return *value;
    }
    Result<void> write_value(std::span<const std::uint8_t> bytes) override {
        // Counted before the refusal, so this is the number of attempts and not of successful
        // writes.
        ++writes;
        if (refuse_write) {
            // A refused write leaves the old value in place, as win32 error 5, access denied,
            // would.
            return Error::from_win32(5);
        }
        // The span belongs to the caller, so its bytes are copied. With a replacement set, the
        // caller's bytes are dropped and the next read sees the replacement.
        value = replaced_after_write ? *replaced_after_write : Bytes(bytes.begin(), bytes.end());
        return ok_result();
    }
    NightLightClockReadings clock_readings() override { return clock; }
};

// Builds an off value by leaving out 10 00. The flag field, such as "C2 1E 01", has to go between
// the change time and the end byte, since the decoder refuses fields out of order.
Bytes off_value(const std::string& timestamp, const std::string& flag_field = "") {
    return value_with(
        timestamp, "43 42 01 00 D0 0A 02 " + std::string(kChangeTime) + " " + flag_field + " 00");
}

TEST(NightLightSwitch, SwitchingOnWritesWhatWindowsWouldAndConfirmsIt) {
    FakeStore store;
    // The stored time is 1700000000 and the fake clock stands 100 seconds later. That beats the
    // stored time plus 2, so the rewrite carries the clock's time and can match the Windows bytes
    // exactly.
    store.value = value_with(kT1700000000, "43 42 01 00 00");
    EXPECT_EQ(night_light_enabled(store), kNightLightOff);

    EXPECT_TRUE(set_night_light(store, true));
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(to_hex(*store.value), to_hex(kOnWindowsWrote));
    EXPECT_EQ(night_light_enabled(store), kNightLightOn);
}

TEST(NightLightSwitch, RewritesCarryTheClockAndTheFlag) {
    constexpr std::uint64_t kEpoch = 116444736000000000ull;
    constexpr std::uint64_t kSecond = 10000000ull;
    struct Case {
        const char* name;
        Bytes before;
        bool on;
        NightLightClockReadings clock;
        std::uint64_t timestamp;
        std::optional<std::uint8_t> flag;
    };
    // The first value stores 1700000500, 400 seconds ahead of its clock, so the rewrite takes
    // 1700000502. In the second, the extra step on one clock is less than a second and is dropped.
    // A flag of 1 has to survive a switch in both directions, and a value without a flag must not
    // gain one.
    const Case cases[] = {
        {"stored time ahead of the clock",
         off_value("F4 E5 CF AA 06"),
         true,
         {kEpoch + 1700000100 * kSecond, kEpoch + 1700000100 * kSecond},
         1700000502,
         std::nullopt},
        {"flag 01 kept, switching off",
         value_with(kT1700000000, "43 42 01 00 10 00 C2 1E 01 00"),
         false,
         {kEpoch + 1700003600 * kSecond, kEpoch + 1700003600 * kSecond + 1},
         1700003600,
         1},
        {"flag 01 kept, switching on",
         off_value(kT1700000000, "C2 1E 01"),
         true,
         {kEpoch + 1700000010 * kSecond, kEpoch + 1700000010 * kSecond},
         1700000010,
         1},
        {"clock before 1970", off_value(kT1700000000), true, {0, 0}, 1700000002, std::nullopt},
        // The change time comes from the one clock and the timestamp from the other.
        {"two clocks apart",
         off_value(kT1700000000),
         true,
         {kEpoch + 1600000000 * kSecond, kEpoch + 1800000000 * kSecond},
         1800000000,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStore store;
        store.value = c.before;
        store.clock = c.clock;
        EXPECT_TRUE(set_night_light(store, c.on));
        EXPECT_EQ(store.writes, 1);
        // The fake keeps what it was given, so this compares the written bytes. The change time is
        // expected from system_filetime, while the expected timestamp follows the other reading.
        EXPECT_EQ(to_hex(*store.value),
                  to_hex(encode_night_light(c.timestamp, c.on, c.clock.system_filetime, c.flag)));
    }
}

TEST(NightLightSwitch, RefusesWithoutWritingWhenTheStateIsNotUsable) {
    struct Case {
        const char* name;
        std::optional<Bytes> value;
    };
    const Case cases[] = {
        {"never configured", std::nullopt},
        {"damaged", value_with(kT1700000000, "43 42 01 00 10 00 D0 0A 01 00")},
        {"flag 00", off_value(kT1700000000, "C2 1E 00")},
        {"longer than Windows keeps",
         [] {
             Bytes long_value = off_value(kT1700000000);
             long_value.resize(kNightLightMaxBytes + 1);
             return long_value;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are tried because one of them may already be the stored state. The value
        // with flag 00 is off, and asking for off must still fail: usability is checked before the
        // shortcut for nothing to do.
        for (bool on : {true, false}) {
            FakeStore store;
            store.value = c.value;
            EXPECT_FALSE(set_night_light(store, on));
            EXPECT_EQ(store.writes, 0);
            // Comparing the optionals also proves that a missing value was not created.
            EXPECT_EQ(store.value, c.value);
        }
    }

    // Rewriting would need a timestamp this side refuses to read: the value would be lost.
    FakeStore near_limit;
    // The stored time is 2^63 - 4 and still readable. Two more is 2^63 - 2, the first timestamp
    // the decoder refuses.
    near_limit.value = value_with("FC FF FF FF FF FF FF FF 7F", "43 42 01 00 00");
    // Shows that the value itself reads well, so the refusal below comes from the new timestamp
    // and not from damage.
    ASSERT_EQ(read_night_light(near_limit).state, kNightLightOff);
    EXPECT_FALSE(set_night_light(near_limit, true));
    EXPECT_EQ(near_limit.writes, 0);
}

TEST(NightLightSwitch, AskingForTheCurrentStateWritesNothing) {
    const Bytes values[] = {kOnWindowsWrote, off_value(kT1700000000, "C2 1E 01")};
    for (const Bytes& value : values) {
        FakeStore store;
        store.value = value;
        // The wanted state is taken from the value itself, so one value covers on and the other
        // covers off with a flag of 1.
        const bool on = read_night_light(store).state == kNightLightOn;
        EXPECT_TRUE(set_night_light(store, on));
        // Success without a write also leaves the stored timestamp and change time as they were.
        EXPECT_EQ(store.writes, 0);
        EXPECT_EQ(store.value, value);
    }
}

TEST(NightLightSwitch, FailsWhenTheWriteOrItsReadBackDoesNotHold) {
    struct Case {
        const char* name;
        bool refuse_write;
        std::optional<Bytes> replaced_after_write;
    };
    // Each case starts from the same off value and asks for on. An accepted write is not enough:
    // the value read back must decode, be on and keep a usable flag. In the third case the light
    // does read as on, but the flag of 0 still makes the switch fail.
    const Case cases[] = {
        {"write refused", true, std::nullopt},
        {"Windows put the old state back", false, off_value(kT1700000000)},
        {"Windows cleared the flag", false,
         value_with(kT1700000100, "43 42 01 00 10 00 C2 1E 00 00")},
        {"read back damaged", false, value_with(kT1700000100, "43 42 01 00 10 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStore store;
        store.value = off_value(kT1700000000);
        store.refuse_write = c.refuse_write;
        store.replaced_after_write = c.replaced_after_write;
        EXPECT_FALSE(set_night_light(store, true));
        // One attempt and no more: a failed write or read back is reported and not retried.
        EXPECT_EQ(store.writes, 1);
    }
}

TEST(NightLightRead, TileShowsUnknownForEveryUnusableValue) {
    struct Case {
        const char* name;
        std::optional<Bytes> value;
        std::uint8_t state;
        std::uint8_t enabled;
    };
    // The two readings part in one case: with a flag of 0 the raw state is still on, but the tile
    // shows unknown. A value with no flag at all counts as usable, as the first case shows.
    const Case cases[] = {
        {"on", kOnWindowsWrote, kNightLightOn, kNightLightOn},
        {"off with flag 01", off_value(kT1700000000, "C2 1E 01"), kNightLightOff, kNightLightOff},
        {"on with flag 00", value_with(kT1700000000, "43 42 01 00 10 00 C2 1E 00 00"),
         kNightLightOn, kNightLightUnknown},
        {"missing", std::nullopt, kNightLightUnknown, kNightLightUnknown},
        {"damaged", value_with(kT1700000000, "43 42 01 00 10 00 D0 0A 01 00"), kNightLightUnknown,
         kNightLightUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStore store;
        store.value = c.value;
        // read_night_light returns a state even for a missing or damaged value, so callers have to
        // compare with kNightLightUnknown and get no error to test.
        EXPECT_EQ(read_night_light(store).state, c.state);
        EXPECT_EQ(night_light_enabled(store), c.enabled);
    }
}

}  // namespace
}  // namespace vellora::quick_devices
