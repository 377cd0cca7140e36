/*
 * Runs the Windows launch code against real shell links, real processes and a fixture executable.
 * The usual path is to write or pick a target, turn it into a launch plan, start it, and compare
 * the plan with the report the fixture writes and with the system's process list. The Launching
 * fixture supplies COM and a temporary folder. ShellParentLaunch adds a fixture process that owns
 * the shell window, so that the parent of a launched program can be checked, and its tests are
 * skipped where a desktop shell already runs.
 */
#include "shell/launch_win.hpp"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "base/com_win.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "platform/win/wine_compat_win.hpp"
#include "shell/fixture_process_win.hpp"
#include "shell/process_info_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::shell {
namespace {

using namespace std::chrono_literals;
using testing::ProcessReaper;
using testing::shell_fixture_path;
using testing::TempDir;

std::string fixture() {
    return utf8_from_path(shell_fixture_path());
}

// Reads the fixture's report (UTF-16 command line and folder), waiting for it to appear.
std::vector<std::wstring> read_report(const std::filesystem::path& file) {
    // Stays empty when no complete report turns up, so callers assert a size of 2 before they
    // index it.
    std::vector<std::wstring> report;
    vellora::testing::eventually(
        [&] {
            std::ifstream in(file, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
            // An odd byte count means the file was read in the middle of a UTF-16 unit. The next
            // poll tries again.
            if (!bytes.empty() && bytes.size() % 2 == 0) {
                std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
                std::vector<std::wstring> lines;
                std::size_t start = 0;
                // Only text ended by a newline counts as a line. A second line still being written
                // is therefore missing from the list, the size check below fails, and polling goes
                // on.
                for (std::size_t nl; (nl = text.find(L'\n', start)) != std::wstring::npos;
                     start = nl + 1) {
                    lines.push_back(text.substr(start, nl - start));
                }
                if (lines.size() == 2) {
                    report = std::move(lines);
                    return true;
                }
            }
            return false;
        },
        50ms);
    return report;
}

// Returns void because the ASSERT macros leave by a plain return. A failure here ends this helper,
// not the calling test, which goes on to its own assertions.
void write_link(const std::filesystem::path& link, const std::wstring& target,
                const std::wstring& arguments, const std::wstring& folder, int show, DWORD flags) {
    ComPtr<IShellLinkW> sl;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, sl.put_void())));
    sl->SetPath(target.c_str());
    sl->SetArguments(arguments.c_str());
    if (!folder.empty()) sl->SetWorkingDirectory(folder.c_str());
    sl->SetShowCmd(show);
    // Zero leaves the flags as the link object has them. Any change has to come before Save, since
    // only Save puts the object's state into the file.
    if (flags != 0) {
        auto data = sl.query<IShellLinkDataList>(IID_IShellLinkDataList);
        ASSERT_TRUE(data);
        (*data)->SetFlags(flags);
    }
    auto file = sl.query<IPersistFile>(IID_IPersistFile);
    ASSERT_TRUE(file);
    ASSERT_TRUE(SUCCEEDED((*file)->Save(link.wstring().c_str(), TRUE)));
}

// Whether the system's link writer kept the run-as-administrator flag (Wine's does not).
bool link_stores_run_as(const std::filesystem::path& link) {
    ComPtr<IShellLinkW> sl;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                sl.put_void()))) {
        return false;
    }
    auto file = sl.query<IPersistFile>(IID_IPersistFile);
    if (!file || FAILED((*file)->Load(link.wstring().c_str(), STGM_READ))) return false;
    auto data = sl.query<IShellLinkDataList>(IID_IShellLinkDataList);
    if (!data) return false;
    const auto flags = shell_link_flags(data->detach());
    // Flags that could not be read and flags without this bit both give false, so callers treat an
    // unreadable link like one that lost the flag.
    return flags && (*flags & 0x2000) != 0;
}

// Reads the show command back from the saved file, so a test can compare the plan with what the
// link really holds. Every failure gives -1, which is not one of the SW_ values.
int link_show_command(const std::filesystem::path& link) {
    ComPtr<IShellLinkW> sl;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                sl.put_void()))) {
        return -1;
    }
    auto file = sl.query<IPersistFile>(IID_IPersistFile);
    int show = -1;
    if (!file || FAILED((*file)->Load(link.wstring().c_str(), STGM_READ)) ||
        FAILED(sl->GetShowCmd(&show))) {
        return -1;
    }
    return show;
}

class Launching : public ::testing::Test {
  protected:
    // The link helpers call CoCreateInstance on the test's thread, so COM has to be ready before a
    // test body runs. It stays so until the fixture is destroyed, after the ComPtr locals of the
    // body are gone.
    CoInitScope com{COINIT_APARTMENTTHREADED};
    TempDir temp;
};

TEST_F(Launching, PlansForExecutables) {
    const auto spec = plan_exe_launch(fixture());
    ASSERT_TRUE(spec);
    EXPECT_TRUE(equals_ignore_ascii_case(spec->exe, canonical_path_text(fixture())));
    EXPECT_EQ(spec->working_folder, utf8_from_path(shell_fixture_path().parent_path()));
    EXPECT_EQ(spec->arguments, "");
    EXPECT_EQ(spec->show, kShowNormal);
    EXPECT_FALSE(spec->use_shell_fallback);

    // A folder whose name ends in .exe shows that the name alone is not enough: the path must be a
    // file.
    std::filesystem::create_directory(temp / "folder.exe");
    EXPECT_FALSE(plan_exe_launch(utf8_from_path(temp / "folder.exe")));
    EXPECT_FALSE(plan_exe_launch(utf8_from_path(temp / "missing.exe")));
    temp.write("notes.txt", "x");
    EXPECT_FALSE(plan_exe_launch(utf8_from_path(temp / "notes.txt")));
    EXPECT_FALSE(plan_exe_launch("shell_window_fixture.exe"));  // not absolute

    // The explicit length of 8 keeps the leading NUL and the seven letters after it; without it
    // the literal would count as empty. The planner has to stop at the NUL and give the same plan
    // as for the clean path.
    const std::wstring wide = shell_fixture_path().wstring() + std::wstring(L"\0garbage", 8);
    EXPECT_EQ(plan_exe_launch_wide(wide.c_str(), wide.size()), spec);

    // The canonical text drops a verbatim drive prefix.
    EXPECT_EQ(canonical_path_text("\\\\?\\" + fixture()), spec->exe);
    // A path that cannot be resolved comes back unchanged rather than as an error or an empty
    // string.
    EXPECT_EQ(canonical_path_text("C:\\does\\not\\exist.exe"), "C:\\does\\not\\exist.exe");
}

TEST_F(Launching, PlansForShortcuts) {
    const auto link = temp / "fixture.lnk";
    write_link(link, shell_fixture_path().wstring(), L"--title Linked", temp.path().wstring(),
               SW_SHOWMINNOACTIVE, 0);
    auto spec = plan_shortcut_launch(utf8_from_path(link));
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->arguments, "--title Linked");
    EXPECT_EQ(spec->working_folder, utf8_from_path(temp.path()));
    // The link's own show command travels (Wine's link writer keeps only SW_SHOWNORMAL).
    EXPECT_EQ(spec->show, link_show_command(link));
    if (!platform::running_under_wine()) {
        EXPECT_EQ(spec->show, SW_SHOWMINNOACTIVE);
    }
    EXPECT_FALSE(spec->use_shell_fallback);

    const auto admin = temp / "admin.lnk";
    write_link(admin, shell_fixture_path().wstring(), L"", L"", SW_SHOWNORMAL, 0x2000);
    spec = plan_shortcut_launch(utf8_from_path(admin));
    ASSERT_TRUE(spec);
    // The expectation only makes sense if the flag reached the file, so the saved link is read
    // back first.
    if (link_stores_run_as(admin)) {
        EXPECT_TRUE(spec->use_shell_fallback);
        EXPECT_FALSE(launch_from_shell_parent(*spec));  // never started directly
    }

    const auto document = temp / "doc.lnk";
    temp.write("doc.txt", "x");
    write_link(document, (temp / "doc.txt").wstring(), L"", L"", SW_SHOWNORMAL, 0);
    // A link to something other than an executable gives no plan, and neither does a file that is
    // no link.
    EXPECT_FALSE(plan_shortcut_launch(utf8_from_path(document)));
    EXPECT_FALSE(plan_shortcut_launch(utf8_from_path(temp / "doc.txt")));
}

// Looks the process up in a snapshot of the system's process list. Empty when the snapshot fails
// or the pid is not in it, so the process must still be running when this is called.
std::optional<std::uint32_t> parent_of(std::uint32_t pid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    std::optional<std::uint32_t> parent;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == pid) parent = entry.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return parent;
}

// A stand-in desktop shell: a fixture process whose window is the shell window.
class ShellParentLaunch : public Launching {
  protected:
    void SetUp() override {
        if (GetShellWindow() != nullptr) {
            GTEST_SKIP() << "a desktop shell already runs";
        }
        shell_ = std::make_unique<testing::FixtureProcess>(L"--title Shell --windows main --shell");
        ASSERT_TRUE(shell_->started());
        DWORD pid = 0;
        // The owner of the shell window must be the fixture process. Otherwise the parent checks
        // in the tests would compare against the wrong process.
        GetWindowThreadProcessId(GetShellWindow(), &pid);
        ASSERT_EQ(pid, shell_->pid()) << "SetShellWindow did not take";
    }
    // Held by pointer so that nothing is started when SetUp skips.
    std::unique_ptr<testing::FixtureProcess> shell_;
};

TEST_F(ShellParentLaunch, StartsWithQuotedCommandLineFolderAndParent) {
    auto spec = plan_exe_launch(fixture());
    ASSERT_TRUE(spec);
    const auto report = temp / "report.txt";
    // The report path is quoted because a temporary folder may have spaces in its path.
    spec->arguments = "--windows main --limit-ms 20000 --report \"" + utf8_from_path(report) + "\"";
    spec->working_folder = utf8_from_path(temp.path());
    const auto pid = launch_from_shell_parent(*spec);
    ASSERT_TRUE(pid);
    // Created before the next assertion, so its destructor runs even when an ASSERT returns early.
    ProcessReaper reaper(*pid);
    const auto lines = read_report(report);
    ASSERT_EQ(lines.size(), 2u);
    // An exact comparison covers the quotes around the path, the single space and the untouched
    // arguments, as seen by the started process itself.
    EXPECT_EQ(utf16_to_utf8_lossy(from_wide(lines[0])),
              process_command_line(spec->exe, spec->arguments));
    EXPECT_TRUE(equals_ignore_ascii_case(utf16_to_utf8_lossy(from_wide(lines[1])),
                                         canonical_path_text(spec->working_folder)));
    // An ordinary child of this test would show the test's own pid here.
    EXPECT_EQ(parent_of(*pid), shell_->pid());
    const auto image = process_image_and_app_id(*pid).image_path;
    ASSERT_TRUE(image);
    EXPECT_TRUE(equals_ignore_ascii_case(*image, spec->exe));
}

TEST_F(ShellParentLaunch, LaunchTargetStartsPathsAndShortcuts) {
    appearance::App item;
    item.Id = "fixture";
    item.LaunchItem = fixture();
    auto outcome = launch_target(item);
    ASSERT_TRUE(outcome) << outcome.error().text();
    ASSERT_TRUE(outcome->process_id);
    ProcessReaper first(*outcome->process_id);
    EXPECT_EQ(outcome->program_path, canonical_path_text(fixture()));
    // With no arguments the command line is the quoted path and one space.
    EXPECT_EQ(parent_of(*outcome->process_id), shell_->pid());

    // "shell:AppsFolder\" + an absolute path starts that executable directly.
    item.LaunchItem = "shell:AppsFolder\\" + fixture();
    // The same item and outcome are reused for each kind of launch item. The earlier pid has
    // already been handed to its reaper, so overwriting the outcome loses nothing.
    outcome = launch_target(item);
    ASSERT_TRUE(outcome && outcome->process_id);
    ProcessReaper second(*outcome->process_id);

    // A shortcut hands over its arguments and folder.
    const auto link = temp / "fixture.lnk";
    const auto report = temp / "linked.txt";
    write_link(link, shell_fixture_path().wstring(),
               L"--limit-ms 20000 --report \"" + report.wstring() + L"\"", temp.path().wstring(),
               SW_SHOWNORMAL, 0);
    item.LaunchItem = utf8_from_path(link);
    outcome = launch_target(item);
    ASSERT_TRUE(outcome && outcome->process_id);
    ProcessReaper third(*outcome->process_id);
    const auto lines = read_report(report);
    ASSERT_EQ(lines.size(), 2u);
    // The arguments were written only into the link, so finding them here shows that they came
    // from it.
    EXPECT_NE(lines[0].find(L"--limit-ms 20000"), std::wstring::npos);
    EXPECT_TRUE(equals_ignore_ascii_case(utf16_to_utf8_lossy(from_wide(lines[1])),
                                         canonical_path_text(utf8_from_path(temp.path()))));
}

TEST_F(Launching, ShellViewRouteOpensThroughTheDesktop) {
    // The desktop's shell view starts the program itself; no process id comes back. Where the
    // system has no such view the error travels back instead.
    const auto report = temp / "viewed.txt";
    // Without a process id no reaper can be set up, so the fixture gets a much shorter limit than
    // in the tests above, 3000 instead of 20000.
    const auto result = shell_execute_as_explorer(
        fixture(), "--windows hidden --limit-ms 3000 --report \"" + utf8_from_path(report) + "\"",
        utf8_from_path(temp.path()), "open", SW_SHOWNORMAL);
    // Both outcomes are accepted, but neither on its word alone: success needs a complete report
    // from the fixture, and an error must carry a failing HRESULT.
    if (result) {
        EXPECT_EQ(read_report(report).size(), 2u);
    } else {
        EXPECT_TRUE(hresult_failed(result.error().hresult()));
    }
}

TEST_F(Launching, WallpaperEngineControlNeedsAFolder) {
    // A bare file name has no folder part, so the call is expected to fail even though the command
    // itself is a known one.
    EXPECT_FALSE(wallpaper_engine_control("wallpaper64.exe", "pause"));
}

}  // namespace
}  // namespace vellora::shell
