// vellora.exe checking its pins at start-up: a dock the user works with (an untimed run with a
// data folder) looks for pins whose app is gone and removes only those it found missing.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "dock_process_win.hpp"
#include "process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

TEST(DockPins, PinsWhoseTargetsCannotBeCheckedOutliveTheStartUpCheck) {
    TempDir dir;
    // Store apps this system does not have (Wine's shell cannot list the Applications folder,
    // so their absence cannot be shown), a program started by name, a program on a drive that
    // is not there, a path the file system refuses to look up (the check ends in an error),
    // and one program that is certainly gone: its folder does not exist on the system drive.
    // Only that one may go, and its going shows that the check ran.
    dir.write("data/pins.json",
              R"([{"Id":"MSEdge","Name":"Microsoft Edge","LaunchItem":"shell:AppsFolder\\MSEdge"},)"
              R"({"Id":"Contoso.Gone_8wekyb3d8bbwe!App","Name":"Gone",)"
              R"("LaunchItem":"shell:AppsFolder\\Contoso.Gone_8wekyb3d8bbwe!App",)"
              R"("ImagePath":"C:\\Program Files\\WindowsApps\\Contoso.Gone\\gone.exe"},)"
              R"({"Id":"notepad","Name":"Notepad","LaunchItem":"notepad.exe"},)"
              R"({"Id":"offline","Name":"Offline","LaunchItem":"Q:\\Apps\\tool.exe"},)"
              R"({"Id":"unreadable","Name":"Unreadable","LaunchItem":"C:\\Apps\\tool?.exe"},)"
              R"({"Id":"removed","Name":"Removed","LaunchItem":"C:\\Vellora Missing\\gone.exe"}])");
    const bool q_drive_absent = GetFileAttributesW(L"Q:\\") == INVALID_FILE_ATTRIBUTES;

    DockProcess dock({L"--appearance-preview", L"--data-dir", (dir / "data").wstring(), L"--report",
                      (dir / "report.json").wstring()});
    ASSERT_TRUE(dock.started());
    HWND window = nullptr;
    ASSERT_TRUE(eventually([&] { return (window = dock.window()) != nullptr; }, 50ms));
    const bool checked = eventually(
        [&] {
            const auto ids = pin_ids(dir);
            return ids && ids->size() < 6;
        },
        50ms);
    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto status = dock.wait(30s);
    ASSERT_TRUE(status.has_value()) << "WM_CLOSE ends an untimed run";
    EXPECT_EQ(*status, 0u);
    ASSERT_TRUE(checked) << "the check never removed the pin whose program is gone";

    std::vector<std::string> expected = {"MSEdge", "Contoso.Gone_8wekyb3d8bbwe!App", "notepad"};
    if (q_drive_absent) {
        expected.push_back("offline");
    }
    expected.push_back("unreadable");
    EXPECT_EQ(pin_ids(dir), std::optional(expected));
}

}  // namespace
}  // namespace vellora::testing
