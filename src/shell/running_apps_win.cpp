/*
 * Gathers desktop facts in one pass and leaves the matching to build_running_apps. Windows,
 * foreground and minimised state are read first, then the pin executables and the process scan,
 * all into one local RunningAppsFacts. window_scan_job runs that pass on a worker and ends in at
 * most one send.
 */
#include <windows.h>

#include "shell/running_apps_win.hpp"
// tlhelp32.h needs the types above.
#include <tlhelp32.h>

#include "base/com_win.hpp"
#include "base/unicode_case.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "shell/launch_win.hpp"
#include "shell/process_info_win.hpp"
#include "shell/running_apps.hpp"
#include "shell/window_enum_win.hpp"

namespace vellora::shell {
namespace {

void read_processes(std::span<const appearance::App> pins, bool show_wallpaper_engine,
                    RunningAppsFacts& facts) {
    const auto names = pinned_exe_file_names(pins);
    const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    // Without a snapshot the running executables and wallpaper path stay empty, and the list is
    // still built from the other facts.
    if (!snapshot.valid()) {
        return;
    }
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        const std::string file = ascii_lower(utf16_to_utf8_lossy(from_wide(entry.szExeFile)));
        const bool wallpaper = show_wallpaper_engine && is_wallpaper_process_name(file);
        // The snapshot's bare file name, "Code.EXE" lowered to "code.exe", filters first, so the
        // image path is looked up only for candidates.
        if (!wallpaper && !names.contains(file)) {
            continue;
        }
        const ProcessIdentity identity = process_image_and_app_id(entry.th32ProcessID);
        if (!identity.image_path) {
            continue;
        }
        facts.running_executables.insert(unicode_lower(*identity.image_path));
        if (wallpaper) {
            // Keeps the original case, unlike the set entry; with several matches the last one
            // enumerated wins.
            facts.wallpaper_path = identity.image_path;
        }
    }
}

}  // namespace

std::vector<DockItem> collect_running_apps(std::span<const appearance::App> pins,
                                           bool show_wallpaper_engine) {
    RunningAppsFacts facts;
    facts.windows = enumerate_app_windows(false, true);
    facts.foreground = to_window_handle(GetForegroundWindow());
    for (const WindowEntry& w : facts.windows) {
        if (IsIconic(to_hwnd(w.window))) {
            facts.minimized.insert(w.window);
        }
    }
    facts.pin_executables = pin_executable_map(pins, canonical_path_text);
    read_processes(pins, show_wallpaper_engine, facts);
    return build_running_apps(pins, show_wallpaper_engine, facts, system_executable_facts());
}

void window_scan_job(std::vector<appearance::App> pins, bool show_wallpaper_engine,
                     StatusReader read_status, Sender<ScanResult> reply) {
    // Declared outside the block so that it outlives the apartment, which closes before the send.
    ScanResult result;
    {
        RoInitScope apartment(false);
        if (!apartment.ok()) {
            return;
        }
        // Taken before the enumeration, so no fact in the result is older than this stamp.
        result.started = system_clock().now();
        result.items = collect_running_apps(pins, show_wallpaper_engine);
        if (read_status) {
            result.status = read_status();
        }
    }
    // Moved only now because the scan reads the pins through a span.
    result.pins = std::move(pins);
    result.show_wallpaper_engine = show_wallpaper_engine;
    reply.send(std::move(result));
}

}  // namespace vellora::shell
