#include "tray_overflow/tray_overflow_win.hpp"

#include <utility>

#include "base/unique_handle_win.hpp"
#include "graphics/wic_image_win.hpp"
#include "shell/icons_win.hpp"
#include "shell/tray_discovery_win.hpp"
#include "tray_overflow/tray_overflow_painter.hpp"
#include "windowing/drag_ghost_win.hpp"
#include "windowing/popup_window_win.hpp"

namespace vellora::tray_overflow {

inline constexpr wchar_t kTrayOverflowTitle[] = L"Vellora Vesk Tray Overflow";

class TrayOverflowPopup {
  public:
    TrayOverflowPopup(windowing::PopupWindow window, TrayOverflowState s)
        : popup(std::move(window)), state(std::move(s)) {}
    TrayOverflowPopup(const TrayOverflowPopup&) = delete;
    TrayOverflowPopup& operator=(const TrayOverflowPopup&) = delete;
    ~TrayOverflowPopup() {
        windowing::destroy_drag_ghost(ghost);
        if (holds_capture()) {
            ReleaseCapture();
        }
    }

    bool holds_capture() const noexcept {
        const HWND window = popup.content_window();
        return window != nullptr && GetCapture() == window;
    }
    TrayPlace place() const noexcept { return TrayPlace{popup.position(), popup.scale()}; }

    windowing::PopupWindow popup;
    TrayOverflowState state;
    TrayTextFormats formats;
    std::vector<UniqueIcon> icons;  // by item index; the pictures below borrow their handles
    std::vector<TrayIconPicture> pictures;
    windowing::DragGhost ghost;
    HINSTANCE instance = nullptr;
};

namespace {

PixelSize drag_distance() noexcept {
    return PixelSize{GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)};
}

// The end of a press: no ghost, no capture.
void end_press_effects(TrayOverflowPopup& p) noexcept {
    windowing::destroy_drag_ghost(p.ghost);
    if (p.holds_capture()) {
        ReleaseCapture();
    }
}

void read_pictures(TrayOverflowPopup& p, const std::vector<TrayResidentItem>& resident) {
    const std::size_t n = p.state.items.size();
    p.icons.resize(n);
    p.pictures.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const shell::TrayIcon& item = p.state.items[i];
        UniqueIcon icon;
        if (i < resident.size()) {
            icon = shell::item_icon(resident[i].item);
        } else if (item.executable_path && !item.executable_path->empty()) {
            icon = shell::icon_from_parsing_name(*item.executable_path);
        }
        if (!icon) {
            continue;
        }
        TrayIconPicture& picture = p.pictures[i];
        picture.icon = reinterpret_cast<graphics::NativeIconHandle>(icon.get());
        // Without a bitmap the icon is still drawn, by GDI once the frame has ended.
        if (auto converted = graphics::icon_to_bitmap(icon.get()); converted.ok()) {
            picture.bitmap = converted->image;
            picture.coverage = converted->coverage;
        }
        p.icons[i] = std::move(icon);
    }
}

Result<void> paint(TrayOverflowPopup& p, Instant now) {
    const TrayPaintLook look{p.popup.scale(), p.popup.light(), static_cast<bool>(p.ghost.window)};
    auto frame = windowing::draw_popup_frame(p.popup, [&](graphics::Canvas& canvas) {
        paint_tray_overflow_content(canvas, p.state, look, p.formats, p.pictures);
    });
    if (!frame.ok()) {
        return std::move(frame).error().with_context("painting the tray overflow");
    }
    if (*frame == graphics::FrameStatus::Skipped) {
        return {};
    }
    return windowing::present_popup_frame(p.popup, now);
}

bool animating(const TrayOverflowPopup& p) noexcept {
    const windowing::PopupState state = p.popup.state();
    return state == windowing::PopupState::Opening || state == windowing::PopupState::Closing;
}

}  // namespace

Result<std::unique_ptr<TrayOverflowPopup>> create_tray_overflow_popup(
    const TrayOverflowOptions& options, Instant now) {
    auto discovered = shell::list_tray_items(options.hints, options.sets);
    TrayOverflowState state =
        make_tray_overflow_state(options.resident, std::move(discovered), now);
    auto window =
        windowing::create_popup(options.instance, kTrayOverflowTitle, state.layout.width,
                                state.layout.height, options.scale, options.light, options.accent);
    if (!window.ok()) {
        return std::move(window).error().with_context("creating the tray overflow");
    }
    const PixelSize size =
        windowing::popup_pixel_size(state.layout.width, state.layout.height, options.scale);
    window->set_position(tray_popup_position(size, options.anchor, options.work_area));
    auto popup = std::make_unique<TrayOverflowPopup>(std::move(*window), std::move(state));
    popup->instance = options.instance;
    popup->formats = tray_text_formats(options.scale);
    read_pictures(*popup, options.resident);
    VELLORA_TRY(paint(*popup, now));
    return popup;
}

HWND tray_overflow_window(const TrayOverflowPopup& popup) noexcept {
    return popup.popup.content_window();
}

bool tray_overflow_pressing(const TrayOverflowPopup& popup) noexcept {
    return popup.state.press_armed || popup.state.dragging;
}

bool tray_overflow_closed(const TrayOverflowPopup& popup) noexcept {
    return popup.popup.state() == windowing::PopupState::Closed;
}

Result<bool> tick_tray_overflow(TrayOverflowPopup& popup, Instant now) {
    if (animating(popup)) {
        VELLORA_TRY(windowing::present_popup(popup.popup, now));
    }
    if (popup.state.hover && !popup.state.press_armed) {
        POINT cursor{};
        if (GetCursorPos(&cursor)) {
            drop_hover_outside(popup.state, popup.place(), PixelPoint{cursor.x, cursor.y});
        }
    }
    const bool eased = ease_hover_values(popup.state, now);
    if (eased && popup.popup.state() != windowing::PopupState::Closed) {
        VELLORA_TRY(paint(popup, now));
    }
    return animating(popup) || eased;
}

Result<void> tray_overflow_button_down(TrayOverflowPopup& popup, PixelPoint screen, bool may_drag) {
    end_press_effects(popup);
    const TrayButtonDown down = tray_button_down(popup.state, popup.place(), screen, may_drag);
    if (down.capture) {
        SetCapture(popup.popup.content_window());
    }
    return paint(popup, system_clock().now());
}

Result<bool> tray_overflow_mouse_move(TrayOverflowPopup& popup, PixelPoint screen) {
    const TrayMouseMove move = tray_mouse_move(popup.state, popup.place(), screen, drag_distance());
    if (move.drag_began) {
        const std::size_t index = *item_of_cell(popup.state, *popup.state.pressed);
        const TrayIconPicture& picture = popup.pictures[index];
        windowing::DragGhostContent content;
        content.icon = picture.icon != 0;
        content.icon_handle = reinterpret_cast<HICON>(picture.icon);
        content.label = popup.state.items[index].display_name;
        content.light = popup.popup.light();
        // A ghost that cannot be made leaves the drag without one.
        if (auto ghost = windowing::create_drag_icon(popup.instance, screen,
                                                     tray_ghost_size(popup.popup.scale()), content);
            ghost.ok()) {
            popup.ghost = std::move(*ghost);
        }
    } else if (move.move_ghost) {
        windowing::move_drag_icon(popup.ghost, screen);
    }
    if (move.repaint) {
        VELLORA_TRY(paint(popup, system_clock().now()));
    }
    return move.changed;
}

TrayOverflowClick tray_overflow_button_up(TrayOverflowPopup& popup, PixelPoint screen, bool right) {
    TrayButtonUp up = tray_button_up(popup.state, popup.place(), screen, right, drag_distance());
    end_press_effects(popup);
    if (up.repaint) {
        // The release's outcome stands whatever the repaint does; the next tick paints again.
        (void)paint(popup, system_clock().now());
    }
    return std::move(up.click);
}

Result<void> page_tray_overflow(TrayOverflowPopup& popup, std::int32_t wheel_delta) {
    if (!tray_page_by_wheel(popup.state, wheel_delta)) {
        return {};
    }
    return paint(popup, system_clock().now());
}

bool tray_overflow_contains(const TrayOverflowPopup& popup, PixelPoint screen) noexcept {
    return tray_dip_point(popup.state.layout, popup.place(), screen).has_value();
}

std::pair<PixelPoint, PixelRect> tray_overflow_menu_anchor(const TrayOverflowPopup& popup,
                                                           PixelPoint screen) noexcept {
    return tray_menu_anchor(popup.state, popup.place(), screen);
}

Result<void> update_tray_overflow_badges(TrayOverflowPopup& popup,
                                         const std::unordered_set<std::string>& ids_with_notices) {
    if (!tray_update_badges(popup.state, ids_with_notices)) {
        return {};
    }
    return paint(popup, system_clock().now());
}

Result<void> paint_tray_overflow(TrayOverflowPopup& popup) {
    return paint(popup, system_clock().now());
}

void begin_tray_overflow_close(TrayOverflowPopup& popup, Instant now) {
    end_press_effects(popup);
    tray_clear_press(popup.state);
    windowing::begin_popup_close(popup.popup, now);
}

}  // namespace vellora::tray_overflow

void std::default_delete<vellora::tray_overflow::TrayOverflowPopup>::operator()(
    vellora::tray_overflow::TrayOverflowPopup* popup) const noexcept {
    delete popup;
}
