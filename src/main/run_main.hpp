#pragma once
// The process entry's decisions: which mode runs, what its report says, the exit status.
// The modes themselves arrive as functions so the dispatch is the same in the product and in
// tests.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "main/run_options.hpp"

namespace vellora::main {

// What the QR-login worker sends first: the QR image, or a login result (with an error text
// when it failed).
struct LoginCheckEvent {
    bool is_image = false;
    std::vector<std::uint8_t> image;
    std::optional<std::string> error;
};

struct LoginCheckJob {
    Receiver<LoginCheckEvent> events;
    std::shared_ptr<std::atomic<bool>> cancel;
};

struct ModeRunners {
    std::function<Result<json::Value>(int mode)> lighting_self_test;
    // Starts the QR-login worker with the folder standing in for the lighting folder.
    std::function<Result<LoginCheckJob>(const std::filesystem::path& folder)> start_login_job;
    std::function<bool()> request_taskbar_restore;
    std::function<Result<json::Value>()> verify_saved_wifi;
    std::function<std::uint8_t(std::uint32_t pid, const std::string& ready_event)>
        run_taskbar_guard;
    std::function<Result<std::string>(const RunOptions&)> run_app;
    std::function<void(const std::string& message)> show_error_box;
    std::chrono::milliseconds login_wait{24000};
};

// Parses the arguments (program path already removed), runs one mode and returns the exit
// status.
std::uint8_t run_main_with(const std::vector<std::u16string>& args, const ModeRunners& modes);

// The login check's report from the worker's first event (or none within the wait).
json::Value login_check_report(const std::optional<LoginCheckEvent>& first);
json::Value run_login_check(const std::filesystem::path& folder, const ModeRunners& modes);

// Exit status of a check mode's report value: 0 only when "passed" is the boolean true.
std::uint8_t check_report_status(const json::Value& report);

// Writes the report file whole (created or truncated, no BOM, no trailing newline).
Result<void> write_report_file(const std::filesystem::path& path, std::string_view text);

// The error returned by modes whose subsystem this build does not contain yet.
Error mode_not_built(std::string_view mode);

}  // namespace vellora::main
