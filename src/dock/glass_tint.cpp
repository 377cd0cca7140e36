/*
 * Tints the sampled backdrop colours one by one, keeping their order, so tint k belongs to sample
 * k.
 */
#include "dock/glass_tint.hpp"

namespace vellora::dock {

GlassTints glass_tint_colours(const BackdropSamples& samples, bool light) noexcept {
    GlassTints tints{};
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const Rgb8 c = samples[k];
        tints[k] = appearance::tint_rgb(c.r, c.g, c.b, light);
    }
    return tints;
}

}  // namespace vellora::dock
