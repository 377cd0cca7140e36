#include "lighting/platform.hpp"

#include "lighting/auth/login.hpp"
#include "lighting/https.hpp"
#include "lighting/lan/udp.hpp"

namespace vellora::lighting {
namespace {

class SystemRandom final : public RandomSource {
  public:
    Result<void> fill(std::span<std::uint8_t> out) override { return random_bytes(out); }
};

class SystemWallClock final : public WallClock {
  public:
    std::chrono::system_clock::time_point now() const override {
        return std::chrono::system_clock::now();
    }
};

}  // namespace

RandomSource& system_random_source() {
    static SystemRandom random;
    return random;
}

WallClock& system_wall_clock() {
    static SystemWallClock clock;
    return clock;
}

const LightingPlatform& system_lighting_platform() {
    // Workers read the re-login without a lock, so it is part of the seams from the moment they
    // exist and is never written afterwards.
    static const LightingPlatform platform{
        &system_data_protector(),
        &system_random_source(),
        &system_clock(),
        &system_wall_clock(),
        &system_https_transport(),
        &system_udp_network(),
        [](const std::filesystem::path& folder) {
            return refresh_login(system_lighting_platform(), folder);
        },
    };
    return platform;
}

}  // namespace vellora::lighting
