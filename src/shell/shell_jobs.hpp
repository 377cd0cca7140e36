#pragma once
// Shell jobs: short-lived worker threads that start, show or reach other programs for the dock.
// The UI thread keeps one table of outstanding jobs keyed by text, refuses a second job with a
// key that is still outstanding, and drains each job's one reply on its frame tick.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/channel.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"

namespace vellora::shell {

// The one message a job sends: what it started, or the error that stopped it. A channel closed
// without a message counts as failed.
struct ShellJobReply {
    std::optional<std::string> program_path;
    std::optional<std::uint32_t> process_id;
    std::optional<Error> error;  // present exactly when the job failed

    static ShellJobReply failed(Error why) { return {std::nullopt, std::nullopt, std::move(why)}; }
    static ShellJobReply success(std::optional<std::string> path = std::nullopt,
                                 std::optional<std::uint32_t> pid = std::nullopt) {
        return {std::move(path), pid, std::nullopt};
    }

    bool done() const noexcept { return !error.has_value(); }

    // What the user is told about a failed job: the text the job wrote for the user (the error's
    // message), or `fallback` when the failure came from the system without one.
    std::string notice_text(std::string_view fallback) const;

    friend bool operator==(const ShellJobReply&, const ShellJobReply&) = default;
};

// A time stamp that can be set once, shared between an "app:" job (which sets it when it
// decides to start the app) and the dock's pending-launch record (which reads it).
class LaunchStartCell {
  public:
    // True when this call set the cell (the first setter wins).
    bool set(Instant when);
    std::optional<Instant> get() const;

  private:
    mutable std::mutex mutex_;
    std::optional<Instant> value_;
};

struct LaunchRequest {
    appearance::App app;
    std::shared_ptr<LaunchStartCell> launch_start;  // may be null
    bool has_live_window = false;
    bool new_window = false;
};

// Job keys: a prefix and the payload's texts, several texts joined by line feeds.
std::string app_job_key(std::string_view item_id);
std::string shell_execute_job_key(std::string_view verb, std::string_view file,
                                  std::string_view arguments);
std::string open_location_job_key(std::string_view path);
std::string jump_item_job_key(std::string_view file, std::string_view arguments,
                              std::string_view working_folder);
std::string tray_click_job_key(std::string_view icon_name);
std::string tray_left_job_key(std::string_view icon_name);
std::string tray_right_job_key(std::string_view icon_name);
std::string tray_native_job_key();

// Starts a thread that runs `body` with the reply sender; false when no thread could be made.
using JobSpawner = std::function<bool(std::function<void()> body)>;

// A detached thread named "Vellora shell launch" for debuggers.
bool spawn_shell_job_thread(std::function<void()> body);

// The table of outstanding shell jobs (UI thread only).
//
// A job that never replies would block its key for the rest of the run; after `deadline` the
// entry is given up: the drain reports it as failed, the key may be used again and the late
// reply is dropped with the old receiver.
class ShellJobTable {
  public:
    static constexpr std::chrono::seconds kDefaultDeadline{30};

    explicit ShellJobTable(Clock& clock = system_clock(), Duration deadline = kDefaultDeadline,
                           JobSpawner spawner = spawn_shell_job_thread);

    // True when the job was started or one with the key is still outstanding (the request is
    // then dropped); false only when the thread could not be created.
    bool start(const std::string& key, std::function<void(Sender<ShellJobReply>)> body);

    bool outstanding(const std::string& key) const { return jobs_.contains(key); }
    std::size_t size() const { return jobs_.size(); }

    struct Finished {
        std::string key;
        ShellJobReply reply;
        bool timed_out = false;
    };
    // Every job whose reply arrived, whose channel closed (failed) or whose deadline passed
    // (failed); their keys are free again. Never blocks.
    std::vector<Finished> drain();

  private:
    struct Job {
        Receiver<ShellJobReply> receiver;
        Instant started;
    };
    Clock& clock_;
    Duration deadline_;
    JobSpawner spawner_;
    std::unordered_map<std::string, Job> jobs_;
};

}  // namespace vellora::shell
