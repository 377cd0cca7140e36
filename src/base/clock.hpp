#pragma once
// Monotonic time behind a seam, so cadences, pulses and expiries can be driven by tests.

#include <chrono>
#include <mutex>

namespace vellora {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    virtual void sleep_for(Duration d) = 0;
};

class SteadyClock final : public Clock {
  public:
    Instant now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(Duration d) override;
};

// The process-wide real clock.
Clock& system_clock();

// A clock that moves only when told; sleeping advances it.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(Instant start = Instant{} + std::chrono::hours(1)) : now_(start) {}
    Instant now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void sleep_for(Duration d) override { advance(d); }
    void advance(Duration d) {
        std::lock_guard lock(mutex_);
        now_ += d;
    }

  private:
    mutable std::mutex mutex_;
    Instant now_;
};

}  // namespace vellora
