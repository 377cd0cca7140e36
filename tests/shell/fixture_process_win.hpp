#pragma once
// Starts the shell test fixture (shell_window_fixture.exe beside the test program), waits until
// its windows exist, and ends it when the owner goes.

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace vellora::testing {

inline std::filesystem::path test_bin_folder() {
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path();
}

inline std::filesystem::path shell_fixture_path() {
    return test_bin_folder() / L"shell_window_fixture.exe";
}

// Ends a process by id when it goes out of scope.
class ProcessReaper {
  public:
    explicit ProcessReaper(std::uint32_t pid = 0) : pid_(pid) {}
    ~ProcessReaper() { end(); }
    ProcessReaper(const ProcessReaper&) = delete;
    ProcessReaper& operator=(const ProcessReaper&) = delete;
    void reset(std::uint32_t pid) {
        end();
        pid_ = pid;
    }
    void end() {
        if (pid_ == 0) return;
        if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid_)) {
            TerminateProcess(p, 0);
            WaitForSingleObject(p, 5000);
            CloseHandle(p);
        }
        pid_ = 0;
    }

  private:
    std::uint32_t pid_;
};

class FixtureProcess {
  public:
    // Starts the fixture with `arguments` and waits (up to 20 s) for its ready signal.
    explicit FixtureProcess(const std::wstring& arguments) {
        static int counter = 0;
        const std::wstring event_name = L"Local\\VelloraShellFixtureReady." +
                                        std::to_wstring(GetCurrentProcessId()) + L"." +
                                        std::to_wstring(++counter);
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
        const std::wstring exe = shell_fixture_path().wstring();
        std::wstring command = L"\"" + exe + L"\" " + arguments + L" --ready " + event_name;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &info)) {
            process_ = info.hProcess;
            CloseHandle(info.hThread);
            pid_ = info.dwProcessId;
            HANDLE waits[2] = {ready, process_};
            started_ = WaitForMultipleObjects(2, waits, FALSE, 20000) == WAIT_OBJECT_0;
        }
        CloseHandle(ready);
    }
    ~FixtureProcess() {
        if (process_) {
            TerminateProcess(process_, 0);
            WaitForSingleObject(process_, 5000);
            CloseHandle(process_);
        }
    }
    FixtureProcess(const FixtureProcess&) = delete;
    FixtureProcess& operator=(const FixtureProcess&) = delete;

    bool started() const { return started_; }
    std::uint32_t pid() const { return pid_; }

  private:
    HANDLE process_ = nullptr;
    std::uint32_t pid_ = 0;
    bool started_ = false;
};

// Ends every fixture process still running, whoever started it. Tests that hand a start to the
// shell get no process id back, so such a process can outlive its test; a later test that
// counts the fixture's windows must not see it.
inline void end_stray_fixture_processes() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, L"shell_window_fixture.exe") == 0) {
            ProcessReaper reaper(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
}

}  // namespace vellora::testing
