/*
 * Shows a small picture that follows the cursor during a drag, in a click-through layered window
 * of its own. Creation drops the previous ghost, draws the picture into an off-screen surface,
 * hands that to the system and then shows the window. Later moves change only the window's
 * position, because the system keeps a layered window's picture. The ghost's window, position and
 * size are the shared state: moving and placing do nothing without a window, so they may be called
 * when no drag is running.
 */
#include "dock/drag_ghost_win.hpp"

#include <algorithm>
#include <cstring>

#include "base/win_error_win.hpp"
#include "dock/pointer_input.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::dock {
namespace {

// The shared screen context is borrowed, so it goes back through ReleaseDC, whereas the memory
// context below is owned and is deleted.
struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ScreenDc() = default;
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    ~ScreenDc() {
        if (dc != nullptr) {
            ReleaseDC(nullptr, dc);
        }
    }
};

struct MemoryDc {
    HDC dc = nullptr;
    explicit MemoryDc(HDC screen) : dc(CreateCompatibleDC(screen)) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc() {
        if (dc != nullptr) {
            DeleteDC(dc);
        }
    }
};

// Must not be selected into a device context when it is destroyed, since DeleteObject fails on a
// selected bitmap.
struct Bitmap {
    HBITMAP bitmap = nullptr;
    Bitmap() = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap() {
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
    }
};

// The cached picture sampled to the ghost's size (nearest pixel; the ghost is a short-lived
// hint, not the dock's own drawing).
void copy_scaled(const graphics::PixelImage& image, std::uint32_t* out, std::int32_t size) {
    if (image.width <= 0 || image.height <= 0) {
        return;
    }
    for (std::int32_t y = 0; y < size; ++y) {
        // Scales by integer division: with a 64-pixel-high image and size 48, row 47 reads source
        // row 47 * 64 / 48 = 62. The product is taken in 64 bits so that it cannot overflow.
        const std::int32_t sy = std::min<std::int32_t>(
            static_cast<std::int32_t>(std::int64_t{y} * image.height / size), image.height - 1);
        for (std::int32_t x = 0; x < size; ++x) {
            const std::int32_t sx = std::min<std::int32_t>(
                static_cast<std::int32_t>(std::int64_t{x} * image.width / size), image.width - 1);
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                static_cast<std::size_t>(x)] = image.at(sx, sy);
        }
    }
}

Result<void> present(HWND window, PixelPoint position, std::int32_t size,
                     const DragGhostIcon& icon) {
    ScreenDc screen;
    if (screen.dc == nullptr) {
        return last_error().with_context("reading the screen's device context (GetDC)");
    }
    MemoryDc memory(screen.dc);
    if (memory.dc == nullptr) {
        return last_error().with_context("creating the ghost's device context");
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size;
    // A negative height makes the rows run top-down, matching the y * size + x indexing in
    // copy_scaled; at 32 bits per pixel the rows have no padding.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap surface;
    surface.bitmap = CreateDIBSection(screen.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (surface.bitmap == nullptr || bits == nullptr) {
        return last_error().with_context("creating the ghost's surface (CreateDIBSection)");
    }
    const HGDIOBJ old = SelectObject(memory.dc, surface.bitmap);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // Starts fully transparent, so whatever the picture leaves uncovered stays invisible. With
    // neither a bitmap nor an icon, the ghost is blank but still succeeds.
    std::memset(pixels, 0, static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    if (icon.bitmap) {
        copy_scaled(*icon.bitmap, pixels, size);
    } else if (icon.icon != nullptr) {
        DrawIconEx(memory.dc, 0, 0, icon.icon, size, size, 0, nullptr, DI_NORMAL);
    }
    POINT at{position.x, position.y};
    SIZE extent{size, size};
    POINT origin{0, 0};
    // Per-pixel alpha at full overall opacity. This mode expects premultiplied colours, and
    // copy_scaled passes pixels through unchanged, so the cached picture must already be
    // premultiplied.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL updated = UpdateLayeredWindow(window, screen.dc, &at, &extent, memory.dc, &origin, 0,
                                             &blend, ULW_ALPHA);
    // Deselects the surface before the guards run: it is declared last and so is deleted first,
    // while the memory context still exists.
    SelectObject(memory.dc, old);
    if (!updated) {
        return last_error().with_context("drawing the drag ghost (UpdateLayeredWindow)");
    }
    return {};
}

}  // namespace

Result<void> create_drag_ghost(DragGhost& ghost, HINSTANCE instance, PixelPoint cursor,
                               std::int32_t size, const DragGhostIcon& icon) {
    // Runs before any check, so a failed creation leaves no ghost rather than the old one.
    destroy_drag_ghost(ghost);
    if (size <= 0) {
        return Error::message_only("the drag ghost has no size");
    }
    auto window = windowing::create_popup_window(instance, L"Vellora Drag Icon",
                                                 WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST);
    if (!window.ok()) {
        return std::move(window).error();
    }
    const PixelPoint position = drag_ghost_position(cursor, size);
    // Drawn while still hidden, so the window first appears with its picture.
    VELLORA_TRY(present(window.value().get(), position, size, icon));
    if (!SetWindowPos(window.value().get(), HWND_TOPMOST, position.x, position.y, size, size,
                      SWP_NOACTIVATE | SWP_SHOWWINDOW)) {
        return last_error().with_context("showing the drag ghost");
    }
    // Stored only once every step has succeeded; later calls take a held window to be a shown
    // ghost.
    ghost.window = std::move(window.value());
    ghost.position = position;
    ghost.size = size;
    return {};
}

void move_drag_ghost(DragGhost& ghost, PixelPoint cursor) {
    if (!ghost.window) {
        return;
    }
    const PixelPoint position = drag_ghost_position(cursor, ghost.size);
    if (position == ghost.position) {
        return;
    }
    ghost.position = position;
    SetWindowPos(ghost.window.get(), nullptr, position.x, position.y, ghost.size, ghost.size,
                 SWP_NOACTIVATE | SWP_NOZORDER);
}

// Puts the ghost back on top of the topmost windows at its stored place, without activating it;
// move_drag_ghost leaves the stacking order alone.
void place_drag_ghost(const DragGhost& ghost) {
    if (ghost.window) {
        SetWindowPos(ghost.window.get(), HWND_TOPMOST, ghost.position.x, ghost.position.y,
                     ghost.size, ghost.size, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

void destroy_drag_ghost(DragGhost& ghost) {
    ghost.window.reset();
    ghost.size = 0;
}

}  // namespace vellora::dock
