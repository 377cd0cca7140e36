/*
 * Checks how the settings records are read from JSON text and written back: preferences, style,
 * controls, pins, notice keys and the season. The table-driven readers share one pattern: the ok
 * flag is asserted first, and the value is compared only on success. Later tests compare written
 * text byte for byte, read some of it back, and fix the error messages. Records differ in how
 * strict they are about missing keys, array forms and null, so a rule seen in one table must not
 * be assumed for another.
 */
#include "appearance/settings_json.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vellora::appearance {
namespace {

// --- Preferences -----------------------------------------------------------------------------

struct PreferencesCase {
    // Becomes the suffix of the generated test name, so it must be unique within the table and
    // hold only letters, digits and underscores.
    const char* name;
    // A std::string and not a C string, because two cases carry NUL bytes that would otherwise end
    // the text early.
    std::string text;
    bool ok;
    // Changes a default Preferences into the expected one. Left out, it does nothing, so an
    // accepted case without it expects pure defaults.
    std::function<void(Preferences&)> expect = [](Preferences&) {};
};

class PreferencesRead : public ::testing::TestWithParam<PreferencesCase> {};

// ASSERT_EQ stops the test on a wrong verdict, so value() is never called on a failed read.
// Comparing the whole record also catches a key that changes a field it shouldn't.
TEST_P(PreferencesRead, MatchesExpectation) {
    const PreferencesCase& c = GetParam();
    auto read = preferences_from_text(c.text);
    ASSERT_EQ(read.ok(), c.ok) << c.text;
    if (c.ok) {
        Preferences expected;
        c.expect(expected);
        EXPECT_EQ(read.value(), expected);
    }
}

// Kept as std::string so that kBom + kBom joins text. Marks ahead of the object are skipped, even
// two of them, but a mark with nothing after it is still an empty document.
const std::string kBom = "\xEF\xBB\xBF";

// Missing and unknown keys are tolerated, even unknown keys given twice, but a known key may
// appear once, counting its alias as the same key. Not every field has an alias: "desktopClock" is
// merely unknown. Integers must be written as integers, so 2.0 and 1e0 fail although they are
// whole. An unknown season name reads as Off, whereas null leaves the season unset. Only white
// space may follow the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesRead,
    ::testing::Values(
        PreferencesCase{"empty_object", "{}", true},
        PreferencesCase{"alias", R"({"dockEnabled": false})", true,
                        [](Preferences& p) { p.DockEnabled = false; }},
        PreferencesCase{"key_and_alias", R"({"DockEnabled": true, "dockEnabled": false})", false},
        PreferencesCase{"key_twice", R"({"Theme": 1, "Theme": 1})", false},
        PreferencesCase{"lower_case_clock_is_unknown", R"({"desktopClock": {"Enabled": true}})",
                        true},
        PreferencesCase{"clock_defaults", R"({"DesktopClock": {"Enabled": true}})", true,
                        [](Preferences& p) { p.DesktopClock.Enabled = true; }},
        PreferencesCase{"clock_positional", R"({"DesktopClock": [true, 2, 0, 1000]})", true,
                        [](Preferences& p) {
                            // Array slots are Enabled, Size, X, Y. A fifth element is refused,
                            // while the object form may leave keys out.
                            p.DesktopClock = {true, 2, 0, 1000};
                        }},
        PreferencesCase{"clock_too_long", R"({"DesktopClock": [true, 2, 0, 1000, 1]})", false},
        PreferencesCase{"clock_null", R"({"DesktopClock": null})", false},
        PreferencesCase{"clock_size_256", R"({"DesktopClock": {"Size": 256}})", false},
        PreferencesCase{"clock_negative_x", R"({"DesktopClock": {"X": -1}})", false},
        PreferencesCase{"clock_x_65535", R"({"DesktopClock": {"X": 65535}})", true,
                        [](Preferences& p) { p.DesktopClock.X = 65535; }},
        PreferencesCase{"season_capitalised_is_off", R"({"DockSeason": "Winter"})", true,
                        [](Preferences& p) { p.DockSeason = SeasonKind::Off; }},
        PreferencesCase{"season_off", R"({"dockSeason": "off"})", true,
                        [](Preferences& p) { p.DockSeason = SeasonKind::Off; }},
        PreferencesCase{"season_winter", R"({"DockSeason": "winter"})", true,
                        [](Preferences& p) { p.DockSeason = SeasonKind::Winter; }},
        PreferencesCase{"season_null", R"({"DockSeason": null})", true},
        PreferencesCase{"season_named_object", R"({"DockSeason": {"summer": null}})", true,
                        [](Preferences& p) { p.DockSeason = SeasonKind::Summer; }},
        PreferencesCase{"season_object_with_value", R"({"DockSeason": {"summer": 1}})", false},
        PreferencesCase{"season_number", R"({"DockSeason": 2})", false},
        PreferencesCase{"christmas_false", R"({"christmasDecorations": false})", true,
                        [](Preferences& p) { p.ChristmasDecorations = false; }},
        PreferencesCase{"christmas_null", R"({"ChristmasDecorations": null})", true},
        PreferencesCase{"positional_prefix", R"([ {"Enabled": true}, false ])", true,
                        [](Preferences& p) {
                            // An array may stop early: slot one is the clock, slot two
                            // DockEnabled, and later fields keep their defaults.
                            p.DesktopClock.Enabled = true;
                            p.DockEnabled = false;
                        }},
        PreferencesCase{"positional_null_season",
                        R"([{}, true, true, false, false, 2, null, false])", true,
                        [](Preferences& p) {
                            // The second element, true, is DockEnabled at its default, so it needs
                            // no line here. The null in slot seven leaves DockSeason unset, and
                            // the slot still counts: the final false lands on
                            // ChristmasDecorations.
                            p.LightingEnabled = true;
                            p.ShowWallpaperEngine = false;
                            p.ShowNotificationBell = false;
                            p.Theme = 2;
                            p.ChristmasDecorations = false;
                        }},
        PreferencesCase{"positional_too_long",
                        R"([{}, true, false, true, true, 0, null, null, true, false, false,
                            false, 203, 0, false, 1])",
                        false},
        PreferencesCase{"theme_fraction", R"({"Theme": 1.5})", false},
        PreferencesCase{"theme_whole_decimal", R"({"Theme": 2.0})", false},
        PreferencesCase{"theme_exponent", R"({"Theme": 1e0})", false},
        PreferencesCase{"theme_256", R"({"theme": 256})", false},
        PreferencesCase{"theme_negative", R"({"Theme": -1})", false},
        PreferencesCase{"theme_unknown_value_kept", R"({"Theme": 255})", true,
                        [](Preferences& p) { p.Theme = 255; }},
        PreferencesCase{"quick_controls_max", R"({"QuickControls": 4294967295})", true,
                        [](Preferences& p) { p.QuickControls = 4294967295u; }},
        PreferencesCase{"quick_controls_overflow", R"({"QuickControls": 4294967296})", false},
        PreferencesCase{"bool_as_text", R"({"DockEnabled": "true"})", false},
        PreferencesCase{"bool_as_number", R"({"AutoHideDock": 1})", false},
        PreferencesCase{"unknown_keys_skipped",
                        R"({"Foo": [1, {"x": null}], "Foo": 2, "waveStyle": 7})", true,
                        [](Preferences& p) { p.WaveStyle = 7; }},
        PreferencesCase{"keys_case_sensitive", R"({"DOCKENABLED": false})", true},
        PreferencesCase{"two_boms", kBom + kBom + R"({"SmartHideDock": true})", true,
                        [](Preferences& p) { p.SmartHideDock = true; }},
        PreferencesCase{"trailing_white_space", "{}\r\n\t ", true},
        PreferencesCase{"trailing_text", "{} x", false},
        PreferencesCase{"second_value", "{}{}", false}, PreferencesCase{"empty", "", false},
        PreferencesCase{"only_bom", kBom, false}, PreferencesCase{"white_space", "  \n", false},
        PreferencesCase{"truncated", R"({"DockEnabled": tru)", false},
        PreferencesCase{"truncated_object", R"({"DockEnabled": true,)", false},
        PreferencesCase{"not_json", "dock=on", false}, PreferencesCase{"null", "null", false},
        PreferencesCase{"string", R"("DockEnabled")", false},
        PreferencesCase{"number", "42", false},
        PreferencesCase{"invalid_utf8", "{\"Foo\": \"\xFF\"}", false},
        PreferencesCase{"nul_tail", std::string("{}\0\0", 4), false},
        PreferencesCase{"utf16_text", std::string("\xFF\xFE{\0}\0", 6), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The order of the steps matters: each one builds on the fields set before it. With no season
// chosen, only an explicit false in ChristmasDecorations gives Off; unset and true both give Auto.
TEST(EffectiveSeason, ChosenSeasonWinsElseChristmasSwitchDecides) {
    Preferences p;
    EXPECT_EQ(effective_season(p), SeasonKind::Auto);
    p.ChristmasDecorations = true;
    EXPECT_EQ(effective_season(p), SeasonKind::Auto);
    p.ChristmasDecorations = false;
    EXPECT_EQ(effective_season(p), SeasonKind::Off);
    // ChristmasDecorations is still false at this point, which is what shows that a chosen season
    // overrides the switch.
    p.DockSeason = SeasonKind::Summer;
    EXPECT_EQ(effective_season(p), SeasonKind::Summer);
}

// --- Appearance and Controls -----------------------------------------------------------------

struct StyleCase {
    const char* name;
    std::string text;
    bool ok;
    // Read only when ok is true, so refused cases can leave it out.
    Appearance expected = {};
};

class AppearanceRead : public ::testing::TestWithParam<StyleCase> {};

// Same pattern as for Preferences, but the expected record is given whole, because the three
// required controls leave few defaults to rely on.
TEST_P(AppearanceRead, MatchesExpectation) {
    const StyleCase& c = GetParam();
    auto read = appearance_from_text(c.text);
    ASSERT_EQ(read.ok(), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(read.value(), c.expected);
    }
}

// Arguments follow the declared field order: height, corner radius, horizontal padding,
// background, icon size, hover scale, bottom gap. Five of the seven are plain doubles, so the
// compiler won't notice two of them swapped.
Appearance style(double h, double r, double p, std::string bg, double icon, double hover,
                 double gap) {
    return Appearance{h, r, p, std::move(bg), icon, hover, gap};
}

// The first four style keys are optional and fall back to 54, 17, 12 and "#C41A1C20", but
// iconSize, hoverScale and bottomGap must be present. Reading doesn't check ranges or the colour
// text: a height of 500 and a background of "red" come through as written. 1e400 fails for another
// reason: it is beyond the range of a double. The array form is refused here, although Controls
// accepts one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppearanceRead,
    ::testing::Values(
        StyleCase{"controls_only", R"({"iconSize": 30, "hoverScale": 1.2, "bottomGap": 4})", true,
                  style(54, 17, 12, "#C41A1C20", 30, 1.2, 4)},
        StyleCase{"all_keys",
                  R"({"height": 60.5, "cornerRadius": 0, "horizontalPadding": 80,
                      "background": "#1A1C20", "iconSize": 16, "hoverScale": 1.75,
                      "bottomGap": 48})",
                  true, style(60.5, 0, 80, "#1A1C20", 16, 1.75, 48)},
        StyleCase{"out_of_range_is_still_read",
                  R"({"height": 500, "background": "red", "iconSize": -1, "hoverScale": 9,
                      "bottomGap": 1000})",
                  true, style(500, 17, 12, "red", -1, 9, 1000)},
        StyleCase{"unknown_keys_ignored",
                  R"({"iconSize": 30, "x": 1, "x": 2, "hoverScale": 1.2, "bottomGap": 4})", true,
                  style(54, 17, 12, "#C41A1C20", 30, 1.2, 4)},
        StyleCase{"missing_bottom_gap", R"({"height": 54, "iconSize": 30, "hoverScale": 1.2})",
                  false},
        StyleCase{"control_twice",
                  R"({"iconSize": 30, "hoverScale": 1.2, "bottomGap": 4, "iconSize": 31})", false},
        StyleCase{"style_key_twice",
                  R"({"height": 50, "height": 50, "iconSize": 30, "hoverScale": 1.2,
                      "bottomGap": 4})",
                  false},
        StyleCase{"array_form", "[54, 17, 12, \"#C41A1C20\", 32, 1.1, 10]", false},
        StyleCase{"background_not_text",
                  R"({"background": 5, "iconSize": 30, "hoverScale": 1.2, "bottomGap": 4})", false},
        StyleCase{"number_as_text", R"({"iconSize": "30", "hoverScale": 1.2, "bottomGap": 4})",
                  false},
        StyleCase{"number_too_large", R"({"iconSize": 1e400, "hoverScale": 1.2, "bottomGap": 4})",
                  false},
        StyleCase{"null_value", R"({"iconSize": null, "hoverScale": 1.2, "bottomGap": 4})", false},
        StyleCase{"empty_object", "{}", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultAppearance, BuiltInTextReadsAsTheBuiltInValues) {
    // Ties the built-in text to the optional-key defaults, so changing one without the other shows
    // up here.
    EXPECT_EQ(default_appearance(), style(54, 17, 12, "#C41A1C20", 32, 1.1, 10));
    // Two-space indented, one key per line, in declared order.
    EXPECT_EQ(std::string(default_appearance_text()).substr(0, 17), "{\n  \"height\": 54,");
}

TEST(ControlsRead, ObjectAndArrayFormsAllFieldsRequired) {
    const Controls expected{32, 1.1, 10};
    // Key order is free, unknown keys are skipped, and 10.0 equals 10 because these fields are
    // doubles. The array form must hold exactly three numbers in the order iconSize, hoverScale,
    // bottomGap.
    for (const char* text : {R"({"iconSize": 32, "hoverScale": 1.1, "bottomGap": 10})",
                             R"({"bottomGap": 10.0, "other": [], "hoverScale": 1.1,
                                 "iconSize": 32.0})",
                             "[32, 1.1, 10]"}) {
        auto read = controls_from_text(text);
        ASSERT_TRUE(read.ok()) << text;
        EXPECT_EQ(read.value(), expected) << text;
    }
    // Nothing is defaulted for Controls: one absent field fails the whole read. A boolean does not
    // pass as a number, and a repeated key fails even when both values agree.
    for (const char* text : {"{}", R"({"iconSize": 32, "hoverScale": 1.1})", "[32, 1.1]",
                             "[32, 1.1, 10, 1]", R"({"iconSize": true, "hoverScale": 1.1,
                                                    "bottomGap": 10})",
                             R"({"iconSize": 32, "hoverScale": 1.1, "bottomGap": 10,
                                 "bottomGap": 10})",
                             "null", "\"32\""}) {
        EXPECT_FALSE(controls_from_text(text).ok()) << text;
    }
}

// --- App and pins ----------------------------------------------------------------------------

struct AppCase {
    // Used as the test name suffix, under the same naming limits as in the Preferences table.
    const char* name;
    const char* text;
    bool ok;
    App expected = {};
};

class AppRead : public ::testing::TestWithParam<AppCase> {};

TEST_P(AppRead, MatchesExpectation) {
    const AppCase& c = GetParam();
    // This reader takes a parsed value and not text, so each case must be valid JSON; a syntax
    // error would go wrong in value() before the reader is reached.
    auto read = app_from_json(json::parse(c.text).value());
    ASSERT_EQ(read.ok(), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(read.value(), c.expected);
    }
}

// Takes every field, with no defaults, so a case has to state the flags it expects. Background
// comes before in_tray, and swapping the two bools would compile.
App app(std::string id, std::string name, std::string launch, std::optional<std::string> image,
        bool background, bool in_tray) {
    return App{std::move(id),    std::move(name), std::move(launch),
               std::move(image), background,      in_tray};
}

// Id, Name and LaunchItem are required, and the keys have no lower-case aliases. The object form
// may omit ImagePath, but an array must fill that slot, with null if there is no image; from there
// the two flags may be left off and read as false. Seven elements are one too many.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppRead,
    ::testing::Values(
        AppCase{"three_texts", R"({"Id": "a", "Name": "b", "LaunchItem": "c"})", true,
                app("a", "b", "c", std::nullopt, false, false)},
        AppCase{"all_fields",
                R"({"InTray": true, "Background": true, "ImagePath": "i.png", "LaunchItem": "c",
                    "Name": "b", "Id": "a"})",
                true, app("a", "b", "c", "i.png", true, true)},
        AppCase{"image_null", R"({"Id": "a", "Name": "b", "LaunchItem": "c", "ImagePath": null})",
                true, app("a", "b", "c", std::nullopt, false, false)},
        AppCase{"missing_name", R"({"Id": "a", "LaunchItem": "c"})", false},
        AppCase{"image_not_text", R"({"Id": "a", "Name": "b", "LaunchItem": "c", "ImagePath": 3})",
                false},
        AppCase{"flag_as_text",
                R"({"Id": "a", "Name": "b", "LaunchItem": "c", "Background": "yes"})", false},
        AppCase{"id_twice", R"({"Id": "a", "Id": "a", "Name": "b", "LaunchItem": "c"})", false},
        AppCase{"lower_case_keys", R"({"id": "a", "name": "b", "launchItem": "c"})", false},
        AppCase{"positional_needs_image_slot", R"(["a", "b", "c"])", false},
        AppCase{"positional_four", R"(["a", "b", "c", null])", true,
                app("a", "b", "c", std::nullopt, false, false)},
        AppCase{"positional_six", R"(["a", "b", "c", "i", true, true])", true,
                app("a", "b", "c", "i", true, true)},
        AppCase{"positional_seven", R"(["a", "b", "c", null, false, false, 1])", false},
        AppCase{"number", "7", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A null element is kept as an empty optional, so positions and the count match the file and the
// caller decides what to drop. Any other element that isn't a full App fails the whole list.
TEST(PinsRead, NullElementsKeptForCleanUpOtherElementsMustBeApps) {
    auto pins = pins_from_text(R"([null, {"Id": "a", "Name": "b", "LaunchItem": "c"}])");
    ASSERT_TRUE(pins.ok());
    // Must stop the test on failure, because the next lines index elements 0 and 1.
    ASSERT_EQ(pins->size(), 2u);
    EXPECT_FALSE((*pins)[0].has_value());
    EXPECT_EQ((*pins)[1], app("a", "b", "c", std::nullopt, false, false));

    EXPECT_TRUE(pins_from_text("[]").ok());
    // One bad element is enough to refuse the list, and so is the trailing comma in "[null,]",
    // which JSON doesn't allow.
    for (const char* text : {"{}", "null", "[1]", R"([{"Id": "a"}])", "[", "[null,]"}) {
        EXPECT_FALSE(pins_from_text(text).ok()) << text;
    }
}

TEST(AppWrite, DeclaredOrderNullImageInTrayOnlyWhenSet) {
    // A missing image is written as null and not left out, while InTray appears only when true.
    // The reader needs neither key, so both shapes read back.
    EXPECT_EQ(json::to_compact(app_to_json(app("a", "b", "c", std::nullopt, false, false))),
              R"({"Id":"a","Name":"b","LaunchItem":"c","ImagePath":null,"Background":false})");
    const App full = app("x\"y", "记事本", "C:\\Apps\\n.exe", "i.png", true, true);
    EXPECT_EQ(json::to_compact(app_to_json(full)),
              "{\"Id\":\"x\\\"y\",\"Name\":\"记事本\",\"LaunchItem\":\"C:\\\\Apps\\\\n.exe\","
              "\"ImagePath\":\"i.png\",\"Background\":true,\"InTray\":true}");
    // Sorting keys for generic maps must not leak into records.
    const std::vector<App> pins{app("a", "b", "c", std::nullopt, false, false), full};
    const std::string written = json::to_compact(pins_to_json(pins));
    EXPECT_EQ(written.front(), '[');
    // This works as a check for compact output only because no text in these two pins holds a
    // space or a line break. Keep it so when changing the pins.
    EXPECT_EQ(written.find(' '), std::string::npos);
    EXPECT_EQ(written.find('\n'), std::string::npos);
    auto back = pins_from_text(written);
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back->size(), 2u);
    // The first star unwraps the read result and the second the optional element. Comparing with
    // full shows that escapes, image and both flags survive the round trip.
    EXPECT_EQ(*(*back)[1], full);
    EXPECT_EQ(json::to_compact(pins_to_json({})), "[]");
}

TEST(PinsEqual, ExactBytesAndImagePresence) {
    const App a = app("a", "b", "c", std::nullopt, false, false);
    App image_empty = a;
    // A present image path, even an empty one, is not equal to an absent one.
    image_empty.ImagePath = "";
    App case_differs = a;
    // Ids are compared byte for byte here, unlike in same_app, which ignores ASCII case. Only a
    // stored difference counts, not whether both mean the same app.
    case_differs.Id = "A";
    App in_tray = a;
    in_tray.InTray = true;
    const std::vector<App> one{a};
    EXPECT_TRUE(pins_equal(one, std::vector<App>{a}));
    EXPECT_FALSE(pins_equal(one, std::vector<App>{image_empty}));
    EXPECT_FALSE(pins_equal(one, std::vector<App>{case_differs}));
    EXPECT_FALSE(pins_equal(one, std::vector<App>{in_tray}));
    // The lists differ only in length, so comparing just the shared elements would wrongly report
    // them equal.
    EXPECT_FALSE(pins_equal(one, std::vector<App>{a, a}));
    EXPECT_TRUE(pins_equal(std::vector<App>{}, std::vector<App>{}));
}

TEST(NewAppRecord, NoImageNoFlags) {
    // ImagePath must be absent, not empty, since the comparison tells the two apart.
    EXPECT_EQ(new_app_record("i", "n", "l"), app("i", "n", "l", std::nullopt, false, false));
}

// --- NoticeKey -------------------------------------------------------------------------------

TEST(NoticeKeys, ReadCollapsesDuplicatesAndChecksWidths) {
    // Four elements give two keys: the second, third and fourth all mean id 1, created 5, whether
    // written as an object in either key order, as an array, or with an unknown extra key.
    auto keys = notice_keys_from_text(
        R"([{"id": 2, "created": 18446744073709551615}, {"created": 5, "id": 1},
            [1, 5], {"id": 1, "created": 5, "note": "x"}])");
    ASSERT_TRUE(keys.ok());
    // 18446744073709551615 is 2^64 - 1, the largest 64-bit unsigned value. A reader that went
    // through a double would lose its last digits, as a double holds only 53 significant bits.
    EXPECT_EQ(keys.value(), (NoticeKeySet{{1, 5}, {2, 18446744073709551615ull}}));
    // Written in key order, so id 1 comes first although id 2 led the input. Equal sets therefore
    // give equal text.
    EXPECT_EQ(json::to_compact(notice_keys_to_json(keys.value())),
              R"([{"id":1,"created":5},{"id":2,"created":18446744073709551615}])");

    // 4294967296 is 2^32, one more than a 32-bit id can hold. Both fields are required, in the
    // array form too, and null elements are refused, unlike in the pins list.
    for (const char* text :
         {R"([{"id": 4294967296, "created": 1}])", R"([{"id": 1, "created": -1}])",
          R"([{"id": 1}])", R"([[1]])", R"([{"id": 1, "created": 1.5}])",
          R"([{"ID": 1, "created": 1}])", R"([null])", R"({"id": 1, "created": 1})"}) {
        EXPECT_FALSE(notice_keys_from_text(text).ok()) << text;
    }
}

// --- Error texts -----------------------------------------------------------------------------

// The texts reach the logs and the user's notices, so they are pinned word for word; the first
// fault in the document's order is the one reported.
template <typename T>
Error error_of(const Result<T>& result) {
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value. An
    // unexpected success returns a default Error, so the table still gets built and the message
    // comparison reports the row.
    EXPECT_FALSE(result.ok());
    return result.ok() ? Error() : result.error();
}

TEST(SettingsReadErrors, NameTheFieldAndTheRecordAsInvalidData) {
    struct Case {
        Error error;
        const char* message;
    };
    // One lambda per reader turns the different Result types into a plain Error, which lets a
    // single table hold them all.
    const auto prefs = [](const char* text) { return error_of(preferences_from_text(text)); };
    const auto controls = [](const char* text) { return error_of(controls_from_text(text)); };
    // Hides the style() helper above for the rest of this test.
    const auto style = [](const char* text) { return error_of(appearance_from_text(text)); };
    const auto pins = [](const char* text) { return error_of(pins_from_text(text)); };
    const auto notices = [](const char* text) { return error_of(notice_keys_from_text(text)); };
    // An aliased key is reported under its declared name: "dockEnabled" gives `DockEnabled`. A
    // fault inside the clock names the inner field, such as `X`, and not DesktopClock. Too many
    // array elements give an exact count, "with 4 elements", whereas too few say "with more
    // elements".
    const Case cases[] = {
        {prefs(R"({"Theme": 1, "Theme": 1})"), "duplicate field `Theme` in struct Preferences"},
        {prefs(R"({"DockEnabled": true, "dockEnabled": false})"),
         "duplicate field `DockEnabled` in struct Preferences"},
        {prefs(R"({"dockEnabled": 1})"), "invalid value for `DockEnabled`, expected a boolean"},
        {prefs(R"({"ChristmasDecorations": 3})"),
         "invalid value for `ChristmasDecorations`, expected a boolean"},
        {prefs(R"({"Theme": 256})"),
         "invalid value for `Theme`, expected an integer within 8 unsigned bits"},
        {prefs(R"({"QuickControls": 1.5})"),
         "invalid value for `QuickControls`, expected an integer within 32 unsigned bits"},
        {prefs(R"({"DesktopClock": {"X": -1}})"),
         "invalid value for `X`, expected an integer within 16 unsigned bits"},
        {prefs(R"({"Theme": "x", "DockEnabled": 1})"),
         "invalid value for `Theme`, expected an integer within 8 unsigned bits"},
        {prefs(R"({"DesktopClock": [true, 2, 0, 1000, 1]})"),
         "invalid length 5, expected struct ClockConfig with 4 elements"},
        {prefs(R"({"DesktopClock": null})"), "invalid type, expected struct ClockConfig"},
        {prefs(R"({"DockSeason": 2})"), "invalid type, expected enum SeasonKind"},
        {prefs("42"), "invalid type, expected struct Preferences"},
        {controls(R"({"iconSize": 1})"), "missing field `hoverScale` in struct Controls"},
        {controls("[1, 2]"), "invalid length 2, expected struct Controls with more elements"},
        {style(R"({"height": "x"})"), "invalid value for `height`, expected a finite number"},
        {style(R"({"background": 1})"), "invalid value for `background`, expected a string"},
        {style("[]"), "invalid type, expected struct Appearance"},
        {pins(R"([{"Id": "a", "Name": "b", "LaunchItem": "c", "ImagePath": 5}])"),
         "invalid value for `ImagePath`, expected a string"},
        {pins("{}"), "invalid type, expected a sequence of App"},
        {notices(R"([{"id": 1, "created": -2}])"),
         "invalid value for `created`, expected an integer within 64 unsigned bits"},
        {notices("{}"), "invalid type, expected a sequence of NoticeKey"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.message(), c.message);
        // Faults of form, type, range and length share this one code, so callers can tell them
        // apart only by the message. The low part, 0x000D, is the Win32 error for invalid data.
        EXPECT_EQ(c.error.hresult(), static_cast<HResult>(0x8007000Du)) << c.message;
    }
}

TEST(SettingsReadErrors, NegativeZeroIsAnUnsignedInteger) {
    // JSON allows -0, and its value fits an unsigned field, so a reader that refuses every minus
    // sign would be too strict. -1 is still refused.
    auto read = preferences_from_text(R"({"Theme": -0, "DesktopClock": {"X": -0}})");
    // The streamed part runs only when the assertion fails, so error() isn't called on a
    // successful read.
    ASSERT_TRUE(read.ok()) << read.error().message();
    EXPECT_EQ(read->Theme, 0);
    EXPECT_EQ(read->DesktopClock.X, 0);
}

// --- Small writers ---------------------------------------------------------------------------

TEST(ClockConfigWrite, FourKeysInOrder) {
    // X is 0 and still written: no key is dropped for holding a zero, unlike InTray in an App,
    // which is left out when false.
    EXPECT_EQ(json::to_compact(clock_config_to_json({true, 2, 0, 1000})),
              R"({"Enabled":true,"Size":2,"X":0,"Y":1000})");
}

TEST(SeasonWrite, NamesAndAutoForUnknownValues) {
    // Values outside 0 to 5 are written as "auto". Reading goes the other way: an unknown name in
    // the preferences becomes Off, so the two fallbacks must not be merged.
    const std::vector<std::pair<int, const char*>> cases{
        {0, "\"auto\""},   {1, "\"spring\""}, {2, "\"summer\""}, {3, "\"autumn\""},
        {4, "\"winter\""}, {5, "\"off\""},    {7, "\"auto\""},   {255, "\"auto\""}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(json::to_compact(season_to_json(static_cast<SeasonKind>(value))), text) << value;
    }
    // What is written reads back as the same season.
    for (int v = 0; v <= 5; ++v) {
        // Only the six named values can make the round trip. 7, for example, is written as "auto"
        // and would come back as 0.
        auto read = season_from_json(season_to_json(static_cast<SeasonKind>(v)));
        ASSERT_TRUE(read.ok());
        // Compared as int, so a failure prints readable numbers.
        EXPECT_EQ(static_cast<int>(read.value()), v);
    }
}

}  // namespace
}  // namespace vellora::appearance
