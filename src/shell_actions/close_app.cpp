/*
 * Drives an app's processes from a polite close to forced termination, stopping when a check finds
 * one that still answers. run_close_phases searches for the processes, waits, asks the Restart
 * Manager, terminates, and then searches once more by path for copies started meanwhile.
 * foreign_process_ids and exit_paths prepare its input, while make_app_process_query and
 * take_app_process decide which processes a search may return. Time, searches and termination go
 * through CloseEnv or reader callbacks, so the order of the phases does not depend on real
 * processes.
 */
#include "shell_actions/close_app.hpp"

#include <algorithm>
#include <chrono>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "shell_actions/shell_hosts.hpp"

namespace vellora::shell_actions {
namespace {

using std::chrono::milliseconds;

bool any_running(std::span<const AppProcess> processes) {
    return std::any_of(processes.begin(), processes.end(),
                       [](const AppProcess& p) { return p.running(); });
}

// Polls until none of the processes runs or the limit has passed since the wait began.
bool wait_for_exit(Clock& clock, std::span<const AppProcess> processes, Duration limit,
                   Duration step) {
    const Instant start = clock.now();
    for (;;) {
        // The processes are checked before the limit, so an exit during the last sleep still
        // counts. With a limit of 450 ms and exact 50 ms sleeps the checks fall at 0, 50 and so on
        // up to 450, ten in all.
        if (!any_running(processes)) {
            return true;
        }
        if (clock.now() - start >= limit) {
            return false;
        }
        clock.sleep_for(step);
    }
}

// Some running process of the app still answers: it is showing a prompt or chose to stay.
bool app_responds(CloseEnv& env, std::span<const AppProcess> processes) {
    for (const AppProcess& p : processes) {
        // running() comes first because it is a plain poll, while process_responds may have to
        // wait for a window's answer.
        if (p.running() && env.process_responds(p.process_id)) {
            return true;
        }
    }
    return false;
}

void terminate(CloseEnv& env, CloseReport& report, std::span<const std::uint32_t> ids) {
    if (ids.empty()) {
        return;
    }
    report.terminated.insert(report.terminated.end(), ids.begin(), ids.end());
    env.terminate_processes(ids);
}

// The item's paths arrive lower-cased with the full Unicode rules while the system reports
// image paths as they are written, so both sides are compared under that same folding: an
// ASCII-only comparison would miss "Ä" against "ä" and let an app run on after a reported close.
bool contains_folded(std::span<const std::string> folded_list, std::string_view text) {
    const std::string folded = unicode_lower(text);
    return std::find(folded_list.begin(), folded_list.end(), folded) != folded_list.end();
}

}  // namespace

CloseReport run_close_phases(CloseEnv& env, std::span<const std::string> paths,
                             std::span<const std::uint32_t> ids) {
    CloseReport report;
    Clock& clock = env.clock();
    std::vector<AppProcess> found = env.find_app_processes(paths, ids);

    // An empty search skips straight to the sweep. Otherwise the app gets 450 ms to finish the
    // close its windows were already asked for.
    if (!found.empty() && !wait_for_exit(clock, found, milliseconds(450), milliseconds(50))) {
        if (app_responds(env, found)) {
            report.left_responsive = true;
            return report;
        }
        report.restart_manager = true;
        // Only the roots are named here, but the wait that follows covers every process in found,
        // children included.
        env.restart_manager_close(restart_roots(found));
        if (!wait_for_exit(clock, found, milliseconds(600), milliseconds(50))) {
            // The Restart Manager's request may have brought up a prompt after all.
            if (app_responds(env, found)) {
                report.left_responsive = true;
                return report;
            }
            // The list is built anew at this point, so processes that ended during the Restart
            // Manager phase are not terminated or reported.
            terminate(env, report, live_process_entries(found));
            wait_for_exit(clock, found, milliseconds(500), milliseconds(40));
        }
    }

    // Sweep: the app may have started a process again (same image) while it was closing.
    std::vector<AppProcess> again = env.find_app_processes(paths, {});
    // The sweep searches by path alone, since a restarted process has a new id that the caller's
    // ids cannot contain. With no paths it finds nothing.
    if (!again.empty()) {
        if (app_responds(env, again)) {
            report.left_responsive = true;
            return report;
        }
        std::vector<std::uint32_t> again_ids;
        for (const AppProcess& p : again) {
            again_ids.push_back(p.process_id);
        }
        terminate(env, report, again_ids);
        // AppProcess owns its watch and can only be moved, so the ids are copied out first and
        // again is not read afterwards. From here on found is the set the final check polls.
        found = std::move(again);
        wait_for_exit(clock, found, milliseconds(450), milliseconds(40));
    }

    // Both tests are needed: the watches cover processes that were found by id only, and the fresh
    // search catches a copy started since the sweep.
    report.all_gone = !any_running(found) && env.find_app_processes(paths, {}).empty();
    return report;
}

std::vector<std::uint32_t> foreign_process_ids(std::span<const shell::WindowEntry> windows,
                                               std::uint32_t own_process_id) {
    std::vector<std::uint32_t> ids;
    for (const shell::WindowEntry& w : windows) {
        // With own id 7, windows of processes 10, 0, 7 and 10 give 10, 10. Leaving out the own id
        // keeps the caller from becoming a target of its own close.
        if (w.process_id != 0 && w.process_id != own_process_id) {
            ids.push_back(w.process_id);
        }
    }
    return ids;
}

std::vector<std::string> exit_paths(
    std::span<const std::string> item_paths, std::span<const std::uint32_t> foreign_ids,
    const std::function<std::optional<std::string>(std::uint32_t)>& image_path,
    const std::optional<std::string>& system_root) {
    std::vector<std::string> paths;
    std::vector<std::string> folded;
    // paths keeps each path as it was written and folded holds its lower-cased twin for the repeat
    // test, so both must grow together. Item paths are added first, so their spelling wins over
    // that of a window's process.
    auto add = [&](const std::string& path) {
        if (closable_process_path(path, system_root) && !contains_folded(folded, path)) {
            paths.push_back(path);
            folded.push_back(unicode_lower(path));
        }
    };
    for (const std::string& p : item_paths) {
        add(p);
    }
    for (std::uint32_t id : foreign_ids) {
        // An id whose image path cannot be read adds nothing here, and a repeated id resolves to a
        // path that add drops.
        if (const auto image = image_path(id)) {
            add(*image);
        }
    }
    return paths;
}

// The pointers refer into the caller's array, so they are valid only while that array stays alive
// and unchanged. An entry without a watch counts as not running.
std::vector<const AppProcess*> live_process_handles(std::span<const AppProcess> processes) {
    std::vector<const AppProcess*> live;
    for (const AppProcess& p : processes) {
        if (p.running()) {
            live.push_back(&p);
        }
    }
    return live;
}

std::vector<std::uint32_t> live_process_entries(std::span<const AppProcess> processes) {
    std::vector<std::uint32_t> ids;
    for (const AppProcess* p : live_process_handles(processes)) {
        ids.push_back(p->process_id);
    }
    return ids;
}

std::vector<RestartTarget> restart_roots(std::span<const AppProcess> processes) {
    const std::vector<const AppProcess*> running = live_process_handles(processes);
    auto is_running_id = [&](std::uint32_t id) {
        return std::any_of(running.begin(), running.end(),
                           [&](const AppProcess* p) { return p->process_id == id; });
    };
    std::vector<RestartTarget> roots;
    for (const AppProcess* p : running) {
        // If 10 is the parent of 11 and 11 of 12, only 10 is a root. Once 10 has ended, 11 becomes
        // the root, because its parent is no longer among the running ones.
        if (!is_running_id(p->parent_process_id)) {
            roots.push_back({p->process_id, p->created});
        }
    }
    // Parent ids are plain numbers that can be reused, so two processes may name each other as
    // parent and leave no root. Naming them all keeps the request from being empty.
    if (roots.empty()) {
        for (const AppProcess* p : running) {
            roots.push_back({p->process_id, p->created});
        }
    }
    return roots;
}

AppProcessQuery make_app_process_query(std::span<const std::string> paths,
                                       std::span<const std::uint32_t> ids,
                                       std::uint32_t own_process_id, std::uint32_t own_session) {
    AppProcessQuery q;
    for (const std::string& p : paths) {
        q.paths.push_back(unicode_lower(p));
        // A path without a usable file name stays in paths but adds no name, so the two lists need
        // not match by index.
        if (const auto name = path_file_name(p); name && is_valid_utf8(*name)) {
            q.file_names.push_back(unicode_lower(*name));
        }
    }
    q.ids.assign(ids.begin(), ids.end());
    q.own_process_id = own_process_id;
    q.own_session = own_session;
    return q;
}

bool take_app_process(const AppProcessQuery& query, std::uint32_t process_id,
                      std::string_view exe_file_name,
                      const std::function<std::optional<std::string>()>& image_path,
                      const std::function<std::optional<std::uint32_t>()>& session) {
    if (process_id == query.own_process_id) {
        return false;
    }
    // The outer optional says whether the image was read, the inner one whether that worked. A
    // failed read is remembered too and not tried again by the id test.
    std::optional<std::optional<std::string>> image;
    auto read_image = [&]() -> const std::optional<std::string>& {
        if (!image) {
            image = image_path();
        }
        return *image;
    };

    bool taken = false;
    // The file name comes free with the snapshot, so it filters out unrelated processes before the
    // image path is read. The name alone is not enough, as different apps can share one.
    if (contains_folded(query.file_names, exe_file_name)) {
        const auto& path = read_image();
        taken = path && contains_folded(query.paths, *path);
    }
    if (!taken && std::find(query.ids.begin(), query.ids.end(), process_id) != query.ids.end()) {
        const auto& path = read_image();
        taken = path && !is_shell_host_process(*path);
    }
    if (!taken) {
        return false;
    }
    // The session is asked for last, only for a process that already matched, and an unknown
    // session means the process is not taken.
    const auto s = session();
    return s && *s == query.own_session;
}

}  // namespace vellora::shell_actions
