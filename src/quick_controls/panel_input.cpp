/*
 * Turns pointer, wheel and character input into changes of the panel's state, calls on the host,
 * and a PanelResult that tells the caller what changed. Screen points become panel points and are
 * matched against the regions kept in the panel. A press records its region and may start a volume
 * or slider drag; moves feed that drag, and the release either finishes it or acts as a click when
 * it lands on the pressed target. Text entry shares one buffer and one focus flag across pages, so
 * it has to be ended before the page or selection changes. Most paths finish with a repaint, whose
 * failure replaces the result.
 */
#include "quick_controls/panel_input.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "base/utf.hpp"
#include "quick_controls/panel_layout.hpp"
#include "quick_controls/panel_rows.hpp"

namespace vellora::quick_controls {

namespace {

// Volume slider track: the thumb's x for a level v is v × width + left.
constexpr float kVolumeTrackLeft = 60;
// With these numbers a level of 0.5 puts the thumb at 0.5 × 188 + 60 = 154; moves run the same
// formula backwards, so press and drag must share both constants.
constexpr float kVolumeTrackWidth = 188;
// Dock sliders: thumb x = t × width + left.
constexpr float kDockTrackLeft = 24;
// A fraction of 0.5 puts the thumb at 0.5 × 288 + 24 = 168, and the drag inverts this with the
// same two constants.
constexpr float kDockTrackWidth = 288;
// A press this close to a thumb keeps its distance from the thumb's centre while dragging.
constexpr float kGrabReach = 10;
// The wheel delta of one full notch. Sliders divide by it as a double and keep partial notches;
// page scrolling divides as integers and drops them.
constexpr double kWheelNotch = 120;
// A volume step smaller than float resolution around 1 is no change.
constexpr float kVolumeEpsilon = 1.1920929e-7F;

// Both ends are inclusive and in the setting's own unit. Drag, wheel and thumb position all have
// to agree on them, or the thumb would not stay under the pointer.
struct DockRange {
    double lo;
    double hi;
};
constexpr DockRange kIconSize{16, 48};
constexpr DockRange kHoverScale{1, 1.75};
constexpr DockRange kBottomGap{0, 48};

// Control codes as they arrive in character input: Ctrl with a letter gives the letter's place in
// the alphabet, so Ctrl+U is 21 and Ctrl+V is 22.
enum class Char : char16_t {
    backspace = 8,
    enter = 13,
    ctrl_u = 21,
    ctrl_v = 22,
    escape = 27,
    del = 127,
};

bool kind_is(const PanelHitRegion& region, PanelKind kind) noexcept {
    return region.kind == static_cast<std::uint32_t>(kind);
}

// The lighting regions that start a drag on press. Other lighting regions wait for the release and
// go to the host as clicks.
bool lighting_drag_kind(const PanelHitRegion& region) noexcept {
    return region.kind == static_cast<std::uint32_t>(LightingTag::RowBrightness) ||
           region.kind == static_cast<std::uint32_t>(LightingTag::RowTemperature) ||
           region.kind == static_cast<std::uint32_t>(LightingTag::Slider);
}

PanelResult failed(const Error& error) {
    return panel_result::Failed{error.hresult()};
}

// Passes the result through only if the paint succeeds; otherwise the caller gets the paint error
// and the original result is dropped, though state changes already made stay.
PanelResult repainted(PanelInputHost& host, PanelResult result) {
    if (Result<void> painted = host.repaint(); !painted) {
        return failed(painted.error());
    }
    return result;
}

// A point outside the panel never reaches the hit test, so a release beyond the edge matches no
// region and cancels the click.
std::optional<PanelHitRegion> region_at(const QuickControlsPanel& panel, const PanelPoint& p) {
    if (!p.inside) {
        return std::nullopt;
    }
    return hit_test_regions(panel.regions, p.x, p.y);
}

PanelPoint point_of(const QuickControlsPanel& panel, const PanelInputHost& host,
                    PixelPoint screen) {
    return panel_point(panel, host.window_origin(), screen);
}

// A press at x on a thumb at `thumb` keeps its offset when it is close enough.
float grab_offset(float x, float thumb) noexcept {
    // Signed, so subtracting it from later pointer positions keeps the thumb where it was gripped.
    // With the thumb at 168, a press at 173 gives 5, while a press at 200 is out of reach and
    // gives 0, which makes the thumb jump to the pointer.
    const float offset = x - thumb;
    return std::fabs(offset) <= kGrabReach ? offset : 0.0F;
}

float dock_slider_fraction(const appearance::Controls& c, std::uint64_t slider) noexcept {
    switch (slider) {
        case 0:
            return slider_fraction(c.iconSize, kIconSize.lo, kIconSize.hi);
        case 1:
            return slider_fraction(c.hoverScale, kHoverScale.lo, kHoverScale.hi);
        // Every index other than 0 and 1 reads as the bottom gap here, whereas dragging and
        // wheeling ignore an index above 2.
        default:
            return slider_fraction(c.bottomGap, kBottomGap.lo, kBottomGap.hi);
    }
}

float clamp01(float t) noexcept {
    // NaN is tested first because std::clamp would hand it back unchanged; it becomes 0 so that no
    // NaN reaches a thumb position or a stored level.
    return std::isnan(t) ? 0.0F : std::clamp(t, 0.0F, 1.0F);
}

bool list_page(QuickPage page) noexcept {
    return page == QuickPage::Wifi || page == QuickPage::Bluetooth || page == QuickPage::Audio ||
           page == QuickPage::Background;
}

// Rows a list page shows at once; the rest scroll.
constexpr std::int64_t kVisibleRows = 5;

// Begins a new blink phase with the caret shown, so it stays visible right after a key press or a
// focus change instead of vanishing mid-blink.
void restart_caret(QuickControlsPanel& panel, const PanelInputHost& host) {
    panel.caret_phase = host.now();
    panel.caret_visible = true;
}

// Drops the last byte of the entry; the old block is wiped when the shorter copy replaces it.
void drop_last_byte(SecretBuffer& text) {
    // With no bytes, size() - 1 below would wrap round to a huge index.
    if (text.empty()) {
        return;
    }
    text.data()[text.size() - 1] = 0;
    SecretBuffer shorter(text.data(), text.size() - 1);
    text = std::move(shorter);
}

bool is_hex_digit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One printable ASCII character typed or pasted into the panel's own field.
void type_entry_char(QuickControlsPanel& panel, char c) {
    if (panel.page == QuickPage::Wifi) {
        if (panel.text.size() < kWifiPasswordMax) {
            panel.text.append(&c, 1);
        }
    } else if (panel.page == QuickPage::Lighting) {
        // The leading '#' counts towards the length limit and is taken only as the first
        // character. Letters outside the hex range are dropped silently, so a pasted string keeps
        // just its usable characters.
        const bool fits = panel.text.size() < kHexEntryMax;
        const bool takes = is_hex_digit(c) || (c == '#' && panel.text.empty());
        if (fits && takes) {
            panel.text.append(&c, 1);
        }
    }
}

void end_entry_wiped(QuickControlsPanel& panel, PanelInputHost& host) {
    end_text_entry(panel, host);
}

void paste_into_editor(PanelInputHost& host) {
    const SecretBuffer pasted = host.read_clipboard_text();
    const std::string_view text = pasted.view();
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        std::size_t len = 0;
        // A malformed byte is skipped alone, so decoding picks up again at the next valid sequence
        // instead of losing the rest of the paste.
        if (!decode_utf8_at(text, i, cp, len)) {
            ++i;
            continue;
        }
        i += len;
        // Control characters such as tabs and line breaks are left out, so pasted text cannot act
        // as editing keys.
        if (cp < 32) {
            continue;
        }
        // The editor takes UTF-16 units, so a code point above 0xFFFF goes in as a surrogate pair,
        // high half first. U+1F600 gives v = 0xF600, then 0xD800 + 0x3D = 0xD83D and 0xDC00 +
        // 0x200 = 0xDE00.
        if (cp > 0xFFFF) {
            const char32_t v = cp - 0x10000;
            host.editor_type_char(static_cast<char16_t>(0xD800 + (v >> 10)));
            host.editor_type_char(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            host.editor_type_char(static_cast<char16_t>(cp));
        }
    }
}

// Handles one unit for the panel's own field. Control codes are matched first and return; what is
// left is accepted only as printable ASCII, which is why one backspace can remove one byte and
// still remove a whole character.
void edit_entry(QuickControlsPanel& panel, PanelInputHost& host, char16_t unit) {
    switch (static_cast<Char>(unit)) {
        case Char::backspace:
            drop_last_byte(panel.text);
            return;
        case Char::enter:
            if (panel.page == QuickPage::Lighting) {
                // The colour is parsed into its own value before the entry ends, because ending it
                // clears the text. A bad entry stays in the field with a status message, ready to
                // be corrected.
                if (const auto rgb = parse_hex_color(panel.text.view())) {
                    end_text_entry(panel, host);
                    host.set_lamp_color(*rgb);
                } else {
                    panel.status = kHexEntryInvalid;
                }
            } else {
                host.start_device_action();
            }
            return;
        case Char::ctrl_u:
        case Char::del:
            panel.text.clear();
            return;
        case Char::ctrl_v: {
            const SecretBuffer pasted = host.read_clipboard_text();
            // Pasted bytes pass the same page and length checks as typed ones. Bytes above 126 are
            // dropped, so each byte of a multi-byte UTF-8 character disappears.
            for (const char c : pasted.view()) {
                if (c >= 32 && c <= 126) {
                    type_entry_char(panel, c);
                }
            }
            return;
        }
        case Char::escape:
            end_entry_wiped(panel, host);
            return;
    }
    if (unit >= 32 && unit <= 126) {
        type_entry_char(panel, static_cast<char>(unit));
    }
}

// Selects a row and starts whatever a click on it implies: nothing for an app, a switch for an
// audio output that is not the default, the password field for a network that needs one, and the
// device action on a double click for the rest. Clicks are ignored while an action is running, as
// is an index past the end of the rows.
PanelResult click_row(QuickControlsPanel& panel, PanelInputHost& host, std::uint64_t index) {
    if (panel.action.busy() || index >= panel.rows.size()) {
        return panel_result::None{};
    }
    const auto row = static_cast<std::size_t>(index);
    const Instant now = host.now();
    // The two clicks must hit the same row index within kDoubleClickTime. The stored click is
    // overwritten after the test, so this click becomes the reference for the next one.
    const bool double_click = panel.last_row_click && panel.last_row_click->row == row &&
                              now - panel.last_row_click->at <= kDoubleClickTime;
    panel.last_row_click = RowClick{row, now};
    // A half-typed password belongs to the row it was typed for, so moving to another row wipes
    // it. Clicking the same row again keeps it.
    if (panel.selected != row) {
        end_text_entry(panel, host);
    }
    panel.selected = row;
    if (Result<void> laid_out = host.relayout(); !laid_out) {
        return failed(laid_out.error());
    }
    const PanelRow& picked = panel.rows[row];
    if (std::holds_alternative<appearance::App>(picked)) {
        return panel_result::None{};
    }
    if (panel.page == QuickPage::Audio) {
        const auto* output = std::get_if<quick_devices::OutputDevice>(&picked);
        if (output != nullptr && !output->is_default) {
            host.start_device_action();
        }
        return panel_result::None{};
    }
    if (row_needs_password(panel)) {
        begin_text_entry(panel, host);
    } else if (double_click) {
        host.start_device_action();
    }
    return panel_result::None{};
}

PanelResult pin_selected(QuickControlsPanel& panel, PanelInputHost& host, bool pin) {
    const PanelRow* row = selected_row(panel);
    if (row == nullptr) {
        return panel_result::None{};
    }
    if (const auto* app = std::get_if<appearance::App>(row)) {
        return panel_result::PinApp{*app, pin};
    }
    // Rows that are not apps have nothing to unpin, so only the main action button reaches the
    // host from here.
    if (pin) {
        host.start_device_action();
    }
    return panel_result::None{};
}

PanelResult open_page(QuickControlsPanel& panel, PanelInputHost& host, std::uint32_t page) {
    // The number comes from a hit region, so it is checked against the last accepted page before
    // it is cast to the enum.
    if (page > static_cast<std::uint32_t>(QuickPage::Dock)) {
        return panel_result::None{};
    }
    // Entry ends while the old page is still current, then the page changes, and only after the
    // refresh is the layout rebuilt for the new page.
    end_text_entry(panel, host);
    host.leave_lighting_views();
    change_quick_page(panel, static_cast<QuickPage>(page));
    panel.hovered.reset();
    panel.status.reset();
    host.refresh();
    if (Result<void> laid_out = host.relayout(); !laid_out) {
        return failed(laid_out.error());
    }
    return panel_result::None{};
}

// A click: pressed and released on the same control.
PanelResult act_on(QuickControlsPanel& panel, PanelInputHost& host, const PanelHitRegion& region) {
    if (region.is_lighting()) {
        return host.lighting_click(region);
    }
    switch (static_cast<PanelKind>(region.kind)) {
        case PanelKind::OpenPage:
            return open_page(panel, host, region.small);
        case PanelKind::ToggleModule:
            // XOR flips just the module's own bits: with bits 0b0110 and small 0b0010 the mask
            // becomes 0b0100, and a second click restores it.
            panel.masks.bits ^= region.small;
            return panel_result::ModuleBits{panel.masks.bits};
        case PanelKind::TileSwitch:
            if (region.small == 1 || region.small == 2) {
                host.start_radio_toggle(region.small);
            }
            return panel_result::None{};
        case PanelKind::NightLightSwitch:
            if (!panel.action.busy() && panel.devices.night_light != kStateUnknown) {
                // The shown state flips at once, before the host has done the work, so the host is
                // given the earlier state. An unknown state has no opposite, and the click does
                // nothing.
                const std::uint8_t before = panel.devices.night_light;
                panel.devices.night_light = before == kStateOn ? kStateOff : kStateOn;
                host.start_night_light_toggle(before);
            }
            return panel_result::None{};
        case PanelKind::MuteButton:
            if (!panel.action.busy()) {
                // Unlike the night light, an unknown mute state still sends the toggle; only the
                // displayed flip is skipped.
                if (panel.devices.muted != kStateUnknown) {
                    panel.devices.muted = panel.devices.muted == kStateOn ? kStateOff : kStateOn;
                }
                host.start_mute_toggle();
            }
            return panel_result::None{};
        case PanelKind::RefreshButton:
            host.refresh();
            return panel_result::None{};
        case PanelKind::SelectRow:
            return click_row(panel, host, region.large);
        case PanelKind::RowAction:
            return pin_selected(panel, host, true);
        case PanelKind::RowUnpin:
            return pin_selected(panel, host, false);
        case PanelKind::PasswordField:
            begin_text_entry(panel, host);
            return panel_result::None{};
        case PanelKind::PasswordReveal:
            panel.show_password = !panel.show_password;
            restart_caret(panel, host);
            return panel_result::None{};
        case PanelKind::RestoreDockDefaults:
            panel.controls = appearance::default_appearance().controls();
            return panel_result::DockControls{panel.controls};
        // Sliders do their work on press and drag. A click gets here only when the press started
        // no drag, for example because the endpoint volume could not be held.
        case PanelKind::VolumeSlider:
        case PanelKind::DockControlSlider:
            break;
    }
    return panel_result::None{};
}

PanelResult press_volume(QuickControlsPanel& panel, PanelInputHost& host, const PanelPoint& p,
                         PixelPoint screen) {
    if (panel.devices.muted == kStateUnknown) {
        return repainted(host, panel_result::None{});
    }
    // A hold left from an earlier press is given back first, so that holds and releases stay
    // paired.
    if (panel.endpoint_volume_held) {
        host.release_endpoint_volume();
        panel.endpoint_volume_held = false;
    }
    if (!host.hold_endpoint_volume()) {
        return panel_result::None{};
    }
    const float thumb = clamp01(panel.devices.volume) * kVolumeTrackWidth + kVolumeTrackLeft;
    panel.endpoint_volume_held = true;
    panel.volume_grab = grab_offset(p.x, thumb);
    host.capture_mouse();
    // No grab offset means the press was away from the thumb, or exactly on its centre, so the
    // level follows the pointer at once. Otherwise the level stays put until the mouse moves.
    if (panel.volume_grab == 0.0F) {
        return on_quick_controls_mouse_move(panel, host, screen);
    }
    return repainted(host, panel_result::None{});
}

PanelResult press_slider(QuickControlsPanel& panel, PanelInputHost& host,
                         const PanelHitRegion& region, const PanelPoint& p, PixelPoint screen) {
    end_text_entry(panel, host);
    panel.slider_grab = 0;
    // Only Dock sliders compute a grab offset here; lighting drags keep 0 and therefore send their
    // first position to the host immediately.
    if (kind_is(region, PanelKind::DockControlSlider)) {
        const float thumb =
            dock_slider_fraction(panel.controls, region.large) * kDockTrackWidth + kDockTrackLeft;
        panel.slider_grab = grab_offset(p.x, thumb);
    }
    panel.dragged = region;
    host.capture_mouse();
    if (panel.slider_grab == 0.0F) {
        return on_quick_controls_mouse_move(panel, host, screen);
    }
    return repainted(host, panel_result::None{});
}

PanelResult drag_dock_slider(QuickControlsPanel& panel, PanelInputHost& host, std::uint64_t slider,
                             float x) {
    // Inverts the thumb formula. With a grab of 5 and the pointer at 180, t = (180 - 5 - 24) / 288
    // ≈ 0.524, which gives an icon size of 16 + 32 × 0.524 ≈ 32.8, rounded to 33.
    const float t = clamp01((x - panel.slider_grab - kDockTrackLeft) / kDockTrackWidth);
    appearance::Controls next = panel.controls;
    switch (slider) {
        case 0:
            next.iconSize = std::round(kIconSize.lo + (kIconSize.hi - kIconSize.lo) * t);
            break;
        case 1:
            // Works in hundredths so that the scale lands on two decimals: t = 0.5 gives 137.5,
            // rounded to 138, hence 1.38. The 75 is the width of the 1 to 1.75 range in
            // hundredths.
            next.hoverScale = std::round(100.0 + 75.0 * t) / 100.0;
            break;
        case 2:
            next.bottomGap = std::round(kBottomGap.hi * t);
            break;
        default:
            return panel_result::None{};
    }
    // Rounding maps many pointer positions to the same value, and those moves cost neither a
    // repaint nor a report to the caller.
    if (next == panel.controls) {
        return panel_result::None{};
    }
    panel.controls = next;
    return repainted(host, panel_result::DockControls{panel.controls});
}

// The drag state is cleared before capture is released and the panel painted, so that paint
// already shows the panel without a drag.
void end_drag(QuickControlsPanel& panel, PanelInputHost& host) {
    panel.dragged.reset();
    panel.slider_grab = 0;
    host.release_capture();
    (void)host.repaint();  // the release's own result matters more than a failed paint
}

// The wheel over a Dock slider: each notch one step, within the slider's range.
appearance::Controls wheel_dock_slider(appearance::Controls c, std::uint64_t slider,
                                       double notches) {
    switch (slider) {
        case 0:
            c.iconSize =
                std::clamp(std::round(c.iconSize + 2 * notches), kIconSize.lo, kIconSize.hi);
            break;
        case 1:
            // Rounded and clamped in hundredths, then scaled back: 1.25 with one notch up gives
            // 130 and so 1.3, while 1.74 gives 179, which is clamped to 175 and so 1.75.
            c.hoverScale =
                std::clamp(std::round((c.hoverScale + 0.05 * notches) * 100), 100.0, 175.0) / 100.0;
            break;
        case 2:
            c.bottomGap =
                std::clamp(std::round(c.bottomGap + 2 * notches), kBottomGap.lo, kBottomGap.hi);
            break;
        default:
            break;
    }
    return c;
}

}  // namespace

// Converts physical screen pixels to the panel's unscaled coordinates. At scale 1.5 with the
// window at x = 100, screen x = 400 becomes 200. A scale that is zero or negative counts as 1,
// which also avoids dividing by zero.
PanelPoint panel_point(const QuickControlsPanel& panel, PixelPoint window_origin,
                       PixelPoint screen) noexcept {
    const double scale = panel.frame.scale > 0 ? panel.frame.scale : 1.0;
    const bool hosted = is_hosted(panel.host);
    const double top = hosted ? kHostedTitleStrip : 0.0;
    const double x = (static_cast<double>(screen.x) - window_origin.x) / scale;
    // A hosted panel's window starts below the title strip, while regions are laid out from the
    // panel's own top. The strip's height is added back, and y values above it count as outside.
    const double y = (static_cast<double>(screen.y) - window_origin.y) / scale + top;
    PanelPoint p{static_cast<float>(x), static_cast<float>(y), false};
    p.inside = x >= 0 && x < panel.frame.width && y >= top && y < panel.frame.height;
    return p;
}

// Accepts exactly six hex digits of either case after any number of leading '#' signs, and returns
// nothing for other input. The first digit ends up in the highest bits: "#1A2b3C" gives 0x1A2B3C.
std::optional<std::uint32_t> parse_hex_color(std::string_view text) noexcept {
    while (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        if (!is_hex_digit(c)) {
            return std::nullopt;
        }
        // The comparisons rely on ASCII order, digits before capitals before small letters, and on
        // the digit check above. 'B' gives 66 - 65 + 10 = 11.
        const std::uint32_t digit = c <= '9'   ? static_cast<std::uint32_t>(c - '0')
                                    : c <= 'F' ? static_cast<std::uint32_t>(c - 'A' + 10)
                                               : static_cast<std::uint32_t>(c - 'a' + 10);
        value = (value << 4) | digit;
    }
    return value;
}

// May be called again during an entry: the caret restarts, but focus is taken only once, so the
// window to return to is not overwritten. Text already typed is kept.
void begin_text_entry(QuickControlsPanel& panel, PanelInputHost& host) {
    restart_caret(panel, host);
    if (!panel.focus_held) {
        panel.focus_return_window = host.take_focus();
        panel.focus_held = true;
    }
}

void end_text_entry(QuickControlsPanel& panel, PanelInputHost& host) {
    panel.text.clear();
    panel.show_password = false;
    host.clear_editor_focus();
    if (panel.focus_held) {
        // The flag drops before the host is called, so a nested or repeated call finds no focus
        // left to return.
        panel.focus_held = false;
        host.return_focus(std::exchange(panel.focus_return_window, 0));
    }
}

SecretBuffer hand_over_password(QuickControlsPanel& panel, PanelInputHost& host) {
    // The text is moved out before the entry ends, because ending it clears the panel's buffer and
    // would take the password with it. The caller owns the returned buffer.
    SecretBuffer password = std::move(panel.text);
    panel.text = SecretBuffer{};
    end_text_entry(panel, host);
    return password;
}

// Builds the field's text as UTF-16 units in a wiping buffer. While masked, it holds one mask
// character per typed byte up to kMaskedPasswordMax, so a longer password shows no further growth.
SecretBuffer password_field_units(const QuickControlsPanel& panel) {
    SecretBuffer units;
    const std::string_view typed = panel.text.view();
    const std::size_t shown =
        panel.show_password ? typed.size() : std::min(typed.size(), kMaskedPasswordMax);
    units.reserve(shown * sizeof(char16_t));
    for (std::size_t i = 0; i < shown; ++i) {
        // Entry takes only ASCII, so one byte is one unit. The step through unsigned char keeps a
        // byte from being sign-extended.
        const char16_t unit = panel.show_password
                                  ? static_cast<char16_t>(static_cast<unsigned char>(typed[i]))
                                  : kPasswordMask;
        units.append(&unit, sizeof unit);
    }
    return units;
}

void set_panel_volume(QuickControlsPanel& panel, PanelInputHost& host, float level) {
    if (panel.devices.muted == kStateUnknown) {
        return;
    }
    level = clamp01(level);
    if (std::fabs(level - panel.devices.volume) < kVolumeEpsilon) {
        return;
    }
    // The panel's level follows only a write that succeeded; after a failed one the slider keeps
    // showing the previous level.
    if (!host.write_volume(level)) {
        return;
    }
    panel.devices.volume = level;
    panel.volume_touched = true;
    (void)host.repaint();
}

PanelResult on_quick_controls_button_down(QuickControlsPanel& panel, PanelInputHost& host,
                                          PixelPoint screen) {
    const PanelPoint p = point_of(panel, host, screen);
    const std::optional<PanelHitRegion> region = region_at(panel, p);
    if (!region) {
        panel.pressed.reset();
        panel.hovered.reset();
        return panel_result::None{};
    }
    // Remembered for the release, which counts as a click only if it hits the same target.
    // Pressing empty space clears it instead.
    panel.pressed = region;
    panel.hovered = region;
    if (kind_is(*region, PanelKind::VolumeSlider)) {
        return press_volume(panel, host, p, screen);
    }
    if (kind_is(*region, PanelKind::DockControlSlider) ||
        (region->is_lighting() && lighting_drag_kind(*region))) {
        return press_slider(panel, host, *region, p, screen);
    }
    return repainted(host, panel_result::None{});
}

PanelResult on_quick_controls_mouse_move(QuickControlsPanel& panel, PanelInputHost& host,
                                         PixelPoint screen) {
    const PanelPoint p = point_of(panel, host, screen);
    if (panel.endpoint_volume_held) {
        // Rounds to whole percent: with no grab offset, x = 173 gives 113 / 188 ≈ 0.601 and so
        // 0.60. Positions beyond the track are clamped in set_panel_volume.
        const float level =
            std::round((p.x - panel.volume_grab - kVolumeTrackLeft) / kVolumeTrackWidth * 100.0F) /
            100.0F;
        set_panel_volume(panel, host, level);
        return panel_result::None{};
    }
    if (!panel.dragged) {
        return panel_result::None{};
    }
    // Copied, so the region stays valid whatever the host call does to the panel's drag state.
    const PanelHitRegion dragged = *panel.dragged;
    if (kind_is(dragged, PanelKind::DockControlSlider)) {
        return drag_dock_slider(panel, host, dragged.large, p.x);
    }
    host.lighting_drag(dragged, p.x, p.y);
    return repainted(host, panel_result::None{});
}

PanelResult on_quick_controls_click(QuickControlsPanel& panel, PanelInputHost& host,
                                    PixelPoint screen) {
    if (panel.endpoint_volume_held) {
        // The release position is applied as a last move while the endpoint is still held; only
        // then are the hold and the mouse capture given up.
        PanelResult result = on_quick_controls_mouse_move(panel, host, screen);
        host.release_endpoint_volume();
        panel.endpoint_volume_held = false;
        panel.volume_grab = 0;
        panel.pressed.reset();
        host.release_capture();
        (void)host.repaint();
        return result;
    }
    // Taken out and cleared in one step, so an old press cannot pair with a later release.
    const std::optional<PanelHitRegion> pressed = std::exchange(panel.pressed, std::nullopt);
    if (panel.dragged) {
        const PanelHitRegion dragged = *panel.dragged;
        PanelResult result = on_quick_controls_mouse_move(panel, host, screen);
        if (!kind_is(dragged, PanelKind::DockControlSlider)) {
            // The lamp keeps the value it was dragged to even when the last paint failed.
            host.lighting_drag_end(dragged);
        } else if (!std::holds_alternative<panel_result::Failed>(result)) {
            // The last move often changes nothing and returns None, so the final controls are
            // reported here explicitly. A failure is kept as it is.
            result = panel_result::DockControls{panel.controls};
        }
        // A failed paint still ends the drag: the pointer is up either way.
        end_drag(panel, host);
        return result;
    }
    const std::optional<PanelHitRegion> released = region_at(panel, point_of(panel, host, screen));
    if (!pressed || !released || !panel_target_eq(*pressed, *released)) {
        return repainted(host, panel_result::None{});
    }
    PanelResult result = act_on(panel, host, *released);
    // After a failure no repaint is tried, so the first error is the one the caller sees.
    if (std::holds_alternative<panel_result::Failed>(result)) {
        return result;
    }
    return repainted(host, std::move(result));
}

Result<void> update_quick_controls_hover(QuickControlsPanel& panel, PanelInputHost& host,
                                         PixelPoint screen) {
    // During a drag the highlight stays on the dragged control, even when the pointer passes over
    // others.
    if (panel.endpoint_volume_held || panel.dragged) {
        return ok_result();
    }
    const std::optional<PanelHitRegion> region = region_at(panel, point_of(panel, host, screen));
    if (region) {
        // Only a change of target is worth a paint; moving within one control costs nothing.
        if (panel.hovered && panel_target_eq(*panel.hovered, *region)) {
            return ok_result();
        }
        panel.hovered = region;
        return host.repaint();
    }
    if (!panel.hovered) {
        return ok_result();
    }
    panel.hovered.reset();
    return host.repaint();
}

PanelResult on_quick_controls_wheel(QuickControlsPanel& panel, PanelInputHost& host,
                                    PixelPoint screen, std::int32_t delta) {
    const double notches = static_cast<double>(delta) / kWheelNotch;
    const std::optional<PanelHitRegion> region = region_at(panel, point_of(panel, host, screen));
    if (region && !panel.endpoint_volume_held &&
        (kind_is(*region, PanelKind::VolumeSlider) || kind_is(*region, PanelKind::MuteButton))) {
        // One notch is two percentage points, so 0.50 becomes 0.52 and half a notch gives 0.51.
        // Running past either end is clamped in set_panel_volume.
        set_panel_volume(panel, host, panel.devices.volume + static_cast<float>(0.02 * notches));
        return panel_result::None{};
    }
    if (region && !panel.dragged && kind_is(*region, PanelKind::DockControlSlider)) {
        panel.controls = wheel_dock_slider(panel.controls, region->large, notches);
        return repainted(host, panel_result::DockControls{panel.controls});
    }
    const std::int32_t whole = delta / static_cast<std::int32_t>(kWheelNotch);
    if (list_page(panel.page)) {
        // Rows past the fifth are reached by scrolling the list; up (positive) goes back.
        const auto rows = static_cast<std::int64_t>(panel.rows.size());
        const std::int64_t last_first = std::max<std::int64_t>(rows - kVisibleRows, 0);
        // A stored offset can exceed the limit once the list has shrunk, so it is clamped before
        // the step. With 8 rows the last offset is 3; a stored 6 counts as 3, and one notch up
        // then leads to 2.
        const auto current = static_cast<std::int64_t>(
            std::min<std::size_t>(panel.list_scroll, static_cast<std::size_t>(last_first)));
        const std::int64_t next = std::clamp<std::int64_t>(current - whole, 0, last_first);
        // Compared with the stored offset, not the clamped one, so an outdated offset is corrected
        // even by a wheel event that moves no whole notch.
        if (static_cast<std::size_t>(next) == panel.list_scroll) {
            return panel_result::None{};
        }
        panel.list_scroll = static_cast<std::size_t>(next);
        return repainted(host, panel_result::None{});
    }
    if (Result<void> scrolled = host.scroll_lighting_page(whole); !scrolled) {
        return failed(scrolled.error());
    }
    return panel_result::None{};
}

Result<void> on_quick_controls_char(QuickControlsPanel& panel, PanelInputHost& host,
                                    char16_t unit) {
    // Characters count only while the panel holds the focus taken by begin_text_entry; others are
    // ignored without a repaint.
    if (!panel.focus_held) {
        return ok_result();
    }
    restart_caret(panel, host);
    // On the lighting page the host's editor field comes before the panel's own hex entry. Enter
    // and Escape both end the entry here, and other keys, backspace included, go to the editor.
    if (panel.page == QuickPage::Lighting && host.editor_field_focused()) {
        const auto key = static_cast<Char>(unit);
        if (key == Char::enter || key == Char::escape) {
            end_entry_wiped(panel, host);
        } else if (key == Char::ctrl_v) {
            paste_into_editor(host);
        } else {
            host.editor_type_char(unit);
        }
    } else {
        edit_entry(panel, host, unit);
    }
    return host.repaint();
}

// Gives back whatever a drag or an entry still holds before the close starts: the endpoint volume,
// the mouse capture, the typed text and the focus.
void begin_quick_controls_close(QuickControlsPanel& panel, PanelInputHost& host) {
    if (panel.endpoint_volume_held) {
        host.release_endpoint_volume();
        panel.endpoint_volume_held = false;
        panel.pressed.reset();
        host.release_capture();
    }
    end_text_entry(panel, host);
    host.start_close();
}

}  // namespace vellora::quick_controls
