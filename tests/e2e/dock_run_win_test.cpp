// vellora.exe running the dock for real: timed preview runs over prepared settings folders, the
// run report they end with, the dock window on the screen, and window changes the dock follows.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/json.hpp"
#include "dock_process_win.hpp"
#include "process_win.hpp"
#include "testing/child_process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

// Expected as the first tile, and the name below as the last, around whatever pins or running apps
// lie between. Both are compared with the report's text byte for byte, so a changed label in the
// dock needs the same change here.
constexpr char kSettingsTile[] = "Vellora · Dock 设置";
constexpr char kRecycleBinTile[] = "回收站";

// Arguments for a run that ends by itself after `seconds`. The data folder need not exist yet, and
// the report lands where read_report looks for it. Both are under `dir`, which therefore has to
// outlive the process.
std::vector<std::wstring> preview_args(const TempDir& dir, int seconds) {
    return {L"--appearance-preview",  L"--data-dir", (dir / "data").wstring(),       L"--seconds",
            std::to_wstring(seconds), L"--report",   (dir / "report.json").wstring()};
}

// A text that does not parse is a non-fatal failure and yields an empty object, so the caller's
// lookups still run and fail one by one instead of touching a missing value. The raw text goes
// into the failure message.
json::Value read_report_named(const TempDir& dir, const char* name) {
    auto parsed = json::parse(dir.read(name));
    EXPECT_TRUE(parsed.ok()) << dir.read(name);
    return parsed.ok() ? std::move(parsed).value() : json::Value::object();
}

json::Value read_report(const TempDir& dir) {
    return read_report_named(dir, "report.json");
}

// A missing or non-array "tiles" gives an empty list. An entry that is not a string becomes "?",
// which keeps the count and the positions of the others right.
std::vector<std::string> tiles_of(const json::Value& report) {
    std::vector<std::string> tiles;
    if (const json::Value* t = report.find("tiles"); t != nullptr && t->is_array()) {
        for (const json::Value& tile : t->items()) {
            tiles.push_back(tile.as_string() != nullptr ? *tile.as_string() : "?");
        }
    }
    return tiles;
}

// Nothing for a missing key as well as for a value that is no unsigned number, so comparing the
// result with a number fails in both cases.
std::optional<std::uint64_t> u64_at(const json::Value& report, const char* key) {
    const json::Value* v = report.find(key);
    return v != nullptr ? v->as_u64() : std::nullopt;
}

// True only when the key is there and holds null. A missing key gives false, so expecting true
// also checks that the report still writes the key.
bool null_at(const json::Value& report, const char* key) {
    const json::Value* v = report.find(key);
    return v != nullptr && v->is_null();
}

// Reads a number one object down, as in "appearance" then "icon_size". A missing object, a missing
// key and a value that is no number all give -1, which no expectation here accepts because the
// compared numbers are positive.
double number_at(const json::Value& report, const char* object, const char* key) {
    const json::Value* o = report.find(object);
    const json::Value* v = o != nullptr ? o->find(key) : nullptr;
    return v != nullptr ? v->as_f64().value_or(-1) : -1;
}

TEST(DockRun, ATimedPreviewEndsWithTheReportOfTheDockItShowed) {
    TempDir dir;
    // The two raw literals join into one JSON array. The doubled backslashes are JSON's own
    // escapes, so the first id reads C:\Tools\first.exe.
    dir.write(
        "data/pins.json",
        R"([{"Id":"C:\\Tools\\first.exe","Name":"First Tool","LaunchItem":"C:\\Tools\\first.exe"},)"
        R"({"Id":"C:\\Tools\\second.exe","Name":"Second Tool","LaunchItem":"C:\\Tools\\second.exe"}])");
    dir.write("data/dock-settings.json", R"({"iconSize":40,"hoverScale":1.3,"bottomGap":14})");

    DockProcess dock(preview_args(dir, 2));
    ASSERT_TRUE(dock.started());
    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value()) << "a timed run ends by itself";
    EXPECT_EQ(*status, 0u);

    const json::Value report = read_report(dir);
    // The whole key set is compared, so a key added to the report or dropped from it fails here
    // until the list follows. A set makes the order of the members irrelevant.
    std::set<std::string> keys;
    for (const auto& m : report.members()) {
        keys.insert(m.first);
    }
    EXPECT_EQ(keys, (std::set<std::string>{"appearance",
                                           "audio_error",
                                           "audio_packets",
                                           "configured_pins",
                                           "dpi_scale",
                                           "duration_ms",
                                           "full_paints",
                                           "glass",
                                           "menu",
                                           "music_commands",
                                           "music_failures",
                                           "music_has_title",
                                           "music_playing",
                                           "music_source",
                                           "music_tracks_followed",
                                           "music_unconfirmed",
                                           "private_commit",
                                           "private_working_set",
                                           "quick",
                                           "quick_state",
                                           "settings_error",
                                           "taskbar_error",
                                           "tiles",
                                           "track_changes",
                                           "voiced_frames",
                                           "wave_paints",
                                           "window"}));
    EXPECT_EQ(u64_at(report, "configured_pins"), 2u);
    // Two pins and the two fixed tiles make four, with the pins in file order.
    EXPECT_EQ(tiles_of(report), (std::vector<std::string>{kSettingsTile, "First Tool",
                                                          "Second Tool", kRecycleBinTile}));
    // The size 40 differs from the default 32 that the next test expects, so this shows the file
    // was read. The 1.3 is compared exactly: the report has to write it so that it parses back to
    // the same double.
    EXPECT_EQ(number_at(report, "appearance", "icon_size"), 40);
    EXPECT_EQ(number_at(report, "appearance", "hover_scale"), 1.3);
    EXPECT_EQ(number_at(report, "appearance", "bottom_gap"), 14);
    EXPECT_GT(number_at(report, "appearance", "width"), 237);
    EXPECT_GE(u64_at(report, "duration_ms").value_or(0), 2000u);
    EXPECT_GE(u64_at(report, "full_paints").value_or(0), 1u);
    // Parts that were not open are written as null, not left out.
    for (const char* closed : {"menu", "quick", "quick_state", "window", "music_source"}) {
        EXPECT_TRUE(null_at(report, closed)) << closed;
    }
}

// Each case has to end normally and look like a dock without settings: four default pins, icon
// size 32, and six tiles, which are the pins plus the settings and recycle bin tiles.
TEST(DockRun, DamagedOrMissingSettingsFilesLeaveTheDefaults) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;
    };
    // The damaged set holds a pin list cut off inside its first object, bytes that are not UTF-8,
    // a word where a number belongs and a lone brace. In the last case 4000 is expected to give
    // 32, not the nearest allowed size; the test above gets 40 accepted, so 32 is not the upper
    // limit.
    const std::vector<Case> cases{
        {"no data folder yet", {}},
        {"damaged files",
         {{"data/pins.json", "[{\"Id\":"},
          {"data/preferences.json", "\xFF\xFE not utf-8"},
          {"data/dock-settings.json", "{\"iconSize\":\"big\"}"},
          {"data/dock-notices-seen.json", "{"}}},
        {"values out of range", {{"data/dock-settings.json", R"({"iconSize":4000})"}}},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps one case's files out of the next.
        TempDir dir;
        for (const auto& [name, text] : c.files) {
            dir.write(name, text);
        }
        DockProcess dock(preview_args(dir, 1));
        ASSERT_TRUE(dock.started());
        const auto status = dock.wait();
        ASSERT_TRUE(status.has_value()) << c.name;
        EXPECT_EQ(*status, 0u) << c.name;
        const json::Value report = read_report(dir);
        EXPECT_EQ(u64_at(report, "configured_pins"), 4u) << c.name;
        EXPECT_EQ(number_at(report, "appearance", "icon_size"), 32) << c.name;
        const auto tiles = tiles_of(report);
        // Fatal, because front() and back() on an empty vector are undefined.
        ASSERT_EQ(tiles.size(), 6u) << c.name;
        EXPECT_EQ(tiles.front(), kSettingsTile);
        EXPECT_EQ(tiles.back(), kRecycleBinTile);
    }
}

TEST(DockRun, TheDockWindowStandsCentredAtTheBottomOfTheWorkArea) {
    // Declared before the process, so it is destroyed after it: the dock is gone before its folder
    // object is. The four seconds leave time to find and measure the window while it is still up.
    TempDir dir;
    dir.write("data/dock-settings.json", R"({"iconSize":32,"hoverScale":1.1,"bottomGap":10})");
    DockProcess dock(preview_args(dir, 4));
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // 132 DIP high at scale 1, centred, its bar line 130 DIP below the top and the gap above
    // the work area's bottom edge.
    EXPECT_EQ(rect.bottom - rect.top, 132);
    // Adding the edges compares twice the centres without halving. The 1 allows for an odd width:
    // 301 pixels on a 1024 wide area stand at 361..662, and 1023 is one off 1024.
    EXPECT_LE(std::abs((rect.left + rect.right) - (work.left + work.right)), 1);
    // With a work area ending at 768 the top is 628 and the window ends at 760, so its last 2
    // pixels reach below the bar line into the gap.
    EXPECT_EQ(rect.top + 130, work.bottom - 10);
    const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_NE(ex_style & WS_EX_LAYERED, 0) << "the dock is drawn with per-pixel alpha";
    EXPECT_NE(ex_style & WS_EX_TRANSPARENT, 0) << "a timed run lets clicks through";
    EXPECT_NE(ex_style & WS_EX_TOPMOST, 0);
    ASSERT_TRUE(dock.wait().has_value());
}

TEST(DockRun, AClosedDockWindowEndsTheRunWithItsReport) {
    TempDir dir;
    // No "--seconds" here, so nothing but the close message below is meant to end the run.
    DockProcess dock({L"--appearance-preview", L"--data-dir", (dir / "data").wstring(), L"--report",
                      (dir / "report.json").wstring()});
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    // Posted, not sent: the call returns at once and the test does not hang on the dock's message
    // handling.
    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto status = dock.wait(30s);
    ASSERT_TRUE(status.has_value()) << "WM_CLOSE ends an untimed run";
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(tiles_of(read_report(dir)).size(), 6u);
}

TEST(DockRun, ShellHookMessagesArriveWhileTheTilesFollowANewWindow) {
    TempDir dir;
    // An empty list is not the same as no file, which would bring the four default pins. With "[]"
    // a single tile between the fixed two can come from the fixture's window alone.
    dir.write("data/pins.json", "[]");
    DockProcess dock(preview_args(dir, 5));
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);

    // Windows gives one number per message name for the whole session, so this is the number the
    // dock gets if it registers the same name.
    const UINT shell_hook = RegisterWindowMessageW(L"SHELLHOOK");
    ASSERT_NE(shell_hook, 0u);
    // The limit of 20000 ms is far longer than the dock's five seconds, so the fixture's window is
    // still open when the tiles are reported.
    ChildProcess app(test_bin_folder() / "app_window_fixture.exe",
                     L"--title \"Dock Tile Fixture\" --limit-ms 20000", L"Vellora.DockTileFixture");
    ASSERT_TRUE(app.started());
    // Looked up once, without a retry, so the window has to exist by the time the fixture counts
    // as started.
    const HWND app_window = FindWindowW(L"VelloraAppWindowFixture", L"Dock Tile Fixture");
    ASSERT_NE(app_window, nullptr);
    // Wine does not send shell-hook messages; the test sends what the shell would.
    PostMessageW(window, shell_hook, 1 /* window created */, reinterpret_cast<LPARAM>(app_window));
    PostMessageW(window, shell_hook, 4 /* activated */, reinterpret_cast<LPARAM>(app_window));
    // The code is HSHELL_REDRAW (6) with the high bit 0x8000 set. As in the two messages before,
    // the window handle travels in LPARAM.
    PostMessageW(window, shell_hook, 0x8006 /* flash */, reinterpret_cast<LPARAM>(app_window));

    ASSERT_TRUE(dock.wait().has_value());
    const auto tiles = tiles_of(read_report(dir));
    // Fatal, since the lines below index the list. The middle tile is checked by the count, not by
    // its name.
    ASSERT_EQ(tiles.size(), 3u) << "the settings item, the fixture's app, the recycle bin";
    EXPECT_EQ(tiles[0], kSettingsTile);
    EXPECT_EQ(tiles[2], kRecycleBinTile);
}

// Every popup value is accepted: the run goes on and ends with its report. The menus open
// (dock_menus_win_test.cpp), the status panels too (dock_panels_win_test.cpp), and the
// quick-controls values open that panel (dock_quick_controls_win_test.cpp).
TEST(DockRun, EveryPopupValueIsAcceptedWithoutEndingTheRun) {
    for (const wchar_t* popup :
         {L"dock", L"start", L"app:VELLORA:SETTINGS", L"app:no-such-app", L"quick", L"appearance",
          L"calendar", L"notifications", L"not-a-popup"}) {
        // A wide string, so that == compares the text; on the bare pointers it would compare
        // addresses.
        const std::wstring text = popup;
        const bool menu = text == L"dock" || text == L"start" || text == L"app:VELLORA:SETTINGS";
        const bool quick = text == L"quick" || text == L"appearance";
        TempDir dir;
        std::vector<std::wstring> args = preview_args(dir, 1);
        args.push_back(L"--popup");
        args.push_back(popup);
        DockProcess dock(args);
        ASSERT_TRUE(dock.started());
        const auto status = dock.wait();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0u);
        const json::Value report = read_report(dir);
        EXPECT_EQ(tiles_of(report).size(), 6u);
        // Checked both ways. For "dock" the menu must not be null and "quick" must be; for
        // "calendar", "app:no-such-app" and "not-a-popup" both must be null.
        EXPECT_EQ(null_at(report, "menu"), !menu);
        EXPECT_EQ(null_at(report, "quick"), !quick);
    }
}

// The real dock on a folder of its own: a second start asking it to quit is answered at once,
// and the running dock ends normally with its report on the next frame.
TEST(DockRun, ASecondStartWithQuitEndsTheRunningApplication) {
    TempDir dir;
    DockProcess first({L"--native-app", L"--data-dir", (dir / "data").wstring(), L"--report",
                       (dir / "first.json").wstring()});
    ASSERT_TRUE(first.started());
    const auto end = std::chrono::steady_clock::now() + 30s;
    HWND window = nullptr;
    // Searches by class and title instead of process id, so finding the window also proves the
    // title.
    while (window == nullptr && std::chrono::steady_clock::now() < end) {
        window = FindWindowW(kDockClass, kPreviewTitle);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, nullptr) << "a dock on a data folder carries the comparison title";

    // Given the same data folder as the first start, but a report file of its own, so neither run
    // overwrites the other's report.
    DockProcess second({L"--native-app", L"--data-dir", (dir / "data").wstring(), L"--quit",
                        L"--report", (dir / "second.json").wstring()});
    ASSERT_TRUE(second.started());
    const auto second_status = second.wait();
    ASSERT_TRUE(second_status.has_value());
    EXPECT_EQ(*second_status, 0u);
    // Compared as text, so key order and spacing count too.
    EXPECT_EQ(dir.read("second.json"), R"({"activated":false,"quit":true})");

    // The second start may exit before the first has finished, so the first gets a wait of its
    // own, and its report is read after that.
    const auto first_status = first.wait(30s);
    ASSERT_TRUE(first_status.has_value()) << "the quit request ends the running dock";
    EXPECT_EQ(*first_status, 0u);
    const json::Value report = read_report_named(dir, "first.json");
    EXPECT_EQ(tiles_of(report).size(), 6u);
    EXPECT_TRUE(null_at(report, "window"));
}

}  // namespace
}  // namespace vellora::testing
