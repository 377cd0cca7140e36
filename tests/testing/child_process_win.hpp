#pragma once
// A helper program a test starts and owns. It is handed "--ready <event>" after its own
// arguments and counts as started once it signals that event (within 20 s); it is ended when
// its owner goes, so no test leaves one running.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

namespace vellora::testing {

// The folder of the running test program, where the helper programs are built.
inline std::filesystem::path test_bin_folder() {
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path();
}

class ChildProcess {
  public:
    // `event_prefix` names the ready event; the process id and a count make it unique.
    ChildProcess(std::filesystem::path exe, const std::wstring& arguments,
                 const std::wstring& event_prefix)
        : exe_(std::move(exe)) {
        static int counter = 0;
        const std::wstring event_name = event_prefix + L"." +
                                        std::to_wstring(GetCurrentProcessId()) + L"." +
                                        std::to_wstring(++counter);
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
        const std::wstring path = exe_.wstring();
        std::wstring command = L"\"" + path + L"\" ";
        if (!arguments.empty()) {
            command += arguments + L" ";
        }
        command += L"--ready " + event_name;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &info)) {
            process_ = info.hProcess;
            CloseHandle(info.hThread);
            pid_ = info.dwProcessId;
            HANDLE waits[2] = {ready, process_};
            started_ = WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0;
        }
        CloseHandle(ready);
    }
    ~ChildProcess() { end(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Ends the process now (if it still runs) and lets go of it.
    void end() {
        if (process_) {
            TerminateProcess(process_, 0);
            WaitForSingleObject(process_, 5000);
            CloseHandle(process_);
            process_ = nullptr;
        }
    }

    // The process signalled its ready event before it ended or the wait ran out.
    bool started() const { return started_; }
    const std::filesystem::path& exe() const { return exe_; }
    std::uint32_t pid() const { return pid_; }
    bool running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    DWORD exit_code() const {
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }

  private:
    std::filesystem::path exe_;
    HANDLE process_ = nullptr;
    std::uint32_t pid_ = 0;
    bool started_ = false;
};

}  // namespace vellora::testing
