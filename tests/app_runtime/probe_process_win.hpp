#pragma once
// Starting the instance probe (and copies of it) from the Wine tests, and waiting on what it
// writes. Waits are bounded only so that a fault fails the test instead of hanging it.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "testing/eventually.hpp"

namespace vellora::testing {

inline std::filesystem::path test_program_folder() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return std::filesystem::path(buffer).parent_path();
}

inline std::filesystem::path instance_probe_path() {
    return test_program_folder() / L"instance_probe.exe";
}

inline std::wstring quote_argument(const std::wstring& a) {
    return L"\"" + a + L"\"";
}

class ProbeProcess {
  public:
    ProbeProcess(const std::filesystem::path& exe, const std::vector<std::wstring>& args) {
        std::wstring command = quote_argument(exe.wstring());
        for (const auto& a : args) {
            command += L" " + quote_argument(a);
        }
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &si, &info_)) {
            CloseHandle(info_.hThread);
            info_.hThread = nullptr;
            started_ = true;
        }
    }
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;
    ~ProbeProcess() {
        if (started_) {
            if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(info_.hProcess, 99);
                WaitForSingleObject(info_.hProcess, 10000);
            }
            CloseHandle(info_.hProcess);
        }
    }

    bool started() const { return started_; }
    DWORD pid() const { return info_.dwProcessId; }
    // The exit code, or nothing when the process is still running after the bound.
    std::optional<DWORD> wait(DWORD bound_ms = 20000) const {
        if (!started_ || WaitForSingleObject(info_.hProcess, bound_ms) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }
    bool running() const {
        return started_ && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
    }

  private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::optional<json::Value> read_json(const std::filesystem::path& path) {
    auto parsed = json::parse(read_text(path));
    if (!parsed) {
        return std::nullopt;
    }
    return std::move(parsed).value();
}

}  // namespace vellora::testing
