// TEMPORARY, for the lead to drop at merge: the tray discovery's own list_tray_items replaces
// this body. Until then the tray reads as unavailable, as it does wherever UI Automation is.
#include "shell/tray_discovery.hpp"

namespace vellora::shell {

std::optional<std::vector<TrayIcon>> list_tray_items(std::span<const TrayNameHint>,
                                                     const DockIdentitySets&) {
    return std::nullopt;
}

}  // namespace vellora::shell
