#include "lighting/lamp_jobs.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "lighting/discovery/lamp_listing.hpp"
#include "lighting/recipes/lamp_builder.hpp"
#include "lighting/recipes/recipe_runs.hpp"
#include "lighting/texts.hpp"
#include "lighting_fakes.hpp"

namespace vellora::lighting {
namespace {

constexpr std::string_view kNoReply = "(no reply)";

template <typename T>
std::string text_of(const Result<T>& r) {
    return r.ok() ? std::string("(ok)") : r.error().message();
}

std::string text_of(const RecipeOutcome& outcome) {
    if (const auto* failed = std::get_if<RecipeFailed>(&outcome)) {
        return failed->text;
    }
    return "(not failed)";
}

Recipe colour_recipe(std::uint8_t effect) {
    Recipe r;
    r.id = "x";
    r.name = "无文件夹";
    r.effect = effect;
    r.colors = {"#FF0000", "#00FF00"};
    return r;
}

// Without a lighting folder the page has no shared client; a job started anyway replies with
// the folder error on its own thread instead of reaching for the missing client.
TEST(LampJobsWithoutAFolder, ReplyWithTheFolderError) {
    const LampState lamp = testing::colour_lamp();
    const std::shared_ptr<SharedLightingClient> none;
    struct Case {
        const char* what;
        std::function<std::string()> run;  // the reply's text, as seen after the thread ended
    } cases[] = {
        {"read",
         [&] {
             auto [tx, rx] = make_channel<LampResult>(1);
             std::thread(read_lamp_job, none, lamp, std::move(tx)).join();
             LampResult got = text_error(kNoReply);
             (void)rx.try_recv(got);
             return text_of(got);
         }},
        {"refresh",
         [&] {
             std::string text(kNoReply);
             std::thread(refresh_lamp_job, none, lamp, [&](LampResult r) {
                 text = text_of(r);
             }).join();
             return text;
         }},
        {"property",
         [&] {
             std::string text(kNoReply);
             std::thread(set_property_job, none, lamp, std::string("brightness"),
                         json::Value::number_u64(30), [&](LampResult r) { text = text_of(r); })
                 .join();
             return text;
         }},
        {"seat sensing",
         [&] {
             std::string text(kNoReply);
             std::thread(set_seat_sensing_job, none, lamp, true, [&](LampResult r) {
                 text = text_of(r);
             }).join();
             return text;
         }},
        {"lamp list",
         [&] {
             std::string text(kNoReply);
             std::thread(list_lamps_job, none, std::optional<LampState>(lamp),
                         [&](Result<LampListing> r) { text = text_of(r); })
                 .join();
             return text;
         }},
        {"static recipe",
         [&] {
             std::string text(kNoReply);
             auto owner = make_recipe_owner();
             std::thread(apply_recipe_job, colour_recipe(0), lamp, none, RecipeOwner(owner),
                         [&](RecipeOutcome o) { text = text_of(o); })
                 .join();
             return text;
         }},
        {"animated recipe",
         [&] {
             std::string text(kNoReply);
             auto owner = make_recipe_owner();
             std::thread(apply_recipe_job, colour_recipe(3), lamp, none, RecipeOwner(owner),
                         [&](RecipeOutcome o) { text = text_of(o); })
                 .join();
             return text;
         }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.run(), kNoLightingFolderText) << c.what;
        EXPECT_FALSE(running_recipe_id(lamp.device.id).has_value()) << c.what;
    }
}

TEST(LampJobsWithoutAFolder, AnAnimationWithoutAClientEndsAtOnce) {
    const LampState lamp = testing::colour_lamp("2024");
    testing::FakePlatform platform;
    auto owner = make_recipe_owner();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    const Instant start = platform.clock.now();
    run_recipe_loop(colour_recipe(3), lamp, nullptr, cancel, owner, platform.clock);
    EXPECT_EQ(platform.clock.now(), start);  // no step was taken
    EXPECT_FALSE(running_recipe_id(lamp.device.id).has_value());
}

}  // namespace
}  // namespace vellora::lighting
