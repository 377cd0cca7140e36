#include "base/clock.hpp"

#include <thread>

namespace vellora {

void SteadyClock::sleep_for(Duration d) {
    std::this_thread::sleep_for(d);
}

Clock& system_clock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace vellora
