/*
 * Drives the closing of an app through its phases against scripted processes on a manual clock:
 * the polite close, the Restart Manager, termination and a last sweep for processes that came
 * back. FakeTable plays the system: the code under test looks processes up in it, watches them,
 * asks whether they respond and waits on its clock. Selection goes through the real
 * take_app_process, so a wrong match shows up as a wrongly ended process. The later tests check
 * process selection, path collection and the host lists on their own.
 */
#include "shell_actions/close_app.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "base/path_text.hpp"
#include "shell/executable_identity.hpp"
#include "shell_actions/shell_hosts.hpp"

namespace vellora::shell_actions {
namespace {

using std::chrono::milliseconds;

// The id of the process doing the closing, which must not be selected even if its id or path is
// listed.
constexpr std::uint32_t kOwnPid = 100;
constexpr std::uint32_t kSession = 1;

// A scripted process: what it does with the polite close, the Restart Manager's request and
// termination. The close's WM_CLOSE went out at the table's start time.
struct FakeProcess {
    std::uint32_t pid = 0;
    // No test scripts a process with id 4, so a process counts as a root unless its test names a
    // parent.
    std::uint32_t parent = 4;
    std::string path;
    // When false, the image lookup yields nothing, as for a process that may not be opened.
    bool image_readable = true;
    std::uint32_t session = kSession;
    std::optional<Duration> closes_after;          // honours WM_CLOSE
    bool responds = false;                         // a visible window answers (prompt, or it stays)
    std::optional<Duration> restart_closes_after;  // honours the Restart Manager
    bool restart_brings_prompt = false;            // answers the Restart Manager with a prompt
    bool terminable = true;
    bool restarts_itself = false;  // a new process with the same image appears when it ends
    // The moment from which the process counts as gone. Empty means that it runs on until
    // something ends it.
    std::optional<Instant> ends_at;
    // Tells a process that was killed from one that ended by itself, as both have ends_at set.
    bool terminated = false;
};

class FakeTable final : public CloseEnv {
  public:
    // Turns each closes_after into a fixed end time, counted from the start because the polite
    // close has already been sent by then.
    explicit FakeTable(std::vector<FakeProcess> processes) : processes_(std::move(processes)) {
        start_ = clock_.now();
        for (FakeProcess& p : processes_) {
            if (p.closes_after) {
                p.ends_at = start_ + *p.closes_after;
            }
        }
    }

    // The end time itself already counts as gone, so a process with closes_after 0 is not running
    // even before the clock moves. An unknown id is not running either.
    bool running(std::uint32_t pid) const {
        const FakeProcess* p = find(pid);
        return p && (!p->ends_at || clock_.now() < *p->ends_at);
    }

    // Lists the running processes that the real selection rules accept for these paths and ids.
    // Ended processes are skipped first, and processes that restart themselves are brought back
    // before the search, so a lookup made after the end of the old process sees the new one.
    std::vector<AppProcess> find_app_processes(std::span<const std::string> paths,
                                               std::span<const std::uint32_t> ids) override {
        ++find_calls;
        respawn();
        const AppProcessQuery query = make_app_process_query(paths, ids, kOwnPid, kSession);
        std::vector<AppProcess> found;
        for (const FakeProcess& p : processes_) {
            if (!running(p.pid)) {
                continue;
            }
            const std::string file(path_file_name(p.path).value_or(""));
            // The image and the session are passed as functions, so that the selection can leave
            // out a read it does not need.
            const bool taken = take_app_process(
                query, p.pid, file,
                [&]() -> std::optional<std::string> {
                    return p.image_readable ? std::optional<std::string>(p.path) : std::nullopt;
                },
                [&]() -> std::optional<std::uint32_t> { return p.session; });
            if (taken) {
                AppProcess a;
                // The watch refers back to this table, so the returned entries must not outlive
                // it.
                a.process = std::make_unique<Watch>(*this, p.pid);
                // A made-up creation time that can be recognised in the Restart Manager's targets:
                // process 7 gets 1007. A process that restarts takes its id from the same sum, but
                // the two are unrelated.
                a.created = 1000 + p.pid;
                a.process_id = p.pid;
                a.parent_process_id = p.parent;
                found.push_back(std::move(a));
            }
        }
        return found;
    }

    bool process_responds(std::uint32_t pid) override {
        const FakeProcess* p = find(pid);
        return p && running(pid) && p->responds;
    }

    // Records the roots, applies what each process is scripted to do and then lets the time of the
    // call pass. End times count from the moment of the request: a process that closes after 300
    // ms still runs for 180 ms once the call has used up its 120.
    void restart_manager_close(std::span<const RestartTarget> roots) override {
        restart_roots_asked.assign(roots.begin(), roots.end());
        Duration spent = milliseconds(120);
        for (const RestartTarget& r : roots) {
            FakeProcess* p = find(r.process_id);
            if (!p) continue;
            if (p->restart_brings_prompt) {
                // From now on the process answers like one with an open prompt, so the phases that
                // follow must leave it alone.
                p->responds = true;
                spent = milliseconds(900);  // the shutdown blocks until it is cancelled
            } else if (p->restart_closes_after) {
                end(*p, clock_.now() + *p->restart_closes_after);
            }
        }
        clock_.advance(spent);
    }

    // A process that cannot be terminated is passed over without any error, so the caller learns
    // of it only by checking whether it still runs.
    void terminate_processes(std::span<const std::uint32_t> ids) override {
        for (std::uint32_t id : ids) {
            FakeProcess* p = find(id);
            if (p && p->terminable && running(id)) {
                p->terminated = true;
                end(*p, clock_.now());
            }
        }
    }

    Clock& clock() override { return clock_; }

    // The id must be one of the table's.
    const FakeProcess& process(std::uint32_t pid) const { return *find(pid); }
    Duration elapsed() const { return clock_.now() - start_; }

    int find_calls = 0;
    // The targets of the latest request; it stays empty if the Restart Manager was never asked.
    std::vector<RestartTarget> restart_roots_asked;

  private:
    class Watch final : public ProcessWatch {
      public:
        Watch(const FakeTable& table, std::uint32_t pid) : table_(table), pid_(pid) {}
        // Asks the table each time, so an entry found earlier notices when its process ends as the
        // clock moves on.
        bool running() const override { return table_.running(pid_); }

      private:
        const FakeTable& table_;
        std::uint32_t pid_;
    };

    void end(FakeProcess& p, Instant when) { p.ends_at = when; }

    // A process that restarts itself comes back under a new id once it has ended.
    void respawn() {
        // The count is taken before the loop, so copies added below are not visited in the same
        // pass.
        const std::size_t n = processes_.size();
        for (std::size_t i = 0; i < n; ++i) {
            FakeProcess& p = processes_[i];
            if (p.restarts_itself && !running(p.pid)) {
                // Cleared before the copy is made, so that neither the old process nor the new one
                // restarts again.
                p.restarts_itself = false;
                FakeProcess again = p;
                again.pid = p.pid + 1000;
                again.ends_at.reset();
                again.terminated = false;
                // The new process honours neither kind of close request, so only termination ends
                // it, unless it is scripted to respond or to resist.
                again.closes_after.reset();
                again.restart_closes_after.reset();
                // Adding to the vector may move its elements, so p must not be used after this.
                processes_.push_back(again);
            }
        }
    }

    // The pointer holds only until respawn adds a process.
    FakeProcess* find(std::uint32_t pid) {
        for (FakeProcess& p : processes_) {
            if (p.pid == pid) return &p;
        }
        return nullptr;
    }
    const FakeProcess* find(std::uint32_t pid) const {
        // Shares the search with the other overload; nothing is changed through the cast.
        return const_cast<FakeTable*>(this)->find(pid);
    }

    ManualClock clock_;
    Instant start_;
    std::vector<FakeProcess> processes_;
};

// In lower case, the form in which an item's process paths arrive.
const std::string kEditor = "c:\\program files\\editor\\editor.exe";

// As it stands this is a hung process: it ignores both close requests, shows no responding window
// and can be terminated. Tests change only what they need.
FakeProcess editor(std::uint32_t pid) {
    FakeProcess p;
    p.pid = pid;
    p.path = kEditor;
    return p;
}

// One scripted process and the outcome expected for it.
struct PhaseCase {
    const char* name;
    FakeProcess process;
    bool all_gone;
    bool left_responsive;
    bool restart_manager;
    bool terminated;
};

TEST(ClosePhases, OneProcessInEveryState) {
    // Applies a small change to a fresh editor process with id 7, so that each row states only how
    // it differs from a hung one.
    auto make = [](auto change) {
        FakeProcess p = editor(7);
        change(p);
        return p;
    };
    const PhaseCase cases[] = {
        {"closes politely", make([](FakeProcess& p) { p.closes_after = milliseconds(200); }), true,
         false, false, false},
        {"answers with a save prompt", make([](FakeProcess& p) { p.responds = true; }), false, true,
         false, false},
        {"hung", make([](FakeProcess&) {}), true, false, true, true},
        {"ignores WM_CLOSE, honours the Restart Manager",
         make([](FakeProcess& p) { p.restart_closes_after = milliseconds(300); }), true, false,
         true, false},
        {"the Restart Manager's request brings a prompt",
         make([](FakeProcess& p) { p.restart_brings_prompt = true; }), false, true, true, false},
        {"hung and cannot be terminated", make([](FakeProcess& p) { p.terminable = false; }), false,
         false, true, false},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTable table({c.process});
        const std::vector<std::string> paths = {kEditor};
        const std::vector<std::uint32_t> ids = {7};
        const CloseReport report = run_close_phases(table, paths, ids);
        EXPECT_EQ(report.all_gone, c.all_gone);
        EXPECT_EQ(report.left_responsive, c.left_responsive);
        EXPECT_EQ(report.restart_manager, c.restart_manager);
        // Read from the table rather than from the report, so the process must really have been
        // killed or spared.
        EXPECT_EQ(table.process(7).terminated, c.terminated);
        if (c.left_responsive) {
            EXPECT_TRUE(table.running(7)) << "unsaved work must survive";
            EXPECT_TRUE(report.terminated.empty());
        }
        // Every wait is bounded (about 2.9 s in all).
        EXPECT_LE(table.elapsed(), milliseconds(3000));
    }
}

TEST(ClosePhases, AlreadyGoneAsksNothing) {
    FakeProcess gone = editor(7);
    // The end time equals the start time, so the first look already finds nothing running.
    gone.closes_after = milliseconds(0);
    FakeTable table({gone});
    const std::vector<std::string> paths = {kEditor};
    const std::vector<std::uint32_t> ids = {7};
    const CloseReport report = run_close_phases(table, paths, ids);
    EXPECT_TRUE(report.all_gone);
    EXPECT_FALSE(report.restart_manager);
    EXPECT_TRUE(report.terminated.empty());
    // The clock has not moved: with nothing to close there is no waiting.
    EXPECT_EQ(table.elapsed(), Duration::zero());
}

TEST(ClosePhases, ResponsiveMainProcessProtectsItsHelpers) {
    // The main window asks whether to save; a windowless helper of the same image must not be
    // ended under it.
    FakeProcess main = editor(7);
    main.responds = true;
    FakeProcess helper = editor(8);
    helper.parent = 7;
    FakeTable table({main, helper});
    const std::vector<std::string> paths = {kEditor};
    // Only the main process is named by id; the helper is found through the shared path. It does
    // not respond, so judged by itself it would be taken for hung.
    const std::vector<std::uint32_t> ids = {7};
    const CloseReport report = run_close_phases(table, paths, ids);
    EXPECT_TRUE(report.left_responsive);
    EXPECT_FALSE(report.all_gone);
    EXPECT_TRUE(table.running(7));
    EXPECT_TRUE(table.running(8));
}

TEST(ClosePhases, RestartManagerGetsTheRootsOnly) {
    FakeProcess main = editor(7);
    FakeProcess child = editor(8);
    // Process 8 has a parent in the group and is therefore no root, which leaves 7 and 9.
    child.parent = 7;
    FakeProcess other_root = editor(9);
    FakeTable table({main, child, other_root});
    const std::vector<std::string> paths = {kEditor};
    const CloseReport report = run_close_phases(table, paths, {});
    EXPECT_TRUE(report.all_gone);
    // Each target pairs the id with the creation time, 1000 + id in this table.
    EXPECT_EQ(table.restart_roots_asked, (std::vector<RestartTarget>{{7, 1007}, {9, 1009}}));
    // Termination, unlike the Restart Manager's request, names the child too.
    EXPECT_EQ(report.terminated, (std::vector<std::uint32_t>{7, 8, 9}));
}

TEST(ClosePhases, SweepCatchesAProcessStartedAgain) {
    FakeProcess p = editor(7);
    p.closes_after = milliseconds(100);
    p.restarts_itself = true;  // comes back under a new id as soon as it ends
    FakeTable table({p});
    const std::vector<std::string> paths = {kEditor};
    const std::vector<std::uint32_t> ids = {7};
    const CloseReport report = run_close_phases(table, paths, ids);
    // Process 7 ended by itself within the polite wait, so there was nothing left to ask the
    // Restart Manager for.
    EXPECT_FALSE(report.restart_manager);
    // 1007 is the restarted copy, 7 + 1000. The old process is missing from the list because it
    // was not killed.
    EXPECT_EQ(report.terminated, std::vector<std::uint32_t>{1007});
    EXPECT_TRUE(report.all_gone);
}

TEST(ClosePhases, SweepLeavesAResponsiveNewInstanceAlone) {
    FakeProcess old_one = editor(7);
    old_one.closes_after = milliseconds(100);
    // Found through the path, although only 7 was asked for by id.
    FakeProcess fresh = editor(20);  // the user has just opened the editor again
    fresh.responds = true;
    FakeTable table({old_one, fresh});
    const std::vector<std::string> paths = {kEditor};
    const std::vector<std::uint32_t> ids = {7};
    const CloseReport report = run_close_phases(table, paths, ids);
    EXPECT_TRUE(report.left_responsive);
    EXPECT_FALSE(report.all_gone);
    EXPECT_TRUE(table.running(20));
}

TEST(ClosePhases, GenericHostWindowDoesNotTakeItsSiblingsDown) {
    const std::string rundll = "C:\\Windows\\System32\\rundll32.exe";
    FakeProcess applet;  // a hung control-panel applet hosted by rundll32
    applet.pid = 31;
    applet.path = rundll;
    FakeProcess sibling;  // another rundll32 serving something else
    sibling.pid = 32;
    sibling.path = rundll;
    FakeTable table({applet, sibling});

    const std::vector<std::uint32_t> ids = {31};
    const std::vector<std::string> paths = exit_paths(
        {}, ids, [&](std::uint32_t) { return std::optional<std::string>(rundll); }, std::nullopt);
    // The path of rundll32 is dropped. Had it been kept, the search by path would have picked up
    // process 32 as well.
    EXPECT_TRUE(paths.empty());
    const CloseReport report = run_close_phases(table, paths, ids);
    EXPECT_EQ(report.terminated, std::vector<std::uint32_t>{31});
    EXPECT_TRUE(table.running(32));
}

TEST(ClosePhases, NeverTerminatesAProcessWhoseImageIsUnreadable) {
    FakeProcess hidden = editor(40);
    // Its id is listed, but without an image it cannot be told from a shell host, so it is not
    // selected at all.
    hidden.image_readable = false;
    FakeTable table({hidden});
    const std::vector<std::uint32_t> ids = {40};
    const CloseReport report = run_close_phases(table, {}, ids);
    EXPECT_TRUE(report.terminated.empty());
    EXPECT_TRUE(table.running(40));
}

TEST(ClosePhases, ExplorerWindowIsNeverEnded) {
    FakeProcess explorer;
    explorer.pid = 50;
    explorer.path = "C:\\Windows\\explorer.exe";
    FakeTable table({explorer});
    const std::vector<std::uint32_t> ids = {50};
    const std::vector<std::string> item_paths = {"c:\\windows\\explorer.exe"};
    const std::vector<std::string> paths = exit_paths(
        item_paths, ids, [&](std::uint32_t) { return std::optional<std::string>(explorer.path); },
        std::nullopt);
    // The first of two guards: the path is dropped here, and the selection then refuses the shell
    // host by its id as well.
    EXPECT_TRUE(paths.empty());
    const CloseReport report = run_close_phases(table, paths, ids);
    EXPECT_TRUE(report.terminated.empty());
    EXPECT_TRUE(table.running(50));
}

// A windowless app whose folder and file name carry non-ASCII capitals: the item's paths are
// lower-cased with the full Unicode rules, the process reports its path as written. The close
// must still find, end and then miss it, rather than report success while it runs on.
TEST(ClosePhases, WindowlessAppWithNonAsciiCapitalsIsFoundAndEnded) {
    // "C:\Programme\Übersetzer\ÄRGER.exe"
    const std::string image =
        "C:\\Programme\\\xc3\x9c"
        "bersetzer\\\xc3\x84RGER.exe";
    FakeProcess app;
    app.pid = 60;
    app.path = image;
    FakeTable table({app});
    shell::DockItem item;
    // The item has no windows, so its ImagePath is the only source for a path.
    item.state = shell::kStateRunningWithoutWindow;
    item.ImagePath = image;
    const std::vector<std::string> paths = shell::item_process_paths(item, std::nullopt);
    ASSERT_EQ(paths, std::vector<std::string>{"c:\\programme\\\xc3\xbc"
                                              "bersetzer\\\xc3\xa4rger.exe"});
    // There is no window to supply a process id, so the path is the only way to find the process.
    const CloseReport report = run_close_phases(table, paths, {});
    EXPECT_EQ(report.terminated, std::vector<std::uint32_t>{60});
    EXPECT_FALSE(table.running(60));
    EXPECT_TRUE(report.all_gone);

    // The counterpart: a process that survives must still be found afterwards, so all_gone above
    // cannot come from a failed match.
    FakeProcess stubborn = app;
    stubborn.terminable = false;
    FakeTable stays({stubborn});
    EXPECT_FALSE(run_close_phases(stays, paths, {}).all_gone);
}

TEST(AppProcessSelection, ByPathByIdSessionAndOwnProcess) {
    const std::vector<std::string> paths = {"c:\\apps\\tool\\tool.exe",
                                            "c:\\\xc3\xa9t\xc3\xa9\\\xc3\xa9"
                                            "dit.exe"};  // c:\été\édit.exe
    // The test's own id is listed on purpose, to show that it is refused all the same.
    const std::vector<std::uint32_t> ids = {5, 6, 7, kOwnPid};
    const AppProcessQuery q = make_app_process_query(paths, ids, kOwnPid, kSession);
    // Wraps fixed values as the functions that take_app_process expects.
    auto image = [](std::optional<std::string> p) { return [p] { return p; }; };
    auto session = [](std::uint32_t s) { return [s] { return std::optional<std::uint32_t>(s); }; };
    struct Row {
        const char* name;
        std::uint32_t pid;
        const char* exe;
        std::optional<std::string> path;
        std::uint32_t session;
        bool taken;
    };
    // Ids 1 to 4 and 8 are not in the id list, so only their paths can get them selected. Ids 5 to
    // 7 have paths that are not listed, so only their ids can.
    const Row rows[] = {
        {"same path, other case", 1, "TOOL.EXE", "C:\\Apps\\Tool\\Tool.exe", kSession, true},
        {"non-ASCII capitals", 4,
         "\xc3\x89"
         "DIT.exe",
         "C:\\\xc3\x89t\xc3\xa9\\\xc3\x89"
         "dit.exe",
         kSession, true},
        {"non-ASCII, other folder", 8,
         "\xc3\x89"
         "dit.exe",
         "C:\\\xc3\x89t\xc3\xa9 2\\\xc3\x89"
         "dit.exe",
         kSession, false},
        {"same name, other folder", 2, "tool.exe", "c:\\other\\tool.exe", kSession, false},
        {"same path, other session", 3, "tool.exe", "c:\\apps\\tool\\tool.exe", 2, false},
        {"by id", 5, "editor.exe", "c:\\x\\editor.exe", kSession, true},
        {"by id, shell host", 6, "explorer.exe", "C:\\Windows\\explorer.exe", kSession, false},
        {"by id, image unreadable", 7, "x.exe", std::nullopt, kSession, false},
        {"own process", kOwnPid, "tool.exe", "c:\\apps\\tool\\tool.exe", kSession, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(take_app_process(q, r.pid, r.exe, image(r.path), session(r.session)), r.taken);
    }
}

TEST(AppProcessSelection, ReadsTheImageOnlyWhenNeeded) {
    const std::vector<std::string> paths = {"c:\\apps\\tool.exe"};
    const AppProcessQuery q = make_app_process_query(paths, {}, kOwnPid, kSession);
    int reads = 0;
    auto image = [&] {
        ++reads;
        return std::optional<std::string>("c:\\apps\\tool.exe");
    };
    auto session = [] { return std::optional<std::uint32_t>(kSession); };
    // The file name already rules this process out, so its image is not read.
    EXPECT_FALSE(take_app_process(q, 9, "other.exe", image, session));
    EXPECT_EQ(reads, 0);
    // The file name fits, and only the full path can tell whether the folder does too, which costs
    // one read.
    EXPECT_TRUE(take_app_process(q, 9, "tool.exe", image, session));
    EXPECT_EQ(reads, 1);
}

TEST(ExitPaths, CollectsWindowImagesWithTheItemExclusions) {
    const std::map<std::uint32_t, std::string> images = {
        {11, "C:\\Program Files\\Editor\\EDITOR.EXE"},  // already listed, other case
        {18, "C:\\\xc3\x89t\xc3\xa9\\app.exe"},         // "c:\été\app.exe" of the item
        {12, "D:\\Tools\\helper.exe"},
        {13, "C:\\Windows\\System32\\notepad.exe"},
        {14, "C:\\Program Files\\WebView\\msedgewebview2.exe"},
        {15, "C:\\Windows\\System32\\cmd.exe"},
        {16, "C:\\Windows\\explorer.exe"},
    };
    // 17 has no image and adds nothing; 12 appears twice but must give a single path.
    const std::vector<std::uint32_t> ids = {11, 12, 13, 14, 15, 16, 17, 12, 18};
    // The second path lies in the Windows folder and the third is relative, so both are dropped
    // although they come from the item itself.
    const std::vector<std::string> item = {kEditor, "c:\\windows\\system32\\mmc.exe",
                                           "relative\\x.exe", "c:\\\xc3\xa9t\xc3\xa9\\app.exe"};
    const auto paths = exit_paths(
        item, ids,
        [&](std::uint32_t id) -> std::optional<std::string> {
            const auto it = images.find(id);
            if (it == images.end()) return std::nullopt;
            return it->second;
        },
        std::nullopt);
    // The item's paths come first, then new window images in the order of their ids. Images 11 and
    // 18 equal item paths apart from case and are not added again, while helper.exe keeps its
    // spelling.
    EXPECT_EQ(paths, (std::vector<std::string>{kEditor, "c:\\\xc3\xa9t\xc3\xa9\\app.exe",
                                               "D:\\Tools\\helper.exe"}));
}

TEST(ExitPaths, ClosablePathsAgreeWithTheItemProcessPaths) {
    // Every path item_process_paths drops is refused for a close as well.
    const char* samples[] = {
        "C:\\Windows\\System32\\notepad.exe",
        "c:\\windows\\explorer.exe",
        "D:\\x\\msedgewebview2.exe",
        "relative.exe",
        "C:\\Program Files\\App\\app.dll",
        "C:\\Program Files\\App\\app.exe",
        "C:\\WinNT\\app.exe",
    };
    // A Windows folder outside the usual place, so C:\WinNT\app.exe has to be refused on account
    // of this argument.
    const std::optional<std::string> root = "C:\\WinNT\\";
    for (const char* s : samples) {
        shell::DockItem item;
        shell::WindowEntry w;
        w.title = "t";
        w.process_image_path = s;
        item.windows.push_back(w);
        const bool kept_by_item = !shell::item_process_paths(item, root).empty();
        // Only one direction is checked: a close may refuse more than the item drops, but not
        // less.
        if (!kept_by_item) {
            EXPECT_FALSE(closable_process_path(s, root)) << s;
        }
    }
    // An ordinary program must pass, or the loop above would be satisfied by refusing everything.
    EXPECT_TRUE(closable_process_path("C:\\Program Files\\App\\app.exe", root));
    EXPECT_FALSE(closable_process_path("C:\\WinNT\\System32\\x.exe", root));
    // Refused although it lies outside the Windows folder.
    EXPECT_FALSE(closable_process_path("C:\\Python\\python.exe", root));
}

TEST(ProcessLists, ForeignIdsAndLiveEntries) {
    std::vector<shell::WindowEntry> windows(5);
    windows[0].process_id = 3;
    windows[1].process_id = 0;
    windows[2].process_id = kOwnPid;
    windows[3].process_id = 4;
    windows[4].process_id = 3;
    // Id 0 and the own id are dropped. Order and duplicates stay, so 3 appears twice.
    EXPECT_EQ(foreign_process_ids(windows, kOwnPid), (std::vector<std::uint32_t>{3, 4, 3}));

    FakeProcess a = editor(1);
    FakeProcess b = editor(2);
    // Ends at the start time, so the lookup below passes it over.
    b.closes_after = milliseconds(0);
    FakeTable table({a, b});
    const std::vector<std::string> paths = {kEditor};
    // b has ended before the lookup, a runs.
    const auto found = table.find_app_processes(paths, {});
    EXPECT_EQ(live_process_entries(found), std::vector<std::uint32_t>{1});
}

TEST(ShellHosts, FileNamesIgnoringAsciiCase) {
    EXPECT_TRUE(is_shell_host_process("C:\\Windows\\EXPLORER.EXE"));
    EXPECT_TRUE(is_shell_host_process("c:/windows/system32/svchost.exe"));
    EXPECT_TRUE(is_shell_host_process("ApplicationFrameHost.exe"));
    // A path that ends in a backslash has no file name to compare.
    EXPECT_FALSE(is_shell_host_process("C:\\Windows\\"));
    EXPECT_FALSE(is_shell_host_process(""));
    // The whole file name must match, not just its beginning.
    EXPECT_FALSE(is_shell_host_process("C:\\x\\explorer.exe.bak"));
    // Bytes that are not valid UTF-8 simply do not match.
    EXPECT_FALSE(is_shell_host_process("C:\\x\\\xff\xfe.exe"));
    // Generic hosts such as rundll32 are a separate question from shell hosts: as the sibling test
    // shows, one may be ended by its id.
    EXPECT_TRUE(is_generic_host_process("C:\\Windows\\System32\\RunDll32.exe"));
    EXPECT_FALSE(is_generic_host_process("C:\\Apps\\cmdtool.exe"));
}

}  // namespace
}  // namespace vellora::shell_actions
