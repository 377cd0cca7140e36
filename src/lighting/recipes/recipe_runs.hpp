#pragma once
// Applying recipes to a lamp: a static look is written once and confirmed; an animation runs on
// a thread of its own, registered per lamp so that any other change of the lamp can stop it.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/clock.hpp"
#include "lighting/client.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

inline constexpr std::string_view kAnimationStartFailedText = "无法启动灯光动画。";

// Steps of an animation, measured from the start of a step.
inline constexpr Duration kLanRecipeStep = std::chrono::milliseconds(160);
inline constexpr Duration kCloudRecipeStep = std::chrono::seconds(1);
inline constexpr Duration kShortestRecipeSleep = std::chrono::milliseconds(10);

using RecipeCancelFlag = std::shared_ptr<std::atomic<bool>>;

// Whoever shows the lighting controls (the panel that started a recipe and the dock) holds a
// copy of the owner token; an animation stops at its next step once every copy is released, so
// no run keeps calling the vendor's cloud after its panel and the dock are gone.
using RecipeOwnerToken = std::shared_ptr<const void>;
using RecipeOwner = std::weak_ptr<const void>;
RecipeOwnerToken make_recipe_owner();

struct RecipeFailed {
    std::string text;
};
struct RecipeAnimationStarted {};
struct RecipeApplied {
    LampState state;  // as the lamp confirmed it
};
using RecipeOutcome = std::variant<RecipeFailed, RecipeAnimationStarted, RecipeApplied>;

// Static recipes are sent and confirmed under the shared client's lock; animated ones start a
// run owned by the owner token.
RecipeOutcome apply_recipe(const Recipe& recipe, const LampState& lamp,
                           std::shared_ptr<SharedLightingClient> client, RecipeOwner owner,
                           Clock& clock);
RecipeOutcome apply_recipe(const Recipe& recipe, const LampState& lamp,
                           std::shared_ptr<SharedLightingClient> client, RecipeOwner owner);

// Body of an animation thread.
void run_recipe_loop(Recipe recipe, LampState lamp, std::shared_ptr<SharedLightingClient> client,
                     RecipeCancelFlag cancel, RecipeOwner owner, Clock& clock);

void cancel_recipe_run(std::string_view lamp_id);
std::optional<std::string> running_recipe_id(std::string_view lamp_id);
void cancel_all_recipe_runs();

using RecipeOutcomeSink = std::function<void(RecipeOutcome)>;

// Body of the lighting page's apply job: replies once (not at all when the thread's apartment
// cannot be set up).
void apply_recipe_job(Recipe recipe, LampState lamp, std::shared_ptr<SharedLightingClient> client,
                      RecipeOwner owner, RecipeOutcomeSink reply);

}  // namespace vellora::lighting
