#include "base/channel.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace vellora {
namespace {

TEST(Channel, DeliversInOrderAndReportsDisconnect) {
    auto [tx, rx] = make_channel<int>(4);
    EXPECT_TRUE(tx.try_send(1));
    EXPECT_TRUE(tx.try_send(2));
    int v = 0;
    EXPECT_EQ(rx.try_recv(v), RecvStatus::Value);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(rx.try_recv(v), RecvStatus::Value);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(rx.try_recv(v), RecvStatus::Empty);
    tx.reset();
    EXPECT_EQ(rx.try_recv(v), RecvStatus::Disconnected);
}

TEST(Channel, CapacityBoundsTrySendAndReceiverLossStopsSenders) {
    auto [tx, rx] = make_channel<int>(1);
    EXPECT_TRUE(tx.try_send(1));
    EXPECT_FALSE(tx.try_send(2));
    rx.reset();
    EXPECT_FALSE(tx.receiver_alive());
    EXPECT_FALSE(tx.send(3));  // must not block on a full channel nobody reads
}

TEST(Channel, BlockingSendWakesWhenReceiverDrains) {
    auto [tx, rx] = make_channel<int>(1);
    ASSERT_TRUE(tx.try_send(1));
    std::thread worker([sender = std::move(tx)]() mutable { EXPECT_TRUE(sender.send(2)); });
    int v = 0;
    EXPECT_EQ(rx.recv(v), RecvStatus::Value);
    EXPECT_EQ(rx.recv(v), RecvStatus::Value);
    EXPECT_EQ(v, 2);
    worker.join();
    EXPECT_EQ(rx.recv(v), RecvStatus::Disconnected);
}

TEST(JobSlot, ReadyFailedAndCancelled) {
    JobSlot<int> slot;
    int v = 0;
    EXPECT_EQ(slot.poll(v), JobPoll::Idle);
    {
        auto tx = slot.start();
        EXPECT_EQ(slot.poll(v), JobPoll::Pending);
        tx.send(42);
    }
    EXPECT_EQ(slot.poll(v), JobPoll::Ready);
    EXPECT_EQ(v, 42);
    EXPECT_FALSE(slot.busy());

    { auto dropped = slot.start(); }  // worker ended without replying
    EXPECT_EQ(slot.poll(v), JobPoll::Failed);

    auto late = slot.start();
    slot.cancel();
    EXPECT_FALSE(late.send(1));
    EXPECT_EQ(slot.poll(v), JobPoll::Idle);
}

}  // namespace
}  // namespace vellora
