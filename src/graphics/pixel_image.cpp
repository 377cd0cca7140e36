#include "graphics/pixel_image.hpp"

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

}  // namespace vellora::graphics
