#pragma once
// The dock's window-preview popup: one per dock run, reused for every item. It shows a cell per
// window of the item (title, live DWM thumbnail or a placeholder line, close mark) in pages of
// up to five, and slides in and out. Thumbnails are parked and matched again by window and
// process, so hovering item after item does not flood the compositor with registrations; the
// drawing surface survives a hide and is reused while the size and scale stay the same.
// UI thread only.

#include <windows.h>
#include <dwmapi.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/unique_handle_win.hpp"
#include "graphics/canvas_d2d_win.hpp"
#include "shell/window_preview_layout.hpp"

namespace vellora::shell {

// A registered DWM thumbnail; unregistered when its owner goes.
struct ThumbnailTraits {
    using Handle = HTHUMBNAIL;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle t) noexcept { DwmUnregisterThumbnail(t); }
};
using UniqueThumbnail = UniqueHandle<ThumbnailTraits>;

struct PreviewCell {
    UniqueThumbnail thumbnail;  // present: shown in the cell
    HWND source = nullptr;
    DWORD process_id = 0;
    UniqueIcon icon;  // loaded only when the popup has no app icon
    std::wstring title;
    std::string placeholder;
    HWND window = nullptr;
};

struct ParkedThumbnail {
    UniqueThumbnail thumbnail;
    HWND source = nullptr;
    DWORD process_id = 0;
};

struct PreviewSurface {
    graphics::CanvasSurface surface;
    double scale = 1;
};

struct WindowPreview {
    // Declared first so it goes last: thumbnails are unregistered while it still exists.
    UniqueWindow window;
    UniqueIcon app_icon;
    bool opened = false;
    RECT bounds{};
    std::int32_t anchor_x = 0;
    std::int32_t anchor_y = 0;
    double requested_scale = 1;
    std::vector<HWND> windows;
    std::vector<PreviewCell> cells;    // capacity 5
    std::deque<ParkedThumbnail> pool;  // at most 10, oldest first
    std::wstring app_name;
    PreviewAnimation animation;
    PreviewHit hover;
    PreviewHit pressed;
    std::optional<PreviewSurface> surface;
    std::optional<PreviewSurface> spare;
    std::int32_t base_x = 0;
    std::int32_t base_y = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 1;
    std::int32_t height = 1;
    double scale = 1;
    double cell_width = 92;
    std::uint32_t page = 0;
    std::uint32_t cells_per_page = 1;
    bool light = false;
};

inline constexpr std::size_t kPreviewPoolCapacity = 10;

// ceil(windows / cells per page), at least 1.
std::uint32_t preview_page_count(const WindowPreview& preview);

Result<WindowPreview> create_window_preview(HINSTANCE instance, DWORD extra_ex_style);

// Hides the popup, fills it and shows it; the number of cells shown (0: nothing shown).
std::size_t open_window_preview(WindowPreview& preview, std::span<const HWND> windows,
                                std::int32_t anchor_x, std::int32_t anchor_y, const RECT& bounds,
                                double requested_scale, HICON icon, std::string_view app_name);
// The prototype harness's form: bounds (0, 0, width, anchor y), scale 1, no icon, no name.
std::size_t open_window_preview_at(WindowPreview& preview, const std::vector<HWND>& windows,
                                   std::int32_t anchor_x, std::int32_t anchor_y,
                                   std::int32_t bounds_width);

Result<void> show_window_preview(WindowPreview& preview);
Result<void> paint_window_preview(WindowPreview& preview);
// The popup's WM_PAINT.
void blit_window_preview(WindowPreview& preview);
void hide_window_preview(WindowPreview& preview);

void begin_preview_close(WindowPreview& preview, Instant now);
// One animation step; true while an animation is running.
bool step_window_preview(WindowPreview& preview, Instant now);
PreviewPose preview_animation(const WindowPreview& preview, Instant now);

PreviewHit hit_test_window_preview(const WindowPreview& preview, POINT point);

struct PreviewAction {
    enum class Kind : std::uint8_t { Nothing, Activate, Close };
    Kind kind = Kind::Nothing;
    HWND window = nullptr;
};
Result<PreviewAction> preview_hit_action(WindowPreview& preview, POINT point);

Result<void> update_preview_hover(WindowPreview& preview, POINT point, bool press);
Result<void> page_window_preview(WindowPreview& preview, std::int32_t delta);

bool window_preview_shown(const WindowPreview& preview);
bool preview_contains(const WindowPreview& preview, POINT point);
HWND window_preview_handle(const WindowPreview& preview);

// The prototype harness's click: activates the window of the cell under x (popup pixels).
bool activate_preview_cell(WindowPreview& preview, std::int32_t x);

// Places a thumbnail in the box (popup pixels), fitted and centred; false on failure.
bool fit_thumbnail(HTHUMBNAIL thumbnail, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height);

void park_preview_thumbnails(WindowPreview& preview);

}  // namespace vellora::shell
