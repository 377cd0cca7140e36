#pragma once
// The shell-job starters of the dock (UI thread) and the job bodies (worker threads). Every
// body runs in a single-threaded apartment and sends exactly one reply.

#include <string>

#include "shell/shell_jobs.hpp"

namespace vellora::shell {

// The entry of a jump list that a "jump:" job opens.
struct JumpTarget {
    std::string file;
    std::string arguments;
    std::string working_folder;
};

bool launch_item_shell_job(ShellJobTable& table, const std::string& key, LaunchRequest request);
bool start_shell_execute_job(ShellJobTable& table, const std::string& key, std::string file,
                             std::string arguments, std::string verb);
bool start_open_location_job(ShellJobTable& table, const std::string& key, std::string path);
bool start_jump_item_job(ShellJobTable& table, const std::string& key, JumpTarget entry);
bool start_tray_click_job(ShellJobTable& table, const std::string& key, std::string icon_name);
bool start_tray_left_job(ShellJobTable& table, const std::string& key, std::string icon_name);
bool start_tray_menu_job(ShellJobTable& table, const std::string& key, std::string icon_name);
bool start_tray_flyout_job(ShellJobTable& table, const std::string& key);

// Thread bodies.
void app_launch_job(LaunchRequest request, Sender<ShellJobReply> reply);
void shell_execute_job(std::string file, std::string arguments, std::string verb,
                       Sender<ShellJobReply> reply);
void open_location_job(std::string path, Sender<ShellJobReply> reply);
void jump_item_job(JumpTarget entry, Sender<ShellJobReply> reply);
void tray_click_job(std::string icon_name, Sender<ShellJobReply> reply);
void tray_menu_job(std::string icon_name, Sender<ShellJobReply> reply);
void tray_flyout_job(Sender<ShellJobReply> reply);

}  // namespace vellora::shell
