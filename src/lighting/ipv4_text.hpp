#pragma once
// IPv4 addresses as text, as the lamps' hints keep them.

#include <optional>
#include <string>
#include <string_view>

#include "lighting/records.hpp"

namespace vellora::lighting {

// Strict dotted-quad IPv4 text: four decimal parts 0..255 without leading zeros.
std::optional<Ipv4Address> parse_ipv4(std::string_view text);
std::string format_ipv4(const Ipv4Address& a);

}  // namespace vellora::lighting
