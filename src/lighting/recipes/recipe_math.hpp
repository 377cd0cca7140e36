#pragma once
// Recipe validation and the property writes a recipe asks for at a moment of its animation.
// Pure functions: no lamp is called here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"
#include "lighting/records.hpp"
#include "lighting/texts.hpp"

namespace vellora::lighting {

inline constexpr std::string_view kRecipeInvalidText = "请检查预设名称、颜色、亮度和周期。";
inline constexpr std::string_view kRecipeUnsupportedText = kPresetUnsupportedText;

enum class RecipeEffect : std::uint8_t {
    Static = 0,
    Breathing = 1,
    Gradient = 2,
    Cycle = 3,
    Candle = 4,
    Storm = 5
};

inline bool recipe_is_animated(const Recipe& r) noexcept {
    return r.effect >= 1 && r.effect <= 5;
}

// (property name, value) pairs in sending order: "on", the colour property, "brightness".
using RecipeWrites = std::vector<std::pair<std::string, json::Value>>;

// Trimmed name, checked ranges, colours rewritten as "#RRGGBB" in upper case, and the fields
// an effect does not use set to their fixed values.
Result<Recipe> normalize_recipe(const Recipe& recipe);

// The minimum brightness kept within 1..=brightness.
std::uint32_t clamp_minimum_brightness(std::uint32_t minimum, std::uint32_t brightness) noexcept;

// The writes of a normalised recipe t seconds into its animation; with_power puts ("on", true)
// in front when the lamp has a writable "on".
Result<RecipeWrites> evaluate_recipe(const Recipe& recipe, const LampState& lamp, double t,
                                     bool with_power);

bool lamp_supports_recipe(const Recipe& recipe, const LampState& lamp);

// A target value moved onto a property's grid and range, as an unsigned 32-bit value. Any
// input saturates (NaN counts as the minimum); nullopt only for a property whose minimum lies
// above its maximum, which has no value at all to take.
std::optional<std::uint32_t> snap_to_property(double target, const Property& property) noexcept;

// "#RRGGBB" (surrounding white space and any number of leading "#" allowed) as 0xRRGGBB.
std::optional<std::uint32_t> parse_recipe_color(std::string_view text);

// Two write lists that send the same thing.
bool same_writes(const RecipeWrites& a, const RecipeWrites& b);

}  // namespace vellora::lighting
