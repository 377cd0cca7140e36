#include "lighting/recipes/recipe_math.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "base/unicode_case.hpp"

namespace vellora::lighting {
namespace {

constexpr std::size_t kLongestName = 24;
constexpr std::size_t kMostColors = 8;
constexpr double kShortestPeriod = 6.0;
constexpr double kLongestPeriod = 600.0;
constexpr std::uint32_t kStormFlashColor = 0xE6F2FF;
constexpr std::uint32_t kStormFallbackColor = 0x1E3A8A;

Error invalid() {
    return Error::message_only(std::string(kRecipeInvalidText));
}
Error unsupported() {
    return Error::message_only(std::string(kRecipeUnsupportedText));
}

std::size_t code_point_count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) {
        next_code_point(text, i);
    }
    return n;
}

int hex_digit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string format_color(std::uint32_t rgb) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "#";
    for (int shift = 20; shift >= 0; shift -= 4) {
        out.push_back(kDigits[(rgb >> shift) & 0xF]);
    }
    return out;
}

const Property* writable_property(const LampState& lamp, std::string_view name) {
    const auto it = lamp.properties.find(std::string(name));
    if (it == lamp.properties.end() || !it->second.writable) {
        return nullptr;
    }
    return &it->second;
}

// A property that can take a recipe's value: writable, with a range that holds a value.
const Property* settable_property(const LampState& lamp, std::string_view name) {
    const Property* p = writable_property(lamp, name);
    if (p == nullptr || p->minimum > p->maximum) {
        return nullptr;
    }
    return p;
}

using Rgb = std::array<double, 3>;

Rgb channels(std::uint32_t c) {
    return {static_cast<double>((c >> 16) & 0xFF), static_cast<double>((c >> 8) & 0xFF),
            static_cast<double>(c & 0xFF)};
}

// Each channel moved k of the way from a to z, halves rounded away from zero. k lies in 0..1,
// so every channel stays a byte.
std::uint32_t mix(std::uint32_t a, std::uint32_t z, double k) {
    const Rgb from = channels(a);
    const Rgb to = channels(z);
    std::uint32_t out = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        double v = std::round((to[i] - from[i]) * k + from[i]);
        if (!(v >= 0.0)) v = 0.0;
        if (v > 255.0) v = 255.0;
        out = out * 256 + static_cast<std::uint32_t>(v);
    }
    return out;
}

double clamp_unit(double v) {
    if (!(v >= 0.0)) return 0.0;  // also NaN
    return v > 1.0 ? 1.0 : v;
}

// A list index from a non-negative position, wrapped onto the list.
std::size_t wrap_index(double x, std::size_t n) {
    if (!(x >= 0.0) || !std::isfinite(x)) {
        return 0;
    }
    const double whole = std::floor(x);
    const double wrapped = std::fmod(whole, static_cast<double>(n));
    return static_cast<std::size_t>(wrapped) % n;
}

}  // namespace

std::optional<std::uint32_t> parse_recipe_color(std::string_view text) {
    std::string_view t = trim_unicode_white_space(text);
    while (!t.empty() && t.front() == '#') {
        t.remove_prefix(1);
    }
    if (t.size() != 6) {
        return std::nullopt;
    }
    std::uint32_t v = 0;
    for (char c : t) {
        const int d = hex_digit(c);
        if (d < 0) {
            return std::nullopt;
        }
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

std::uint32_t clamp_minimum_brightness(std::uint32_t minimum, std::uint32_t brightness) noexcept {
    const std::uint32_t top = brightness == 0 ? 1 : brightness;
    if (minimum < 1) return 1;
    return minimum > top ? top : minimum;
}

Result<Recipe> normalize_recipe(const Recipe& recipe) {
    Recipe r = recipe;
    r.name = std::string(trim_unicode_white_space(recipe.name));
    const std::size_t name_length = code_point_count(r.name);
    if (name_length < 1 || name_length > kLongestName) {
        return invalid();
    }
    if (r.effect > 5) {
        return invalid();
    }
    if (r.brightness < 1 || r.brightness > 100) {
        return invalid();
    }
    if (recipe_is_animated(r)) {
        if (r.effect == static_cast<std::uint8_t>(RecipeEffect::Breathing) &&
            (r.minimum_brightness < 1 || r.minimum_brightness > r.brightness)) {
            return invalid();
        }
        // Written so that NaN fails too.
        if (!(r.period_seconds >= kShortestPeriod && r.period_seconds <= kLongestPeriod)) {
            return invalid();
        }
        if (r.white && r.effect > 1) {
            return invalid();
        }
    }
    if (r.white) {
        if (r.temperature < 1000 || r.temperature > 20000) {
            return invalid();
        }
        r.colors = {"#FFFFFF"};
    }
    const bool blends = r.effect == static_cast<std::uint8_t>(RecipeEffect::Gradient) ||
                        r.effect == static_cast<std::uint8_t>(RecipeEffect::Cycle);
    const std::size_t fewest = blends ? 2 : 1;
    if (r.colors.size() < fewest || r.colors.size() > kMostColors) {
        return invalid();
    }
    for (std::string& c : r.colors) {
        const auto rgb = parse_recipe_color(c);
        if (!rgb) {
            return invalid();
        }
        c = format_color(*rgb);
    }
    r.minimum_brightness = clamp_minimum_brightness(r.minimum_brightness, r.brightness);
    if (!recipe_is_animated(r)) {
        r.period_seconds = 16.0;
    }
    if (!r.white) {
        r.temperature = 2700;
    }
    return r;
}

std::optional<std::uint32_t> snap_to_property(double target, const Property& property) noexcept {
    const double lo = property.minimum;
    const double hi = property.maximum;
    if (lo > hi) {
        return std::nullopt;
    }
    const double step = property.step == 0 ? 1.0 : static_cast<double>(property.step);
    double v = std::round((target - lo) / step) * step + lo;
    // NaN compares false everywhere, so it lands on the minimum.
    if (!(v >= lo)) v = lo;
    if (v > hi) v = hi;
    // Inside lo..=hi, which lies in the unsigned 32-bit range, so the conversion is defined.
    return static_cast<std::uint32_t>(v);
}

Result<RecipeWrites> evaluate_recipe(const Recipe& recipe, const LampState& lamp, double t,
                                     bool with_power) {
    if (!std::isfinite(t)) {
        t = 0.0;
    }
    const double bright = recipe.brightness;
    const double lowest = recipe.minimum_brightness;
    const double period = recipe.period_seconds;
    const std::size_t n = recipe.colors.size();
    const auto effect = static_cast<RecipeEffect>(recipe.effect);
    if (recipe.effect > 5 || n == 0) {
        return invalid();
    }

    double p = 0.0;
    if (std::isfinite(period) && period > 0.0) {
        p = std::fmod(t / period, 1.0);
        if (p < 0.0) p += 1.0;
        if (!(p >= 0.0 && p < 1.0)) p = 0.0;
    }
    const double w = (1.0 - std::cos(2.0 * std::numbers::pi * p)) * 0.5;
    const bool flash = (p > 0.86 && p < 0.9) || (p > 0.92 && p < 0.945);

    double b = bright;
    switch (effect) {
        case RecipeEffect::Storm:
            b = flash ? std::fmin(100.0, std::fmax(75.0, bright * 2.4)) : std::fmax(lowest, 8.0);
            break;
        case RecipeEffect::Candle: {
            const double f = (std::sin(3.7 * t) * 0.45 + std::sin(6.3 * t + 1.1) * 0.35 +
                              std::sin(11.1 * t + 2.4) * 0.2) *
                                 0.22 +
                             0.78;
            b = std::fmax(5.0, bright * std::fmin(1.0, std::fmax(0.45, f)));
            break;
        }
        case RecipeEffect::Breathing:
            b = (bright - lowest) * w + lowest;
            break;
        default:
            break;
    }

    RecipeWrites writes;
    if (with_power && writable_property(lamp, "on") != nullptr) {
        writes.emplace_back("on", json::Value::boolean(true));
    }

    std::string color_name = "color";
    std::uint32_t c = 0;
    if (recipe.white) {
        color_name = "color-temperature";
        c = recipe.temperature;
    } else if (effect == RecipeEffect::Storm) {
        c = flash ? kStormFlashColor
                  : parse_recipe_color(recipe.colors[0]).value_or(kStormFallbackColor);
    } else {
        std::vector<std::uint32_t> rgb;
        rgb.reserve(n);
        for (const std::string& text : recipe.colors) {
            const auto v = parse_recipe_color(text);
            if (!v) {
                return invalid();
            }
            rgb.push_back(*v);
        }
        if (effect == RecipeEffect::Candle) {
            const std::uint32_t a = rgb[0];
            const std::uint32_t z = n >= 2 ? rgb[1] : rgb[0];
            c = mix(a, z, clamp_unit(std::sin(2.9 * t) * 0.5 + 0.5));
        } else {
            double x = 0.0;
            if (effect == RecipeEffect::Gradient) {
                x = w * static_cast<double>(n - 1);
            } else if (effect == RecipeEffect::Cycle) {
                x = static_cast<double>(n) * p;
            }
            const std::size_t i = wrap_index(x, n);
            double f = clamp_unit(x - std::trunc(x));
            if (effect == RecipeEffect::Cycle) {
                f = (3.0 - 2.0 * f) * f * f;
            }
            const std::size_t j = (i + 1) % n;
            c = mix(rgb[i], rgb[j], f);
        }
        if (c == 0) {
            c = 1;  // an all-black colour would read as "no colour" on the lamp
        }
    }

    const Property* color_property = settable_property(lamp, color_name);
    if (color_property == nullptr) {
        return unsupported();
    }
    writes.emplace_back(color_name, json::Value::number_u64(*snap_to_property(c, *color_property)));

    const Property* brightness_property = settable_property(lamp, "brightness");
    if (brightness_property == nullptr) {
        return unsupported();
    }
    writes.emplace_back("brightness",
                        json::Value::number_u64(*snap_to_property(b, *brightness_property)));
    return writes;
}

bool lamp_supports_recipe(const Recipe& recipe, const LampState& lamp) {
    return settable_property(lamp, recipe.white ? "color-temperature" : "color") != nullptr &&
           settable_property(lamp, "brightness") != nullptr;
}

bool same_writes(const RecipeWrites& a, const RecipeWrites& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].first != b[i].first || !(a[i].second == b[i].second)) {
            return false;
        }
    }
    return true;
}

}  // namespace vellora::lighting
