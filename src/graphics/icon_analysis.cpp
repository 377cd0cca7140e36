#include "graphics/icon_analysis.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vellora::graphics {

std::optional<Rgb8> accent_color(std::span<const PremultipliedBgra> pixels) {
    double total = 0;
    double sum_r = 0;
    double sum_g = 0;
    double sum_b = 0;
    for (PremultipliedBgra p : pixels) {
        if (bgra_alpha(p) < 128) {
            continue;
        }
        const double r = bgra_red(p);
        const double g = bgra_green(p);
        const double b = bgra_blue(p);
        const double mx = std::max({r, g, b});
        const double mn = std::min({r, g, b});
        double saturation = 0.08;
        if (mx > 1) {
            const double s = (mx - mn) / mx;
            saturation = s * s + 0.08;
        }
        const double luminance = (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
        const double light = std::max(1.0 - 1.4 * std::fabs(luminance - 0.55), 0.15);
        const double w = light * saturation;
        total += w;
        sum_r += w * r;
        sum_g += w * g;
        sum_b += w * b;
    }
    if (total <= 0.01) {
        return std::nullopt;
    }
    // Truncation, but not of the rounding error that summing 256 weights leaves behind: a
    // uniform picture gives back its own colour.
    auto channel = [total](double sum) {
        return static_cast<std::uint8_t>(std::clamp(sum / total + 1e-6, 0.0, 255.0));
    };
    return Rgb8{channel(sum_r), channel(sum_g), channel(sum_b)};
}

Result<void> check_pixel_size(std::uint32_t width, std::uint32_t height) {
    if (width > 0x3FFFFFFFu) {
        return Error(kEInvalidArg, "image too wide");
    }
    const std::uint64_t bytes = std::uint64_t{4} * width * height;
    if (bytes > 0xFFFFFFFFu) {
        return Error(kEInvalidArg, "image too large");
    }
    return {};
}

Result<VisibleBounds> visible_bounds(std::span<const PremultipliedBgra> pixels, std::uint32_t width,
                                     std::uint32_t height) {
    VELLORA_TRY(check_pixel_size(width, height));
    if (width == 0 || height == 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return Error(kEInvalidArg, "empty image");
    }
    std::uint32_t min_x = width;
    std::uint32_t min_y = height;
    std::uint32_t max_x = 0;
    std::uint32_t max_y = 0;
    std::uint64_t alpha_sum = 0;
    bool any = false;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t a = bgra_alpha(pixels[static_cast<std::size_t>(y) * width + x]);
            if (a <= kVisibleAlphaFloor) {
                continue;
            }
            any = true;
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
            alpha_sum += a;
        }
    }
    if (!any) {
        return Error(kEInvalidArg, "no visible pixels");
    }
    VisibleBounds b;
    b.x = min_x > 0 ? min_x - 1 : 0;
    b.y = min_y > 0 ? min_y - 1 : 0;
    b.width = std::min(max_x + 2, width) - b.x;
    b.height = std::min(max_y + 2, height) - b.y;
    b.coverage = static_cast<float>(static_cast<double>(alpha_sum) / 255.0);
    return b;
}

namespace {

std::uint32_t sample_index(double fraction, std::uint32_t size) {
    const auto i = static_cast<std::uint32_t>(std::floor(fraction * size));
    return std::min(i, size - 1);
}

}  // namespace

bool icon_needs_tile(std::span<const PremultipliedBgra> pixels, std::uint32_t width,
                     std::uint32_t height) {
    if (width < 8 || height < 8 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return true;
    }
    constexpr std::array<std::array<double, 2>, 8> kSamples{{{0.14, 0.14},
                                                             {0.86, 0.14},
                                                             {0.14, 0.86},
                                                             {0.86, 0.86},
                                                             {0.5, 0.1},
                                                             {0.5, 0.9},
                                                             {0.1, 0.5},
                                                             {0.9, 0.5}}};
    bool fills_square = true;
    for (const auto& [fx, fy] : kSamples) {
        const std::uint32_t x = sample_index(fx, width);
        const std::uint32_t y = sample_index(fy, height);
        if (bgra_alpha(pixels[static_cast<std::size_t>(y) * width + x]) < 180) {
            fills_square = false;
            break;
        }
    }
    if (fills_square) {
        return false;
    }
    std::uint64_t counted = 0;
    std::uint64_t chromatic = 0;
    double luminance_sum = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        const PremultipliedBgra p = pixels[i];
        const unsigned a = bgra_alpha(p);
        if (a < 160) {
            continue;
        }
        auto straight = [a](unsigned c) { return std::min(c * 255u / a, 255u); };
        const unsigned r = straight(bgra_red(p));
        const unsigned g = straight(bgra_green(p));
        const unsigned b = straight(bgra_blue(p));
        const unsigned mx = std::max({r, g, b});
        const unsigned mn = std::min({r, g, b});
        ++counted;
        if (mx - mn >= 36) {
            ++chromatic;
        }
        luminance_sum += 0.299 * r + 0.587 * g + 0.114 * b;
    }
    if (counted == 0) {
        return true;
    }
    const bool colourless = static_cast<double>(chromatic) < 0.04 * static_cast<double>(counted);
    const bool white = luminance_sum / static_cast<double>(counted) >= 210.0;
    return !(colourless && white);
}

}  // namespace vellora::graphics
