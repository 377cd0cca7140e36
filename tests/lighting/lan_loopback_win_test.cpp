// The loopback cases on Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <thread>

#include "loopback_lamp_core.hpp"

namespace vellora::lighting {
namespace {

class LoopbackLamp : public LoopbackLampCore {
  public:
    explicit LoopbackLamp(testing::FakeLampBrain& brain) : LoopbackLampCore(brain) {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
        s_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a);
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
        thread_.join();
        ::closesocket(s_);
        WSACleanup();
    }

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

}  // namespace
}  // namespace vellora::lighting

#include "lan_loopback_cases.hpp"
