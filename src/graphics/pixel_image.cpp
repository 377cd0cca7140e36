#include "graphics/pixel_image.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

namespace vellora::graphics {

ImageRef make_pixel_image(std::int32_t width, std::int32_t height,
                          std::vector<PremultipliedBgra> pixels) {
    if (width < 0 || height < 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return nullptr;
    }
    static std::atomic<std::uint64_t> next_id{1};
    auto image = std::make_shared<PixelImage>();
    image->width = width;
    image->height = height;
    image->pixels = std::move(pixels);
    image->id = next_id.fetch_add(1, std::memory_order_relaxed);
    return image;
}

RectF fit_image_into(const PixelImage& image, const RectF& box) {
    if (image.width <= 0 || image.height <= 0) {
        return box;
    }
    const float bw = box.right - box.left;
    const float bh = box.bottom - box.top;
    const float k =
        std::min(bw / static_cast<float>(image.width), bh / static_cast<float>(image.height));
    const float w = static_cast<float>(image.width) * k;
    const float h = static_cast<float>(image.height) * k;
    const float x = box.left + (bw - w) / 2;
    const float y = box.top + (bh - h) / 2;
    return RectF{x, y, x + w, y + h};
}

}  // namespace vellora::graphics
