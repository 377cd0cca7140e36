/*
 * Runs the popup from opening to hiding, with its state kept in WindowPreview. Opening collects
 * the live windows and shows the first page; showing lays the page out, builds its cells, paints
 * them into an off-screen surface, places the window and starts the slide, and turning a page
 * takes the same path. WM_PAINT only copies that surface to the screen, so a change of look has to
 * be painted into it first. Painting, hit tests and animation steps do nothing while there is no
 * surface.
 */
#include "shell/window_preview_win.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/unicode_case.hpp"
#include "base/units.hpp"
#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "shell/window_preview_painter.hpp"
#include "windowing/window_class_win.hpp"
#include "windowing/window_helpers_win.hpp"

namespace vellora::shell {
namespace {

constexpr DWORD kRoundCorners = 2;  // DWMWCP_ROUND

std::string narrow(const std::wstring& w) {
    return utf16_to_utf8_lossy(from_wide(w));
}

PreviewHitFacts hit_facts(const WindowPreview& p) {
    PreviewHitFacts f;
    f.scale = p.scale;
    f.cell_width = p.cell_width;
    f.cells = p.cells.size();
    f.page = p.page;
    f.pages = preview_page_count(p);
    f.width = p.width;
    return f;
}

// The buffer holds 511 characters and the terminator, so longer titles are cut. A failed call and
// an untitled window both give an empty string.
std::wstring read_title(HWND window) {
    wchar_t buffer[512] = {};
    const int n = GetWindowTextW(window, buffer, 512);
    return std::wstring(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The class icon and the stock fallback are shared handles that must not be destroyed here, so the
// owner gets a copy.
UniqueIcon class_icon(HWND window) {
    HICON icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    if (!icon) {
        icon = LoadIconW(nullptr, IDI_APPLICATION);
    }
    return UniqueIcon(icon ? CopyIcon(icon) : nullptr);
}

// A thumbnail for the cell: a parked one of the same window and process, else a new one.
UniqueThumbnail thumbnail_for(WindowPreview& p, HWND source, DWORD pid, const PixelRect& box) {
    const std::int32_t w = box.right - box.left;
    const std::int32_t h = box.bottom - box.top;
    for (auto it = p.pool.begin(); it != p.pool.end(); ++it) {
        // The process is compared as well, because Windows can give a closed window's handle value
        // to a new window.
        if (it->source == source && it->process_id == pid) {
            UniqueThumbnail t = std::move(it->thumbnail);
            p.pool.erase(it);
            if (fit_thumbnail(t.get(), box.left, box.top, w, h)) {
                return t;
            }
            break;  // t is unregistered as it goes
        }
    }
    HTHUMBNAIL raw = nullptr;
    if (FAILED(DwmRegisterThumbnail(p.window.get(), source, &raw)) || !raw) {
        return {};
    }
    UniqueThumbnail t(raw);
    if (!fit_thumbnail(t.get(), box.left, box.top, w, h)) {
        return {};
    }
    return t;
}

PreviewCell make_cell(WindowPreview& p, HWND window, std::size_t index) {
    PreviewCell cell;
    cell.window = window;
    cell.title = to_wide(preview_cell_title(from_wide(read_title(window)), from_wide(p.app_name)));

    DWORD affinity = 0;
    // A non-zero affinity means the window restricts capture of its content, so it gets no
    // thumbnail. If the call fails, the window counts as not excluded.
    const bool excluded = GetWindowDisplayAffinity(window, &affinity) && affinity != 0;
    if (!excluded) {
        const PixelRect box = preview_thumbnail_box(index, p.cell_width, p.scale);
        DWORD pid = 0;
        if (box.right - box.left >= 1 && box.bottom - box.top >= 1 &&
            GetWindowThreadProcessId(window, &pid) != 0) {
            cell.thumbnail = thumbnail_for(p, window, pid, box);
            if (cell.thumbnail) {
                cell.source = window;
                cell.process_id = pid;
            }
        }
    }
    cell.placeholder = preview_placeholder(excluded, IsIconic(window) != FALSE);
    if (!p.app_icon) {
        cell.icon = class_icon(window);
    }
    return cell;
}

// Strings are copied but icon handles are borrowed, so the model must not outlive the icons held
// by p.
PreviewPaintModel paint_model(const WindowPreview& p) {
    PreviewPaintModel m;
    m.scale = p.scale;
    m.cell_width = p.cell_width;
    m.width = p.width;
    m.height = p.height;
    m.light = p.light;
    m.window_count = p.windows.size();
    m.page = p.page;
    m.pages = preview_page_count(p);
    m.hover = p.hover;
    m.pressed = p.pressed;
    m.app_icon = reinterpret_cast<graphics::NativeIconHandle>(p.app_icon.get());
    for (const PreviewCell& c : p.cells) {
        PreviewCellView v;
        v.title = narrow(c.title);
        v.has_thumbnail = static_cast<bool>(c.thumbnail);
        v.placeholder = c.placeholder;
        v.icon = reinterpret_cast<graphics::NativeIconHandle>(c.icon.get());
        m.cells.push_back(std::move(v));
    }
    return m;
}

}  // namespace

// Rounds up by adding k - 1: 11 windows at 5 per page give 15 / 5 = 3. With no windows, 4 / 5 = 0
// is raised to 1, and a zero cells_per_page counts as 1 to avoid dividing by zero.
std::uint32_t preview_page_count(const WindowPreview& p) {
    const std::size_t k = std::max<std::uint32_t>(p.cells_per_page, 1);
    return static_cast<std::uint32_t>(std::max<std::size_t>((p.windows.size() + k - 1) / k, 1));
}

Result<WindowPreview> create_window_preview(HINSTANCE instance, DWORD extra_ex_style) {
    auto window = windowing::create_popup_window(instance, L"Vellora Vesk preview", extra_ex_style);
    if (!window) {
        return std::move(window).error();
    }
    WindowPreview p;
    p.window = std::move(window.value());
    windowing::set_dwm_attribute(p.window.get(), windowing::kDwmWindowCornerPreference,
                                 kRoundCorners);
    windowing::set_dwm_attribute(p.window.get(), windowing::kDwmBorderColor,
                                 windowing::kDwmColorNone);
    p.cells.reserve(kPreviewMaxCells);
    return p;
}

std::size_t open_window_preview(WindowPreview& p, std::span<const HWND> windows,
                                std::int32_t anchor_x, std::int32_t anchor_y, const RECT& bounds,
                                double requested_scale, HICON icon, std::string_view app_name) {
    // Resets the page and parks the old thumbnails for reuse. It also clears p.windows and
    // p.app_icon, so the arguments must not refer to those.
    hide_window_preview(p);
    for (HWND w : windows) {
        if (IsWindow(w)) {
            p.windows.push_back(w);
        }
    }
    if (p.windows.empty()) {
        return 0;
    }
    p.app_icon.reset(icon ? CopyIcon(icon) : nullptr);
    p.app_name = utf8_to_wide(trim_unicode_white_space(app_name));
    p.cells_per_page = preview_cells_per_page(static_cast<std::int32_t>(bounds.right - bounds.left),
                                              requested_scale);
    p.opened = true;
    p.bounds = bounds;
    p.anchor_x = anchor_x;
    p.anchor_y = anchor_y;
    p.requested_scale = requested_scale;
    // A failure part way is undone by hiding; the spare surface is dropped too, so the next open
    // creates a new one.
    if (!show_window_preview(p).ok()) {
        hide_window_preview(p);
        p.spare.reset();
        return 0;
    }
    return p.cells.size();
}

std::size_t open_window_preview_at(WindowPreview& p, const std::vector<HWND>& windows,
                                   std::int32_t anchor_x, std::int32_t anchor_y,
                                   std::int32_t bounds_width) {
    const RECT bounds{0, 0, bounds_width, anchor_y};
    return open_window_preview(p, windows, anchor_x, anchor_y, bounds, 1.0, nullptr, {});
}

Result<void> show_window_preview(WindowPreview& p) {
    if (!p.opened) {
        return ok_result();
    }
    // Has to come before the cells are built: it empties the list they are appended to and puts
    // the thumbnails where thumbnail_for can find them.
    park_preview_thumbnails(p);
    p.hover = PreviewHit::none();
    p.pressed = PreviewHit::none();

    PreviewLayoutInput in;
    in.bounds = {p.bounds.left, p.bounds.top, p.bounds.right, p.bounds.bottom};
    in.anchor_x = p.anchor_x;
    in.anchor_y = p.anchor_y;
    in.requested_scale = p.requested_scale;
    in.window_count = p.windows.size();
    in.cells_per_page = p.cells_per_page;
    in.page = p.page;
    auto layout = layout_window_preview(in);
    if (!layout) {
        return std::move(layout).error();
    }
    const PreviewLayout& l = *layout;

    std::optional<PreviewSurface> target = std::move(p.surface);
    // A moved-from optional still holds a value, so only the reset makes it empty.
    p.surface.reset();
    if (!target) {
        target = std::move(p.spare);
        p.spare.reset();
    }
    // Reuse needs an exact match of size and scale. Otherwise the old surface is released before
    // the new one is created, so that both are not held at once.
    if (!target || target->surface.width() != l.width || target->surface.height() != l.height ||
        target->scale != l.scale) {
        target.reset();
        auto made = graphics::CanvasSurface::create(l.width, l.height, false);
        if (!made) {
            return std::move(made).error();
        }
        target = PreviewSurface{std::move(made.value()), l.scale};
    }
    p.surface = std::move(target);

    // base_x and base_y are the resting place; x and y follow the window as it slides, starting at
    // open_y.
    p.base_x = l.x;
    p.base_y = l.y;
    p.x = l.x;
    p.y = l.open_y;
    p.width = l.width;
    p.height = l.height;
    p.scale = l.scale;
    p.cell_width = l.cell_width;
    for (std::size_t i = 0; i < l.cells; ++i) {
        p.cells.push_back(make_cell(p, p.windows[l.first_window + i], i));
    }
    // Painted before the window is shown, so its first WM_PAINT finds a finished picture.
    VELLORA_TRY(paint_window_preview(p));

    p.animation = PreviewAnimation{PreviewAnimation::State::Opening, system_clock().now(), 0, 1};
    if (!SetWindowPos(p.window.get(), HWND_TOPMOST, p.x, p.y, p.width, p.height,
                      SWP_NOACTIVATE | SWP_SHOWWINDOW)) {
        return last_error();
    }
    return ok_result();
}

Result<void> paint_window_preview(WindowPreview& p) {
    if (!p.surface) {
        return ok_result();
    }
    const PreviewPaintModel model = paint_model(p);
    auto drawn = p.surface->surface.draw(
        std::nullopt, preview_background(p.light),
        [&](graphics::Canvas& canvas) { paint_window_preview(canvas, model); });
    if (!drawn) {
        return std::move(drawn).error();
    }
    InvalidateRect(p.window.get(), nullptr, FALSE);
    return ok_result();
}

// BeginPaint and EndPaint run even without a surface, because they validate the update region;
// otherwise Windows would keep sending WM_PAINT.
void blit_window_preview(WindowPreview& p) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(p.window.get(), &ps);
    if (dc && p.surface) {
        const auto& target = p.surface->surface.target();
        BitBlt(dc, 0, 0, target.width, target.height, target.surface.dc(), 0, 0, SRCCOPY);
    }
    EndPaint(p.window.get(), &ps);
}

// Can be called repeatedly: without a surface it leaves the window and the spare alone. The pool
// survives, so a later open can take its thumbnails back.
void hide_window_preview(WindowPreview& p) {
    if (p.surface) {
        ShowWindow(p.window.get(), SW_HIDE);
        p.spare = std::move(p.surface);
        p.surface.reset();
    }
    park_preview_thumbnails(p);
    p.windows.clear();
    p.app_icon.reset();
    p.app_name.clear();
    p.opened = false;
    p.page = 0;
    p.hover = PreviewHit::none();
    p.pressed = PreviewHit::none();
}

PreviewPose preview_animation(const WindowPreview& p, Instant now) {
    return preview_pose(p.animation, now);
}

// Starts from the current pose, so closing in the middle of the opening slide does not jump. A
// second call while closing is ignored and does not restart the timing.
void begin_preview_close(WindowPreview& p, Instant now) {
    if (!p.surface || p.animation.state == PreviewAnimation::State::Closing) {
        return;
    }
    const PreviewPose pose = preview_pose(p.animation, now);
    p.animation =
        PreviewAnimation{PreviewAnimation::State::Closing, now, static_cast<float>(pose.offset),
                         static_cast<float>(pose.opacity)};
}

bool step_window_preview(WindowPreview& p, Instant now) {
    if (!p.surface) {
        return false;
    }
    const PreviewStep step = step_preview_animation(p.animation, now);
    if (step.hide) {
        hide_window_preview(p);
        return false;
    }
    if (!step.move) {
        return false;
    }
    const PreviewPose pose = preview_pose(p.animation, now);
    // The offset is in DIP: 10 at scale 1.5 puts the window 15 pixels below its resting place.
    const std::int32_t y = p.base_y + round_saturate_i32(p.scale * pose.offset);
    if (SetWindowPos(p.window.get(), nullptr, p.base_x, y, p.width, p.height,
                     SWP_NOACTIVATE | SWP_NOZORDER)) {
        // Updated only after a successful move, so hit tests use the place where the window really
        // is.
        p.x = p.base_x;
        p.y = y;
    }
    if (p.animation.state == PreviewAnimation::State::Closing) {
        // An opacity of 0.4 becomes 102; the clamp keeps values outside 0 to 1 from wrapping in
        // the byte.
        const auto alpha =
            static_cast<BYTE>(std::clamp(round_saturate_i32(255 * pose.opacity), 0, 255));
        for (const PreviewCell& c : p.cells) {
            if (c.thumbnail) {
                DWM_THUMBNAIL_PROPERTIES props{};
                props.dwFlags = DWM_TNP_OPACITY;
                props.opacity = alpha;
                DwmUpdateThumbnailProperties(c.thumbnail.get(), &props);
            }
        }
    }
    return step.running;
}

PreviewHit hit_test_window_preview(const WindowPreview& p, POINT point) {
    if (!p.surface) {
        return PreviewHit::none();
    }
    // point is in screen pixels. Subtracting as double cannot overflow, and using the current
    // position rather than the resting one keeps hits right during a slide.
    return hit_test_preview(hit_facts(p), static_cast<double>(point.x) - p.x,
                            static_cast<double>(point.y) - p.y);
}

Result<PreviewAction> preview_hit_action(WindowPreview& p, POINT point) {
    const PreviewHit hit = hit_test_window_preview(p, point);
    // An index outside the page gives null, so an action can carry a null window.
    const auto cell_window = [&](std::int32_t i) -> HWND {
        return i >= 0 && static_cast<std::size_t>(i) < p.cells.size() ? p.cells[i].window : nullptr;
    };
    switch (hit.kind) {
        case PreviewHit::Kind::CloseMark:
            return PreviewAction{PreviewAction::Kind::Close, cell_window(hit.value)};
        case PreviewHit::Kind::Cell:
            return PreviewAction{PreviewAction::Kind::Activate, cell_window(hit.value)};
        case PreviewHit::Kind::PageArrow:
            VELLORA_TRY(page_window_preview(p, hit.value));
            return PreviewAction{};
        case PreviewHit::Kind::None:
            break;
    }
    return PreviewAction{};
}

Result<void> update_preview_hover(WindowPreview& p, POINT point, bool press) {
    const PreviewHit h = hit_test_window_preview(p, point);
    // A press marks the target now, and later moves keep it while the left button is down. Asking
    // for the button state also notices a release that happened outside the popup.
    PreviewHit pressed = p.pressed;
    if (press) {
        pressed = h;
    } else if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0) {
        pressed = PreviewHit::none();
    }
    if (p.hover == h && p.pressed == pressed) {
        return ok_result();
    }
    p.hover = h;
    p.pressed = pressed;
    return paint_window_preview(p);
}

Result<void> page_window_preview(WindowPreview& p, std::int32_t delta) {
    const std::int64_t last = std::int64_t{preview_page_count(p)} - 1;
    // Summed in 64 bits so it cannot wrap below zero: page 0 with delta -1 gives -1, is clamped to
    // 0 and changes nothing.
    const auto next =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{p.page} + delta, 0, last));
    if (next == p.page) {
        return ok_result();
    }
    p.page = next;
    // A page change replays the opening slide, since showing restarts the animation.
    return show_window_preview(p);
}

bool window_preview_shown(const WindowPreview& p) {
    return p.opened && p.surface && IsWindowVisible(p.window.get());
}

bool preview_contains(const WindowPreview& p, POINT point) {
    // Right and bottom edges are exclusive: x 100 with width 200 covers 100 to 299. The 64-bit
    // sums cannot overflow.
    return window_preview_shown(p) && point.x >= p.x &&
           std::int64_t{point.x} < std::int64_t{p.x} + p.width && point.y >= p.y &&
           std::int64_t{point.y} < std::int64_t{p.y} + p.height;
}

HWND window_preview_handle(const WindowPreview& p) {
    return p.window.get();
}

bool activate_preview_cell(WindowPreview& p, std::int32_t x) {
    const auto index = preview_cell_at(x, p.scale, p.cell_width, p.cells.size());
    return index && windowing::activate_window(p.cells[*index].window);
}

bool fit_thumbnail(HTHUMBNAIL thumbnail, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height) {
    SIZE source{};
    if (FAILED(DwmQueryThumbnailSourceSize(thumbnail, &source))) {
        return false;
    }
    const auto dest = fit_thumbnail_rect({x, y, x + width, y + height}, source.cx, source.cy);
    if (!dest) {
        return false;
    }
    DWM_THUMBNAIL_PROPERTIES props{};
    // Sets all three because a parked thumbnail may come back hidden by parking and faded by a
    // close.
    props.dwFlags = DWM_TNP_RECTDESTINATION | DWM_TNP_OPACITY | DWM_TNP_VISIBLE;
    props.rcDestination = RECT{dest->left, dest->top, dest->right, dest->bottom};
    props.opacity = 255;
    props.fVisible = TRUE;
    return SUCCEEDED(DwmUpdateThumbnailProperties(thumbnail, &props));
}

void park_preview_thumbnails(WindowPreview& p) {
    for (PreviewCell& c : p.cells) {
        if (!c.thumbnail) {
            continue;
        }
        DWM_THUMBNAIL_PROPERTIES props{};
        props.dwFlags = DWM_TNP_VISIBLE;
        props.fVisible = FALSE;
        if (FAILED(DwmUpdateThumbnailProperties(c.thumbnail.get(), &props))) {
            continue;  // unregistered with the cell
        }
        // With ten already parked, the oldest goes to make room, and popping it unregisters it.
        if (p.pool.size() >= kPreviewPoolCapacity) {
            p.pool.pop_front();
        }
        p.pool.push_back(ParkedThumbnail{std::move(c.thumbnail), c.source, c.process_id});
    }
    // Frees the icons and any thumbnail that was not moved to the pool.
    p.cells.clear();
}

}  // namespace vellora::shell
