/*
 * Checks the JSON report written about a dock run. A RunReportInput is filled with plain values,
 * build_run_report turns it into a JSON object with a fixed member order, and run_report_text
 * renders that as compact text with sorted keys. quiet_run supplies the base input, which the
 * second test then fills with open popups, media and capture. Small helpers turn page, feature and
 * section indexes into names and decide what counts as a music source or a title.
 */
#include "dock/run_report.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/json.hpp"

namespace vellora::dock {
namespace {

// A run ended by its quit event right after start: no popups, no media, no capture.
RunReportInput quiet_run() {
    // Fields not set here keep their defaults, and the first test expects those as null, 0 or
    // false in the text.
    RunReportInput in;
    in.duration_ms = 1503;
    in.glass = true;
    in.configured_pins = 3;
    in.tiles = {"设置", "Files", "回收站"};
    in.dpi_scale = 1.5;
    in.width = 412.5;
    in.height = 54;
    in.icon_size = 32;
    in.hover_scale = 1.1;
    in.bottom_gap = 10;
    in.corner_radius = 17;
    in.full_paints = 1;
    in.private_working_set = 1048576;
    in.private_commit = 2097152;
    return in;
}

TEST(RunReport, AQuietRunIsCompactSortedTextWithNullsForWhatIsClosed) {
    // Comparing the whole text pins down the key order, the missing spaces and the number forms:
    // bottom_gap 10 is a floating-point value and is written 10.0, while the integer
    // configured_pins is written 3. Non-ASCII tile names stay as they are, without escapes.
    EXPECT_EQ(run_report_text(quiet_run()),
              "{\"appearance\":{\"bottom_gap\":10.0,\"corner_radius\":17.0,\"height\":54.0,"
              "\"hover_scale\":1.1,\"icon_size\":32.0,\"width\":412.5},"
              "\"audio_error\":null,\"audio_packets\":0,\"configured_pins\":3,"
              "\"dpi_scale\":1.5,\"duration_ms\":1503,\"full_paints\":1,\"glass\":true,"
              "\"menu\":null,\"music_commands\":0,\"music_failures\":0,"
              "\"music_has_title\":false,\"music_playing\":false,\"music_source\":null,"
              "\"music_tracks_followed\":0,\"music_unconfirmed\":0,\"private_commit\":2097152,"
              "\"private_working_set\":1048576,\"quick\":null,\"quick_state\":null,"
              "\"settings_error\":null,\"taskbar_error\":null,"
              "\"tiles\":[\"设置\",\"Files\",\"回收站\"],\"track_changes\":0,"
              "\"voiced_frames\":0,\"wave_paints\":0,\"window\":null}");
}

TEST(RunReport, OpenPopupsMediaAndCaptureFillTheirMembers) {
    RunReportInput in = quiet_run();
    in.glass = false;
    // JSON has no form for NaN or infinity, so both have to come out as null instead of making the
    // text unparsable.
    in.dpi_scale = std::nan("");
    in.width = INFINITY;
    in.wave_paints = 7;
    in.track_changes = 2;
    in.music_failures = 1;
    in.music_commands = 4;
    in.music_tracks_followed = 3;
    in.music_unconfirmed = 5;
    in.music_source = report_music_source(true, "");
    in.music_playing = true;
    // The blanks around the word do not matter; a title is missing only when nothing but blanks is
    // left.
    in.music_has_title = report_has_title(" Song ");
    in.taskbar_error = "任务栏未隐藏";
    in.settings_error = "pins.json: bad";
    in.menu = std::vector<std::string>{"打开 Vellora…", "退出 Vellora"};
    // Page index 4 is written as its name, "Audio". The state object is built with volume before
    // muted, and the text has them the other way round because nested objects are sorted too.
    in.quick = QuickPopupReport{4,
                                {true, false, true},
                                json::Value::object({
                                    {"volume", json::Value::number_u64(40)},
                                    {"muted", json::Value::boolean(false)},
                                })};
    // The two indexes become the names "Dock" and "Appearance". dock_enabled is set on the input
    // itself, yet it is written inside the window object.
    in.window = MainWindowReport{12, 1, 1};
    in.dock_enabled = true;
    in.audio_packets = 900;
    in.voiced_frames = 450;
    in.audio_error = -2147024809;

    const json::Value report = build_run_report(in);
    // Members go in in their fixed order; the text sorts them.
    ASSERT_EQ(report.members().size(), 27u);
    EXPECT_EQ(report.members().front().first, "duration_ms");
    EXPECT_EQ(report.members().back().first, "private_commit");

    const std::string text = run_report_text(in);
    for (const char* part : {
             "\"dpi_scale\":null",
             "\"width\":null",
             "\"glass\":false",
             "\"music_source\":\"网易云音乐\"",
             "\"music_has_title\":true",
             "\"music_unconfirmed\":5",
             "\"menu\":[\"打开 Vellora…\",\"退出 Vellora\"]",
             "\"quick\":[\"Audio\",[true,false,true]]",
             "\"quick_state\":{\"muted\":false,\"volume\":40}",
             "\"window\":{\"catalog_count\":12,\"dock_enabled\":true,\"feature\":\"Dock\","
             "\"section\":\"Appearance\"}",
             "\"audio_error\":-2147024809",
             "\"audio_packets\":900",
             "\"taskbar_error\":\"任务栏未隐藏\"",
             "\"wave_paints\":7",
         }) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nin " << text;
    }
    // The search starts at "window" because menu labels earlier in the text contain spaces of
    // their own.
    EXPECT_EQ(text.find(' ', text.find("\"window\"")), std::string::npos);
    EXPECT_NE(text.back(), '\n');
}

TEST(RunReport, VariantNamesAndSmallRules) {
    const char* pages[] = {"Overview", "Editor",     "Wifi",     "Bluetooth",
                           "Audio",    "Background", "Lighting", "Dock"};
    for (std::uint8_t i = 0; i < 8; ++i) {
        EXPECT_EQ(quick_page_name(i), pages[i]);
    }
    // An index past the last page gives an empty name and must not read beyond the table.
    EXPECT_EQ(quick_page_name(8), "");
    EXPECT_EQ(settings_feature_name(0), "Home");
    EXPECT_EQ(settings_feature_name(3), "Widgets");
    EXPECT_EQ(settings_section_name(0), "General");
    EXPECT_EQ(settings_section_name(2), "Pins");

    // Without a media session the app name is ignored. With one, an empty name falls back to a
    // fixed label.
    EXPECT_EQ(report_music_source(false, "Spotify.exe"), std::nullopt);
    EXPECT_EQ(report_music_source(true, "Spotify.exe"), "Spotify.exe");
    EXPECT_EQ(report_music_source(true, ""), "网易云音乐");
    EXPECT_FALSE(report_has_title(std::nullopt));
    // U+3000 is the ideographic space; a title made only of such blanks counts as no title.
    EXPECT_FALSE(report_has_title(" \t\u3000"));
    EXPECT_TRUE(report_has_title("x"));
}

}  // namespace
}  // namespace vellora::dock
