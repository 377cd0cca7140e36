/*
 * Runs the lamp switch worker against a simulated cloud and checks both its reply and the power
 * the cloud ends up with. The worker is called directly on the test thread, while ClientHolder
 * locks the shared client from a second thread to act as a competing lamp operation. The worker
 * waits through the clock it is given, so the tests measure its waiting in simulated time and can
 * free the client at a chosen poll.
 */
#include "quick_controls/panel_lamp_workers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "lighting/texts.hpp"
#include "quick_controls/cloud_lamp_fixture.hpp"

namespace vellora::quick_controls {
namespace {

using namespace std::chrono_literals;

using LightingSwitch = testing::CloudLamp;

// Turns either outcome into text, so a test expecting an error shows "(lamp)" when the switch
// unexpectedly succeeded.
std::string text_of(const lighting::LampResult& result) {
    return result ? std::string("(lamp)") : result.error().message();
}

TEST_F(LightingSwitch, SetsTheRequestOrFlipsWhatTheLampReads) {
    struct Case {
        const char* what;
        bool cloud_on;
        std::uint8_t requested;
        bool values_taken;
        bool expected_on;
    };
    // The last two rows request the state the lamp already has: lit with kPowerOn must end dark. A
    // worker that followed the request instead of flipping would fail them.
    const Case cases[] = {
        {"off asked of a lit lamp", true, kPowerOff, true, false},
        {"on asked of a dark lamp", false, kPowerOn, true, true},
        // Values never taken: the lamp is read and flipped, whatever the request said.
        {"never read, lit", true, kPowerOn, false, false},
        {"never read, dark", false, kPowerOff, false, true},
    };
    for (const auto& c : cases) {
        // The cloud keeps its values from row to row, so each row first sets its own starting
        // power.
        cloud.values["1001"][{2, 1}] = json::Value::boolean(c.cloud_on);
        // Works on a copy, because clearing the fixture's own lamp would leave later rows without
        // values too.
        lighting::LampState sent = lamp;
        if (!c.values_taken) {
            sent.values.clear();
        }
        ManualClock clock;
        const auto reply = lighting_switch(client, sent, c.requested, clock);
        // The request is echoed unchanged even where the flip ends in the opposite state.
        EXPECT_EQ(reply.requested, c.requested) << c.what;
        ASSERT_TRUE(reply.lamp.ok()) << c.what << ": " << text_of(reply.lamp);
        EXPECT_EQ(lamp_power(*reply.lamp), c.expected_on ? kPowerOn : kPowerOff) << c.what;
        EXPECT_EQ(cloud_power(), json::Value::boolean(c.expected_on)) << c.what;
    }
}

TEST_F(LightingSwitch, FailsWithTheFixedTexts) {
    ManualClock clock;
    const auto no_client = lighting_switch(nullptr, lamp, kPowerOn, clock);
    EXPECT_EQ(no_client.requested, kPowerOn);
    EXPECT_EQ(text_of(no_client.lamp), lighting::kNoLightingFolderText);

    // A number stands where a boolean is expected, and the cleared values force a read, so the
    // worker finds no power state to flip.
    cloud.values["1001"][{2, 1}] = json::Value::number_u64(1);
    lighting::LampState unread = lamp;
    unread.values.clear();
    const auto no_power = lighting_switch(client, unread, kPowerOff, clock);
    EXPECT_EQ(text_of(no_power.lamp), kNoPowerValueText);
}

// The switch never opens a second client beside the shared one (two writers of "lan.dat",
// repeated request ids): while another lamp operation holds the client it waits a little, then
// tells the user the lamp is busy, having sent nothing.
// Another lamp operation: a thread that holds the client's lock until released.
class ClientHolder {
  public:
    explicit ClientHolder(std::mutex& client) {
        thread_ = std::thread([this, &client] {
            // The client is locked before locked_ is set, so the constructor returns only once it
            // is held. This needs its own thread: a std::mutex must not be tried again by the
            // thread that owns it.
            std::lock_guard held(client);
            std::unique_lock lock(mutex_);
            locked_ = true;
            changed_.notify_all();
            // Waiting gives up mutex_ but keeps the client locked. The predicate also covers a
            // release that came before the wait began.
            changed_.wait(lock, [this] { return released_; });
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return locked_; });
    }
    ClientHolder(const ClientHolder&) = delete;
    ClientHolder& operator=(const ClientHolder&) = delete;
    ~ClientHolder() { release(); }
    // Returns once the client is free.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        // After a join the thread is no longer joinable, so the destructor can call this again
        // after an explicit release. Destroying a joinable std::thread would end the program.
        if (thread_.joinable()) {
            thread_.join();
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool locked_ = false;
    bool released_ = false;
    std::thread thread_;
};

TEST_F(LightingSwitch, WaitsBrieflyForTheSharedClientThenReportsBusy) {
    ClientHolder holder(client->mutex);
    const std::size_t calls_before = cloud.calls.size();
    ManualClock clock;
    const Instant start = clock.now();
    const auto reply = lighting_switch(client, lamp, kPowerOff, clock);
    EXPECT_EQ(text_of(reply.lamp), kLampBusyText);
    EXPECT_EQ(reply.requested, kPowerOff);
    EXPECT_GE(clock.now() - start, kSharedClientWait);
    // The wait advances in whole polls and may overshoot the limit, so the upper bound leaves room
    // for less than two of them.
    EXPECT_LT(clock.now() - start, kSharedClientWait + 2 * kSharedClientPoll);
    EXPECT_EQ(cloud.calls.size(), calls_before);
    EXPECT_EQ(cloud_power(), json::Value::boolean(true));
}

// A clock on which the holder lets go of the client after a few polls.
class ReleasingClock final : public Clock {
  public:
    ReleasingClock(ClientHolder& holder, int polls) : holder_(holder), polls_(polls) {}
    Instant now() const override { return clock_.now(); }
    void sleep_for(Duration d) override {
        clock_.advance(d);
        // True on one call only, as the count then goes negative. Since release joins the holder's
        // thread, the client is already free when this sleep returns.
        if (--polls_ == 0) {
            holder_.release();
        }
    }

  private:
    ManualClock clock_;
    // Held by reference, so the holder must be declared before the clock and outlive it.
    ClientHolder& holder_;
    int polls_;
};

TEST_F(LightingSwitch, GoesAheadOnceTheClientIsFreedWithinTheWait) {
    ClientHolder holder(client->mutex);
    ReleasingClock clock(holder, 5);
    const Instant start = clock.now();
    const auto reply = lighting_switch(client, lamp, kPowerOff, clock);
    ASSERT_TRUE(reply.lamp.ok()) << text_of(reply.lamp);
    EXPECT_EQ(lamp_power(*reply.lamp), kPowerOff);
    // The fifth sleep frees the client and the next attempt succeeds, so exactly five polls pass;
    // the switch itself adds no simulated time.
    EXPECT_EQ(clock.now() - start, 5 * kSharedClientPoll);
    EXPECT_EQ(cloud_power(), json::Value::boolean(false));
}

}  // namespace
}  // namespace vellora::quick_controls
