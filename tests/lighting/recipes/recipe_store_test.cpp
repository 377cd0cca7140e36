/*
 * Checks the built-in presets and how a user's recipes are loaded, saved, deleted and restored in
 * a temporary folder. A RecipeList holds the sixteen presets first and the user's recipes from
 * position 16 on; only the latter go into "recipes.json". A save moves the previous contents to
 * "recipes.json.bak", which loading turns to when the main file is unusable. A change that cannot
 * be written must leave both the list and the file as they were.
 */
#include "lighting/recipes/recipe_store.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "lighting/recipes/recipe_math.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

// The id stays empty on purpose: saving a new recipe gives it one, and saving an edit keeps the
// one already in the list.
Recipe user_recipe(std::string name, std::string color = "#112233") {
    Recipe r;
    r.name = std::move(name);
    r.colors = {std::move(color)};
    return r;
}

class RecipeStore : public ::testing::Test {
  protected:
    // Wrapped in an optional because the store also has to cope with having no folder at all,
    // which other tests express with nullopt.
    std::optional<std::filesystem::path> dir() const { return folder.path(); }
    vellora::testing::TempDir folder;
};

TEST(BuiltInRecipes, SixteenPresetsThatAllNormalise) {
    const auto presets = built_in_recipes();
    // The number and the order are relied on below, where presets and user recipes are addressed
    // by position: 5 is a preset and 16 is the first user recipe.
    ASSERT_EQ(presets.size(), kBuiltInRecipeCount);
    EXPECT_EQ(presets[0].id, "reading");
    EXPECT_EQ(presets[0].colors, std::vector<std::string>{""});  // a white preset: one empty colour
    EXPECT_EQ(presets[14].colors.size(), 5u);
    EXPECT_EQ(presets[15].id, "sunrise");
    EXPECT_EQ(presets[15].period_seconds, 45.0);
    for (const auto& p : presets) {
        auto n = normalize_recipe(p);
        EXPECT_TRUE(n.ok()) << p.id;
    }
    EXPECT_EQ(normalize_recipe(presets[6])->colors, std::vector<std::string>{"#FFFFFF"});
}

TEST_F(RecipeStore, FirstSaveWritesTheFileAndNoBackup) {
    RecipeList list = load_recipe_list(dir());
    // Without a file the list is just the presets, and that is not an error.
    EXPECT_EQ(list.recipes.size(), kBuiltInRecipeCount);
    // The blanks around the name and the colour, and the small letters, are there to show that
    // saving normalises the recipe: the list and the file both get the cleaned form.
    ASSERT_TRUE(save_recipe(dir(), list, user_recipe("  我的  ", " #aabbcc"), std::nullopt).ok());
    ASSERT_EQ(list.recipes.size(), kBuiltInRecipeCount + 1);
    const Recipe& saved = list.recipes.back();
    EXPECT_EQ(saved.name, "我的");
    // The prefix "custom-" has 7 characters and is followed by 32 more.
    EXPECT_EQ(saved.id.size(), 7u + 32u);
    EXPECT_TRUE(saved.id.starts_with("custom-"));
    EXPECT_EQ(folder.list(), std::vector<std::string>{"recipes.json"});
    // Compared character by character, which fixes the indent of two spaces, the Chinese name
    // written unescaped, the period written as 16.0 and the absence of the presets and of a final
    // line break.
    EXPECT_EQ(folder.read("recipes.json"),
              "[\n  {\n    \"Id\": \"" + saved.id +
                  "\",\n    \"Name\": \"我的\",\n    \"Effect\": 0,\n    \"White\": false,\n    "
                  "\"Temperature\": 2700,\n"
                  "    \"Colors\": [\n      \"#AABBCC\"\n    ],\n    \"Brightness\": 40,\n    "
                  "\"MinimumBrightness\": 10,\n"
                  "    \"PeriodSeconds\": 16.0\n  }\n]");
    // It reads back as it was saved.
    EXPECT_EQ(load_recipe_list(dir()).recipes, list.recipes);
}

TEST_F(RecipeStore, TheBackupHoldsThePreviousSave) {
    RecipeList list = load_recipe_list(dir());
    ASSERT_TRUE(save_recipe(dir(), list, user_recipe("一"), std::nullopt).ok());
    const std::string first = folder.read("recipes.json");
    ASSERT_TRUE(save_recipe(dir(), list, user_recipe("二"), std::nullopt).ok());
    // The backup is the whole earlier file: it holds one recipe, while "recipes.json" now holds
    // two.
    EXPECT_EQ(folder.read("recipes.json.bak"), first);
}

TEST_F(RecipeStore, ADamagedFileFallsBackToTheBackup) {
    RecipeList list = load_recipe_list(dir());
    ASSERT_TRUE(save_recipe(dir(), list, user_recipe("备份里的"), std::nullopt).ok());
    ASSERT_TRUE(save_recipe(dir(), list, user_recipe("新的"), std::nullopt).ok());
    // The backup holds one recipe at this point and the main file two. The name of the last one
    // therefore tells which file a load has used.
    const std::string good = folder.read("recipes.json");
    // The first text is well-formed JSON with a name that is too long: one unacceptable recipe
    // makes the whole file count as damaged, and it is not merely left out. The mark and the junk
    // are put around otherwise good text, so only they can cause the fallback.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"a name of 30 characters", "[{\"Name\":\"" +
                                        [] {
                                            std::string s;
                                            for (int i = 0; i < 30; ++i) s += "长";
                                            return s;
                                        }() +
                                        "\"}]"},
        {"not JSON", "[{"},
        {"an object", "{}"},
        {"a byte-order mark", "\xEF\xBB\xBF" + good},
        {"junk after the array", good + " x"},
        {"a key given twice", "[{\"Name\":\"a\",\"Name\":\"b\"}]"},
        {"a period that is not a number", "[{\"Name\":\"a\",\"PeriodSeconds\":\"16\"}]"},
    };
    for (const auto& c : cases) {
        // Only the main file is rewritten between cases. Loading must leave the backup alone, as
        // each case falls back to the same one.
        folder.write("recipes.json", c.text);
        const RecipeList loaded = load_recipe_list(dir());
        ASSERT_EQ(loaded.recipes.size(), kBuiltInRecipeCount + 1) << c.what;
        EXPECT_EQ(loaded.recipes.back().name, "备份里的") << c.what;
    }
    // With both files unusable the presets still load, so the list is never without them here.
    folder.write("recipes.json.bak", "garbage");
    EXPECT_EQ(load_recipe_list(dir()).recipes.size(), kBuiltInRecipeCount);
    // Valid recipes are normalised as they are read; missing keys take the defaults.
    folder.write("recipes.json", "[{\"Name\":\" 旧 \",\"Colors\":[\"#abcdef\"],\"Extra\":[1,2]}]");
    const RecipeList normalised = load_recipe_list(dir());
    ASSERT_EQ(normalised.recipes.size(), kBuiltInRecipeCount + 1);
    EXPECT_EQ(normalised.recipes.back().name, "旧");
    EXPECT_EQ(normalised.recipes.back().colors, std::vector<std::string>{"#ABCDEF"});
    EXPECT_EQ(load_recipe_list(std::nullopt).recipes.size(), kBuiltInRecipeCount);
}

TEST_F(RecipeStore, EditingKeepsTheIdDeletingIsRestorable) {
    RecipeList list = load_recipe_list(dir());
    ASSERT_TRUE(save_recipe(dir(), list, user_recipe("一"), std::nullopt).ok());
    ASSERT_TRUE(save_recipe(dir(), list, user_recipe("二"), std::nullopt).ok());
    const std::string id16 = list.recipes[16].id;

    // The position decides what is replaced. The recipe passed in has no id, and the entry at 16
    // keeps the one it had.
    ASSERT_TRUE(save_recipe(dir(), list, user_recipe("一改"), 16).ok());
    EXPECT_EQ(list.recipes[16].id, id16);
    EXPECT_EQ(list.recipes[16].name, "一改");
    EXPECT_EQ(list.recipes.size(), 18u);

    // Editing a preset saves an edited copy; the preset stays.
    ASSERT_TRUE(save_recipe(dir(), list, user_recipe("薄荷改"), 5).ok());
    EXPECT_EQ(list.recipes[5].name, "薄荷森林");
    EXPECT_EQ(list.recipes.size(), 19u);
    EXPECT_TRUE(list.recipes.back().id.starts_with("custom-"));
    // An edit of a position outside the list is a new recipe too.
    ASSERT_TRUE(save_recipe(dir(), list, user_recipe("外"), 99).ok());
    EXPECT_EQ(list.recipes.size(), 20u);

    // Neither position names a user recipe, so both calls succeed without changing anything and
    // without filling the slot for the last deleted recipe.
    ASSERT_TRUE(delete_recipe(dir(), list, 3).ok());  // a preset: nothing happens
    ASSERT_TRUE(delete_recipe(dir(), list, 200).ok());
    EXPECT_EQ(list.recipes.size(), 20u);
    EXPECT_FALSE(list.last_deleted.has_value());

    // Deleting from the end makes position 16 the last to go. Each deletion overwrites the single
    // slot, so that recipe is the one left to restore.
    while (list.recipes.size() > kBuiltInRecipeCount) {
        ASSERT_TRUE(delete_recipe(dir(), list, list.recipes.size() - 1).ok());
    }
    // An empty list is written out as an empty array; the file is not removed.
    EXPECT_EQ(folder.read("recipes.json"), "[]");
    ASSERT_TRUE(list.last_deleted.has_value());
    EXPECT_EQ(list.last_deleted->id, id16);
    // Restoring appends the recipe under its old id and empties the slot, so a second restore
    // succeeds but adds nothing.
    ASSERT_TRUE(restore_deleted_recipe(dir(), list).ok());
    EXPECT_EQ(list.recipes.back().id, id16);
    EXPECT_FALSE(list.last_deleted.has_value());
    ASSERT_TRUE(restore_deleted_recipe(dir(), list).ok());  // nothing left to restore
    EXPECT_EQ(list.recipes.size(), kBuiltInRecipeCount + 1);
    EXPECT_EQ(load_recipe_list(dir()).recipes, list.recipes);
}

TEST_F(RecipeStore, FailuresLeaveTheListAsItWas) {
    RecipeList list = load_recipe_list(dir());
    auto invalid = save_recipe(dir(), list, user_recipe(""), std::nullopt);
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error().message(), kRecipeInvalidText);

    auto no_folder = save_recipe(std::nullopt, list, user_recipe("名"), std::nullopt);
    ASSERT_FALSE(no_folder.ok());
    EXPECT_EQ(no_folder.error().message(), kRecipeSaveFailedText);
    EXPECT_EQ(list.recipes.size(), kBuiltInRecipeCount);

    // "recipes.json" cannot be replaced when a folder stands in its place.
    ASSERT_TRUE(save_recipe(dir(), list, user_recipe("一"), std::nullopt).ok());
    // A full copy, since the failing calls below are handed the list itself and could change it.
    RecipeList before = list;
    std::filesystem::remove(folder / "recipes.json");
    std::filesystem::create_directory(folder / "recipes.json");
    auto blocked = save_recipe(dir(), list, user_recipe("二"), std::nullopt);
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().message(), kRecipeSaveFailedText);
    EXPECT_EQ(list.recipes, before.recipes);
    // A failed delete must not fill the slot either, or a restore would add a second copy of a
    // recipe that is still in the list.
    EXPECT_FALSE(delete_recipe(dir(), list, 16).ok());
    EXPECT_EQ(list.recipes, before.recipes);
    EXPECT_FALSE(list.last_deleted.has_value());
}

TEST_F(RecipeStore, ABackupThatCannotBeWrittenStopsTheSave) {
    // "recipes.json.bak" is a folder with something in it, so it cannot be replaced; each change
    // must then fail before "recipes.json" is touched.
    struct Case {
        const char* what;
        // The changes take the list as a parameter because each case builds a new one.
        std::function<Result<void>(RecipeList&)> change;
    } cases[] = {
        {"new recipe",
         [&](RecipeList& l) { return save_recipe(dir(), l, user_recipe("三"), std::nullopt); }},
        {"edit", [&](RecipeList& l) { return save_recipe(dir(), l, user_recipe("一改"), 16); }},
        {"delete", [&](RecipeList& l) { return delete_recipe(dir(), l, 17); }},
        {"restore", [&](RecipeList& l) { return restore_deleted_recipe(dir(), l); }},
    };
    for (const auto& c : cases) {
        // Clears away the folder that the previous case put in the backup's place; the first save
        // could not succeed otherwise.
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        RecipeList list = load_recipe_list(dir());
        ASSERT_TRUE(save_recipe(dir(), list, user_recipe("一"), std::nullopt).ok()) << c.what;
        ASSERT_TRUE(save_recipe(dir(), list, user_recipe("二"), std::nullopt).ok()) << c.what;
        ASSERT_TRUE(save_recipe(dir(), list, user_recipe("丢"), std::nullopt).ok()) << c.what;
        // The list now holds user recipes at 16 and 17, which the edit and the delete aim at, and
        // the slot holds a deleted one for the restore. All four changes would thus succeed if the
        // backup could be written.
        ASSERT_TRUE(delete_recipe(dir(), list, 18).ok()) << c.what;
        // The earlier saves left an ordinary backup file, which has to go before a folder can take
        // its name.
        std::filesystem::remove(folder / "recipes.json.bak");
        folder.write("recipes.json.bak/keep", "x");
        const std::string before = folder.read("recipes.json");
        const RecipeList unchanged = list;

        const auto result = c.change(list);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error().message(), kRecipeSaveFailedText) << c.what;
        EXPECT_EQ(folder.read("recipes.json"), before) << c.what;
        EXPECT_EQ(list.recipes, unchanged.recipes) << c.what;
        // The slot is filled before each change, and a restore that fails must not empty it, or
        // the recipe would be lost.
        EXPECT_EQ(list.last_deleted.has_value(), unchanged.last_deleted.has_value()) << c.what;
        EXPECT_EQ(folder.list(), (std::vector<std::string>{"recipes.json", "recipes.json.bak"}))
            << c.what;  // no temporary file left behind
    }
}

}  // namespace
}  // namespace vellora::lighting
