#pragma once
// Starts the shell test fixture (shell_window_fixture.exe beside the test program), waits until
// its windows exist, and ends it when the owner goes.

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "testing/child_process_win.hpp"

namespace vellora::testing {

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

// The shell test fixture started with `arguments`.
class FixtureProcess : public ChildProcess {
  public:
    explicit FixtureProcess(const std::wstring& arguments)
        : ChildProcess(shell_fixture_path(), arguments, L"Local\\VelloraShellFixtureReady") {}
};

// Ends every fixture process still running, whoever started it. Tests that hand a start to the
// shell get no process id back, so such a process can outlive its test; a later test that
// counts the fixture's windows must not see it.
inline void end_stray_fixture_processes() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, L"shell_window_fixture.exe") == 0) {
            ProcessReaper reaper(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
}

}  // namespace vellora::testing
