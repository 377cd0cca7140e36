/*
 * Runs the threaded panel workers against scripted devices and a fake lamp cloud, and checks how
 * jobs answer over their channels. A test makes a one-slot channel, moves the sender into a job
 * and drains the receiver until it disconnects, so it sees both the replies and the moment the
 * worker lets go. The fixture shares its client, clock and device script with the worker threads,
 * which is why teardown waits for the client to be released. The last test needs no cloud and
 * checks which kinds of file system entry count as a saved account.
 */
#include "quick_controls/panel_workers_threads.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "lighting/texts.hpp"
#include "quick_controls/cloud_lamp_fixture.hpp"
#include "quick_controls/scripted_devices.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::quick_controls {
namespace {

using namespace std::chrono_literals;

// recv_for writes into an object the caller already has, so the receiving loop needs some T to
// start from.
template <typename T>
T placeholder() {
    return T{};
}
// A lamp result starts out as an error, so one that was never filled in cannot pass for a reading.
// The specialization must stand before the first use with this type.
template <>
lighting::LampResult placeholder<lighting::LampResult>() {
    return lighting::text_error("(no reply)");
}

// Every reply the job sends until its worker ends and the channel closes.
template <typename T>
std::vector<T> replies_until_closed(Receiver<T>& receiver) {
    std::vector<T> replies;
    for (;;) {
        T value = placeholder<T>();
        // The 30 seconds bound one wait, not the whole loop. A timeout is not Disconnected, so a
        // stuck worker fails the check below and the loop still returns what it has.
        const RecvStatus status = receiver.recv_for(value, 30s);
        if (status != RecvStatus::Value) {
            EXPECT_EQ(status, RecvStatus::Disconnected) << "the worker never ended";
            return replies;
        }
        replies.push_back(std::move(value));
    }
}

class ThreadWorkers : public testing::CloudLamp {
  protected:
    void SetUp() override {
        testing::CloudLamp::SetUp();
        lighting::testing::one_home(
            cloud, {lighting::testing::device_entry("1001", "台灯",
                                                    std::string(lighting::testing::kColourSpecType),
                                                    "yeelink.light.color")});
        devices = std::make_shared<testing::ScriptedDevices>();
        devices->networks = {testing::network("家")};
        PanelWorkerSetup setup;
        setup.devices = devices;
        setup.lighting_folder = [this] { return std::optional(folder.path()); };
        setup.platform = &platform.seams;
        setup.recipe_owner = owner;
        setup.clock = &clock;
        workers = make_thread_panel_workers(std::move(setup));
    }
    // Workers nobody listens to any more still run on the fixture's fake cloud: wait until every
    // one has let go of the client.
    void TearDown() override {
        // A count of 1 is the fixture's own share. Leaving earlier would destroy the cloud and
        // clock under a job that still runs, such as the first one in ReplacedJobsFinishUnheard.
        EXPECT_TRUE(vellora::testing::eventually([&] { return client.use_count() == 1; }));
    }

    LampJobArgument argument() const { return {client, lamp}; }

    std::shared_ptr<testing::ScriptedDevices> devices;
    lighting::RecipeOwnerToken owner = lighting::make_recipe_owner();
    ManualClock clock;
    // Declared last and so released first, while the clock and devices handed to it still exist.
    std::shared_ptr<PanelWorkers> workers;
};

// Each action job answers exactly once, with the reply kind the panel expects for it, and then
// its worker lets go of the channel.
TEST_F(ThreadWorkers, EachActionJobRepliesOnceWithItsKind) {
    lighting::Recipe peach;
    peach.name = "蜜桃日落";
    peach.colors = {"#FF9E70"};
    struct Case {
        const char* what;
        std::function<void(Sender<ActionResult>)> start;
        // Compared with the variant's index(), so reordering the alternatives changes these
        // numbers. A Wi-Fi connect must give 3 and a Bluetooth connect 4, which tells the two
        // outcome kinds apart.
        std::size_t kind;  // the ActionResult alternative
    };
    const Case cases[] = {
        {"Wi-Fi list", [&](auto tx) { workers->run_list_job(QuickPage::Wifi, std::move(tx)); }, 2},
        {"output list", [&](auto tx) { workers->run_list_job(QuickPage::Audio, std::move(tx)); },
         2},
        {"radio switch",
         [&](auto tx) { workers->run_radio_toggle(0x1, 0, QuickPage::Overview, std::move(tx)); },
         3},
        {"mute", [&](auto tx) { workers->run_mute_toggle(std::move(tx)); }, 1},
        {"night light", [&](auto tx) { workers->run_night_light_toggle(0, std::move(tx)); }, 0},
        {"Wi-Fi connect",
         [&](auto tx) {
             workers->run_device_action(QuickPage::Wifi, testing::network("家"),
                                        SecretBuffer("pw123456"), std::move(tx));
         },
         3},
        {"Bluetooth connect",
         [&](auto tx) {
             workers->run_device_action(QuickPage::Bluetooth,
                                        testing::bluetooth_row("耳机", "bt-1"), SecretBuffer(),
                                        std::move(tx));
         },
         4},
        {"lamp refresh", [&](auto tx) { workers->run_lamp_refresh(argument(), std::move(tx)); }, 5},
        {"property",
         [&](auto tx) {
             workers->run_set_property(argument(), "brightness", json::Value::number_u64(30),
                                       std::move(tx));
         },
         5},
        {"seat sensing",
         [&](auto tx) { workers->run_seat_sensing(argument(), true, std::move(tx)); }, 5},
        {"power", [&](auto tx) { workers->run_lamp_power(argument(), kPowerOff, std::move(tx)); },
         6},
        {"lamp list", [&](auto tx) { workers->run_lamp_list(client, lamp, std::move(tx)); }, 7},
        {"recipe", [&](auto tx) { workers->run_apply_recipe(argument(), peach, std::move(tx)); },
         8},
    };
    for (const auto& c : cases) {
        auto [tx, rx] = make_channel<ActionResult>(1);
        // The sender is moved, not copied: if the test kept one, the channel would stay open after
        // the worker ended and the drain would time out.
        c.start(std::move(tx));
        const auto replies = replies_until_closed(rx);
        ASSERT_EQ(replies.size(), 1u) << c.what;
        EXPECT_EQ(replies[0].index(), c.kind) << c.what;
    }
}

TEST_F(ThreadWorkers, RefreshAndLampReadReplyOnceAndAnAppRowNotAtAll) {
    devices->radios = quick_devices::RadioStates{1, 0};
    devices->wifi_name = "家";
    auto [status_tx, status_rx] = make_channel<DeviceStatus>(1);
    workers->run_device_refresh(std::move(status_tx));
    const auto statuses = replies_until_closed(status_rx);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].refreshed, 1);
    EXPECT_EQ(statuses[0].wifi_name, std::optional<std::string>("家"));

    auto [lamp_tx, lamp_rx] = make_channel<lighting::LampResult>(1);
    workers->run_lamp_read(argument(), std::move(lamp_tx));
    const auto reads = replies_until_closed(lamp_rx);
    ASSERT_EQ(reads.size(), 1u);
    ASSERT_TRUE(reads[0].ok());
    EXPECT_EQ(reads[0]->device.id, "1001");

    // An app row has nothing to act on: the worker ends without a reply.
    auto [app_tx, app_rx] = make_channel<ActionResult>(1);
    workers->run_device_action(QuickPage::Background,
                               appearance::new_app_record("a", "应用", "a.exe"), SecretBuffer("x"),
                               std::move(app_tx));
    // An empty list alone would also fit a timeout; the Disconnected check inside the helper is
    // what shows that the worker ended.
    EXPECT_TRUE(replies_until_closed(app_rx).empty());
}

// The access prompt belongs to the thread that asked for the switch; only its answer is waited
// for on the worker.
TEST_F(ThreadWorkers, RadioAccessIsRequestedOnTheCallingThread) {
    auto [tx, rx] = make_channel<ActionResult>(1);
    workers->run_radio_toggle(0x2, 1, QuickPage::Bluetooth, std::move(tx));
    // Read as soon as the call returns and before a reply is awaited, so the request has to be
    // made inside run_radio_toggle itself.
    EXPECT_EQ(devices->calls.count("request_radio_access"), 1u);
    EXPECT_EQ(devices->access_thread, std::this_thread::get_id());
    const auto replies = replies_until_closed(rx);
    ASSERT_EQ(replies.size(), 1u);
    const auto& outcome = std::get<action_result::Outcome>(replies[0]);
    EXPECT_TRUE(outcome.succeeded);
    ASSERT_EQ(devices->radio_asked.size(), 1u);
    // 1 went in as the state and the request carries on == false: the argument is the present
    // state and the job asks for its opposite.
    EXPECT_FALSE(devices->radio_asked[0].on);
}

TEST_F(ThreadWorkers, ReplacedJobsFinishUnheard) {
    auto [first_tx, first_rx] = make_channel<ActionResult>(1);
    workers->run_lamp_refresh(argument(), std::move(first_tx));
    // The first job may send before or after this. Its reply goes unread either way, and the
    // second job must still answer on its own channel.
    first_rx.reset();  // the panel replaced the job
    auto [tx, rx] = make_channel<ActionResult>(1);
    workers->run_lamp_refresh(argument(), std::move(tx));
    EXPECT_EQ(replies_until_closed(rx).size(), 1u);
}

TEST(PanelWorkerLighting, AccountCountsOnlyAsARegularFile) {
    vellora::testing::TempDir folder;
    std::optional<std::filesystem::path> where = folder.path();
    PanelWorkerSetup setup;
    setup.devices = std::make_shared<testing::ScriptedDevices>();
    // where is captured by reference, so the reset near the end reaches the workers: they must ask
    // for the folder anew and not remember the first answer.
    setup.lighting_folder = [&] { return where; };
    const auto workers = make_thread_panel_workers(std::move(setup));
    const auto account = folder.path() / "account.dat";

    EXPECT_FALSE(workers->lighting_account_saved()) << "missing";
    std::filesystem::create_directory(account);
    EXPECT_FALSE(workers->lighting_account_saved()) << "a folder";
    std::filesystem::remove(account);
    { std::ofstream(folder.path() / "elsewhere.dat") << "x"; }
    std::error_code link_error;
    // The error_code form reports failure instead of throwing. Some systems refuse symbolic links
    // to ordinary users, and the link case is then skipped.
    std::filesystem::create_symlink(folder.path() / "elsewhere.dat", account, link_error);
    if (!link_error) {
        // The link leads to a regular file and still does not count.
        // std::filesystem::is_regular_file follows links, so the entry itself has to be looked at.
        EXPECT_FALSE(workers->lighting_account_saved()) << "a link";
        std::filesystem::remove(account);
    }
    { std::ofstream(account) << "x"; }
    EXPECT_TRUE(workers->lighting_account_saved()) << "a file";
    EXPECT_EQ(workers->lighting_folder(), where);

    where.reset();
    EXPECT_FALSE(workers->lighting_account_saved()) << "no folder";
    EXPECT_FALSE(workers->start_qr_login().has_value());
}

}  // namespace
}  // namespace vellora::quick_controls
