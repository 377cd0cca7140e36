// Every settings file the store reads, given broken contents: the store keeps what it had (the
// built-in defaults before the first good read), never crashes and never writes the file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appearance/settings_store.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::appearance {
namespace {

// The numeric order matters: case_name turns a value into an index of its files array, so a new
// entry or a new order here has to be matched there, and in the four switches on File.
enum class File { Preferences, Pins, DockSettings, Style };

// One broken text for one settings file. The label becomes part of the test's name, so it may hold
// only letters, digits and underscores, and must differ from the other labels of the same file.
struct BadFileCase {
    File file;
    std::string label;
    std::string bytes;
};

// Gives the path relative to the temporary folder. The style file sits beside the data folder
// rather than in it, which is why the test's last step treats it apart. The other three start with
// "data/", and that step relies on the prefix's length.
std::string file_name(File f) {
    switch (f) {
        case File::Preferences:
            return "data/preferences.json";
        case File::Pins:
            return "data/pins.json";
        case File::DockSettings:
            return "data/dock-settings.json";
        case File::Style:
            return "dock-style.json";
    }
    // Reached only with a value outside the enumerators; it gives the function a result on that
    // path too.
    return {};
}

// A valid file with values that differ from every default, and a check that they are in force.
std::string good_contents(File f) {
    switch (f) {
        case File::Preferences:
            return R"({"DockEnabled":false,"Theme":2,"DockSeason":"winter"})";
        case File::Pins:
            return R"([{"Id":"a","Name":"A","LaunchItem":"a.exe"}])";
        case File::DockSettings:
            return R"({"iconSize":40,"hoverScale":1.5,"bottomGap":20})";
        case File::Style:
            // Radius 20 is within half the height, 35. Above that the whole style would be refused
            // and this would not be a good file.
            return R"({"height":70,"cornerRadius":20,"horizontalPadding":30,
                       "background":"#102030","iconSize":24,"hoverScale":1.3,"bottomGap":6})";
    }
    return {};
}

// Runs after the good read and again after the broken one: the same checks prove first that the
// values arrived and then that they survived. They have to be kept in step with good_contents.
void expect_good_values(const SettingsStore& s, File f) {
    switch (f) {
        case File::Preferences:
            EXPECT_FALSE(s.preferences.DockEnabled);
            EXPECT_EQ(s.preferences.Theme, 2);
            EXPECT_EQ(s.preferences.DockSeason, SeasonKind::Winter);
            break;
        case File::Pins:
            // The size is asserted because the next line indexes the list. A failed ASSERT leaves
            // only this helper, not the test that called it.
            ASSERT_EQ(s.pins.size(), 1u);
            EXPECT_EQ(s.pins[0].Id, "a");
            break;
        case File::DockSettings:
            EXPECT_EQ(s.file_controls, (Controls{40, 1.5, 20}));
            // No live controls are set here, so the file's controls must also reach the effective
            // appearance.
            EXPECT_EQ(s.appearance.controls(), (Controls{40, 1.5, 20}));
            break;
        case File::Style:
            EXPECT_EQ(s.base_appearance, (Appearance{70, 20, 30, "#102030", 24, 1.3, 6}));
            // The style case has neither a dock-settings file nor live controls, so nothing
            // overrides the base and the two are equal.
            EXPECT_EQ(s.appearance, s.base_appearance);
            break;
    }
}

void expect_defaults(const SettingsStore& s, File f) {
    switch (f) {
        case File::Preferences:
            EXPECT_EQ(s.preferences, Preferences{});
            break;
        case File::Pins:
            EXPECT_TRUE(pins_equal(s.pins, default_pins()));
            break;
        case File::DockSettings:
            // These overrides have no built-in value: their default is to be absent.
            EXPECT_FALSE(s.file_controls.has_value());
            break;
        case File::Style:
            EXPECT_EQ(s.base_appearance, default_appearance());
            break;
    }
}

class BrokenSettingsFile : public ::testing::TestWithParam<BadFileCase> {
  protected:
    testing::TempDir dir;
    // Both paths must agree with file_name, or the store would look at other files than the ones
    // the test writes.
    SettingsStore open_store() { return new_settings_store(dir / "data", dir / "dock-style.json"); }
};

TEST_P(BrokenSettingsFile, KeepsPreviousValuesAndNeverWrites) {
    const BadFileCase& c = GetParam();
    const std::string name = file_name(c.file);

    // Before any good read the built-in values stand.
    dir.write(name, c.bytes);
    {
        // This store has never seen a good file, so only the built-in values can stand.
        SettingsStore fresh = open_store();
        expect_defaults(fresh, c.file);
    }

    dir.write(name, good_contents(c.file));
    SettingsStore store = open_store();
    expect_good_values(store, c.file);

    dir.write(name, c.bytes);
    // The result tells whether visible values changed, not whether the read worked. A refused file
    // leaves the old values in force, hence false.
    EXPECT_FALSE(reload_settings(store));
    expect_good_values(store, c.file);
    EXPECT_EQ(dir.read(name), c.bytes);
    // Nothing else appeared: no temporary file, no replacement.
    if (c.file == File::Style) {
        // Only the style file was written, so a data folder could only come from the store's
        // opening or reloading.
        EXPECT_FALSE(dir.exists("data"));
    } else {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir / "data")) {
            names.push_back(e.path().filename().string());
        }
        // substr(5) drops "data/", so "data/pins.json" leaves "pins.json". With a single expected
        // name the order of the directory listing does not matter.
        EXPECT_EQ(names, std::vector<std::string>{name.substr(5)});
    }
}

// Joins texts that are broken for all four files with texts that break one file's own rules.
// Strings holding a zero byte are built with an explicit length, as in std::string("{}\0", 3),
// because the literal alone would end at the zero and leave just "{}".
std::vector<BadFileCase> bad_file_cases() {
    // Broken for every record.
    const std::vector<std::pair<std::string, std::string>> common{
        {"empty", ""},
        {"bom_only", "\xEF\xBB\xBF"},
        {"white_space", " \r\n\t"},
        {"truncated_object", "{\"a\":"},
        {"truncated_array", "[{\"Id\":\"a\""},
        {"truncated_literal", "nul"},
        {"not_json", "iconSize=32"},
        {"two_values", "{} {}"},
        {"utf16_bom", std::string("\xFF\xFE{\0}\0", 6)},
        {"truncated_utf8", "{\"a\":\"\xE6\x96\"}"},
        {"latin1_text", "{\"a\":\"caf\xE9\"}"},
        {"nul_byte", std::string("{}\0", 3)},
        {"null", "null"},
        {"number", "42"},
        {"string", "\"text\""},
        {"boolean", "true"},
        {"deep_nesting", std::string(5000, '[') + std::string(5000, ']')},
    };
    // These are well-formed JSON that fails on meaning: a wrong type or shape, a missing or
    // repeated key, or a number outside its range, such as iconSize 48.01 or hoverScale 0.99.
    // "DockEnabled" and "dockEnabled" count as one key, so giving both is a repetition. One bad
    // pin spoils the entire list, and 1e400 is beyond what a double can hold.
    const std::vector<std::pair<File, std::vector<std::pair<std::string, std::string>>>> specific{
        {File::Preferences,
         {{"key_with_alias", R"({"DockEnabled":true,"dockEnabled":false})"},
          {"key_twice", R"({"Theme":1,"Theme":1})"},
          {"theme_fraction", R"({"Theme":1.5})"},
          {"theme_too_big", R"({"Theme":300})"},
          {"flag_as_text", R"({"DockEnabled":"no"})"},
          {"clock_negative", R"({"DesktopClock":{"X":-5}})"},
          {"clock_wrong_type", R"({"DesktopClock":true})"},
          {"season_number", R"({"DockSeason":1})"},
          {"array_too_long",
           "[{},true,true,true,true,0,null,null,true,true,true,true,1,1,true,1]"}}},
        {File::Pins,
         {{"object", R"({"Id":"a","Name":"A","LaunchItem":"a.exe"})"},
          {"missing_name", R"([{"Id":"a","LaunchItem":"a.exe"}])"},
          {"number_element", "[1]"},
          {"id_twice", R"([{"Id":"a","Name":"A","LaunchItem":"a.exe","Id":"b"}])"},
          {"id_not_text", R"([{"Id":5,"Name":"A","LaunchItem":"a.exe"}])"},
          {"one_bad_among_good",
           R"([{"Id":"b","Name":"B","LaunchItem":"b.exe"},{"Id":"c","Name":"C"}])"}}},
        {File::DockSettings,
         {{"empty_object", "{}"},
          {"icon_too_small", R"({"iconSize":15,"hoverScale":1.2,"bottomGap":4})"},
          {"icon_too_big", R"({"iconSize":48.01,"hoverScale":1.2,"bottomGap":4})"},
          {"hover_too_big", R"({"iconSize":30,"hoverScale":1.76,"bottomGap":4})"},
          {"hover_too_small", R"({"iconSize":30,"hoverScale":0.99,"bottomGap":4})"},
          {"gap_negative", R"({"iconSize":30,"hoverScale":1.2,"bottomGap":-1})"},
          {"gap_huge", R"({"iconSize":30,"hoverScale":1.2,"bottomGap":1e400})"},
          {"key_twice", R"({"iconSize":30,"iconSize":30,"hoverScale":1.2,"bottomGap":4})"},
          {"short_array", "[30,1.2]"}}},
        {File::Style,
         {{"radius_above_half_height",
           R"({"height":54,"cornerRadius":30,"horizontalPadding":20,"iconSize":30,
               "hoverScale":1.2,"bottomGap":4})"},
          {"height_too_small", R"({"height":39,"iconSize":30,"hoverScale":1.2,"bottomGap":4})"},
          {"height_too_big", R"({"height":91,"iconSize":30,"hoverScale":1.2,"bottomGap":4})"},
          {"radius_negative",
           R"({"cornerRadius":-1,"iconSize":30,"hoverScale":1.2,"bottomGap":4})"},
          {"padding_too_big",
           R"({"horizontalPadding":81,"iconSize":30,"hoverScale":1.2,"bottomGap":4})"},
          {"background_without_hash",
           R"({"background":"1A1C20","iconSize":30,"hoverScale":1.2,"bottomGap":4})"},
          {"background_five_digits",
           R"({"background":"#1A1C2","iconSize":30,"hoverScale":1.2,"bottomGap":4})"},
          {"background_not_hex",
           R"({"background":"#C41A1C2G","iconSize":30,"hoverScale":1.2,"bottomGap":4})"},
          {"icon_too_small", R"({"iconSize":15,"hoverScale":1.2,"bottomGap":4})"},
          {"hover_too_big", R"({"iconSize":30,"hoverScale":1.8,"bottomGap":4})"},
          {"gap_too_big", R"({"iconSize":30,"hoverScale":1.2,"bottomGap":49})"},
          {"missing_gap", R"({"height":54,"iconSize":30,"hoverScale":1.2})"},
          {"control_twice", R"({"iconSize":30,"hoverScale":1.2,"bottomGap":4,"bottomGap":4})"},
          {"array_form", R"([54,17,12,"#C41A1C20",32,1.1,10])"}}},
    };
    std::vector<BadFileCase> out;
    // Each file gets the 17 common texts and then its own; for pins that makes 17 + 6 = 23 cases.
    for (const auto& [file, cases] : specific) {
        for (const auto& [label, bytes] : common) {
            out.push_back({file, label, bytes});
        }
        for (const auto& [label, bytes] : cases) {
            out.push_back({file, label, bytes});
        }
    }
    return out;
}

// Names must be unique within the suite, and a label such as "key_twice" occurs for two files. The
// file's name in front keeps them apart: "preferences_key_twice" and "dock_settings_key_twice".
std::string case_name(const ::testing::TestParamInfo<BadFileCase>& info) {
    static const char* files[] = {"preferences", "pins", "dock_settings", "style"};
    return std::string(files[static_cast<int>(info.param.file)]) + "_" + info.param.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenSettingsFile, ::testing::ValuesIn(bad_file_cases()),
                         case_name);

}  // namespace
}  // namespace vellora::appearance
