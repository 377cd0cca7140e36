#include "unread_badge/badge_scan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vellora::unread_badge {
namespace {

constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

constexpr std::uint32_t kSidebar = rgb(46, 46, 46);
constexpr std::uint32_t kIcon = rgb(7, 193, 96);
constexpr std::uint32_t kRed = rgb(250, 81, 81);

// A picture of the chat app's corner at a scale, in device pixels.
struct Picture {
    explicit Picture(double s) : scale(s) {
        const BadgeCaptureSize size = badge_capture_size(s);
        width = size.width;
        height = size.height;
        pixels.assign(static_cast<std::size_t>(width) * height, kSidebar);
    }
    void fill(int x0, int y0, int x1, int y1, std::uint32_t colour) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                pixels[static_cast<std::size_t>(y) * width + x] = colour;
            }
        }
    }
    // The sidebar icon, where it is drawn at this scale.
    Picture& icon(std::uint32_t colour = kIcon) {
        fill(at(19), at(100), at(31), at(119), colour);
        return *this;
    }
    // `rows` rows of `per_row` red pixels each, from the top of the dot's region.
    Picture& dot(int rows, int per_row, std::uint32_t colour = kRed) {
        fill(at(32), at(91), at(32) + per_row, at(91) + rows, colour);
        return *this;
    }
    int at(double k) const { return static_cast<int>(std::round(k * scale)); }
    std::uint8_t scan() const {
        return scan_badge_pixels(pixels.data(), pixels.size(), width, scale);
    }

    double scale;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

TEST(BadgeScan, CaptureSizeFollowsTheScaleAndNeverVanishes) {
    const struct {
        double scale;
        BadgeCaptureSize size;
    } cases[] = {
        {1.0, {49, 131}},
        {1.25, {62, 164}},
        {1.5, {74, 197}},
        {2.0, {98, 262}},
        {0.0, {1, 1}},
        {-1.0, {1, 1}},
        {std::numeric_limits<double>::quiet_NaN(), {1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(badge_capture_size(c.scale), c.size) << c.scale;
    }
}

TEST(BadgeScan, VerdictsOnDrawnPictures) {
    const struct {
        const char* name;
        Picture picture;
        std::uint8_t verdict;
    } cases[] = {
        {"a blank window tells nothing", Picture(1.0), kUndecided},
        {"a red dot on a blank window tells nothing", Picture(1.0).dot(12, 12), kUndecided},
        {"icon drawn, no dot", Picture(1.0).icon(), kNoBadge},
        {"icon with a full dot", Picture(1.0).icon().dot(12, 12), kBadge},
        {"icon 29 levels off the sidebar is not drawn",
         Picture(1.0).icon(rgb(75, 75, 75)).dot(12, 12), kUndecided},
        {"icon 30 levels off the sidebar is drawn", Picture(1.0).icon(rgb(46, 76, 46)).dot(12, 12),
         kBadge},
        // A dot mostly covered: plenty of red, but in too few rows.
        {"three rows of red", Picture(1.0).icon().dot(3, 16), kNoBadge},
        {"four rows of red", Picture(1.0).icon().dot(4, 4), kBadge},
        {"rows of two red pixels do not count as dotted", Picture(1.0).icon().dot(16, 2), kNoBadge},
        {"four rows of three make too few red pixels", Picture(1.0).icon().dot(4, 3), kNoBadge},
        {"five rows of three make just enough", Picture(1.0).icon().dot(5, 3), kBadge},
        {"orange is not the badge", Picture(1.0).icon().dot(12, 12, rgb(255, 165, 0)), kNoBadge},
        {"dark red is not the badge", Picture(1.0).icon().dot(12, 12, rgb(190, 20, 20)), kNoBadge},
        {"pale pink is not the badge", Picture(1.0).icon().dot(12, 12, rgb(255, 190, 190)),
         kNoBadge},
        {"white is not the badge", Picture(1.0).icon().dot(12, 12, rgb(255, 255, 255)), kNoBadge},
        {"the hover red of the badge still is", Picture(1.0).icon().dot(12, 12, rgb(195, 128, 133)),
         kBadge},
        // At 1.5: at least 33.75 red pixels and at least 6 rows of at least 5.
        {"1.5: six rows of five", Picture(1.5).icon().dot(6, 5), kNoBadge},
        {"1.5: six rows of six", Picture(1.5).icon().dot(6, 6), kBadge},
        {"1.5: five rows of seven", Picture(1.5).icon().dot(5, 7), kNoBadge},
        {"1.5: seven rows of four", Picture(1.5).icon().dot(7, 4), kNoBadge},
        {"2.0: a dot drawn at 1.0 size is too small", Picture(2.0).icon().dot(7, 7), kNoBadge},
        {"2.0: a dot drawn at 2.0 size", Picture(2.0).icon().dot(20, 20), kBadge},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.picture.scan(), c.verdict) << c.name;
    }
}

TEST(BadgeScan, RedOutsideTheDotRegionIsNotCounted) {
    Picture p(1.0);
    p.icon();
    p.fill(p.at(48), 0, p.width, p.height, kRed);           // right of the region
    p.fill(p.at(32), 0, p.at(48), p.at(91), kRed);          // above it
    p.fill(p.at(32), p.at(121), p.at(48), p.height, kRed);  // below it
    EXPECT_EQ(p.scan(), kNoBadge);
}

TEST(BadgeScan, PicturesTooSmallOrMalformedAreUndecided) {
    Picture p(1.0);
    p.icon().dot(12, 12);
    ASSERT_EQ(p.scan(), kBadge);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rows cut off above the dot region's end, a narrower row than the region needs, no rows.
    EXPECT_EQ(scan_badge_pixels(p.pixels.data(), 120 * 49, 49, 1.0), kUndecided);
    EXPECT_EQ(scan_badge_pixels(p.pixels.data(), p.pixels.size(), 47, 1.0), kUndecided);
    EXPECT_EQ(scan_badge_pixels(p.pixels.data(), p.pixels.size(), 0, 1.0), kUndecided);
    EXPECT_EQ(scan_badge_pixels(nullptr, p.pixels.size(), 49, 1.0), kUndecided);
    for (const double scale : {0.0, -1.0, nan, std::numeric_limits<double>::infinity(), 1.5}) {
        EXPECT_EQ(scan_badge_pixels(p.pixels.data(), p.pixels.size(), 49, scale), kUndecided)
            << scale;
    }
}

}  // namespace
}  // namespace vellora::unread_badge
