#pragma once
// Polls a condition that another thread or process makes true. The limit only keeps a broken
// build from hanging: it is a minute because a loaded machine (or Wine starting its desktop
// helpers) can stall a new thread or process for many seconds, and no test asserts on how
// long the wait took.

#include <chrono>
#include <thread>

namespace vellora::testing {

inline constexpr std::chrono::milliseconds kEventuallyLimit{60'000};

template <class Condition>
bool eventually(Condition&& done, std::chrono::milliseconds step = std::chrono::milliseconds(10),
                std::chrono::milliseconds limit = kEventuallyLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(step);
    }
}

}  // namespace vellora::testing
