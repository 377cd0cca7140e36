#pragma once
// The floating panel every popup of the program is made of: a glass backdrop window
// ("Vellora Vesk Popup Glass") under a layered content window that lies exactly on top of it.
// It opens with a short slide-up and fade-in, fades out click-through when it closes, sits above
// an anchor inside the work area, and can take keyboard focus and give it back. A hosted panel
// is the same content drawn into a child window of another window, below a 38 DIP header; it has
// no glass and never animates. UI thread only.

#include <windows.h>

#include <functional>
#include <optional>
#include <string_view>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/unique_handle_win.hpp"
#include "graphics/canvas.hpp"
#include "graphics/canvas_d2d_win.hpp"
#include "graphics/color.hpp"
#include "graphics/glass_backdrop_win.hpp"
#include "windowing/popup_animation.hpp"
#include "windowing/popup_layout.hpp"
#include "windowing/popup_painter.hpp"

namespace vellora::windowing {

inline constexpr wchar_t kPopupGlassTitle[] = L"Vellora Vesk Popup Glass";

class PopupWindow {
  public:
    PopupWindow(PopupWindow&&) noexcept = default;
    // Assigned in declaration order: the old glass, backdrop and content window go in that
    // order, then the render target, as on release.
    PopupWindow& operator=(PopupWindow&&) noexcept = default;
    // Releases the glass, the backdrop window, the content window, then the render target.
    ~PopupWindow();

    HWND content_window() const noexcept { return content_.get(); }
    HWND backdrop_window() const noexcept { return backdrop_.get(); }  // null when hosted
    bool has_glass() const noexcept { return glass_.has_value(); }
    PopupState state() const noexcept { return timeline_.state(); }
    bool hosted() const noexcept { return hosted_; }
    bool shown() const noexcept { return shown_; }
    bool slide() const noexcept { return slide_; }
    void set_slide(bool slide) noexcept { slide_ = slide; }
    PixelPoint position() const noexcept { return position_; }
    void set_position(PixelPoint p) noexcept { position_ = p; }
    double scale() const noexcept { return scale_; }
    double width() const noexcept { return width_; }
    double height() const noexcept { return height_; }
    bool light() const noexcept { return light_; }
    const std::optional<graphics::PackedColor>& accent() const noexcept { return accent_; }
    // The content window's pixel size (the whole popup; for a hosted panel its content below
    // the header).
    PixelSize pixel_size() const noexcept;
    const graphics::CanvasSurface& surface() const noexcept { return surface_; }
    PopupLook look() const noexcept;

  private:
    friend Result<PopupWindow> create_popup(HINSTANCE, std::wstring_view, double, double, double,
                                            bool, std::optional<graphics::PackedColor>) noexcept;
    friend Result<PopupWindow> create_hosted_popup(HINSTANCE, HWND, std::wstring_view, double,
                                                   double, double, bool) noexcept;
    friend Result<void> present_popup(PopupWindow&, Instant) noexcept;
    friend Result<void> present_popup_frame(PopupWindow&, Instant) noexcept;
    friend Result<graphics::FrameStatus> draw_popup_frame(
        PopupWindow&, const std::function<void(graphics::Canvas&)>&) noexcept;
    friend PopupMotion popup_animation(const PopupWindow&, Instant) noexcept;
    friend void begin_popup_close(PopupWindow&, Instant) noexcept;
    friend void hide_popup_now(PopupWindow&) noexcept;
    friend Result<void> resize_popup(PopupWindow&, double) noexcept;

    PopupWindow(graphics::CanvasSurface surface);
    void release() noexcept;

    std::optional<graphics::GlassBackdrop> glass_;
    UniqueWindow backdrop_;
    UniqueWindow content_;
    graphics::CanvasSurface surface_;
    PopupTimeline timeline_;
    PixelPoint position_;
    double scale_ = 1;
    double width_ = 0;
    double height_ = 0;
    bool light_ = false;
    std::optional<graphics::PackedColor> accent_;
    bool hosted_ = false;
    bool slide_ = true;
    bool shown_ = false;
};

// A popup in state Idle, hidden, at (0, 0). The glass is optional: when the backdrop cannot be
// made the popup is painted with its opaque panel fill and the backdrop window is never shown.
Result<PopupWindow> create_popup(HINSTANCE instance, std::wstring_view title, double width_dip,
                                 double height_dip, double scale, bool light,
                                 std::optional<graphics::PackedColor> accent) noexcept;

// A panel drawn into a child window of `host` that covers the host's client area below the
// 38 DIP header: Open from the start, no glass, no animation.
Result<PopupWindow> create_hosted_popup(HINSTANCE instance, HWND host, std::wstring_view title,
                                        double width_dip, double height_dip, double scale,
                                        bool light) noexcept;

// One frame: the panel background, then the owner's content, drawn into the render target.
// Skipped means the target kept getting lost and there is nothing new to present.
Result<graphics::FrameStatus> draw_popup_frame(
    PopupWindow& popup, const std::function<void(graphics::Canvas&)>& content) noexcept;

// Shows the frame just drawn: an Idle popup starts opening now; then one animation step. A
// hosted panel copies the frame into its window instead.
Result<void> present_popup_frame(PopupWindow& popup, Instant now) noexcept;

// One animation step: moves the state on, then puts the frame on screen at its offset and
// opacity, or hides both windows when the fade-out has ended.
Result<void> present_popup(PopupWindow& popup, Instant now) noexcept;

// While Opening or Closing (and not hosted): one step; true while it still animates.
Result<bool> tick_popup_animation(PopupWindow& popup, Instant now) noexcept;

PopupMotion popup_animation(const PopupWindow& popup, Instant now) noexcept;

// Starts the fade-out from where the popup is; clicks fall through it from now on. A hosted or
// closed popup is Closed at once; a closing one keeps its first start.
void begin_popup_close(PopupWindow& popup, Instant now) noexcept;

// Hides both windows at once; the next presented frame opens the popup afresh.
void hide_popup_now(PopupWindow& popup) noexcept;

// Places the popup's bottom edge at the anchor (see place_popup_position); returns the pixel
// height.
std::int32_t place_popup(PopupWindow& popup, PixelPoint anchor, const PixelRect& work_area,
                         bool right_align) noexcept;

// A render target (and glass) of the new height; all or nothing.
Result<void> resize_popup(PopupWindow& popup, double height_dip) noexcept;

// Gives the content window keyboard focus; returns the window that had the foreground before,
// for return_popup_focus.
HWND take_popup_focus(PopupWindow& popup) noexcept;
void return_popup_focus(PopupWindow& popup, HWND remembered) noexcept;

// The popup DIP point of a screen point when it lies in the content, else none.
std::optional<graphics::PointF> popup_hit_point(const PopupWindow& popup,
                                                PixelPoint screen) noexcept;
graphics::PointF popup_point_from_screen(const PopupWindow& popup, PixelPoint screen) noexcept;

}  // namespace vellora::windowing
