#pragma once
// A check that repeats on the frame tick, measured from the instant it last ran. The timer that
// drives the tick is late now and then (a busy thread, a slow paint), so a check keyed to a
// window of the clock (for example "the first 20 ms of every 500 ms") can be skipped for many
// periods in a row; one measured from its last run is only ever late, never lost.

#include <optional>

#include "base/clock.hpp"

namespace vellora::dock {

class Cadence {
  public:
    // Due at once, then every `period`.
    explicit Cadence(Duration period) noexcept : period_(period) {}
    // First due one `period` after `last_run`.
    Cadence(Duration period, Instant last_run) noexcept : period_(period), last_run_(last_run) {}

    Duration period() const noexcept { return period_; }
    std::optional<Instant> last_run() const noexcept { return last_run_; }

    bool due(Instant now) const noexcept { return elapsed(now, period_); }

    // For checks whose period follows the state (the scan runs faster while a launch waits).
    // An instant before the last run means the clock was set back: the check is due rather
    // than held back until the clock catches up again.
    bool elapsed(Instant now, Duration period) const noexcept {
        return !last_run_ || now < *last_run_ || now - *last_run_ >= period;
    }

    void mark(Instant now) noexcept { last_run_ = now; }

    // True, and the run noted, when the check is due.
    bool take(Instant now) noexcept {
        if (!due(now)) {
            return false;
        }
        mark(now);
        return true;
    }

    // The next tick runs the check whatever its period says.
    void make_due() noexcept { last_run_.reset(); }

  private:
    Duration period_;
    std::optional<Instant> last_run_;
};

}  // namespace vellora::dock
