/*
 * Exercises the settings store against real files in a temporary folder. A typical test writes
 * JSON text, opens a store over it, edits the files or calls a writer, and then compares the
 * values the store holds, the exact bytes on disk and the names left in the data folder. Outside
 * edits reach an open store through reload_settings, while a successful save or patch refreshes
 * the store itself. Pin clean-up and preference patching run from tables. patched_preferences is
 * also called directly with hand-made read results, so a locked file can be tested without a real
 * lock.
 */
#include "appearance/settings_store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testing/temp_dir.hpp"

namespace vellora::appearance {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder. The data folder inside it is not created up front, so
// tests can check whether the store creates it.
class SettingsStoreTest : public ::testing::Test {
  protected:
    testing::TempDir dir;
    fs::path data() const { return dir / "data"; }
    // Builds a new store from whatever is on disk at that moment, so a test must write its files
    // first. Without a match argument the store has no means to tell that two pins start the same
    // program.
    SettingsStore open(ExecutablesMatch match = {}) {
        return new_settings_store(data(), dir / "dock-style.json", std::move(match));
    }
    // Lists folders as well as files, so a leftover temporary file or an unwanted folder shows up
    // as an extra name. The data folder must exist, because directory_iterator throws otherwise.
    std::vector<std::string> data_files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(data())) {
            names.push_back(e.path().filename().string());
        }
        // Directory order is unspecified; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Reduces pins to their ids in order. The "(bg)" suffix marks a pin whose Background flag is set,
// so an expected list also states which kind of pin survived.
std::vector<std::string> ids(const std::vector<App>& pins) {
    std::vector<std::string> out;
    for (const App& a : pins) {
        out.push_back(a.Id + (a.Background ? "(bg)" : ""));
    }
    return out;
}

TEST_F(SettingsStoreTest, WithoutFilesEverythingIsBuiltInAndNothingIsCreated) {
    SettingsStore s = open();
    EXPECT_EQ(s.preferences, Preferences{});
    EXPECT_EQ(s.base_appearance, default_appearance());
    EXPECT_EQ(s.appearance, default_appearance());
    EXPECT_FALSE(s.file_controls);
    EXPECT_FALSE(s.live_controls);
    ASSERT_EQ(s.pins.size(), 4u);
    EXPECT_EQ(s.pins[0],
              new_app_record("Microsoft.Windows.Explorer", "文件资源管理器", "explorer.exe"));
    EXPECT_EQ(s.pins[1], new_app_record("MSEdge", "Microsoft Edge", "shell:AppsFolder\\MSEdge"));
    EXPECT_EQ(s.pins[2], new_app_record("Microsoft.WindowsNotepad_8wekyb3d8bbwe!App", "记事本",
                                        "notepad.exe"));
    EXPECT_EQ(s.pins[3], new_app_record("Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", "计算器",
                                        "calc.exe"));
    // With no files before or after, a reload finds nothing to change and, like opening, leaves
    // the data folder uncreated.
    EXPECT_FALSE(reload_settings(s));
    EXPECT_FALSE(dir.exists("data"));
}

TEST_F(SettingsStoreTest, ReloadReportsOnlyVisibleChanges) {
    SettingsStore s = open();
    dir.write("data/preferences.json", R"({"AutoHideDock":true})");
    EXPECT_TRUE(reload_settings(s));
    EXPECT_TRUE(s.preferences.AutoHideDock);
    // The file is unchanged since the last reload, so the same content is not reported twice.
    EXPECT_FALSE(reload_settings(s));

    // The same values spelled differently are no change.
    dir.write("data/preferences.json", R"({"autoHideDock":true,"Unknown":1})");
    EXPECT_FALSE(reload_settings(s));

    dir.write("data/pins.json", R"([{"Id":"a","Name":"A","LaunchItem":"a.exe"}])");
    // The list goes from the four built-in pins to this single one.
    EXPECT_TRUE(reload_settings(s));
    dir.write("data/pins.json", R"([{"Id":"a","Name":"A","LaunchItem":"a.exe","ImagePath":""}])");
    EXPECT_TRUE(reload_settings(s));  // an empty image path is not an absent one
    EXPECT_FALSE(reload_settings(s));

    dir.write("dock-style.json", R"({"height":60,"iconSize":32,"hoverScale":1.1,"bottomGap":10})");
    EXPECT_TRUE(reload_settings(s));
    EXPECT_EQ(s.appearance.height, 60);
    EXPECT_FALSE(reload_settings(s));
}

// Controls come from live_controls if set, else from dock-settings.json, else from the style file.
// Height and background are not controls and keep coming from the style throughout.
TEST_F(SettingsStoreTest, OverridesLiveThenFileThenStyle) {
    dir.write(
        "dock-style.json",
        R"({"height":60,"background":"#1A1C20","iconSize":24,"hoverScale":1.2,"bottomGap":8})");
    dir.write("data/dock-settings.json", R"({"iconSize":40,"hoverScale":1.5,"bottomGap":20})");
    SettingsStore s = open();
    EXPECT_EQ(s.base_appearance.background, "#1A1C20");  // six digits after "#" are accepted
    EXPECT_EQ(s.appearance.controls(), (Controls{40, 1.5, 20}));
    EXPECT_EQ(s.appearance.height, 60);

    // Assigning the field alone changes nothing visible; the reload that follows works it into the
    // appearance.
    s.live_controls = Controls{30, 1.1, 2};
    EXPECT_TRUE(reload_settings(s));
    EXPECT_EQ(s.appearance.controls(), (Controls{30, 1.1, 2}));
    s.live_controls.reset();

    // "{}" is broken, so the overrides stay; a missing file removes them.
    dir.write("data/dock-settings.json", "{}");
    // True although the file on disk is refused: the live controls are gone, so the appearance
    // falls back from 30, 1.1, 2 to the 40, 1.5, 20 kept from the last good read.
    EXPECT_TRUE(reload_settings(s));
    EXPECT_EQ(s.appearance.controls(), (Controls{40, 1.5, 20}));
    fs::remove(data() / "dock-settings.json");
    // With live and file controls both gone, the style's own 24, 1.2, 8 come through.
    EXPECT_TRUE(reload_settings(s));
    EXPECT_FALSE(s.file_controls);
    EXPECT_EQ(s.appearance.controls(), (Controls{24, 1.2, 8}));

    // So does a missing data folder.
    dir.write("data/dock-settings.json", R"({"iconSize":40,"hoverScale":1.5,"bottomGap":20})");
    EXPECT_TRUE(reload_settings(s));
    fs::remove_all(data());
    EXPECT_TRUE(reload_settings(s));
    EXPECT_FALSE(s.file_controls);
}

TEST_F(SettingsStoreTest, StyleOutsideItsRangesIsIgnoredAsAWhole) {
    dir.write("dock-style.json",
              R"({"height":70,"cornerRadius":20,"horizontalPadding":30,"background":"#102030",
                  "iconSize":24,"hoverScale":1.3,"bottomGap":6})");
    SettingsStore s = open();
    // A copy, so the reloads below cannot change what they are compared with.
    const Appearance good = s.base_appearance;
    EXPECT_EQ(good.height, 70);
    // Radius 30 is above half the height 54: height, padding and colour stay as before too.
    dir.write("dock-style.json",
              R"({"height":54,"cornerRadius":30,"horizontalPadding":12,"background":"#C41A1C20",
                  "iconSize":32,"hoverScale":1.1,"bottomGap":10})");
    EXPECT_FALSE(reload_settings(s));
    EXPECT_EQ(s.base_appearance, good);
    // Bounds are inclusive.
    dir.write("dock-style.json",
              R"({"height":40,"cornerRadius":20,"horizontalPadding":0,"background":"#C41A1C20",
                  "iconSize":48,"hoverScale":1.0,"bottomGap":0})");
    // Height 40 with radius 20 sits exactly on the rule that a radius may reach half the height;
    // icon size 48, scale 1.0 and gap 0 are limits as well.
    EXPECT_TRUE(reload_settings(s));
    EXPECT_EQ(s.base_appearance.height, 40);
}

// Preferences are text anyone can edit: nesting up to the JSON reader's limit reads and survives
// a patch; deeper nesting is malformed text, never a crash.
TEST_F(SettingsStoreTest, NestedPreferencesReadUpToTheLimit) {
    // The object itself is one level, so the unknown key's value is one level shallower.
    const auto file_nested = [](std::size_t depth) {
        const std::size_t inner = depth - 1;
        return R"({"Theme":2,"Zed":)" + std::string(inner, '[') + std::string(inner, ']') + "}";
    };
    // With a limit of N this text holds N - 1 brackets inside the object, which makes exactly N
    // levels.
    const std::string at_limit = file_nested(json::kMaxDepth);
    dir.write("data/preferences.json", at_limit);
    SettingsStore s = open();
    EXPECT_EQ(s.preferences.Theme, 2);
    ASSERT_TRUE(patch_preferences(s, "DockEnabled", json::Value::boolean(false)).ok());
    // substr(1) drops the opening brace of the old text, so the expectation is the new key
    // followed by the old members untouched. That order holds because "DockEnabled" sorts before
    // "Theme" and "Zed".
    EXPECT_EQ(dir.read("data/preferences.json"), R"({"DockEnabled":false,)" + at_limit.substr(1));
    EXPECT_FALSE(s.preferences.DockEnabled);

    // One level too many tests the limit itself. The two far deeper texts, an object and a bare
    // array, would exhaust the stack of a reader that recursed without a limit.
    for (const std::string& deeper :
         std::vector<std::string>{file_nested(json::kMaxDepth + 1), file_nested(100000),
                                  std::string(65000, '[') + std::string(65000, ']')}) {
        // The trace names the text by its size, since printing up to 200,000 brackets would bury
        // the message.
        SCOPED_TRACE(deeper.size());
        // Each round starts from a good file, so Theme 1 is known to be in force before the deep
        // text replaces it.
        dir.write("data/preferences.json", R"({"Theme":1})");
        SettingsStore t = open();
        ASSERT_EQ(t.preferences.Theme, 1);
        dir.write("data/preferences.json", deeper);
        EXPECT_FALSE(reload_settings(t));
        EXPECT_EQ(t.preferences.Theme, 1);
        // Like any text that is not a JSON object, it gives way to the patched key alone.
        ASSERT_TRUE(patch_preferences(t, "WaveStyle", json::Value::number_u64(2)).ok());
        EXPECT_EQ(dir.read("data/preferences.json"), R"({"WaveStyle":2})");
    }
}

// A number too small for a double is a legal number: it reads as zero, not as infinity.
TEST_F(SettingsStoreTest, NumbersBelowDoubleRangeReadAsZero) {
    // This is 1e-401. Even the variant with "e+20" is only 1e-381, still far below the smallest
    // positive double, about 4.9e-324.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const std::vector<std::pair<std::string, std::string>> gaps{
        {"400 zeros", tiny},
        {"negative", "-" + tiny},
        {"exponent", "1e-400"},
        {"positive exponent", tiny + "e+20"}};
    for (const auto& [label, gap] : gaps) {
        SCOPED_TRACE(label);
        // The same number serves as bottomGap here and as cornerRadius in the style, so both files
        // are covered. Zero lies within both ranges; a negative zero would compare equal to it and
        // pass too.
        dir.write("data/dock-settings.json",
                  R"({"iconSize":30,"hoverScale":1.2,"bottomGap":)" + gap + "}");
        dir.write("dock-style.json", R"({"height":50,"cornerRadius":)" + gap +
                                         R"(,"iconSize":30,"hoverScale":1.2,"bottomGap":4})");
        SettingsStore s = open();
        EXPECT_EQ(s.file_controls, (Controls{30, 1.2, 0}));
        EXPECT_EQ(s.base_appearance.height, 50);
        EXPECT_EQ(s.base_appearance.cornerRadius, 0);
    }
}

// Both marks have to be skipped: one left in front of the brace would be stray text and make the
// file malformed.
TEST_F(SettingsStoreTest, PreferencesWithTwoByteOrderMarksRead) {
    dir.write("data/preferences.json", "\xEF\xBB\xBF\xEF\xBB\xBF{\"Theme\":1}");
    EXPECT_EQ(open().preferences.Theme, 1);
}

// --- Pin clean-up ----------------------------------------------------------------------------

struct PinsCase {
    // Becomes the test's name through the generator at the end of the table, so it must be unique
    // and hold only letters, digits and underscores.
    const char* name;
    const char* file;
    // In the form that ids() returns, so a surviving pin with its Background flag set would need
    // "(bg)" here.
    std::vector<std::string> expected;
};

// Takes WithParamInterface rather than TestWithParam, because the fixture already derives from
// ::testing::Test and TestWithParam would bring in that base a second time.
class PinsCleanUp : public SettingsStoreTest, public ::testing::WithParamInterface<PinsCase> {};

TEST_P(PinsCleanUp, LoadAndSaveApplyTheSameRules) {
    const PinsCase& c = GetParam();
    dir.write("data/pins.json", c.file);
    SettingsStore s = open();
    EXPECT_EQ(ids(s.pins), c.expected);

    // Saving the raw list (nulls aside) gives the same cleaned list, written whole.
    std::vector<App> raw;
    // This step only parses: duplicates and blank entries are still in the list, and a JSON null
    // arrives as an entry without a value.
    const PinsFile file = pins_from_text(c.file).value();
    for (const auto& entry : file) {
        if (entry) {
            raw.push_back(*entry);
        }
    }
    // Emptied so that the ids compared below can only come from save_pins, not from the earlier
    // load.
    s.pins.clear();
    ASSERT_TRUE(save_pins(s, raw).ok());
    EXPECT_EQ(ids(s.pins), c.expected);
    // The file must hold the cleaned list, not the raw one that was passed in.
    EXPECT_EQ(dir.read("data/pins.json"), json::to_compact(pins_to_json(s.pins)));
}

// Ids are compared without regard to case. An ordinary pin beats a tray pin with the same id
// wherever the two stand and keeps its own place: explorer (tray), b, EXPLORER, c becomes b,
// EXPLORER, c. Between two of the same kind the first wins. An entry whose id, name or launch item
// is blank is dropped, with Unicode spaces counted as blank, but an id is not trimmed, so " d "
// stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, PinsCleanUp,
    ::testing::Values(
        PinsCase{"ordinary_displaces_earlier_tray_pin",
                 R"([{"Id":"explorer","Name":"E","LaunchItem":"explorer.exe","Background":true},
                     {"Id":"b","Name":"B","LaunchItem":"b.exe"},
                     {"Id":"EXPLORER","Name":"E","LaunchItem":"explorer.exe"},
                     {"Id":"c","Name":"C","LaunchItem":"c.exe"}])",
                 {"b", "EXPLORER", "c"}},
        PinsCase{"ordinary_first_drops_tray_pin",
                 R"([{"Id":"explorer","Name":"E","LaunchItem":"explorer.exe"},
                     {"Id":"b","Name":"B","LaunchItem":"b.exe"},
                     {"Id":"explorer","Name":"E","LaunchItem":"explorer.exe","Background":true}])",
                 {"explorer", "b"}},
        PinsCase{"first_of_two_ordinary_wins",
                 R"([{"Id":"a","Name":"First","LaunchItem":"a.exe"},
                     {"Id":"A","Name":"Second","LaunchItem":"a2.exe"}])",
                 {"a"}},
        PinsCase{"first_of_two_tray_pins_wins",
                 R"([{"Id":"vellora:tray:x","Name":"X","LaunchItem":"x.exe"},
                     {"Id":"vellora:tray:X","Name":"X","LaunchItem":"x.exe","Background":true}])",
                 {"vellora:tray:x"}},
        PinsCase{"blank_name_only_entry", R"([{"Id":"a","Name":"   ","LaunchItem":"a.exe"}])", {}},
        PinsCase{"unicode_blanks_dropped",
                 "[{\"Id\":\"\xE3\x80\x80\",\"Name\":\"A\",\"LaunchItem\":\"a.exe\"},"
                 "{\"Id\":\"b\",\"Name\":\"\xC2\xA0\\t\",\"LaunchItem\":\"b.exe\"},"
                 "{\"Id\":\"c\",\"Name\":\"C\",\"LaunchItem\":\"\\n\"},"
                 "{\"Id\":\" d \",\"Name\":\"D\",\"LaunchItem\":\"d.exe\"}]",
                 {" d "}},
        PinsCase{
            "nulls_skipped", R"([null,{"Id":"a","Name":"A","LaunchItem":"a.exe"},null])", {"a"}},
        PinsCase{"empty_list", "[]", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, DifferentIdsMergeOnlyWhenTheShellSaysSameProgram) {
    // The doubled backslashes are JSON escapes; the raw string literal passes them on unchanged,
    // and the parsed path has single ones.
    const char* file =
        R"([{"Id":"vellora:tray:wechat","Name":"WeChat","LaunchItem":"C:\\W\\WeChat.exe"},
            {"Id":"Tencent.WeChat","Name":"WeChat","LaunchItem":"C:\\W\\WeChat.exe"},
            {"Id":"other","Name":"O","LaunchItem":"o.exe"}])";
    dir.write("data/pins.json", file);
    // Equal launch items are not enough: with no match callable, pins with different ids stay
    // apart.
    EXPECT_EQ(ids(open().pins),
              (std::vector<std::string>{"vellora:tray:wechat", "Tencent.WeChat", "other"}));

    int asked = 0;
    // Plays the shell's part by calling two programs the same when their launch items are equal,
    // and counts the questions.
    const auto same_launch = [&](const App& a, const App& b) {
        ++asked;
        return a.LaunchItem == b.LaunchItem;
    };
    // The earlier entry gives way to the later one, as a tray pin does to an ordinary pin,
    // although it carries no Background flag.
    EXPECT_EQ(ids(open(same_launch).pins), (std::vector<std::string>{"Tencent.WeChat", "other"}));
    EXPECT_GT(asked, 0);
}

// --- Writers ---------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, SaveDockControlsValidatesWritesSortedAndReloads) {
    SettingsStore s = open();
    // Live controls are set beforehand to show both outcomes: a refused save leaves them alone, a
    // successful one clears them.
    s.live_controls = Controls{30, 1.2, 5};

    auto bad = save_dock_controls(s, Controls{32, 1.76, 10});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message(), "invalid Dock controls");
    EXPECT_EQ(s.live_controls, (Controls{30, 1.2, 5}));
    // Validation comes before any file work, so a refused save does not even create the data
    // folder.
    EXPECT_FALSE(dir.exists("data"));

    // Each of these breaks a single limit. NaN needs care, because it compares false with both
    // bounds: a check that only asks whether a value is below or above the range would let it
    // through.
    for (const Controls& invalid :
         {Controls{15.99, 1.2, 5}, Controls{48.5, 1.2, 5}, Controls{32, 0.99, 5},
          Controls{32, 1.2, -0.5}, Controls{32, 1.2, 48.01}, Controls{std::nan(""), 1.2, 5}}) {
        EXPECT_FALSE(save_dock_controls(s, invalid).ok());
    }
    EXPECT_FALSE(dir.exists("data"));

    ASSERT_TRUE(save_dock_controls(s, Controls{32, 1.75, 10}).ok());
    // Keys come out sorted, not in the order of the Controls fields, and whole numbers keep a
    // decimal part: 32 is written as 32.0.
    EXPECT_EQ(dir.read("data/dock-settings.json"),
              R"({"bottomGap":10.0,"hoverScale":1.75,"iconSize":32.0})");
    // Live controls outrank the file, so they have to go for the saved values to show.
    EXPECT_FALSE(s.live_controls);
    EXPECT_EQ(s.file_controls, (Controls{32, 1.75, 10}));
    EXPECT_EQ(s.appearance.controls(), (Controls{32, 1.75, 10}));
    // The single name also proves that no temporary file stayed behind.
    EXPECT_EQ(data_files(), std::vector<std::string>{"dock-settings.json"});

    // The lowest accepted values, so the lower bounds belong to the ranges: 16 is taken where
    // 15.99 was refused.
    ASSERT_TRUE(save_dock_controls(s, Controls{16, 1.0, 0}).ok());
    EXPECT_EQ(dir.read("data/dock-settings.json"),
              R"({"bottomGap":0.0,"hoverScale":1.0,"iconSize":16.0})");
}

TEST_F(SettingsStoreTest, FailedWritesLeaveStoreAndOldFileAlone) {
    // The data folder's place is taken by a file: nothing can be created below it.
    dir.write("data", "not a folder");
    SettingsStore s = open();
    s.live_controls = Controls{30, 1.2, 5};
    // Compared after the failed save, to show that the effective appearance did not move either.
    const Appearance before = s.appearance;
    EXPECT_FALSE(save_dock_controls(s, Controls{32, 1.5, 10}).ok());
    EXPECT_EQ(s.live_controls, (Controls{30, 1.2, 5}));
    EXPECT_EQ(s.appearance, before);
    EXPECT_FALSE(patch_preferences(s, "DockEnabled", json::Value::boolean(false)).ok());
    EXPECT_TRUE(s.preferences.DockEnabled);
    EXPECT_FALSE(save_pins(s, std::vector<App>{new_app_record("a", "A", "a.exe")}).ok());
    // Still the four built-in pins, not the one that could not be saved.
    EXPECT_EQ(s.pins.size(), 4u);
    // The source exists, since it is the file blocking the data folder. The failure therefore
    // comes from the destination.
    EXPECT_FALSE(import_shortcut(s, dir / "data").ok());
    EXPECT_EQ(dir.read("data"), "not a folder");
}

TEST_F(SettingsStoreTest, ReplacementFailureRemovesTheTemporaryFile) {
    // A folder where "pins.json" should be cannot be replaced by a file.
    fs::create_directories(data() / "pins.json" / "inside");
    SettingsStore s = open();
    auto saved = save_pins(s, std::vector<App>{new_app_record("a", "A", "a.exe")});
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(s.pins.size(), 4u);
    // The data folder itself is writable, so the attempt gets as far as replacing "pins.json". A
    // temporary file left after that failure would appear here as a second name.
    EXPECT_EQ(data_files(), std::vector<std::string>{"pins.json"});
    EXPECT_TRUE(fs::is_directory(data() / "pins.json" / "inside"));
}

TEST_F(SettingsStoreTest, SavePinsWritesEvenWhenUnchangedAndUpdatesPins) {
    SettingsStore s = open();
    App with_image = new_app_record("b", "B", "C:\\b.exe");
    with_image.ImagePath = "C:\\b.png";
    with_image.InTray = true;
    // The first pin uses plain defaults and the second sets the optional fields, so one save shows
    // both spellings. ImagePath is written as null when absent, while InTray appears only where it
    // is set.
    ASSERT_TRUE(save_pins(s, std::vector<App>{new_app_record("a", "A", "a.exe"), with_image}).ok());
    EXPECT_EQ(dir.read("data/pins.json"),
              R"([{"Id":"a","Name":"A","LaunchItem":"a.exe","ImagePath":null,"Background":false},)"
              R"({"Id":"b","Name":"B","LaunchItem":"C:\\b.exe","ImagePath":"C:\\b.png",)"
              R"("Background":false,"InTray":true}])");
    EXPECT_EQ(ids(s.pins), (std::vector<std::string>{"a", "b"}));

    fs::remove(data() / "pins.json");
    // Passes a separate copy of the list the store already holds. With the file deleted first, it
    // can only come back if an unchanged list is written as well.
    ASSERT_TRUE(save_pins(s, std::vector<App>(s.pins)).ok());
    EXPECT_TRUE(dir.exists("data/pins.json"));
    EXPECT_EQ(data_files(), std::vector<std::string>{"pins.json"});
}

// One patch: the file's text beforehand, the key and value to set, and the complete text expected
// afterwards. Comparing the whole text also catches lost members, changed order and stray white
// space.
struct PatchCase {
    const char* name;
    std::optional<std::string> file;  // absent: no file
    std::string key;
    json::Value value;
    std::string expected;
};

class PatchPreferences : public SettingsStoreTest,
                         public ::testing::WithParamInterface<PatchCase> {};

TEST_P(PatchPreferences, WritesSortedObjectKeepingOtherKeys) {
    const PatchCase& c = GetParam();
    // Without a text no file is written, and the patch has to start from an empty object and
    // create the data folder too.
    if (c.file) {
        dir.write("data/preferences.json", *c.file);
    }
    SettingsStore s = open();
    ASSERT_TRUE(patch_preferences(s, c.key, c.value).ok());
    EXPECT_EQ(dir.read("data/preferences.json"), c.expected);
    EXPECT_EQ(data_files(), std::vector<std::string>{"preferences.json"});
    // The store has reloaded what it wrote.
    EXPECT_EQ(s.preferences, preferences_from_text(c.expected).value_or(s.preferences));
}

const json::Value kFalse = json::Value::boolean(false);

// The patched key replaces a member of any letter case, while other keys stay distinct when only
// their case differs. Output is sorted by byte value, which puts capitals before small letters: b,
// B, a, DOCKENABLED becomes B, DockEnabled, a, b. Text that is not a JSON object gives way to the
// patched key alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatchPreferences,
    ::testing::Values(
        PatchCase{"alias_replaced", R"({"dockEnabled":true,"Foo":1})", "DockEnabled", kFalse,
                  R"({"DockEnabled":false,"Foo":1})"},
        PatchCase{"missing_file", std::nullopt, "DockEnabled", kFalse, R"({"DockEnabled":false})"},
        PatchCase{"array_file", "[1,2]", "DockEnabled", kFalse, R"({"DockEnabled":false})"},
        PatchCase{"broken_file", R"({"Theme":)", "DockEnabled", kFalse, R"({"DockEnabled":false})"},
        PatchCase{"empty_file", "", "DockEnabled", kFalse, R"({"DockEnabled":false})"},
        PatchCase{"boms_skipped", "\xEF\xBB\xBF\xEF\xBB\xBF{\"Theme\":1}", "DockEnabled", kFalse,
                  R"({"DockEnabled":false,"Theme":1})"},
        PatchCase{"byte_order_and_any_case", R"({"b":1,"B":2,"a":3,"DOCKENABLED":true})",
                  "DockEnabled", kFalse, R"({"B":2,"DockEnabled":false,"a":3,"b":1})"},
        PatchCase{"duplicate_keys_keep_last", R"({"Foo":1,"Foo":2})", "DockEnabled", kFalse,
                  R"({"DockEnabled":false,"Foo":2})"},
        PatchCase{"unknown_nested_kept", R"({"Zed":{"y":[1,{"k":null}]},"Theme":2})", "WaveStyle",
                  json::Value::number_u64(3),
                  R"({"Theme":2,"WaveStyle":3,"Zed":{"y":[1,{"k":null}]}})"},
        PatchCase{"clock", "{}", "DesktopClock", clock_config_to_json({true, 2, 10, 20}),
                  R"({"DesktopClock":{"Enabled":true,"Size":2,"X":10,"Y":20}})"},
        PatchCase{"season", R"({"ChristmasDecorations":false})", "DockSeason",
                  season_to_json(SeasonKind::Winter),
                  R"({"ChristmasDecorations":false,"DockSeason":"winter"})"},
        PatchCase{"whole_number", "{}", "Scale", json::Value::number_f64(32), R"({"Scale":32.0})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, PatchReloadsPreferences) {
    dir.write("data/preferences.json", R"({"dockEnabled":true,"Theme":2})");
    SettingsStore s = open();
    // The old "dockEnabled" has to go when the new key is written. If both stayed, the reload
    // would refuse the file as having a repeated key and DockEnabled would remain true.
    ASSERT_TRUE(patch_preferences(s, "DockEnabled", kFalse).ok());
    EXPECT_FALSE(s.preferences.DockEnabled);
    EXPECT_EQ(s.preferences.Theme, 2);
}

// A preferences file that exists but cannot be read is never replaced: the user's other
// settings would be lost to a passing lock.
TEST(PatchedPreferences, UnreadableFileIsAnErrorMissingFileStartsEmpty) {
    // The read result is filled in by hand, with the error a locked file gives, so the outcome
    // does not depend on timing or on another process.
    SettingsFileRead locked;
    locked.status = SettingsFileRead::Status::Failed;
    locked.error = Error(static_cast<HResult>(0x80070020u), "sharing violation");
    auto refused = patched_preferences(locked, "DockEnabled", json::Value::boolean(false));
    ASSERT_FALSE(refused.ok());
    // The read's own error code comes back unchanged, so a caller can tell a sharing violation
    // from other failures.
    EXPECT_EQ(refused.error().hresult(), static_cast<HResult>(0x80070020u));

    // NotFound differs from Failed: there are no settings to lose, so an empty object is a correct
    // start.
    SettingsFileRead missing;
    missing.status = SettingsFileRead::Status::NotFound;
    auto fresh = patched_preferences(missing, "DockEnabled", json::Value::boolean(false));
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(json::to_compact(fresh.value()), R"({"DockEnabled":false})");
}

TEST(PatchedPreferences, LaterDuplicatesWinInPlaceOfTheirLastOccurrence) {
    SettingsFileRead current;
    current.status = SettingsFileRead::Status::Ok;
    // The first "a" and the first "c" are dropped for their later values, "dockenabled" goes
    // because the patch replaces it, and "A" stays because it is a different key from "a". The
    // patched key is added last. The result is not sorted; the sorted order seen in written files
    // comes from a later step.
    current.text = R"({"a":1,"b":2,"a":3,"c":4,"B":5,"dockenabled":1,"c":6,"A":7})";
    auto patched = patched_preferences(current, "DockEnabled", json::Value::boolean(false));
    ASSERT_TRUE(patched.ok());
    EXPECT_EQ(json::to_compact(patched.value()),
              R"({"b":2,"a":3,"B":5,"c":6,"A":7,"DockEnabled":false})");
}

// Text in another encoding (an editor's ANSI or GBK save) is not a file to throw away: it is
// a read failure, so the patch fails and the file keeps every byte.
TEST_F(SettingsStoreTest, PatchOverPreferencesThatAreNotUtf8WritesNothing) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"latin1", "{\"Theme\":2,\"Name\":\"caf\xE9\"}"},
        {"gbk", "{\"Theme\":2,\"Name\":\"\xC4\xE3\xBA\xC3\"}"},
        {"gbk_not_json", "Theme=2 \xC4\xE3\xBA\xC3"},
        {"utf16", std::string("\xFF\xFE{\0}\0", 6)},
        {"truncated_sequence", "{\"Theme\":2,\"Name\":\"\xE6\x96\"}"},
        {"overlong_slash", "{\"Theme\":2,\"Name\":\"\xC0\xAF\"}"},
        {"encoded_surrogate", "{\"Theme\":2,\"Name\":\"\xED\xA0\x80\"}"},
        {"after_byte_order_mark", "\xEF\xBB\xBF{\"Theme\":2,\"Name\":\"\xE9\"}"},
    };
    // "gbk_not_json" shows that the encoding is checked before the JSON: the same kind of broken
    // text in plain ASCII would be replaced by the patched key alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("data/preferences.json", R"({"Theme":1})");
        SettingsStore s = open();
        ASSERT_EQ(s.preferences.Theme, 1);
        // Written after the store was opened, so the patch must read the file again rather than
        // build on the values in memory.
        dir.write("data/preferences.json", c.bytes);
        auto patched = patch_preferences(s, "DockEnabled", kFalse);
        ASSERT_FALSE(patched.ok());
        EXPECT_EQ(patched.error().hresult(), hresult_from_win32(1113));  // no Unicode mapping
        EXPECT_EQ(dir.read("data/preferences.json"), c.bytes);
        EXPECT_EQ(data_files(), std::vector<std::string>{"preferences.json"});
        // Both the old value and the one the patch aimed at are unchanged in memory, in step with
        // the untouched file.
        EXPECT_EQ(s.preferences.Theme, 1);
        EXPECT_TRUE(s.preferences.DockEnabled);

        // Reading the file directly shows that the refusal arises in the read itself, before any
        // preferences are parsed.
        const SettingsFileRead read = read_settings_file(data() / "preferences.json");
        EXPECT_EQ(read.status, SettingsFileRead::Status::Failed);
    }
}

TEST_F(SettingsStoreTest, PatchOverUnreadablePreferencesWritesNothing) {
    // A folder in the file's place reads as "access denied", not as "missing".
    fs::create_directories(data() / "preferences.json" / "keep");
    SettingsStore s = open();
    // If the folder were taken for a missing file, the patch would start from an empty object and
    // try to write.
    EXPECT_FALSE(patch_preferences(s, "DockEnabled", kFalse).ok());
    EXPECT_EQ(data_files(), std::vector<std::string>{"preferences.json"});
    EXPECT_TRUE(fs::is_directory(data() / "preferences.json" / "keep"));
}

TEST_F(SettingsStoreTest, WriteJsonAtomicallyReplacesCompactly) {
    SettingsStore s = open();
    dir.write("data/dock-notices-seen.json", "old contents");
    // Listed out of order on purpose: the file comes out sorted by id. The second number of the
    // first key does not fit in 32 bits, so a narrower type on the way to the file or back would
    // change it.
    const NoticeKeySet seen{{7, 1700000000000ull}, {3, 5}};
    ASSERT_TRUE(write_json_atomically(s, kNoticesSeenFile, notice_keys_to_json(seen)).ok());
    EXPECT_EQ(dir.read("data/dock-notices-seen.json"),
              R"([{"id":3,"created":5},{"id":7,"created":1700000000000}])");
    EXPECT_EQ(notice_keys_from_text(dir.read("data/dock-notices-seen.json")).value(), seen);
    EXPECT_EQ(data_files(), std::vector<std::string>{"dock-notices-seen.json"});
}

// --- Shortcuts -------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, ImportShortcutCopiesUnderAGuidNameWithTheExtension) {
    SettingsStore s = open();
    // The copy's name starts with 32 lower-case hexadecimal digits, without hyphens or braces.
    const std::regex guid_name("[0-9a-f]{32}");
    struct Case {
        const char* source;
        const char* extension;
    };
    // Only the last extension counts, its letter case is kept, and a leading dot does not start
    // one. For "a." std::filesystem reports the extension ".", yet the copy must end without a
    // dot.
    const Case cases[] = {
        {"b.tar.gz", ".gz"}, {".profile", ""}, {"noext", ""}, {"a.", ""}, {"Doc.LNK", ".LNK"}};
    std::set<std::string> names;
    for (const Case& c : cases) {
        dir.write(std::string("drops/") + c.source, std::string("contents of ") + c.source);
        auto copy = import_shortcut(s, dir / "drops" / c.source);
        ASSERT_TRUE(copy.ok()) << c.source;
        EXPECT_EQ(copy->parent_path(), data() / "Shortcuts");
        const std::string name = copy->filename().string();
        // The digits have a fixed length, so whatever follows the first 32 characters is the
        // extension.
        const std::string stem = name.substr(0, 32);
        EXPECT_TRUE(std::regex_match(stem, guid_name)) << name;
        EXPECT_EQ(name.substr(32), c.extension) << c.source;
        EXPECT_EQ(dir.read("data/Shortcuts/" + name), std::string("contents of ") + c.source);
        names.insert(stem);
    }
    // A set drops repeats, so equal sizes mean that no two imports shared a name.
    EXPECT_EQ(names.size(), std::size(cases));
}

TEST_F(SettingsStoreTest, ImportShortcutOfMissingSourceLeavesNoCopy) {
    SettingsStore s = open();
    EXPECT_FALSE(import_shortcut(s, dir / "no-such-file.txt").ok());
    // is_empty throws for a path that does not exist, so this also shows that the Shortcuts folder
    // is created even though the copy then fails.
    EXPECT_TRUE(fs::is_empty(data() / "Shortcuts"));
}

}  // namespace
}  // namespace vellora::appearance
