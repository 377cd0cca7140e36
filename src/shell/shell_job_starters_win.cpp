#include <windows.h>

#include "shell/shell_job_starters_win.hpp"

#include "base/com_win.hpp"
#include "shell/activation.hpp"
#include "shell/launch_plan.hpp"
#include "shell/launch_win.hpp"
#include "shell/shell_env_win.hpp"
#include "shell/tray_actions_win.hpp"

namespace vellora::shell {
namespace {

// The common frame: a single-threaded apartment around the work (none: failed with the
// apartment's error, without work), the payload dropped before the apartment ends, then the
// one reply.
template <typename Work>
void run_in_apartment(Sender<ShellJobReply>& reply, Work&& work) {
    ShellJobReply result;
    {
        RoInitScope apartment(true);
        result = apartment.ok()
                     ? work()
                     : ShellJobReply::failed(Error(static_cast<HResult>(apartment.hresult())));
    }
    reply.send(std::move(result));
}

// The tray helpers only say whether it worked; there is no text for the user.
ShellJobReply from_flag(bool ok) {
    return ok ? ShellJobReply::success() : ShellJobReply::failed(Error(kEFail));
}
ShellJobReply from_result(Result<void> r) {
    return r ? ShellJobReply::success() : ShellJobReply::failed(std::move(r).error());
}

}  // namespace

void app_launch_job(LaunchRequest request, Sender<ShellJobReply> reply) {
    run_in_apartment(reply, [&] {
        WinShellEnv env;
        ShellJobReply r = run_app_launch(env, request);
        request = LaunchRequest{};
        return r;
    });
}

void shell_execute_job(std::string file, std::string arguments, std::string verb,
                       Sender<ShellJobReply> reply) {
    run_in_apartment(reply, [&] {
        return from_result(
            shell_execute_as_explorer(file, arguments, std::string(), verb, kShowNormal));
    });
}

void open_location_job(std::string path, Sender<ShellJobReply> reply) {
    run_in_apartment(reply, [&] {
        const auto arguments = open_location_arguments(path);
        if (!arguments) {
            return ShellJobReply::failed(Error(kEInvalidArg));
        }
        return from_result(shell_execute_as_explorer("explorer.exe", *arguments, std::string(),
                                                     std::string(), kShowNormal));
    });
}

void jump_item_job(JumpTarget entry, Sender<ShellJobReply> reply) {
    run_in_apartment(reply, [&] {
        return from_result(shell_execute_as_explorer(
            entry.file, entry.arguments, entry.working_folder, std::string(), kShowNormal));
    });
}

void tray_click_job(std::string icon_name, Sender<ShellJobReply> reply) {
    run_in_apartment(reply, [&] {
        const bool clicked = activate_tray_icon(icon_name);
        std::string().swap(icon_name);
        return from_flag(clicked);
    });
}

void tray_menu_job(std::string icon_name, Sender<ShellJobReply> reply) {
    run_in_apartment(reply, [&] {
        const bool opened = open_tray_icon_menu(icon_name);
        std::string().swap(icon_name);
        return from_flag(opened);
    });
}

void tray_flyout_job(Sender<ShellJobReply> reply) {
    run_in_apartment(reply, [&] { return from_flag(open_hidden_icons_flyout()); });
}

bool launch_item_shell_job(ShellJobTable& table, const std::string& key, LaunchRequest request) {
    return table.start(key, [request = std::move(request)](Sender<ShellJobReply> reply) mutable {
        app_launch_job(std::move(request), std::move(reply));
    });
}

bool start_shell_execute_job(ShellJobTable& table, const std::string& key, std::string file,
                             std::string arguments, std::string verb) {
    return table.start(key, [file = std::move(file), arguments = std::move(arguments),
                             verb = std::move(verb)](Sender<ShellJobReply> reply) mutable {
        shell_execute_job(std::move(file), std::move(arguments), std::move(verb), std::move(reply));
    });
}

bool start_open_location_job(ShellJobTable& table, const std::string& key, std::string path) {
    return table.start(key, [path = std::move(path)](Sender<ShellJobReply> reply) mutable {
        open_location_job(std::move(path), std::move(reply));
    });
}

bool start_jump_item_job(ShellJobTable& table, const std::string& key, JumpTarget entry) {
    return table.start(key, [entry = std::move(entry)](Sender<ShellJobReply> reply) mutable {
        jump_item_job(std::move(entry), std::move(reply));
    });
}

bool start_tray_click_job(ShellJobTable& table, const std::string& key, std::string icon_name) {
    return table.start(key, [name = std::move(icon_name)](Sender<ShellJobReply> reply) mutable {
        tray_click_job(std::move(name), std::move(reply));
    });
}

bool start_tray_left_job(ShellJobTable& table, const std::string& key, std::string icon_name) {
    return start_tray_click_job(table, key, std::move(icon_name));
}

bool start_tray_menu_job(ShellJobTable& table, const std::string& key, std::string icon_name) {
    return table.start(key, [name = std::move(icon_name)](Sender<ShellJobReply> reply) mutable {
        tray_menu_job(std::move(name), std::move(reply));
    });
}

bool start_tray_flyout_job(ShellJobTable& table, const std::string& key) {
    return table.start(key, [](Sender<ShellJobReply> reply) { tray_flyout_job(std::move(reply)); });
}

}  // namespace vellora::shell
