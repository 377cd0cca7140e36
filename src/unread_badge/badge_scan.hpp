#pragma once
// The red dot the chat app draws over its own sidebar icon when messages are unread, looked
// for in a picture of the top-left corner of its window's client area. The picture is taken at
// the window's scale; every place and size below is a 96-DPI distance times that scale.

#include <cstddef>
#include <cstdint>

namespace vellora::unread_badge {

enum BadgeVerdict : std::uint8_t { kNoBadge = 0, kBadge = 1, kUndecided = 2 };

struct BadgeCaptureSize {
    std::int32_t width = 1;
    std::int32_t height = 1;
    friend bool operator==(const BadgeCaptureSize&, const BadgeCaptureSize&) = default;
};

// The corner that holds the badged icon: ceil(49 s) x ceil(131 s) pixels, at least 1 x 1.
BadgeCaptureSize badge_capture_size(double scale);

// `pixels` hold `count` words, rows of `row_width` words top to bottom, bytes B, G, R, A from
// the lowest. Undecided when nothing is drawn where the icon sits (a blank or unpainted
// window) or the picture is too small for the places looked at.
std::uint8_t scan_badge_pixels(const std::uint32_t* pixels, std::size_t count,
                               std::size_t row_width, double scale);

}  // namespace vellora::unread_badge
