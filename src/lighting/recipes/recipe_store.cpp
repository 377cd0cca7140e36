#include "lighting/recipes/recipe_store.hpp"

#include <array>

#include "base/atomic_file.hpp"
#include "base/guid.hpp"
#include "base/json.hpp"
#include "lighting/recipes/recipe_math.hpp"
#include "lighting/records_json.hpp"
#include "lighting/storage.hpp"

namespace vellora::lighting {
namespace {

struct Preset {
    std::string_view id;
    std::string_view name;
    std::uint8_t effect;
    bool white;
    std::uint32_t temperature;
    std::uint32_t brightness;
    std::uint32_t minimum_brightness;
    std::uint32_t period_seconds;
    std::string_view colors;  // comma-separated; empty for the white presets
};

constexpr std::array<Preset, kBuiltInRecipeCount> kPresets = {{
    {"reading", "专注阅读", 0, true, 4000, 70, 10, 16, ""},
    {"evening", "晚间暖光", 0, true, 2700, 25, 10, 16, ""},
    {"night", "柔和夜灯", 0, true, 2200, 5, 1, 16, ""},
    {"peach", "蜜桃日落", 0, false, 2700, 40, 10, 16, "#FF9E70"},
    {"blue", "雾蓝时刻", 0, false, 2700, 30, 10, 16, "#7BA5FF"},
    {"mint", "薄荷森林", 0, false, 2700, 35, 10, 16, "#9CE4BB"},
    {"breathe", "暖光呼吸", 1, true, 2700, 40, 10, 12, ""},
    {"gradient", "晚霞渐变", 2, false, 2700, 40, 10, 20, "#FFAC76,#B196EE"},
    {"cycle", "极光流转", 3, false, 2700, 35, 10, 30, "#9CE4BB,#7BA5FF,#B196EE"},
    {"candle", "壁炉烛火", 4, false, 2700, 38, 12, 12, "#FF7B29,#FFD080"},
    {"ocean", "海浪潮汐", 2, false, 2700, 42, 15, 24, "#1D4ED8,#38BDF8,#0EA5E9"},
    {"cyber", "赛博霓虹", 3, false, 2700, 55, 20, 12, "#00F5D4,#FF2E93,#7B61FF"},
    {"sakura", "樱花微风", 2, false, 2700, 45, 18, 18, "#FFB7D5,#FFD6A5,#FFF1E6"},
    {"storm", "雷雨闪电", 5, false, 2700, 40, 12, 14, "#1E3A8A"},
    {"party", "派对律动", 3, false, 2700, 65, 25, 8, "#FF4D6D,#FFBE0B,#00F5D4,#3A86FF,#9B5DE5"},
    {"sunrise", "日出唤醒", 2, false, 2700, 60, 10, 45, "#FF5E3A,#FF9E44,#FFD27D,#FFF4D6"},
}};

// Every comma splits, nothing is dropped: "" gives one empty text.
std::vector<std::string> split_colors(std::string_view text) {
    std::vector<std::string> out;
    for (;;) {
        const auto comma = text.find(',');
        out.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return out;
        }
        text.remove_prefix(comma + 1);
    }
}

Error save_failed() {
    return Error::message_only(std::string(kRecipeSaveFailedText));
}

std::filesystem::path file_in(const std::filesystem::path& folder, std::string_view name) {
    return folder / std::filesystem::path(name);
}

// The user's recipes of one file; none unless every recipe in it is valid.
std::optional<std::vector<Recipe>> read_recipes_file(const std::filesystem::path& path) {
    auto text = read_whole_file(path);
    if (!text) {
        return std::nullopt;
    }
    auto root = parse_record_text(*text);
    if (!root || !root->is_array()) {
        return std::nullopt;
    }
    std::vector<Recipe> out;
    out.reserve(root->items().size());
    for (const json::Value& item : root->items()) {
        auto recipe = read_recipe(item);
        if (!recipe) {
            return std::nullopt;
        }
        auto normalized = normalize_recipe(*recipe);
        if (!normalized) {
            return std::nullopt;
        }
        out.push_back(std::move(*normalized));
    }
    return out;
}

}  // namespace

std::vector<Recipe> built_in_recipes() {
    std::vector<Recipe> out;
    out.reserve(kPresets.size());
    for (const Preset& p : kPresets) {
        Recipe r;
        r.id = std::string(p.id);
        r.name = std::string(p.name);
        r.effect = p.effect;
        r.white = p.white;
        r.temperature = p.temperature;
        r.colors = split_colors(p.colors);
        r.brightness = p.brightness;
        r.minimum_brightness = p.minimum_brightness;
        r.period_seconds = static_cast<double>(p.period_seconds);
        out.push_back(std::move(r));
    }
    return out;
}

std::string recipes_file_text(const std::vector<Recipe>& user_recipes) {
    std::vector<json::Value> items;
    items.reserve(user_recipes.size());
    for (const Recipe& r : user_recipes) {
        items.push_back(write_recipe(r));
    }
    return json::to_pretty(json::Value::array(std::move(items)), json::KeyOrder::AsStored, 2);
}

RecipeList load_recipe_list() {
    return load_recipe_list(lighting_dir());
}

RecipeList load_recipe_list(const std::optional<std::filesystem::path>& folder) {
    RecipeList list;
    list.recipes = built_in_recipes();
    if (!folder) {
        return list;
    }
    auto user = read_recipes_file(file_in(*folder, kRecipesFileName));
    if (!user) {
        user = read_recipes_file(file_in(*folder, kRecipesBackupName));
    }
    if (user) {
        list.recipes.insert(list.recipes.end(), std::make_move_iterator(user->begin()),
                            std::make_move_iterator(user->end()));
    }
    return list;
}

Result<void> save_recipes(const std::vector<Recipe>& recipes) {
    return save_recipes(lighting_dir(), recipes);
}

Result<void> save_recipes(const std::optional<std::filesystem::path>& folder,
                          const std::vector<Recipe>& recipes) {
    if (!folder) {
        return save_failed();
    }
    const std::size_t skip =
        recipes.size() < kBuiltInRecipeCount ? recipes.size() : kBuiltInRecipeCount;
    const std::string text = recipes_file_text(
        std::vector<Recipe>(recipes.begin() + static_cast<std::ptrdiff_t>(skip), recipes.end()));
    const auto target = file_in(*folder, kRecipesFileName);
    if (auto previous = read_whole_file(target)) {
        if (!write_atomically(file_in(*folder, kRecipesBackupName), *previous)) {
            return save_failed();
        }
    }
    if (!write_atomically(target, text)) {
        return save_failed();
    }
    return {};
}

Result<void> save_recipe(RecipeList& list, const Recipe& recipe,
                         std::optional<std::size_t> edited) {
    return save_recipe(lighting_dir(), list, recipe, edited);
}

Result<void> save_recipe(const std::optional<std::filesystem::path>& folder, RecipeList& list,
                         const Recipe& recipe, std::optional<std::size_t> edited) {
    auto normalized = normalize_recipe(recipe);
    if (!normalized) {
        return std::move(normalized).error();
    }
    std::vector<Recipe> copy = list.recipes;
    if (edited && *edited >= kBuiltInRecipeCount && *edited < copy.size()) {
        normalized->id = copy[*edited].id;
        copy[*edited] = std::move(*normalized);
    } else {
        auto guid = new_guid();
        if (!guid) {
            return Error::message_only(std::string(kRecipeCreateFailedText));
        }
        normalized->id = "custom-" + guid_to_hex32(*guid);
        copy.push_back(std::move(*normalized));
    }
    VELLORA_TRY(save_recipes(folder, copy));
    list.recipes = std::move(copy);
    return {};
}

Result<void> delete_recipe(RecipeList& list, std::size_t position) {
    return delete_recipe(lighting_dir(), list, position);
}

Result<void> delete_recipe(const std::optional<std::filesystem::path>& folder, RecipeList& list,
                           std::size_t position) {
    if (position < kBuiltInRecipeCount || position >= list.recipes.size()) {
        return {};
    }
    std::vector<Recipe> copy = list.recipes;
    Recipe removed = std::move(copy[position]);
    copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(position));
    VELLORA_TRY(save_recipes(folder, copy));
    list.recipes = std::move(copy);
    list.last_deleted = std::move(removed);
    return {};
}

Result<void> restore_deleted_recipe(RecipeList& list) {
    return restore_deleted_recipe(lighting_dir(), list);
}

Result<void> restore_deleted_recipe(const std::optional<std::filesystem::path>& folder,
                                    RecipeList& list) {
    if (!list.last_deleted) {
        return {};
    }
    std::vector<Recipe> copy = list.recipes;
    copy.push_back(*list.last_deleted);
    VELLORA_TRY(save_recipes(folder, copy));
    list.recipes = std::move(copy);
    list.last_deleted.reset();
    return {};
}

}  // namespace vellora::lighting
