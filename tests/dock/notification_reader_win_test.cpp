#include "dock/notification_reader_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dock/chat_notices.hpp"

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;

// Where the notification listener does not exist (Wine, older systems) the bell's read answers
// with no access status and no list, and the dock's view of it knows nothing either.
TEST(NotificationReader, WithoutAListenerTheReadKnowsNothing) {
    JobSlot<status_panels::NotificationSnapshot> slot;
    ASSERT_TRUE(spawn_bell_worker(slot));
    EXPECT_TRUE(slot.busy());
    status_panels::NotificationSnapshot read;
    JobPoll poll = JobPoll::Pending;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while ((poll = slot.poll(read)) == JobPoll::Pending && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(poll, JobPoll::Ready);
    EXPECT_FALSE(slot.busy());
    if (read.access) {
        GTEST_SKIP() << "this system has a notification listener";
    }
    EXPECT_TRUE(read.read);
    EXPECT_FALSE(read.listed);
    EXPECT_TRUE(read.list().empty());
    const NotificationSnapshot dock = dock_notices_from(read);
    EXPECT_FALSE(dock.status_known);
    EXPECT_FALSE(dock.listed);
}

}  // namespace
}  // namespace vellora::dock
