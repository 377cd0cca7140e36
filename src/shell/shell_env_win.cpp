#include <windows.h>

#include "shell/shell_env_win.hpp"
// These need the types above.
#include <shobjidl.h>
#include <tlhelp32.h>

#include "base/com_win.hpp"
#include "base/path_text.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "shell/executable_identity.hpp"
#include "shell/launch_win.hpp"
#include "shell/process_info_win.hpp"
#include "shell/tray_actions_win.hpp"
#include "shell/window_enum_win.hpp"
#include "windowing/window_helpers_win.hpp"

namespace vellora::shell {
namespace {

// PKEY_Link_TargetParsingPath {B9B4B3FC-2B51-4A42-B5D8-324146AFCF25}, 2
constexpr PROPERTYKEY kLinkTargetParsingPath = {
    {0xb9b4b3fc, 0x2b51, 0x4a42, {0xb5, 0xd8, 0x32, 0x41, 0x46, 0xaf, 0xcf, 0x25}}, 2};

}  // namespace

std::vector<WindowEntry> WinShellEnv::list_windows(EnumerationOptions options) {
    return enumerate_app_windows(options.include_hidden, options.accept_dialogs);
}

bool WinShellEnv::window_alive(WindowHandle window, std::uint32_t process_id) {
    DWORD pid = 0;
    return GetWindowThreadProcessId(to_hwnd(window), &pid) != 0 && pid == process_id;
}

bool WinShellEnv::window_visible(WindowHandle window) {
    return IsWindowVisible(to_hwnd(window)) != FALSE;
}

bool WinShellEnv::window_minimized(WindowHandle window) {
    return IsIconic(to_hwnd(window)) != FALSE;
}

WindowStyleFacts WinShellEnv::window_style(WindowHandle window) {
    const HWND w = to_hwnd(window);
    return {GetWindow(w, GW_OWNER) != nullptr,
            static_cast<std::uint32_t>(GetWindowLongPtrW(w, GWL_STYLE)),
            static_cast<std::uint32_t>(GetWindowLongPtrW(w, GWL_EXSTYLE))};
}

std::string WinShellEnv::window_class(WindowHandle window) {
    return window_class_name(to_hwnd(window), 32);
}

WindowHandle WinShellEnv::foreground_window() {
    return to_window_handle(GetForegroundWindow());
}

bool WinShellEnv::activate_window(WindowHandle window) {
    return windowing::activate_window(to_hwnd(window));
}

bool WinShellEnv::show_window_async(WindowHandle window, int show_command) {
    return ShowWindowAsync(to_hwnd(window), show_command) != FALSE;
}

TrayItemOutcome WinShellEnv::activate_tray_item(const appearance::App& item) {
    return vellora::shell::activate_tray_item(item);
}

bool WinShellEnv::activate_tray_icon_by_names(std::span<const std::string> names) {
    return vellora::shell::activate_tray_icon_by_names(names);
}

bool WinShellEnv::activate_tray_icon_for_exe(const appearance::App& item) {
    return vellora::shell::activate_tray_icon_for_exe(item);
}

Result<LaunchOutcome> WinShellEnv::launch_target(const appearance::App& item) {
    return vellora::shell::launch_target(item);
}

Result<void> WinShellEnv::wallpaper_engine_control(const std::string& exe, std::string_view verb) {
    return vellora::shell::wallpaper_engine_control(exe, verb);
}

Result<void> WinShellEnv::start_steam(const std::string& exe) {
    const std::wstring application = utf8_to_wide(exe);
    std::wstring command_line = utf8_to_wide(process_command_line(exe, "steam://open/main"));
    const auto parent = path_parent(exe);
    const std::wstring folder = parent && !parent->empty() ? utf8_to_wide(*parent) : std::wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        return Error::from_win32(GetLastError());
    }
    const UniqueKernelHandle thread(info.hThread);
    const UniqueKernelHandle process(info.hProcess);
    AllowSetForegroundWindow(info.dwProcessId);
    return ok_result();
}

std::optional<std::vector<ProcessEntry>> WinShellEnv::process_snapshot() {
    const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return std::nullopt;
    }
    std::vector<ProcessEntry> processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        processes.push_back({entry.th32ProcessID, utf16_to_utf8_lossy(from_wide(entry.szExeFile))});
    }
    return processes;
}

std::optional<std::uint32_t> WinShellEnv::own_session_id() {
    return process_session_id(GetCurrentProcessId());
}

std::optional<std::uint32_t> WinShellEnv::process_session_id(std::uint32_t process_id) {
    DWORD session = 0;
    if (!ProcessIdToSessionId(process_id, &session)) {
        return std::nullopt;
    }
    return session;
}

ProcessIdentity WinShellEnv::process_identity(std::uint32_t process_id) {
    return process_image_and_app_id(process_id);
}

std::optional<std::string> WinShellEnv::shortcut_executable(const std::string& path) {
    const auto spec = plan_shortcut_launch(path);
    if (!spec) {
        return std::nullopt;
    }
    return spec->exe;
}

std::optional<std::string> WinShellEnv::apps_folder_link_target(const std::string& launch_item) {
    ComPtr<IShellItem2> item;
    const std::wstring w = utf8_to_wide(launch_item);
    if (FAILED(SHCreateItemFromParsingName(w.c_str(), nullptr, IID_IShellItem2, item.put_void())) ||
        !item) {
        return std::nullopt;
    }
    UniqueCoTaskString text;
    if (FAILED(item->GetString(kLinkTargetParsingPath, text.put())) || !text.get()) {
        return std::nullopt;
    }
    return utf16_to_utf8_lossy(from_wide(text.get()));
}

std::string WinShellEnv::canonical_path(const std::string& path) {
    return canonical_path_text(path);
}

std::optional<std::string> WinShellEnv::environment(const char* name) {
    return system_executable_facts().environment(name);
}

Clock& WinShellEnv::clock() {
    return system_clock();
}

}  // namespace vellora::shell
