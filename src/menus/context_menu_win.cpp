#include "menus/context_menu_win.hpp"

#include "menus/menu_layout.hpp"

namespace vellora::menus {

ContextMenu::ContextMenu(windowing::PopupWindow popup, MenuModel model, bool light)
    : model_(std::move(model)), popup_(std::move(popup)), light_(light) {}

HICON ContextMenu::row_icon(std::size_t row) const noexcept {
    const auto it = icons_.find(row);
    return it == icons_.end() ? nullptr : it->second.get();
}

Result<ContextMenu> create_menu_window(HINSTANCE instance, std::vector<MenuEntry> entries,
                                       double scale, bool light, const PixelRect& work_area,
                                       PixelPoint anchor, bool plain, const MenuAnchor& how,
                                       const MenuIconLoader& load_icon) noexcept {
    const double width = menu_width(entries, plain);
    const MenuPlacement placement =
        place_menu(width, menu_content_height(entries), scale, work_area, anchor, how);
    auto popup = windowing::create_popup(instance, kContextMenuTitle, placement.width,
                                         placement.height, scale, light, std::nullopt);
    if (!popup.ok()) {
        return std::move(popup).error();
    }
    popup->set_position(placement.position);
    ContextMenu menu(std::move(*popup),
                     MenuModel(std::move(entries), placement.width, placement.height, plain),
                     light);
    const auto& rows = menu.model_.entries();
    menu.glyphs_ = load_menu_glyphs(rows);
    if (load_icon) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const MenuIcon& icon = rows[i].icon;
            const bool shell = std::holds_alternative<MenuIcon::ShellItem>(icon.kind) ||
                               std::holds_alternative<MenuIcon::File>(icon.kind);
            if (rows[i].kind != MenuEntry::Kind::Item || !shell) {
                continue;
            }
            if (HICON loaded = load_icon(icon)) {
                menu.icons_[i].reset(loaded);
            }
        }
    }
    return menu;
}

Result<void> paint_menu_frame(ContextMenu& menu, const DockIconLookup* dock_icons,
                              Instant now) noexcept {
    MenuPaintContext context;
    context.scale = menu.popup_.scale();
    context.light = menu.light_;
    context.has_glass = menu.popup_.has_glass();
    context.glyphs = &menu.glyphs_;
    context.icons = [&](std::size_t row) -> graphics::NativeIconHandle {
        if (HICON icon = menu.row_icon(row)) {
            return reinterpret_cast<graphics::NativeIconHandle>(icon);
        }
        const auto& entries = menu.model_.entries();
        if (dock_icons && *dock_icons && row < entries.size()) {
            if (const auto* item = std::get_if<MenuIcon::DockItem>(&entries[row].icon.kind)) {
                return reinterpret_cast<graphics::NativeIconHandle>((*dock_icons)(item->id));
            }
        }
        return 0;
    };
    auto frame = windowing::draw_popup_frame(menu.popup_, [&](graphics::Canvas& canvas) {
        paint_menu_rows(canvas, menu.model_, context);
    });
    if (!frame.ok()) {
        return std::move(frame).error();
    }
    if (*frame == graphics::FrameStatus::Skipped) {
        return ok_result();
    }
    return windowing::present_popup_frame(menu.popup_, now);
}

Result<void> paint_menu_popup(ContextMenu& menu, const DockIconLookup& dock_icons,
                              Instant now) noexcept {
    return paint_menu_frame(menu, &dock_icons, now);
}

Result<void> paint_submenu_popup(ContextMenu& menu, Instant now) noexcept {
    return paint_menu_frame(menu, nullptr, now);
}

bool menu_hover_at(ContextMenu& menu, PixelPoint point) noexcept {
    return menu.model().hover_at(windowing::popup_hit_point(menu.popup(), point));
}

void menu_press_at(ContextMenu& menu, PixelPoint point) noexcept {
    menu.model().press_at(windowing::popup_hit_point(menu.popup(), point));
}

MenuSelection menu_release_at(ContextMenu& menu, PixelPoint point) {
    const auto row = menu.model().release_at(windowing::popup_hit_point(menu.popup(), point));
    return row ? menu_selection_result(menu, *row) : MenuSelection::nothing();
}

bool move_menu_selection(ContextMenu& menu, int step) noexcept {
    return menu.model().move_selection(step);
}

MenuSelection menu_selection_result(const ContextMenu& menu, std::size_t row) {
    const windowing::PopupWindow& popup = menu.popup();
    return menu.model().selection_for(row, popup.position(), popup.pixel_size(), popup.scale());
}

MenuSelection select_hovered_entry(const ContextMenu& menu) {
    const auto row = menu.model().hovered();
    return row ? menu_selection_result(menu, *row) : MenuSelection::nothing();
}

bool scroll_menu(ContextMenu& menu, double notches) noexcept {
    return menu.model().scroll_by(notches);
}

bool menu_contains_point(const ContextMenu& menu, PixelPoint point) noexcept {
    return windowing::popup_hit_point(menu.popup(), point).has_value();
}

void begin_menu_close(ContextMenu& menu, Instant now) noexcept {
    windowing::begin_popup_close(menu.popup(), now);
}

Result<bool> tick_menu_animation(ContextMenu& menu, Instant now) noexcept {
    return windowing::tick_popup_animation(menu.popup(), now);
}

}  // namespace vellora::menus
