#include "desktop_clock/clock_face.hpp"

#include <algorithm>

#include "graphics/color.hpp"
#include "graphics/text_format.hpp"

namespace vellora::desktop_clock {
namespace {

constexpr std::array<GlyphRows, 10> kDigits{{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x10, 0x1E, 0x01, 0x01, 0x1E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

constexpr int kGlyphColumns = 5;
// Column offsets (in units) of the four digits; the colon stands in the gap at 13.
constexpr std::array<float, 4> kDigitOffsets{0.0f, 6.5f, 15.5f, 22.0f};
constexpr float kColonColumn = 13.0f;
constexpr std::array<int, 2> kColonRows{2, 4};
// The matrix starts one unit in from the left and 1.55 units down.
constexpr float kMatrixLeft = 1.0f;
constexpr float kMatrixTop = 1.55f;

constexpr graphics::ColorF kLitShadow = graphics::rgba(10, 12, 16, 118);
constexpr graphics::ColorF kLitDot = graphics::rgba(252, 252, 250, 255);
constexpr graphics::ColorF kUnlitShadow = graphics::rgba(0, 0, 0, 26);
constexpr graphics::ColorF kUnlitDot = graphics::rgba(255, 255, 255, 22);
constexpr graphics::ColorF kColonDot = graphics::rgba(52, 211, 153, 242);
constexpr graphics::ColorF kPlateFill = graphics::rgba(18, 22, 26, 124);
constexpr graphics::ColorF kPlateOutline = graphics::rgba(255, 255, 255, 32);
constexpr graphics::ColorF kDateText = graphics::rgba(245, 247, 250, 236);

constexpr std::array<const char*, 7> kWeekdayNames{"日", "一", "二", "三", "四", "五", "六"};

graphics::PointF dot_centre(float origin_x, float origin_y, float unit, float column, int row) {
    return graphics::PointF{origin_x + kMatrixLeft * unit + (column + 0.5f) * unit,
                            origin_y + kMatrixTop * unit + (static_cast<float>(row) + 0.5f) * unit};
}

}  // namespace

bool same_minute(const ClockTime& a, const ClockTime& b) noexcept {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute;
}

GlyphRows digit_rows(std::uint8_t digit) noexcept {
    return digit < kDigits.size() ? kDigits[digit] : GlyphRows{};
}

std::vector<ClockDot> clock_dots(float origin_x, float origin_y, float unit, const ClockTime& t) {
    const std::array<std::uint8_t, 4> digits{
        static_cast<std::uint8_t>(t.hour / 10 % 10), static_cast<std::uint8_t>(t.hour % 10),
        static_cast<std::uint8_t>(t.minute / 10 % 10), static_cast<std::uint8_t>(t.minute % 10)};
    std::vector<ClockDot> dots;
    dots.reserve(digits.size() * kGlyphColumns * 7 + kColonRows.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const GlyphRows rows = digit_rows(digits[i]);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            for (int c = 0; c < kGlyphColumns; ++c) {
                const bool lit = (rows[r] >> (kGlyphColumns - 1 - c)) & 1u;
                dots.push_back(ClockDot{dot_centre(origin_x, origin_y, unit,
                                                   kDigitOffsets[i] + static_cast<float>(c), r),
                                        lit ? DotKind::Lit : DotKind::Unlit});
            }
        }
    }
    for (int row : kColonRows) {
        dots.push_back(
            ClockDot{dot_centre(origin_x, origin_y, unit, kColonColumn, row), DotKind::Colon});
    }
    return dots;
}

std::string clock_date_text(const ClockTime& t) {
    return std::to_string(t.month) + "月" + std::to_string(t.day) + "日 · 周" +
           kWeekdayNames[t.weekday % kWeekdayNames.size()];
}

Result<void> paint_desktop_clock(graphics::Canvas& canvas, float origin_x, float origin_y,
                                 float unit, const ClockTime& t) {
    // Rounded squares with a corner radius of half their side look round and stay crisp at any
    // unit; the floors keep the smallest previews' dots visible.
    const float s = std::max(0.38f * unit, 0.9f);
    const float drop = std::max(0.12f * unit, 0.5f);
    for (const ClockDot& dot : clock_dots(origin_x, origin_y, unit, t)) {
        const bool dim = dot.kind == DotKind::Unlit;
        const float x = dot.centre.x;
        const float y = dot.centre.y;
        canvas.fill_rounded_rect(graphics::RectF{x - s, y - s + drop, x + s, y + s + drop}, s,
                                 dim ? kUnlitShadow : kLitShadow);
        const graphics::ColorF face =
            dot.kind == DotKind::Colon ? kColonDot : (dim ? kUnlitDot : kLitDot);
        canvas.fill_rounded_rect(graphics::RectF{x - s, y - s, x + s, y + s}, s, face);
    }

    const graphics::RectF plate{origin_x + 5.2f * unit, origin_y + 10.6f * unit,
                                origin_x + 23.8f * unit, origin_y + 14.3f * unit};
    const float radius = (plate.bottom - plate.top) / 2.0f;
    canvas.fill_rounded_rect(plate, radius, kPlateFill);
    canvas.stroke_rounded_rect(plate, radius, std::max(0.08f * unit, 0.6f), kPlateOutline);

    graphics::TextFormat format = graphics::text_format(1.95f * unit, 1.0, 500);
    format.align = graphics::TextAlign::Center;
    format.paragraph = graphics::ParagraphAlign::Center;
    canvas.draw_text(clock_date_text(t), plate, format, kDateText);
    return canvas.status();
}

}  // namespace vellora::desktop_clock
