// vellora.exe checking its pins at start-up: a dock the user works with (an untimed run with a
// data folder) looks for pins whose app is gone and removes only those it found missing.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kDockClass[] = L"VelloraHarborlinePrototype";
constexpr wchar_t kPreviewTitle[] = L"Vellora Vesk Dock Comparison";

// A dock started in the background and ended by closing its window; terminated if it is still
// running when the test is over.
class DockProcess {
  public:
    explicit DockProcess(const std::vector<std::wstring>& args) {
        std::wstring command = quote_argument(vellora_exe().wstring());
        for (const auto& a : args) {
            command += L" " + quote_argument(a);
        }
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(vellora_exe().c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                           nullptr, nullptr, &si, &pi)) {
            process_ = pi.hProcess;
            pid_ = pi.dwProcessId;
            CloseHandle(pi.hThread);
        }
    }
    ~DockProcess() {
        if (process_ != nullptr) {
            if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_, 99);
                WaitForSingleObject(process_, 5000);
            }
            CloseHandle(process_);
        }
    }
    DockProcess(const DockProcess&) = delete;
    DockProcess& operator=(const DockProcess&) = delete;

    bool started() const { return process_ != nullptr; }

    HWND window() const {
        HWND found = nullptr;
        while ((found = FindWindowExW(nullptr, found, kDockClass, kPreviewTitle)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(found, &pid);
            if (pid == pid_ && IsWindowVisible(found)) {
                return found;
            }
        }
        return nullptr;
    }

    std::optional<DWORD> wait(std::chrono::milliseconds limit) const {
        if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }

  private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// The ids "pins.json" holds; none while it cannot be read (it is being replaced).
std::optional<std::vector<std::string>> pin_ids(const TempDir& dir) {
    auto parsed = json::parse(dir.read("data/pins.json"));
    if (!parsed.ok() || !parsed.value().is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> ids;
    for (const json::Value& pin : parsed.value().items()) {
        const json::Value* id = pin.find("Id");
        ids.push_back(id != nullptr && id->as_string() != nullptr ? *id->as_string() : "?");
    }
    return ids;
}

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
