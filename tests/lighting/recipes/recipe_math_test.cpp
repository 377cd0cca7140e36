#include "lighting/recipes/recipe_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lighting/recipes/lamp_builder.hpp"

namespace vellora::lighting {
namespace {

using testing::colour_lamp;
using testing::make_property;

Recipe recipe(std::uint8_t effect, std::vector<std::string> colors, std::uint32_t brightness = 40,
              std::uint32_t minimum = 10, double period = 16.0) {
    Recipe r;
    r.name = "测试";
    r.effect = effect;
    r.colors = std::move(colors);
    r.brightness = brightness;
    r.minimum_brightness = minimum;
    r.period_seconds = period;
    return r;
}

bool fails_normalising(const Recipe& r) {
    auto n = normalize_recipe(r);
    return !n.ok() && n.error().message() == kRecipeInvalidText;
}

TEST(NormalizeRecipe, TrimsTheNameAndCountsCharactersNotBytes) {
    Recipe r = recipe(0, {"#FF0000"});
    r.name = "  晚间 阅读\t";
    auto n = normalize_recipe(r);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n->name, "晚间 阅读");

    r.name = "";
    for (int i = 0; i < 24; ++i) r.name += "灯";  // 24 characters, 72 bytes
    EXPECT_TRUE(normalize_recipe(r).ok());
    r.name += "灯";
    EXPECT_TRUE(fails_normalising(r));
    r.name = " \u3000 ";  // only white space, the ideographic space included
    EXPECT_TRUE(fails_normalising(r));
}

TEST(NormalizeRecipe, RefusesOutOfRangeFields) {
    struct Case {
        const char* what;
        Recipe r;
    };
    auto with = [](Recipe r, auto change) {
        change(r);
        return r;
    };
    const Recipe base = recipe(1, {"#FF0000"}, 40, 10, 12);
    const Case cases[] = {
        {"effect 6", with(base, [](Recipe& r) { r.effect = 6; })},
        {"brightness 0", with(base, [](Recipe& r) { r.brightness = 0; })},
        {"brightness 101", with(base, [](Recipe& r) { r.brightness = 101; })},
        {"breathing minimum 0", with(base, [](Recipe& r) { r.minimum_brightness = 0; })},
        {"breathing minimum above brightness",
         with(base, [](Recipe& r) { r.minimum_brightness = 41; })},
        {"period 5.9", with(base, [](Recipe& r) { r.period_seconds = 5.9; })},
        {"period 600.5", with(base, [](Recipe& r) { r.period_seconds = 600.5; })},
        {"period NaN", with(base, [](Recipe& r) { r.period_seconds = std::nan(""); })},
        {"period infinite", with(base, [](Recipe& r) { r.period_seconds = HUGE_VAL; })},
        {"white gradient", with(base,
                                [](Recipe& r) {
                                    r.white = true;
                                    r.effect = 2;
                                    r.colors = {"#FF0000", "#00FF00"};
                                })},
        {"white at 20001 K", with(base,
                                  [](Recipe& r) {
                                      r.white = true;
                                      r.effect = 0;
                                      r.temperature = 20001;
                                  })},
        {"white at 999 K", with(base,
                                [](Recipe& r) {
                                    r.white = true;
                                    r.temperature = 999;
                                })},
        {"gradient with one colour", with(base, [](Recipe& r) { r.effect = 2; })},
        {"cycle with nine colours", with(base,
                                         [](Recipe& r) {
                                             r.effect = 3;
                                             r.colors.assign(9, "#123456");
                                         })},
        {"no colour", with(base, [](Recipe& r) { r.colors.clear(); })},
        {"three digit colour", with(base, [](Recipe& r) { r.colors = {"#FFF"}; })},
        {"colour with a letter beyond F", with(base, [](Recipe& r) { r.colors = {"#12345G"}; })},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(fails_normalising(c.r)) << c.what;
    }
}

TEST(NormalizeRecipe, RewritesAndFillsFields) {
    Recipe r = recipe(0, {"  ##ff9e70 ", "00aBcD"}, 40, 0, 5.9);
    r.temperature = 6000;
    auto n = normalize_recipe(r);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n->colors, (std::vector<std::string>{"#FF9E70", "#00ABCD"}));
    EXPECT_EQ(n->minimum_brightness, 1u);  // a static recipe with minimum 0 is lifted
    EXPECT_EQ(n->period_seconds, 16.0);    // the period of a static recipe is ignored
    EXPECT_EQ(n->temperature, 2700u);      // colour recipes carry the fixed temperature

    Recipe white = recipe(0, {""});
    white.white = true;
    white.temperature = 20000;
    n = normalize_recipe(white);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n->colors, std::vector<std::string>{"#FFFFFF"});
    EXPECT_EQ(n->temperature, 20000u);

    Recipe gradient = recipe(2, {"#000000", "#FFFFFF"}, 30, 50, 20);
    n = normalize_recipe(gradient);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n->minimum_brightness, 30u);  // clamped to the brightness
}

TEST(ClampMinimumBrightness, StaysWithinOneAndTheBrightness) {
    EXPECT_EQ(clamp_minimum_brightness(0, 40), 1u);
    EXPECT_EQ(clamp_minimum_brightness(50, 40), 40u);
    EXPECT_EQ(clamp_minimum_brightness(12, 40), 12u);
    EXPECT_EQ(clamp_minimum_brightness(7, 0), 1u);  // never an empty range
}

TEST(SnapToProperty, MovesOntoTheGridAndSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double target;
        std::uint32_t lo, hi, step;
        std::uint32_t want;
    } cases[] = {
        {52, 1, 100, 5, 51},
        {52.4, 1, 100, 0, 52},  // step 0 counts as 1
        {52.5, 1, 100, 1, 53},  // halves round away from zero
        {-3, 1, 100, 1, 1},
        {1e300, 1, 100, 1, 100},
        {inf, 0, 4294967295u, 1, 4294967295u},
        {-inf, 5, 9, 1, 5},
        {std::nan(""), 5, 9, 1, 5},
        {7, 9, 9, 1, 9},  // equal bounds
        {1e20, 0, 4294967295u, 4294967295u, 4294967295u},
    };
    for (const auto& c : cases) {
        auto v = snap_to_property(c.target, make_property("p", 1, 1, c.lo, c.hi, c.step));
        ASSERT_TRUE(v.has_value()) << c.target;
        EXPECT_EQ(*v, c.want) << c.target << " in " << c.lo << ".." << c.hi << " step " << c.step;
    }
    EXPECT_FALSE(snap_to_property(50, make_property("p", 1, 1, 100, 1, 1)).has_value());
}

struct EffectCase {
    const char* what;
    Recipe recipe;
    double t;
    std::uint32_t color;
    std::uint32_t brightness;
};

TEST(EvaluateRecipe, EffectsOverATableOfTimes) {
    const Recipe gradient = recipe(2, {"#FFAC76", "#B196EE"}, 40, 10, 20);
    const Recipe cycle = recipe(3, {"#9CE4BB", "#7BA5FF", "#B196EE"}, 35, 10, 30);
    const Recipe storm = recipe(5, {"#1E3A8A"}, 40, 12, 10);
    const Recipe dim_storm = recipe(5, {"#1E3A8A"}, 20, 3, 10);
    Recipe breathe = recipe(1, {"#FFFFFF"}, 40, 10, 12);
    breathe.white = true;
    breathe.temperature = 2700;
    const EffectCase cases[] = {
        {"gradient start", gradient, 0, 0xFFAC76, 40},
        {"gradient quarter", gradient, 5, 14197170, 40},
        {"gradient middle is the last colour", gradient, 10, 0xB196EE, 40},
        {"gradient back at the start", gradient, 20, 0xFFAC76, 40},
        {"cycle start", cycle, 0, 0x9CE4BB, 35},
        {"cycle midpoint of the first two", cycle, 5, 9225693, 35},
        {"cycle on the second colour", cycle, 10, 0x7BA5FF, 35},
        {"cycle wraps toward the first", cycle, 25, 10993109, 35},
        {"cycle before the start", cycle, -5, 10993109, 35},
        {"storm calm", storm, 0, 0x1E3A8A, 12},
        {"storm flash", storm, 8.7, 0xE6F2FF, 96},
        {"storm flash ends at p 0.9", storm, 9.0, 0x1E3A8A, 12},
        {"storm second flash", storm, 9.3, 0xE6F2FF, 96},
        {"storm calm never below 8", dim_storm, 0, 0x1E3A8A, 8},
        {"storm flash at least 75", dim_storm, 8.7, 0xE6F2FF, 75},
        {"breathing low point", breathe, 0, 2700, 10},
        {"breathing quarter", breathe, 3, 2700, 25},
        {"breathing peak", breathe, 6, 2700, 40},
    };
    const LampState lamp = colour_lamp();
    for (const auto& c : cases) {
        auto n = normalize_recipe(c.recipe);
        ASSERT_TRUE(n.ok()) << c.what;
        auto w = evaluate_recipe(*n, lamp, c.t, false);
        ASSERT_TRUE(w.ok()) << c.what << ": " << w.error().message();
        ASSERT_EQ(w->size(), 2u) << c.what;
        EXPECT_EQ((*w)[0].first, c.recipe.white ? "color-temperature" : "color") << c.what;
        EXPECT_EQ((*w)[0].second.as_u64(), c.color) << c.what;
        EXPECT_EQ((*w)[1].first, "brightness") << c.what;
        EXPECT_EQ((*w)[1].second.as_u64(), c.brightness) << c.what;
    }
}

TEST(EvaluateRecipe, CandleStaysBetweenItsColoursAndWithinItsBrightness) {
    auto candle = normalize_recipe(recipe(4, {"#FF7B29", "#FFD080"}, 38, 12, 12));
    ASSERT_TRUE(candle.ok());
    const LampState lamp = colour_lamp();
    for (double t = 0; t < 30; t += 0.37) {
        auto w = evaluate_recipe(*candle, lamp, t, false);
        ASSERT_TRUE(w.ok());
        const auto c = *(*w)[0].second.as_u64();
        EXPECT_EQ(c >> 16, 0xFFu) << t;
        EXPECT_GE((c >> 8) & 0xFF, 0x7Bu) << t;
        EXPECT_LE((c >> 8) & 0xFF, 0xD0u) << t;
        EXPECT_GE(c & 0xFF, 0x29u) << t;
        EXPECT_LE(c & 0xFF, 0x80u) << t;
        const auto b = *(*w)[1].second.as_u64();
        EXPECT_GE(b, 17u) << t;  // 0.45 of 38, rounded
        EXPECT_LE(b, 38u) << t;
    }
}

TEST(EvaluateRecipe, BlackAndWhiteRulesOverEveryEffect) {
    // On a lamp whose colour range starts at 0 only the recipe rule keeps black from reaching
    // the lamp as 0 ("no colour"); the storm's colour is sent as it is.
    LampState from_zero = colour_lamp();
    from_zero.properties["color"].minimum = 0;
    const LampState from_one = colour_lamp();
    struct Case {
        std::uint8_t effect;
        std::uint64_t black_from_zero;
        bool white_allowed;
    } cases[] = {
        {0, 1, true}, {1, 1, true}, {2, 1, false}, {3, 1, false}, {4, 1, false}, {5, 0, false},
    };
    for (const auto& c : cases) {
        auto black = normalize_recipe(recipe(c.effect, {"#000000", "#000000"}, 40, 10, 12));
        ASSERT_TRUE(black.ok()) << int(c.effect);
        for (double t : {0.0, 1.5, 7.0}) {  // the storm is calm at each of these
            auto w = evaluate_recipe(*black, from_zero, t, false);
            ASSERT_TRUE(w.ok()) << int(c.effect);
            EXPECT_EQ((*w)[0].first, "color") << int(c.effect);
            EXPECT_EQ((*w)[0].second.as_u64(), c.black_from_zero) << int(c.effect) << " at " << t;
            w = evaluate_recipe(*black, from_one, t, false);
            ASSERT_TRUE(w.ok()) << int(c.effect);
            EXPECT_EQ((*w)[0].second.as_u64(), 1u) << int(c.effect) << " at " << t;
        }

        Recipe white = recipe(c.effect, {"#FFFFFF", "#FFFFFF"}, 40, 10, 12);
        white.white = true;
        white.temperature = 3000;
        auto n = normalize_recipe(white);
        EXPECT_EQ(n.ok(), c.white_allowed) << int(c.effect);
        if (n.ok()) {
            auto w = evaluate_recipe(*n, from_zero, 1.5, false);
            ASSERT_TRUE(w.ok()) << int(c.effect);
            EXPECT_EQ((*w)[0].first, "color-temperature") << int(c.effect);
            EXPECT_EQ((*w)[0].second.as_u64(), 3000u) << int(c.effect);
        } else {
            EXPECT_EQ(n.error().message(), kRecipeInvalidText) << int(c.effect);
        }
    }
}

TEST(EvaluateRecipe, PowerAndPropertyChecks) {
    auto r = normalize_recipe(recipe(0, {"#FF9E70"}));
    ASSERT_TRUE(r.ok());
    LampState lamp = colour_lamp();

    auto w = evaluate_recipe(*r, lamp, 0, true);
    ASSERT_TRUE(w.ok());
    ASSERT_EQ(w->size(), 3u);
    EXPECT_EQ((*w)[0].first, "on");
    EXPECT_EQ((*w)[0].second, json::Value::boolean(true));

    LampState no_power = lamp;
    no_power.properties["on"].writable = false;
    w = evaluate_recipe(*r, no_power, 0, true);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w->size(), 2u);

    auto unsupported = [&](LampState l, const Recipe& rec) {
        auto e = evaluate_recipe(rec, l, 0, false);
        return !e.ok() && e.error().message() == kRecipeUnsupportedText &&
               !lamp_supports_recipe(rec, l);
    };
    LampState no_color = lamp;
    no_color.properties.erase("color");
    EXPECT_TRUE(unsupported(no_color, *r));
    LampState read_only_brightness = lamp;
    read_only_brightness.properties["brightness"].writable = false;
    EXPECT_TRUE(unsupported(read_only_brightness, *r));
    // A range that holds no value at all cannot be written: refused, never a crash.
    LampState inverted = lamp;
    inverted.properties["brightness"].minimum = 100;
    inverted.properties["brightness"].maximum = 1;
    EXPECT_TRUE(unsupported(inverted, *r));
    EXPECT_TRUE(lamp_supports_recipe(*r, lamp));

    Recipe white = *r;
    white.white = true;
    white.temperature = 9000;
    auto nw = normalize_recipe(white);
    ASSERT_TRUE(nw.ok());
    w = evaluate_recipe(*nw, lamp, 0, false);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ((*w)[0].first, "color-temperature");
    EXPECT_EQ((*w)[0].second.as_u64(), 6500u);  // clamped to the lamp's range
}

TEST(EvaluateRecipe, OddStoredValuesNeverBreakIt) {
    // Recipes as they might come from a damaged store, unnormalised.
    const LampState lamp = colour_lamp();
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    for (double period : {0.0, -4.0, nan, inf, 1e308, 4.9e-324}) {
        for (double t : {0.0, 1.0, -1e300, 1e300, nan, inf}) {
            for (std::uint8_t effect = 0; effect <= 5; ++effect) {
                Recipe r = recipe(effect, {"#123456", "#ABCDEF"}, 4294967295u, 4294967295u, period);
                auto w = evaluate_recipe(r, lamp, t, true);
                ASSERT_TRUE(w.ok());
                for (const auto& [name, value] : *w) {
                    if (name == "brightness") {
                        const auto b = value.as_u64();
                        ASSERT_TRUE(b.has_value());
                        EXPECT_GE(*b, 1u);
                        EXPECT_LE(*b, 100u);
                    }
                }
            }
        }
    }
    Recipe empty = recipe(3, {});
    EXPECT_FALSE(evaluate_recipe(empty, lamp, 1, false).ok());
    Recipe bad_effect = recipe(9, {"#123456"});
    EXPECT_FALSE(evaluate_recipe(bad_effect, lamp, 1, false).ok());
    Recipe bad_color = recipe(2, {"#123456", "nope"});
    auto e = evaluate_recipe(bad_color, lamp, 1, false);
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error().message(), kRecipeInvalidText);
}

}  // namespace
}  // namespace vellora::lighting
