/*
 * Turns pointer positions on the lighting page into lamp property values and sends them on while
 * the drag lasts. A drag is routed by the kind of region hit: lamp-view sliders store a pending
 * value and queue it for the shown lamp, while card sliders look up their own controller and queue
 * straight to it. Releasing a lamp-view slider commits the pending value, so the end call relies
 * on an earlier drag of the same slider. Missing lamps and properties that cannot be written end a
 * drag quietly.
 */
#include "quick_controls/lighting_drag.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "lighting/controls/lamp_controller.hpp"
#include "quick_controls/lighting_page_model.hpp"
#include "quick_controls/panel_painter.hpp"

namespace vellora::quick_controls {
namespace {

constexpr float kFieldLeft = 18;
constexpr float kFieldWidth = 298;
// The bars are inset by 7 on each side of the colour field: they run from 25 to 309, the field
// from 18 to 316.
constexpr float kBarLeft = 25;
constexpr float kBarWidth = 284;
constexpr float kFieldTop = 158;
constexpr float kFieldHeight = 126;
constexpr float kCardMarginPopup = 8;
constexpr float kCardMarginHosted = 0.5F;
constexpr float kCardGap = 10;

// The colour field and the hue bar edit the same property, so both map to one name.
std::optional<std::string_view> slider_property(std::uint32_t slider) noexcept {
    switch (slider) {
        case PendingValue::kColor:
        case PendingValue::kHue:
            return "color";
        case PendingValue::kTemperature:
            return "color-temperature";
        case PendingValue::kBrightness:
            return "brightness";
        default:
            return std::nullopt;
    }
}

float clamp01(float t) noexcept {
    // std::clamp would pass NaN through, and converting that to an integer later is undefined.
    if (std::isnan(t)) {
        return 0;
    }
    return std::clamp(t, 0.0F, 1.0F);
}

// A stepped value along the property's range; a step of 0 counts as 1.
std::uint32_t stepped_value(const lighting::Property& prop, float t) noexcept {
    const auto minimum = static_cast<double>(prop.minimum);
    const double span =
        prop.maximum > prop.minimum ? static_cast<double>(prop.maximum) - minimum : 0.0;
    const double step = prop.step == 0 ? 1.0 : static_cast<double>(prop.step);
    // From 2000 to 6500 in steps of 100, t = 0.5 gives 22.5 steps, rounded to 23, so the value is
    // 4300. The cap matters when the step does not divide the span: from 1 to 100 in steps of 10,
    // t = 1 rounds to an offset of 100, which is cut to 99.
    const double offset = std::min(std::round(span * t / step) * step, span);
    return static_cast<std::uint32_t>(minimum + offset);
}

std::uint32_t limited(const lighting::Property& prop, std::uint32_t value) noexcept {
    // std::clamp is undefined when the bounds are reversed, so such a range collapses to its
    // minimum.
    if (prop.maximum < prop.minimum) {
        return prop.minimum;
    }
    return std::clamp(value, prop.minimum, prop.maximum);
}

std::uint32_t starting_color(const LightingPage& page, const lighting::LampState& lamp) {
    // A pending colour wins over the lamp's reported one, so each move builds on the previous move
    // even if the lamp has not caught up.
    if (page.pending.kind == PendingValue::kColor || page.pending.kind == PendingValue::kHue) {
        return page.pending.value;
    }
    if (const auto color = lamp_value_u32(lamp, "color")) {
        return *color;
    }
    return 0xFFFFFF;
}

void drag_view_slider(QuickControlsPanel& panel, std::uint32_t slider, float x, float y) {
    const auto name = slider_property(slider);
    const auto lamp = shown_lamp(panel);
    if (!name || !lamp) {
        return;
    }
    const lighting::Property* prop = writable_property(*lamp, *name);
    if (prop == nullptr) {
        return;
    }
    LightingPage& page = panel.lighting;
    const float left = slider == PendingValue::kColor ? kFieldLeft : kBarLeft;
    const float width = slider == PendingValue::kColor ? kFieldWidth : kBarWidth;
    const float t = clamp01((x - left) / width);
    std::uint32_t value = 0;
    if (slider == PendingValue::kTemperature || slider == PendingValue::kBrightness) {
        value = stepped_value(*prop, t);
    } else {
        const Hsv start = rgb_to_hsv(starting_color(page, *lamp));
        if (slider == PendingValue::kHue) {
            // The bar stops at 359 because 360 would wrap to 0 and make both ends the same red.
            const float hue = std::round(t * 359.0F);
            page.pending.hue_remembered = true;
            page.pending.hue = hue;
            value = hsv_to_rgb(hue, start.saturation, start.value);
        } else {
            // Greys and black carry no hue in RGB, so the hue last set on the bar is used while
            // one is remembered; otherwise dragging through grey would lose it.
            const float hue = page.pending.hue_remembered ? page.pending.hue : start.hue;
            // Value falls from 1 at the field's top to 0 at its bottom: y = 221 is 63 of 126 down
            // and gives 0.5.
            const float v = clamp01(1.0F - (y - kFieldTop) / kFieldHeight);
            value = hsv_to_rgb(hue, t, v);
        }
    }
    value = limited(*prop, value);
    // The kind records which slider owns the pending value, and the end of the drag commits only
    // if it matches.
    page.pending.kind = static_cast<std::uint8_t>(slider);
    page.pending.value = value;
    queue_shown_lamp_change(panel, *name, value);
}

void drag_card_slider(QuickControlsPanel& panel, const PanelHitRegion& target, float x) {
    const bool brightness = target.kind == static_cast<std::uint32_t>(LightingTag::RowBrightness);
    const std::string_view name = brightness ? "brightness" : "color-temperature";
    const LightingPage& page = panel.lighting;
    const auto entry = std::find_if(page.controllers.begin(), page.controllers.end(),
                                    [&](const ControllerEntry& e) {
                                        return e.controller && e.controller->key == target.large;
                                    });
    if (entry == page.controllers.end()) {
        return;
    }
    // The property pointer found below points into this copy, so the snapshot has to live until
    // the value is computed.
    const lighting::ControllerSnapshot snapshot =
        lighting::snapshot_lamp_controller(*entry->controller);
    if (!snapshot.lamp) {
        return;
    }
    const lighting::Property* prop = writable_property(*snapshot.lamp, name);
    if (prop == nullptr) {
        return;
    }
    const auto index = static_cast<std::uint64_t>(entry - page.controllers.begin());
    const bool two_columns = panel.frame.width >= kWideLightingWidth;
    const std::uint64_t columns = two_columns ? 2 : 1;
    // The scroll position counts rows: in two columns index 5 is in row 2, which is hidden once
    // list_scroll reaches 3.
    if (index / columns < page.list_scroll) {
        return;  // the card is scrolled out of sight
    }
    const float margin = is_hosted(panel.host) ? kCardMarginHosted : kCardMarginPopup;
    const float gap = two_columns ? kCardGap : 0;
    const auto width = static_cast<float>(panel.frame.width);
    // With two columns, popup margins and a panel width of 626, each card is (626 - 16 - 10) / 2 =
    // 300 wide. The second starts at 318, and its slider runs from 335 to 601, 17 in from either
    // side.
    const float card = (width - 2 * margin - gap) / static_cast<float>(columns);
    const float card_x0 = margin + static_cast<float>(index % columns) * (card + kCardGap);
    const float t = clamp01((x - card_x0 - 17) / (card - 34));
    const std::uint32_t value = limited(*prop, stepped_value(*prop, t));
    // No pending value is stored for a card, so releasing it leaves nothing to commit.
    lighting::queue_lamp_change(
        *entry->controller,
        lighting::LampChange::value(brightness ? lighting::LampControl::Brightness
                                               : lighting::LampControl::ColorTemperature,
                                    value));
}

}  // namespace

// Picks two channels by the 60-degree sector of the hue, then lifts all three by the same amount.
// Hue 210, saturation 0.5 and value 0.8 give c = 0.4, x = 0.2 and m = 0.4 in sector 3, hence 102,
// 153, 204 or 0x6699CC.
std::uint32_t hsv_to_rgb(float hue, float saturation, float value) noexcept {
    float h = std::isnan(hue) ? 0.0F : std::fmod(hue, 360.0F);
    // fmod keeps the sign, so -30 has to be moved up to 330.
    if (h < 0) {
        h += 360.0F;
    }
    const float s = clamp01(saturation);
    const float v = clamp01(value);
    const float c = s * v;
    const float x = c * (1.0F - std::fabs(std::fmod(h / 60.0F, 2.0F) - 1.0F));
    float r = 0;
    float g = 0;
    float b = 0;
    switch (static_cast<int>(std::floor(h / 60.0F))) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            // Sector 5. A tiny negative hue can round up to exactly 360 and land here too; x is
            // then 0 and the result is still pure red at full saturation.
            r = c, b = x;
            break;
    }
    const float m = v - c;
    auto channel = [m](float part) {
        return static_cast<std::uint32_t>(
            std::clamp(std::round((part + m) * 255.0F), 0.0F, 255.0F));
    };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

void drag_lighting_slider(QuickControlsPanel& panel, const PanelHitRegion& target, float x,
                          float y) {
    // Only the lamp view needs y, for its two-dimensional colour field; card sliders move along x
    // alone.
    switch (static_cast<LightingTag>(target.kind)) {
        case LightingTag::Slider:
            drag_view_slider(panel, target.small, x, y);
            break;
        case LightingTag::RowBrightness:
        case LightingTag::RowTemperature:
            drag_card_slider(panel, target, x);
            break;
        default:
            break;
    }
}

void end_lighting_slider_drag(QuickControlsPanel& panel, const PanelHitRegion& target,
                              LightingActions& actions) {
    // Releasing a card slider, or a slider that does not own the pending value, commits nothing.
    if (target.kind != static_cast<std::uint32_t>(LightingTag::Slider) ||
        target.small != panel.lighting.pending.kind) {
        return;
    }
    const auto name = slider_property(target.small);
    if (!name) {
        return;
    }
    // The value comes from the last drag step, not from where the pointer was released, so the
    // lamp gets what the drag last set.
    change_lamp_property(panel, *name, json::Value::number_u64(panel.lighting.pending.value),
                         actions);
}

}  // namespace vellora::quick_controls
