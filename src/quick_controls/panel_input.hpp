#pragma once
// The quick-controls panel's mouse and keyboard handling. The dock (popup) or the settings
// window (hosted panel) calls these on the UI thread with the pointer in screen pixels; each
// works on the regions the last paint recorded and tells the holder what to apply through a
// `PanelResult`. Everything that touches a window, the audio endpoint, the clipboard or a job
// goes through `PanelInputHost`, so the decisions run and are tested without Windows.

#include <cstdint>
#include <optional>
#include <variant>

#include "appearance/settings_records.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "base/secret_buffer.hpp"
#include "quick_controls/panel_layout.hpp"
#include "quick_controls/panel_model.hpp"
#include "quick_controls/panel_regions.hpp"

namespace vellora::quick_controls {

// What an input handler asks of the panel's holder.
namespace panel_result {
struct None {
    friend bool operator==(const None&, const None&) = default;
};
// A repaint or a window call failed.
struct Failed {
    HResult hresult = 0;
    friend bool operator==(const Failed&, const Failed&) = default;
};
// New module bits, to be saved as the QuickControls preference.
struct ModuleBits {
    std::uint32_t bits = 0;
    friend bool operator==(const ModuleBits&, const ModuleBits&) = default;
};
// Pin the app (`pin` set) or unpin it.
struct PinApp {
    appearance::App app;
    bool pin = false;
    friend bool operator==(const PinApp&, const PinApp&) = default;
};
// The dock's size controls: live while a slider is dragged, final when it is released.
struct DockControls {
    appearance::Controls controls;
    friend bool operator==(const DockControls&, const DockControls&) = default;
};
}  // namespace panel_result
using PanelResult = std::variant<panel_result::None, panel_result::Failed, panel_result::ModuleBits,
                                 panel_result::PinApp, panel_result::DockControls>;

// The side effects of input, carried out by the panel's holder. The panel record itself is
// handed to the handlers; the host reaches the window, the endpoint, the clipboard and the jobs.
class PanelInputHost {
  public:
    virtual ~PanelInputHost() = default;

    // The screen pixel where panel DIP (0, 0) of the window's client area lies: the popup's
    // top-left corner, or the hosted child window's client origin.
    virtual PixelPoint window_origin() const = 0;
    virtual Instant now() const = 0;

    virtual Result<void> repaint() = 0;
    virtual Result<void> relayout() = 0;
    virtual void capture_mouse() = 0;
    // Releases the capture only while the panel's window still has it.
    virtual void release_capture() = 0;
    // Takes keyboard focus for text entry; answers the window that had the foreground.
    virtual std::uintptr_t take_focus() = 0;
    virtual void return_focus(std::uintptr_t previous) = 0;
    // The clipboard's text as UTF-8, in a buffer that wipes itself: it may be a password.
    virtual SecretBuffer read_clipboard_text() = 0;

    // The default output's volume object, held for the length of a volume drag.
    virtual bool hold_endpoint_volume() = 0;
    virtual void release_endpoint_volume() = 0;
    // Writes through the held object, or through one opened for this call.
    virtual bool write_volume(float level) = 0;

    // Job starters; each checks its own slot and preconditions.
    virtual void refresh() = 0;
    virtual void start_radio_toggle(std::uint32_t bit) = 0;
    virtual void start_night_light_toggle(std::uint8_t shown_before) = 0;
    virtual void start_mute_toggle() = 0;
    // Takes the typed password (see `hand_over_password`) when the selected row connects with one.
    virtual void start_device_action() = 0;

    // The lighting page.
    virtual PanelResult lighting_click(const PanelHitRegion& target) = 0;
    // A lighting slider follows the pointer (panel DIPs).
    virtual void lighting_drag(const PanelHitRegion& target, float x, float y) = 0;
    // The pointer let go of a dragged lighting slider.
    virtual void lighting_drag_end(const PanelHitRegion& target) = 0;
    virtual Result<void> scroll_lighting_page(std::int32_t notches) = 0;
    // Leaves a QR login, the single-lamp view and the recipe editor.
    virtual void leave_lighting_views() = 0;
    virtual bool editor_field_focused() const = 0;
    virtual void clear_editor_focus() = 0;
    virtual void editor_type_char(char16_t unit) = 0;
    virtual void set_lamp_color(std::uint32_t rgb) = 0;

    // The popup fades out, click-through, from its current opacity; a hosted panel or one
    // already closed is marked closed.
    virtual void start_close() = 0;
};

// A point in panel DIPs and whether it lies on the panel (a hosted panel's hidden title strip
// is off it).
struct PanelPoint {
    float x = 0;
    float y = 0;
    bool inside = false;
    friend bool operator==(const PanelPoint&, const PanelPoint&) = default;
};

PanelPoint panel_point(const QuickControlsPanel& panel, PixelPoint window_origin,
                       PixelPoint screen) noexcept;

// Two clicks on the same row at most this far apart make a double click.
inline constexpr Duration kDoubleClickTime = std::chrono::milliseconds(420);

// Text entry limits.
inline constexpr std::size_t kWifiPasswordMax = 64;
inline constexpr std::size_t kHexEntryMax = 7;  // "#" and six digits

PanelResult on_quick_controls_button_down(QuickControlsPanel& panel, PanelInputHost& host,
                                          PixelPoint screen);
PanelResult on_quick_controls_click(QuickControlsPanel& panel, PanelInputHost& host,
                                    PixelPoint screen);
// Drags only; also called by the tick while the pointer is outside the window.
PanelResult on_quick_controls_mouse_move(QuickControlsPanel& panel, PanelInputHost& host,
                                         PixelPoint screen);
Result<void> update_quick_controls_hover(QuickControlsPanel& panel, PanelInputHost& host,
                                         PixelPoint screen);
PanelResult on_quick_controls_wheel(QuickControlsPanel& panel, PanelInputHost& host,
                                    PixelPoint screen, std::int32_t delta);
Result<void> on_quick_controls_char(QuickControlsPanel& panel, PanelInputHost& host, char16_t unit);
void begin_quick_controls_close(QuickControlsPanel& panel, PanelInputHost& host);

void begin_text_entry(QuickControlsPanel& panel, PanelInputHost& host);
void end_text_entry(QuickControlsPanel& panel, PanelInputHost& host);

// Sets the output volume (clamped to 0..1) while the muted state is known; the shown volume
// changes only when the write succeeded.
void set_panel_volume(QuickControlsPanel& panel, PanelInputHost& host, float level);

// The typed password leaves the panel for a Wi-Fi connect job: the buffer itself moves (no copy
// is made), the panel keeps a fresh empty one, and text entry ends.
SecretBuffer hand_over_password(QuickControlsPanel& panel, PanelInputHost& host);

// What the password box draws for the typed bytes, as UTF-16 code units (two bytes each, in the
// machine's order): the password itself when it is shown, else one mask character per byte, at
// most `kMaskedPasswordMax`. Shown in clear it is as secret as the password, so it wipes itself.
inline constexpr char16_t kPasswordMask = u'\u25CF';
inline constexpr std::size_t kMaskedPasswordMax = 22;
SecretBuffer password_field_units(const QuickControlsPanel& panel);

// The HEX field's text as a colour: six hexadecimal digits after any leading "#".
std::optional<std::uint32_t> parse_hex_color(std::string_view text) noexcept;

inline constexpr const char* kHexEntryInvalid = "请输入六位 HEX 颜色。";

}  // namespace vellora::quick_controls
