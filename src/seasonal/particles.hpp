#pragma once
// The particles of one picture: petals falling in spring, fireflies rising in summer, leaves
// falling in autumn, snowflakes in winter. Every particle's place follows from its index and the
// time alone (a fixed hash seeds it, its cycle number reseeds what changes from one pass to the
// next), so a picture needs no state from the one before and the same call serves the dock and
// any preview.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "seasonal/season.hpp"

namespace vellora::seasonal {

// Where particles give way (over the music strip while music plays): x in [left, right], y from
// top down to the buffer's bottom, in buffer pixels.
struct SeasonalOpening {
    float left = 0;
    float top = 0;
    float right = 0;
    friend bool operator==(const SeasonalOpening&, const SeasonalOpening&) = default;
};

// A number in [0, 1) hashed from n.
double particle_random(std::uint32_t n) noexcept;

enum class ParticleSprite : std::uint8_t { Petal, Firefly, Leaf, Flake };

struct SeasonalParticle {
    ParticleSprite sprite = ParticleSprite::Petal;
    float x = 0;  // centre, buffer pixels
    float y = 0;
    // A petal's or leaf's half-size, a firefly's core radius, a flake's radius.
    float size = 0;
    // A flake's glow radius, equal to its size when it has no glow.
    float glow = 0;
    float angle = 0;  // radians; petals and leaves turn as they fall
    // After the fades at both ends of a pass and near the opening (and a firefly's flicker);
    // nothing is drawn at 0.
    std::uint8_t alpha = 0;
    // Red in the lowest byte, then green and blue.
    std::uint32_t colour = 0;
};

// The most particles a picture holds: 38 petals, fireflies or leaves, or 87 flakes.
inline constexpr std::size_t kMostParticles = 87;

struct ParticleField {
    std::array<SeasonalParticle, kMostParticles> particles{};
    std::size_t count = 0;

    std::span<const SeasonalParticle> view() const& noexcept { return {particles.data(), count}; }
    // A view of a field about to go would dangle.
    std::span<const SeasonalParticle> view() const&& = delete;
};

// Every particle of `season` for a width x height buffer at `scale` and `seconds` since the
// animation began, the invisible ones too. The season must be resolved already: auto and off
// hold none, and so does a buffer without pixels or a scale that is not a positive number. A
// time that is not a finite number counts as 0.
ParticleField seasonal_particles(std::int32_t width, std::int32_t height, float scale,
                                 SeasonKind season, const std::optional<SeasonalOpening>& opening,
                                 double seconds) noexcept;

// Clears the buffer and draws one picture of `season` (auto: the local month's) into it. A span
// shorter than width x height is cleared and nothing is drawn.
void render_seasonal_particles(std::span<std::uint32_t> pixels, std::int32_t width,
                               std::int32_t height, float scale, SeasonKind season,
                               const std::optional<SeasonalOpening>& opening,
                               double seconds) noexcept;

}  // namespace vellora::seasonal
