/*
 * Decides from plain facts and times when a revealed Start or quick link menu counts as closed,
 * and how a new request is answered. The checks keep their progress in the caller's RevealTiming,
 * which is restarted for each request.
 */
#include "taskbar/start_reveal.hpp"

namespace vellora::taskbar {

void restart_reveal_timing(RevealTiming& timing, Instant now, bool start_foreground) {
    timing.requested = now;
    timing.left.reset();
    // A Start menu already in front is thus judged by the leave grace, not by the never-shown
    // limit.
    timing.has_been_foreground = start_foreground;
}

ClosedCheck check_start_menu_closed(RevealTiming& timing, bool has_quick_link, bool quick_link_open,
                                    bool start_foreground, Instant now) {
    if (has_quick_link) {
        if (quick_link_open) {
            return {};
        }
        // The quick link is dropped either way; if Start is in front, the reveal goes on under the
        // rules below.
        return {.closed = !start_foreground, .drop_quick_link = true};
    }
    if (start_foreground) {
        timing.has_been_foreground = true;
        // Coming back to the front cancels a grace period already running.
        timing.left.reset();
        return {};
    }
    if (timing.has_been_foreground) {
        if (!timing.left) {
            timing.left = now;
        }
        return {.closed = now - *timing.left >= kStartLeftGrace};
    }
    return {.closed = now - timing.requested >= kStartNeverShownLimit};
}

StartRequestAction decide_start_request(bool revealed, bool start_foreground) noexcept {
    return revealed && !start_foreground ? StartRequestAction::PlaceBesideDock
                                         : StartRequestAction::PressWindowsKey;
}

QuickLinkRequestAction decide_quick_link_request(bool revealed, bool quick_link_open,
                                                 bool dock_found) noexcept {
    if (!revealed || quick_link_open) {
        return QuickLinkRequestAction::PressWindowsX;
    }
    return dock_found ? QuickLinkRequestAction::PlaceBesideDock
                      : QuickLinkRequestAction::OpenNothing;
}

}  // namespace vellora::taskbar
