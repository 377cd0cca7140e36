#pragma once
// The lamp vendor's public service endpoints. They are settings of the program, kept in this one
// place; tests never reach them (every request goes through the transport seam).

#include <array>
#include <string_view>

namespace vellora::lighting {

// The signed MIoT cloud API (mainland China region); requests go to https://<host>/app/...
inline constexpr std::string_view kCloudApiHost = "api.io.mi.com";
inline constexpr unsigned short kCloudApiPort = 443;
inline constexpr std::string_view kCloudApiPathPrefix = "/app";

// The vendor's account service (QR login and login refresh).
inline constexpr std::string_view kAccountServiceHost = "account.xiaomi.com";

// URLs handed over by the account service must end in one of these: the account service's
// parent domain, the vendor's short domain and the cloud API host's parent domain. Each starts
// with a dot, so the bare domain itself never matches.
inline constexpr std::array<std::string_view, 3> kAccountUrlSuffixes = {
    ".xiaomi.com",
    ".mi.com",
    ".io.mi.com",
};

// The MIoT device-spec service.
inline constexpr std::string_view kDeviceSpecHost = "miot-spec.org";

}  // namespace vellora::lighting
