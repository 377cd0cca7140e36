#pragma once
// The popup's life as a state machine over monotonic instants: a short slide-up with fade-in
// when it opens, a fade-out (with a small drop) when it closes.

#include <chrono>

#include "base/clock.hpp"

namespace vellora::windowing {

enum class PopupState { Idle, Opening, Open, Closing, Closed };

inline constexpr std::chrono::milliseconds kPopupOpeningTime{185};
inline constexpr std::chrono::milliseconds kPopupClosingTime{130};

// x clamped to 0..1 first.
double ease_out_quad(double x) noexcept;
double ease_out_cubic(double x) noexcept;

// Vertical offset in DIPs (positive = lower than the resting place) and opacity 0..1.
struct PopupMotion {
    double offset = 0;
    double opacity = 0;
    friend bool operator==(const PopupMotion&, const PopupMotion&) = default;
};

// What one presentation step has to do with the windows.
struct PopupStep {
    enum class Action {
        Nothing,  // already closed: leave the windows alone
        Hide,     // the fade-out just ended: make the glass transparent and hide both windows
        Show,     // put the frame on screen with this motion
    };
    Action action = Action::Nothing;
    PopupMotion motion;
};

class PopupTimeline {
  public:
    PopupState state() const noexcept { return state_; }

    // The motion the state calls for at `now`.
    PopupMotion motion(Instant now) const noexcept;

    // The first presented frame: Idle becomes Opening, from now.
    void begin_opening(Instant now) noexcept;

    // Starts the fade-out from wherever the popup is at `now`. Returns true when it started
    // (the caller then lets clicks fall through the popup); Closing keeps its first start and
    // Closed stays closed.
    bool begin_closing(Instant now) noexcept;

    // Skips to Closed (hosted panels, which never animate, and closes of a closed popup).
    void close_now() noexcept { state_ = PopupState::Closed; }

    // Back to Idle: the next presented frame opens the popup again from the start.
    void reset() noexcept { state_ = PopupState::Idle; }

    // A hosted panel is simply there: Open, and it stays so.
    void set_open() noexcept { state_ = PopupState::Open; }

    // One presentation step: advances Opening to Open and Closing to Closed when their time is
    // up, and says what to show.
    PopupStep step(Instant now) noexcept;

  private:
    PopupState state_ = PopupState::Idle;
    Instant opening_start_{};
    Instant closing_start_{};
    PopupMotion closing_from_;
};

// Constant alpha of a presented frame: round(opacity x 255) kept within 1..255, never 0, so a
// fading window still receives its last frame.
unsigned char popup_alpha(double opacity) noexcept;

}  // namespace vellora::windowing
