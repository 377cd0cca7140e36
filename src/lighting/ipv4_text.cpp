#include "lighting/ipv4_text.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vellora::lighting {

std::optional<Ipv4Address> parse_ipv4(std::string_view text) {
    Ipv4Address out;
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') {
                return std::nullopt;
            }
            ++pos;
        }
        const std::size_t start = pos;
        unsigned value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
        }
        const std::size_t digits = pos - start;
        // Leading zeros are refused: some readers take them as octal.
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) {
            return std::nullopt;
        }
        out.octets[static_cast<std::size_t>(part)] = static_cast<std::uint8_t>(value);
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return out;
}

std::string format_ipv4(const Ipv4Address& a) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", a.octets[0], a.octets[1], a.octets[2],
                  a.octets[3]);
    return buf;
}

}  // namespace vellora::lighting
