// The Home page: the dock and lighting status cards with their switches, the theme chooser and
// a read-only status summary.

#include <algorithm>
#include <array>
#include <string_view>

#include "app_window/view.hpp"

namespace vellora::app_window {

namespace {

// Everything on the page fits in this height; a shorter window scrolls by the difference.
constexpr float kHomeContentHeight = 488;

// What differs between the two status cards; the shared layout lives in draw_status_card.
// paint_home_page fills it by position, so the order of the fields here must match the braces
// there. The switch and the button carry separate targets, and button_enabled governs the button
// alone.
struct StatusCard {
    bool on;
    std::uint32_t tile;
    ViewGlyph glyph;
    std::uint32_t glyph_color;
    std::string_view title;
    std::string_view on_text;
    std::string_view off_text;
    MainWindowTarget toggle;
    std::string_view button_label;
    MainWindowTarget button;
    bool button_enabled;
};

// Lays the card out from its left edge, right edge and top, where top has the scroll already taken
// off. The tile, the glyph and the state pill share the centre line t + 38, and the label, switch
// and button share t + 90, so a change to one offset in a row needs the others moved with it.
void draw_status_card(ViewContext& view, const StatusCard& card, float x0, float x1, float top) {
    const auto& p = view.palette;
    const float t = top;
    fill_bordered_round_rect(view, {x0, t, x1, t + 126}, 12, p.card_fill, p.card_border);
    fill_round_rect(view, {x0 + 20, t + 20, x0 + 56, t + 56}, 9, card.tile);
    draw_view_glyph(view, card.glyph, x0 + 38, t + 38, 18, 1.7F, card.glyph_color);
    draw_view_text(view, card.title, {x0 + 68, t + 18, x1 - 107, t + 58}, TextStyle::TextHeading,
                   p.text_primary);
    const RectDip pill{x1 - 109, t + 25, x1 - 19, t + 51};
    fill_bordered_round_rect(view, pill, 11, card.on ? p.accent_wash : p.pill_fill, p.card_border);
    draw_centered_text(view, card.on ? card.on_text : card.off_text, pill, TextStyle::TextSmall,
                       card.on ? p.accent : p.text_secondary);
    draw_view_text(view, "启用", {x0 + 92, t + 76, x1 - 109, t + 104}, TextStyle::TextSmall,
                   p.text_secondary);
    // The button comes before the switch in the focus order.
    draw_view_button(view, card.button_label, {x1 - 106, t + 74, x1 - 19, t + 106}, card.button,
                     card.button_enabled, false);
    // The switch stays enabled whatever the card's state, since it is the way to turn a feature
    // back on.
    draw_view_toggle(view, x0 + 20, t + 90, card.on, card.toggle, true);
}

}  // namespace

void paint_home_page(ViewContext& view) {
    const auto& p = view.palette;
    const auto& prefs = view.inputs.preferences;
    const float r = view.width - 28;
    // The last card ends at 464, which leaves 24 DIPs below it within the 488. A window 400 DIPs
    // high can scroll by 88, one of 488 or more by nothing.
    const float max_scroll = std::max(0.0F, kHomeContentHeight - view.height);
    view.state.layout.page_max_scroll = max_scroll;
    // A stored offset from a taller page (or a stray negative or undefined one) never shifts
    // this page beyond its own range.
    const float stored = view.state.page_scroll;
    // With a range of 88, a stored 200 is drawn as 88. NaN fails the comparison and gives 0. The
    // stored offset itself is not rewritten here.
    const float s = stored > 0 ? std::min(stored, max_scroll) : 0.0F;

    draw_view_text(view, "概览", {244, 70 - s, r, 110 - s}, TextStyle::TextPageTitle,
                   p.text_primary);

    const float top = 126 - s;
    // The midpoint between the margins; the cards stop 8 DIPs short of it on either side. At a
    // width of 1000, r is 972 and c is 608, so they span 244 to 600 and 616 to 972.
    const float c = (244 + r) / 2;
    const bool dock_on = view.inputs.sync.dock_enabled;
    const bool lighting_on = prefs.LightingEnabled;
    draw_status_card(view,
                     {dock_on, p.accent_wash, ViewGlyph::Monitor, p.accent, "Dock", "运行中",
                      "已关闭", MainWindowTarget::of(TargetOp::ToggleDock), "配置 Dock",
                      MainWindowTarget::with_byte(TargetOp::ShowPage,
                                                  static_cast<std::uint8_t>(SettingsFeature::Dock)),
                      true},
                     244, c - 8, top);
    // Unlike the Dock card, whose button is always enabled, this one disables its button while
    // lighting is off.
    draw_status_card(
        view,
        {lighting_on, p.warm_wash, ViewGlyph::Bulb, rgb_packed(0xFBBF24), "米家灯光", "已启用",
         "已关闭", MainWindowTarget::of(TargetOp::ToggleLighting), "打开灯光",
         MainWindowTarget::with_byte(TargetOp::ShowPage,
                                     static_cast<std::uint8_t>(SettingsFeature::Lighting)),
         lighting_on},
        c + 8, r, top);

    fill_bordered_round_rect(view, {244, 268 - s, r, 345 - s}, 12, p.card_fill, p.card_border);
    draw_view_text(view, "外观主题", {264, 268 - s, r - 260, 345 - s}, TextStyle::TextLabel,
                   p.text_primary);
    // The frame is 212 DIPs wide: three chips of 68 with a margin of 4 at both ends. Another theme
    // needs a wider frame.
    fill_bordered_round_rect(view, {r - 232, 288 - s, r - 20, 324 - s}, 9, p.inset_fill,
                             p.card_border);
    // The index is the value compared with prefs.Theme and sent by ChooseTheme, so reordering the
    // labels changes what a choice means. A stored value above 2 leaves no chip selected.
    constexpr std::array<std::string_view, 3> kThemes{"跟随系统", "黑夜", "白天"};
    for (std::size_t i = 0; i < kThemes.size(); ++i) {
        const float x = r - 228 + 68 * static_cast<float>(i);
        const auto value = static_cast<std::uint8_t>(i);
        draw_view_chip(view, kThemes[i], {x, 292 - s, x + 68, 320 - s},
                       MainWindowTarget::with_byte(TargetOp::ChooseTheme, value),
                       prefs.Theme == value);
    }

    fill_bordered_round_rect(view, {244, 361 - s, r, 464 - s}, 12, p.card_fill, p.card_border);
    draw_view_text(view, "当前状态", {264, 374 - s, r - 20, 398 - s}, TextStyle::TextSmall,
                   p.text_tertiary);
    // A third of the space between 264 and r - 20; the texts end 7 DIPs short of their column so
    // that neighbours do not touch.
    const float w = (r - 284) / 3;
    const std::array<std::pair<std::string_view, std::string_view>, 3> columns{{
        {"Windows 任务栏", view.inputs.sync.taskbar_guard_running ? "已隐藏" : "正常显示"},
        {"登录启动", view.inputs.sync.launch_at_login ? "已开启" : "未开启"},
        {"通知图标", prefs.ShowNotificationBell ? "已显示" : "已隐藏"},
    }};
    for (std::size_t j = 0; j < columns.size(); ++j) {
        const float x = 264 + static_cast<float>(j) * w;
        draw_view_text(view, columns[j].first, {x, 404 - s, x + w - 7, 426 - s},
                       TextStyle::TextSmall, p.text_secondary);
        draw_view_text(view, columns[j].second, {x, 426 - s, x + w - 7, 452 - s},
                       TextStyle::TextLabel, p.text_primary);
    }
}

}  // namespace vellora::app_window
