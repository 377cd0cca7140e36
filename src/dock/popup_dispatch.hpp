#pragma once
// "--popup" opens one of the dock's popups once the dock has painted its first frame, so that a
// popup can be looked at (and tested) without a mouse. The text names the popup; a text that
// names nothing, or a popup this build cannot show yet, is accepted and leaves the dock as it is.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "quick_controls/quick_page.hpp"
#include "shell/dock_item.hpp"

namespace vellora::dock {

enum class PopupTarget : std::uint8_t {
    none,
    background_menu,  // the dock's own context menu
    start_menu,       // the Start button's context menu
    item_menu,        // the context menu of one visible item
    quick_controls,
    status_panel,
};

// The quick-controls pages are the panel's own.
using quick_controls::QuickPage;

enum class StatusPanelKind : std::uint8_t { Calendar = 0, Notifications = 1 };

struct PopupRequest {
    PopupTarget target = PopupTarget::none;
    QuickPage quick_page = QuickPage::Overview;
    StatusPanelKind status_panel = StatusPanelKind::Calendar;
    std::string item_id;  // for item_menu: the text after "app:"
    friend bool operator==(const PopupRequest&, const PopupRequest&) = default;
};

PopupRequest parse_popup_request(std::string_view text);

// The frame of the first visible item whose Id equals `id` ignoring ASCII case (visible item i
// is frame i + 1); nothing when none does.
std::optional<std::size_t> popup_item_frame(std::span<const shell::DockItem> visible,
                                            std::string_view id);

// Popups open 20 pixels right of the content's left edge.
std::int32_t popup_anchor_x(std::int32_t window_x, double content_x_dip, double scale) noexcept;

// Opens what the request names through the opener (the dock's popup operations). An error is
// the opening's own failure and ends the run; a target the dock cannot show is not one.
struct PopupAnchor {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
class PopupOpener {
  public:
    virtual ~PopupOpener() = default;
    virtual Result<void> open_context_menu(PopupTarget kind, std::size_t frame,
                                           PopupAnchor anchor) = 0;
    virtual Result<void> open_quick_controls(QuickPage page, PopupAnchor anchor) = 0;
    virtual Result<void> open_status_panel(StatusPanelKind kind, PopupAnchor anchor) = 0;
};
Result<void> dispatch_popup(const PopupRequest& request, std::span<const shell::DockItem> visible,
                            PopupAnchor anchor, PopupOpener& opener);

}  // namespace vellora::dock
