/*
 * Plays the desktop for activation code: a test fills the public fields, runs the code, then
 * checks the log and the changed window states. Queries read the scripted windows, processes and
 * path maps, while actions append a log line before doing anything else. Activating or showing a
 * window alters its FakeWindow, so later queries see the effect. A start moves the windows held in
 * windows_after_start onto the desktop, which lets a test play a program whose window appears only
 * after launch.
 */
#pragma once
// A scripted desktop for activation tests: windows with their visibility, liveness and
// activation behaviour, processes, tray outcomes and launch results. Every action is logged.

#include <map>
#include <string>
#include <vector>

#include "shell/shell_env.hpp"

namespace vellora::testing {

struct FakeWindow {
    shell::WindowEntry entry;
    bool visible = true;
    bool minimized = false;
    bool alive = true;
    // When false, activate_window fails even for a visible window, as when Windows refuses a
    // foreground change.
    bool accepts_foreground = true;
    shell::WindowStyleFacts style{false, shell::kWsOverlappedWindow, 0};
    std::string class_name = "AppWindow";
};

class FakeShellEnv final : public shell::ShellEnv {
  public:
    std::vector<FakeWindow> windows;
    shell::WindowHandle foreground = 0;
    shell::TrayItemOutcome tray_item = shell::TrayItemOutcome::NotFound;
    bool tray_names_succeed = false;
    bool tray_exe_succeeds = false;
    // Only what launch_target returns. Setting an error here does not stop windows_after_start
    // from appearing.
    Result<shell::LaunchOutcome> launch_result =
        shell::LaunchOutcome{std::string("C:\\started.exe"), 4242u};
    Result<void> steam_result = ok_result();
    std::vector<FakeWindow> windows_after_start;  // appear once something was started
    // Starts as an empty list, which is a successful snapshot with no processes. Set it to nullopt
    // to play a snapshot that could not be taken, but not before add_process, which dereferences
    // it unchecked.
    std::optional<std::vector<shell::ProcessEntry>> processes = std::vector<shell::ProcessEntry>{};
    std::map<std::uint32_t, shell::ProcessIdentity> identities;
    std::map<std::uint32_t, std::uint32_t> sessions;
    std::uint32_t own_session = 1;
    std::map<std::string, std::string> shortcuts;
    std::map<std::string, std::string> canonical;  // e.g. an 8.3 short path to its long form
    std::map<std::string, std::string> env{{"SystemRoot", "C:\\Windows"}};
    ManualClock clock_;
    std::vector<std::string> log;
    int listings = 0;

    // Returns the first window with this handle, even one that is no longer alive. The pointer
    // goes into the vector, so it must not be kept across started(), whose push_back can move the
    // elements.
    FakeWindow* find(shell::WindowHandle h) {
        for (auto& w : windows) {
            if (w.entry.window == h) return &w;
        }
        return nullptr;
    }

    std::vector<shell::WindowEntry> list_windows(shell::EnumerationOptions options) override {
        ++listings;
        std::vector<shell::WindowEntry> out;
        for (const auto& w : windows) {
            // A dead window is left out even when hidden ones are asked for; include_hidden lifts
            // only the visibility condition.
            if (w.alive && (w.visible || options.include_hidden)) out.push_back(w.entry);
        }
        return out;
    }
    bool window_alive(shell::WindowHandle h, std::uint32_t pid) override {
        const FakeWindow* w = find(h);
        // The process id must match too, so a handle that now belongs to another process counts as
        // gone.
        return w && w->alive && w->entry.process_id == pid;
    }
    bool window_visible(shell::WindowHandle h) override {
        const FakeWindow* w = find(h);
        return w && w->visible;
    }
    bool window_minimized(shell::WindowHandle h) override {
        const FakeWindow* w = find(h);
        return w && w->minimized;
    }
    shell::WindowStyleFacts window_style(shell::WindowHandle h) override {
        const FakeWindow* w = find(h);
        return w ? w->style : shell::WindowStyleFacts{};
    }
    std::string window_class(shell::WindowHandle h) override {
        const FakeWindow* w = find(h);
        return w ? w->class_name : std::string();
    }
    shell::WindowHandle foreground_window() override { return foreground; }
    bool activate_window(shell::WindowHandle h) override {
        // Logged before the checks, so a refused attempt shows up in the log as well.
        log.push_back("activate:" + std::to_string(h));
        FakeWindow* w = find(h);
        if (!w || !w->visible || !w->accepts_foreground) return false;
        // A successful activation also restores a minimized window and makes it the one
        // foreground_window reports. On refusal both stay as they were.
        w->minimized = false;
        foreground = h;
        return true;
    }
    // Only the show and minimize commands change the window. Any other command on a known handle
    // is logged and returns true without effect; command 5 on handle 7 logs "show5:7".
    bool show_window_async(shell::WindowHandle h, int command) override {
        log.push_back("show" + std::to_string(command) + ":" + std::to_string(h));
        FakeWindow* w = find(h);
        if (!w) return false;
        if (command == shell::kShowCommandShow) w->visible = true;
        if (command == shell::kShowCommandMinimize) w->minimized = true;
        return true;
    }
    shell::TrayItemOutcome activate_tray_item(const appearance::App&) override {
        log.push_back("tray_item");
        return tray_item;
    }
    bool activate_tray_icon_by_names(std::span<const std::string> names) override {
        std::string joined;
        // Each name is followed by a comma, the last one too: names a and b are logged as
        // "tray_names:a,b,".
        for (const auto& n : names) joined += n + ",";
        log.push_back("tray_names:" + joined);
        // Waiting windows appear only if the tray click is scripted to succeed. The other two tray
        // calls never release them.
        if (tray_names_succeed) started();
        return tray_names_succeed;
    }
    bool activate_tray_icon_for_exe(const appearance::App&) override {
        log.push_back("tray_exe");
        return tray_exe_succeeds;
    }
    Result<shell::LaunchOutcome> launch_target(const appearance::App& item) override {
        log.push_back("launch:" + item.LaunchItem);
        // Runs whatever launch_result holds, so a failed launch can still be followed by a new
        // window. start_steam behaves the same way with steam_result.
        started();
        return launch_result;
    }
    Result<void> wallpaper_engine_control(const std::string& exe, std::string_view verb) override {
        log.push_back("wallpaper:" + exe + ":" + std::string(verb));
        return ok_result();
    }
    Result<void> start_steam(const std::string& exe) override {
        log.push_back("steam:" + exe);
        started();
        return steam_result;
    }
    std::optional<std::vector<shell::ProcessEntry>> process_snapshot() override {
        return processes;
    }
    std::optional<std::uint32_t> own_session_id() override { return own_session; }
    // A process without an entry counts as running in our own session, so only processes of other
    // sessions need scripting.
    std::optional<std::uint32_t> process_session_id(std::uint32_t pid) override {
        const auto it = sessions.find(pid);
        return it == sessions.end() ? std::optional<std::uint32_t>(own_session)
                                    : std::optional<std::uint32_t>(it->second);
    }
    shell::ProcessIdentity process_identity(std::uint32_t pid) override {
        const auto it = identities.find(pid);
        return it == identities.end() ? shell::ProcessIdentity{} : it->second;
    }
    std::optional<std::string> shortcut_executable(const std::string& path) override {
        const auto it = shortcuts.find(path);
        return it == shortcuts.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::optional<std::string> apps_folder_link_target(const std::string&) override {
        return std::nullopt;
    }
    std::string canonical_path(const std::string& path) override {
        const auto it = canonical.find(path);
        // A path without an entry is its own canonical form.
        return it == canonical.end() ? path : it->second;
    }
    std::optional<std::string> environment(const char* name) override {
        const auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    Clock& clock() override { return clock_; }

    // Adds the process to both the snapshot and the identities, so the two agree. Adding the same
    // id twice lists it twice but keeps only the later identity.
    void add_process(std::uint32_t pid, std::string image) {
        // "C:\\a\\b.exe" gives "b.exe". Without a backslash find_last_of returns npos, npos + 1
        // wraps to 0, and the whole string is kept.
        const std::string file = image.substr(image.find_last_of('\\') + 1);
        processes->push_back({pid, file});
        identities[pid] = shell::ProcessIdentity{image, std::nullopt};
    }

  private:
    void started() {
        for (auto& w : windows_after_start) windows.push_back(w);
        // Clearing makes the windows appear once; a second start would otherwise add duplicates
        // with the same handles.
        windows_after_start.clear();
    }
};

// Builds a visible, living window whose host process is the same as its own process. A test for a
// hosted app has to change one of the two ids afterwards.
inline FakeWindow fake_window(shell::WindowHandle h, std::uint32_t pid, std::string image,
                              std::string title = "Window") {
    FakeWindow w;
    w.entry.title = std::move(title);
    w.entry.window = h;
    w.entry.process_id = pid;
    w.entry.host_process_id = pid;
    w.entry.process_image_path = std::move(image);
    return w;
}

}  // namespace vellora::testing
