#pragma once
// What the loopback lamp does apart from its sockets: it hands each datagram to the fake
// lamp's brain and waits the set delay before the replies go out. The platform's LoopbackLamp
// owns the socket and the server thread, and calls answer() for every datagram it receives.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "fake_lamp.hpp"

namespace vellora::lighting {

class LoopbackLampCore {
  public:
    struct Counts {
        int datagrams = 0;
        int hellos = 0;
        int calls = 0;
        int undecodable = 0;
    };

    explicit LoopbackLampCore(testing::FakeLampBrain& brain) : brain_(brain) {}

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

  protected:
    // The brain's replies to one datagram, once the set delay has passed.
    std::vector<testing::Bytes> answer(ByteView datagram) {
        std::vector<testing::Bytes> replies;
        std::chrono::milliseconds delay{};
        {
            std::lock_guard lock(mutex_);
            replies = brain_.respond(datagram);
            delay = delay_;
        }
        std::this_thread::sleep_for(delay);
        return replies;
    }

    // Set when the owner goes; the server thread checks it between receives.
    std::atomic<bool> stop_{false};

  private:
    testing::FakeLampBrain& brain_;
    std::mutex mutex_;
    std::chrono::milliseconds delay_{0};
};

}  // namespace vellora::lighting
