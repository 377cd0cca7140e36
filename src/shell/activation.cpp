#include "shell/activation.hpp"

#include <array>
#include <chrono>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "shell/executable_identity.hpp"
#include "shell/window_matching.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

using std::chrono::milliseconds;

Error app_error(const char* text) {
    return Error(kEFail, text);
}

bool live_and_visible(ShellEnv& env, const WindowEntry& w) {
    return env.window_alive(w.window, w.process_id) && env.window_visible(w.window);
}

// The first live, visible window of the item, handed to activate_window; the search stops at
// the first such window whatever activation gives.
struct VisibleAttempt {
    bool activated = false;
    std::optional<WindowEntry> refused;
};
VisibleAttempt activate_visible_window(ShellEnv& env, const App& item) {
    for (const WindowEntry& w :
         env.list_windows({.include_hidden = false, .accept_dialogs = true})) {
        if (!window_matches_item(item, w) || !live_and_visible(env, w)) {
            continue;
        }
        if (env.activate_window(w.window)) {
            return {true, std::nullopt};
        }
        return {false, w};
    }
    return {};
}

bool file_name_in(const std::optional<std::string>& path,
                  std::initializer_list<std::string_view> names) {
    if (!path) {
        return false;
    }
    const auto file = path_file_name(*path);
    if (!file) {
        return false;
    }
    for (std::string_view n : names) {
        if (equals_ignore_ascii_case(*file, n)) {
            return true;
        }
    }
    return false;
}

bool hidden_window_styled_as_app(const WindowStyleFacts& s) {
    const bool tool_or_no_activate = (s.ex_style & (kWsExToolWindow | kWsExNoActivate)) != 0;
    if ((s.style & kWsCaption) == kWsCaption && (s.style & kWsSysMenu) != 0 &&
        (s.ex_style & kWsExAppWindow) != 0) {
        return !tool_or_no_activate;
    }
    return (s.style & kWsOverlappedWindow) == kWsOverlappedWindow && !tool_or_no_activate;
}

}  // namespace

Error foreground_failed_error() {
    return app_error(kForegroundFailed);
}

std::optional<std::vector<std::string>> tray_chat_icon_names(const App& item) {
    std::optional<std::string_view> file;
    if (item.ImagePath) {
        if (auto f = path_file_name(*item.ImagePath); f && is_valid_utf8(*f)) {
            file = f;
        }
    }
    if (!file) {
        file = path_file_name(item.LaunchItem);
    }
    if (!file) {
        return std::nullopt;
    }
    if (equals_ignore_ascii_case(*file, "qq.exe")) {
        return std::vector<std::string>{"QQ"};
    }
    if (equals_ignore_ascii_case(*file, "wechat.exe") ||
        equals_ignore_ascii_case(*file, "weixin.exe")) {
        return std::vector<std::string>{"微信", "WeChat", "Weixin"};
    }
    return std::nullopt;
}

bool show_and_activate(ShellEnv& env, WindowHandle window, std::uint32_t process_id) {
    if (!env.window_alive(window, process_id) || !env.show_window_async(window, kShowCommandShow)) {
        return false;
    }
    for (const int wait_ms : {0, 20, 50, 100}) {
        env.clock().sleep_for(milliseconds(wait_ms));
        if (env.window_alive(window, process_id) && env.window_visible(window) &&
            env.activate_window(window)) {
            return true;
        }
    }
    return false;
}

Result<void> wait_for_item_window(ShellEnv& env, const App& item) {
    for (const int wait_ms : {0, 80, 160, 320, 640, 800}) {
        env.clock().sleep_for(milliseconds(wait_ms));
        for (const WindowEntry& w :
             env.list_windows({.include_hidden = false, .accept_dialogs = true})) {
            if (window_matches_item(item, w) && live_and_visible(env, w) &&
                !env.window_minimized(w.window)) {
                return ok_result();
            }
        }
    }
    return app_error(kNoWindowYet);
}

std::optional<WindowEntry> find_hidden_item_window(ShellEnv& env,
                                                   std::span<const WindowEntry> windows,
                                                   std::size_t& position, const App& item) {
    while (position < windows.size()) {
        const WindowEntry& w = windows[position++];
        if (!window_matches_item(item, w) || !env.window_alive(w.window, w.process_id) ||
            env.window_visible(w.window)) {
            continue;
        }
        const WindowStyleFacts style = env.window_style(w.window);
        if (!style.has_owner && hidden_window_styled_as_app(style)) {
            return w;
        }
    }
    return std::nullopt;
}

std::optional<WindowEntry> find_steam_window(ShellEnv& env, std::span<const WindowEntry> windows,
                                             std::string_view exe_path) {
    for (const WindowEntry& w : windows) {
        if (w.title == "Steam" && w.program_path &&
            equals_ignore_ascii_case(*w.program_path, exe_path) &&
            env.window_alive(w.window, w.process_id) && env.window_class(w.window) == "SDL_app") {
            return w;
        }
    }
    return std::nullopt;
}

bool app_process_running(ShellEnv& env, const App& item) {
    const std::string target(strip_apps_folder_path(item.LaunchItem));
    std::vector<std::string> texts{target, item.Id};
    if (item.ImagePath) {
        texts.push_back(*item.ImagePath);
    }
    if (has_extension_ignore_case(target, "lnk")) {
        if (auto exe = env.shortcut_executable(target)) {
            texts.push_back(std::move(*exe));
        }
    }
    std::vector<std::string> id_candidates{item.Id};
    const std::string_view launch = item.LaunchItem;
    if (launch.starts_with(kAppsFolderPrefix)) {
        const std::string_view rest = launch.substr(kAppsFolderPrefix.size());
        if (!is_absolute_path(rest)) {
            id_candidates.emplace_back(rest);
            if (!item.ImagePath && !rest.empty() && rest.find('!') == std::string_view::npos) {
                if (auto link = env.apps_folder_link_target(item.LaunchItem)) {
                    texts.push_back(std::move(*link));
                }
            }
        }
    }

    std::unordered_set<std::string> paths;
    std::unordered_set<std::string> file_names;
    for (const std::string& t : texts) {
        if (!is_executable_path(t)) {
            continue;
        }
        // The canonical form brings its own file name: a pin written as an 8.3 short path or
        // through a link names a file the process snapshot knows under another name.
        for (std::string path : {unicode_lower(t), unicode_lower(env.canonical_path(t))}) {
            if (const auto f = path_file_name(path)) {
                file_names.emplace(*f);
            }
            paths.insert(std::move(path));
        }
    }

    bool explorer_mode = equals_ignore_ascii_case(item.Id, kExplorerAppId) ||
                         equals_ignore_ascii_case(target, "explorer.exe");
    if (!explorer_mode) {
        if (const auto root = env.environment("SystemRoot")) {
            explorer_mode = paths.contains(unicode_lower(*root + "\\explorer.exe"));
        }
    }

    const auto has_bang = [](const std::string& s) { return s.find('!') != std::string::npos; };
    const bool any_packaged_id = std::any_of(id_candidates.begin(), id_candidates.end(), has_bang);
    const bool examine_all =
        std::any_of(id_candidates.begin(), id_candidates.end(),
                    [&](const std::string& s) { return has_bang(s) && !is_absolute_path(s); });
    const auto id_matches = [&](const std::optional<std::string>& app_id) {
        return app_id &&
               std::any_of(id_candidates.begin(), id_candidates.end(), [&](const std::string& c) {
                   return equals_ignore_ascii_case(*app_id, c);
               });
    };

    if (!explorer_mode && (!file_names.empty() || any_packaged_id)) {
        const auto own_session = env.own_session_id();
        const auto snapshot = own_session ? env.process_snapshot() : std::nullopt;
        if (snapshot) {
            for (const ProcessEntry& p : *snapshot) {
                if (!examine_all && !file_names.contains(unicode_lower(p.exe_file_name))) {
                    continue;
                }
                const auto session = env.process_session_id(p.process_id);
                if (!session || *session != *own_session) {
                    continue;
                }
                const ProcessIdentity identity = env.process_identity(p.process_id);
                if ((identity.image_path && paths.contains(unicode_lower(*identity.image_path))) ||
                    id_matches(identity.app_id)) {
                    return true;
                }
            }
        }
    }

    for (const WindowEntry& w :
         env.list_windows({.include_hidden = !explorer_mode, .accept_dialogs = false})) {
        if (!env.window_alive(w.window, w.process_id)) {
            continue;
        }
        if (window_matches_item(item, w) || packaged_app_owns_window(item, w) ||
            id_matches(w.app_id) ||
            (w.process_image_path && paths.contains(unicode_lower(*w.process_image_path))) ||
            (explorer_mode && file_name_in(w.process_image_path, {"explorer.exe"}))) {
            return true;
        }
    }
    return false;
}

Result<LaunchOutcome> activate_or_launch(ShellEnv& env, const App& item, bool try_activation) {
    if (appearance::is_tray_key(item.Id)) {
        switch (env.activate_tray_item(item)) {
            case TrayItemOutcome::Clicked:
                return LaunchOutcome{};
            case TrayItemOutcome::NotFound:
                if (is_executable_path(item.LaunchItem) && !app_process_running(env, item)) {
                    return env.launch_target(item);
                }
                [[fallthrough]];
            case TrayItemOutcome::NotClicked:
                return app_error(kTrayAppUnavailable);
        }
    }
    if (!try_activation) {
        return env.launch_target(item);
    }

    const VisibleAttempt visible = activate_visible_window(env, item);
    if (visible.activated) {
        return LaunchOutcome{};
    }

    if (const auto exe = item_executable(item); exe && file_name_in(exe, {"steam.exe"})) {
        const auto all = env.list_windows({.include_hidden = true, .accept_dialogs = false});
        if (const auto steam = find_steam_window(env, all, *exe)) {
            if (!live_and_visible(env, *steam) &&
                show_and_activate(env, steam->window, steam->process_id)) {
                return LaunchOutcome{};
            }
        }
        if (!env.activate_tray_icon_for_exe(item)) {
            VELLORA_TRY(env.start_steam(*exe));
        }
        VELLORA_TRY(wait_for_item_window(env, item));
        return LaunchOutcome{};
    }

    if (file_name_in(item.ImagePath, {"wallpaper64.exe", "wallpaper32.exe"})) {
        VELLORA_TRY(env.wallpaper_engine_control(*item.ImagePath, "open"));
        return LaunchOutcome{};
    }

    if (const auto names = tray_chat_icon_names(item)) {
        if (env.activate_tray_icon_by_names(*names)) {
            VELLORA_TRY(wait_for_item_window(env, item));
            return LaunchOutcome{};
        }
        if (activate_visible_window(env, item).activated) {
            return LaunchOutcome{};
        }
        if (app_process_running(env, item)) {
            return app_error(kTrayEntryMissing);
        }
        return env.launch_target(item);
    }

    if (env.activate_tray_icon_for_exe(item)) {
        return LaunchOutcome{};
    }

    if (visible.refused && live_and_visible(env, *visible.refused)) {
        return foreground_failed_error();
    }

    const auto all = env.list_windows({.include_hidden = true, .accept_dialogs = false});
    std::size_t position = 0;
    const auto hidden = find_hidden_item_window(env, all, position, item);
    if (!hidden || find_hidden_item_window(env, all, position, item)) {
        return env.launch_target(item);
    }
    if (show_and_activate(env, hidden->window, hidden->process_id)) {
        return LaunchOutcome{};
    }
    return foreground_failed_error();
}

ShellJobReply run_app_launch(ShellEnv& env, const LaunchRequest& request) {
    const bool running = request.has_live_window || app_process_running(env, request.app);
    bool try_activation = false;
    if (!running) {
        if (request.launch_start) {
            request.launch_start->set(env.clock().now());
        }
    } else {
        try_activation = !request.new_window || tray_chat_icon_names(request.app).has_value();
    }
    auto outcome = activate_or_launch(env, request.app, try_activation);
    if (!outcome) {
        return ShellJobReply::failed(std::move(outcome).error());
    }
    return ShellJobReply::success(std::move(outcome->program_path), outcome->process_id);
}

bool toggle_running_item(ShellEnv& env, const DockItem& item, bool may_minimize) {
    const WindowHandle foreground = env.foreground_window();
    for (const WindowEntry& w : item.windows) {
        if (w.window == foreground && live_and_visible(env, w) && !env.window_minimized(w.window)) {
            return may_minimize ? env.show_window_async(w.window, kShowCommandMinimize) : true;
        }
    }
    for (const WindowEntry& w : item.windows) {
        if (live_and_visible(env, w)) {
            return env.activate_window(w.window);
        }
    }
    return false;
}

}  // namespace vellora::shell
