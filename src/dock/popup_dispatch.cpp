/*
 * Turns the text that names a popup into a request, and later carries the request out through the
 * dock's popup operations. Parsing needs only the text; an item's id is looked up among the
 * visible items at dispatch, so the item need not exist when the text is parsed. Text or an id
 * that matches nothing ends in success with nothing opened, and the errors that come back are the
 * opener's own.
 */
#include "dock/popup_dispatch.hpp"

#include <array>

#include "base/unicode_case.hpp"
#include "base/units.hpp"

namespace vellora::dock {
namespace {

constexpr std::string_view kItemPrefix = "app:";
constexpr std::int32_t kAnchorInsetPx = 20;

struct NamedPopup {
    std::string_view text;
    PopupRequest request;
};

PopupRequest quick(QuickPage page) {
    PopupRequest r;
    r.target = PopupTarget::quick_controls;
    r.quick_page = page;
    return r;
}

PopupRequest status(StatusPanelKind kind) {
    PopupRequest r;
    r.target = PopupTarget::status_panel;
    r.status_panel = kind;
    return r;
}

PopupRequest menu(PopupTarget target) {
    PopupRequest r;
    r.target = target;
    return r;
}

const std::array<NamedPopup, 11>& named_popups() {
    static const std::array<NamedPopup, 11> table{{
        {"dock", menu(PopupTarget::background_menu)},
        {"start", menu(PopupTarget::start_menu)},
        {"quick", quick(QuickPage::Overview)},
        {"wifi", quick(QuickPage::Wifi)},
        {"bluetooth", quick(QuickPage::Bluetooth)},
        {"audio", quick(QuickPage::Audio)},
        {"lighting", quick(QuickPage::Lighting)},
        {"appearance", quick(QuickPage::Dock)},
        {"calendar", status(StatusPanelKind::Calendar)},
        {"notifications", status(StatusPanelKind::Notifications)},
        {"", PopupRequest{}},
    }};
    return table;
}

}  // namespace

// The prefix is tested before the table, and what follows it is kept unchanged: "app:Foo" asks for
// the menu of item "Foo". Table names must match whole and in the same letter case, so "Wifi" does
// not open "wifi".
PopupRequest parse_popup_request(std::string_view text) {
    if (text.starts_with(kItemPrefix)) {
        PopupRequest r = menu(PopupTarget::item_menu);
        r.item_id = std::string(text.substr(kItemPrefix.size()));
        return r;
    }
    for (const NamedPopup& named : named_popups()) {
        if (!named.text.empty() && named.text == text) {
            return named.request;
        }
    }
    return {};
}

std::optional<std::size_t> popup_item_frame(std::span<const shell::DockItem> visible,
                                            std::string_view id) {
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (equals_ignore_ascii_case(visible[i].Id, id)) {
            // Frame 0 is the Start button, which puts item 0 at frame 1.
            return i + 1;
        }
    }
    return std::nullopt;
}

std::int32_t popup_anchor_x(std::int32_t window_x, double content_x_dip, double scale) noexcept {
    const double x =
        static_cast<double>(window_x) + dip_to_px(content_x_dip, scale) + kAnchorInsetPx;
    return saturate_i32(x);
}

Result<void> dispatch_popup(const PopupRequest& request, std::span<const shell::DockItem> visible,
                            PopupAnchor anchor, PopupOpener& opener) {
    switch (request.target) {
        case PopupTarget::none:
            return {};
        case PopupTarget::background_menu:
        case PopupTarget::start_menu:
            return opener.open_context_menu(request.target, 0, anchor);
        case PopupTarget::item_menu:
            // The frame is found afresh here because it depends on which items are visible now.
            if (const auto frame = popup_item_frame(visible, request.item_id)) {
                return opener.open_context_menu(request.target, *frame, anchor);
            }
            return {};
        case PopupTarget::quick_controls:
            return opener.open_quick_controls(request.quick_page, anchor);
        case PopupTarget::status_panel:
            return opener.open_status_panel(request.status_panel, anchor);
    }
    return {};
}

}  // namespace vellora::dock
