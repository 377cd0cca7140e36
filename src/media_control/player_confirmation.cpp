/*
 * Judges whether a command given at launch took effect by comparing what the player shows now with
 * what it showed before. The loop at the end reads a sample, and a title if one is needed, passes
 * them to a round and sleeps, until the deadline. A round that sees the effect confirms once and
 * can only bring that deadline forward, which ends the loop early. When titles are needed, the
 * earlier title must be set before the first round.
 */
#include "media_control/player_confirmation.hpp"

#include <algorithm>
#include <cmath>

namespace vellora::media_control {
namespace {

using std::chrono::milliseconds;

constexpr double kPreviousRewind = 0.25;  // seconds back that count as a restart of the track
constexpr double kMoved = 0.06;           // seconds of movement that count as playing
constexpr Duration kStill = milliseconds(230);
constexpr Duration kAfterConfirm = milliseconds(140);
constexpr Duration kLeastAfterStart = milliseconds(340);

}  // namespace

LaunchConfirmation::LaunchConfirmation(MediaCommand command, bool was_playing,
                                       const NetEaseSample& before, Instant start)
    : command_(command),
      pausing_(was_playing),
      before_(before),
      start_(start),
      deadline_(start + kConfirmationWindow) {
    // Starting from the sample before the launch lets the very first round already count as
    // movement.
    if (before_.valid) {
        reference_ = before_;
        reference_time_ = start;
    }
}

bool LaunchConfirmation::needs_title() const {
    return !before_.valid && command_ != MediaCommand::play_pause;
}

// With the start at 0 ms, an effect seen at 100 ms gives max(240, 340), so the deadline is 340 ms;
// one seen at 1,350 ms would give 1,490 and stays capped at 1,400. Later calls change nothing.
void LaunchConfirmation::confirm(Instant t) {
    if (confirmed_) {
        return;
    }
    confirmed_ = true;
    // Once the effect is seen the command need not wait out the whole window, but the player
    // gets a little time to settle before the worker moves on.
    deadline_ = std::min(deadline_, std::max(t + kAfterConfirm, start_ + kLeastAfterStart));
}

// Resuming is confirmed by movement, pausing by 230 ms without it. A new track restarts the
// comparison, since positions in different tracks say nothing about each other.
void LaunchConfirmation::position_rule(Instant t, const NetEaseSample& sample) {
    if (!reference_ || reference_->track_id != sample.track_id) {
        reference_ = sample;
        reference_time_ = t;
        return;
    }
    // Small steps leave the reference in place, so they add up: at normal speed 15 ms rounds
    // advance about 0.015 s each and reach 0.06 s after about four.
    if (std::fabs(sample.position - reference_->position) >= kMoved) {
        if (pausing_) {
            // Still moving: the pause has not taken yet; stillness is measured from here.
            reference_ = sample;
            reference_time_ = t;
        } else {
            confirm(t);
        }
        return;
    }
    if (pausing_ && t - reference_time_ >= kStill) {
        confirm(t);
    }
}

void LaunchConfirmation::round(Instant t, const NetEaseSample& sample,
                               const std::u16string& title) {
    if (needs_title()) {
        if (title != title_before_) {
            confirm(t);
        }
        return;
    }
    if (!sample.valid) {
        return;
    }
    switch (command_) {
        case MediaCommand::next:
            if (sample.track_id != before_.track_id) {
                confirm(t);
            }
            return;
        case MediaCommand::previous:
            // From 42.0 s, the same track has to fall below 41.75 s to count as restarted.
            if (sample.track_id != before_.track_id ||
                sample.position < before_.position - kPreviousRewind) {
                confirm(t);
            }
            return;
        case MediaCommand::play_pause:
            position_rule(t, sample);
            return;
    }
}

CommandOutcome LaunchConfirmation::outcome() const {
    if (confirmed_) {
        return CommandOutcome::confirmed;
    }
    return before_.valid ? CommandOutcome::failed : CommandOutcome::unconfirmed;
}

CommandOutcome run_confirmation(LaunchConfirmation& confirmation, Clock& clock,
                                const ConfirmationProbe& probe) {
    while (clock.now() < confirmation.deadline()) {
        if (probe.upkeep) {
            probe.upkeep();
        }
        const Instant t = clock.now();
        const NetEaseSample sample = probe.read_sample ? probe.read_sample() : NetEaseSample{};
        const std::u16string title =
            confirmation.needs_title() && probe.read_title ? probe.read_title() : u"";
        confirmation.round(t, sample, title);
        // Checked again because the round may have moved the deadline; this avoids one needless
        // sleep.
        if (clock.now() >= confirmation.deadline()) {
            break;
        }
        clock.sleep_for(kConfirmationRound);
    }
    return confirmation.outcome();
}

}  // namespace vellora::media_control
