/*
 * Checks how a panel's background jobs share its slots and how their replies change the panel.
 * Opening a job yields a sender; the test plays the worker by calling send on it, then polls the
 * slot or calls the take or apply function for that reply. The action slot matters beyond its own
 * jobs: while it is busy, some starters are refused, device and lamp replies are dropped and the
 * periodic refresh starts nothing. Time comes from a clock the tests advance by hand, so limits
 * are checked to the millisecond.
 */
#include "quick_controls/panel_jobs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace vellora::quick_controls {
namespace {

using namespace std::chrono_literals;

// The clock's reading at this call starts the refresh cadence: the first periodic refresh falls
// due 1500 ms later. Everything but page and host is left at defaults, so a test sets the fields
// it depends on itself.
QuickControlsPanel panel_at(const ManualClock& clock, QuickPage page,
                            PanelHost host = panel_host::Popup{}) {
    return new_quick_controls_panel(page, appearance::Preferences{}, appearance::Controls{}, host,
                                    PixelPoint{}, PixelRect{}, DeviceStatus{}, clock.now());
}

TEST(PanelJobs, BusyActionSlotRefusesOrReplaces) {
    struct Case {
        JobStarter starter;
        // Written out in the table instead of being read from starter_rule, so both the rule and
        // the behaviour of open_action_job are checked against it.
        WhenBusy when_busy;
    };
    const std::vector<Case> cases = {
        {JobStarter::page_refresh, WhenBusy::refuse},
        {JobStarter::device_action, WhenBusy::refuse},
        {JobStarter::radio_toggle, WhenBusy::refuse},
        {JobStarter::apply_recipe, WhenBusy::refuse},
        {JobStarter::lamp_power, WhenBusy::refuse},
        {JobStarter::lamp_list_refresh, WhenBusy::refuse},
        {JobStarter::mute_toggle, WhenBusy::replace},
        {JobStarter::night_light_toggle, WhenBusy::replace},
        {JobStarter::seat_sensing, WhenBusy::replace},
        {JobStarter::lamp_refresh, WhenBusy::replace},
    };
    const ManualClock clock;
    for (const Case& c : cases) {
        const int id = static_cast<int>(c.starter);
        EXPECT_EQ(starter_rule(c.starter), (StarterRule{PanelSlot::action, c.when_busy})) << id;

        // A new panel for each row keeps one row's job out of the next. The occupant is the same
        // device_action job each time, so the outcome depends on the newcomer alone.
        QuickControlsPanel panel = panel_at(clock, QuickPage::Overview);
        auto first = open_action_job(panel, JobStarter::device_action);
        ASSERT_TRUE(first) << id;
        auto second = open_action_job(panel, c.starter);
        if (c.when_busy == WhenBusy::refuse) {
            EXPECT_FALSE(second) << id;
            // The running job is still heard.
            EXPECT_TRUE(first->send(action_result::NightLight{kStateOn, true})) << id;
            // Polling takes the reply out of the slot, which the busy check after both branches
            // relies on.
            ActionResult reply;
            EXPECT_EQ(panel.action.poll(reply), JobPoll::Ready) << id;
        } else {
            ASSERT_TRUE(second) << id;
            // The replaced worker's reply goes nowhere; the new one is heard.
            EXPECT_FALSE(first->send(action_result::NightLight{kStateOn, true})) << id;
            // The two workers send opposite states, so reading kStateOff below proves the reply
            // came from the second one.
            EXPECT_TRUE(second->send(action_result::NightLight{kStateOff, true})) << id;
            ActionResult reply;
            ASSERT_EQ(panel.action.poll(reply), JobPoll::Ready) << id;
            EXPECT_EQ(std::get<action_result::NightLight>(reply).state, kStateOff) << id;
        }
        EXPECT_FALSE(panel.action.busy()) << id;
        // A free slot takes every starter.
        EXPECT_TRUE(open_action_job(panel, c.starter)) << id;
    }
}

TEST(PanelJobs, OtherSlotsAreNotOpenedAsActions) {
    const ManualClock clock;
    QuickControlsPanel panel = panel_at(clock, QuickPage::Lighting);
    EXPECT_EQ(starter_rule(JobStarter::lamp_read),
              (StarterRule{PanelSlot::lamp_read, WhenBusy::refuse}));
    EXPECT_EQ(starter_rule(JobStarter::device_refresh).slot, PanelSlot::device_refresh);
    // The action slot is free here, so these refusals come from the starter's rule naming another
    // slot, not from a running job.
    EXPECT_FALSE(open_action_job(panel, JobStarter::lamp_read));
    EXPECT_FALSE(open_action_job(panel, JobStarter::device_refresh));
    EXPECT_FALSE(panel.action.busy());

    // Jobs outside the action slot are opened on their own slot, with the rule supplying only the
    // busy policy. The second attempt fails because this sender is still alive and the policy is
    // refuse.
    auto read = open_job(panel.lamp_read, starter_rule(JobStarter::lamp_read).when_busy);
    ASSERT_TRUE(read);
    EXPECT_FALSE(open_job(panel.lamp_read, starter_rule(JobStarter::lamp_read).when_busy));
}

TEST(PanelJobs, MuteClickedTwiceAppliesOnlyTheSecondReply) {
    const ManualClock clock;
    QuickControlsPanel panel = panel_at(clock, QuickPage::Overview);
    // An unknown mute state makes apply_mute_reply take the volume from the reply. With a known
    // state the panel would keep its own volume and the 0.25 check below would not tell which
    // reply was applied.
    panel.devices.muted = kStateUnknown;
    auto first = open_action_job(panel, JobStarter::mute_toggle);
    auto second = open_action_job(panel, JobStarter::mute_toggle);
    ASSERT_TRUE(first && second);
    // The first worker finishes last, but its channel is already gone.
    ASSERT_TRUE(second->send(action_result::Mute{0.25F, kStateOff}));
    EXPECT_FALSE(first->send(action_result::Mute{0.75F, kStateOn}));
    ActionResult reply;
    ASSERT_EQ(panel.action.poll(reply), JobPoll::Ready);
    apply_mute_reply(panel, std::get<action_result::Mute>(reply));
    EXPECT_EQ(panel.devices.muted, kStateOff);
    EXPECT_FLOAT_EQ(panel.devices.volume, 0.25F);
    // Applying a mute reply marks the volume as touched, so a device refresh already under way
    // will not overwrite it with an older reading.
    EXPECT_TRUE(panel.volume_touched);
}

// The mute state is taken from the reply in every row, but its volume only if the panel's or the
// reply's state is unknown. For off to on, 0.4 stays although the reply says 0.9; for unknown to
// on, 0.9 is taken.
TEST(PanelJobs, MuteReplyKeepsThePanelsVolumeWhenBothStatesAreKnown) {
    struct Case {
        std::uint8_t panel_muted;
        std::uint8_t reply_muted;
        float volume;
    };
    const std::vector<Case> cases = {
        {kStateOff, kStateOn, 0.4F},  // both known: the panel's own value stays
        {kStateUnknown, kStateOn, 0.9F},
        {kStateOn, kStateUnknown, 0.9F},
    };
    const ManualClock clock;
    for (const Case& c : cases) {
        QuickControlsPanel panel = panel_at(clock, QuickPage::Overview);
        panel.devices.muted = c.panel_muted;
        panel.devices.volume = 0.4F;
        apply_mute_reply(panel, {0.9F, c.reply_muted});
        EXPECT_EQ(panel.devices.muted, c.reply_muted);
        // The cast makes a failure print a number, since a std::uint8_t would be streamed as a
        // character.
        EXPECT_FLOAT_EQ(panel.devices.volume, c.volume) << int{c.panel_muted};
    }
}

TEST(PanelJobs, NightLightReplySetsTheStatus) {
    const ManualClock clock;
    QuickControlsPanel panel = panel_at(clock, QuickPage::Overview);
    panel.status = "正在处理…";
    // A failed switch still stores the state it reports; only the status text tells failure from
    // success, which clears the text.
    apply_night_light_reply(panel, {kStateOff, false});
    EXPECT_EQ(panel.devices.night_light, kStateOff);
    EXPECT_EQ(panel.status, "无法切换夜间模式。");
    apply_night_light_reply(panel, {kStateOn, true});
    EXPECT_EQ(panel.devices.night_light, kStateOn);
    EXPECT_EQ(panel.status, std::nullopt);
}

// The volume of 0.8 and the muted state differ from the 0.3 and unmuted the test gives its panel,
// so each check can tell a taken value from a kept one.
DeviceStatus refreshed_status() {
    DeviceStatus d;
    d.wifi_name = "home";
    d.volume = 0.8F;
    d.muted = kStateOn;
    d.wifi_radio = kStateOn;
    d.bluetooth_radio = kStateOff;
    d.refreshed = 1;
    d.night_light = kStateOn;
    return d;
}

TEST(PanelJobs, DeviceRefreshReplyRules) {
    struct Case {
        std::string name;
        bool action_busy;
        bool volume_touched;
        bool volume_held;
        // Covers the return value and the readings other than volume and mute; volume_taken covers
        // those two, which are kept or replaced together.
        bool taken;
        bool volume_taken;
    };
    const std::vector<Case> cases = {
        {"free", false, false, false, true, true},
        {"an action runs: dropped", true, false, false, false, false},
        {"volume touched since the refresh began", false, true, false, true, false},
        {"volume dragged", false, false, true, true, false},
    };
    const ManualClock clock;
    for (const Case& c : cases) {
        QuickControlsPanel panel = panel_at(clock, QuickPage::Overview);
        panel.devices.volume = 0.3F;
        panel.devices.muted = kStateOff;
        panel.volume_touched = c.volume_touched;
        panel.endpoint_volume_held = c.volume_held;
        // Declared outside the if so the sender lives through the whole row. Destroyed at the end
        // of that block, it would count as a worker that ended without a reply.
        std::optional<Sender<ActionResult>> action;
        if (c.action_busy) {
            action = open_action_job(panel, JobStarter::device_action);
        }
        auto refresh = open_job(panel.device_refresh, WhenBusy::replace);
        ASSERT_TRUE(refresh);
        // False means either no reply yet or a reply dropped; the slot's busy state tells them
        // apart, staying true here and turning false after the drop.
        EXPECT_FALSE(take_device_refresh(panel)) << c.name;  // nothing arrived yet
        EXPECT_TRUE(panel.device_refresh.busy()) << c.name;
        ASSERT_TRUE(refresh->send(refreshed_status())) << c.name;
        EXPECT_EQ(take_device_refresh(panel), c.taken) << c.name;
        EXPECT_FALSE(panel.device_refresh.busy()) << c.name;  // emptied either way
        // In the dragged row the network name becomes "home" and the night light turns on, while
        // volume stays 0.3 and mute stays off. In the busy row nothing is copied.
        EXPECT_EQ(panel.devices.wifi_name == std::optional<std::string>("home"), c.taken) << c.name;
        EXPECT_EQ(panel.devices.night_light == kStateOn, c.taken) << c.name;
        EXPECT_EQ(panel.devices.volume == 0.8F, c.volume_taken) << c.name;
        EXPECT_EQ(panel.devices.muted == kStateOn, c.volume_taken) << c.name;
    }
}

TEST(PanelJobs, WorkerThatEndsWithoutReplyFreesItsSlot) {
    const ManualClock clock;
    QuickControlsPanel panel = panel_at(clock, QuickPage::Overview);
    panel.status = "正在处理…";
    {
        // Leaving this scope destroys the sender without a send, which is how the slot learns that
        // its worker has ended.
        auto gone = open_action_job(panel, JobStarter::device_action);
        ASSERT_TRUE(gone);
    }
    ActionResult reply;
    EXPECT_EQ(panel.action.poll(reply), JobPoll::Failed);
    EXPECT_FALSE(panel.action.busy());
    EXPECT_EQ(panel.status, "正在处理…");  // stays until the next status
    { auto refresh = open_job(panel.device_refresh, WhenBusy::replace); }
    // A refresh that ended without a reply also returns false, but unlike one still pending it
    // leaves the slot free.
    EXPECT_FALSE(take_device_refresh(panel));
    EXPECT_FALSE(panel.device_refresh.busy());
}

TEST(PanelJobs, LampReadIsDroppedWhileAnActionRuns) {
    const ManualClock clock;
    QuickControlsPanel panel = panel_at(clock, QuickPage::Lighting);
    lighting::LampState lamp;
    lamp.device.id = "7";

    // The read is opened before the action, which shows that what counts is whether an action runs
    // when the reply is taken, not when the read began.
    auto read = open_job(panel.lamp_read, WhenBusy::refuse);
    auto action = open_action_job(panel, JobStarter::lamp_refresh);
    ASSERT_TRUE(read && action);
    ASSERT_TRUE(read->send(lamp));
    EXPECT_FALSE(take_lamp_read_reply(panel));
    EXPECT_FALSE(panel.lamp_read.busy());

    ActionResult done;
    ASSERT_TRUE(action->send(action_result::NightLight{}));
    // Polling the finished action frees its slot; without this the second lamp reply would be
    // dropped like the first.
    ASSERT_EQ(panel.action.poll(done), JobPoll::Ready);
    read = open_job(panel.lamp_read, WhenBusy::refuse);
    ASSERT_TRUE(read->send(lamp));
    const auto taken = take_lamp_read_reply(panel);
    // There are two layers: the outer optional says a reply was taken, the inner result says
    // whether the lamp could be read.
    ASSERT_TRUE(taken && taken->ok());
    EXPECT_EQ((*taken)->device.id, "7");
}

TEST(PanelJobs, PeriodicRefreshEveryOneAndAHalfSeconds) {
    ManualClock clock;
    QuickControlsPanel panel = panel_at(clock, QuickPage::Overview);
    // Set beforehand to show that starting a device refresh clears it, so only changes made after
    // that start count against the reply.
    panel.volume_touched = true;

    clock.advance(1499ms);
    EXPECT_EQ(periodic_refresh(panel, clock.now(), 0), PeriodicRefresh{});
    EXPECT_TRUE(panel.volume_touched);

    clock.advance(1ms);
    // The flags stand for device refresh, page refresh and lamp read, in that order. At 1499 ms
    // none is set; at exactly 1500 ms the refresh is due.
    EXPECT_EQ(periodic_refresh(panel, clock.now(), 0), (PeriodicRefresh{true, true, false}));
    EXPECT_FALSE(panel.volume_touched);
    EXPECT_EQ(panel.next_refresh, clock.now() + 1500ms);

    // A running device refresh is not started again; the page refresh still runs.
    auto refresh = open_job(panel.device_refresh, WhenBusy::replace);
    panel.volume_touched = true;
    clock.advance(1600ms);
    EXPECT_EQ(periodic_refresh(panel, clock.now(), 0), (PeriodicRefresh{false, true, false}));
    // No new device refresh began, so the mark stays for the one still running, whose volume
    // reading may be out of date.
    EXPECT_TRUE(panel.volume_touched);
    // The refresh was due at 3000 ms but reached at 3100 ms, so the next is due at 4600 ms, not
    // 4500 ms.
    EXPECT_EQ(panel.next_refresh, clock.now() + 1500ms);  // counted from when it was reached

    // While an action runs nothing starts, but the cadence moves on.
    auto action = open_action_job(panel, JobStarter::device_action);
    clock.advance(1500ms);
    EXPECT_EQ(periodic_refresh(panel, clock.now(), 0), PeriodicRefresh{});
    EXPECT_EQ(panel.next_refresh, clock.now() + 1500ms);
}

TEST(PanelJobs, PeriodicRefreshByPageAndForm) {
    struct Case {
        std::string name;
        QuickPage page;
        bool hosted;
        std::size_t lamps;
        // On the lighting page the lamp read is planned for one lamp in the popup and for none in
        // the hosted form, but not for two.
        PeriodicRefresh plan;
    };
    const std::vector<Case> cases = {
        {"wifi list", QuickPage::Wifi, false, 0, {true, false, false}},
        {"lighting, one lamp", QuickPage::Lighting, false, 1, {true, false, true}},
        {"lighting, two lamps", QuickPage::Lighting, false, 2, {true, false, false}},
        {"hosted lighting reads no devices", QuickPage::Lighting, true, 0, {false, false, true}},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        QuickControlsPanel panel =
            panel_at(clock, c.page,
                     c.hosted ? PanelHost{panel_host::Hosted{}} : PanelHost{panel_host::Popup{}});
        // Two seconds is past the 1500 ms interval, so a false flag comes from the page, form or
        // lamp count and not from the time.
        clock.advance(2s);
        EXPECT_EQ(periodic_refresh(panel, clock.now(), c.lamps), c.plan) << c.name;
    }
}

TEST(PanelJobs, LampReadBackWaitsForItsInstantAndAFreeSlot) {
    ManualClock clock;
    QuickControlsPanel panel = panel_at(clock, QuickPage::Overview);
    EXPECT_FALSE(lamp_read_back_due(panel, clock.now()));
    panel.lamp_read_back = clock.now() + 600ms;
    clock.advance(599ms);
    EXPECT_FALSE(lamp_read_back_due(panel, clock.now()));
    clock.advance(1ms);
    auto action = open_action_job(panel, JobStarter::lamp_power);
    // The 600 ms have passed, but the busy action slot holds the read back. The instant is kept,
    // so a later call can still report it.
    EXPECT_FALSE(lamp_read_back_due(panel, clock.now()));
    EXPECT_TRUE(panel.lamp_read_back);
    panel.action.cancel();
    EXPECT_TRUE(lamp_read_back_due(panel, clock.now()));
    // Reporting the read as due also clears its instant, so one request gives a single true and
    // the next call returns false.
    EXPECT_FALSE(panel.lamp_read_back);
    EXPECT_FALSE(lamp_read_back_due(panel, clock.now()));
}

}  // namespace
}  // namespace vellora::quick_controls
