#include <windows.h>

#include "media_control/player_routes_win.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/path_text.hpp"
#include "base/utf.hpp"
#include "media_control/accessible_win.hpp"
#include "media_control/player_confirmation.hpp"
#include "media_control/player_hold.hpp"
#include "media_control/player_hold_win.hpp"

namespace vellora::media_control {
namespace {

using std::chrono::milliseconds;

constexpr Duration kIpcHold = milliseconds(1700);
constexpr Duration kLaunchHold = milliseconds(2400);
constexpr int kTitleUnits = 512;

std::u16string window_title(HWND window) {
    wchar_t text[kTitleUnits + 1] = {};
    const int n = GetWindowTextW(window, text, kTitleUnits + 1);
    return from_wide(std::wstring_view(text, static_cast<std::size_t>(std::max(n, 0))));
}

// The image of the running process, as the system reports it; empty when it cannot be read.
std::string process_image(DWORD process_id) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (!process) {
        return {};
    }
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    const BOOL ok = QueryFullProcessImageNameW(process, 0, path.data(), &size);
    CloseHandle(process);
    if (!ok) {
        return {};
    }
    path.resize(size);
    return wide_to_utf8(path);
}

bool start_client(const std::string& exe_path, const std::string& command_url) {
    const auto folder = path_parent(exe_path);
    if (!folder || folder->empty()) {
        return false;
    }
    const std::wstring application = utf8_to_wide(exe_path);
    std::wstring directory = utf8_to_wide(*folder);
    std::wstring line = to_wide(netease_command_line(from_wide(application), command_url));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, directory.c_str(), &startup, &info)) {
        return false;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

class WinPlayerRoutes final : public PlayerRoutes {
  public:
    explicit WinPlayerRoutes(Clock& clock) : clock_(clock) {}
    ~WinPlayerRoutes() override { release(); }
    WinPlayerRoutes(const WinPlayerRoutes&) = delete;
    WinPlayerRoutes& operator=(const WinPlayerRoutes&) = delete;

    CommandOutcome run(const PlayerCommand& command, MusicClient& client) override {
        const HWND window = reinterpret_cast<HWND>(command.player_window);
        const DWORD pid = command.process_id;
        if (!window_of_process(window, pid)) {
            return CommandOutcome::failed;
        }
        // A press on the button shows nothing this thread could check.
        if (GetForegroundWindow() == window && click_player_button(window, command.command)) {
            return CommandOutcome::unconfirmed;
        }
        if (command.exe_path.empty()) {
            return CommandOutcome::failed;
        }
        const NetEaseSample before = client.read_position(pid, command.exe_path);
        const bool ipc_capable = client.ipc_capable();
        if (!hold_for(window, pid, ipc_capable)) {
            return CommandOutcome::failed;
        }
        const std::string url =
            netease_command_url(netease_command_word(command.command, command.was_playing));
        if (ipc_capable) {
            if (auto mapping = client.send_ipc(pid, url)) {
                mappings_.push_back(std::move(*mapping));
                deadline_ = clock_.now() + kIpcHold;
                return CommandOutcome::unconfirmed;
            }
        }
        return launch(command, client, before, url);
    }

    bool holding() const override { return hold_.has_value(); }

    void upkeep(Instant now) override {
        if (!hold_) {
            return;
        }
        if (now >= deadline_) {
            release();
            return;
        }
        std::erase_if(mappings_, [&](const IpcMapping& m) { return now >= m.deadline; });
        keep_player_window_hidden(*hold_);
    }

    void release() override {
        if (hold_) {
            release_player_window(*hold_, clock_);
            hold_.reset();
        }
        mappings_.clear();
    }

  private:
    bool hold_for(HWND window, DWORD pid, bool ipc_capable) {
        if (hold_ && hold_->window == window && hold_->process_id == pid) {
            return true;
        }
        release();
        hold_ = hold_player_window(window, pid, ipc_capable, clock_);
        // A hold whose route fails ends on the next upkeep.
        deadline_ = clock_.now();
        return hold_.has_value();
    }

    CommandOutcome launch(const PlayerCommand& command, MusicClient& client,
                          const NetEaseSample& before, const std::string& url) {
        const DWORD pid = command.process_id;
        // The client restores a minimised window when it is started again; hidden, it stays
        // out of sight.
        if (hold_->was_visible && hold_->was_minimised && !hide_player_window(*hold_, clock_)) {
            return CommandOutcome::failed;
        }
        const std::u16string title = window_title(hold_->window);
        // The path came from reading the client's process; it is started only while it still
        // names that process's image.
        if (!launch_path_matches_image(command.exe_path, process_image(pid)) ||
            !start_client(command.exe_path, url)) {
            return CommandOutcome::failed;
        }
        const Instant start = clock_.now();
        deadline_ = start + kLaunchHold;
        LaunchConfirmation confirmation(command.command, command.was_playing, before, start);
        confirmation.set_title_before(title);
        ConfirmationProbe probe;
        probe.upkeep = [this] { keep_player_window_hidden(*hold_); };
        probe.read_sample = [&] { return client.read_position(pid, command.exe_path); };
        probe.read_title = [this] { return window_title(hold_->window); };
        return run_confirmation(confirmation, clock_, probe);
    }

    Clock& clock_;
    std::optional<PlayerWindowHold> hold_;
    Instant deadline_{};
    std::vector<IpcMapping> mappings_;
};

}  // namespace

std::unique_ptr<PlayerRoutes> make_player_routes() {
    return make_player_routes(system_clock());
}

std::unique_ptr<PlayerRoutes> make_player_routes(Clock& clock) {
    return std::make_unique<WinPlayerRoutes>(clock);
}

}  // namespace vellora::media_control
