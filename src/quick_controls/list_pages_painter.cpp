/*
 * Paints the panel's list pages, the header with the radio switch, and the dock page with its
 * three sliders. The painters read the panel's state and lay everything out at fixed positions.
 * For a control they build its region, test it for hover and press to choose colours, then record
 * it; one that is unavailable, such as a button during a running action, is drawn but not
 * recorded. A row is a variant, and small helpers turn its type into texts and a button label, so
 * one list painter serves networks, Bluetooth devices, sound outputs and apps alike.
 */
#include "quick_controls/list_pages_painter.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/secret_buffer.hpp"
#include "quick_controls/panel_rows.hpp"

namespace vellora::quick_controls {
namespace {

using graphics::pack_rgba;
using graphics::PointF;
using graphics::RectF;
using quick_devices::BluetoothRow;
using quick_devices::OutputDevice;
using quick_devices::WifiNetwork;

// Sets the card's height, the loop's end and the point where the scroll thumb appears. The thumb's
// length in paint_list_page uses a literal 5 for the same count, so the two must change together.
constexpr std::size_t kVisibleRows = 5;
// Caps the masked text only: a password of 30 still shows 22 dots, while the revealed text is
// passed on whole.
constexpr std::size_t kMaxPasswordDots = 22;

// Joins a state and a strength, so "已保存" with 72 gives "已保存 · 信号 72%". snprintf cuts anything
// beyond the buffer instead of overrunning it, which matters if a much longer prefix is ever
// passed.
std::string signal_text(const char* prefix, std::uint32_t signal) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s · 信号 %u%%", prefix, static_cast<unsigned>(signal));
    return buf;
}

// All three facts must agree before a network counts as open; one that reports no cipher but has
// security enabled does not.
bool open_network(const WifiNetwork& n) noexcept {
    return n.auth_algorithm == quick_devices::kAuthOpen &&
           n.cipher_algorithm == quick_devices::kCipherNone && !n.security_enabled;
}

// What a row shows whatever its type. A set mark draws the tick, puts the status in the accent
// colour and shortens both text lines to make room for the tick.
struct RowTexts {
    std::string title;
    std::string status;
    bool mark = false;
};

RowTexts row_texts(const PanelRow& row) {
    if (const auto* n = std::get_if<WifiNetwork>(&row)) {
        return {n->name, wifi_row_status(*n), n->connected};
    }
    if (const auto* b = std::get_if<BluetoothRow>(&row)) {
        const char* status = b->connected ? "已连接" : (b->paired ? "已配对" : "可配对");
        return {b->name, status, b->connected};
    }
    if (const auto* o = std::get_if<OutputDevice>(&row)) {
        return {o->name, o->is_default ? "当前输出" : "可用", o->is_default};
    }
    // The last alternative is taken without a test, so a new row type needs its own branch above;
    // otherwise std::get throws here. An app without an image path gets an empty status line.
    const auto& app = std::get<appearance::App>(row);
    return {app.Name, app.ImagePath.value_or(std::string()), false};
}

// Wi-Fi rows fall through to the final label. The returned views point at string literals, so they
// stay valid after the row is gone.
std::string_view action_label(const PanelRow& row) {
    if (const auto* b = std::get_if<BluetoothRow>(&row)) {
        return b->paired ? "连接" : "配对";
    }
    if (std::holds_alternative<OutputDevice>(row)) {
        return "切换输出";
    }
    if (std::holds_alternative<appearance::App>(row)) {
        return "固定";
    }
    return "连接";
}

// Shown in clear the text is as secret as the password itself, so it is built in a buffer that
// wipes itself, never in a plain string.
SecretBuffer password_text(const QuickControlsPanel& panel) {
    const bool caret = panel.focus_held && panel.caret_visible;
    constexpr std::string_view kDot = "●";
    const std::size_t dots = std::min(panel.text.size(), kMaxPasswordDots);
    SecretBuffer out;
    // Reserves the final length up front so the appends need not grow the buffer midway. The dot
    // takes three bytes in UTF-8, so 12 hidden characters need 12 * 3 + 1 = 37, the last byte
    // being for the caret.
    out.reserve((panel.show_password ? panel.text.size() : dots * kDot.size()) + 1);
    if (panel.show_password) {
        out.append(panel.text.view());
    } else {
        for (std::size_t i = 0; i < dots; ++i) {
            out.append(kDot);
        }
    }
    if (caret) {
        out.append("|");
    }
    return out;
}

// w is the width of the action button to the right. With w = 74 the box ends at 242 and the button
// starts at 324 - 74 = 250, which leaves a gap of 8.
void paint_password_box(PanelPaint& p, float y, float w) {
    QuickControlsPanel& panel = p.panel();
    const float f = 316 - w;
    const RectF box{12, y, f, y + 34};
    const PanelHitRegion field = panel_region(PanelKind::PasswordField, 12, y, f, y + 34);
    const bool entry = panel.focus_held;
    const bool hov = p.hovered(field);
    if (entry) {
        p.fill(box, 9, p.accent(p.pick(16, 24)));
    } else {
        p.fill(box, 9, p.ink(hov ? p.pick(14, 20) : p.pick(8, 12)));
    }
    windowing::stroke_popup_rounded_rect(p.canvas(), p.space(), box, 9,
                                         entry ? p.accent(210) : p.ink(hov ? 34 : 20));
    const RectF text_box{22, y, f - 32, y + 34};
    // With the field focused but empty, the lone caret and the prompt take turns as the caret
    // blinks.
    if (!panel.text.empty() || (entry && panel.caret_visible)) {
        const SecretBuffer shown = password_text(panel);
        p.text(shown.view(), text_box, p.formats().body, p.primary());
    } else {
        p.text("输入 Wi-Fi 密码", text_box, p.formats().body, entry ? p.primary() : p.secondary());
    }
    // While an action runs the box stays visible, but neither the field nor the reveal button is
    // recorded, and the eye icon is left out.
    if (p.action_busy()) {
        return;
    }
    p.record(field);
    const RectF button{f - 30, y + 3, f - 4, y + 31};
    const PanelHitRegion reveal = panel_region(PanelKind::PasswordReveal, button.left, button.top,
                                               button.right, button.bottom);
    const bool reveal_hov = p.hovered(reveal);
    draw_hover_highlight(p, button, reveal_hov, p.pressed(reveal));
    draw_panel_icon(p.input().icons, panel.show_password ? PanelIcon::EyeOff : PanelIcon::Eye, p,
                    button.center(), 13, reveal_hov ? p.primary() : p.secondary());
    p.record(reveal);
}

// Needs at least one row, because with nothing selected the label comes from the first one;
// paint_list_page returns early on an empty list for this reason. The button then appears dimmed
// and is not recorded.
void paint_action_bar(PanelPaint& p, float y) {
    QuickControlsPanel& panel = p.panel();
    const QuickPage page = panel.page;
    const float w = page == QuickPage::Audio ? 84.0F : 74.0F;
    const PanelRow* selected = selected_row(panel);
    const PanelRow& target = selected != nullptr ? *selected : panel.rows.front();
    if (page == QuickPage::Wifi && selected != nullptr) {
        if (const auto* n = std::get_if<WifiNetwork>(selected)) {
            // Only a network that still needs a key gets the password box: a saved profile, an
            // open network or a live connection does without it.
            if (quick_devices::wifi_network_connectable(*n) && n->security_enabled &&
                n->profile_name.empty() && !n->connected) {
                paint_password_box(p, y, w);
            }
        }
    }
    const RectF button{324 - w, y, 324, y + 34};
    const PanelHitRegion action =
        panel_region(PanelKind::RowAction, button.left, button.top, button.right, button.bottom);
    const bool enabled = selected != nullptr && row_actionable(*selected) && !p.action_busy();
    if (enabled) {
        std::uint8_t alpha = 228;
        // Press is tested before hover, since the pointer is normally still over a button it holds
        // down and the hover shade would otherwise win.
        if (p.pressed(action)) {
            alpha = 195;
        } else if (p.hovered(action)) {
            alpha = 255;
        }
        p.fill(button, 9, p.accent(alpha));
        p.text(action_label(target), button, p.formats().button, pack_rgba(255, 255, 255));
        p.record(action);
    } else {
        p.fill(button, 9, p.ink(p.pick(12, 16)));
        windowing::stroke_popup_rounded_rect(p.canvas(), p.space(), button, 9, p.ink(16));
        p.text(action_label(target), button, p.formats().button, p.secondary());
    }
    // enabled implies a selection, so target is the chosen row here and not the first-row
    // fallback. The left side is free because the password box belongs to the Wi-Fi page alone.
    if (page == QuickPage::Background && enabled &&
        std::holds_alternative<appearance::App>(target)) {
        const RectF unpin{12, y, 92, y + 34};
        const PanelHitRegion region = panel_region(PanelKind::RowUnpin, 12, y, 92, y + 34);
        const bool hov = p.hovered(region);
        std::uint8_t alpha = p.pick(9, 13);
        if (p.pressed(region)) {
            alpha = p.pick(28, 36);
        } else if (hov) {
            alpha = p.pick(18, 24);
        }
        p.fill(unpin, 9, p.ink(alpha));
        windowing::stroke_popup_rounded_rect(p.canvas(), p.space(), unpin, 9, p.ink(hov ? 30 : 16));
        p.text("取消固定", unpin, p.formats().button, p.primary());
        p.record(region);
    }
}

// The format must take exactly one double: "%.2f×" with 1.5 gives "1.50×".
std::string number_text(const char* format, double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace

// The first match wins, so the order carries meaning. A connected network shows no strength, and a
// saved profile is reported before connectability is looked at, so it never gets the message that
// a Windows profile is needed. That message covers both networks that cannot be joined and key
// schemes that are not supported.
std::string wifi_row_status(const WifiNetwork& n) {
    if (n.connected) {
        return "已连接";
    }
    if (!n.profile_name.empty()) {
        return signal_text("已保存", n.signal_quality);
    }
    if (!n.connectable) {
        return "需要已有 Windows 网络配置";
    }
    if (open_network(n)) {
        return signal_text("开放网络", n.signal_quality);
    }
    if (key_scheme_supported(n)) {
        return signal_text("需要密码", n.signal_quality);
    }
    return "需要已有 Windows 网络配置";
}

void paint_radio_header(PanelPaint& p) {
    QuickControlsPanel& panel = p.panel();
    const bool wifi = panel.page == QuickPage::Wifi;
    const std::uint8_t radio = wifi ? panel.devices.wifi_radio : panel.devices.bluetooth_radio;
    const std::string subtitle =
        wifi ? wifi_status_text(panel.devices) : std::string(radio_state_text(radio));
    p.text(subtitle, RectF{46, 31, 236, 47}, p.formats().small, p.secondary());
    const std::uint32_t bit = wifi ? kWifiTileBit : kBluetoothTileBit;
    // The bit in the region tells the two radios apart, as both pages put the switch in the same
    // place. It also keys the knob's position, which falls back to 0 when the map has no entry.
    const PanelHitRegion region = panel_region(PanelKind::TileSwitch, 246, 13, 290, 41, bit);
    const auto knob = panel.knobs.find(bit);
    draw_panel_switch(p, 268, 27, radio, knob != panel.knobs.end() ? knob->second : 0.0F,
                      p.hovered(region), p.pressed(region));
    // An unknown radio state leaves no clear direction to switch to, so the switch is drawn but
    // not recorded.
    if (radio != kStateUnknown && !p.action_busy()) {
        p.record(region);
    }
}

void paint_list_page(PanelPaint& p) {
    QuickControlsPanel& panel = p.panel();
    const QuickPage page = panel.page;
    const bool radio_page = page == QuickPage::Wifi || page == QuickPage::Bluetooth;
    const float top = radio_page ? 54.0F : 44.0F;
    const std::size_t n = panel.rows.size();
    const std::size_t v = std::min(n, kVisibleRows);
    // Each row takes 48, plus 4 of padding above and below: three rows give 152, five or more give
    // 248. An empty list keeps a card of 54 for its message.
    const float card = n > 0 ? 48.0F * static_cast<float>(v) + 8 : 54.0F;
    p.fill(RectF{12, top, 324, top + card}, 13, p.ink(p.pick(6, 10)));
    p.outline(RectF{12.5F, top + 0.5F, 323.5F, top + card - 0.5F}, 12.5, p.ink(p.pick(11, 16)));
    // Rows end 6 earlier when the list scrolls, leaving a lane for the thumb at 318 to 321.
    const float x1 = n > kVisibleRows ? 314.0F : 320.0F;
    const std::size_t first = panel.list_scroll;
    // A scroll position at or past the end gives an empty range, so the loop never indexes beyond
    // the rows, for instance after the list has shrunk.
    const std::size_t end = first < n ? std::min(n, first + kVisibleRows) : first;
    for (std::size_t index = first; index < end; ++index) {
        const std::size_t j = index - first;
        const float y = top + 4 + 48.0F * static_cast<float>(j);
        const RectF rect{16, y + 2, x1, y + 46};
        // The region carries the position in the whole list, not on screen, so it compares
        // directly with panel.selected however far the list is scrolled.
        const PanelHitRegion region = panel_region(PanelKind::SelectRow, rect.left, rect.top,
                                                   rect.right, rect.bottom, 0, index);
        const bool selected = panel.selected && *panel.selected == index;
        if (selected) {
            p.fill(rect, 9, p.accent(p.pick(28, 42)));
            p.outline(RectF{16.5F, y + 2.5F, x1 - 0.5F, y + 45.5F}, 8.5,
                      p.accent(p.pick(120, 140)));
        } else if (p.pressed(region)) {
            p.fill(rect, 9, p.ink(p.pick(24, 32)));
        } else if (p.hovered(region)) {
            p.fill(rect, 9, p.ink(p.pick(13, 18)));
        }
        const RowTexts texts = row_texts(panel.rows[index]);
        const float right = texts.mark ? x1 - 30 : x1 - 10;
        p.text(texts.title, RectF{26, y + 6, right, y + 26}, p.formats().row, p.primary());
        p.text(texts.status, RectF{26, y + 25, right, y + 41}, p.formats().small,
               texts.mark ? p.accent() : p.secondary());
        if (texts.mark) {
            draw_panel_icon(p.input().icons, PanelIcon::Check, p, PointF{x1 - 16, y + 24}, 12,
                            p.accent());
        }
        // The last visible slot and the selected row get no divider below them; the selected row
        // has its own outline.
        if (j + 1 != v && !selected) {
            p.fill(RectF{26, y + 47.5F, x1 - 8, y + 48.25F}, 0, p.ink(p.pick(8, 10)));
        }
        p.record(region);
    }
    if (n > kVisibleRows) {
        const float track = card - 20;
        // With 10 rows the track is 248 - 20 = 228 and the thumb 5 * 228 / 10 = 114. Scrolled by 2
        // of 5 possible steps, it sits 0.4 * 114 = 45.6 below the track's top. The minimum of 24
        // takes over from 48 rows on.
        const float thumb = std::max(5 * track / static_cast<float>(n), 24.0F);
        // Signed, so a scroll past the end cannot wrap around.
        const auto scrollable = static_cast<long long>(n) - static_cast<long long>(kVisibleRows);
        const float f = static_cast<float>(static_cast<long long>(first)) /
                        static_cast<float>(std::max(scrollable, 1LL));
        const float thumb_top = top + 10 + (track - thumb) * std::min(f, 1.0F);
        p.fill(RectF{318, thumb_top, 321, thumb_top + thumb}, 1.5, p.ink(p.pick(42, 54)));
    }
    if (n == 0) {
        std::string_view line = "未找到可用项目";
        // A running action outranks the radio hints, so the search message shows even while the
        // radio is reported off.
        if (p.action_busy()) {
            line = "正在搜索…";
        } else if (page == QuickPage::Wifi && panel.devices.wifi_radio == kStateOff) {
            line = "开启 Wi-Fi 后可选择网络。";
        } else if (page == QuickPage::Bluetooth && panel.devices.bluetooth_radio == kStateOff) {
            line = "开启蓝牙后可选择设备。";
        }
        p.text(line, RectF{24, top + 10, 312, top + 44}, p.formats().body, p.secondary());
        return;
    }
    paint_action_bar(p, top + card + 10);
}

// Slider rows are 50 apart and each region covers only the track area: the first runs from 68 to
// 97, the second from 118 to 147. The region's index names the slider, which is how a drag is
// matched to its row.
Result<void> paint_dock_page(PanelPaint& p) {
    QuickControlsPanel& panel = p.panel();
    p.fill(RectF{12, 44, 324, 208}, 13, p.ink(p.pick(6, 10)));
    p.outline(RectF{12.5F, 44.5F, 323.5F, 207.5F}, 12.5, p.ink(p.pick(11, 16)));
    const appearance::Controls& c = panel.controls;
    struct SliderRow {
        std::string_view label;
        std::string value;
        float position;
    };
    const SliderRow rows[3] = {
        {"图标大小", number_text("%.0f px", c.iconSize), slider_fraction(c.iconSize, 16, 48)},
        {"悬停放大", number_text("%.2f×", c.hoverScale), slider_fraction(c.hoverScale, 1, 1.75)},
        {"底部留白", number_text("%.0f px", c.bottomGap), slider_fraction(c.bottomGap, 0, 48)},
    };
    for (std::uint64_t i = 0; i < 3; ++i) {
        const float y = 52 + 50 * static_cast<float>(i);
        const PanelHitRegion region =
            panel_region(PanelKind::DockControlSlider, 16, y + 16, 320, y + 45, 0, i);
        const bool dragged = panel.dragged && panel_target_eq(*panel.dragged, region);
        p.text(rows[i].label, RectF{24, y, 210, y + 20}, p.formats().body, p.primary());
        p.text(rows[i].value, RectF{215, y, 312, y + 20}, p.formats().value,
               dragged || p.hovered(region) ? p.primary() : p.secondary());
        // The dock sliders use emphasis slots 1 to 3, hence the shift by one. A failure ends the
        // page here, before this row's region and the restore button are recorded.
        VELLORA_TRY(draw_panel_slider(p, 24, 312, y + 31, rows[i].position,
                                      panel.slider_emphasis[i + 1], dragged, false));
        p.record(region);
    }
    const RectF button{238, 218, 324, 248};
    const PanelHitRegion restore = panel_region(PanelKind::RestoreDockDefaults, 238, 218, 324, 248);
    const bool hov = p.hovered(restore);
    std::uint8_t alpha = p.pick(9, 13);
    if (p.pressed(restore)) {
        alpha = p.pick(28, 36);
    } else if (hov) {
        alpha = p.pick(18, 24);
    }
    p.fill(button, 9, p.ink(alpha));
    p.outline(RectF{238.5F, 218.5F, 323.5F, 247.5F}, 8.5, p.ink(hov ? 32 : 16));
    p.text("恢复默认", button, p.formats().button, p.primary());
    p.record(restore);
    return ok_result();
}

}  // namespace vellora::quick_controls
