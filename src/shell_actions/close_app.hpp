#pragma once
// Closing an app completely: its windows were asked to close; this decides, phase by phase,
// what happens to its processes. The phases run over a CloseEnv, which the Windows build backs
// with real processes and the tests with a scripted process table.
//
// An app that is still responsive after the polite close (it answered WM_CLOSE with its own
// prompt, or chose to stay) is left running: only apps none of whose processes responds are
// asked through the Restart Manager and finally terminated, so unsaved work is never thrown
// away by force.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "shell/window_entry.hpp"

namespace vellora::shell_actions {

// Whether a process found for the app still runs (it is polled, never waited on).
class ProcessWatch {
  public:
    virtual ~ProcessWatch() = default;
    virtual bool running() const = 0;
};

// One process found for an app; the watch owns whatever keeps the process observable.
struct AppProcess {
    std::unique_ptr<ProcessWatch> process;
    std::uint64_t created = 0;  // FILETIME of the process's creation
    std::uint32_t process_id = 0;
    std::uint32_t parent_process_id = 0;

    bool running() const { return process && process->running(); }
};

// A process as the Restart Manager identifies it.
struct RestartTarget {
    std::uint32_t process_id = 0;
    std::uint64_t created = 0;
    friend bool operator==(const RestartTarget&, const RestartTarget&) = default;
};

// What the phases need from the system.
class CloseEnv {
  public:
    virtual ~CloseEnv() = default;
    // The app's processes in this session: by image path, and by id (ids may be empty).
    virtual std::vector<AppProcess> find_app_processes(std::span<const std::string> paths,
                                                       std::span<const std::uint32_t> ids) = 0;
    // A visible top-level window of the process answers a message within a short time.
    virtual bool process_responds(std::uint32_t process_id) = 0;
    // Asks the Restart Manager to close the processes without force; returns after at most
    // 900 ms, cancelling the shutdown when it has not finished by then.
    virtual void restart_manager_close(std::span<const RestartTarget> roots) = 0;
    virtual void terminate_processes(std::span<const std::uint32_t> ids) = 0;
    virtual Clock& clock() = 0;
};

// What a close did; the reply to the dock is `all_gone`.
struct CloseReport {
    bool all_gone = false;
    bool left_responsive = false;           // stopped because the app still answers
    bool restart_manager = false;           // a Restart Manager shutdown was asked for
    std::vector<std::uint32_t> terminated;  // every id handed to terminate_processes
};

CloseReport run_close_phases(CloseEnv& env, std::span<const std::string> paths,
                             std::span<const std::uint32_t> ids);

// Process ids of the windows other than 0 and the own process, in window order (repeats kept).
std::vector<std::uint32_t> foreign_process_ids(std::span<const shell::WindowEntry> windows,
                                               std::uint32_t own_process_id);

// The image paths a close acts on: the item's own paths plus the image paths of the windows'
// processes (no repeats under full Unicode lower-casing), keeping only closable_process_path
// ones.
std::vector<std::string> exit_paths(
    std::span<const std::string> item_paths, std::span<const std::uint32_t> foreign_ids,
    const std::function<std::optional<std::string>(std::uint32_t)>& image_path,
    const std::optional<std::string>& system_root);

// The running processes, and their ids.
std::vector<const AppProcess*> live_process_handles(std::span<const AppProcess> processes);
std::vector<std::uint32_t> live_process_entries(std::span<const AppProcess> processes);

// The running processes whose parent is not among them (all of them when that leaves none).
std::vector<RestartTarget> restart_roots(std::span<const AppProcess> processes);

// Which snapshot entries find_app_processes takes. Paths and file names are held lower-cased
// with the full Unicode rules, the folding the item's own paths were made with.
struct AppProcessQuery {
    std::vector<std::string> paths;
    std::vector<std::string> file_names;  // of the paths
    std::vector<std::uint32_t> ids;
    std::uint32_t own_process_id = 0;
    std::uint32_t own_session = 0;
};
AppProcessQuery make_app_process_query(std::span<const std::string> paths,
                                       std::span<const std::uint32_t> ids,
                                       std::uint32_t own_process_id, std::uint32_t own_session);

// By path: the snapshot's file name and the image path both match one of the paths under that
// folding. By id: the id was asked for and the image path could be read and is no shell host (a
// process whose image cannot be read is never taken). Only processes of the own session, never
// the own one.
// The readers are called at most once each, and only when needed.
bool take_app_process(const AppProcessQuery& query, std::uint32_t process_id,
                      std::string_view exe_file_name,
                      const std::function<std::optional<std::string>()>& image_path,
                      const std::function<std::optional<std::uint32_t>()>& session);

}  // namespace vellora::shell_actions
