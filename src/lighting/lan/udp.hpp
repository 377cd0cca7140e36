#pragma once
// The UDP seam under the lamp protocol: one connected datagram socket per lamp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/crypto.hpp"
#include "base/error.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

class UdpSocket {
  public:
    virtual ~UdpSocket() = default;
    virtual Result<void> send(ByteView datagram) = 0;
    // Waits up to timeout_ms for one datagram and returns its size. A shut-down connection
    // gives an empty datagram (0); a time-out, a datagram larger than the buffer, or any other
    // error gives nullopt.
    virtual std::optional<std::size_t> receive(std::span<std::uint8_t> buffer,
                                               std::uint32_t timeout_ms) = 0;
};

class UdpNetwork {
  public:
    virtual ~UdpNetwork() = default;
    // A socket bound to 0.0.0.0 port 0, connected to the address and port, with the send
    // time-out set.
    virtual Result<std::unique_ptr<UdpSocket>> open(const Ipv4Address& address, std::uint16_t port,
                                                    std::uint32_t send_timeout_ms) = 0;
};

}  // namespace vellora::lighting
