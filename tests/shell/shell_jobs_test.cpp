/*
 * Checks the texts that name shell jobs, the table that runs one job per key, and the cell that
 * keeps a launch's start time. A job body gets a Sender and runs apart from the test's thread; its
 * reply stays in the table, and its key stays taken, until drain() hands the result out. Deadlines
 * are measured on a ManualClock, so time passes only when a test advances it. Promises and futures
 * hold a body back until the test lets it go on.
 */
#include "shell/shell_jobs.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <system_error>
#include <thread>

#include "testing/eventually.hpp"

namespace vellora::shell {
namespace {

using namespace std::chrono_literals;

TEST(ShellJobs, KeyTexts) {
    EXPECT_EQ(app_job_key("C:\\a.exe"), "app:C:\\a.exe");
    // Newlines part the verb, file and arguments, and they stay when a part is empty: verb "" and
    // arguments "" around "f" give "shell:\nf\n".
    EXPECT_EQ(shell_execute_job_key("runas", "C:\\a.exe", "-x"), "shell:runas\nC:\\a.exe\n-x");
    EXPECT_EQ(shell_execute_job_key("", "f", ""), "shell:\nf\n");
    EXPECT_EQ(open_location_job_key("C:\\d\\f.txt"), "location:C:\\d\\f.txt");
    EXPECT_EQ(jump_item_job_key("f", "a", "w"), "jump:f\na\nw");
    EXPECT_EQ(tray_click_job_key("QQ"), "tray:QQ");
    EXPECT_EQ(tray_left_job_key("QQ"), "tray:left:QQ");
    EXPECT_EQ(tray_right_job_key("QQ"), "tray:right:QQ");
    EXPECT_EQ(tray_native_job_key(), "tray:native");
    // Different verbs or arguments are different jobs.
    EXPECT_NE(shell_execute_job_key("open", "f", ""), shell_execute_job_key("runas", "f", ""));
}

// Runs job bodies on real threads but lets the test release them.
class GatedJobs : public ::testing::Test {
  protected:
    // Adds up results over several polls, because drain() hands out each finished job only once.
    // The result may hold fewer than count jobs if the waiting gives up, or more if one drain
    // brings several, so callers assert the size before they index.
    std::vector<ShellJobTable::Finished> drain_until(ShellJobTable& table, std::size_t count) {
        std::vector<ShellJobTable::Finished> all;
        vellora::testing::eventually(
            [&] {
                for (auto& f : table.drain()) {
                    all.push_back(std::move(f));
                }
                return all.size() >= count;
            },
            1ms);
        return all;
    }
    ManualClock clock;
};

TEST_F(GatedJobs, DuplicateKeyRefusedUntilDrained) {
    ShellJobTable table(clock);
    std::promise<void> release;
    // A shared_future can be copied, which a body passed to start() twice needs; each copy of the
    // body waits on the same release.
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> runs{0};
    auto body = [&, gate](Sender<ShellJobReply> reply) {
        ++runs;
        gate.wait();
        reply.send(ShellJobReply::success(std::string("C:\\a.exe"), 42u));
    };
    EXPECT_TRUE(table.start("app:a", body));
    EXPECT_TRUE(table.start("app:a", body));  // dropped, still "true"
    const Error refused(kEFail, "窗口未能切换到前台");
    EXPECT_TRUE(table.start(
        "app:b", [&](Sender<ShellJobReply> r) { r.send(ShellJobReply::failed(refused)); }));
    // Counts jobs not yet drained: "app:b" may have replied by now, but it keeps its place until
    // drain() takes it out.
    EXPECT_EQ(table.size(), 2u);

    // "app:a" is still blocked on the gate, so the one result that can arrive here is "app:b".
    auto finished = drain_until(table, 1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].key, "app:b");
    EXPECT_FALSE(finished[0].reply.done());
    EXPECT_EQ(finished[0].reply.error, refused);
    // An error that carries a message shows it in place of the caller's fallback text.
    EXPECT_EQ(finished[0].reply.notice_text("无法打开应用"), "窗口未能切换到前台");
    EXPECT_TRUE(table.outstanding("app:a"));

    release.set_value();
    finished = drain_until(table, 1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].key, "app:a");
    EXPECT_EQ(finished[0].reply, ShellJobReply::success(std::string("C:\\a.exe"), 42u));
    // One run for two start() calls proves that the second body was dropped and not queued.
    EXPECT_EQ(runs.load(), 1);
    EXPECT_FALSE(table.outstanding("app:a"));

    // After the drain the same key starts a new job.
    EXPECT_TRUE(
        table.start("app:a", [](Sender<ShellJobReply> r) { r.send(ShellJobReply::success()); }));
    EXPECT_EQ(drain_until(table, 1).size(), 1u);
}

TEST_F(GatedJobs, JobEndingWithoutReplyIsFailed) {
    ShellJobTable table(clock);
    // The body returns without using its Sender. The table must still report an end, or the key
    // would stay taken until the deadline.
    EXPECT_TRUE(table.start("jump:x", [](Sender<ShellJobReply>) {}));
    const auto finished = drain_until(table, 1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0].reply.done());
    // The flag tells a job that ended silently (kEAbort) from one that ran past its deadline.
    EXPECT_FALSE(finished[0].timed_out);
    EXPECT_EQ(finished[0].reply.error, Error(kEAbort));
    EXPECT_EQ(finished[0].reply.notice_text("无法打开应用"), "无法打开应用");
}

TEST_F(GatedJobs, DeadlineFreesKeyAndDropsLateReply) {
    ShellJobTable table(clock, 30s);
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    // Carries the result of the late send() from the hung job's thread back to the test.
    std::promise<bool> late_send;
    EXPECT_TRUE(table.start("app:hang", [&, gate](Sender<ShellJobReply> reply) {
        gate.wait();
        late_send.set_value(reply.send(ShellJobReply::success()));
    }));
    // 29 s is below the 30 s limit, so nothing comes out; one more second reaches exactly 30 s,
    // which already counts as expired.
    clock.advance(29s);
    EXPECT_TRUE(table.drain().empty());
    clock.advance(1s);
    // One drain without polling is enough: expiry depends on the manual clock, not on the progress
    // of the blocked thread.
    const auto finished = table.drain();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].timed_out);
    EXPECT_FALSE(finished[0].reply.done());
    EXPECT_EQ(finished[0].reply.error, Error(static_cast<HResult>(0x800705B4u)));  // timeout
    EXPECT_EQ(finished[0].reply.notice_text("无法打开应用"), "无法打开应用");
    EXPECT_FALSE(table.outstanding("app:hang"));

    // The key is usable again while the hung job still runs.
    std::atomic<bool> second_ran{false};
    EXPECT_TRUE(table.start("app:hang", [&](Sender<ShellJobReply> r) {
        second_ran = true;
        r.send(ShellJobReply::success(std::nullopt, 7u));
    }));
    // Released only after the second start, so the old and the new job overlap under one key.
    // Process id 7 shows that the reply drained below is the new job's.
    release.set_value();
    auto late = late_send.get_future();
    EXPECT_FALSE(late.get());  // the old receiver is gone: the late reply is dropped
    const auto second = drain_until(table, 1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].reply.process_id, 7u);
    EXPECT_TRUE(second_ran);
}

TEST(ShellJobs, ThreadCreationFailureRecordsNothing) {
    // A spawner that says no, and one that throws as std::thread does: both are a refused
    // start the caller can report, and the key stays free for the next try.
    const JobSpawner refusing[] = {
        [](std::function<void()>) { return false; },
        [](std::function<void()>) -> bool {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        },
    };
    for (const JobSpawner& spawner : refusing) {
        // A new table for each spawner, so a key left behind by one refusal could not hide in the
        // next round.
        ManualClock clock;
        ShellJobTable table(clock, 30s, spawner);
        bool ran = false;
        EXPECT_FALSE(table.start("tray:native", [&](Sender<ShellJobReply>) { ran = true; }));
        EXPECT_FALSE(table.outstanding("tray:native"));
        // The body must not run on the calling thread as a substitute for the refused one.
        EXPECT_FALSE(ran);
        EXPECT_TRUE(table.drain().empty());
    }
}

TEST(ShellJobs, LaunchStartCellFirstSetterWins) {
    LaunchStartCell cell;
    EXPECT_FALSE(cell.get());
    const Instant a = Instant{} + 5s;
    EXPECT_TRUE(cell.set(a));
    // The refused time is a + 1s; the cell must still hold a, 5 s after the zero instant.
    EXPECT_FALSE(cell.set(a + 1s));
    EXPECT_EQ(cell.get(), a);
}

}  // namespace
}  // namespace vellora::shell
