// vellora.exe opening the dock's real context menus from its start option: a timed preview run
// keeps the menu open to its end, and the report lists the open menu's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.hpp"
#include "process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

// The report of a timed preview run that opened the popup the text names.
json::Value run_with_popup(const TempDir& dir, const wchar_t* popup) {
    const ProcessResult r =
        run_process(vellora_exe(),
                    {L"--appearance-preview", L"--data-dir", (dir / "data").wstring(), L"--seconds",
                     L"1", L"--report", (dir / "report.json").wstring(), L"--popup", popup},
                    60000);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0u) << ::testing::PrintToString(std::wstring(popup));
    auto parsed = json::parse(dir.read("report.json"));
    EXPECT_TRUE(parsed.ok()) << dir.read("report.json");
    return parsed.ok() ? std::move(parsed).value() : json::Value::object();
}

TEST(DockMenus, TheStartOptionLeavesTheMenuItOpenedInTheReport) {
    // The dock's menu, the Start button's, and the settings item's (the dock's menu again).
    for (const wchar_t* popup : {L"dock", L"start", L"app:VELLORA:SETTINGS"}) {
        TempDir dir;
        const json::Value report = run_with_popup(dir, popup);
        const json::Value* menu = report.find("menu");
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->is_array()) << "an open menu lists its rows";
        for (const json::Value& label : menu->items()) {
            EXPECT_NE(label.as_string(), nullptr) << "every row is a label";
        }
    }
}

TEST(DockMenus, AnItemTheDockDoesNotShowOpensNoMenu) {
    TempDir dir;
    const json::Value report = run_with_popup(dir, L"app:no-such-app");
    const json::Value* menu = report.find("menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->is_null());
}

}  // namespace
}  // namespace vellora::testing
