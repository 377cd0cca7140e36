/*
 * Sums the system area's width in DIP: 237 alone, 498 with bell and media controls.
 */
#include "dock/dock_metrics.hpp"

namespace vellora::dock {

double system_area_width(bool show_notification_bell, bool media_shown) noexcept {
    return kSystemAreaWidthDip + (show_notification_bell ? kSystemAreaBellWidthDip : 0) +
           (media_shown ? kSystemAreaMediaWidthDip : 0);
}

}  // namespace vellora::dock
