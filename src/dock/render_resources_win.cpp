/*
 * Joins the dock's drawing resources to Windows: it creates the surface, decodes the logo and
 * turns icon handles into cache entries that own them. A failure while building the renderer ends
 * the build, whereas an icon that cannot be converted still yields an entry.
 */
#include "dock/render_resources_win.hpp"

#include <utility>

#include "graphics/wic_image_win.hpp"

namespace vellora::dock {

namespace {

void destroy_icon(graphics::NativeIconHandle handle) noexcept {
    DestroyIcon(reinterpret_cast<HICON>(handle));
}

}  // namespace

Result<DockRenderer> build_render_resources(std::int32_t width, std::int32_t height,
                                            double scale) {
    auto surface = graphics::CanvasSurface::create(width, height, true);
    if (!surface) {
        return std::move(surface).error();
    }
    auto logo = graphics::decode_logo_bitmap(dock_logo_png());
    if (!logo) {
        return std::move(logo).error();
    }
    auto resources = build_dock_render_resources(std::move(logo.value()), scale);
    if (!resources) {
        return std::move(resources).error();
    }
    return DockRenderer{std::move(surface.value()), std::move(resources.value())};
}

OwnedIconHandle own_icon_handle(UniqueIcon icon) noexcept {
    // After release the UniqueIcon no longer destroys the icon, so the handle has one owner and is
    // destroyed once.
    HICON raw = icon.release();
    if (raw == nullptr) {
        return {};
    }
    return OwnedIconHandle(reinterpret_cast<graphics::NativeIconHandle>(raw), destroy_icon);
}

DockIconEntry make_icon_entry(std::string signature, UniqueIcon icon) {
    DockIconEntry entry;
    entry.signature = std::move(signature);
    // The analysis borrows the handle and must come before the move below, which empties icon. On
    // failure the entry keeps its defaults: no picture, and a tile wanted.
    if (auto analysed = graphics::analyse_icon_bitmap(icon.get()); analysed) {
        entry.bitmap = std::move(analysed->image);
        entry.needs_tile = analysed->needs_tile;
    }
    entry.icon = own_icon_handle(std::move(icon));
    return entry;
}

}  // namespace vellora::dock
