/*
 * Creates popup windows and takes them through opening, display, closing and hiding. A frame needs
 * two calls: draw_popup_frame paints the render target, then present_popup_frame puts it on
 * screen. For a floating popup the latter starts the timeline and goes on to present_popup, which
 * tick_popup_animation repeats while the popup opens or closes; a hosted panel is simply copied
 * into its child window. Pixel sizes are derived from the stored DIP size and scale whenever they
 * are needed. Placing or resizing a floating popup only updates its stored state; a later present
 * moves the windows.
 */
#include "windowing/popup_window_win.hpp"

#include <cmath>
#include <string>

#include "base/units.hpp"
#include "base/win_error_win.hpp"
#include "windowing/window_class_win.hpp"
#include "windowing/window_helpers_win.hpp"

namespace vellora::windowing {
namespace {

// At scale 1.1 the header is 41.8 px, which gives 42.
std::int32_t hosted_header_px(double scale) {
    return round_saturate_i32(kHostedHeaderDip * scale);
}

// The render target of a hosted panel covers only what lies below the host's header.
PixelSize surface_size(double width, double height, double scale, bool hosted) {
    // A hosted panel 400 DIP high at scale 1.5 gets (400 - 38) x 1.5 = 543 px. A height no greater
    // than the header still yields 1 px, the floor set by popup_pixel_size.
    return popup_pixel_size(width, hosted ? height - kHostedHeaderDip : height, scale);
}

float glass_radius(const std::optional<graphics::PackedColor>& accent, double scale) {
    return static_cast<float>(popup_corner_radius(accent) * scale);
}

Result<UniqueWindow> create_window(DWORD ex_style, std::wstring_view title, DWORD style,
                                   HWND parent, HINSTANCE instance) {
    // A string_view need not end in a null, which CreateWindowExW relies on, hence the copy. The
    // window class must be registered before this runs. The 1 x 1 size is a placeholder until the
    // window is first positioned.
    const std::wstring text(title);
    HWND w = CreateWindowExW(ex_style, kDockWindowClass, text.c_str(), style, 0, 0, 1, 1, parent,
                             nullptr, instance, nullptr);
    if (!w) {
        return last_error();
    }
    return UniqueWindow(w);
}

graphics::GlassTint glass_tint(graphics::PackedColor c) {
    return graphics::GlassTint{graphics::packed_red(c), graphics::packed_green(c),
                               graphics::packed_blue(c), graphics::packed_alpha(c)};
}

void add_ex_style(HWND window, LONG_PTR bits) {
    // The current bits are read back and merged, because the call replaces the whole extended
    // style.
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | bits);
}

void remove_ex_style(HWND window, LONG_PTR bits) {
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~bits);
}

}  // namespace

PopupWindow::PopupWindow(graphics::CanvasSurface surface) : surface_(std::move(surface)) {}

PopupWindow::~PopupWindow() {
    // Left to themselves, members would be destroyed in reverse order of declaration, with the
    // windows gone before the glass. Releasing them explicitly turns that round.
    release();
}

void PopupWindow::release() noexcept {
    // The composition target goes before the window it is bound to.
    glass_.reset();
    backdrop_.reset();
    content_.reset();
    // The render target goes with surface_, which this object still owns.
}

PixelSize PopupWindow::pixel_size() const noexcept {
    return surface_size(width_, height_, scale_, hosted_);
}

PopupLook PopupWindow::look() const noexcept {
    // The values are matched to PopupLook by position, so a change to its member order must be
    // repeated here. Whether there is glass is read at the time of the call, which lets the
    // painter pick its fill.
    return PopupLook{width_, height_, scale_, light_, accent_, hosted_, glass_.has_value()};
}

Result<PopupWindow> create_popup(HINSTANCE instance, std::wstring_view title, double width_dip,
                                 double height_dip, double scale, bool light,
                                 std::optional<graphics::PackedColor> accent) noexcept {
    // WS_EX_NOREDIRECTIONBITMAP leaves the window without a bitmap of its own, as composition
    // supplies the glass. The tool window style keeps it off the taskbar, and WS_EX_NOACTIVATE
    // keeps a click from bringing it to the foreground.
    auto backdrop = create_window(
        WS_EX_NOACTIVATE | WS_EX_NOREDIRECTIONBITMAP | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT,
        kPopupGlassTitle, WS_POPUP, nullptr, instance);
    if (!backdrop.ok()) {
        return std::move(backdrop).error();
    }
    // The content has to be layered so that present_popup can give it per-pixel alpha and a fading
    // overall opacity.
    auto content = create_window(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW, title,
                                 WS_POPUP, nullptr, instance);
    if (!content.ok()) {
        return std::move(content).error();
    }
    const PixelSize px = popup_pixel_size(width_dip, height_dip, scale);
    auto glass = graphics::create_glass_backdrop(backdrop->get(), px.width, px.height,
                                                 glass_radius(accent, scale),
                                                 glass_tint(popup_glass_tint(light, accent)));
    if (glass.ok()) {
        // The glass has its own corner radius, so the system's rounding and border are turned off
        // to keep a second outline from showing around it.
        set_dwm_attribute(backdrop->get(), kDwmWindowCornerPreference, kDwmCornerDoNotRound);
        set_dwm_attribute(backdrop->get(), kDwmBorderColor, kDwmColorNone);
    }
    auto surface = graphics::CanvasSurface::create(px.width, px.height, true);
    if (!surface.ok()) {
        return std::move(surface).error();  // glass, then both windows, released on the way out
    }
    // The last step that can fail is behind us, so the locals can now hand over what they own. On
    // an earlier return they release it themselves.
    PopupWindow popup(std::move(*surface));
    if (glass.ok()) {
        popup.glass_ = std::move(*glass);
    }
    popup.backdrop_ = std::move(*backdrop);
    popup.content_ = std::move(*content);
    popup.scale_ = scale;
    popup.width_ = width_dip;
    popup.height_ = height_dip;
    popup.light_ = light;
    popup.accent_ = accent;
    return popup;
}

Result<PopupWindow> create_hosted_popup(HINSTANCE instance, HWND host, std::wstring_view title,
                                        double width_dip, double height_dip, double scale,
                                        bool light) noexcept {
    // Without WS_VISIBLE the child stays hidden until it has its final place below, so it never
    // shows at 1 x 1.
    auto content = create_window(0, title, WS_CHILD, host, instance);
    if (!content.ok()) {
        return std::move(content).error();
    }
    const PixelSize px = surface_size(width_dip, height_dip, scale, true);
    auto surface = graphics::CanvasSurface::create(px.width, px.height, false);
    if (!surface.ok()) {
        return std::move(surface).error();
    }
    PopupWindow popup(std::move(*surface));
    popup.content_ = std::move(*content);
    popup.scale_ = scale;
    popup.width_ = width_dip;
    popup.height_ = height_dip;
    popup.light_ = light;
    popup.hosted_ = true;
    // No opening animation will run for a hosted panel, so it is marked shown and open here
    // instead of by present_popup.
    popup.shown_ = true;
    popup.timeline_.set_open();
    popup.position_ = PixelPoint{0, hosted_header_px(scale)};
    // For a child window the position is in the host's client coordinates, not the screen's. If
    // the call fails, the local popup destroys the child on return.
    if (!SetWindowPos(popup.content_.get(), nullptr, 0, popup.position_.y, px.width, px.height,
                      SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW)) {
        return last_error();
    }
    return popup;
}

Result<graphics::FrameStatus> draw_popup_frame(
    PopupWindow& popup, const std::function<void(graphics::Canvas&)>& content) noexcept {
    // The look is copied once up front, so each run of the lambda paints with the same values. If
    // a lost target makes the drawing start over, the owner's content may be called more than once
    // for one frame, so it should not count on running once.
    const PopupLook look = popup.look();
    return popup.surface_.draw(std::nullopt, graphics::kTransparent, [&](graphics::Canvas& canvas) {
        paint_popup_background(canvas, look);
        if (content) {
            content(canvas);
        }
    });
}

Result<void> present_popup_frame(PopupWindow& popup, Instant now) noexcept {
    if (!popup.hosted_) {
        // The opening is timed from the first presented frame, not from creation, so slow first
        // drawing does not eat into the slide.
        popup.timeline_.begin_opening(now);
        return present_popup(popup, now);
    }
    HWND window = popup.content_.get();
    HDC dc = GetDC(window);
    if (!dc) {
        return last_error();
    }
    const PixelSize px = popup.pixel_size();
    Result<void> result = ok_result();
    // A failure is noted rather than returned, because the DC must still be released. The error is
    // read straight away, before ReleaseDC can change it.
    if (!BitBlt(dc, 0, 0, px.width, px.height, popup.surface_.target().surface.dc(), 0, 0,
                SRCCOPY)) {
        result = last_error();
    }
    ReleaseDC(window, dc);
    // The window is now up to date, so its pending update region is cleared; otherwise Windows
    // would go on asking for a paint.
    ValidateRect(window, nullptr);
    return result;
}

Result<void> present_popup(PopupWindow& popup, Instant now) noexcept {
    // This moves the state on as well as giving the motion, so it is called once per present and
    // its result is used throughout.
    const PopupStep step = popup.timeline_.step(now);
    if (step.action == PopupStep::Action::Nothing) {
        return ok_result();
    }
    if (step.action == PopupStep::Action::Hide) {
        if (popup.glass_) {
            // The result is dropped on purpose: a glass error must not stop the windows from being
            // hidden.
            static_cast<void>(graphics::set_glass_opacity(*popup.glass_, 0));
        }
        ShowWindow(popup.content_.get(), SW_HIDE);
        if (popup.backdrop_) {
            ShowWindow(popup.backdrop_.get(), SW_HIDE);
        }
        return ok_result();
    }
    const std::int32_t x = popup.position_.x;
    // The offset is in DIPs and counts downwards: 8 at scale 1.5 puts the popup 12 px below its
    // resting place. The sum is made in 64 bits and then clamped, so a position near the int32
    // limit cannot wrap.
    const std::int32_t y =
        popup.slide_ ? clamp_to_span(std::int64_t{popup.position_.y} +
                                         round_saturate_i32(step.motion.offset * popup.scale_),
                                     INT32_MIN, INT32_MAX)
                     : popup.position_.y;
    if (popup.glass_) {
        static_cast<void>(
            graphics::set_glass_opacity(*popup.glass_, static_cast<float>(step.motion.opacity)));
    }
    // The content is handed over before the windows are shown below, so the first showing already
    // has a picture. A failure returns here and leaves them unmoved by this step.
    VELLORA_TRY(graphics::present_layered_with_alpha(popup.surface_.target(), popup.content_.get(),
                                                     x, y, std::nullopt,
                                                     popup_alpha(step.motion.opacity)));
    const PixelSize px = popup.pixel_size();
    if (popup.glass_ && popup.backdrop_) {
        const bool first = !popup.shown_;
        const UINT flags =
            first ? (SWP_SHOWWINDOW | SWP_NOACTIVATE) : (SWP_NOACTIVATE | SWP_NOZORDER);
        // On first showing both windows go to the top of the topmost band, the backdrop first and
        // the content second, which leaves the content above its glass. Later steps keep the Z
        // order, so they do not climb over windows raised since.
        HWND after = first ? HWND_TOPMOST : nullptr;
        // Moving both windows in one batch keeps the glass and the content together during the
        // slide.
        HDWP batch = BeginDeferWindowPos(2);
        if (!batch) {
            return last_error();
        }
        // Each call may return a different batch handle, so the old one must not be used again.
        // After a null return the batch is lost and must not be passed to EndDeferWindowPos.
        batch =
            DeferWindowPos(batch, popup.backdrop_.get(), after, x, y, px.width, px.height, flags);
        if (!batch) {
            return last_error();
        }
        batch =
            DeferWindowPos(batch, popup.content_.get(), after, x, y, px.width, px.height, flags);
        if (!batch) {
            return last_error();
        }
        popup.shown_ = true;
        if (!EndDeferWindowPos(batch)) {
            return last_error();
        }
        return ok_result();
    }
    popup.shown_ = true;
    // Without glass the content is positioned alone, and the backdrop, if there is one, stays
    // hidden.
    if (!SetWindowPos(popup.content_.get(), HWND_TOPMOST, x, y, px.width, px.height,
                      SWP_SHOWWINDOW | SWP_NOACTIVATE)) {
        return last_error();
    }
    return ok_result();
}

Result<bool> tick_popup_animation(PopupWindow& popup, Instant now) noexcept {
    const PopupState state = popup.state();
    if (popup.hosted() || (state != PopupState::Opening && state != PopupState::Closing)) {
        return false;
    }
    VELLORA_TRY(present_popup(popup, now));
    // The state is read again because the step may just have finished the animation. False tells
    // the caller that no more ticks are needed; a failed step returns its error instead.
    return popup.state() == PopupState::Opening || popup.state() == PopupState::Closing;
}

PopupMotion popup_animation(const PopupWindow& popup, Instant now) noexcept {
    return popup.timeline_.motion(now);
}

void begin_popup_close(PopupWindow& popup, Instant now) noexcept {
    if (popup.hosted_) {
        popup.timeline_.close_now();
        return;
    }
    if (popup.timeline_.begin_closing(now)) {
        // Mouse input passes through a layered window with this style, so a fading popup does not
        // swallow clicks meant for what lies below. It is added only when a fade-out really
        // starts.
        add_ex_style(popup.content_.get(), WS_EX_TRANSPARENT);
    }
}

void hide_popup_now(PopupWindow& popup) noexcept {
    if (popup.hosted_) {
        return;
    }
    ShowWindow(popup.content_.get(), SW_HIDE);
    if (popup.backdrop_) {
        ShowWindow(popup.backdrop_.get(), SW_HIDE);
    }
    popup.timeline_.reset();
    // With this cleared, the next present takes the first-showing path again. Otherwise the glass
    // path would leave out SWP_SHOWWINDOW and both windows would stay hidden.
    popup.shown_ = false;
}

std::int32_t place_popup(PopupWindow& popup, PixelPoint anchor, const PixelRect& work_area,
                         bool right_align) noexcept {
    // For example, a popup 200 px high with its anchor at y = 1000, in a work area from 0 to 1040,
    // is stored at y = 800.
    const PixelSize px = popup.pixel_size();
    popup.set_position(place_popup_position(px, anchor, work_area, right_align));
    return px.height;
}

Result<void> resize_popup(PopupWindow& popup, double height_dip) noexcept {
    // The old size is kept so that the glass can be put back if the render target cannot be
    // resized.
    const PixelSize old_px = popup.pixel_size();
    const PixelSize px = surface_size(popup.width_, height_dip, popup.scale_, popup.hosted_);
    const float radius = glass_radius(popup.accent_, popup.scale_);
    const graphics::GlassTint tint = glass_tint(popup_glass_tint(popup.light_, popup.accent_));
    if (popup.glass_) {
        VELLORA_TRY(
            graphics::update_glass_backdrop(*popup.glass_, px.width, px.height, radius, tint));
    }
    auto resized = popup.surface_.resize(px.width, px.height);
    if (!resized.ok()) {
        if (popup.glass_) {
            // Undoes the glass change made above. Its own result is ignored, since the render
            // target's error is the one to report.
            static_cast<void>(graphics::update_glass_backdrop(*popup.glass_, old_px.width,
                                                              old_px.height, radius, tint));
        }
        return std::move(resized).error();
    }
    // Set last, because pixel_size() and look() derive from it and must go on describing the old
    // target after a failure. The position is left alone, so an anchored popup has to be placed
    // again to keep its bottom edge in place.
    popup.height_ = height_dip;
    return ok_result();
}

HWND take_popup_focus(PopupWindow& popup) noexcept {
    HWND content = popup.content_window();
    if (popup.hosted()) {
        SetFocus(content);
        return GetForegroundWindow();
    }
    // Read before the popup comes forward; afterwards this would return the popup itself.
    HWND previous = GetForegroundWindow();
    // The style is lifted while the popup holds the focus, so that it can be activated like an
    // ordinary window; return_popup_focus puts it back.
    remove_ex_style(content, WS_EX_NOACTIVATE);
    SetForegroundWindow(content);
    SetFocus(content);
    return previous;
}

void return_popup_focus(PopupWindow& popup, HWND remembered) noexcept {
    HWND content = popup.content_window();
    if (popup.hosted()) {
        // A hosted panel hands focus back to its host and does not use the remembered window.
        SetFocus(GetParent(content));
        return;
    }
    add_ex_style(content, WS_EX_NOACTIVATE);
    // The foreground is passed back only while the popup still has it, so a window the user has
    // since switched to is not pushed aside. The remembered window may have been destroyed in the
    // meantime, hence IsWindow.
    if (GetForegroundWindow() == content && remembered && IsWindow(remembered)) {
        SetForegroundWindow(remembered);
    }
}

graphics::PointF popup_point_from_screen(const PopupWindow& popup, PixelPoint screen) noexcept {
    if (popup.hosted()) {
        // A hosted panel's stored position is relative to its host, so Windows does the conversion
        // from the screen. The result is relative to the child window, and popup_dip_point adds
        // the header.
        POINT p{screen.x, screen.y};
        ScreenToClient(popup.content_window(), &p);
        return popup_dip_point(PixelPoint{p.x, p.y}, popup.scale(), true);
    }
    const PixelPoint origin = popup.position();
    // Measured from the resting position, without any slide offset: with the popup at x = 300 and
    // a scale of 1.5, screen x = 450 gives 100 DIP.
    return popup_dip_point(
        PixelPoint{clamp_to_span(std::int64_t{screen.x} - origin.x, INT32_MIN, INT32_MAX),
                   clamp_to_span(std::int64_t{screen.y} - origin.y, INT32_MIN, INT32_MAX)},
        popup.scale(), false);
}

std::optional<graphics::PointF> popup_hit_point(const PopupWindow& popup,
                                                PixelPoint screen) noexcept {
    const graphics::PointF p = popup_point_from_screen(popup, screen);
    if (!popup_dip_point_inside(p, popup.width(), popup.height(), popup.hosted())) {
        return std::nullopt;
    }
    return p;
}

}  // namespace vellora::windowing
