#include "lighting/recipes/recipe_runs.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include "base/detached_thread.hpp"
#include "lighting/lamp_jobs.hpp"
#include "lighting/properties.hpp"
#include "lighting/recipes/recipe_math.hpp"
#include "lighting/texts.hpp"

namespace vellora::lighting {
namespace {

struct RunEntry {
    std::string recipe_id;
    RecipeCancelFlag cancel;
};

// The registry of running animations. Its lock is always the innermost one.
struct RecipeRuns {
    std::mutex mutex;
    std::map<std::string, RunEntry, std::less<>> runs;
};

// Never destroyed: detached animation threads may still reach it while the process exits.
RecipeRuns& recipe_runs() {
    static RecipeRuns* registry = new RecipeRuns;
    return *registry;
}

void unregister_run(const std::string& lamp_id, const RecipeCancelFlag& cancel) {
    RecipeRuns& r = recipe_runs();
    std::lock_guard lock(r.mutex);
    auto it = r.runs.find(lamp_id);
    if (it != r.runs.end() && it->second.cancel == cancel) {
        r.runs.erase(it);
    }
}

}  // namespace

RecipeOwnerToken make_recipe_owner() {
    return std::make_shared<int>(0);
}

void cancel_recipe_run(std::string_view lamp_id) {
    RecipeRuns& r = recipe_runs();
    std::lock_guard lock(r.mutex);
    auto it = r.runs.find(lamp_id);
    if (it != r.runs.end()) {
        it->second.cancel->store(true);
        r.runs.erase(it);
    }
}

std::optional<std::string> running_recipe_id(std::string_view lamp_id) {
    RecipeRuns& r = recipe_runs();
    std::lock_guard lock(r.mutex);
    auto it = r.runs.find(lamp_id);
    if (it == r.runs.end()) {
        return std::nullopt;
    }
    return it->second.recipe_id;
}

void cancel_all_recipe_runs() {
    RecipeRuns& r = recipe_runs();
    std::lock_guard lock(r.mutex);
    for (auto& [lamp, entry] : r.runs) {
        entry.cancel->store(true);
    }
    r.runs.clear();
}

void run_recipe_loop(Recipe recipe, LampState lamp, std::shared_ptr<SharedLightingClient> client,
                     RecipeCancelFlag cancel, RecipeOwner owner, Clock& clock) {
    if (!client) {
        unregister_run(lamp.device.id, cancel);
        return;
    }
    const Instant start = clock.now();
    RecipeWrites last;
    bool last_lan = false;
    bool first = true;
    for (;;) {
        const Instant step_start = clock.now();
        if (cancel->load() || owner.expired()) {
            break;
        }
        const double t = std::chrono::duration<double>(step_start - start).count();
        auto writes = evaluate_recipe(recipe, lamp, t, first);
        first = false;
        if (!writes) {
            break;
        }
        if (!same_writes(*writes, last)) {
            std::lock_guard lock(client->mutex);
            if (cancel->load()) {
                break;
            }
            auto sent = apply_lamp_writes(client->client, lamp, *writes);
            if (!sent) {
                break;
            }
            last = std::move(*writes);
            last_lan = *sent;
        }
        const Duration step = last_lan ? kLanRecipeStep : kCloudRecipeStep;
        const Duration spent = clock.now() - step_start;
        clock.sleep_for(std::max(step - spent, kShortestRecipeSleep));
    }
    unregister_run(lamp.device.id, cancel);
}

RecipeOutcome apply_recipe(const Recipe& recipe, const LampState& lamp,
                           std::shared_ptr<SharedLightingClient> client, RecipeOwner owner) {
    return apply_recipe(recipe, lamp, std::move(client), std::move(owner), system_clock());
}

RecipeOutcome apply_recipe(const Recipe& recipe, const LampState& lamp,
                           std::shared_ptr<SharedLightingClient> client, RecipeOwner owner,
                           Clock& clock) {
    if (!client) {
        return RecipeFailed{std::string(kNoLightingFolderText)};
    }
    auto normalized = normalize_recipe(recipe);
    if (!normalized) {
        return RecipeFailed{normalized.error().message()};
    }
    auto writes = evaluate_recipe(*normalized, lamp, 0.0, true);
    if (!writes) {
        return RecipeFailed{writes.error().message()};
    }
    if (recipe_is_animated(*normalized)) {
        if (owner.expired()) {
            return RecipeFailed{std::string(kAnimationStartFailedText)};
        }
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        {
            RecipeRuns& r = recipe_runs();
            std::lock_guard lock(r.mutex);
            auto it = r.runs.find(lamp.device.id);
            if (it != r.runs.end()) {
                it->second.cancel->store(true);
            }
            r.runs.insert_or_assign(lamp.device.id, RunEntry{normalized->id, cancel});
        }
        const bool started =
            start_detached_thread([recipe = *normalized, lamp, client = std::move(client), cancel,
                                   owner = std::move(owner), &clock]() mutable {
                run_recipe_loop(std::move(recipe), std::move(lamp), std::move(client),
                                std::move(cancel), std::move(owner), clock);
            });
        if (!started) {
            unregister_run(lamp.device.id, cancel);
            return RecipeFailed{std::string(kAnimationStartFailedText)};
        }
        return RecipeAnimationStarted{};
    }

    std::lock_guard lock(client->mutex);
    cancel_recipe_run(lamp.device.id);
    auto sent = apply_lamp_writes(client->client, lamp, *writes);
    if (!sent) {
        return RecipeFailed{sent.error().message()};
    }
    auto confirmed = confirm_lamp_values(client->client, lamp, *writes);
    if (!confirmed) {
        return RecipeFailed{confirmed.error().message()};
    }
    return RecipeApplied{std::move(*confirmed)};
}

void apply_recipe_job(Recipe recipe, LampState lamp, std::shared_ptr<SharedLightingClient> client,
                      RecipeOwner owner, RecipeOutcomeSink reply) {
    WorkerApartment apartment;
    if (!apartment.ok()) {
        return;
    }
    reply(apply_recipe(recipe, lamp, std::move(client), std::move(owner)));
}

}  // namespace vellora::lighting
