#pragma once
// Starts vellora.exe (or a fixture) beside the test program and waits for it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vellora::testing {

std::filesystem::path program_dir();
std::filesystem::path vellora_exe();

struct ProcessResult {
    bool started = false;
    bool timed_out = false;
    std::uint32_t exit_code = 0;
};

// Runs the program with the arguments (quoted as CommandLineToArgvW expects) and waits at most
// timeout_ms; a process still running then is terminated and reported as timed out.
ProcessResult run_process(const std::filesystem::path& exe, const std::vector<std::wstring>& args,
                          std::uint32_t timeout_ms = 60000);

std::wstring quote_argument(const std::wstring& arg);

}  // namespace vellora::testing
