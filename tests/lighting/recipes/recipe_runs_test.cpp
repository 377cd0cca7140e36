/*
 * Drives apply_recipe and the background runs it starts against a fake cloud, a simulated lamp
 * network and a manual clock. The fixture builds a shared client and reads the lamp's state once;
 * several tests then replace the cloud's write handler with one that notes when or what was
 * written. That handler also ends the run from inside a chosen write, by dropping the owner,
 * cancelling or starting another recipe. The handlers run on the run thread, so a test waits for
 * the runs to end before it reads what they noted.
 */
#include "lighting/recipes/recipe_runs.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "lighting/controls/lamp_controller.hpp"
#include "lighting/discovery/device_definition.hpp"
#include "lighting/discovery/fake_mi_cloud.hpp"
#include "lighting/fake_lamp.hpp"
#include "lighting/lan/sessions.hpp"
#include "lighting/recipes/recipe_math.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

using namespace std::chrono_literals;
using testing::FakeMiCloud;
using testing::FakePlatform;

constexpr std::string_view kToken = "00112233445566778899aabbccddeeff";

// Fields not set here keep the defaults of Recipe. The name must be more than blanks, or
// apply_recipe refuses the recipe before it looks at the effect.
Recipe animated(std::string id, std::uint8_t effect, std::vector<std::string> colors,
                double period = 12) {
    Recipe r;
    r.id = std::move(id);
    r.name = "动画";
    r.effect = effect;
    r.colors = std::move(colors);
    r.period_seconds = period;
    return r;
}

// The lamp's answer to a property write it takes in full: each written property again, without
// its value, with a success code.
json::Value written_in_full(const json::Value& written) {
    std::vector<json::Value> answers;
    for (const auto& item : written.items()) {
        // Working on a copy keeps the keys that identify the property, so the reply lists the same
        // properties as the request and in the same order.
        json::Value answer = item;
        answer.erase("value");
        answer.set("code", json::Value::number_i64(0));
        answers.push_back(std::move(answer));
    }
    return json::Value::array(std::move(answers));
}

// Waits in real time until nothing animates the lamp and the run thread has let go of the
// client.
bool wait_for_runs_to_end(std::string_view lamp,
                          const std::shared_ptr<SharedLightingClient>& client) {
    // Both conditions are needed: a run can be gone from the list of running ones while its thread
    // still holds the client. A use count of 1 means that only the fixture's own pointer is left,
    // so a test that keeps another copy would make this wait fail. The client comes in by
    // reference for the same reason.
    return vellora::testing::eventually(
        [&] { return !running_recipe_id(lamp) && client.use_count() == 1; }, 1ms);
}

// The manual clock for an animation that should keep running for a while: each of its sleeps
// also yields a moment of real time, so other threads get the client's lock in between.
class PacedClock final : public Clock {
  public:
    explicit PacedClock(ManualClock& clock) : clock_(clock) {}
    Instant now() const override { return clock_.now(); }
    void sleep_for(Duration d) override {
        // Animation time moves by the full sleep while the test waits about a millisecond: a step
        // of 1 s still counts as 1 s on the manual clock.
        clock_.advance(d);
        std::this_thread::sleep_for(1ms);
    }

  private:
    ManualClock& clock_;
};

class Recipes : public ::testing::Test {
  protected:
    // The account, the lamp's specification and its values must all be in place before SetUp,
    // which creates the client and fetches from this cloud. The id "1001" ties them together: it
    // keys the cloud's values and is also the id of the device and of its runs.
    Recipes() {
        testing::store_fake_account(platform, folder.path());
        cloud.specs[std::string(testing::kColourSpecType)] = testing::colour_lamp_spec();
        cloud.values["1001"] = testing::colour_lamp_values(false);
        cloud.attach(platform);
    }
    // The fetch is here and not in the constructor because a fatal gtest assertion returns from
    // its function, which a constructor does not allow.
    void SetUp() override {
        client = std::make_shared<SharedLightingClient>();
        client->client = new_lighting_client(platform.seams, folder.path());
        auto state = fetch_device_spec(client->client, device, std::nullopt);
        ASSERT_TRUE(state.ok());
        lamp = *state;
    }
    // Cancelling does not wait for the run thread, which may still be inside a write. The wait
    // keeps the client, the cloud and the clock alive until that thread has finished with them.
    void TearDown() override {
        cancel_all_recipe_runs();
        EXPECT_TRUE(wait_for_runs_to_end("1001", client));
    }

    // Members are destroyed in reverse order, so the order here matters: the client goes before
    // the cloud, the platform and the folder it was built on, and the paced clock goes before the
    // platform whose clock it refers to.
    vellora::testing::TempDir folder;
    FakePlatform platform;
    FakeMiCloud cloud;
    Device device{"1001", "台灯", "yeelink.light.color", std::string(testing::kColourSpecType),
                  true};
    std::shared_ptr<SharedLightingClient> client;
    LampState lamp;
    // A member, so that it outlives a run that failed to stop until the tear-down ends it.
    PacedClock paced_clock{platform.clock};
};

// A static recipe is finished when apply_recipe returns, so nothing has to be waited for and the
// outcome carries the state read back from the lamp. The colour text becomes one number, 0xFF9E70,
// and the brightness of 40 is the recipe's default.
TEST_F(Recipes, StaticRecipeIsWrittenOnceAndConfirmed) {
    Recipe peach;
    peach.name = "蜜桃日落";
    peach.colors = {"#FF9E70"};
    auto owner = make_recipe_owner();
    auto outcome = apply_recipe(peach, lamp, client, owner, platform.clock);
    ASSERT_TRUE(std::holds_alternative<RecipeApplied>(outcome));
    const LampState& confirmed = std::get<RecipeApplied>(outcome).state;
    EXPECT_EQ(confirmed.values.at("on"), json::Value::boolean(true));
    EXPECT_EQ(confirmed.values.at("color"), json::Value::number_u64(0xFF9E70));
    EXPECT_EQ(confirmed.values.at("brightness"), json::Value::number_u64(40));
    EXPECT_EQ(cloud.count("/miotspec/prop/set"), 1);
    const auto& sent = cloud.calls[cloud.calls.size() - 2];  // the write, then the confirming read
    EXPECT_EQ(sent.path, "/miotspec/prop/set");
    EXPECT_EQ(sent.params.find("params")->items().size(), 3u);  // on, colour and brightness at once
}

TEST_F(Recipes, RefusalsSendNothing) {
    auto owner = make_recipe_owner();
    Recipe nameless = animated("x", 1, {"#FFFFFF"});
    // A name of blanks is trimmed to nothing and so counts as missing.
    nameless.name = "  ";
    auto bad = apply_recipe(nameless, lamp, client, owner, platform.clock);
    ASSERT_TRUE(std::holds_alternative<RecipeFailed>(bad));
    EXPECT_EQ(std::get<RecipeFailed>(bad).text, kRecipeInvalidText);

    LampState no_colour = lamp;
    // Only this copy of the state loses its colour property, while the lamp in the cloud still has
    // one. The refusal must therefore come from the state passed in, without asking the cloud.
    no_colour.properties.erase("color");
    auto unsupported = apply_recipe(animated("x", 3, {"#FF0000", "#00FF00"}), no_colour, client,
                                    owner, platform.clock);
    ASSERT_TRUE(std::holds_alternative<RecipeFailed>(unsupported));
    EXPECT_EQ(std::get<RecipeFailed>(unsupported).text, kRecipeUnsupportedText);

    // An animation nobody owns any more is not started.
    auto gone = apply_recipe(animated("x", 3, {"#FF0000", "#00FF00"}), lamp, client, RecipeOwner(),
                             platform.clock);
    ASSERT_TRUE(std::holds_alternative<RecipeFailed>(gone));
    EXPECT_FALSE(running_recipe_id("1001").has_value());
    // One count at the end covers all three refusals, since they share the same fake cloud.
    EXPECT_EQ(cloud.count("/miotspec/prop/set"), 0);
}

// The run lives as long as somebody holds the owner token. Both holders let go during the eighth
// write, which still completes; the run must notice before it would write a ninth time.
TEST_F(Recipes, CloudAnimationKeepsItsPaceAndStopsWithItsOwners) {
    auto panel = make_recipe_owner();
    RecipeOwnerToken dock = panel;  // the dock holds the same token
    std::vector<Instant> writes;
    cloud.api["/miotspec/prop/set"] = [&](const json::Value& params) {
        // The time is taken on the manual clock, which moves when the run sleeps and not with real
        // time, so the gaps can be compared exactly instead of within a tolerance.
        writes.push_back(platform.clock.now());
        if (writes.size() == 8) {
            panel.reset();
            dock.reset();
        }
        return testing::ok_reply(written_in_full(*params.find("params")));
    };
    auto outcome = apply_recipe(animated("cycle-1", 3, {"#FF0000", "#00FF00", "#0000FF"}), lamp,
                                client, panel, platform.clock);
    ASSERT_TRUE(std::holds_alternative<RecipeAnimationStarted>(outcome));
    ASSERT_TRUE(wait_for_runs_to_end("1001", client));
    ASSERT_EQ(writes.size(), 8u);  // no write after both holders let go
    for (std::size_t i = 1; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i] - writes[i - 1], Duration(1s)) << i;
    }
}

TEST_F(Recipes, AnimationOverTheLocalNetworkStepsEvery160Milliseconds) {
    testing::FakeLampBrain brain(1001, kToken);
    testing::SimulatedLampNetwork network(brain, platform.clock);
    auto owner = make_recipe_owner();
    std::vector<Instant> writes;
    // Requests other than writes get an answer as well, but only writes are timed and counted. The
    // owner is dropped during the sixth.
    brain.answer = [&](const std::string& method, const json::Value& params) {
        if (method == "set_properties") {
            writes.push_back(platform.clock.now());
            if (writes.size() == 6) {
                owner.reset();
            }
        }
        return written_in_full(params);
    };
    {
        // The run thread works with this same client, so its local network settings are changed
        // under its mutex, and before the run starts. The hint must carry the lamp's id and the
        // token the fake lamp was given, or the lamp could not be reached this way.
        std::lock_guard lock(client->mutex);
        client->client.lan.network = &network;
        add_lan_hint(client->client.lan, "1001", "192.168.1.50", kToken);
    }
    auto outcome = apply_recipe(animated("cycle-2", 3, {"#FF0000", "#00FF00"}), lamp, client, owner,
                                platform.clock);
    ASSERT_TRUE(std::holds_alternative<RecipeAnimationStarted>(outcome));
    ASSERT_TRUE(wait_for_runs_to_end("1001", client));
    ASSERT_EQ(writes.size(), 6u);
    // Skipping the first gap leaves four to compare, from the second write to the sixth.
    for (std::size_t i = 2; i < writes.size(); ++i) {  // the first step also shook hands
        EXPECT_EQ(writes[i] - writes[i - 1], Duration(160ms)) << i;
    }
    // No write may have gone through the cloud: the run used the local network from its first step
    // on.
    EXPECT_EQ(cloud.count("/miotspec/prop/set"), 0);
}

TEST_F(Recipes, ASlowWriteIsStillFollowedByTheShortestSleep) {
    // A step lasts 1 s over the cloud, but a step whose write took longer still sleeps 10 ms.
    struct Case {
        // How far the handler moves the manual clock during one write. The run then sleeps for
        // what is left of the second, but at least 10 ms. A write of 600 ms leaves 400 ms, so the
        // step stays 1 s; one of 1500 ms leaves nothing, so the step is 1500 + 10 = 1510 ms.
        Duration write_takes;
        Duration step;
    } cases[] = {
        {0ms, 1s},
        {600ms, 1s},
        {1500ms, 1510ms},
    };
    for (const auto& c : cases) {
        // The owner and the list of times are new for each case, and the handler refers to them.
        // The run must have ended before the loop body does, or it would write into destroyed
        // objects.
        auto owner = make_recipe_owner();
        std::vector<Instant> writes;
        cloud.api["/miotspec/prop/set"] = [&](const json::Value& params) {
            // Noted before the clock moves, so each entry marks the start of a write and a gap
            // covers one write plus the sleep after it.
            writes.push_back(platform.clock.now());
            platform.clock.advance(c.write_takes);
            if (writes.size() == 4) {
                owner.reset();
            }
            return testing::ok_reply(written_in_full(*params.find("params")));
        };
        auto outcome = apply_recipe(animated("cycle-3", 3, {"#FF0000", "#00FF00", "#0000FF"}), lamp,
                                    client, owner, platform.clock);
        ASSERT_TRUE(std::holds_alternative<RecipeAnimationStarted>(outcome));
        ASSERT_TRUE(wait_for_runs_to_end("1001", client));
        ASSERT_EQ(writes.size(), 4u);
        for (std::size_t i = 1; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i] - writes[i - 1], c.step)
                << "write of "
                << std::chrono::duration_cast<std::chrono::milliseconds>(c.write_takes).count()
                << " ms, step " << i;
        }
    }
}

TEST_F(Recipes, ADirectChangeOrAStaticRecipeStopsTheAnimation) {
    // The controller uses the same platform and folder as the fixture, so its requests reach the
    // same fake cloud, though it works on its own and is not handed the fixture's client.
    ControllerRegistry registry{
        ControlsEnvironment{&platform.seams, [this] { return std::optional(folder.path()); }}};
    auto controller = registry.controller_for_lamp(device, nullptr);
    // The refresh runs on the controller's worker. Waiting for it here keeps it from overlapping
    // with the animations below.
    refresh_lamp_controller(*controller, true);
    ASSERT_TRUE(wait_for_control_worker(*controller, 60s));
    auto owner = make_recipe_owner();
    struct Case {
        const char* what;
        std::function<void()> interrupt;
        std::uint64_t colour;  // what the lamp shows afterwards
    } cases[] = {
        {"static recipe",
         [&] {
             Recipe peach;
             peach.name = "蜜桃日落";
             peach.colors = {"#FF9E70"};
             EXPECT_TRUE(std::holds_alternative<RecipeApplied>(
                 apply_recipe(peach, lamp, client, owner, platform.clock)));
         },
         0xFF9E70},
        {"direct change",
         [&] {
             queue_lamp_change(*controller, LampChange::value(LampControl::Color, 0x123456));
             // The change is only queued by the line above; the worker sends it. Without this wait
             // the colour could be checked before the change has reached the lamp.
             EXPECT_TRUE(wait_for_control_worker(*controller, 60s));
         },
         0x123456},
    };
    for (const auto& c : cases) {
        // The count runs on through both cases, so each measures from its own starting point.
        const int sets_before = cloud.count("/miotspec/prop/set");
        ASSERT_TRUE(std::holds_alternative<RecipeAnimationStarted>(
            apply_recipe(animated("cycle-4", 3, {"#FF0000", "#00FF00", "#0000FF"}), lamp, client,
                         owner, paced_clock)))
            << c.what;
        // Two writes show that the animation has got past its first step and is really repeating
        // when it is interrupted. The paced clock keeps it from racing through its steps in the
        // meantime.
        ASSERT_TRUE(vellora::testing::eventually(
            [&] { return cloud.count("/miotspec/prop/set") >= sets_before + 2; }, 1ms))
            << c.what;
        c.interrupt();
        // Checked without waiting: by the time the interrupting call has returned, the animation
        // must no longer be listed as running.
        EXPECT_FALSE(running_recipe_id("1001").has_value()) << c.what;
        cancel_recipe_run("1001");  // a run that was not stopped must not spill into the next case
        ASSERT_TRUE(wait_for_runs_to_end("1001", client)) << c.what;
        // Read only after the run thread has let go, so a late animation write would show up here
        // as a wrong colour. The extra parentheses keep the macro from splitting its argument at
        // the comma inside the braces.
        EXPECT_EQ((cloud.values["1001"][{2, 5}]), json::Value::number_u64(c.colour)) << c.what;
    }
}

TEST_F(Recipes, ANewerAnimationReplacesTheOlderOne) {
    auto owner = make_recipe_owner();
    std::vector<std::string> writers;
    bool second_started = false;
    cloud.api["/miotspec/prop/set"] = [&](const json::Value& params) {
        const auto& items = params.find("params")->items();
        const json::Value& color =
            items[items.size() - 2];  // the colour item comes before brightness
        const auto rgb = color.find("value")->as_u64().value_or(0);
        // The red channel alone tells the runs apart: 0xFF0000 has it set, while 0x00FF00 gives 0
        // under the mask.
        writers.push_back((rgb & 0xFF0000) != 0 ? "red" : "green");
        if (writers.size() == 3 && !second_started) {
            second_started = true;
            // Started from inside the first run's write: it must not write again.
            auto next = apply_recipe(animated("green", 1, {"#00FF00"}), lamp, client, owner,
                                     platform.clock);
            EXPECT_TRUE(std::holds_alternative<RecipeAnimationStarted>(next));
        }
        if (writers.size() == 7) {
            // The entry for the lamp must name the newer run: the older one, on its way out, must
            // not remove the entry that replaced its own.
            EXPECT_EQ(running_recipe_id("1001"), std::optional<std::string>("green"));
            cancel_recipe_run("1001");
        }
        return testing::ok_reply(written_in_full(*params.find("params")));
    };
    auto first =
        apply_recipe(animated("red", 1, {"#FF0000"}, 6), lamp, client, owner, platform.clock);
    ASSERT_TRUE(std::holds_alternative<RecipeAnimationStarted>(first));
    ASSERT_TRUE(wait_for_runs_to_end("1001", client));
    ASSERT_EQ(writers.size(), 7u);
    EXPECT_EQ(writers,
              (std::vector<std::string>{"red", "red", "red", "green", "green", "green", "green"}));
}

TEST_F(Recipes, CancelAllStopsEveryRun) {
    auto owner = make_recipe_owner();
    int writes = 0;
    cloud.api["/miotspec/prop/set"] = [&](const json::Value& params) {
        if (++writes == 2) {
            // Called from within the run's own write, so cancelling only asks the run to stop. The
            // second write completes and no third follows.
            cancel_all_recipe_runs();
        }
        return testing::ok_reply(written_in_full(*params.find("params")));
    };
    ASSERT_TRUE(std::holds_alternative<RecipeAnimationStarted>(apply_recipe(
        animated("a", 4, {"#FF7B29", "#FFD080"}), lamp, client, owner, platform.clock)));
    ASSERT_TRUE(wait_for_runs_to_end("1001", client));
    EXPECT_EQ(writes, 2);
}

TEST_F(Recipes, AFailingWriteEndsTheRunSilently) {
    auto owner = make_recipe_owner();
    // The owner stays alive and nothing cancels, so only the error code in the reply can end this
    // run. The start was already reported as a success, and the failure shows only in the run
    // disappearing after a single write, without a second try.
    cloud.api["/miotspec/prop/set"] = [](const json::Value&) {
        return json::parse("{\"code\":-2}").value();
    };
    ASSERT_TRUE(std::holds_alternative<RecipeAnimationStarted>(
        apply_recipe(animated("a", 5, {"#1E3A8A"}), lamp, client, owner, platform.clock)));
    ASSERT_TRUE(wait_for_runs_to_end("1001", client));
    EXPECT_EQ(cloud.count("/miotspec/prop/set"), 1);
}

}  // namespace
}  // namespace vellora::lighting
