#pragma once
// GUIDs for temporary and copied file names.

#include <array>
#include <cstdint>
#include <string>

#include "base/error.hpp"

namespace vellora {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

// A freshly created GUID (CoCreateGuid on Windows, random version-4 natively).
Result<Guid> new_guid();

// The GUID's usual text form without braces and dashes: 32 lower-case hex digits, the first
// field, then the two 16-bit fields, then the eight bytes in order.
std::string guid_to_hex32(const Guid& g);

}  // namespace vellora
