#pragma once
// The window-preview popup's geometry: how many cells fit, the popup's size, scale and place
// above the item, where each thumbnail goes, what lies under a point, and the open and close
// animations. Sizes are DIPs times the popup's effective scale; positions are screen pixels.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"

namespace vellora::shell {

inline constexpr std::uint32_t kPreviewMaxCells = 5;
inline constexpr double kPreviewPadding = 4;   // DIP on both sides
inline constexpr double kPreviewCellGap = 6;   // DIP between cells
inline constexpr double kPreviewHeight = 135;  // DIP, one page
inline constexpr double kPreviewPagedHeight = 163;

// floor((bounds width / scale - 32 + 6) / 176), 1..5.
std::uint32_t preview_cells_per_page(std::int32_t bounds_width, double scale);
// clamp(bounds width / scale - 32, 92, 170) DIP; 92 for an invalid value.
double preview_cell_width(std::int32_t bounds_width, double scale);

struct PreviewLayoutInput {
    PixelRect bounds;
    std::int32_t anchor_x = 0;
    std::int32_t anchor_y = 0;
    double requested_scale = 1;
    std::size_t window_count = 0;
    std::uint32_t cells_per_page = 1;
    std::uint32_t page = 0;
};

struct PreviewLayout {
    std::uint32_t pages = 1;
    std::size_t first_window = 0;  // index of the page's first window
    std::size_t cells = 0;         // cells on this page
    double cell_width = 92;        // DIP
    double width_dip = 0;
    double height_dip = kPreviewHeight;
    double scale = 1;  // effective
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::int32_t x = 0;  // resting position
    std::int32_t y = 0;
    std::int32_t open_y = 0;  // where the opening animation starts (10 DIP lower)
};

// E_INVALIDARG "No room for the window preview" when no positive scale fits.
Result<PreviewLayout> layout_window_preview(const PreviewLayoutInput& input);

// A thumbnail's box in popup pixels for cell i.
PixelRect preview_thumbnail_box(std::size_t cell, double cell_width, double scale);

// The destination of a thumbnail of source size (sw, sh) fitted and centred in the box; none
// for a source without size.
std::optional<PixelRect> fit_thumbnail_rect(const PixelRect& box, std::int32_t source_width,
                                            std::int32_t source_height);

// What lies under a point.
struct PreviewHit {
    enum class Kind : std::uint8_t { None, Cell, CloseMark, PageArrow };
    Kind kind = Kind::None;
    std::int32_t value = 0;  // cell index on the page, or the arrow's direction (-1, +1)

    static PreviewHit none() { return {}; }
    static PreviewHit cell(std::int32_t i) { return {Kind::Cell, i}; }
    static PreviewHit close_mark(std::int32_t i) { return {Kind::CloseMark, i}; }
    static PreviewHit arrow(std::int32_t direction) { return {Kind::PageArrow, direction}; }
    friend bool operator==(const PreviewHit& a, const PreviewHit& b) {
        return a.kind == b.kind && (a.kind == Kind::None || a.value == b.value);
    }
};

struct PreviewHitFacts {
    double scale = 1;
    double cell_width = 92;
    std::size_t cells = 0;
    std::uint32_t page = 0;
    std::uint32_t pages = 1;
    std::int32_t width = 1;  // pixels
};
// (dx, dy): the point relative to the popup's current top-left, in pixels.
PreviewHit hit_test_preview(const PreviewHitFacts& facts, double dx, double dy);

// The cell index under x (popup pixels) as the prototype harness clicks it; none in a gap.
std::optional<std::size_t> preview_cell_at(double x, double scale, double cell_width,
                                           std::size_t cells);

// The popup's animation state.
struct PreviewAnimation {
    enum class State : std::uint8_t { Opening, Open, Closing };
    State state = State::Open;
    Instant start{};
    float start_offset = 0;   // closing only
    float start_opacity = 1;  // closing only
};

struct PreviewPose {
    double offset = 0;  // DIP, downwards
    double opacity = 1;
};
PreviewPose preview_pose(const PreviewAnimation& animation, Instant now);

// One animation step's decision.
struct PreviewStep {
    bool hide = false;     // the close has run its course
    bool move = false;     // place the window at the pose
    bool running = false;  // another step is wanted
};
// Closing for 130 ms or more: hide. Opening for 185 ms or more: becomes open (and still moves).
PreviewStep step_preview_animation(PreviewAnimation& animation, Instant now);

// A window title as a cell shows it: a trailing unpaired high surrogate dropped, line and tab
// characters turned into spaces; an empty title gives the app's name, an empty name "应用窗口".
std::u16string preview_cell_title(std::u16string title, const std::u16string& app_name);

// "此窗口不允许预览" for a window excluded from capture, "最小化窗口暂无预览" for a minimised
// one, else "暂时无法显示窗口预览".
std::string preview_placeholder(bool excluded_from_capture, bool minimized);

}  // namespace vellora::shell
