#pragma once
// The seams of the lighting subsystem: everything it asks of the operating system goes through
// one of these, so tests can put fakes in their place. system_lighting_platform() holds the
// real ones.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.hpp"
#include "base/crypto.hpp"
#include "base/error.hpp"
#include "base/secret_buffer.hpp"

namespace vellora::lighting {

class HttpsTransport;
class UdpNetwork;

// Protection of secret files for the current user (the Windows data-protection API).
class DataProtector {
  public:
    virtual ~DataProtector() = default;
    virtual Result<std::vector<std::uint8_t>> protect(ByteView plaintext) = 0;
    // nullopt for a blob that is damaged or was protected for someone else.
    virtual std::optional<SecretBuffer> unprotect(ByteView blob) = 0;
};

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual Result<void> fill(std::span<std::uint8_t> out) = 0;
};

// Calendar time (the cloud nonce counts minutes since 1970).
class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

// Signs in again with the stored login after the cloud reported it expired; the account
// login supplies it. Success means "account.dat" was rewritten.
using LoginRefresher = std::function<Result<void>(const std::filesystem::path& lighting_folder)>;

struct LightingPlatform {
    DataProtector* protector = nullptr;
    RandomSource* random = nullptr;
    Clock* clock = nullptr;  // monotonic: deadlines, pauses, latencies, confirmation waits
    WallClock* wall_clock = nullptr;
    HttpsTransport* https = nullptr;
    UdpNetwork* udp = nullptr;
    LoginRefresher refresh_login;  // empty: an expired login is reported as it is
};

// The real seams of this build, the re-login included; built on first use and never changed.
const LightingPlatform& system_lighting_platform();

DataProtector& system_data_protector();
RandomSource& system_random_source();
WallClock& system_wall_clock();
HttpsTransport& system_https_transport();
UdpNetwork& system_udp_network();

}  // namespace vellora::lighting
