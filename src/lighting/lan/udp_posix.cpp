#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lighting/lan/udp.hpp"
#include "lighting/platform.hpp"

namespace vellora::lighting {
namespace {

Error socket_error(const char* step) {
    return Error(kEFail, std::string(step) + ": " + std::strerror(errno));
}

timeval to_timeval(std::uint32_t ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return tv;
}

class PosixUdpSocket final : public UdpSocket {
  public:
    explicit PosixUdpSocket(int fd) : fd_(fd) {}
    ~PosixUdpSocket() override { ::close(fd_); }
    PosixUdpSocket(const PosixUdpSocket&) = delete;
    PosixUdpSocket& operator=(const PosixUdpSocket&) = delete;

    Result<void> send(ByteView datagram) override {
        const ssize_t n = ::send(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL);
        if (n < 0) {
            return socket_error("send");
        }
        if (static_cast<std::size_t>(n) != datagram.size()) {
            return Error(kEFail, "send: datagram cut short");
        }
        return {};
    }

    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer,
                                       std::uint32_t timeout_ms) override {
        const timeval tv = to_timeval(timeout_ms == 0 ? 1 : timeout_ms);
        if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
            return std::nullopt;
        }
        for (;;) {
            // MSG_TRUNC reports the datagram's real size, so an oversized one is an error as it
            // is on Windows rather than silently cut.
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_TRUNC);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                if (errno == ESHUTDOWN) {
                    return std::size_t{0};
                }
                return std::nullopt;
            }
            if (static_cast<std::size_t>(n) > buffer.size()) {
                return std::nullopt;
            }
            return static_cast<std::size_t>(n);
        }
    }

  private:
    int fd_;
};

class PosixUdpNetwork final : public UdpNetwork {
  public:
    Result<std::unique_ptr<UdpSocket>> open(const Ipv4Address& address, std::uint16_t port,
                                            std::uint32_t send_timeout_ms) override {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return socket_error("socket");
        }
        auto socket = std::make_unique<PosixUdpSocket>(fd);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = 0;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            return socket_error("bind");
        }
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        std::memcpy(&remote.sin_addr.s_addr, address.octets.data(), 4);
        remote.sin_port = htons(port);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
            return socket_error("connect");
        }
        const timeval tv = to_timeval(send_timeout_ms);
        if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
            return socket_error("setsockopt");
        }
        return std::unique_ptr<UdpSocket>(std::move(socket));
    }
};

}  // namespace

UdpNetwork& system_udp_network() {
    static PosixUdpNetwork network;
    return network;
}

}  // namespace vellora::lighting
