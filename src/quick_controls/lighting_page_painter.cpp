/*
 * Paints the lamp page and, in the same pass, records the hit regions that make its controls
 * clickable, so an element drawn without a record call is only a picture. paint_lighting_page
 * chooses between the login, list, no-lamp and lamp views, and paint_lamp goes on to the body of
 * the current tab. In the single-lamp view, colour, temperature and brightness are read through
 * the pending value, so a drag shows before the lamp answers, while the cards of the list draw
 * from controller snapshots. A failed page gradient is passed up as an error. lighting_overview
 * draws nothing and condenses the same state into plain data.
 */
#include "quick_controls/lighting_page_painter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "base/utf.hpp"
#include "graphics/pixel_image.hpp"
#include "lighting/controls/lamp_controller.hpp"
#include "lighting/recipes/recipe_math.hpp"
#include "lighting/recipes/recipe_runs.hpp"

namespace vellora::quick_controls {

using graphics::GradientStop;
using graphics::pack_rgba;
using graphics::PackedColor;
using graphics::PointF;
using graphics::RectF;

namespace {

// Shared by the lamp cards and the colour tab. Both spread the dots by dividing by 6, one less
// than the entry count, so a change in the number of swatches needs both formulas changed.
constexpr std::array<std::uint32_t, 7> kSwatches{0xFF726F, 0xFFB566, 0xFFE8A3, 0xA0E9BA,
                                                 0x7CB9FF, 0xBAA1FF, 0xF2A3D6};
// The editor spaces these by dividing by 7, one less than the entry count.
constexpr std::array<std::uint32_t, 8> kEditorPalette{0xFF726F, 0xFFB566, 0xFFE8A3, 0x9CE4BB,
                                                      0x7BA5FF, 0xB196EE, 0xF2A3D6, 0xFFFFFF};

// Takes 0xRRGGBB. The narrowing casts drop whatever lies above each byte, so 0xFFB566 becomes 255,
// 181, 102 and bits above the low 24 have no effect.
PackedColor rgb_color(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return pack_rgba(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                     static_cast<std::uint8_t>(rgb), alpha);
}

std::string hex_text(std::uint32_t rgb) {
    // Room for the hash sign, six digits and the terminator. The mask below keeps the number to
    // six digits, so a value with a filled top byte is not cut short in the middle of its colour.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return buffer;
}

// "#RRGGBB" or "RRGGBB"; anything else is not a colour.
std::optional<std::uint32_t> parse_hex(std::string_view text) {
    // Just one hash sign is removed. A second one stays in the text, where it fails either the
    // length test or the digit test.
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        // The length was checked to be six, so the result is at most 0xFFFFFF and the
        // multiplication cannot overflow.
        value = value * 16 + digit;
    }
    return value;
}

// A value that was not reported counts as not being a bool. Callers use this to decide whether a
// switch may be clicked, because toggling needs a known on or off reading.
bool value_is_bool(const lighting::LampState& lamp, std::string_view name) {
    const auto it = lamp.values.find(std::string(name));
    return it != lamp.values.end() && it->second.is_bool();
}
bool value_is_number(const lighting::LampState& lamp, std::string_view name) {
    const auto it = lamp.values.find(std::string(name));
    return it != lamp.values.end() && it->second.is_number();
}

// Subtracts the smaller from the larger, since a plain unsigned subtraction would wrap to a huge
// number and fail the tolerance tests that use this.
std::uint32_t distance(std::uint32_t a, std::uint32_t b) {
    return a > b ? a - b : b - a;
}

// The painter's view of the page, with the panel facts every view reads.
struct Page {
    PanelPaint& p;
    const LightingPage& page;
    bool busy;
    // True when no action is running and the lamp's values have been read. The value controls of
    // the single-lamp view record their regions under this flag; power, tabs and the back button
    // do not depend on it.
    bool interactive;

    PackedColor hover_fill() const { return p.ink(p.pick(20, 28)); }
    PackedColor chip(bool selected) const {
        return p.ink(selected ? p.pick(26, 34) : p.pick(10, 14));
    }
    PackedColor chip_border() const { return p.ink(p.pick(22, 24)); }
    PackedColor cell(bool selected) const {
        return p.ink(selected ? p.pick(24, 30) : p.pick(10, 13));
    }
    bool hovered(const PanelHitRegion& r) const { return p.hovered(r); }
    // Tests the region but fills the given rect, so the two may differ. Call it after the base
    // fill and before the label, or the hover ink is either covered by the base or laid over the
    // text.
    void hover_fill_if(const PanelHitRegion& r, const RectF& rect) {
        if (hovered(r)) {
            p.fill(rect, 8, hover_fill());
        }
    }
};

RectF rect_of(const PanelHitRegion& r) {
    return RectF{r.x0, r.y0, r.x1, r.y1};
}

// Records its region whatever the busy state is. A caller that wants the button disabled must not
// call this at all.
void draw_hover_button(Page& v, const RectF& rect, std::string_view text,
                       const PanelHitRegion& target) {
    v.hover_fill_if(target, rect);
    v.p.text(text, rect, v.p.formats().button, v.p.primary());
    v.p.record(target);
}

void draw_chip(Page& v, const RectF& rect, std::string_view text, const PanelHitRegion& target,
               bool selected, bool clickable) {
    if (selected) {
        v.p.fill(rect, 7, v.chip(true));
        // The outline runs half a unit inside the fill, so its corner radius is half a unit
        // smaller too: 7 becomes 6.5 and the two curves stay parallel.
        v.p.outline(RectF{rect.left + 0.5F, rect.top + 0.5F, rect.right - 0.5F, rect.bottom - 0.5F},
                    6.5, v.chip_border());
    } else {
        v.p.fill(rect, 7, v.chip(false));
    }
    // A chip that cannot be clicked keeps its selected look but gets a dimmed label, no hover fill
    // and no region, so a click there reaches nothing from this chip.
    if (!clickable) {
        v.p.text(text, rect, v.p.formats().button, v.p.secondary());
        return;
    }
    v.hover_fill_if(target, rect);
    v.p.text(text, rect, v.p.formats().button, v.p.primary());
    v.p.record(target);
}

// The index does three jobs: it is compared with the focus, selects the text and travels in the
// recorded region so that a click can move the focus. It must be below kEditorFieldCount, because
// the array access is unchecked.
void draw_editor_field(Page& v, const RecipeEditor& editor, std::size_t index, const RectF& rect,
                       std::string_view placeholder) {
    // An empty focus compares unequal to every index, so an editor without focus draws all its
    // fields in the plain style.
    const bool focused = editor.focus == index;
    v.p.fill(rect, 7, focused ? pack_rgba(74, 158, 255, 24) : v.chip(false));
    v.p.outline(RectF{rect.left + 0.5F, rect.top + 0.5F, rect.right - 0.5F, rect.bottom - 0.5F},
                6.5, focused ? pack_rgba(74, 158, 255, 175) : v.chip_border());
    const RectF inner{rect.left + 10, rect.top, rect.right - 8, rect.bottom};
    const std::u16string& text = editor.texts[index];
    if (text.empty()) {
        v.p.text(placeholder, inner, v.p.formats().body, v.p.secondary());
    } else {
        v.p.text(utf16_to_utf8_lossy(text), inner, v.p.formats().body, v.p.primary());
    }
    v.p.record(lighting_region(LightingTag::EditorField, rect.left, rect.top, rect.right,
                               rect.bottom, 0, index));
}

// --- QR login and no lamp ---

void paint_qr_login(Page& v) {
    PanelPaint& p = v.p;
    p.text("使用米家或小米账号扫描二维码", RectF{18, 44, 316, 69}, p.formats().body, p.primary());
    // Both a missing QR image and one whose bitmap is null end up as a null pointer here, and both
    // show the waiting text.
    const auto* image = v.page.qr_image ? v.page.qr_image->bitmap.get() : nullptr;
    if (image == nullptr) {
        p.text("正在获取二维码…", RectF{108, 140, 316, 169}, p.formats().body, p.secondary());
    } else {
        // The white plate is 184 units wide and the code 174, which leaves a light margin of 5 on
        // each side. Scanners need that margin, and on a dark panel nothing else would provide it.
        p.fill(RectF{72, 73, 256, 257}, 6, pack_rgba(255, 255, 255));
        p.canvas().draw_image(v.page.qr_image->bitmap,
                              p.space().to_pixels(RectF{77, 78, 251, 252}));
    }
    const PanelHitRegion cancel = lighting_region(LightingTag::CancelLogin, 123, 265, 205, 291);
    v.hover_fill_if(cancel, rect_of(cancel));
    p.text("取消", RectF{152, 265, 201, 291}, p.formats().body, p.primary());
    // Recorded whether or not the image has arrived, so a login can be cancelled while the code is
    // still being fetched.
    p.record(cancel);
}

void paint_no_lamp(Page& v) {
    const PanelHitRegion button = lighting_region(LightingTag::QrLogin, 106, 55, 222, 88);
    v.hover_fill_if(button, rect_of(button));
    // Returning before the record call keeps the button from being pressed again while an action
    // is running; only its label changes.
    if (v.busy) {
        v.p.text("正在读取…", rect_of(button), v.p.formats().button, v.p.primary());
        return;
    }
    v.p.text("连接米家", rect_of(button), v.p.formats().button, v.p.primary());
    v.p.record(button);
}

// --- Lamp list ---

std::string card_status(const lighting::ControllerSnapshot& snap) {
    // The order of the tests is the precedence: an error hides a pending change, and a pending
    // change hides the reading. A card with both an error and a pending change therefore shows the
    // error.
    if (snap.last_error) {
        return *snap.last_error;
    }
    if (snap.pending) {
        return std::string(kSyncingText);
    }
    if (!snap.ready) {
        return "正在读取…";
    }
    if (!snap.lamp) {
        return "已关闭";
    }
    // Only kPowerOn gives the on text; off and unknown share the other one.
    return lamp_power(*snap.lamp) == kPowerOn ? "已开启" : "已关闭";
}

void paint_card(Page& v, const ControllerEntry& entry, float x0, float y0, float x1) {
    PanelPaint& p = v.p;
    // Cards are 212 units tall and the list places its rows 222 apart, which leaves a gap of 10.
    // The two numbers have to change together.
    const float y1 = y0 + 212;
    // A hosted panel gets a white or near-black plate first, and the faint ink fill below is laid
    // over it. Reversing the two would hide the ink.
    if (is_hosted(p.panel().host)) {
        p.fill(RectF{x0, y0, x1, y1}, 13,
               p.light() ? pack_rgba(255, 255, 255) : pack_rgba(30, 30, 34));
    }
    const PackedColor border = p.ink(p.pick(11, 16));
    p.fill(RectF{x0, y0, x1, y1}, 13, p.ink(p.pick(6, 10)));
    p.outline(RectF{x0 + 0.5F, y0 + 0.5F, x1 - 0.5F, y1 - 0.5F}, 12.5, border);
    // An entry without a controller keeps its empty frame, so the cards after it do not move, but
    // it offers nothing to click.
    if (!entry.controller) {
        return;
    }
    // One snapshot serves the whole card, so title, status, switch and sliders describe the same
    // moment even if the controller changes during painting.
    const lighting::ControllerSnapshot snap = lighting::snapshot_lamp_controller(*entry.controller);
    // Goes into each region of the card in place of a row number, so a click still names the right
    // controller after the list scrolls or changes order.
    const std::uint64_t key = entry.controller->key;
    p.text(lamp_title(snap.lamp ? snap.lamp->device : entry.controller->device),
           RectF{x0 + 17, y0 + 6, x1 - 62, y0 + 31}, p.formats().tile, p.primary());
    p.text(card_status(snap), RectF{x0 + 17, y0 + 29, x1 - 47, y0 + 47}, p.formats().small,
           p.secondary());

    // Points into the snapshot above, which therefore has to stay alive until the card is
    // finished.
    const lighting::LampState* lamp = snap.lamp ? &*snap.lamp : nullptr;
    const std::uint8_t power = lamp ? lamp_power(*lamp) : kPowerUnknown;
    const PanelHitRegion power_region =
        lighting_region(LightingTag::RowPower, x1 - 55, y0 + 5, x1 - 2, y0 + 45, 0, key);
    draw_panel_switch(p, x1 - 35, y0 + 24, power, power == kPowerOn ? 1.0F : 0.0F,
                      p.hovered(power_region), p.pressed(power_region));
    // The switch is drawn in any state, but it can be pressed only once the controller is ready
    // and the lamp has a writable on property with a bool reading.
    if (lamp && snap.ready && writable_property(*lamp, "on") && value_is_bool(*lamp, "on")) {
        p.record(power_region);
    }
    if (!lamp) {
        return;
    }

    struct SliderRow {
        std::string_view property;
        std::string_view label;
        std::string_view unit;
        LightingTag tag;
        float y;
    };
    // The vertical positions are fixed. A lamp without one of these properties leaves that strip
    // empty and the other row stays where it is.
    const SliderRow rows[] = {
        {"brightness", "亮度", "%", LightingTag::RowBrightness, y0 + 53},
        {"color-temperature", "色温", " K", LightingTag::RowTemperature, y0 + 96},
    };
    for (const SliderRow& row : rows) {
        const lighting::Property* prop = writable_property(*lamp, row.property);
        if (prop == nullptr) {
            continue;
        }
        const auto value = lamp_value_u32(*lamp, row.property);
        p.text(row.label, RectF{x0 + 17, row.y, x1 - 101, row.y + 18}, p.formats().body,
               p.primary());
        p.text(value ? std::to_string(*value) + std::string(row.unit) : "—",
               RectF{x1 - 97, row.y, x1 - 17, row.y + 18}, p.formats().value, p.secondary());
        const PanelHitRegion region =
            lighting_region(row.tag, x0 + 11, row.y + 18, x1 - 11, row.y + 42, 0, key);
        // Without a reading the thumb rests at the low end, the text is a dash and no region is
        // recorded below, so a drag cannot start from a position the lamp never reported.
        const float fraction = value ? slider_fraction(*value, prop->minimum, prop->maximum) : 0;
        // Only the page's own gradients end a frame; a card's slider that fails is left out.
        (void)draw_panel_slider(p, x0 + 17, x1 - 17, row.y + 30, fraction, 0, p.pressed(region),
                                false);
        if (value && snap.ready) {
            p.record(region);
        }
    }

    if (writable_property(*lamp, "color") != nullptr) {
        p.text("彩光", RectF{x0 + 17, y0 + 145, x0 + 55, y0 + 167}, p.formats().body, p.primary());
        const auto color = lamp_value_u32(*lamp, "color");
        // A missing colour mode also compares unequal to 2, so the ring is hidden only when the
        // lamp reports exactly that mode.
        const bool ring = lamp_value_u32(*lamp, "current-color-mode") != 2U;
        for (std::size_t k = 0; k < kSwatches.size(); ++k) {
            // The first centre is 66 units from the left edge and the last always 24 from the
            // right one. On a card 326 wide the step is (326 - 90) / 6, about 39.3, and the last
            // dot sits at 302.
            const float cx = x0 + 66 + static_cast<float>(k) * (x1 - x0 - 90) / 6;
            p.circle(PointF{cx, y0 + 156}, 7, rgb_color(kSwatches[k]));
            // An exact match: a colour one step away from a swatch gets no ring, and neither does
            // a lamp that reported no colour.
            if (ring && color == kSwatches[k]) {
                p.canvas().stroke_ellipse(p.space().to_pixels(PointF{cx, y0 + 156}),
                                          p.space().length(9.5), p.space().length(9.5),
                                          p.space().length(1),
                                          graphics::color_from_packed(p.primary()));
            }
            if (snap.ready) {
                p.record(lighting_region(LightingTag::RowColor, cx - 10, y0 + 144, cx + 10,
                                         y0 + 169, kSwatches[k], key));
            }
        }
    } else if (writable_property(*lamp, "sensor") != nullptr) {
        // Uses the same strip as the colour dots, so a lamp with a writable colour shows those
        // instead. The recorded target covers the whole row and not just the switch at its end.
        p.text("入座感应", RectF{x0 + 17, y0 + 144, x1 - 71, y0 + 167}, p.formats().body,
               p.primary());
        const std::uint8_t sensing = lamp_seat_sensing(*lamp);
        const PanelHitRegion region = lighting_region(LightingTag::RowSeatSensing, x0 + 17,
                                                      y0 + 140, x1 - 11, y0 + 173, 0, key);
        draw_panel_switch(p, x1 - 35, y0 + 156, sensing, sensing == 1 ? 1.0F : 0.0F,
                          p.hovered(region), p.pressed(region));
        if (value_is_number(*lamp, "sensor")) {
            p.record(region);
        }
    }

    p.fill(RectF{x0 + 17, y1 - 35, x1 - 17, y1 - 34}, 0, border);
    p.text("更多调节", RectF{x0 + 17, y1 - 33, x1 - 37, y1 - 2}, p.formats().body, p.secondary());
    p.text("›", RectF{x1 - 37, y1 - 33, x1 - 17, y1 - 2}, p.formats().value, p.secondary());
    // Opening the detail view needs an idle panel and a settled controller. The other controls of
    // the card do not look at the panel's busy flag.
    if (!v.busy && snap.ready && !snap.pending) {
        p.record(lighting_region(LightingTag::RowOpen, x0 + 17, y1 - 33, x1, y1, 0, key));
    }
}

void paint_lamp_list(Page& v) {
    PanelPaint& p = v.p;
    const float width = static_cast<float>(p.panel().frame.width);
    const std::size_t columns = width >= 510 ? 2 : 1;
    const float margin = is_hosted(p.panel().host) ? 0.5F : 8.0F;
    const float gap = columns == 2 ? 10.0F : 0.0F;
    // For a hosted panel 510 wide this gives (510 - 1 - 10) / 2 = 249.5 for each of two cards, and
    // the second starts at 260. The lower bound of 1 keeps a very narrow panel from producing a
    // card of negative width.
    const float w = std::max((width - 2 * margin - gap) / static_cast<float>(columns), 1.0F);
    const auto& entries = v.page.controllers;
    // A scroll left past the end after the list shrank shows nothing rather than wrapping.
    const std::uint64_t skipped_rows = v.page.list_scroll;
    // The scroll is compared before it is cast and multiplied, so a huge value cannot overflow,
    // and the result never exceeds the entry count, which keeps the subtraction below from
    // wrapping. With five entries in two columns, scroll 2 starts at entry 4 and shows one card;
    // scroll 3 shows none.
    const std::size_t first = skipped_rows > entries.size() / columns
                                  ? entries.size()
                                  : static_cast<std::size_t>(skipped_rows) * columns;
    // At most two rows are painted, however many entries follow.
    const std::size_t shown = std::min(entries.size() - first, 2 * columns);
    for (std::size_t k = 0; k < shown; ++k) {
        const float c = static_cast<float>(k % columns);
        const float r = static_cast<float>(k / columns);
        const float x0 = margin + c * (w + 10);
        paint_card(v, entries[first + k], x0, 47 + 222 * r, x0 + w);
    }
}

// --- Lamp view ---

Result<void> paint_color_tab(Page& v, const lighting::LampState& lamp) {
    PanelPaint& p = v.p;
    if (writable_property(lamp, "color") == nullptr) {
        return ok_result();
    }
    // A pending colour wins over the lamp's own, and white stands in when neither exists.
    const std::uint32_t color =
        lamp_value_or_pending(v.page, "color").value_or(0xFFFFFF) & 0xFFFFFF;
    const Hsv hsv = rgb_to_hsv(color);
    // Greys and black carry no hue, so one computed from the colour would be lost as soon as the
    // knob reached the left or bottom edge. The remembered hue keeps the field and the bar thumb
    // where the user left them.
    const float hue = v.page.pending.hue_remembered ? v.page.pending.hue : hsv.hue;

    const RectF field{18, 158, 316, 284};
    const std::uint32_t pure = hue_to_rgb(hue);
    // The field is built from two layers: white to the pure hue from left to right, then clear to
    // black from top to bottom. The dark layer must come second, since the first is opaque and
    // would cover it.
    VELLORA_TRY(fill_gradient_rounded_rect(
        p, field,
        {GradientStop{0, 255, 255, 255, 255},
         GradientStop{1, static_cast<std::uint8_t>(pure >> 16),
                      static_cast<std::uint8_t>(pure >> 8), static_cast<std::uint8_t>(pure), 255}},
        false, 7));
    VELLORA_TRY(fill_gradient_rounded_rect(
        p, field, {GradientStop{0, 0, 0, 0, 0}, GradientStop{1, 0, 0, 0, 255}}, true, 7));
    // Saturation runs along the width of 298 and brightness up the height of 126. White lands at
    // 18, 158, pure red at 316, 158 and black at 18, 284. These numbers must match the field and
    // its slider region.
    const PointF knob{18 + 298 * hsv.saturation, 158 + 126 * (1 - hsv.value)};
    p.circle(knob, 5, pack_rgba(255, 255, 255));
    p.circle(knob, 3, rgb_color(color));

    VELLORA_TRY(
        fill_gradient_rounded_rect(p, RectF{25, 302, 309, 309}, hue_gradient_stops(), false, 3.5F));
    // The bar ends at hue 359, so that hue gives a fraction of exactly 1.
    draw_color_bar_thumb(p, 305.5F, hue / 359.0F);

    for (std::size_t k = 0; k < kSwatches.size(); ++k) {
        // Centres run from 39 to 295 in steps of about 42.7, so the regions, each 27 wide, never
        // overlap.
        const float cx = 39 + 256.0F * static_cast<float>(k) / 6;
        const PanelHitRegion region =
            lighting_region(LightingTag::Swatch, cx - 13.5F, 323, cx + 13.5F, 350, kSwatches[k]);
        v.hover_fill_if(region, rect_of(region));
        p.circle(PointF{cx, 336.5F}, 8.5, rgb_color(kSwatches[k]));
        if (v.interactive) {
            p.record(region);
        }
    }

    p.text("HEX", RectF{19, 360, 52, 386}, p.formats().small, p.secondary());
    const RectF box{48, 360, 316, 386};
    p.fill(box, 6, v.page.hex_active ? pack_rgba(112, 154, 214, 54) : pack_rgba(127, 127, 137, 30));
    p.outline(RectF{48.5F, 360.5F, 315.5F, 385.5F}, 6, pack_rgba(127, 127, 137, 50));
    p.circle(PointF{61.5F, 373}, 4.5, rgb_color(color));
    // While the field is being edited it shows the panel's typed text as it stands, even if
    // incomplete. The dot beside it keeps the current colour, so the two can differ until the text
    // is applied.
    const std::string shown =
        v.page.hex_active ? std::string(p.panel().text.view()) : hex_text(color);
    p.text(shown, RectF{76, 360, 306, 386}, p.formats().body, p.primary());

    if (v.interactive) {
        // All sliders share one tag and are told apart by the pending kind carried as the value.
        // The hue region is 26 units tall around a bar of 7, which makes the bar easier to grab.
        p.record(lighting_region(LightingTag::Slider, 18, 158, 316, 284, PendingValue::kColor));
        p.record(lighting_region(LightingTag::Slider, 18, 293, 316, 319, PendingValue::kHue));
        p.record(lighting_region(LightingTag::HexField, 48, 360, 316, 386));
    }
    return ok_result();
}

Result<void> paint_white_tab(Page& v, const lighting::LampState& lamp) {
    PanelPaint& p = v.p;
    const lighting::Property* prop = writable_property(lamp, "color-temperature");
    if (prop == nullptr) {
        return ok_result();
    }
    // With neither a pending nor a reported value, the lower limit is shown, which puts the thumb
    // at the warm end.
    const std::uint32_t value =
        lamp_value_or_pending(v.page, "color-temperature").value_or(prop->minimum);
    p.text("色温", RectF{18, 158, 316, 180}, p.formats().body, p.primary());
    p.text(std::to_string(value) + " K", RectF{264, 158, 316, 180}, p.formats().small,
           p.secondary());
    VELLORA_TRY(fill_gradient_rounded_rect(
        p, RectF{25, 189, 309, 195},
        {GradientStop{0, 255, 178, 88, 255}, GradientStop{0.5F, 255, 240, 213, 255},
         GradientStop{1, 196, 222, 255, 255}},
        false, 3));
    draw_color_bar_thumb(p, 192, slider_fraction(value, prop->minimum, prop->maximum));
    p.text("暖", RectF{18, 200, 38, 216}, p.formats().small, p.secondary());
    p.text("冷", RectF{301, 200, 316, 216}, p.formats().small, p.secondary());
    if (v.interactive) {
        p.record(
            lighting_region(LightingTag::Slider, 18, 180, 316, 202, PendingValue::kTemperature));
    }

    struct Preset {
        std::uint32_t kelvin;
        std::string_view label;
        std::uint32_t rgb;
    };
    constexpr Preset presets[] = {{2000, "烛光", 0xFFA64E}, {2700, "暖黄", 0xFFC980},
                                  {3300, "柔和", 0xFFE0AE}, {4000, "自然", 0xFFF2DB},
                                  {5000, "专注", 0xECF4FF}, {6500, "冷白", 0xC6E0FF}};
    // Counts the presets actually drawn, so the grid closes up when the lamp's range leaves some
    // out. With a range of 2700 to 6500 the first preset is dropped, 2700 takes the first cell and
    // 6500 the middle of the second row.
    std::size_t k = 0;
    for (const Preset& preset : presets) {
        if (preset.kelvin < prop->minimum || preset.kelvin > prop->maximum) {
            continue;
        }
        const float x0 = 18 + 101.33F * static_cast<float>(k % 3);
        const float y0 = 226 + 48 * static_cast<float>(k / 3);
        const float x1 = x0 + 95.33F;
        const PanelHitRegion region =
            lighting_region(LightingTag::TemperaturePreset, x0, y0, x1, y0 + 42, preset.kelvin);
        // The nearest two presets are 600 K apart, so a tolerance of 200 can light one cell at
        // most while still accepting a lamp that rounds its value.
        p.fill(rect_of(region), 8, v.cell(distance(preset.kelvin, value) <= 200));
        v.hover_fill_if(region, rect_of(region));
        p.fill(RectF{x0 + 10, y0 + 10, x0 + 18, y0 + 18}, 4, rgb_color(preset.rgb));
        p.text(preset.label, RectF{x0 + 23, y0 + 4, x1 - 4, y0 + 23}, p.formats().body,
               p.primary());
        p.text(std::to_string(preset.kelvin) + "K", RectF{x0 + 10, y0 + 22, x1 - 4, y0 + 38},
               p.formats().small, p.secondary());
        if (v.interactive) {
            p.record(region);
        }
        ++k;
    }

    // This row and the quick brightness buttons occupy the same area, so a lamp with a writable
    // sensor gets only this row and each path here returns early.
    if (writable_property(lamp, "sensor") != nullptr) {
        p.text("入座感应", RectF{26, 336, 211, 378}, p.formats().body, p.primary());
        const std::uint8_t sensing = lamp_seat_sensing(lamp);
        // With no known state there is nothing to reverse, so a text replaces the switch and no
        // region is recorded.
        if (sensing == kPowerUnknown) {
            p.text("暂未读到", RectF{252, 336, 316, 378}, p.formats().small, p.secondary());
            return ok_result();
        }
        // The region carries the state to request, the opposite of the reading: 0 when sensing is
        // on and 1 when it is off.
        const PanelHitRegion region = lighting_region(LightingTag::SeatSensing, 18, 336, 316, 378,
                                                      sensing == kPowerOn ? 0U : 1U);
        draw_panel_switch(p, 296, 357, sensing, sensing == kPowerOn ? 1.0F : 0.0F,
                          p.hovered(region), p.pressed(region));
        if (v.interactive) {
            p.record(region);
        }
        return ok_result();
    }
    p.text("快捷亮度", RectF{18, 326, 316, 344}, p.formats().small, p.secondary());
    const auto brightness = lamp_value_or_pending(v.page, "brightness");
    const bool brightness_writable = writable_property(lamp, "brightness") != nullptr;
    constexpr std::uint32_t percents[] = {20, 45, 75, 100};
    for (std::size_t i = 0; i < std::size(percents); ++i) {
        const float x0 = 18 + 76 * static_cast<float>(i);
        const PanelHitRegion region =
            lighting_region(LightingTag::BrightnessPreset, x0, 348, x0 + 70, 378, percents[i]);
        // Without a known brightness no cell is lit. The presets are at least 25 apart, so the
        // tolerance of 4 cannot light two; a reading of 78 lights the 75 cell.
        p.fill(rect_of(region), 8, v.cell(brightness && distance(*brightness, percents[i]) <= 4));
        v.hover_fill_if(region, rect_of(region));
        p.text(std::to_string(percents[i]) + "%", rect_of(region), p.formats().button, p.primary());
        if (v.interactive && brightness_writable) {
            p.record(region);
        }
    }
    return ok_result();
}

// A thin thumb beside a grid of `visible` cells out of `count`; the scroll is held inside the
// range so a list that shrank under it cannot push the thumb out of its track.
void draw_scroll_thumb(Page& v, std::size_t count, std::size_t visible, std::uint64_t scroll,
                       float top, float track, float area) {
    // Nothing is drawn when all cells fit. The test also guarantees that the range below is at
    // least 1, since it is used as a divisor.
    if (count <= visible) {
        return;
    }
    const std::size_t range = count - visible;
    // Callers pass the area as track times visible cells, so the thumb covers the visible share of
    // the track, with a minimum of 24. For 24 scenes it is 2496 / 24 = 104, half of the 208 track,
    // and a scroll of 6 out of 12 puts its top at 160 + 52 = 212.
    const float h = std::max(area / static_cast<float>(count), 24.0F);
    const float at = static_cast<float>(std::min<std::uint64_t>(scroll, range));
    const float t = top + std::max(track - h, 0.0F) * at / static_cast<float>(range);
    v.p.fill(RectF{313.5F, t, 316.5F, t + h}, 1.5, v.p.ink(58));
}

void paint_scenes_tab(Page& v, const lighting::LampState& lamp) {
    PanelPaint& p = v.p;
    const lighting::Property* prop = writable_property(lamp, "mode");
    if (prop == nullptr) {
        return;
    }
    const auto& scenes = prop->choices;
    const auto mode = lamp_value_u32(lamp, "mode");
    // The scroll counts scenes, not rows, and is limited to the list size before the cast. A
    // position past the end yields an empty grid, and the subtraction below cannot wrap.
    const std::size_t first =
        static_cast<std::size_t>(std::min<std::uint64_t>(v.page.recipe_scroll, scenes.size()));
    const std::size_t shown = std::min<std::size_t>(scenes.size() - first, 12);
    for (std::size_t j = 0; j < shown; ++j) {
        const lighting::Scene& scene = scenes[first + j];
        const float x0 = j % 2 == 0 ? 18 : 164;
        // Six rows at a pitch of 36 end at 369, which leaves the brightness row from 398 free.
        // More than twelve cells would run into it.
        const float y0 = 158 + 36 * static_cast<float>(j / 2);
        const PanelHitRegion region =
            lighting_region(LightingTag::ScenePick, x0, y0, x0 + 142, y0 + 31, scene.value);
        // A lamp that has not reported a mode matches no scene, so no cell is lit.
        p.fill(rect_of(region), 8, v.cell(mode == scene.value));
        v.hover_fill_if(region, rect_of(region));
        p.text(scene.name, RectF{x0 + 11, y0, x0 + 142, y0 + 31}, p.formats().body, p.primary());
        if (v.interactive) {
            p.record(region);
        }
    }
    draw_scroll_thumb(v, scenes.size(), 12, v.page.recipe_scroll, 160, 208, 2496);
}

PackedColor recipe_dot(const lighting::Recipe& recipe) {
    // White recipes are reduced to three tints by temperature: up to 2800 warm, up to 4200 neutral
    // and above that cool. A recipe of 4000 K therefore gets the neutral dot.
    if (recipe.white) {
        if (recipe.temperature <= 2800) {
            return pack_rgba(255, 198, 122);
        }
        return recipe.temperature <= 4200 ? pack_rgba(255, 240, 212) : pack_rgba(204, 228, 255);
    }
    // Only the first colour decides the dot. An empty list or text that is not a colour falls back
    // to white.
    const auto rgb = recipe.colors.empty() ? std::nullopt : parse_hex(recipe.colors.front());
    return rgb_color(rgb.value_or(0xFFFFFF));
}

void paint_recipes(Page& v, const lighting::LampState& lamp) {
    PanelPaint& p = v.p;
    if (!v.page.recipes) {
        return;
    }
    const auto& recipes = v.page.recipes->recipes;
    const std::optional<std::string> running = lighting::running_recipe_id(lamp.device.id);
    p.text("我的灯光", RectF{18, 155, 82, 181}, p.formats().small, p.secondary());
    draw_hover_button(v, RectF{269, 155, 316, 181}, "新建",
                      lighting_region(LightingTag::NewRecipe, 269, 155, 316, 181));
    // Right edge of the undo button. It takes the place of the stop button when no effect runs,
    // from 191 to 263, and otherwise moves left to 113 to 185.
    float undo_end = 263;
    if (running) {
        draw_hover_button(v, RectF{191, 155, 263, 181}, "停止灯效",
                          lighting_region(LightingTag::StopEffect, 191, 155, 263, 181));
        undo_end = 185;
    }
    if (v.page.recipes->last_deleted) {
        draw_hover_button(
            v, RectF{undo_end - 72, 155, undo_end, 181}, "撤销移除",
            lighting_region(LightingTag::UndoRecipes, undo_end - 72, 155, undo_end, 181));
    }

    // The scroll is spent on supported recipes only. If the lamp cannot show recipe 1, a scroll of
    // 2 passes over recipes 0 and 2 and starts at 3. Clamping first keeps the cast from cutting a
    // large value down to a small one.
    auto index = next_supported_recipe(
        recipes, lamp, 0,
        static_cast<std::size_t>(std::min<std::uint64_t>(v.page.recipe_scroll, recipes.size())));
    for (std::size_t j = 0; j < 8 && index; ++j) {
        const std::size_t i = *index;
        const lighting::Recipe& recipe = recipes[i];
        // Entries from index 16 on get edit and remove buttons, and their apply region and text
        // give up 20 units of width for them. The order of the list therefore matters here.
        const bool user = i >= 16;
        const float x0 = j % 2 == 0 ? 18 : 164;
        const float y0 = 188 + 48 * static_cast<float>(j / 2);
        const float r = x0 + (user ? 122 : 142);
        // Carries the index in the full list and not the position on screen, because unsupported
        // recipes are skipped and the two differ.
        const PanelHitRegion apply =
            lighting_region(LightingTag::ApplyRecipe, x0, y0, r, y0 + 43, 0, i);
        p.fill(RectF{x0, y0, x0 + 142, y0 + 43}, 8, v.cell(running && *running == recipe.id));
        if (v.hovered(apply)) {
            p.fill(RectF{x0, y0, x0 + 142, y0 + 43}, 8, v.hover_fill());
        }
        p.fill(RectF{x0 + 9, y0 + 8, x0 + 16, y0 + 15}, 3.5, recipe_dot(recipe));
        p.text(recipe.name, RectF{x0 + 21, y0 + 2, r, y0 + 21}, p.formats().body, p.primary());
        p.text(recipe_subtitle(recipe), RectF{x0 + 21, y0 + 21, r, y0 + 40}, p.formats().small,
               p.secondary());
        if (v.interactive) {
            p.record(apply);
        }
        if (user) {
            // Unlike applying, editing and removing stay clickable when the lamp has not been read
            // or an action is running.
            draw_hover_button(v, RectF{x0 + 120, y0 + 1, x0 + 142, y0 + 21}, "⋯",
                              lighting_region(LightingTag::EditRecipe, x0 + 120, y0 + 1, x0 + 142,
                                              y0 + 21, 0, i));
            draw_hover_button(v, RectF{x0 + 120, y0 + 21, x0 + 142, y0 + 43}, "×",
                              lighting_region(LightingTag::RemoveRecipe, x0 + 120, y0 + 21,
                                              x0 + 142, y0 + 43, 0, i));
        }
        // Resumes behind the recipe just drawn with nothing left to skip, so the scroll is applied
        // once. An empty result ends the loop before eight cells are filled.
        index = next_supported_recipe(recipes, lamp, i + 1, 0);
    }
    // Counts supported recipes so that the thumb uses the same unit as the scroll; the full list
    // size would leave it short of the end of its track.
    draw_scroll_thumb(v, supported_recipe_count(v.page), 8, v.page.recipe_scroll, 188, 178, 1424);
}

std::vector<std::uint32_t> parse_color_list(std::string_view text) {
    std::vector<std::uint32_t> colors;
    std::size_t at = 0;
    while (at < text.size()) {
        // Comma, space, semicolon and tab all separate. A comma followed by a space yields an
        // empty word, which parse_hex rejects, so "#FFB566, 9CE4BB" gives two colours. Half-typed
        // words drop out the same way, and the preview grows as each one is completed.
        const std::size_t end = text.find_first_of(", ;\t", at);
        const std::string_view word =
            text.substr(at, end == std::string_view::npos ? end : end - at);
        if (const auto rgb = parse_hex(word)) {
            colors.push_back(*rgb);
        }
        if (end == std::string_view::npos) {
            break;
        }
        at = end + 1;
    }
    return colors;
}

std::optional<std::uint32_t> parse_kelvin(std::string_view text) {
    std::uint32_t value = 0;
    bool any = false;
    for (const char c : text) {
        // The limit is tested before the next digit is added, so the largest result is 100000 * 10
        // + 9 and the arithmetic stays far from overflowing. Spaces, signs and units make the
        // whole text invalid.
        if (c < '0' || c > '9' || value > 100000) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        any = true;
    }
    // Tells empty text from a typed zero: the first gives no value, the second gives 0.
    return any ? std::optional(value) : std::nullopt;
}

void paint_editor(Page& v, const RecipeEditor& editor, const lighting::LampState& lamp) {
    PanelPaint& p = v.p;
    p.text(editor.target ? "编辑灯光预设" : "新建灯光预设", RectF{18, 154, 220, 180},
           p.formats().tile, p.primary());
    // Clickable only when the lamp's values have been read, because they are what it copies into
    // the editor.
    draw_chip(v, RectF{224, 154, 316, 180}, "采自当前灯",
              lighting_region(LightingTag::EditorFromLamp, 224, 154, 316, 180), false,
              v.interactive);
    p.text("预设名称", RectF{18, 183, 316, 196}, p.formats().small, p.secondary());
    // The literal field numbers here and below are the EditorField values, 0 for the name up to 5
    // for the minimum brightness, and must stay in step with that enum.
    draw_editor_field(v, editor, 0, RectF{18, 198, 316, 222}, "输入名称，如：深夜专注");

    const bool color = writable_property(lamp, "color") != nullptr;
    const lighting::Property* temperature = writable_property(lamp, "color-temperature");
    constexpr std::string_view effects[] = {"静态", "呼吸", "渐变", "循环", "烛火", "雷雨"};
    // A lamp without a writable colour is offered only the first two effects. The position in the
    // array is also the effect number stored in the recipe, so the order cannot be changed freely.
    const std::size_t effect_count = color ? std::size(effects) : 2;
    for (std::size_t e = 0; e < effect_count; ++e) {
        const float x0 = 18 + 101.33F * static_cast<float>(e % 3);
        const float y0 = e < 3 ? 230 : 258;
        draw_chip(v, RectF{x0, y0, x0 + 95.33F, y0 + 24}, effects[e],
                  lighting_region(LightingTag::EditorEffect, x0, y0, x0 + 95.33F, y0 + 24,
                                  static_cast<std::uint32_t>(e)),
                  editor.recipe.effect == e, true);
    }
    const std::uint8_t effect = editor.recipe.effect;
    if (color && temperature != nullptr) {
        // Only effects 0 and 1 let the user choose between colour and white. For the others the
        // chips still show the current choice but do not react.
        const bool switchable = effect <= 1;
        draw_chip(v, RectF{18, 290, 80, 314}, "彩光",
                  lighting_region(LightingTag::EditorWhite, 18, 290, 80, 314, 0),
                  !editor.recipe.white, switchable);
        draw_chip(v, RectF{86, 290, 148, 314}, "白光",
                  lighting_region(LightingTag::EditorWhite, 86, 290, 148, 314, 1),
                  editor.recipe.white, switchable);
    }

    if (editor.recipe.white) {
        constexpr std::uint32_t kelvins[] = {2200, 2700, 4000, 6500};
        std::vector<std::uint32_t> shown;
        for (const std::uint32_t k : kelvins) {
            // Without a temperature property there is no range to check against, so all four
            // values are offered.
            if (temperature == nullptr ||
                (k >= temperature->minimum && k <= temperature->maximum)) {
                shown.push_back(k);
            }
        }
        // At least 1, so that a lamp whose range excludes all four values does not cause a
        // division by zero. Four chips are (298 - 18) / 4 = 70 wide, three about 95.3.
        const float n = static_cast<float>(std::max<std::size_t>(shown.size(), 1));
        const float cw = (298 - 6 * (n - 1)) / n;
        // The highlight follows the text being edited and not the recipe's stored temperature, so
        // typing 2750 lights the 2700 chip at once. Text that does not parse lights none.
        const auto typed = parse_kelvin(utf16_to_utf8_lossy(editor.texts[2]));
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const float x0 = 18 + static_cast<float>(k) * (cw + 6);
            draw_chip(
                v, RectF{x0, 320, x0 + cw, 344}, std::to_string(shown[k]) + "K",
                lighting_region(LightingTag::EditorTemperature, x0, 320, x0 + cw, 344, shown[k]),
                typed && distance(*typed, shown[k]) <= 150, true);
        }
        draw_editor_field(v, editor, 2, RectF{18, 350, 316, 374}, "色温（K），如 2700");
    } else {
        // Preview dots are parsed from the field's current text. They run from right to left, the
        // first centred at 310 and the second at 294.
        const auto colors = parse_color_list(utf16_to_utf8_lossy(editor.texts[1]));
        for (std::size_t k = 0; k < colors.size(); ++k) {
            p.circle(PointF{310 - 16 * static_cast<float>(k), 302}, 6, rgb_color(colors[k]));
        }
        for (std::size_t k = 0; k < kEditorPalette.size(); ++k) {
            const float cx = 25.5F + 283.0F * static_cast<float>(k) / 7;
            const PanelHitRegion region = lighting_region(LightingTag::EditorColor, cx - 11, 321,
                                                          cx + 11, 343, kEditorPalette[k]);
            v.hover_fill_if(region, rect_of(region));
            p.circle(PointF{cx, 332}, 7.5, rgb_color(kEditorPalette[k]));
            p.record(region);
        }
        // Effects 2 and 3 use several colours, so their hint speaks of adding more, while the
        // others ask for one.
        draw_editor_field(v, editor, 1, RectF{18, 350, 316, 374},
                          effect == 2 || effect == 3 ? "点上方圆点追加多色，或输入 HEX"
                                                     : "点上方圆点选色，或输入 #FFB566");
    }

    struct NumberField {
        std::size_t field;
        std::string_view label;
    };
    // Brightness is always asked for, a period for each effect but 0, and a minimum brightness for
    // effect 1 alone. The fields share the row: one is 298 wide, two are 145 each and three are 94
    // each.
    std::vector<NumberField> numbers{{3, "亮度 (%)"}};
    if (effect != 0) {
        numbers.push_back({4, "周期 (秒)"});
    }
    if (effect == 1) {
        numbers.push_back({5, "最低亮 (%)"});
    }
    const float n = static_cast<float>(numbers.size());
    const float fw = (298 - 8 * (n - 1)) / n;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        const float x = 18 + static_cast<float>(k) * (fw + 8);
        p.text(numbers[k].label, RectF{x, 379, x + fw, 391}, p.formats().small, p.secondary());
        draw_editor_field(v, editor, numbers[k].field, RectF{x, 393, x + fw, 416}, "");
    }

    // The button row lies where the lamp view puts its brightness slider, which is why paint_lamp
    // leaves that slider out while the editor is open.
    draw_chip(v, RectF{18, 423, 90, 450}, "返回",
              lighting_region(LightingTag::EditorBack, 18, 423, 90, 450), false, true);
    draw_chip(v, RectF{164, 423, 236, 450}, "试用",
              lighting_region(LightingTag::EditorTry, 164, 423, 236, 450), false, v.interactive);
    // Saving, like going back, is possible at any time, whereas trying the recipe needs an
    // interactive page.
    const PanelHitRegion save = lighting_region(LightingTag::EditorSave, 244, 423, 316, 450);
    p.fill(rect_of(save), 8, pack_rgba(16, 185, 129, v.hovered(save) ? 235 : 195));
    p.text("保存", rect_of(save), p.formats().button, pack_rgba(255, 255, 255));
    p.record(save);
}

std::string lamp_status_line(const Page& v, const lighting::LampState& lamp) {
    const std::uint8_t request = v.p.panel().lamp_power_request;
    const auto& status = v.p.panel().status;
    // A request of 0 or 1 means a power switch is under way. A status text from the panel still
    // goes first, and the switching text is only the fallback.
    if (request <= kPowerOn) {
        return status ? *status : "正在切换…";
    }
    if (status) {
        return *status;
    }
    // Without a successful read the lamp's power is not worth showing, so the line tells only
    // whether a connection is being tried or the lamp is offline.
    if (!v.page.values_read) {
        return v.busy ? "正在连接" : std::string(kLampOfflineText);
    }
    return std::string(lamp_power(lamp) == kPowerOn ? "已开启" : "已关闭") + " · " +
           lamp_connection_label(lamp);
}

Result<void> paint_lamp(Page& v) {
    PanelPaint& p = v.p;
    const LightingPage& page = v.page;
    // Dereferenced without a test: paint_lighting_page calls this only after it has checked that a
    // lamp is present.
    const lighting::LampState& lamp = *page.lamp;
    const bool hosted = is_hosted(p.panel().host);
    const bool back_bar = page.detail;
    // The back bar is 28 units tall. On a hosted panel it spans 39 to 67, so name, switch and
    // status move down to clear it; otherwise it ends at 37, above the usual name position of 54.
    const float name_y = back_bar && hosted ? 69 : 54;
    const float switch_y = back_bar && hosted ? 82 : 75;
    const float status_y = back_bar && hosted ? 91 : 80;

    if (back_bar) {
        const float t = hosted ? 39 : 9;
        const PanelHitRegion back = lighting_region(LightingTag::BackToList, 18, t, 132, t + 28);
        p.fill(rect_of(back), 8, p.ink(p.pick(13, 20)));
        v.hover_fill_if(back, rect_of(back));
        p.text("←  返回灯具列表", rect_of(back), p.formats().button, p.primary());
        p.record(back);
    }
    p.text(lamp_title(lamp.device), RectF{18, name_y, 270, name_y + 24}, p.formats().tile,
           p.primary());

    const std::uint8_t request = p.panel().lamp_power_request;
    // A requested state is shown at once, so the switch moves on the click and not only after the
    // lamp confirms. Values above kPowerOn mean no request, and the summary's power is used.
    const std::uint8_t power = request <= kPowerOn ? request : lighting_summary(page).power;
    p.fill(RectF{19, status_y + 7, 23, status_y + 11}, 2,
           page.values_read && power == kPowerOn ? pack_rgba(165, 198, 170)
                                                 : pack_rgba(164, 163, 177, 180));
    p.text(lamp_status_line(v, lamp), RectF{28, status_y, 271, status_y + 18}, p.formats().small,
           p.secondary());

    const PanelHitRegion power_region =
        lighting_region(LightingTag::Power, 276, switch_y - 13, 316, switch_y + 13);
    draw_panel_switch(p, 296, switch_y, power, power == kPowerOn ? 1.0F : 0.0F,
                      p.hovered(power_region), p.pressed(power_region));
    // Needs a client to send through and a known bool reading, but not an idle panel, so the power
    // can be switched during other work.
    if (page.client && value_is_bool(lamp, "on") && writable_property(lamp, "on") != nullptr) {
        p.record(power_region);
    }
    // Offered only when the last attempt is over and left no values. It records the same tag as
    // the connect button of the empty page, so both lead to the same action.
    if (!v.busy && !page.values_read) {
        const PanelHitRegion again =
            lighting_region(LightingTag::QrLogin, 212, status_y, 272, status_y + 19);
        p.text("重新连接", rect_of(again), p.formats().body, p.secondary());
        p.record(again);
    }

    p.fill(RectF{18, 110, 316, 146}, 9,
           p.light() ? pack_rgba(245, 246, 248) : pack_rgba(22, 22, 26, 223));
    p.outline(RectF{18.5F, 110.5F, 315.5F, 145.5F}, 8.5,
              p.light() ? pack_rgba(74, 80, 94, 45) : pack_rgba(91, 91, 105, 91));
    constexpr std::string_view tab_names[] = {"彩光", "白光", "场景", "我的"};
    // Only the tabs this lamp can use are listed, and they share the width: four are (292 - 9) / 4
    // = 70.75 wide, three about 95.3. The region carries the tab's own number, since its place in
    // the row shifts when others are left out.
    std::vector<std::uint8_t> tabs;
    for (std::uint8_t tab = 0; tab < 4; ++tab) {
        if (tab_available(tab, lamp.properties)) {
            tabs.push_back(tab);
        }
    }
    const float n = static_cast<float>(std::max<std::size_t>(tabs.size(), 1));
    const float tw = (292 - 3 * (n - 1)) / n;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const float x0 = 21 + static_cast<float>(i) * (tw + 3);
        const PanelHitRegion region =
            lighting_region(LightingTag::Tab, x0, 113, x0 + tw, 143, tabs[i]);
        const bool current = page.tab == tabs[i];
        if (current || v.hovered(region)) {
            p.fill(rect_of(region), 8, v.hover_fill());
        }
        p.text(tab_names[tabs[i]], rect_of(region), p.formats().button,
               current ? p.primary() : p.secondary());
        p.record(region);
    }

    bool brightness_row = true;
    // The tab is a plain number, so a value outside the enum is possible; it draws no body and no
    // brightness row. A colour or white tab that the lamp does not support draws an empty body but
    // keeps the row.
    switch (page.tab) {
        case static_cast<std::uint8_t>(LightingTab::Color):
            VELLORA_TRY(paint_color_tab(v, lamp));
            break;
        case static_cast<std::uint8_t>(LightingTab::White):
            VELLORA_TRY(paint_white_tab(v, lamp));
            break;
        case static_cast<std::uint8_t>(LightingTab::Scenes):
            paint_scenes_tab(v, lamp);
            break;
        case static_cast<std::uint8_t>(LightingTab::Mine):
            if (page.editor) {
                paint_editor(v, *page.editor, lamp);
                brightness_row = false;
            } else {
                paint_recipes(v, lamp);
            }
            break;
        default:
            brightness_row = false;
            break;
    }

    const lighting::Property* brightness = writable_property(lamp, "brightness");
    if (!brightness_row || brightness == nullptr) {
        return ok_result();
    }
    const std::uint32_t value =
        lamp_value_or_pending(page, "brightness").value_or(brightness->minimum);
    p.text("亮度", RectF{18, 398, 316, 418}, p.formats().body, p.primary());
    p.text(std::to_string(value) + "%", RectF{284, 398, 316, 418}, p.formats().small,
           p.secondary());
    const PanelHitRegion region =
        lighting_region(LightingTag::Slider, 18, 422, 316, 446, PendingValue::kBrightness);
    // A slider's own brush failing is not one of the page's gradients: the row is skipped.
    (void)draw_panel_slider(p, 25, 309, 434,
                            slider_fraction(value, brightness->minimum, brightness->maximum), 0,
                            p.pressed(region), false);
    if (v.interactive) {
        p.record(region);
    }
    return ok_result();
}

}  // namespace

std::vector<GradientStop> hue_gradient_stops() {
    std::vector<GradientStop> stops;
    // Seven stops, 60 degrees apart. The modulo turns the last one, 360, back into 0, so the bar
    // ends in the same red it starts with.
    for (int i = 0; i <= 6; ++i) {
        const std::uint32_t rgb = hue_to_rgb(static_cast<float>((i * 60) % 360));
        auto channel = [](std::uint32_t byte) {
            const double share = static_cast<double>(byte & 0xFF) / 255.0;
            // Lightens each channel by mapping 0 to 255 onto 87 to 255: a zero byte gives 0.34 *
            // 255, rounded to 87. Pure red thus becomes 255, 87, 87. The field and the knob keep
            // the unsoftened colour.
            return static_cast<std::uint8_t>(std::lround((share * 0.66 + 0.34) * 255.0));
        };
        stops.push_back(GradientStop{static_cast<float>(i) / 6.0F, channel(rgb >> 16),
                                     channel(rgb >> 8), channel(rgb), 255});
    }
    return stops;
}

// Finds the first recipe at or after `from` that the lamp supports, once `skip` supported ones
// have been passed; unsupported ones do not use up the skip. With 0, 2 and 5 supported, from 0
// with skip 1 gives 2, and from 3 with skip 0 gives 5. Running off the end gives no index.
std::optional<std::size_t> next_supported_recipe(const std::vector<lighting::Recipe>& recipes,
                                                 const lighting::LampState& lamp, std::size_t from,
                                                 std::size_t skip) {
    for (std::size_t i = from; i < recipes.size(); ++i) {
        if (!lighting::lamp_supports_recipe(recipes[i], lamp)) {
            continue;
        }
        if (skip == 0) {
            return i;
        }
        --skip;
    }
    return std::nullopt;
}

// Two models have fixed titles that override the name stored for the device, so renaming such a
// lamp does not show here. All others keep their own name.
std::string lamp_title(const lighting::Device& device) {
    if (device.model == "xiaomi.light.bed3") {
        return "米家床头灯3";
    }
    if (device.model == "lymax.light.jfzndm") {
        return "LYMAX M6显示器挂灯";
    }
    return device.name;
}

// The order of the checks decides the view: a login in progress covers everything, then two or
// more devices show the list unless one is opened. A single device goes straight to its own view.
// The lamp test must stay ahead of paint_lamp, which relies on it.
Result<void> paint_lighting_page(PanelPaint& p) {
    const LightingPage& page = p.panel().lighting;
    const bool busy = p.action_busy();
    Page v{p, page, busy, !busy && page.values_read};
    if (page.login) {
        paint_qr_login(v);
        return ok_result();
    }
    if (page.devices.size() >= 2 && !page.detail) {
        paint_lamp_list(v);
        return ok_result();
    }
    if (!page.lamp) {
        paint_no_lamp(v);
        return ok_result();
    }
    return paint_lamp(v);
}

LightingOverview lighting_overview(const LightingPage& page) {
    LightingOverview overview;
    const LightingSummary summary = lighting_summary(page);
    overview.summary_text = summary.text;
    overview.summary_power = summary.power;
    // The same four conditions under which the lamp view makes its power switch clickable, so both
    // places offer switching for the same lamp state.
    overview.power_switchable = page.client && page.lamp && value_is_bool(*page.lamp, "on") &&
                                writable_property(*page.lamp, "on") != nullptr;
    overview.lamp_count = page.devices.size();
    const bool login = page.login.has_value();
    const bool list = page.devices.size() >= 2;
    // An open detail counts only while there is a list to return to and no login covers it.
    overview.detail_open = page.detail && list && !login;
    overview.list_view = !page.lamp || (!login && !page.detail && list);
    // Rows are built for exactly two devices. With any other number the list stays empty and the
    // caller has just the count and the summary.
    if (page.devices.size() != 2) {
        return overview;
    }
    for (const lighting::Device& device : page.devices) {
        OverviewLampRow row;
        // Matched by device id and not by position, so a row gets its own controller even if the
        // two lists differ in order. Entries with a null controller are passed over.
        const auto entry = std::find_if(
            page.controllers.begin(), page.controllers.end(), [&](const ControllerEntry& e) {
                return e.controller && e.controller->device.id == device.id;
            });
        if (entry != page.controllers.end()) {
            const lighting::ControllerSnapshot snap =
                lighting::snapshot_lamp_controller(*entry->controller);
            row.has_controller = true;
            row.title = lamp_title(device);
            row.state = snap.lamp ? lamp_power(*snap.lamp) : kStateUnknown;
            // Follows the same precedence as the cards: error, pending change, reading, then
            // loading. A lamp that is on shows its brightness in place of a plain on text.
            if (snap.last_error) {
                row.status = *snap.last_error;
            } else if (snap.pending) {
                row.status = std::string(kSyncingText);
            } else if (snap.ready) {
                const auto brightness =
                    snap.lamp ? lamp_value_u32(*snap.lamp, "brightness") : std::nullopt;
                row.status = row.state == kStateOn ? brightness_status_text(brightness.has_value(),
                                                                            brightness.value_or(0))
                                                   : "已关闭";
            } else {
                row.status = "正在读取…";
            }
            // The key is filled in only for a ready controller; until then it keeps its default
            // value.
            if (snap.ready) {
                row.power_key = entry->controller->key;
            }
        }
        // Added even when no controller was found, with default contents, so the rows always match
        // the devices in number and order.
        overview.lamp_rows.push_back(std::move(row));
    }
    return overview;
}

}  // namespace vellora::quick_controls
