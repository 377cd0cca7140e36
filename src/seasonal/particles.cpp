/*
 * Works out and paints one seasonal picture from the buffer size, scale, season and time, keeping
 * nothing between calls. The renderer clears the pixels, settles the season, has
 * seasonal_particles fill a fixed array through drift or snow, and then draws the entries whose
 * alpha is not 0. Randomness comes from hashing numbers built from a particle's index and pass, so
 * the same time gives the same picture. Lengths are multiplied by the scale, and positions are in
 * buffer pixels.
 */
#include "seasonal/particles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "seasonal/sprites.hpp"

namespace vellora::seasonal {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Clamp that takes a value which is not a number as the low end, so no NaN reaches an alpha.
double clamp_number(double v, double low, double high) noexcept {
    // Written as a negation because comparisons with NaN are false; testing v < low would let NaN
    // through.
    if (!(v >= low)) {
        return low;
    }
    return v > high ? high : v;
}

// A particle's unbounded position split into its pass number and how far along the pass it is.
struct Pass {
    std::uint32_t cycle = 0;
    double phase = 0;
};

// Position 3.7 gives cycle 3 and phase 0.7. The floor is clamped before the cast because
// converting a double outside the 32-bit range is undefined. A negative position gives cycle 0 and
// a phase of 0 or below, which envelope turns into 0, so the particle is invisible.
Pass pass_of(double position) noexcept {
    Pass pass;
    pass.cycle = static_cast<std::uint32_t>(clamp_number(std::floor(position), 0, 4294967295.0));
    pass.phase = position - std::trunc(position);
    return pass;
}

// Fades in over the first 23% of a pass and out over the last `fade_out` of it, smoothly.
double envelope(double phase, double fade_out) noexcept {
    // The smallest of the rising ramp, the falling ramp and 1 decides. With fade_out 0.27, phase
    // 0.115 and phase 0.865 both give u = 0.5.
    const double u = clamp_number(std::min({phase / 0.23, (1 - phase) / fade_out, 1.0}), 0, 1);
    // Smoothstep: 0 and 1 stay as they are, 0.5 stays 0.5, and the slope is 0 at both ends, so
    // fades start and stop without a visible kink.
    return (3 - 2 * u) * u * u;
}

// Particles fade out over six scale units as they come within their own margin of the opening.
double opening_fade(const std::optional<SeasonalOpening>& opening, double x, double y,
                    double margin, double s) noexcept {
    if (!opening) {
        return 1;
    }
    // The distance outside the opening, negative within it. There is no term for the bottom
    // because the opening reaches down to the buffer's edge.
    const double d = std::max(std::max(opening->left - x, x - opening->right), opening->top - y);
    // One more scale unit beyond the margin stays clear. With margin 5 and s = 1, a distance of 6
    // gives 0, 9 gives 0.5 and 12 gives 1.
    return clamp_number((d - margin - s) / (6 * s), 0, 1);
}

std::size_t count_of(double columns, double low, double high, double factor) noexcept {
    return static_cast<std::size_t>(
        std::round(clamp_number(std::round(columns), low, high) * factor));
}

// Size, sway and spacing are multiplied by the scale. Speed is in passes per second before each
// particle's own factor of 0.68 to 1.32, so 0.155 is a pass of about 6.5 seconds.
struct DriftStyle {
    double size;     // a
    double sway;     // A
    double speed;    // c
    double spacing;  // DIP between columns
    bool falls;
    ParticleSprite sprite;
};

constexpr DriftStyle kSpring{2.3, 10, 0.155, 57, true, ParticleSprite::Petal};
constexpr DriftStyle kSummer{1.22, 9, 0.095, 64, false, ParticleSprite::Firefly};
constexpr DriftStyle kAutumn{2.7, 13, 0.135, 64, true, ParticleSprite::Leaf};

// The alpha byte is left at 0 here; with_alpha fills it in when the particle is drawn.
constexpr std::uint32_t kPetalColour = pack_colour(249, 177, 202, 0);
constexpr std::uint32_t kLightLeafColour = pack_colour(249, 170, 63, 0);
constexpr std::uint32_t kDarkLeafColour = pack_colour(224, 103, 49, 0);

void drift(ParticleField& field, const DriftStyle& style, double w, double h, double s,
           const std::optional<SeasonalOpening>& opening, double t) noexcept {
    const std::size_t n = count_of(w / (style.spacing * s), 3, 30, 1.25);
    // The quarter limits keep room to move in a tiny buffer: height 16 at scale 1 gives margin 4
    // and travel 8, not 6 and 4.
    const double margin = std::min({6 * s, w / 4, h / 4});
    const double pitch = w / static_cast<double>(n);
    const double travel = h - 2 * margin;
    for (std::size_t i = 0; i < n; ++i) {
        // Steps of 13 keep the seeds q to q + 2 of neighbouring particles apart.
        const auto q = static_cast<std::uint32_t>(173 + 13 * i);
        // Shared by speed, sway, size, alpha and turning, so a larger particle is also faster and
        // brighter.
        const double r1 = particle_random(q);
        const Pass pass = pass_of(particle_random(q + 1) + (r1 * 0.64 + 0.68) * style.speed * t);
        const double p = pass.phase;
        const double turn = particle_random(q + 2) * kTwoPi;
        // Mixing in the cycle gives a new place within the column on each pass. The jump is not
        // seen because envelope is 0 where one pass ends and the next begins.
        const double r4 = particle_random((pass.cycle * 1733u + q) ^ 3u);

        const double sway = (r1 * 0.55 + 0.45) * std::sin(p * 5.7 + turn) * style.sway * s;
        // The resting place lies between 0.18 and 0.82 of the particle's own column; sway may
        // carry it further, but not past the margins.
        const double x =
            std::min(w - margin,
                     std::max(margin, sway + (r4 * 0.64 + static_cast<double>(i) + 0.18) * pitch));
        const double y = margin + travel * (style.falls ? p : 1 - p);
        const double b = (r1 * 0.5 + 0.73) * style.size * s * 1.05;
        // The margin of 2.5 times the size is the radius of a firefly's halo in draw, so the halo
        // clears the opening too.
        const double e = envelope(p, 0.27) * opening_fade(opening, x, y, 2.5 * b, s);
        double alpha = std::trunc(clamp_number((r1 * 92 + 150) * e, 0, 255));

        SeasonalParticle& particle = field.particles[field.count++];
        particle.sprite = style.sprite;
        particle.x = static_cast<float>(x);
        particle.y = static_cast<float>(y);
        particle.size = static_cast<float>(b);
        particle.glow = particle.size;
        particle.angle =
            static_cast<float>((r1 * 2.4 + 3.4) * p + turn + 0.4 * std::sin(p * 9 + turn));
        switch (style.sprite) {
            case ParticleSprite::Petal:
                particle.colour = kPetalColour;
                break;
            case ParticleSprite::Leaf:
                particle.colour = r1 > 0.5 ? kLightLeafColour : kDarkLeafColour;
                break;
            case ParticleSprite::Firefly: {
                // Fireflies pulse as they rise.
                const double pulse = std::sin(turn + p * 10);
                // The squared sine keeps the factor between 0.62 and 1, so a firefly dims but does
                // not go out; 10 radians make about three pulses a pass.
                alpha = std::trunc(clamp_number(alpha * (0.38 * pulse * pulse + 0.62), 0, 255));
                break;
            }
            case ParticleSprite::Flake:
                break;
        }
        particle.alpha = static_cast<std::uint8_t>(alpha);
    }
}

void snow(ParticleField& field, double w, double h, double s,
          const std::optional<SeasonalOpening>& opening, double t) noexcept {
    const std::size_t n = count_of(w / (32 * s), 4, 52, 1.3333334 * 1.25);
    const double pitch = w / static_cast<double>(n);
    const double travel = h - 6 * s;
    for (std::size_t j = 0; j < n; ++j) {
        const auto q = static_cast<std::uint32_t>(5 * j);
        const double r1 = particle_random(q);
        // Between 0.115 and 0.305 passes per second, so a flake takes roughly 3.3 to 8.7 seconds.
        const Pass pass = pass_of(particle_random(q + 1) + (r1 * 0.19 + 0.115) * t);
        const double p = pass.phase;
        // Changes with the cycle, so size and place in the column are drawn anew for each pass;
        // unsigned overflow simply wraps.
        const std::uint32_t z = pass.cycle * 3719u + q;
        // Squaring r1 favours small flakes: 0.5 gives 0.71 before the variation of 15% either way,
        // not the 1.03 a linear term would give.
        const double size = (r1 * 1.25 * r1 + 0.4) * (particle_random(z ^ 2u) * 0.3 + 0.85);
        const double rf = size * 1.05 * s;
        // Just the flakes with the higher r1 get a glow; for the others equal radii tell draw to
        // leave it out.
        const double rg = r1 > 0.65 ? rf + 0.84 * s : rf;
        const double x = (particle_random(z ^ 4u) * 0.6 + static_cast<double>(j) + 0.2) * pitch +
                         (r1 * 3 + 2) * std::sin(particle_random(q + 3) * 6 + p * 4.6) * s;
        const double y = travel * p + 2 * s;
        const double e = envelope(p, 0.28) * opening_fade(opening, x, y, rg, s);

        SeasonalParticle& flake = field.particles[field.count++];
        flake.sprite = ParticleSprite::Flake;
        flake.x = static_cast<float>(x);
        flake.y = static_cast<float>(y);
        flake.size = static_cast<float>(rf);
        flake.glow = static_cast<float>(rg);
        flake.alpha =
            static_cast<std::uint8_t>(std::trunc(clamp_number((r1 * 145 + 95) * e, 0, 255)));
        flake.colour = pack_colour(239, 248, 255, 0);
    }
}

std::uint32_t with_alpha(std::uint32_t colour, std::uint32_t alpha) noexcept {
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

void draw(const PixelBuffer& buffer, const SeasonalParticle& particle) noexcept {
    const std::uint32_t alpha = particle.alpha;
    switch (particle.sprite) {
        case ParticleSprite::Petal:
            draw_mask_sprite(buffer, particle.x, particle.y, particle.size, particle.angle,
                             petal_mask(), with_alpha(particle.colour, alpha));
            break;
        case ParticleSprite::Leaf:
            draw_mask_sprite(buffer, particle.x, particle.y, particle.size, particle.angle,
                             leaf_mask(), with_alpha(particle.colour, alpha));
            break;
        // The colours are fixed here and particle.colour is not read. Alpha 200 gives 28, 50 and
        // 200 from the outside in; a share that divides down to 0 is skipped by draw_soft_disc.
        case ParticleSprite::Firefly:
            // A wide faint halo, a brighter ring, then the core.
            draw_soft_disc(buffer, particle.x, particle.y, 2.5f * particle.size,
                           pack_colour(174, 205, 114, static_cast<std::uint8_t>(alpha / 7)));
            draw_soft_disc(buffer, particle.x, particle.y, 1.65f * particle.size,
                           pack_colour(211, 225, 125, static_cast<std::uint8_t>(alpha / 4)));
            draw_soft_disc(buffer, particle.x, particle.y, particle.size,
                           pack_colour(250, 244, 169, static_cast<std::uint8_t>(alpha)));
            break;
        case ParticleSprite::Flake:
            if (particle.glow > particle.size) {
                draw_soft_disc(buffer, particle.x, particle.y, particle.glow,
                               pack_colour(97, 127, 155, static_cast<std::uint8_t>(alpha / 5)));
            }
            draw_soft_disc(buffer, particle.x, particle.y, particle.size,
                           with_alpha(particle.colour, alpha));
            break;
    }
}

}  // namespace

double particle_random(std::uint32_t n) noexcept {
    // The added constant keeps n = 0 from hashing to 0, which the shifts and multiplications below
    // would leave unchanged.
    std::uint32_t v = n + 0x9E3779B9u;
    v ^= v >> 16;
    v *= 0x85EBCA6Bu;
    v ^= v >> 13;
    v *= 0xC2B2AE35u;
    // Both terms fit in 24 bits, so their exclusive or stays below 16777216 and the quotient below
    // 1.
    return static_cast<double>((v >> 8) ^ (v >> 24)) / 16777216.0;
}

ParticleField seasonal_particles(std::int32_t width, std::int32_t height, float scale,
                                 SeasonKind season, const std::optional<SeasonalOpening>& opening,
                                 double seconds) noexcept {
    ParticleField field;
    const double s = scale;
    if (width <= 0 || height <= 0 || !(s > 0) || !std::isfinite(s)) {
        return field;
    }
    const double t = std::isfinite(seconds) ? seconds : 0;
    const double w = width;
    const double h = height;
    switch (season) {
        case SeasonKind::Spring:
            drift(field, kSpring, w, h, s, opening, t);
            break;
        case SeasonKind::Summer:
            drift(field, kSummer, w, h, s, opening, t);
            break;
        case SeasonKind::Autumn:
            drift(field, kAutumn, w, h, s, opening, t);
            break;
        case SeasonKind::Winter:
            snow(field, w, h, s, opening, t);
            break;
        case SeasonKind::Auto:
        case SeasonKind::Off:
            break;
    }
    return field;
}

void render_seasonal_particles(std::span<std::uint32_t> pixels, std::int32_t width,
                               std::int32_t height, float scale, SeasonKind season,
                               const std::optional<SeasonalOpening>& opening,
                               double seconds) noexcept {
    // Comes before the size check and the season, so a picture without particles is still fully
    // transparent and not the previous one.
    std::fill(pixels.begin(), pixels.end(), 0u);
    const PixelBuffer buffer{pixels, width, height};
    if (!buffer.drawable()) {
        return;
    }
    // Off needs no month, so the clock is not read for it.
    if (season != SeasonKind::Off) {
        season = resolve_season(season, local_month());
    }
    // Kept in a named variable because the view taken below points into it.
    const ParticleField field = seasonal_particles(width, height, scale, season, opening, seconds);
    for (const SeasonalParticle& particle : field.view()) {
        if (particle.alpha != 0) {
            draw(buffer, particle);
        }
    }
}

}  // namespace vellora::seasonal
