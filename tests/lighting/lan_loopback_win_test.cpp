// The loopback cases on Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "fake_lamp.hpp"

namespace vellora::lighting {
namespace {

class LoopbackLamp {
  public:
    struct Counts {
        int datagrams = 0;
        int hellos = 0;
        int calls = 0;
        int undecodable = 0;
    };

    explicit LoopbackLamp(testing::FakeLampBrain& brain) : brain_(brain) {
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
    void set_mode(testing::LampMode mode) {
        std::lock_guard lock(mutex_);
        brain_.mode = mode;
    }
    void set_delay(std::chrono::milliseconds d) {
        std::lock_guard lock(mutex_);
        delay_ = d;
    }
    Counts counts() {
        std::lock_guard lock(mutex_);
        return {brain_.datagrams_in, brain_.hellos, brain_.calls, brain_.undecodable};
    }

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
            std::vector<testing::Bytes> replies;
            std::chrono::milliseconds delay{};
            {
                std::lock_guard lock(mutex_);
                replies = brain_.respond(ByteView(reinterpret_cast<const std::uint8_t*>(buf.data()),
                                                  static_cast<std::size_t>(n)));
                delay = delay_;
            }
            std::this_thread::sleep_for(delay);
            for (const auto& r : replies) {
                ::sendto(s_, reinterpret_cast<const char*>(r.data()), static_cast<int>(r.size()), 0,
                         reinterpret_cast<sockaddr*>(&from), len);
            }
        }
    }

    testing::FakeLampBrain& brain_;
    SOCKET s_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::chrono::milliseconds delay_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace
}  // namespace vellora::lighting

#include "lan_loopback_cases.hpp"
