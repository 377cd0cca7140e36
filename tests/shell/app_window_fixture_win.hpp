#pragma once
// One app_window_fixture.exe showing a single app window with the given title; ended when the
// owner goes. The shell tests of previews and icons use it rather than the window-listing
// fixture, so their windows never count as that fixture's in other tests.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace vellora::testing {

class AppWindowFixture {
public:
    explicit AppWindowFixture(const std::wstring& title, bool hidden = false) : hidden_(hidden) {
        static int counter = 0;
        const std::wstring event_name = L"Local\\VelloraAppWindowFixture." +
                                        std::to_wstring(GetCurrentProcessId()) + L"." +
                                        std::to_wstring(++counter);
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
        wchar_t self[MAX_PATH + 1] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::wstring exe =
            (std::filesystem::path(self).parent_path() / L"app_window_fixture.exe").wstring();
        exe_ = exe;
        std::wstring command =
            L"\"" + exe + L"\" --title \"" + title + L"\" --ready " + event_name +
            (hidden ? L" --hidden yes" : L"");
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &info)) {
            process_ = info.hProcess;
            CloseHandle(info.hThread);
            pid_ = info.dwProcessId;
            HANDLE waits[2] = {ready, process_};
            if (WaitForMultipleObjects(2, waits, FALSE, 20000) == WAIT_OBJECT_0) {
                ready_ = true;
                window_ = find_window();
            }
        }
        CloseHandle(ready);
    }
    ~AppWindowFixture() { end(); }
    AppWindowFixture(const AppWindowFixture&) = delete;
    AppWindowFixture& operator=(const AppWindowFixture&) = delete;

    void end() {
        if (process_) {
            TerminateProcess(process_, 0);
            WaitForSingleObject(process_, 5000);
            CloseHandle(process_);
            process_ = nullptr;
        }
    }
    bool started() const { return ready_ && (hidden_ || window_ != nullptr); }
    std::wstring exe() const { return exe_; }
    std::uint32_t pid() const { return pid_; }
    HWND window() const { return window_; }

private:
    HWND find_window() const {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"VelloraAppWindowFixture", nullptr); w;
             w = FindWindowExW(nullptr, w, L"VelloraAppWindowFixture", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == pid_) {
                return w;
            }
        }
        return nullptr;
    }

    bool hidden_ = false;
    bool ready_ = false;
    std::wstring exe_;
    HANDLE process_ = nullptr;
    std::uint32_t pid_ = 0;
    HWND window_ = nullptr;
};

}  // namespace vellora::testing
