/*
 * Paints soft discs and rotated shapes into a buffer of premultiplied pixels. The shapes start as
 * outlines in unit coordinates, are rasterized once into coverage masks and are then sampled for
 * every sprite. Both drawing functions limit their loops to the pixels touched by the shape,
 * multiply coverage by the colour's alpha and hand the result to blend. A buffer too small for its
 * stated size is left alone.
 */
#include "seasonal/sprites.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vellora::seasonal {
namespace {

// Points in -1..1 with y growing downwards; the last point joins the first. The first point lies
// below its neighbours and makes the notch at the top.
constexpr UnitPoint kPetalOutline[] = {
    {0, -0.48f},      {0.14f, -0.82f}, {0.28f, -0.94f},  {0.44f, -0.88f},  {0.55f, -0.7f},
    {0.58f, -0.43f},  {0.54f, -0.18f}, {0.43f, 0.1f},    {0.31f, 0.36f},   {0.15f, 0.62f},
    {0, 0.9f},        {-0.15f, 0.62f}, {-0.31f, 0.36f},  {-0.43f, 0.1f},   {-0.54f, -0.18f},
    {-0.58f, -0.43f}, {-0.55f, -0.7f}, {-0.44f, -0.88f}, {-0.28f, -0.94f}, {-0.14f, -0.82f},
};

constexpr UnitPoint kLeafOutline[] = {
    {0, -0.98f},      {0.23f, -0.43f},  {0.56f, -0.74f},  {0.46f, -0.16f},  {0.96f, -0.35f},
    {0.79f, 0.04f},   {0.91f, 0.23f},   {0.43f, 0.52f},   {0.09f, 0.48f},   {0.13f, 0.94f},
    {-0.08f, 0.98f},  {-0.11f, 0.48f},  {-0.43f, 0.53f},  {-0.92f, 0.24f},  {-0.79f, 0.03f},
    {-0.97f, -0.34f}, {-0.46f, -0.16f}, {-0.57f, -0.73f}, {-0.24f, -0.43f},
};

// Counts the edges crossed by a ray running right from the point; an odd number means inside. The
// outline must not be empty, which rasterize_mask checks.
bool inside_outline(std::span<const UnitPoint> outline, double x, double y) noexcept {
    bool inside = false;
    // Starting from the last point includes the edge that closes the outline.
    const UnitPoint* previous = &outline.back();
    for (const UnitPoint& vertex : outline) {
        const double xp = previous->x;
        const double yp = previous->y;
        const double xv = vertex.x;
        const double yv = vertex.y;
        // An endpoint exactly at y counts as not above it, so a corner shared by two edges is not
        // counted twice. Horizontal edges fail the first test, which also keeps the division from
        // being by 0.
        if ((y < yp) != (y < yv) && x < (y - yv) * (xp - xv) / (yp - yv) + xv) {
            inside = !inside;
        }
        previous = &vertex;
    }
    return inside;
}

// Pixel rows (or columns) a shape reaching `reach` pixels from `centre` touches, cut to
// 0..limit; empty when the shape lies outside or its numbers are not finite.
struct Span {
    std::int32_t begin = 0;
    std::int32_t end = 0;
};

// Centre 10.3 with reach 2.5 and limit 12 gives 7 up to but not including 12. Limits are applied
// before the casts so the values fit, and the negated comparison sends NaN to the empty span.
Span touched(double centre, double reach, std::int32_t limit) noexcept {
    const double first = std::max(std::floor(centre - reach), 0.0);
    const double last = std::min(std::ceil(centre + reach), static_cast<double>(limit));
    if (!(first < last)) {
        return {};
    }
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
}

// Source-over of `colour` at coverage c (1..255) into a premultiplied BGRA pixel.
void blend(std::uint32_t& pixel, std::uint32_t colour, std::uint32_t c) noexcept {
    const std::uint32_t keep = 255 - c;
    const auto mix = [&](std::uint32_t source, std::uint32_t dest) {
        // Adding 127 rounds to the nearest value: source 200 at coverage 128 over 100 gives 150.
        return (source * c + keep * dest + 127) / 255;
    };
    const std::uint32_t a = (255 * c + keep * (pixel >> 24) + 127) / 255;
    // Red sits in the lowest byte of the colour but in the third byte of the pixel, so red and
    // blue trade places. The colour's own alpha is not read because c already contains it.
    const std::uint32_t r = mix(colour & 0xFF, (pixel >> 16) & 0xFF);
    const std::uint32_t g = mix((colour >> 8) & 0xFF, (pixel >> 8) & 0xFF);
    const std::uint32_t b = mix((colour >> 16) & 0xFF, pixel & 0xFF);
    pixel = (a << 24) | (r << 16) | (g << 8) | b;
}

// Reading 0 outside the mask lets the sampler ask for neighbours past the edge and fades the
// border out.
std::uint32_t texel(const SpriteMask& mask, std::int32_t x, std::int32_t y) noexcept {
    if (x < 0 || y < 0 || x >= kMaskSide || y >= kMaskSide) {
        return 0;
    }
    return mask[static_cast<std::size_t>(y * kMaskSide + x)];
}

}  // namespace

bool PixelBuffer::drawable() const noexcept {
    return width > 0 && height > 0 &&
           pixels.size() / static_cast<std::size_t>(width) >= static_cast<std::size_t>(height);
}

SpriteMask rasterize_mask(std::span<const UnitPoint> outline) noexcept {
    SpriteMask mask{};
    if (outline.empty()) {
        return mask;
    }
    for (std::int32_t row = 0; row < kMaskSide; ++row) {
        for (std::int32_t column = 0; column < kMaskSide; ++column) {
            unsigned count = 0;
            // Four sample points per cell, at the quarters, give the edges intermediate steps.
            for (const double dy : {0.25, 0.75}) {
                for (const double dx : {0.25, 0.75}) {
                    const double x = (column + dx) / 16 - 1;
                    const double y = (row + dy) / 16 - 1;
                    count += inside_outline(outline, x, y) ? 1 : 0;
                }
            }
            // Counts 0 to 4 become 0, 63, 127, 191 and 255.
            mask[static_cast<std::size_t>(row * kMaskSide + column)] =
                static_cast<std::uint8_t>((count * 255) >> 2);
        }
    }
    return mask;
}

const SpriteMask& petal_mask() noexcept {
    // Built on the first call, which the language makes safe across threads, and kept so that the
    // returned reference stays valid.
    static const SpriteMask mask = rasterize_mask(kPetalOutline);
    return mask;
}

const SpriteMask& leaf_mask() noexcept {
    static const SpriteMask mask = rasterize_mask(kLeafOutline);
    return mask;
}

void draw_soft_disc(const PixelBuffer& buffer, float cx, float cy, float r,
                    std::uint32_t colour) noexcept {
    const std::uint32_t alpha = colour >> 24;
    if (alpha == 0 || !buffer.drawable()) {
        return;
    }
    // Half a pixel beyond the radius is where coverage reaches 0; it is full up to half a pixel
    // inside.
    const double reach = static_cast<double>(r) + 0.5;
    const Span rows = touched(cy, reach, buffer.height);
    const Span columns = touched(cx, reach, buffer.width);
    for (std::int32_t py = rows.begin; py < rows.end; ++py) {
        std::uint32_t* line = buffer.pixels.data() + static_cast<std::size_t>(py) * buffer.width;
        // Distances are measured from pixel centres, hence the half.
        const double dy = py + 0.5 - cy;
        for (std::int32_t px = columns.begin; px < columns.end; ++px) {
            const double dx = px + 0.5 - cx;
            // At radius 3, a pixel centre 3 away gets 0.5, which at alpha 200 makes c = 100.
            const double edge = std::clamp(reach - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            const auto c = static_cast<std::uint32_t>(std::lround(edge * alpha));
            if (c != 0) {
                blend(line[px], colour, c);
            }
        }
    }
}

// Goes from each buffer pixel back into the mask, so a turned or enlarged sprite has no holes. The
// size must be positive because it is divided by.
void draw_mask_sprite(const PixelBuffer& buffer, float cx, float cy, float b, float angle,
                      const SpriteMask& mask, std::uint32_t colour) noexcept {
    const std::uint32_t alpha = colour >> 24;
    if (alpha == 0 || !buffer.drawable() || !(b > 0) || !std::isfinite(angle)) {
        return;
    }
    // Half the diagonal of the sprite's square, so its corners fit at any angle.
    const double reach = b * std::numbers::sqrt2 + 0.5;
    const Span rows = touched(cy, reach, buffer.height);
    const Span columns = touched(cx, reach, buffer.width);
    // Mask texels per buffer pixel: the full side covers 2 * b pixels.
    const double k = kMaskSide / (2.0 * b);
    const double sn = std::sin(static_cast<double>(angle));
    const double cs = std::cos(static_cast<double>(angle));
    // Whole coordinates mean texel centres, so the middle lies half a texel before side / 2.
    constexpr double kCentre = (kMaskSide - 1) / 2.0;
    for (std::int32_t py = rows.begin; py < rows.end; ++py) {
        std::uint32_t* line = buffer.pixels.data() + static_cast<std::size_t>(py) * buffer.width;
        const double dy = py + 0.5 - cy;
        for (std::int32_t px = columns.begin; px < columns.end; ++px) {
            const double dx = px + 0.5 - cx;
            // Turns the offset back by the angle; with y growing downwards a positive angle turns
            // the sprite clockwise.
            const double u = (cs * dx + sn * dy) * k + kCentre;
            const double v = (cs * dy - sn * dx) * k + kCentre;
            // Beyond one texel outside the mask every neighbour is 0.
            if (!(u > -1 && u < kMaskSide && v > -1 && v < kMaskSide)) {
                continue;
            }
            // Floor and not a plain cast, which would take -0.4 to 0; with -1 the weights are 0.4
            // for the outside and 0.6 for texel 0.
            const double fu = std::floor(u);
            const double fv = std::floor(v);
            const auto iu = static_cast<std::int32_t>(fu);
            const auto iv = static_cast<std::int32_t>(fv);
            const double wu = u - fu;
            const double wv = v - fv;
            // Blends the four neighbours by closeness, first along the rows and then between them.
            const double top = texel(mask, iu, iv) * (1 - wu) + texel(mask, iu + 1, iv) * wu;
            const double bottom =
                texel(mask, iu, iv + 1) * (1 - wu) + texel(mask, iu + 1, iv + 1) * wu;
            const double sample = top * (1 - wv) + bottom * wv;
            // The sample is at most 255, so c does not exceed alpha and stays within the range
            // blend expects.
            const auto c = static_cast<std::uint32_t>(std::lround(alpha * sample / 255));
            if (c != 0) {
                blend(line[px], colour, c);
            }
        }
    }
}

}  // namespace vellora::seasonal
