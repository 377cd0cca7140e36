#pragma once
// After the client was started with a command on its command line nothing answers: the only
// sign that it obeyed is what the player shows next. The command worker watches the client's
// samples (or the window title when it has no samples) for a short while and decides here.

#include <functional>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "media_control/media_messages.hpp"
#include "media_control/music_client.hpp"

namespace vellora::media_control {

inline constexpr Duration kConfirmationWindow = std::chrono::milliseconds(1400);
inline constexpr Duration kConfirmationRound = std::chrono::milliseconds(15);

class LaunchConfirmation {
  public:
    // `before` is the sample read before the launch (maybe not valid); `start` the instant
    // right after the launch.
    LaunchConfirmation(MediaCommand command, bool was_playing, const NetEaseSample& before,
                       Instant start);

    // Whether rounds must hand in the player window's title: only a track change without a
    // sample to compare with is judged by the title.
    bool needs_title() const;
    // The title read before the launch.
    void set_title_before(std::u16string title) { title_before_ = std::move(title); }

    // One round at instant t with the sample read then, and the title when needed.
    void round(Instant t, const NetEaseSample& sample, const std::u16string& title = {});

    Instant deadline() const { return deadline_; }
    bool confirmed() const { return confirmed_; }
    // Confirmed when the effect was seen; with no sample before the launch there was nothing to
    // compare with, so an unseen effect is unconfirmed rather than failed.
    CommandOutcome outcome() const;

  private:
    void confirm(Instant t);
    void position_rule(Instant t, const NetEaseSample& sample);

    MediaCommand command_;
    bool pausing_;
    NetEaseSample before_;
    Instant start_;
    Instant deadline_;
    bool confirmed_ = false;
    std::u16string title_before_;
    std::optional<NetEaseSample> reference_;
    Instant reference_time_{};
};

// What one confirmation round reads from the world.
struct ConfirmationProbe {
    std::function<void()> upkeep;  // keeps the held window out of sight
    std::function<NetEaseSample()> read_sample;
    std::function<std::u16string()> read_title;  // asked only when needed
};

// Runs rounds 15 ms apart until the confirmation's deadline.
CommandOutcome run_confirmation(LaunchConfirmation& confirmation, Clock& clock,
                                const ConfirmationProbe& probe);

}  // namespace vellora::media_control
