#pragma once
// The recipe list of the lighting page: sixteen built-in presets, then the user's recipes from
// "recipes.json" (the previous file kept as "recipes.json.bak"). Every change is written before
// it is accepted; a failed write leaves the list as it was.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

inline constexpr std::string_view kRecipesFileName = "recipes.json";
inline constexpr std::string_view kRecipesBackupName = "recipes.json.bak";
inline constexpr std::size_t kBuiltInRecipeCount = 16;

inline constexpr std::string_view kRecipeSaveFailedText = "无法保存灯光预设。";
inline constexpr std::string_view kRecipeCreateFailedText = "无法新建预设。";

struct RecipeList {
    std::vector<Recipe> recipes;  // the presets first, then the user's recipes
    std::optional<Recipe> last_deleted;
};

// The sixteen presets, expanded (a white preset carries one empty colour text).
std::vector<Recipe> built_in_recipes();

// The presets plus the user's recipes of "recipes.json", else of the backup, else none.
// Never fails.
RecipeList load_recipe_list();
RecipeList load_recipe_list(const std::optional<std::filesystem::path>& folder);

// Saves a new recipe (appended with a fresh id), or replaces the user recipe at the edited
// position keeping its id. Editing a preset saves an edited copy as a new recipe.
Result<void> save_recipe(RecipeList& list, const Recipe& recipe, std::optional<std::size_t> edited);
Result<void> save_recipe(const std::optional<std::filesystem::path>& folder, RecipeList& list,
                         const Recipe& recipe, std::optional<std::size_t> edited);

// Presets and positions outside the list are ignored.
Result<void> delete_recipe(RecipeList& list, std::size_t position);
Result<void> delete_recipe(const std::optional<std::filesystem::path>& folder, RecipeList& list,
                           std::size_t position);

Result<void> restore_deleted_recipe(RecipeList& list);
Result<void> restore_deleted_recipe(const std::optional<std::filesystem::path>& folder,
                                    RecipeList& list);

// Writes the recipes after the presets to "recipes.json", first copying the file it replaces
// to "recipes.json.bak".
Result<void> save_recipes(const std::vector<Recipe>& recipes);
Result<void> save_recipes(const std::optional<std::filesystem::path>& folder,
                          const std::vector<Recipe>& recipes);

// The text "recipes.json" holds for these user recipes.
std::string recipes_file_text(const std::vector<Recipe>& user_recipes);

}  // namespace vellora::lighting
