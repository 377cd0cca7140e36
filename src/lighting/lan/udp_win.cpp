#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <mutex>

#include "base/unique_handle_win.hpp"
#include "lighting/lan/udp.hpp"
#include "lighting/platform.hpp"

namespace vellora::lighting {
namespace {

Error wsa_error(const char* step) {
    const int code = WSAGetLastError();
    return Error(hresult_from_win32(code),
                 std::string(step) + " failed (" + std::to_string(code) + ")");
}

// Winsock is started once for the process and left running until it ends.
Result<void> ensure_winsock() {
    static std::once_flag once;
    static int status = 0;
    std::call_once(once, [] {
        WSADATA data{};
        status = WSAStartup(MAKEWORD(2, 2), &data);
    });
    if (status != 0) {
        return Error(hresult_from_win32(status), "WSAStartup failed");
    }
    return {};
}

struct SocketTraits {
    using Handle = SOCKET;
    static Handle invalid() noexcept { return INVALID_SOCKET; }
    static void close(Handle s) noexcept { closesocket(s); }
};

class WinUdpSocket final : public UdpSocket {
  public:
    explicit WinUdpSocket(SOCKET s) : socket_(s) {}

    Result<void> send(ByteView datagram) override {
        if (datagram.size() > 65535) {
            return Error(kEInvalidArg, "datagram too large");
        }
        const int n = ::send(socket_.get(), reinterpret_cast<const char*>(datagram.data()),
                             static_cast<int>(datagram.size()), 0);
        if (n == SOCKET_ERROR) {
            return wsa_error("send");
        }
        if (static_cast<std::size_t>(n) != datagram.size()) {
            return Error(kEFail, "send: datagram cut short");
        }
        return {};
    }

    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer,
                                       std::uint32_t timeout_ms) override {
        const DWORD timeout = timeout_ms == 0 ? 1 : timeout_ms;
        if (setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO,
                       reinterpret_cast<const char*>(&timeout), sizeof timeout) != 0) {
            return std::nullopt;
        }
        const int capacity = static_cast<int>(std::min<std::size_t>(buffer.size(), 0x7FFFFFFF));
        const int n = ::recv(socket_.get(), reinterpret_cast<char*>(buffer.data()), capacity, 0);
        if (n == SOCKET_ERROR) {
            // A shut-down socket reads as an empty datagram; everything else (time-out, a
            // datagram larger than the buffer, a port-unreachable report) is no datagram.
            if (WSAGetLastError() == WSAESHUTDOWN) {
                return std::size_t{0};
            }
            return std::nullopt;
        }
        return static_cast<std::size_t>(n);
    }

  private:
    UniqueHandle<SocketTraits> socket_;
};

class WinUdpNetwork final : public UdpNetwork {
  public:
    Result<std::unique_ptr<UdpSocket>> open(const Ipv4Address& address, std::uint16_t port,
                                            std::uint32_t send_timeout_ms) override {
        VELLORA_TRY(ensure_winsock());
        // Receive and send time-outs take effect only on sockets created for overlapped I/O, even
        // though every call here is blocking.
        const SOCKET s = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0,
                                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
        if (s == INVALID_SOCKET) {
            return wsa_error("socket");
        }
        auto socket = std::make_unique<WinUdpSocket>(s);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = 0;
        if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            return wsa_error("bind");
        }
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        std::memcpy(&remote.sin_addr.s_addr, address.octets.data(), 4);
        remote.sin_port = htons(port);
        if (::connect(s, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
            return wsa_error("connect");
        }
        const DWORD timeout = send_timeout_ms;
        if (setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
                       sizeof timeout) != 0) {
            return wsa_error("setsockopt");
        }
        return std::unique_ptr<UdpSocket>(std::move(socket));
    }
};

}  // namespace

UdpNetwork& system_udp_network() {
    static WinUdpNetwork network;
    return network;
}

}  // namespace vellora::lighting
