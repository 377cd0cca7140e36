#pragma once
// The dock's side of the tray-overflow popup, apart from any window: where the popup opens, which
// dock items it shows and marks, which icons it leaves out because the dock shows their apps
// already, and what the dock does with a button release inside it. The Windows side
// (tray_overflow_dock_win.cpp) gathers the facts, hands them to the popup and carries the
// decisions out.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "shell/dock_item.hpp"
#include "shell/tray_decisions.hpp"
#include "shell/tray_discovery.hpp"

namespace vellora::dock {

// The popup's bottom-left corner: the tray button's left edge, in DIPs from the content's left
// edge, at the height the other popups open (kMenuGapDip above the bar). The media section, when
// shown, stands between the items and the tray button.
double tray_overflow_anchor_x_dip(double items_width, double horizontal_padding,
                                  bool media_shown) noexcept;

// The dock items that live in the tray overflow instead of on the bar, in dock order.
std::vector<const shell::DockItem*> tray_resident_items(std::span<const shell::DockItem> all);

// The ids of tray-resident items with a notice: the popup marks them, and the tray button shows
// a dot while there is one.
std::unordered_set<std::string> tray_notice_ids(
    std::span<const shell::DockItem> all,
    const std::function<bool(const shell::DockItem&)>& has_notice);

// The media source's window as the opener found it: its process's image path, its title and the
// track's title and artist when known.
struct MediaWindowFacts {
    std::string executable_path;
    std::string title;
    std::optional<std::pair<std::string, std::string>> track;
};

// The names, paths and tray keys of the apps the dock shows (the popup leaves their icons out),
// the media window's titles for an app on the dock, and the program's own name, whose tray icon
// never shows in its own popup.
shell::DockIdentitySets tray_overflow_identity_sets(std::span<const shell::DockItem> all,
                                                    std::string_view own_exe_path,
                                                    const std::optional<MediaWindowFacts>& media);

// The first line of each window title of the tray-resident items, with the window's process
// path: the tray discovery matches unnamed icons to these apps by them.
std::vector<shell::TrayNameHint> tray_name_hints(std::span<const shell::DockItem> all);

// A release inside the popup, as the popup reports it.
enum class TrayRelease : std::uint8_t {
    nothing,
    icon_left,   // a discovered notification-area icon
    icon_right,  //
    app_left,    // a tray-resident dock app
    app_right,   //
    app_drop,    // a tray-resident app dragged out and released
};

enum class TrayJob : std::uint8_t { none, left_click, menu };

struct TrayReleasePlan {
    bool close_popup = false;
    bool close_menus = false;
    TrayJob job = TrayJob::none;
    bool open_item_menu = false;  // the app's tray item menu, beside the popup
    bool activate_item = false;
    bool pin_at_slot = false;    // back onto the dock at the drop slot, out of the tray
    bool repaint_popup = false;  // a drop off the dock: the app stays in the popup
    friend bool operator==(const TrayReleasePlan&, const TrayReleasePlan&) = default;
};

// A left click acts and the popup goes; a right click keeps the popup for the menu it brings (the
// icon's own, or the app's tray item menu) and closes only the dock's menus. A drop moves the app
// back only when it lands on the dock's item strip (`drop_slot_found`).
TrayReleasePlan plan_tray_release(TrayRelease release, bool drop_slot_found) noexcept;

}  // namespace vellora::dock
