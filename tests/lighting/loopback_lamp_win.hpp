#pragma once
// The fake lamp on a real Winsock UDP socket: a server thread hands each datagram to the
// lamp's brain and sends its replies back to the sender. By default it takes any free port on
// 127.0.0.1; given an address and port it takes exactly those, and bound() tells whether it
// could (the port may be another program's).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "loopback_lamp_core.hpp"

namespace vellora::lighting {

class LoopbackLamp : public LoopbackLampCore {
  public:
    explicit LoopbackLamp(testing::FakeLampBrain& brain)
        : LoopbackLamp(brain, htonl(INADDR_LOOPBACK), 0) {}

    // `address_network_order` as in sockaddr_in; port 0 takes any free port.
    LoopbackLamp(testing::FakeLampBrain& brain, std::uint32_t address_network_order,
                 std::uint16_t port)
        : LoopbackLampCore(brain) {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
        s_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (s_ == INVALID_SOCKET) {
            return;
        }
        // Exclusive: a lamp that shares its port with another listener would miss datagrams.
        BOOL exclusive = TRUE;
        ::setsockopt(s_, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                     sizeof exclusive);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = address_network_order;
        a.sin_port = htons(port);
        if (::bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            return;
        }
        int len = sizeof a;
        ::getsockname(s_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        DWORD timeout = 20;
        ::setsockopt(s_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                     sizeof timeout);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackLamp() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (s_ != INVALID_SOCKET) {
            ::closesocket(s_);
        }
        WSACleanup();
    }
    LoopbackLamp(const LoopbackLamp&) = delete;
    LoopbackLamp& operator=(const LoopbackLamp&) = delete;

    bool bound() const { return thread_.joinable(); }
    std::uint16_t port() const { return port_; }

  private:
    void serve() {
        std::vector<char> buf(65536);
        while (!stop_) {
            sockaddr_in from{};
            int len = sizeof from;
            const int n = ::recvfrom(s_, buf.data(), static_cast<int>(buf.size()), 0,
                                     reinterpret_cast<sockaddr*>(&from), &len);
            if (n == SOCKET_ERROR) {
                continue;  // time-out (checks the stop flag) or a port-unreachable report
            }
            const auto replies = answer(ByteView(reinterpret_cast<const std::uint8_t*>(buf.data()),
                                                 static_cast<std::size_t>(n)));
            for (const auto& r : replies) {
                ::sendto(s_, reinterpret_cast<const char*>(r.data()), static_cast<int>(r.size()), 0,
                         reinterpret_cast<sockaddr*>(&from), len);
            }
        }
    }

    SOCKET s_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace vellora::lighting
