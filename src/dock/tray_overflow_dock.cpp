#include "dock/tray_overflow_dock.hpp"

#include <algorithm>

#include "base/unicode_case.hpp"

namespace vellora::dock {
namespace {

// The system area's tray button starts this far right of the area's left edge, which lies at
// the items' right edge less at most 4 DIP of the style's padding.
constexpr double kTrayButtonOffsetDip = 4;
constexpr double kPaddingOverlapDip = 4;
constexpr double kMediaSectionDip = 227;

// The program's own name: its tray icon carries it.
constexpr std::string_view kOwnName = "Vellora";

}  // namespace

double tray_overflow_anchor_x_dip(double items_width, double horizontal_padding,
                                  bool media_shown) noexcept {
    return items_width - std::min(horizontal_padding, kPaddingOverlapDip) +
           (media_shown ? kMediaSectionDip : 0.0) + kTrayButtonOffsetDip;
}

std::vector<const shell::DockItem*> tray_resident_items(std::span<const shell::DockItem> all) {
    std::vector<const shell::DockItem*> resident;
    for (const shell::DockItem& item : all) {
        if (item.InTray) {
            resident.push_back(&item);
        }
    }
    return resident;
}

std::unordered_set<std::string> tray_notice_ids(
    std::span<const shell::DockItem> all,
    const std::function<bool(const shell::DockItem&)>& has_notice) {
    std::unordered_set<std::string> ids;
    for (const shell::DockItem* item : tray_resident_items(all)) {
        if (has_notice(*item)) {
            ids.insert(item->Id);
        }
    }
    return ids;
}

shell::DockIdentitySets tray_overflow_identity_sets(std::span<const shell::DockItem> all,
                                                    std::string_view own_exe_path,
                                                    const std::optional<MediaWindowFacts>& media) {
    shell::DockIdentitySets sets = shell::dock_identity_sets(all, own_exe_path);
    if (media) {
        shell::add_window_titles_to_identity(sets, media->executable_path, media->title,
                                             media->track);
    }
    // The sets hold names in lower case, as the icons' names are compared.
    sets.names.insert(unicode_lower(kOwnName));
    return sets;
}

std::vector<shell::TrayNameHint> tray_name_hints(std::span<const shell::DockItem> all) {
    std::vector<shell::TrayNameHint> hints;
    for (const shell::DockItem* item : tray_resident_items(all)) {
        for (const shell::WindowEntry& window : item->windows) {
            std::string text = shell::first_line_trimmed(window.title);
            if (text.empty()) {
                continue;
            }
            hints.push_back({std::move(text), window.process_image_path.value_or(std::string())});
        }
    }
    return hints;
}

TrayReleasePlan plan_tray_release(TrayRelease release, bool drop_slot_found) noexcept {
    TrayReleasePlan plan;
    switch (release) {
        case TrayRelease::nothing:
            break;
        case TrayRelease::icon_left:
            plan.close_popup = true;
            plan.job = TrayJob::left_click;
            break;
        case TrayRelease::icon_right:
            plan.close_menus = true;
            plan.job = TrayJob::menu;
            break;
        case TrayRelease::app_left:
            plan.close_popup = true;
            plan.activate_item = true;
            break;
        case TrayRelease::app_right:
            plan.close_menus = true;
            plan.open_item_menu = true;
            break;
        case TrayRelease::app_drop:
            if (drop_slot_found) {
                plan.close_popup = true;
                plan.pin_at_slot = true;
            } else {
                plan.repaint_popup = true;
            }
            break;
    }
    return plan;
}

}  // namespace vellora::dock
