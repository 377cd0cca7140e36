/*
 * Carries out a close on Windows without blocking the calling thread. request_app_exit posts
 * WM_CLOSE, resolves the target paths and starts a detached worker, which runs the phases over
 * WinCloseEnv and sends the outcome through a one-slot channel. WinCloseEnv forwards searches,
 * probes and termination to the free functions here, and runs the Restart Manager on a further
 * thread that may outlast the wait for it. That thread and the worker share a RestartSessionGate,
 * whose mutex guards the cancel flag and the session handle.
 */
#include "shell_actions/close_app_win.hpp"

#include <tlhelp32.h>

#include <chrono>
#include <optional>
#include <unordered_set>
#include <utility>

#include "base/detached_thread.hpp"
#include "base/geometry_win.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "shell/process_info_win.hpp"
#include "shell/window_enum_win.hpp"
#include "shell/window_filters.hpp"

namespace vellora::shell_actions {
namespace {

// Owning the open handle keeps the process object alive, so its id cannot pass to another process
// while the phases still use it.
class HandleWatch final : public ProcessWatch {
  public:
    explicit HandleWatch(UniqueKernelHandle process) noexcept : process_(std::move(process)) {}
    bool running() const override {
        // A process handle becomes signalled when the process ends, and a timeout of 0 makes this
        // a poll. Any other result, a failed wait included, counts as still running.
        return WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0;
    }

  private:
    UniqueKernelHandle process_;
};

std::uint64_t filetime_value(const FILETIME& t) {
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}

// Exact inverse of filetime_value: the Restart Manager matches a process by id and start time, so
// no bit may be lost on the way.
FILETIME filetime_from(std::uint64_t v) {
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFFu);
    t.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return t;
}

std::optional<std::uint32_t> session_of(std::uint32_t process_id) {
    DWORD session = 0;
    if (!ProcessIdToSessionId(process_id, &session)) {
        return std::nullopt;
    }
    return session;
}

// State handed through EnumWindows to probe_window. process_id and monitors must be filled in
// before the enumeration starts.
struct ResponseProbe {
    DWORD process_id = 0;
    DWORD own_process_id = GetCurrentProcessId();
    std::vector<PixelRect> monitors;
    std::unordered_set<DWORD> threads;  // one probe per thread: its windows share one queue
    bool answered = false;
};

BOOL CALLBACK collect_monitor(HMONITOR, HDC, LPRECT rect, LPARAM param) {
    reinterpret_cast<std::vector<PixelRect>*>(param)->push_back(
        PixelRect{rect->left, rect->top, rect->right, rect->bottom});
    return TRUE;
}

// Collects what window_seen_by_user judges a window by. A query that fails leaves its field at the
// default instead of dropping the window.
shell::SightFacts sight_facts(HWND window, DWORD process_id,
                              const std::vector<PixelRect>& monitors) {
    shell::SightFacts f;
    shell::WindowBasics& b = f.basics;
    b.minimized = IsIconic(window) != FALSE;
    b.visible = IsWindowVisible(window) != FALSE;
    b.class_name = shell::window_class_name(window, 64);
    b.style = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_STYLE));
    b.ex_style = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    b.has_owner = GetWindow(window, GW_OWNER) != nullptr;
    if (RECT r{}; GetWindowRect(window, &r)) {
        b.rect = from_rect(r);
    }
    b.process_id = process_id;
    b.cloaked = shell::window_cloaked(window);
    f.title = utf16_to_utf8_lossy(from_wide(shell::window_title(window)));
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    // The alpha is taken only when the window really uses one: a layered window with just a colour
    // key leaves layered_alpha untouched.
    if ((b.ex_style & WS_EX_LAYERED) != 0 &&
        GetLayeredWindowAttributes(window, &key, &alpha, &flags) && (flags & LWA_ALPHA) != 0) {
        f.layered_alpha = alpha;
    }
    f.monitors = monitors;
    return f;
}

// Only windows the user can see count: a tray app's invisible helper windows answer messages
// too, and counting them would keep such an app from ever being quit.
BOOL CALLBACK probe_window(HWND window, LPARAM param) {
    auto* probe = reinterpret_cast<ResponseProbe*>(param);
    DWORD pid = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &pid);
    // The cheap tests run first, so the many windows of other processes never reach sight_facts
    // with its title, class and cloaking queries.
    if (thread == 0 || pid != probe->process_id || !IsWindowVisible(window) ||
        probe->threads.contains(thread) ||
        !shell::window_seen_by_user(sight_facts(window, pid, probe->monitors),
                                    probe->own_process_id)) {
        return TRUE;
    }
    // The thread is noted before the message goes out, so a hung one costs a single timeout: five
    // windows on it take at most about 250 ms, not 1250.
    probe->threads.insert(thread);
    DWORD_PTR result = 0;
    // SMTO_ABORTIFHUNG gives up early on a thread the system already regards as hung. The first
    // answer ends the enumeration, since one is enough.
    if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT, 250,
                            &result) != 0) {
        probe->answered = true;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

Receiver<bool> request_app_exit(std::span<const shell::WindowEntry> windows,
                                std::vector<std::string> paths) {
    for (const shell::WindowEntry& w : windows) {
        DWORD pid = 0;
        HWND window = shell::to_hwnd(w.window);
        // Window handles can be reused, so WM_CLOSE is posted only if the window still belongs to
        // the process recorded in its entry.
        if (GetWindowThreadProcessId(window, &pid) != 0 && pid == w.process_id) {
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
    }
    std::vector<std::uint32_t> ids = foreign_process_ids(windows, GetCurrentProcessId());

    std::optional<std::string> system_root;
    if (const DWORD n = GetEnvironmentVariableW(L"SystemRoot", nullptr, 0); n > 0) {
        std::wstring buffer(n, L'\0');
        // The first call returns the size with the terminator, the second the length without it:
        // for C:\Windows that is 11, then 10. If the value grew in between, got is not below n and
        // system_root stays empty.
        const DWORD got = GetEnvironmentVariableW(L"SystemRoot", buffer.data(), n);
        if (got > 0 && got < n) {
            buffer.resize(got);
            system_root = utf16_to_utf8(from_wide(buffer));
        }
    }
    // Image paths are resolved before the worker starts. The thread then owns all its data and
    // does not refer to the caller's windows.
    std::vector<std::string> targets = exit_paths(
        paths, ids, [](std::uint32_t pid) { return shell::process_image_path(pid); }, system_root);

    auto [sender, receiver] = make_channel<bool>(1);
    start_detached_thread(
        [reply = std::move(sender), targets = std::move(targets), ids = std::move(ids)]() mutable {
            close_application(std::move(reply), std::move(targets), std::move(ids));
        });
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    return std::move(receiver);
}

void close_application(Sender<bool> reply, std::vector<std::string> paths,
                       std::vector<std::uint32_t> ids) {
    WinCloseEnv env;
    // The strings and ids are owned by this call, so the spans passed on stay valid through all
    // phases.
    const CloseReport report = run_close_phases(env, paths, ids);
    reply.send(report.all_gone);
}

void restart_manager_shutdown(Sender<RestartDone> done, std::shared_ptr<RestartSessionGate> gate,
                              std::vector<RM_UNIQUE_PROCESS> entries) {
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    // Returning here destroys the sender without a message, which restart_manager_close handles
    // like a late answer.
    if (RmStartSession(&session, 0, key) != ERROR_SUCCESS) {
        return;
    }
    {
        std::lock_guard lock(gate->mutex);
        // The flag test and the publishing of the session share one lock. The worker therefore
        // either sets the flag before this point, and the session ends unused, or finds an active
        // session it can cancel.
        if (gate->cancel_requested) {
            RmEndSession(session);
            return;
        }
        gate->session_active = true;
        gate->session = session;
    }
    const DWORD registered = RmRegisterResources(
        session, 0, nullptr, static_cast<UINT>(entries.size()), entries.data(), 0, nullptr);
    if (registered == ERROR_SUCCESS) {
        bool cancelled = false;
        {
            std::lock_guard lock(gate->mutex);
            cancelled = gate->cancel_requested;
        }
        // The flag is read again because a cancel may have arrived during registration. Action
        // flag 0 means no forced shutdown, and the result is ignored because the phases poll the
        // processes themselves.
        if (!cancelled) {
            // Outside the lock, so the close worker can cancel it.
            RmShutdown(session, 0, nullptr);
        }
    }
    std::lock_guard lock(gate->mutex);
    // Cleared and ended under the lock, so the worker never cancels a session handle that has
    // already been closed.
    gate->session_active = false;
    RmEndSession(session);
    done.send(RestartDone{});
}

std::vector<AppProcess> find_app_processes(std::span<const std::string> paths,
                                           std::span<const std::uint32_t> ids) {
    std::vector<AppProcess> found;
    const auto own_session = session_of(GetCurrentProcessId());
    // Without the own session no process could be matched against it, so nothing is taken.
    if (!own_session) {
        return found;
    }
    const AppProcessQuery query =
        make_app_process_query(paths, ids, GetCurrentProcessId(), *own_session);
    const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return found;
    }
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        const std::uint32_t pid = entry.th32ProcessID;
        const std::string exe = utf16_to_utf8_lossy(from_wide(entry.szExeFile));
        // The readers are passed as callbacks, so most snapshot entries cost no image or session
        // query.
        if (!take_app_process(
                query, pid, exe, [pid] { return shell::process_image_path(pid); },
                [pid] { return session_of(pid); })) {
            continue;
        }
        // SYNCHRONIZE is what HandleWatch needs for its wait, and the limited query right is
        // enough for GetProcessTimes. A process that cannot be opened is left out.
        UniqueKernelHandle process(
            OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        if (!process) {
            continue;
        }
        FILETIME created{}, exited{}, kernel{}, user{};
        if (!GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) {
            continue;
        }
        AppProcess p;
        p.process = std::make_unique<HandleWatch>(std::move(process));
        p.created = filetime_value(created);
        p.process_id = pid;
        p.parent_process_id = entry.th32ParentProcessID;
        found.push_back(std::move(p));
    }
    return found;
}

void terminate_processes(std::span<const std::uint32_t> ids) {
    const DWORD own = GetCurrentProcessId();
    for (std::uint32_t id : ids) {
        if (id == 0 || id == own) {
            continue;
        }
        if (const UniqueKernelHandle process{OpenProcess(PROCESS_TERMINATE, FALSE, id)}) {
            // Termination only starts here and may finish after the call returns, which is why the
            // phases poll afterwards.
            TerminateProcess(process.get(), 0);
        }
    }
}

bool process_responds(std::uint32_t process_id) {
    ResponseProbe probe;
    probe.process_id = process_id;
    EnumDisplayMonitors(nullptr, nullptr, collect_monitor,
                        reinterpret_cast<LPARAM>(&probe.monitors));
    // A process without a window the user can see is never probed, so it reports false just like a
    // hung one.
    EnumWindows(probe_window, reinterpret_cast<LPARAM>(&probe));
    return probe.answered;
}

std::vector<AppProcess> WinCloseEnv::find_app_processes(std::span<const std::string> paths,
                                                        std::span<const std::uint32_t> ids) {
    // The qualified name reaches the free function; unqualified, the member would call itself. The
    // same holds for the two other forwarding methods.
    return vellora::shell_actions::find_app_processes(paths, ids);
}

bool WinCloseEnv::process_responds(std::uint32_t process_id) {
    return vellora::shell_actions::process_responds(process_id);
}

void WinCloseEnv::restart_manager_close(std::span<const RestartTarget> roots) {
    std::vector<RM_UNIQUE_PROCESS> entries;
    for (const RestartTarget& r : roots) {
        RM_UNIQUE_PROCESS e{};
        e.dwProcessId = r.process_id;
        e.ProcessStartTime = filetime_from(r.created);
        entries.push_back(e);
    }
    // Shared ownership, because after a timeout this function returns while the thread may still
    // be using the gate.
    auto gate = std::make_shared<RestartSessionGate>();
    auto [sender, receiver] = make_channel<RestartDone>(1);
    start_detached_thread([done = std::move(sender), gate, entries = std::move(entries)]() mutable {
        restart_manager_shutdown(std::move(done), std::move(gate), std::move(entries));
    });
    RestartDone message;
    if (receiver.recv_for(message, std::chrono::milliseconds(900)) != RecvStatus::Value) {
        // Late or gone: a shutdown that blocks (an app asking to save) is cancelled here and
        // the close goes on without waiting for that thread.
        std::lock_guard lock(gate->mutex);
        // The flag covers a thread that has not published its session yet, the cancel call one
        // that is already in RmShutdown.
        gate->cancel_requested = true;
        if (gate->session_active) {
            RmCancelCurrentTask(gate->session);
        }
    }
}

void WinCloseEnv::terminate_processes(std::span<const std::uint32_t> ids) {
    vellora::shell_actions::terminate_processes(ids);
}

Clock& WinCloseEnv::clock() {
    return system_clock();
}

}  // namespace vellora::shell_actions
