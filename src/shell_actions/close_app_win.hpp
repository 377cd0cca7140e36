#pragma once
// Closing an app on Windows: WM_CLOSE to its windows on the UI thread, then the close worker
// with its Restart Manager thread (the phases are decided in close_app.hpp).

#include <windows.h>
#include <restartmanager.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "base/channel.hpp"
#include "shell/window_entry.hpp"
#include "shell_actions/close_app.hpp"

namespace vellora::shell_actions {

// UI thread; returns at once. `paths` are the item's lower-cased process image paths
// (item_process_paths). The receiver gets one bool: true when no process of the app remains.
Receiver<bool> request_app_exit(std::span<const shell::WindowEntry> windows,
                                std::vector<std::string> paths);

// The close worker's body.
void close_application(Sender<bool> reply, std::vector<std::string> paths,
                       std::vector<std::uint32_t> ids);

// Shared by the close worker and its Restart Manager thread.
struct RestartSessionGate {
    std::mutex mutex;
    bool cancel_requested = false;
    bool session_active = false;
    DWORD session = 0;
};

struct RestartDone {};

// The Restart Manager thread's body: one polite shutdown of the processes; sends once when it
// got to the end.
void restart_manager_shutdown(Sender<RestartDone> done, std::shared_ptr<RestartSessionGate> gate,
                              std::vector<RM_UNIQUE_PROCESS> entries);

std::vector<AppProcess> find_app_processes(std::span<const std::string> paths,
                                           std::span<const std::uint32_t> ids);

// PROCESS_TERMINATE and exit code 0 for each id other than 0 and the own process; failures are
// ignored.
void terminate_processes(std::span<const std::uint32_t> ids);

// Some top-level window of the process that the user can see (window_seen_by_user) answers
// WM_NULL within 250 ms.
bool process_responds(std::uint32_t process_id);

// The real system behind the close phases.
class WinCloseEnv final : public CloseEnv {
  public:
    std::vector<AppProcess> find_app_processes(std::span<const std::string> paths,
                                               std::span<const std::uint32_t> ids) override;
    bool process_responds(std::uint32_t process_id) override;
    void restart_manager_close(std::span<const RestartTarget> roots) override;
    void terminate_processes(std::span<const std::uint32_t> ids) override;
    Clock& clock() override;
};

}  // namespace vellora::shell_actions
