#include "base/guid.hpp"

#include <cstdio>

namespace vellora {

std::string guid_to_hex32(const Guid& g) {
    char buf[33];
    std::snprintf(buf, sizeof buf, "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned>(g.data1), static_cast<unsigned>(g.data2),
                  static_cast<unsigned>(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                  g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return std::string(buf, 32);
}

}  // namespace vellora
