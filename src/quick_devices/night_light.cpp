/*
 * Turns the night light's binary value into a NightLightState and back, and carries out a switch
 * on top of that. Decoding runs through Cursor in two layers: decode_night_light checks the outer
 * frame and cuts out the inner block, and decode_inner_fields reads the fields in it. A switch
 * reads the stored value, stops if it is unknown, flagged 0 or already as wanted, then encodes a
 * new value with a later timestamp, writes it and reads it again. Nothing is kept between calls,
 * so the second read is what decides success.
 */
#include "quick_devices/night_light.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace vellora::quick_devices {
namespace {

// These fixed byte runs serve both directions: the decoder demands them exactly and the encoder
// writes them. A change to one therefore changes what is accepted as well as what is written.
constexpr std::array<std::uint8_t, 10> kOuterHeader = {0x43, 0x42, 0x01, 0x00, 0x0A,
                                                       0x02, 0x01, 0x00, 0x2A, 0x06};
constexpr std::array<std::uint8_t, 3> kAfterTimestamp = {0x2A, 0x2B, 0x0E};
constexpr std::array<std::uint8_t, 4> kInnerHeader = {0x43, 0x42, 0x01, 0x00};
constexpr std::array<std::uint8_t, 3> kTrailer = {0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 2> kOnMarker = {0x10, 0x00};
constexpr std::array<std::uint8_t, 2> kD0Tag = {0xD0, 0x0A};
constexpr std::array<std::uint8_t, 2> kChangeTimeTag = {0xC6, 0x14};
constexpr std::array<std::uint8_t, 2> kFlagTag = {0xC2, 0x1E};
constexpr std::uint8_t kInnerEnd = 0x00;

// The FILETIME of 1970-01-01 00:00 UTC, and FILETIME units a second.
constexpr std::uint64_t kUnixEpochFiletime = 116444736000000000ull;
constexpr std::uint64_t kFiletimeTicksPerSecond = 10000000ull;

// Nine bytes of 7 bits carry 63 bits, so a 64-bit number can need a tenth byte for the last one.
constexpr std::size_t kMaxVarintBytes = 10;

// The text reaches only direct callers of decode_night_light; read_night_light drops it and
// answers unknown.
Error damaged(const char* what) {
    return Error::message_only(std::string("night-light value: ") + what);
}

// Walks a byte range front to back; every look is bounded by the range.
class Cursor {
  public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t remaining() const { return bytes_.size() - pos_; }
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(pos_); }

    template <std::size_t N>
    bool at(const std::array<std::uint8_t, N>& expected) const {
        // The length test must come first, because std::equal reads N bytes from the range without
        // a bound of its own.
        return remaining() >= N && std::equal(expected.begin(), expected.end(), rest().begin());
    }

    // Consumes `expected` when the range continues with it.
    template <std::size_t N>
    bool take(const std::array<std::uint8_t, N>& expected) {
        if (!at(expected)) {
            return false;
        }
        pos_ += N;
        return true;
    }

    // Does not check the bound itself: callers must have seen remaining() at 1 or more first.
    std::uint8_t byte() { return bytes_[pos_++]; }
    void skip(std::size_t n) { pos_ += n; }

    // Reads 7 bits a byte, lowest group first, until a byte without the high bit. For AC 02 the
    // first byte gives 0x2C = 44, the second 2 << 7 = 256, together 300. On an error the cursor
    // stays wherever the reading stopped, so the caller has to give up on the range.
    Result<std::uint64_t> varint() {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < kMaxVarintBytes; ++i) {
            if (remaining() == 0) {
                return damaged("a number runs past its end");
            }
            const std::uint8_t b = byte();
            if (i + 1 == kMaxVarintBytes) {
                // Only one bit of 64 is left for the tenth byte, and no byte may follow it.
                if (b > 1) {
                    return damaged("a number does not fit 64 bits");
                }
                return value | (static_cast<std::uint64_t>(b) << 63);
            }
            value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                return value;
            }
        }
        return value;  // not reached: the tenth byte always returns
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// The inner block after its header: the optional fields in their one order, then the end byte.
// Gives the on flag and the flag field's byte (kNightLightNoFlag without one).
Result<NightLightState> decode_inner_fields(Cursor inner) {
    NightLightState result;
    // Off has no marker of its own: a missing on marker is a valid value, not damage.
    result.state = inner.take(kOnMarker) ? kNightLightOn : kNightLightOff;
    if (inner.take(kD0Tag)) {
        VELLORA_ASSIGN_OR_RETURN(const std::uint64_t d0, inner.varint());
        if (d0 != 0 && d0 != 2) {
            return damaged("unexpected D0 field");
        }
    }
    if (inner.take(kChangeTimeTag)) {
        // The change time is not kept, but it has to be parsed to find where the next field
        // starts.
        VELLORA_TRY(inner.varint());
    }
    // A single byte left can only be the end byte, so it is left for the last check. With two or
    // more left, the flag field is the one thing that may stand here: C2 1E 01 00 gives flag 1,
    // then the end.
    if (inner.remaining() >= 2) {
        if (!inner.take(kFlagTag)) {
            return damaged("unknown field in the inner block");
        }
        if (inner.remaining() == 0) {
            return damaged("flag field without its byte");
        }
        const std::uint8_t flag = inner.byte();
        if (flag > 1) {
            return damaged("flag byte other than 0 or 1");
        }
        result.flag = flag;
    }
    // The count is tested before byte() is called, which keeps the read inside the range when
    // nothing is left.
    if (inner.remaining() != 1 || inner.byte() != kInnerEnd) {
        return damaged("inner block does not end in a single 00");
    }
    return result;
}

}  // namespace

// The inverse of Cursor::varint. For 300 the loop writes (300 & 0x7F) | 0x80 = AC and leaves 2,
// which goes out as the last byte, 02. Zero skips the loop and still gives one byte.
void append_varint(std::vector<std::uint8_t>& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

Result<NightLightState> decode_night_light(std::span<const std::uint8_t> blob) {
    Cursor outer(blob);
    if (!outer.take(kOuterHeader)) {
        return damaged("missing header");
    }
    VELLORA_ASSIGN_OR_RETURN(const std::uint64_t timestamp, outer.varint());
    // set_night_light tests against the same limit before writing; the two must stay in step.
    if (timestamp >= kNightLightTimestampLimit) {
        return damaged("timestamp out of range");
    }
    if (!outer.take(kAfterTimestamp)) {
        return damaged("missing marker after the timestamp");
    }
    VELLORA_ASSIGN_OR_RETURN(const std::uint64_t inner_length, outer.varint());
    const std::span<const std::uint8_t> rest = outer.rest();
    // The trailer is looked for at the end of the blob, not where the stored length points, so a
    // wrong length cannot steer the read. The size test keeps rest.end() minus three from landing
    // before the start.
    if (rest.size() < kTrailer.size() ||
        !std::equal(kTrailer.begin(), kTrailer.end(), rest.end() - kTrailer.size())) {
        return damaged("missing trailer");
    }
    // Compared on the side that cannot overflow: the stored length may be any 64-bit number.
    if (rest.size() - kTrailer.size() != inner_length) {
        return damaged("inner length does not match the value's size");
    }
    Cursor inner(rest.first(rest.size() - kTrailer.size()));
    if (!inner.take(kInnerHeader)) {
        return damaged("missing inner header");
    }
    VELLORA_ASSIGN_OR_RETURN(NightLightState state, decode_inner_fields(inner));
    state.timestamp = timestamp;
    return state;
}

// Always writes the D0 and change-time fields, though the decoder accepts values without them. The
// field order must match decode_inner_fields, which takes them in one order only.
std::vector<std::uint8_t> encode_night_light(std::uint64_t timestamp, bool on,
                                             std::uint64_t change_filetime,
                                             std::optional<std::uint8_t> flag) {
    // Built in full first, because its length stands in the blob ahead of its bytes. That length
    // runs from the inner header through the end byte and leaves out the trailer, as the decoder
    // expects.
    std::vector<std::uint8_t> inner(kInnerHeader.begin(), kInnerHeader.end());
    if (on) {
        inner.insert(inner.end(), kOnMarker.begin(), kOnMarker.end());
    }
    inner.insert(inner.end(), kD0Tag.begin(), kD0Tag.end());
    inner.push_back(0x02);
    inner.insert(inner.end(), kChangeTimeTag.begin(), kChangeTimeTag.end());
    append_varint(inner, change_filetime);
    if (flag) {
        inner.insert(inner.end(), kFlagTag.begin(), kFlagTag.end());
        inner.push_back(*flag);
    }
    inner.push_back(kInnerEnd);

    std::vector<std::uint8_t> blob(kOuterHeader.begin(), kOuterHeader.end());
    append_varint(blob, timestamp);
    blob.insert(blob.end(), kAfterTimestamp.begin(), kAfterTimestamp.end());
    append_varint(blob, inner.size());
    blob.insert(blob.end(), inner.begin(), inner.end());
    blob.insert(blob.end(), kTrailer.begin(), kTrailer.end());
    return blob;
}

std::uint64_t next_night_light_timestamp(std::uint64_t stored, std::uint64_t precise_filetime) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // Stops at the largest value instead of wrapping round to a small one. With 100 stored the
    // floor is 102: a clock at 101 gives 102, a clock at 500 gives 500.
    const std::uint64_t floor = stored > kMax - 2 ? kMax : stored + 2;
    // The subtraction below is unsigned, so a clock before 1970 would turn into a huge timestamp.
    if (precise_filetime < kUnixEpochFiletime) {
        return floor;
    }
    return std::max((precise_filetime - kUnixEpochFiletime) / kFiletimeTicksPerSecond, floor);
}

NightLightState read_night_light(NightLightStore& store) {
    const Result<std::vector<std::uint8_t>> bytes = store.read_value();
    // Repeats the size limit here so that it holds for whatever store is passed in.
    if (!bytes || bytes->size() > kNightLightMaxBytes) {
        return {};
    }
    return decode_night_light(*bytes).value_or(NightLightState{});
}

std::uint8_t night_light_enabled(NightLightStore& store) {
    const NightLightState current = read_night_light(store);
    // A value without the flag field carries 2, not 0, and so still shows its state.
    return current.flag == 0 ? kNightLightUnknown : current.state;
}

bool set_night_light(NightLightStore& store, bool on) {
    const std::uint8_t wanted = on ? kNightLightOn : kNightLightOff;
    const NightLightState current = read_night_light(store);
    // A new value is built from the old one's timestamp and flag, so without a readable old value
    // there is nothing to build on.
    if (current.state == kNightLightUnknown || current.flag == 0) {
        return false;
    }
    if (current.state == wanted) {
        return true;
    }
    const NightLightClockReadings clock = store.clock_readings();
    const std::uint64_t timestamp =
        next_night_light_timestamp(current.timestamp, clock.precise_filetime);
    // A value this side would refuse to read back would leave the light unreadable: not written.
    if (timestamp >= kNightLightTimestampLimit) {
        return false;
    }
    // The "no flag" marker is 2 and must not reach the encoder as a byte: the decoder refuses any
    // flag above 1, so the written value could not be read back.
    const std::optional<std::uint8_t> flag = current.flag == kNightLightNoFlag
                                                 ? std::nullopt
                                                 : std::optional<std::uint8_t>(current.flag);
    const std::vector<std::uint8_t> blob =
        encode_night_light(timestamp, on, clock.system_filetime, flag);
    if (!store.write_value(blob)) {
        return false;
    }
    // A completed write is not enough: Windows may have replaced the value since, and then this
    // read reports what is there now.
    const NightLightState after = read_night_light(store);
    return after.state == wanted && after.flag != 0;
}

}  // namespace vellora::quick_devices
