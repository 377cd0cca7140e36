#include "dock/notification_reader_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/com_win.hpp"

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;

// Where the notification listener does not exist (Wine, older systems) a read answers with no
// status and no list, on the calling thread and on the bell worker alike.
TEST(NotificationReader, WithoutAListenerTheReadKnowsNothing) {
    {
        const RoInitScope apartment(false);
        ASSERT_TRUE(apartment.ok());
        const NotificationSnapshot snapshot = read_windows_notifications();
        if (snapshot.status_known) {
            GTEST_SKIP() << "this system has a notification listener";
        }
        EXPECT_FALSE(snapshot.listed);
        EXPECT_TRUE(snapshot.list().empty());
    }

    JobSlot<NotificationSnapshot> slot;
    ASSERT_TRUE(spawn_bell_worker(slot));
    EXPECT_TRUE(slot.busy());
    NotificationSnapshot read;
    JobPoll poll = JobPoll::Pending;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while ((poll = slot.poll(read)) == JobPoll::Pending && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(poll, JobPoll::Ready);
    EXPECT_FALSE(read.status_known);
    EXPECT_FALSE(read.listed);
    EXPECT_FALSE(slot.busy());
}

}  // namespace
}  // namespace vellora::dock
