#include "windowing/popup_animation.hpp"

#include <algorithm>
#include <cmath>

namespace vellora::windowing {
namespace {

constexpr double kOpeningOffset = 12;     // DIPs below the resting place when it appears
constexpr double kClosingOffset = 9;      // where the fade-out heads
constexpr double kOpaqueFraction = 0.72;  // of the opening time, full opacity reached

double seconds_between(Instant from, Instant to) {
    return std::chrono::duration<double>(to - from).count();
}

double clamp01(double x) {
    return std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0);
}

}  // namespace

double ease_out_quad(double x) noexcept {
    const double u = 1 - clamp01(x);
    return 1 - u * u;
}

double ease_out_cubic(double x) noexcept {
    const double u = 1 - clamp01(x);
    return 1 - u * u * u;
}

PopupMotion PopupTimeline::motion(Instant now) const noexcept {
    switch (state_) {
        case PopupState::Idle:
            return {kOpeningOffset, 0};
        case PopupState::Opening: {
            const double opening = std::chrono::duration<double>(kPopupOpeningTime).count();
            const double t = clamp01(seconds_between(opening_start_, now) / opening);
            const double u = 1 - t;
            return {kOpeningOffset * u * u * u, ease_out_cubic(t / kOpaqueFraction)};
        }
        case PopupState::Open:
            return {0, 1};
        case PopupState::Closing: {
            const double closing = std::chrono::duration<double>(kPopupClosingTime).count();
            const double f = 1 - clamp01(seconds_between(closing_start_, now) / closing);
            const double a = closing_from_.offset;
            return {a + (kClosingOffset - a) * (1 - f * f), closing_from_.opacity * f * f};
        }
        case PopupState::Closed:
            return {0, 0};
    }
    return {0, 0};
}

void PopupTimeline::begin_opening(Instant now) noexcept {
    if (state_ == PopupState::Idle) {
        state_ = PopupState::Opening;
        opening_start_ = now;
    }
}

bool PopupTimeline::begin_closing(Instant now) noexcept {
    if (state_ == PopupState::Closed || state_ == PopupState::Closing) {
        return false;
    }
    closing_from_ = motion(now);
    closing_start_ = now;
    state_ = PopupState::Closing;
    return true;
}

PopupStep PopupTimeline::step(Instant now) noexcept {
    PopupMotion m = motion(now);
    switch (state_) {
        case PopupState::Opening:
            if (now - opening_start_ >= kPopupOpeningTime) {
                state_ = PopupState::Open;
            }
            break;
        case PopupState::Closing:
            if (now - closing_start_ >= kPopupClosingTime) {
                state_ = PopupState::Closed;
                return {PopupStep::Action::Hide, {0, 0}};
            }
            break;
        case PopupState::Closed:
            return {PopupStep::Action::Nothing, {0, 0}};
        default:
            break;
    }
    if (state_ == PopupState::Open) {
        m = {0, 1};
    }
    return {PopupStep::Action::Show, m};
}

unsigned char popup_alpha(double opacity) noexcept {
    const double scaled = std::round(clamp01(opacity) * 255);
    return static_cast<unsigned char>(std::clamp(scaled, 1.0, 255.0));
}

}  // namespace vellora::windowing
