#pragma once
// What a button release on the tray-overflow popup hands back to the dock.

#include <string>
#include <variant>

#include "appearance/settings_records.hpp"
#include "base/geometry.hpp"

namespace vellora::tray_overflow {

// A left or right click on a discovered icon: the dock starts the "tray:left:" or
// "tray:right:" job with the icon's raw name.
struct TrayIconClick {
    bool right = false;
    std::string raw_name;

    friend bool operator==(const TrayIconClick&, const TrayIconClick&) = default;
};
// A click on one of the dock's tray-resident apps.
struct TrayAppClick {
    std::string id;
    bool right = false;

    friend bool operator==(const TrayAppClick&, const TrayAppClick&) = default;
};
// An item dragged out of the popup and released at a screen point.
struct TrayAppDrop {
    appearance::App app;
    PixelPoint point;

    friend bool operator==(const TrayAppDrop&, const TrayAppDrop&) = default;
};
using TrayOverflowClick = std::variant<std::monostate, TrayIconClick, TrayAppClick, TrayAppDrop>;

}  // namespace vellora::tray_overflow
