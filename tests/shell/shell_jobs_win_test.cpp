/*
 * Runs the Windows job starters and the job table with real threads, processes and windows. Each
 * test starts jobs under a key, gathers the replies by draining the table, and checks the outcome
 * both in the reply and, for a launched app, in the running process. The launch test needs a
 * session without a desktop shell, since a fixture process takes that part. The hung-job test
 * mixes a real blocked thread with a manual clock, so no real 30 s wait is needed.
 */
#include <gtest/gtest.h>
#include <shlobj.h>

#include <chrono>
#include <thread>

#include "base/com_win.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "shell/fixture_process_win.hpp"
#include "shell/launch_win.hpp"
#include "shell/process_info_win.hpp"
#include "shell/shell_job_starters_win.hpp"
#include "shell/window_enum_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::shell {
namespace {

using namespace std::chrono_literals;
using testing::FixtureProcess;
using testing::ProcessReaper;

// Drains the table until `count` replies came, then keeps draining briefly to catch any second
// reply.
std::vector<ShellJobTable::Finished> collect(ShellJobTable& table, std::size_t count) {
    std::vector<ShellJobTable::Finished> all;
    vellora::testing::eventually([&] {
        for (auto& f : table.drain()) all.push_back(std::move(f));
        return all.size() >= count;
    });
    // 20 rounds of 10 ms add about 200 ms of listening. A job that replied twice would push the
    // size above count and fail the caller's size check.
    for (int i = 0; i < 20; ++i) {
        for (auto& f : table.drain()) all.push_back(std::move(f));
        std::this_thread::sleep_for(10ms);
    }
    return all;
}

// Needs COM initialised on the calling thread. A failed ASSERT leaves only this function, not the
// test that called it.
void write_link(const std::filesystem::path& link, const std::wstring& target,
                const std::wstring& arguments) {
    ComPtr<IShellLinkW> sl;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, sl.put_void())));
    sl->SetPath(target.c_str());
    sl->SetArguments(arguments.c_str());
    // The shell link object holds its target and arguments in memory; the .lnk file is written
    // only through the same object's IPersistFile.
    auto file = sl.query<IPersistFile>(IID_IPersistFile);
    ASSERT_TRUE(file);
    ASSERT_TRUE(SUCCEEDED((*file)->Save(link.wstring().c_str(), TRUE)));
}

bool has_window(std::uint32_t pid) {
    for (const WindowEntry& e : enumerate_app_windows(false, true)) {
        if (e.process_id == pid) return true;
    }
    return false;
}

TEST(ShellJobsWin, AppJobLaunchesThenActivates) {
    // Declared first so that COM is ready for write_link and stays initialised until everything
    // declared later is destroyed.
    CoInitScope com(COINIT_APARTMENTTHREADED);
    // A session has one shell window; if a real shell holds it, the fixture started with --shell
    // cannot take that part.
    if (GetShellWindow() != nullptr) GTEST_SKIP() << "a desktop shell already runs";
    FixtureProcess shell(L"--title Shell --windows main --shell");
    ASSERT_TRUE(shell.started());
    // The app is a copy of the fixture, so the stand-in shell is not taken for it.
    testing::TempDir temp;
    const auto exe = temp / "jobbed_app.exe";
    std::filesystem::copy_file(testing::shell_fixture_path(), exe);
    const auto link = temp / "app.lnk";
    write_link(link, exe.wstring(), L"--title Jobbed --limit-ms 20000");

    appearance::App app;
    app.Id = "fixture-app";
    app.Name = "Jobbed";
    app.LaunchItem = utf8_from_path(link);
    app.ImagePath = utf8_from_path(exe);

    ShellJobTable table;
    // Shared ownership lets the cell live on in the job's thread, whichever of test and job ends
    // last.
    auto cell = std::make_shared<LaunchStartCell>();
    const std::string key = app_job_key(app.Id);
    ASSERT_TRUE(launch_item_shell_job(table, key, {app, cell, false, false}));
    EXPECT_TRUE(launch_item_shell_job(table, key, {app, cell, false, false}));  // still outstanding
    EXPECT_EQ(table.size(), 1u);

    auto finished = collect(table, 1);
    ASSERT_EQ(finished.size(), 1u);  // exactly one reply
    EXPECT_EQ(finished[0].key, key);
    ASSERT_TRUE(finished[0].reply.done());
    ASSERT_TRUE(finished[0].reply.process_id);
    // Made as soon as the process id is known, ahead of the later ASSERTs that could leave the
    // test early.
    ProcessReaper reaper(*finished[0].reply.process_id);
    EXPECT_TRUE(cell->get().has_value());
    // Asks the running process for its image instead of relying on the reply, which proves that
    // the link led to the copied program.
    const auto image = process_image_and_app_id(*finished[0].reply.process_id).image_path;
    ASSERT_TRUE(image);
    EXPECT_TRUE(ends_with_ignore_ascii_case(*image, "\\jobbed_app.exe"));
    EXPECT_TRUE(finished[0].reply.program_path);

    // The next start can only activate a window that exists, so the test waits until the launched
    // process shows one.
    ASSERT_TRUE(vellora::testing::eventually(
        [&] { return has_window(*finished[0].reply.process_id); }, 25ms));

    // Now running with a window: a second click activates it and starts nothing.
    auto second_cell = std::make_shared<LaunchStartCell>();
    ASSERT_TRUE(launch_item_shell_job(table, key, {app, second_cell, false, false}));
    finished = collect(table, 1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].reply.done());
    // Success without a process id, together with an empty start cell, is how an activation
    // differs from a launch.
    EXPECT_FALSE(finished[0].reply.process_id);
    EXPECT_FALSE(second_cell->get());
}

TEST(ShellJobsWin, SimpleJobsReplyOnce) {
    ShellJobTable table;
    // No such icon anywhere: the tray click fails, once.
    ASSERT_TRUE(start_tray_click_job(table, tray_click_job_key("Vellora no such icon"),
                                     "Vellora no such icon"));
    ASSERT_TRUE(start_tray_menu_job(table, tray_right_job_key("Vellora no such icon"),
                                    "Vellora no such icon"));
    // A quote would end the /select argument early: refused before explorer is asked.
    const std::string quoted = "C:\\a\" /e,\"C:\\b";
    ASSERT_TRUE(start_open_location_job(table, open_location_job_key(quoted), quoted));
    // The three jobs may finish in any order, so the checks below go by key and not by position.
    const auto finished = collect(table, 3);
    ASSERT_EQ(finished.size(), 3u);
    for (const auto& f : finished) {
        ASSERT_FALSE(f.reply.done()) << f.key;
        const HResult expected = f.key.starts_with("location:") ? kEInvalidArg : kEFail;
        EXPECT_EQ(f.reply.error->hresult(), expected) << f.key;
        // Neither failure has words for the user: the dock says its own.
        EXPECT_EQ(f.reply.notice_text("无法打开应用"), "无法打开应用") << f.key;
    }
    EXPECT_EQ(table.size(), 0u);
}

TEST(ShellJobsWin, DeadlineFreesTheKeyOfAHungJob) {
    ManualClock clock;
    ShellJobTable table(clock, 30s);
    // Both events are manual-reset and start unset: release holds the job's thread back, and done
    // reports that late_sent has been written.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Starts as true, so the final check passes only if the late send really returned false.
    bool late_sent = true;
    ASSERT_TRUE(table.start("app:hung", [&](Sender<ShellJobReply> reply) {
        // The 60 s cap lets the thread end even if the test stops before it sets the event.
        WaitForSingleObject(release, 60000);
        late_sent = reply.send(ShellJobReply::success());
        SetEvent(done);
    }));
    // 10 s of 30 s expires nothing; the further 20 s bring the total to exactly 30 s, the
    // deadline.
    clock.advance(10s);
    EXPECT_TRUE(table.drain().empty());
    clock.advance(20s);
    const auto expired = table.drain();
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_TRUE(expired[0].timed_out);
    // The key is free again while the first thread still hangs.
    ASSERT_TRUE(table.start("app:hung", [](Sender<ShellJobReply> reply) {
        reply.send(ShellJobReply::success(std::nullopt, 5u));
    }));
    const auto second = collect(table, 1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].reply.process_id, 5u);
    SetEvent(release);
    // Puts the other thread's write of late_sent before the read below; without the wait the two
    // would race.
    ASSERT_EQ(WaitForSingleObject(done, 60000), WAIT_OBJECT_0);
    EXPECT_FALSE(late_sent);  // dropped with the abandoned receiver
    // The late reply must not surface as a result of its own either.
    EXPECT_TRUE(table.drain().empty());
    CloseHandle(release);
    CloseHandle(done);
}

}  // namespace
}  // namespace vellora::shell
