/*
 * Drives a QuickControlsPanel by hand, with no worker threads and no real clock. The panel starts
 * its jobs through FakePort, which logs them and keeps the reply senders; the test sends a reply,
 * and the next tick_quick_controls_jobs takes it into the panel and may start a follow-up job.
 * Time moves when a test advances ManualClock, so delays and animation steps are exact. Some tests
 * skip the tick and call a single step directly, such as watch_lamp_controllers,
 * settle_hover_and_press, continue_drags or update_caret.
 */
#include "quick_controls/panel_tick.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/pixel_image.hpp"
#include "quick_controls/lighting_page.hpp"
#include "quick_controls/panel_jobs.hpp"

namespace vellora::quick_controls {
namespace {

using namespace std::chrono_literals;
using lighting::LampState;

// The properties entry declares that the switch can be read and written, while its state sits in
// values under the same key. Tests tell lamps apart by id, since the name is the same for each.
LampState lamp_with_power(std::string id, bool on) {
    LampState lamp;
    lamp.device.id = std::move(id);
    lamp.device.name = "台灯";
    lighting::Property power;
    power.name = "on";
    power.readable = true;
    power.writable = true;
    lamp.properties["on"] = power;
    lamp.values["on"] = json::Value::boolean(on);
    return lamp;
}

// Stores the name twice, as text and as raw SSID bytes. The length counts bytes, not characters:
// in UTF-8 a three-character Chinese name gives 9. The copy has no bound of its own, so the name
// must fit the bytes array.
quick_devices::WifiNetwork network(const std::string& ssid, bool connected) {
    quick_devices::WifiNetwork n;
    n.name = ssid;
    n.ssid.length = static_cast<std::uint32_t>(ssid.size());
    std::copy(ssid.begin(), ssid.end(), n.ssid.bytes.begin());
    n.connected = connected;
    return n;
}

// Records what the tick asked for; the senders are kept so a test answers as the worker would.
struct FakePort : PanelTickPort {
    // Jobs in the order they were started. A list job also carries its page number, so a test can
    // tell which page was reloaded.
    std::vector<std::string> calls;
    // List, lamp refresh, lamp power and lamp list jobs share this vector, so back() is the latest
    // of any of them. Keeping a sender alive also keeps its job open; a sender that is destroyed
    // reads as a worker that ended without a reply.
    std::vector<Sender<ActionResult>> action_senders;
    std::vector<Sender<DeviceStatus>> refresh_senders;
    std::vector<Sender<lighting::LampResult>> read_senders;
    std::vector<std::uint8_t> power_requests;
    bool account_saved = false;
    bool decodes = true;
    int relayouts = 0;
    int text_entry_ends = 0;

    void run_device_refresh(Sender<DeviceStatus> reply) override {
        calls.emplace_back("device_refresh");
        refresh_senders.push_back(std::move(reply));
    }
    void run_list_job(QuickPage page, Sender<ActionResult> reply) override {
        calls.push_back("list " + std::to_string(static_cast<int>(page)));
        action_senders.push_back(std::move(reply));
    }
    void run_lamp_read(LampJobArgument, Sender<lighting::LampResult> reply) override {
        calls.emplace_back("lamp_read");
        read_senders.push_back(std::move(reply));
    }
    void run_lamp_refresh(LampJobArgument, Sender<ActionResult> reply) override {
        calls.emplace_back("lamp_refresh");
        action_senders.push_back(std::move(reply));
    }
    void run_lamp_power(LampJobArgument, std::uint8_t requested,
                        Sender<ActionResult> reply) override {
        calls.emplace_back("lamp_power");
        power_requests.push_back(requested);
        action_senders.push_back(std::move(reply));
    }
    void run_lamp_list(std::shared_ptr<lighting::SharedLightingClient>,
                       std::optional<lighting::LampState>, Sender<ActionResult> reply) override {
        calls.emplace_back("lamp_list");
        action_senders.push_back(std::move(reply));
    }
    bool lighting_account_saved() override { return account_saved; }
    std::map<std::uint64_t, std::uint64_t> counters;  // by controller key
    std::uint64_t refresh_controller(lighting::LampController& controller, bool) override {
        // A key that a test did not set is created here with 0. Controllers start with a last seen
        // counter of 0 in these tests, so such a controller counts as unchanged.
        return counters[controller.key];
    }
    ControllerSource controller_source() override {
        // Hands out an empty reference for any device, so no tick in these tests gains a
        // controller through the port. Tests that need one put it into the panel themselves.
        return [](const lighting::Device&, const LampState*) { return LampControllerRef{}; };
    }
    void end_text_entry() override { ++text_entry_ends; }
    Result<void> relayout() override {
        ++relayouts;
        return {};
    }
    bool decode_qr_image(QrImage& image) override {
        if (decodes) {
            // One pixel is enough for the image to count as decoded. The QR bytes are not looked
            // at; the decodes flag alone decides the result.
            image.bitmap = graphics::make_pixel_image(1, 1, {graphics::PremultipliedBgra{}});
        }
        return decodes;
    }
};

struct PanelTickTest : ::testing::Test {
    ManualClock clock;
    FakePort port;
    // Must stay declared after clock, because its initialiser calls make, which reads the clock,
    // and members are built in declaration order.
    QuickControlsPanel panel = make(QuickPage::Overview);

    // The current clock time goes in as the panel's starting time, so the periodic refresh of a
    // panel made later in a test counts from that later moment.
    QuickControlsPanel make(QuickPage page) {
        return new_quick_controls_panel(page, appearance::Preferences{}, appearance::Controls{},
                                        panel_host::Popup{}, PixelPoint{}, PixelRect{},
                                        DeviceStatus{}, clock.now());
    }
    void show_lamp(const LampState& lamp) {
        panel.lighting.client = std::make_shared<lighting::SharedLightingClient>();
        panel.lighting.devices = {lamp.device};
        // The lamp goes in through the same function that takes a finished read, not by plain
        // assignment, so values_read is true afterwards. The controller test relies on that
        // starting value.
        take_lamp_read(panel.lighting, lamp, clock.now());
    }
    // Runs an action job whose worker answers `reply`, then one tick.
    TickEffect answer(ActionResult reply) {
        // The reply is sent before the tick, so it is already waiting when the tick polls the
        // slot. One tick then both applies it and starts whatever it leads to, which the caller
        // can see in port.calls.
        panel.action.start().send(std::move(reply));
        auto effect = tick_quick_controls_jobs(panel, port, clock.now());
        EXPECT_TRUE(effect.ok());
        return effect ? *effect : TickEffect{};
    }
};

// A failed outcome shows a general failure text in place of its own message, except for the failed
// Wi-Fi connect, which keeps its text and is also the one case without a reload. An outcome for
// another page reloads too, but must not touch the status.
TEST_F(PanelTickTest, OutcomesShowTheirTextAndReloadOnlyWhenTheListIsStale) {
    struct Case {
        QuickPage shown;
        action_result::Outcome reply;
        std::optional<std::string> status;
        // True when the tick started any job at all: a list job on most pages, a device refresh on
        // the Overview.
        bool reloaded;
    };
    const std::vector<Case> cases = {
        {QuickPage::Audio, {QuickPage::Audio, true, "已切换声音输出。"}, "已切换声音输出。", true},
        {QuickPage::Wifi, {QuickPage::Wifi, true, "已连接。"}, "已连接。", true},
        // A failed connect keeps the list and the password row for another try.
        {QuickPage::Wifi,
         {QuickPage::Wifi, false, "连接未完成，请检查密码和网络信号后重试。"},
         "连接未完成，请检查密码和网络信号后重试。",
         false},
        {QuickPage::Bluetooth,
         {QuickPage::Bluetooth, false, "x"},
         "操作未完成，请检查设备状态。",
         true},
        // A radio switch that failed never reads as done, on any page.
        {QuickPage::Overview,
         {QuickPage::Overview, false, "已更新开关。"},
         "操作未完成，请检查设备状态。",
         true},
        {QuickPage::Wifi,
         {QuickPage::Wifi, false, "已更新开关。"},
         "操作未完成，请检查设备状态。",
         true},
        {QuickPage::Wifi, radio_toggle_outcome(QuickPage::Wifi, false),
         "操作未完成，请检查设备状态。", true},
        {QuickPage::Overview, radio_toggle_outcome(QuickPage::Overview, true), "已更新开关。",
         true},
        // Another page's outcome leaves the status alone.
        {QuickPage::Audio, {QuickPage::Wifi, true, "已连接。"}, "之前", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.message + " on page " + std::to_string(static_cast<int>(c.shown)));
        panel = make(c.shown);
        // A known text in the status separates a case that leaves it alone from one that writes or
        // clears it.
        panel.status = "之前";
        port.calls.clear();
        answer(c.reply);
        EXPECT_EQ(panel.status, c.status);
        EXPECT_EQ(!port.calls.empty(), c.reloaded);
    }
}

// The message is built from the success flag, so a failed switch cannot carry the success text
// even before the panel applies its own rule for failures.
TEST_F(PanelTickTest, RadioOutcomeNeverClaimsAFailedSwitch) {
    EXPECT_EQ(radio_toggle_outcome(QuickPage::Overview, true).message, "已更新开关。");
    const auto failed = radio_toggle_outcome(QuickPage::Overview, false);
    EXPECT_FALSE(failed.succeeded);
    EXPECT_NE(failed.message, "已更新开关。");
}

TEST_F(PanelTickTest, BluetoothConnectionIsKeptPerDeviceUntilReplaced) {
    panel = make(QuickPage::Bluetooth);
    auto first = std::make_shared<int>(1);
    std::weak_ptr<int> first_alive = first;
    answer(action_result::BluetoothOutcome{"已连接。", first, "dev-a"});
    // From here the panel's entry for dev-a is the sole owner, so the weak pointer shows whether
    // the panel still holds the connection. Closing a connection by accident would show up as an
    // expired pointer.
    first.reset();
    EXPECT_FALSE(first_alive.expired());
    EXPECT_EQ(panel.status, std::optional<std::string>("已连接。"));

    // A reply without a connection keeps what is held; another device gets its own entry.
    answer(action_result::BluetoothOutcome{"未连接。", nullptr, "dev-a"});
    EXPECT_FALSE(first_alive.expired());
    auto other = std::make_shared<int>(2);
    answer(action_result::BluetoothOutcome{"已连接。", other, "dev-b"});
    // Entries are keyed by the device id: dev-a was kept through the empty reply and dev-b was
    // added, which makes two. The replacement below reuses the dev-a entry, so the count stays at
    // two.
    EXPECT_EQ(panel.bluetooth_connections.size(), 2U);

    // A new connection for the same device lets the old one go.
    answer(action_result::BluetoothOutcome{"已连接。", std::make_shared<int>(3), "dev-a"});
    EXPECT_TRUE(first_alive.expired());
    EXPECT_EQ(panel.bluetooth_connections.size(), 2U);
}

TEST_F(PanelTickTest, ListForThisPageReplacesRowsAndForgetsTheSelection) {
    panel = make(QuickPage::Wifi);
    // Three old rows with selection and scroll at index 2. The new list has two rows, so an index
    // carried over would point past its end.
    panel.rows = {network("old", false), network("old2", false), network("old3", false)};
    panel.selected = 2;
    panel.list_scroll = 2;
    panel.devices.wifi_name = "old";
    answer(action_result::List{
        QuickPage::Wifi, kStateOn, kStateOff, {network("家里", false), network("办公室", true)}});
    EXPECT_EQ(panel.rows.size(), 2U);
    EXPECT_FALSE(panel.selected);
    EXPECT_EQ(panel.list_scroll, 0U);
    // The name is taken from the row marked connected, the second one, and not from the first row
    // or from the old value.
    EXPECT_EQ(panel.devices.wifi_name, std::optional<std::string>("办公室"));
    EXPECT_EQ(panel.devices.wifi_radio, kStateOn);
    EXPECT_EQ(panel.devices.bluetooth_radio, kStateOff);
    // The text entry belonged to the old selection, so it ends with it, and the changed row count
    // calls for one relayout.
    EXPECT_EQ(port.text_entry_ends, 1);
    EXPECT_EQ(port.relayouts, 1);

    // No connected row: the name is gone; radios that were not read stay as shown.
    answer(action_result::List{
        QuickPage::Wifi, action_result::kRadiosNotRead, kStateOn, {network("家里", false)}});
    EXPECT_FALSE(panel.devices.wifi_name);
    EXPECT_EQ(panel.devices.wifi_radio, kStateOn);
    EXPECT_EQ(panel.devices.bluetooth_radio, kStateOff);
}

// A late Wi-Fi list must not fill the Audio page with network rows. The single output row stays,
// and a list job for the page now shown starts in the same tick, which is why the slot is busy
// again at the end.
TEST_F(PanelTickTest, ListForAPageTheUserLeftReloadsTheCurrentPage) {
    panel = make(QuickPage::Audio);
    panel.rows = {quick_devices::OutputDevice{}};
    answer(action_result::List{QuickPage::Wifi, kStateOn, kStateOn, {network("a", true)}});
    EXPECT_EQ(panel.rows.size(), 1U);
    // FakePort writes the page as its number; 4 is QuickPage::Audio.
    EXPECT_EQ(port.calls, std::vector<std::string>{"list 4"});
    EXPECT_TRUE(panel.action.busy());
}

// Both clicks use the one action slot. The mute job may take it over while it is busy, so that a
// quick second click is not lost.
TEST_F(PanelTickTest, SecondMuteReplacesTheFirstAndOnlyItsReplyIsApplied) {
    panel.devices.muted = kStateOff;
    panel.devices.volume = 0.3F;
    auto first = open_action_job(panel, JobStarter::mute_toggle);
    auto second = open_action_job(panel, JobStarter::mute_toggle);
    ASSERT_TRUE(first && second);
    // Opening the second job dropped the first one's receiver, so this send reports false. Its
    // volume of 0.9 and its muted state can no longer reach the panel, however late they come.
    EXPECT_FALSE(first->send(action_result::Mute{0.9F, kStateOn}));
    second->send(action_result::Mute{0.8F, kStateOff});
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    EXPECT_EQ(panel.devices.muted, kStateOff);
    EXPECT_FLOAT_EQ(panel.devices.volume, 0.3F);  // both states known: the panel's volume stays
    EXPECT_TRUE(panel.volume_touched);
}

// Device refreshes have a slot of their own, so one can be under way when an action starts. Its
// reply may hold states read before the action took effect, and applying it could turn a switch
// back on screen.
TEST_F(PanelTickTest, DeviceRefreshArrivingDuringAnActionIsDroppedAndRetriedLater) {
    ASSERT_TRUE(start_device_refresh(panel, port));
    auto connect = open_action_job(panel, JobStarter::device_action);
    DeviceStatus fresh;
    fresh.wifi_radio = kStateOn;
    fresh.refreshed = 1;
    port.refresh_senders.back().send(fresh);
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    EXPECT_NE(panel.devices.wifi_radio, kStateOn);
    // The dropped reply still frees the refresh slot. If it stayed busy, the refresh after the
    // action could not start.
    EXPECT_FALSE(panel.device_refresh.busy());

    connect->send(action_result::Outcome{QuickPage::Overview, true, "已连接。"});
    // Cleared so that the check below sees just the jobs started by the next tick.
    port.calls.clear();
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    // The outcome reloads the Overview at once, which refreshes the devices.
    EXPECT_EQ(port.calls, std::vector<std::string>{"device_refresh"});
    // The same status is sent again, now with no action running, and this time it is applied. The
    // earlier drop therefore came from the timing and not from the content.
    port.refresh_senders.back().send(fresh);
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    EXPECT_EQ(panel.devices.wifi_radio, kStateOn);
}

TEST_F(PanelTickTest, WorkerThatEndsUnheardFreesTheSlotAndKeepsTheStatus) {
    panel.status = "正在处理…";
    { auto dropped = open_action_job(panel, JobStarter::device_action); }
    // The sender was destroyed at the closing brace above without sending, so the tick finds a
    // closed channel instead of a reply. It must free the slot, or later actions would find it
    // busy, and it has no text of its own to show.
    auto effect = tick_quick_controls_jobs(panel, port, clock.now());
    ASSERT_TRUE(effect);
    EXPECT_FALSE(panel.action.busy());
    EXPECT_EQ(panel.status, std::optional<std::string>("正在处理…"));
}

// Follows one click through its stages: the tick sends the pending request, the reply clears it
// and updates the lamp, and a delayed read then checks what the lamp really reports.
TEST_F(PanelTickTest, PowerSwitchSettlesAndReadsTheLampBack) {
    show_lamp(lamp_with_power("7", false));
    panel.lamp_power_request = kStateOn;
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    ASSERT_EQ(port.power_requests, std::vector<std::uint8_t>{kStateOn});
    // While the job runs the request stays pending and is not sent twice.
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    EXPECT_EQ(port.power_requests.size(), 1U);

    port.action_senders.back().send(
        action_result::LampPower{kStateOn, lighting::LampResult(lamp_with_power("7", true))});
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    // The reply names the state it was asked for. It matches the pending request, so the click
    // counts as settled.
    EXPECT_EQ(panel.lamp_power_request, kNoPowerRequest);
    EXPECT_EQ(lamp_power(*panel.lighting.lamp), kPowerOn);

    port.calls.clear();
    // The read-back comes due more than 500 ms and at most 600 ms after the reply: the tick at 500
    // ms starts nothing and the one at 600 ms asks for it. Both lie before the periodic refresh,
    // which would otherwise add a call of its own.
    clock.advance(500ms);
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    EXPECT_TRUE(port.calls.empty());
    clock.advance(100ms);
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    EXPECT_EQ(port.calls, std::vector<std::string>{"lamp_read"});
}

// The reply says on while the pending request now says off. Since they differ, the request is kept
// and goes out in the same tick, as the finished job has freed the slot.
TEST_F(PanelTickTest, PowerReplyForAnOlderClickNeverUndoesTheNewerOne) {
    show_lamp(lamp_with_power("7", false));
    panel.lamp_power_request = kStateOn;
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    panel.lamp_power_request = kStateOff;  // the user clicked again while the job ran
    port.action_senders.back().send(
        action_result::LampPower{kStateOn, lighting::LampResult(lamp_with_power("7", true))});
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    // The newer choice goes out next, unchanged.
    EXPECT_EQ(port.power_requests, (std::vector<std::uint8_t>{kStateOn, kStateOff}));
    // A read-back is planned once a click has settled. Here the second job is still running, so
    // there is nothing to check yet.
    EXPECT_FALSE(panel.lamp_read_back);
}

// A reply that succeeds clears the old status, and a failed one replaces it with its own text. The
// lamp changes when the reply carries a lamp state; a started animation carries none, so the lamp
// stays off although the status is cleared.
TEST_F(PanelTickTest, LampRepliesGoToTheLightingPage) {
    struct Case {
        const char* name;
        ActionResult reply;
        std::optional<std::string> status;
        bool lamp_on;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"update", action_result::LampUpdate{lamp_with_power("7", true)}, std::nullopt, true});
    cases.push_back({"update failed",
                     action_result::LampUpdate{Error::message_only("灯具暂时离线")}, "灯具暂时离线",
                     false});
    cases.push_back(
        {"recipe confirmed",
         action_result::RecipeApplied{lighting::RecipeApplied{lamp_with_power("7", true)}},
         std::nullopt, true});
    cases.push_back({"recipe failed",
                     action_result::RecipeApplied{lighting::RecipeFailed{"无法应用灯效。"}},
                     "无法应用灯效。", false});
    cases.push_back({"animation", action_result::RecipeApplied{lighting::RecipeAnimationStarted{}},
                     std::nullopt, false});
    // Not const, because the reply is moved out of the case. Each case can therefore run once.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = make(QuickPage::Lighting);
        show_lamp(lamp_with_power("7", false));
        panel.status = "之前";
        answer(std::move(c.reply));
        EXPECT_EQ(panel.status, c.status);
        EXPECT_EQ(lamp_power(*panel.lighting.lamp) == kPowerOn, c.lamp_on);
    }
}

// The listing names lamp 8 as current and then lists both devices. The pending click and the
// planned read-back were meant for lamp 7; kept, they would act on lamp 8, which the user did not
// touch.
TEST_F(PanelTickTest, LampListWithAnotherCurrentLampDropsTheOldLampsRequest) {
    panel = make(QuickPage::Lighting);
    show_lamp(lamp_with_power("7", false));
    panel.lamp_power_request = kStateOn;
    panel.lamp_read_back = clock.now() + 1s;
    lighting::LampListing listing{
        lamp_with_power("8", true),
        {lamp_with_power("7", false).device, lamp_with_power("8", true).device}};
    // The listing is copied into the reply because the same one is sent again below, when lamp 8
    // is already the shown lamp.
    answer(action_result::LampList{listing});
    EXPECT_EQ(panel.lamp_power_request, kNoPowerRequest);
    EXPECT_FALSE(panel.lamp_read_back);
    EXPECT_EQ(port.text_entry_ends, 1);
    EXPECT_EQ(panel.lighting.lamp->device.id, "8");
    EXPECT_EQ(panel.lighting.devices.size(), 2U);

    // The same lamp again keeps a pending click.
    panel.lamp_power_request = kStateOff;
    answer(action_result::LampList{listing});
    EXPECT_EQ(panel.lamp_power_request, kStateOff);
}

// With a saved account the page asks for the whole lamp list; without one it refreshes the lamp it
// already shows.
TEST_F(PanelTickTest, LightingPageRefreshFollowsTheSavedAccount) {
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved);
        panel = make(QuickPage::Lighting);
        show_lamp(lamp_with_power("7", true));
        port.calls.clear();
        port.account_saved = saved;
        refresh_quick_controls(panel, port, clock.now());
        EXPECT_EQ(port.calls, std::vector<std::string>{saved ? "lamp_list" : "lamp_refresh"});
        // A busy action slot refuses every page refresh.
        refresh_quick_controls(panel, port, clock.now());
        // The first refresh still holds the action slot, as its reply has not been sent, so the
        // second call starts nothing and the count stays at one.
        EXPECT_EQ(port.calls.size(), 1U);
    }
}

// An image keeps the login open and is shown. A decode failure or a finish ends it and removes the
// image, and just the finish without an error text goes on to list the lamps.
TEST_F(PanelTickTest, LoginEvents) {
    struct Case {
        const char* name;
        bool decodes;
        std::vector<lighting::LoginEvent> events;
        std::optional<std::string> status;
        bool login_left;
        bool image_shown;
        bool listed;
    };
    const std::vector<Case> cases = {
        {"image", true, {lighting::LoginQrImage{{1, 2}}}, std::nullopt, true, true, false},
        {"bad image",
         false,
         {lighting::LoginQrImage{{1}}},
         "无法显示二维码，请重新获取。",
         false,
         false,
         false},
        {"signed in",
         true,
         {lighting::LoginQrImage{{1}}, lighting::LoginFinished{}},
         std::nullopt,
         false,
         false,
         true},
        {"expired",
         true,
         {lighting::LoginFinished{"二维码已过期。"}},
         "二维码已过期。",
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = make(QuickPage::Lighting);
        panel.lighting.client = std::make_shared<lighting::SharedLightingClient>();
        port.calls.clear();
        port.decodes = c.decodes;
        // Room for two events, the most any case sends, so both are waiting before the tick. The
        // sender lives to the end of the pass, so a login that ends does so because of its events
        // and not because the channel closed.
        auto [tx, rx] = make_channel<lighting::LoginEvent>(2);
        panel.lighting.login = lighting::QrLoginHandle{std::move(rx), nullptr};
        for (const auto& event : c.events) {
            tx.send(event);
        }
        auto effect = tick_quick_controls_jobs(panel, port, clock.now());
        ASSERT_TRUE(effect);
        EXPECT_TRUE(effect->repaint);
        EXPECT_EQ(panel.status, c.status);
        EXPECT_EQ(panel.lighting.login.has_value(), c.login_left);
        EXPECT_EQ(panel.lighting.qr_image.has_value(), c.image_shown);
        // Compares the whole call list, so a case that expects no listing fails on lamp_list, and
        // one that expects it fails on any extra job.
        EXPECT_EQ(port.calls == std::vector<std::string>{"lamp_list"}, c.listed);
    }
}

// Puts a controller straight into a given state by setting its fields, since no worker runs to do
// it. The key is what FakePort looks up to report the controller's change counter.
LampControllerRef controller_for(const LampState& lamp, std::uint64_t key, bool ready,
                                 std::optional<std::string> error) {
    // Without a folder the controller never starts a worker.
    auto c = std::make_shared<lighting::LampController>(
        lamp.device, key,
        lighting::ControlsEnvironment{nullptr,
                                      [] { return std::optional<std::filesystem::path>{}; }});
    c->lamp = lamp;
    c->ready = ready;
    c->last_error = std::move(error);
    return c;
}

// The watch compares the port's counter with the one stored beside the controller. With 0 against
// 0 nothing happens; with 3 against 0 the panel repaints and takes over the controller's error and
// readiness. An error is shown whether or not the controller is ready, while values_read follows
// readiness.
TEST_F(PanelTickTest, ChangedControllerFeedsTheShownLamp) {
    struct Case {
        const char* name;
        std::uint64_t counter;
        bool ready;
        std::optional<std::string> error;
        bool action_busy;
        bool repaint;
        std::optional<std::string> status;
        bool values_read;
    };
    const std::vector<Case> cases = {
        {"unchanged", 0, true, std::nullopt, false, false, "之前", true},
        {"changed", 3, true, std::nullopt, false, true, std::nullopt, true},
        {"error while ready", 3, true, "灯具没有响应。", false, true, "灯具没有响应。", true},
        {"error, not ready", 3, false, "灯具没有响应。", false, true, "灯具没有响应。", false},
        {"offline", 3, false, std::nullopt, false, true, std::nullopt, false},
        // An action's own reply is on its way: the controller only repaints.
        {"action running", 3, true, "灯具没有响应。", true, true, "之前", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = make(QuickPage::Lighting);
        const LampState shown = lamp_with_power("7", false);
        const LampState other = lamp_with_power("8", false);
        show_lamp(shown);
        panel.lighting.devices = {shown.device, other.device};
        // Each controller is paired with the counter last seen, here 0. The second belongs to a
        // lamp that is not shown and has no counter set, so it must not affect the result.
        panel.lighting.controllers = {
            {controller_for(lamp_with_power("7", true), 1, c.ready, c.error), 0},
            {controller_for(other, 2, true, std::nullopt), 0}};
        panel.lighting.detail = true;
        panel.status = "之前";
        port.counters = {{1, c.counter}};
        // Declared outside the if so that the running job keeps a live sender during the call
        // below.
        std::optional<Sender<ActionResult>> running;
        if (c.action_busy) {
            running = panel.action.start();
        }
        EXPECT_EQ(watch_lamp_controllers(panel, port, clock.now()), c.repaint);
        EXPECT_EQ(panel.status, c.status);
        EXPECT_EQ(panel.lighting.values_read, c.values_read);
        // The new counter is stored even when a running action holds back the rest. Otherwise the
        // same change would ask for a repaint on every later call.
        EXPECT_EQ(panel.lighting.controllers[0].counter, c.counter);
    }
}

// Hover survives while the pointer is inside or a drag is on. A press also survives outside as
// long as the button is down, so the user can move back in and release; with the button up and no
// drag, both are cleared.
TEST_F(PanelTickTest, StaleHoverAndPressAreCleared) {
    struct Case {
        bool inside;
        bool button_down;
        bool dragging;
        bool hovered_left;
        bool pressed_left;
    };
    for (const Case c :
         {Case{true, false, false, true, true}, Case{false, true, false, false, true},
          Case{false, false, false, false, false}, Case{false, false, true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.inside << c.button_down << c.dragging);
        const PanelHitRegion row = panel_region(PanelKind::SelectRow, 0, 0, 10, 10);
        panel.hovered = row;
        panel.pressed = row;
        panel.dragged.reset();
        if (c.dragging) {
            panel.dragged = panel_region(PanelKind::DockControlSlider, 0, 0, 10, 10);
        }
        settle_hover_and_press(panel, c.inside, c.button_down);
        EXPECT_EQ(panel.hovered.has_value(), c.hovered_left);
        EXPECT_EQ(panel.pressed.has_value(), c.pressed_left);
    }
}

// Just enough of the window side for drags that leave the panel.
struct DragHost final : PanelInputHost {
    ManualClock clock;
    bool captured = true;
    // Starts as held, as in the middle of a volume drag. Only release_endpoint_volume sets it to
    // false, so false at the end proves that the call was made.
    bool volume_held = true;
    std::vector<PanelHitRegion> lamp_drags;
    PixelPoint window_origin() const override { return {}; }
    Instant now() const override { return clock.now(); }
    Result<void> repaint() override { return {}; }
    Result<void> relayout() override { return {}; }
    void capture_mouse() override { captured = true; }
    void release_capture() override { captured = false; }
    std::uintptr_t take_focus() override { return 0; }
    void return_focus(std::uintptr_t) override {}
    SecretBuffer read_clipboard_text() override { return SecretBuffer(); }
    bool hold_endpoint_volume() override { return volume_held = true; }
    void release_endpoint_volume() override { volume_held = false; }
    bool write_volume(float) override { return true; }
    void refresh() override {}
    void start_radio_toggle(std::uint32_t) override {}
    void start_night_light_toggle(std::uint8_t) override {}
    void start_mute_toggle() override {}
    void start_device_action() override {}
    PanelResult lighting_click(const PanelHitRegion&) override { return panel_result::None{}; }
    void lighting_drag(const PanelHitRegion& target, float, float) override {
        lamp_drags.push_back(target);
    }
    void lighting_drag_end(const PanelHitRegion&) override {}
    Result<void> scroll_lighting_page(std::int32_t) override { return {}; }
    void leave_lighting_views() override {}
    bool editor_field_focused() const override { return false; }
    void clear_editor_focus() override {}
    void editor_type_char(char16_t) override {}
    void set_lamp_color(std::uint32_t) override {}
    void start_close() override {}
};

// The four values passed to continue_drags are whether the mouse is captured, whether the pointer
// is inside the panel, whether the button is down, and the pointer position. Outside with the
// button down the drag goes on and gives live controls; with the button up it ends with final
// ones.
TEST_F(PanelTickTest, DockSliderDragOutsideThePanelYieldsLiveThenFinalControls) {
    DragHost host;
    panel = make(QuickPage::Dock);
    const appearance::Controls before = panel.controls;
    panel.dragged = panel_region(PanelKind::DockControlSlider, 0, 0, 10, 10, 0, 0);
    // x = 5000 lies far beyond the slider, which spans 0 to 10, so the drag must change the value.
    const PixelPoint far_right{5000, 10};

    // Inside, the window's own messages carry the drag.
    EXPECT_FALSE(continue_drags(panel, host, {true, true, true, far_right}));
    EXPECT_TRUE(panel.dragged);

    auto live = continue_drags(panel, host, {true, false, true, far_right});
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->final);
    EXPECT_NE(live->controls, before);
    EXPECT_TRUE(panel.dragged);

    auto released = continue_drags(panel, host, {true, false, false, far_right});
    ASSERT_TRUE(released);
    EXPECT_TRUE(released->final);
    // The pointer did not move between the two calls, so the final controls equal the last live
    // ones and the release adds no jump.
    EXPECT_EQ(released->controls, live->controls);
    EXPECT_FALSE(panel.dragged);
}

// Capture is gone although the button still reads as down, so waiting for a release would leave
// the drag stuck. Each kind of drag has to end here by itself.
TEST_F(PanelTickTest, LostCaptureEndsEveryDrag) {
    DragHost host;
    panel = make(QuickPage::Dock);
    panel.dragged = panel_region(PanelKind::DockControlSlider, 0, 0, 10, 10, 0, 1);
    panel.pressed = panel.dragged;
    panel.slider_grab = 3;
    auto ended = continue_drags(panel, host, {false, false, true, {}});
    ASSERT_TRUE(ended);
    // The panel's current controls are returned as final. The pointer position passed in is not
    // used, so losing capture cannot move the slider to the origin.
    EXPECT_EQ(*ended, (TickControls{panel.controls, true}));
    EXPECT_FALSE(panel.dragged || panel.pressed);
    EXPECT_EQ(panel.slider_grab, 0.0F);

    // A lamp slider ends without producing dock controls.
    panel.dragged = lighting_region(LightingTag::Slider, 0, 0, 10, 10);
    EXPECT_FALSE(continue_drags(panel, host, {false, false, true, {}}));
    EXPECT_FALSE(panel.dragged);

    // The volume drag lets the endpoint go.
    panel.endpoint_volume_held = true;
    // A volume drag is known by the pressed region, not by dragged, which is empty at this point.
    panel.pressed = panel_region(PanelKind::VolumeSlider, 0, 0, 10, 10);
    EXPECT_FALSE(continue_drags(panel, host, {false, false, true, {}}));
    EXPECT_FALSE(panel.endpoint_volume_held);
    // Both sides must agree: the panel forgets that it holds the endpoint, and the host is told to
    // release it.
    EXPECT_FALSE(host.volume_held);
    EXPECT_FALSE(panel.pressed);
}

TEST_F(PanelTickTest, KnobsAndEmphasisConvergeWithoutOvershoot) {
    panel.devices.wifi_radio = kStateOn;
    panel.devices.night_light = kStateOff;
    // Knob 1 follows Wi-Fi, which is on, and 8 follows the night light, which is off, so they run
    // to 1 and 0. The Wi-Fi tile has its own knob at 1000 plus its bit, with the same target as
    // knob 1.
    panel.knobs = {{1, 0.0F}, {8, 1.0F}, {1000 + kWifiTileBit, 0.0F}, {9999, 0.5F}};
    panel.hovered = panel_region(PanelKind::DockControlSlider, 0, 0, 1, 1, 0, 2);
    float last = 0;
    // 200 steps of 16 ms make 3.2 s. The periodic refresh comes due in that time, but its reply is
    // not sent, so the switch states stay as set above.
    for (int i = 0; i < 200; ++i) {
        clock.advance(16ms);
        ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
        ASSERT_GE(panel.knobs[1], last);
        ASSERT_LE(panel.knobs[1], 1.0F);
        last = panel.knobs[1];
    }
    // An exact comparison: the knob has to land on its target and not just come close, or the
    // panel would go on repainting for tiny steps.
    EXPECT_EQ(panel.knobs[1], 1.0F);
    EXPECT_EQ(panel.knobs[8], 0.0F);
    EXPECT_EQ(panel.knobs[1000 + kWifiTileBit], 1.0F);
    EXPECT_EQ(panel.knobs[9999], 0.5F);  // no switch behind it
    // The hovered slider has index 2 and its emphasis sits at index 3, one further along. Index 0
    // is not hovered and stays at rest.
    EXPECT_EQ(panel.slider_emphasis[3], 1.0F);
    EXPECT_EQ(panel.slider_emphasis[0], 0.0F);
    // At rest nothing asks for a repaint.
    clock.advance(16ms);
    EXPECT_FALSE(animate_panel(panel, 0.016));
}

// A long pause must not make the knob jump, and a clock that stands still or runs backwards must
// not stop or reverse it. The time step is therefore limited at both ends, and even 0 and -1
// seconds give a small move forward.
TEST_F(PanelTickTest, AnimationStepIsClampedForLongAndBackwardGaps) {
    for (const double dt : {10.0, -1.0, 0.0}) {
        SCOPED_TRACE(dt);
        panel.devices.wifi_radio = kStateOn;
        panel.knobs = {{1, 0.0F}};
        ASSERT_TRUE(animate_panel(panel, dt));
        EXPECT_GT(panel.knobs[1], 0.0F);
        // From 0 towards 1, a single step may cover at most 1 - exp(-1), about 0.632, even for a
        // gap of 10 seconds. The 1e-4 allows for float rounding.
        EXPECT_LE(panel.knobs[1], 1.0F - static_cast<float>(std::exp(-1.0)) + 1e-4F);
    }
}

TEST_F(PanelTickTest, LampKnobFollowsThePendingClickBeforeTheLamp) {
    show_lamp(lamp_with_power("7", true));
    // 0x80 is the lamp's knob. With no click pending it follows the lamp, which is on; after the
    // click it goes to 0 at once, although the lamp still reports on.
    EXPECT_EQ(knob_target(panel, 0x80), 1.0F);
    panel.lamp_power_request = kStateOff;
    EXPECT_EQ(knob_target(panel, 0x80), 0.0F);
}

TEST_F(PanelTickTest, CaretBlinksInEqualPhases) {
    panel.focus_held = true;
    const Instant start = clock.now();
    panel.caret_phase = start;
    struct Case {
        Duration at;
        bool visible;
    };
    // Each phase lasts 520 ms, and the caret shows in the even ones: 519 / 520 gives phase 0,
    // shown; 520 gives 1, hidden; 1040 gives 2, shown; 1560 gives 3, hidden.
    for (const Case c : {Case{0ms, true}, Case{519ms, true}, Case{520ms, false},
                         Case{1039ms, false}, Case{1040ms, true}, Case{1560ms, false}}) {
        SCOPED_TRACE(c.at.count());
        update_caret(panel, start + c.at);
        EXPECT_EQ(panel.caret_visible, c.visible);
    }
    // A phase that starts later than now shows the caret rather than counting backwards.
    panel.caret_phase = start + 10s;
    update_caret(panel, start);
    EXPECT_TRUE(panel.caret_visible);
}

// The interval counts from the panel's creation and lies above 1400 ms and at most 1500 ms: the
// first tick comes too early, and the second, 100 ms later, starts the refresh.
TEST_F(PanelTickTest, PeriodicRefreshEveryInterval) {
    clock.advance(1400ms);
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    EXPECT_TRUE(port.calls.empty());
    clock.advance(100ms);
    ASSERT_TRUE(tick_quick_controls_jobs(panel, port, clock.now()));
    EXPECT_EQ(port.calls, std::vector<std::string>{"device_refresh"});
}

}  // namespace
}  // namespace vellora::quick_controls
