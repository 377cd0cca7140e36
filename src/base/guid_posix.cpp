#include <fstream>

#include "base/guid.hpp"

namespace vellora {

Result<Guid> new_guid() {
    unsigned char b[16];
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    if (!urandom.read(reinterpret_cast<char*>(b), sizeof b)) {
        return Error::message_only("no random source");
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    Guid g;
    g.data1 = (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
              (static_cast<std::uint32_t>(b[2]) << 8) | b[3];
    g.data2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
    g.data3 = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
    for (int i = 0; i < 8; ++i) {
        g.data4[static_cast<std::size_t>(i)] = b[8 + i];
    }
    return g;
}

}  // namespace vellora
