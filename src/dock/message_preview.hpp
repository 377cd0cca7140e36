#pragma once
// The message preview: a small card over a dock item that shows the item's newest notice, an
// area that opens the app and a "暂不处理" button that only closes the card. Its content, the
// places of its parts, the press and release rules and its drawing live here; the Windows side
// owns the popup window and hands it mouse messages.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/geometry.hpp"
#include "dock/item_notices.hpp"
#include "graphics/canvas.hpp"
#include "graphics/geometry.hpp"
#include "graphics/pixel_image.hpp"
#include "graphics/text_format.hpp"
#include "shell/dock_item.hpp"

namespace vellora::dock {

inline constexpr double kMessagePreviewWidthDip = 286;
inline constexpr double kMessagePreviewHeightDip = 96;
inline constexpr wchar_t kMessagePreviewTitle[] = L"Vellora 消息预览";
inline constexpr std::string_view kDismissLabel = "暂不处理";
inline constexpr std::string_view kOpenHint = "点击查看 ›";
inline constexpr std::string_view kUnreadMessagesText = "有未读消息";
inline constexpr std::string_view kNewNoticeText = "有新通知";

// The card's parts.
inline constexpr std::uint8_t kPreviewDismiss = 0;
inline constexpr std::uint8_t kPreviewOpen = 1;
inline constexpr std::uint8_t kPreviewNone = 2;

// The notice kinds the card shows.
inline constexpr std::uint8_t kPreviewAttentionDot = 0;
inline constexpr std::uint8_t kPreviewCountBadge = 1;

struct MessagePreviewContent {
    std::string name;
    std::string id;
    std::uint8_t kind = kPreviewAttentionDot;
    std::size_t count = 0;
    std::string text;
    std::uint8_t hovered = kPreviewNone;
    std::uint8_t pressed = kPreviewNone;
};

// The notice's own preview when it says something, else the kind's stock text.
std::string message_preview_text(const NoticeState& notice);

// A new text, kind and count; true when the card must be drawn again.
bool set_message_preview_text(MessagePreviewContent& content, const NoticeState& notice);

// The card's content for an item's notice.
MessagePreviewContent message_preview_content(std::string name, std::string id,
                                              const NoticeState& notice);

// The part under a point given in card DIPs from its top left.
std::uint8_t message_preview_part(graphics::PointF dip) noexcept;

// The count as the badge shows it: decimal, "99+" from 100 on.
std::string preview_count_text(std::size_t count);

// Where a hover card goes and how large it is drawn: the scale shrinks so the card fits the
// work area's width and the room above the anchor; the card is centred over the anchor and kept
// inside the work area.
struct HoverCardPlacement {
    double scale = 1;
    PixelPoint position;
    PixelSize size;
};
HoverCardPlacement place_hover_card(PixelPoint anchor, const PixelRect& work_area, double scale,
                                    double width_dip, double height_dip) noexcept;

using MessagePreviewPlacement = HoverCardPlacement;
MessagePreviewPlacement place_message_preview(PixelPoint anchor, const PixelRect& work_area,
                                              double scale) noexcept;

// What a mouse button does to the card.
enum class PreviewButton : std::uint8_t { down, up, cancel };
struct PreviewButtonOutcome {
    std::uint8_t chosen = kPreviewNone;  // the part clicked, on a release over the pressed part
    bool capture = false;                // take the mouse
    bool release_capture = false;
    bool repaint = false;
};
PreviewButtonOutcome on_message_preview_button(MessagePreviewContent& content, PreviewButton button,
                                               std::uint8_t part) noexcept;

// The five text formats, in pixels at the card's scale.
struct MessagePreviewFormats {
    graphics::TextFormat name;
    graphics::TextFormat text;
    graphics::TextFormat hint;
    graphics::TextFormat button;  // also the initial without an icon
    graphics::TextFormat count;
};
MessagePreviewFormats message_preview_formats(double scale);

struct MessagePreviewLook {
    double scale = 1;
    bool light = false;
    graphics::ImageRef icon;  // none: the name's first character on a tile
};

// Draws the card's content over its panel background.
void paint_message_preview(graphics::Canvas& canvas, const MessagePreviewContent& content,
                           const MessagePreviewLook& look);

// The item a click on the open area opens: the visible item at the previewed frame (frame i + 1
// is visible item i), when it is still the previewed one.
const shell::DockItem* previewed_item_to_open(std::span<const shell::DockItem> visible,
                                              std::optional<std::size_t> frame,
                                              std::string_view id) noexcept;

}  // namespace vellora::dock
