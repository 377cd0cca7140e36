/*
 * Walks the top-level windows and reports app windows, the music client, maximized windows or
 * windows grouped by process. Each walk hands a local object to its callback through LPARAM; the
 * callback fills it and returns TRUE to go on or FALSE to stop. The walks run on the calling
 * thread and finish before the local object goes away. The main walk collects facts per window,
 * lets the portable rules judge them, and settles doubtful windows only once it has seen them all.
 */
#include "shell/window_enum_win.hpp"

#include <dwmapi.h>

#include <filesystem>

#include "base/geometry_win.hpp"
#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "shell/process_info_win.hpp"

namespace vellora::shell {
namespace {

std::string narrow(std::wstring_view w) {
    return utf16_to_utf8_lossy(from_wide(w));
}

std::optional<PixelRect> window_rect(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r)) {
        return std::nullopt;
    }
    return from_rect(r);
}

// Stays 0 when the window is already gone.
std::uint32_t window_pid(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

// The error-code overloads do not throw on a failed query; such a path counts as missing.
bool file_exists(const std::string& path, bool regular_only) {
    std::error_code ec;
    const std::filesystem::path p = path_from_utf8(path);
    return regular_only ? std::filesystem::is_regular_file(p, ec) : std::filesystem::exists(p, ec);
}

// Built on first use and kept for the life of the program. The order of the two functions matters:
// regular files first, then anything that exists.
const PathProbe& system_path_probe() {
    static const PathProbe probe{[](const std::string& p) { return file_exists(p, true); },
                                 [](const std::string& p) { return file_exists(p, false); }};
    return probe;
}

// Lives for one enumeration, so process identities are not carried over to the next, where a
// process id may belong to another program.
struct EnumerationContext {
    EnumerationOptions options;
    std::uint32_t own_pid = GetCurrentProcessId();
    ProcessIdentityCache identities;
    std::vector<WindowEntry> accepted;
    std::vector<WindowCandidate> candidates;
};

struct FrameChildSearch {
    std::uint32_t frame_pid = 0;
    std::uint32_t found = 0;
};

// Stops at the first descendant window whose process differs from the frame's and has an app id.
// `found` stays 0 when there is none.
BOOL CALLBACK frame_host_child_pid(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<FrameChildSearch*>(param);
    const std::uint32_t pid = window_pid(child);
    if (pid != 0 && pid != search->frame_pid && process_image_and_app_id(pid).app_id) {
        search->found = pid;
        return FALSE;
    }
    return TRUE;
}

// Leaves at the first test that rules the window out, so the process lookups run only for windows
// that passed the style, role and title checks.
void consider_window(HWND window, EnumerationContext& ctx) {
    WindowBasics basics;
    basics.minimized = IsIconic(window) != FALSE;
    basics.visible = IsWindowVisible(window) != FALSE;
    if (!basics.visible && !ctx.options.include_hidden) {
        return;
    }
    basics.class_name = window_class_name(window, 64);
    basics.style = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_STYLE));
    basics.ex_style = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    basics.has_owner = GetWindow(window, GW_OWNER) != nullptr;
    basics.rect = window_rect(window);
    basics.process_id = window_pid(window);
    basics.cloaked = window_cloaked(window);
    const WindowRole role = classify_window(basics, ctx.options, ctx.own_pid);
    if (role == WindowRole::Skip) {
        return;
    }
    const std::string title = narrow(window_title(window));
    if (!window_title_accepted(title)) {
        return;
    }
    // Read before the search for a hosted app, because it decides whether a frame without one is
    // kept.
    std::optional<std::string> own_app_id = window_app_id(window);

    std::uint32_t host = basics.process_id;
    // The frame belongs to a different process than the app it shows. With frame process 100 and a
    // child of process 240 that has an app id, host becomes 240 while process_id stays 100.
    if (basics.class_name == "ApplicationFrameWindow") {
        FrameChildSearch search{basics.process_id, 0};
        EnumChildWindows(window, frame_host_child_pid, reinterpret_cast<LPARAM>(&search));
        if (search.found != 0) {
            host = search.found;
        } else if (!own_app_id) {
            // With neither a hosted app nor an id of its own, nothing tells which app the frame
            // stands for.
            return;
        }
    }
    // Looked up for the host, so for a packaged app the image path and app id below describe the
    // app and not its frame.
    const ProcessIdentity& identity = ctx.identities.get(host);

    AuxiliaryFacts aux;
    aux.class_name = basics.class_name;
    aux.title = title;
    if (identity.image_path) {
        aux.host_image_path = *identity.image_path;
    }
    aux.minimized = basics.minimized;
    aux.style = basics.style;
    aux.ex_style = basics.ex_style;
    aux.rect = basics.rect;
    aux.dpi = GetDpiForWindow(window);
    if (is_auxiliary_window(aux)) {
        return;
    }

    WindowEntry entry;
    entry.title = title;
    // The WeGame result is the input of the Steam check, whose answer is stored. Without an image
    // path the field stays empty.
    if (identity.image_path) {
        entry.program_path = steam_helper_identity(
            wegame_browser_identity(*identity.image_path, system_path_probe()),
            *identity.image_path, system_path_probe());
    }
    entry.app_id = choose_window_app_id(own_app_id, identity.app_id);
    entry.process_image_path = identity.image_path;
    entry.window = to_window_handle(window);
    entry.process_id = basics.process_id;
    entry.host_process_id = host;

    if (role == WindowRole::Main) {
        ctx.accepted.push_back(std::move(entry));
    } else {
        // The entry is moved away here, so nothing below may read it. The root owner is the end of
        // the owner chain and stays 0 for a window without an owner.
        WindowCandidate candidate{std::move(entry), basics.has_owner, 0};
        if (basics.has_owner) {
            candidate.root_owner = to_window_handle(GetAncestor(window, GA_ROOTOWNER));
        }
        ctx.candidates.push_back(std::move(candidate));
    }
}

BOOL CALLBACK app_window_filter(HWND window, LPARAM param) {
    consider_window(window, *reinterpret_cast<EnumerationContext*>(param));
    return TRUE;
}

struct MusicSlot {
    std::optional<std::pair<HWND, std::uint32_t>> found;
};

// The class is compared first, so the process is queried only for windows that carry it. Both the
// class and the file name must match.
BOOL CALLBACK music_client_filter(HWND window, LPARAM param) {
    if (window_class_name(window, 64) != "OrpheusBrowserHost") {
        return TRUE;
    }
    const std::uint32_t pid = window_pid(window);
    const auto image = process_image_path(pid, 1024);
    const auto file = image ? path_file_name(*image) : std::nullopt;
    if (!file || !equals_ignore_ascii_case(*file, "cloudmusic.exe")) {
        return TRUE;
    }
    reinterpret_cast<MusicSlot*>(param)->found = std::make_pair(window, pid);
    return FALSE;
}

// Writes the flag only on a hit, so the caller must start it at false. The shell check comes last
// because it may have to query the process.
BOOL CALLBACK maximized_window_probe(HWND window, LPARAM param) {
    const auto ex = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    if (IsZoomed(window) && !IsIconic(window) && IsWindowVisible(window) &&
        (ex & (kWsExNoActivate | kWsExToolWindow)) == 0 && window_cloaked(window) == 0 &&
        !is_shell_ui_window(window)) {
        *reinterpret_cast<bool*>(param) = true;
        return FALSE;
    }
    return TRUE;
}

struct ProcessCollector {
    std::size_t max_processes = 0;
    std::uint32_t own_pid = GetCurrentProcessId();
    std::vector<ProcessWindows> entries;
};

// An owned window counts only when it carries the app-window style. Windows are grouped by process
// in the order the processes are first met.
BOOL CALLBACK app_windows_by_process_filter(HWND window, LPARAM param) {
    auto* c = reinterpret_cast<ProcessCollector*>(param);
    const auto ex = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    if (!IsWindowVisible(window) || window_title(window).empty() || (ex & kWsExToolWindow) != 0 ||
        (GetWindow(window, GW_OWNER) != nullptr && (ex & kWsExAppWindow) == 0)) {
        return TRUE;
    }
    const std::uint32_t pid = window_pid(window);
    if (pid == 0 || pid == c->own_pid || window_cloaked(window) != 0) {
        return TRUE;
    }
    for (ProcessWindows& e : c->entries) {
        if (e.process_id == pid) {
            // Further windows of the process are passed over once three are held.
            if (e.windows.size() < 3) {
                e.windows.push_back(window);
            }
            return TRUE;
        }
    }
    // A full list turns away new processes, but known ones can still gain windows, so the walk
    // goes on. With a limit of 2 and windows of A, B, C, A, the result is A with two windows and B
    // with one.
    if (c->entries.size() < c->max_processes) {
        ProcessWindows e;
        e.process_id = pid;
        e.windows.push_back(window);
        // The icon comes from the first window met; later windows of the process do not change it.
        e.icon = window_icon(window);
        c->entries.push_back(std::move(e));
    }
    return TRUE;
}

}  // namespace

// The capacity counts the terminator: with 64, a class name is cut after 63 characters.
std::string window_class_name(HWND window, int capacity) {
    std::wstring buffer(static_cast<std::size_t>(capacity) + 1, L'\0');
    const int n = GetClassNameW(window, buffer.data(), capacity);
    if (n <= 0) {
        return {};
    }
    return narrow(std::wstring_view(buffer.data(), static_cast<std::size_t>(n)));
}

// A failed query reads as 0, not cloaked, so the window is kept in consideration.
std::uint32_t window_cloaked(HWND window) {
    DWORD cloaked = 0;
    if (FAILED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof(cloaked)))) {
        return 0;
    }
    return cloaked;
}

// Candidates are resolved after the walk, when both lists are complete. The enabled state is asked
// for at that point, not during the walk.
std::vector<WindowEntry> enumerate_app_windows(bool include_hidden, bool accept_dialogs) {
    EnumerationContext ctx;
    ctx.options = {include_hidden, accept_dialogs};
    EnumWindows(app_window_filter, reinterpret_cast<LPARAM>(&ctx));
    return resolve_window_candidates(
        std::move(ctx.accepted), std::move(ctx.candidates),
        [](WindowHandle h) { return IsWindowEnabled(to_hwnd(h)) != FALSE; });
}

// Holds at most 511 characters; a longer title is cut. An untitled window and a failed read both
// give an empty string.
std::wstring window_title(HWND window) {
    wchar_t buffer[513] = {};
    const int n = GetWindowTextW(window, buffer, 512);
    if (n <= 0) {
        return {};
    }
    return std::wstring(buffer, static_cast<std::size_t>(n));
}

// Tries the class icon, then asks the window, then takes the system's default application icon.
// These handles belong to others, so the caller receives a copy to own.
UniqueIcon window_icon(HWND window) {
    auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    if (!icon) {
        DWORD_PTR result = 0;
        // Waits at most 25 ms and gives up on a hung window, so one stuck program cannot stall the
        // list.
        if (SendMessageTimeoutW(window, WM_GETICON, ICON_BIG, 0, SMTO_ABORTIFHUNG, 25, &result)) {
            icon = reinterpret_cast<HICON>(result);
        }
    }
    if (!icon) {
        icon = LoadIconW(nullptr, IDI_APPLICATION);
    }
    return UniqueIcon(icon ? CopyIcon(icon) : nullptr);
}

// Reports any difference, but counts only changes between two non-empty titles. Going from empty
// to "A", to "B" and back to empty returns true three times and raises the count by one.
bool window_title_changed(TrackedTitle& record) {
    const std::wstring current = record.window ? window_title(record.window) : std::wstring();
    if (current == record.last_title) {
        return false;
    }
    if (!current.empty() && !record.last_title.empty()) {
        ++record.changes;
    }
    record.last_title = current;
    return true;
}

std::optional<std::pair<HWND, std::uint32_t>> find_music_client_windows() {
    MusicSlot slot;
    // The call also returns FALSE when the callback stops it on a match, so the slot is what tells
    // the outcome.
    EnumWindows(music_client_filter, reinterpret_cast<LPARAM>(&slot));
    return slot.found;
}

bool any_maximized_app_window() {
    bool found = false;
    EnumWindows(maximized_window_probe, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<ProcessWindows> list_app_windows_by_process(std::size_t max_processes) {
    ProcessCollector collector;
    collector.max_processes = max_processes;
    EnumWindows(app_windows_by_process_filter, reinterpret_cast<LPARAM>(&collector));
    // A member of a local object is not moved on return by itself, hence the explicit move.
    return std::move(collector.entries);
}

// The desktop and taskbars are known by class alone. The core-window class is shared with other
// apps, so there the program's file name decides, and an unreadable image path gives false.
bool is_shell_ui_window(HWND window) {
    const std::string cls = window_class_name(window, 64);
    if (cls == "Progman" || cls == "WorkerW" || cls == "Shell_TrayWnd" ||
        cls == "Shell_SecondaryTrayWnd") {
        return true;
    }
    if (cls != "Windows.UI.Core.CoreWindow") {
        return false;
    }
    const auto image = process_image_path(window_pid(window));
    const auto file = image ? path_file_name(*image) : std::nullopt;
    return file && (equals_ignore_ascii_case(*file, "StartMenuExperienceHost.exe") ||
                    equals_ignore_ascii_case(*file, "SearchHost.exe"));
}

}  // namespace vellora::shell
