/*
 * Checks the lighting page's state logic without painting: queries on lamps and pages, lamp
 * replies, clicks, scrolling and the recipe editor's text fields. Clicks go through lighting_click
 * with a FakeActions object that records the requested jobs instead of running them. A single lamp
 * takes the job path and shows up in that record; lamps listed with controllers get their changes
 * queued on the controller instead. Time comes from a manual clock or explicit instants, so no
 * test waits.
 */
#include "quick_controls/lighting_page.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lighting/recipes/recipe_math.hpp"
#include "lighting/texts.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::quick_controls {
namespace {

using namespace std::chrono_literals;
using lighting::LampState;
using lighting::Property;

// The minimum keeps its default and the maximum is 6500 for any name, wide enough for temperatures
// and brightness alike. Only tests about scenes pass choices.
Property writable(std::string name, std::vector<lighting::Scene> choices = {}) {
    Property p;
    p.name = std::move(name);
    p.readable = true;
    p.writable = true;
    p.maximum = 6500;
    p.step = 1;
    p.choices = std::move(choices);
    return p;
}

// A colour lamp that is on at 60 %.
LampState color_lamp(std::string id = "101", std::string name = "台灯") {
    LampState lamp;
    lamp.device.id = std::move(id);
    lamp.device.name = std::move(name);
    // "mode" is left out on purpose of the lists below: a scene click on this lamp finds nothing
    // to write and sends nothing.
    for (const char* p : {"on", "brightness", "color", "color-temperature", "sensor"}) {
        lamp.properties[p] = writable(p);
    }
    // "on" must be a boolean. The number 1 in its place makes lamp_power answer unknown.
    lamp.values["on"] = json::Value::boolean(true);
    lamp.values["brightness"] = json::Value::number_u64(60);
    lamp.values["color"] = json::Value::number_u64(0x112233);
    lamp.values["color-temperature"] = json::Value::number_u64(4000);
    lamp.values["sensor"] = json::Value::number_u64(0);
    return lamp;
}

// One recorded request: what names the action and detail is its argument written as text. The
// equality operator lets tests compare whole call lists, and so the order of calls as well as
// their presence.
struct Call {
    std::string what;
    std::string detail;
    friend bool operator==(const Call&, const Call&) = default;
};

// Records requests in call order and performs none of them. Reading the time and asking for the
// recipe folder leave no record, so they never disturb an expected call list.
class FakeActions : public LightingActions {
  public:
    ManualClock clock;
    std::vector<Call> calls;
    // Empty until a test sets it. It must be set before the recipes tab is clicked, since that
    // click loads the recipes.
    std::optional<std::filesystem::path> folder;
    // While false, a login attempt is recorded but returns no handle, so the page stays in its
    // current view.
    bool login_starts = false;
    bool focus_granted = true;

    Instant now() override { return clock.now(); }
    void start_lamp_power() override { calls.push_back({"power", ""}); }
    void start_seat_sensing(LampJobArgument argument, bool on) override {
        calls.push_back({"seat", argument.lamp.device.id + (on ? " on" : " off")});
    }
    void start_apply_recipe(lighting::Recipe recipe) override {
        calls.push_back({"apply", recipe.name});
    }
    void start_lamp_refresh() override { calls.push_back({"refresh", ""}); }
    void start_lamp_list_refresh() override { calls.push_back({"list", ""}); }
    void start_set_property(LampJobArgument argument, std::string name,
                            json::Value value) override {
        // The value is recorded in decimal: the colour 0xABCDEF appears as "color=11259375".
        calls.push_back({"set", argument.lamp.device.id + " " + name + "=" + value.number_text()});
    }
    std::optional<lighting::QrLoginHandle> start_qr_login() override {
        calls.push_back({"login", ""});
        if (!login_starts) {
            return std::nullopt;
        }
        // tx ends with this function, so no event will ever arrive through the returned handle.
        // The tests look only at whether a login is present and at its cancel flag.
        auto [tx, rx] = make_channel<lighting::LoginEvent>(2);
        return lighting::QrLoginHandle{std::move(rx), std::make_shared<std::atomic<bool>>(false)};
    }
    bool take_keyboard_focus() override {
        calls.push_back({"take focus", ""});
        return focus_granted;
    }
    void return_keyboard_focus(std::uintptr_t) override { calls.push_back({"return focus", ""}); }
    std::optional<std::filesystem::path> recipe_folder() override { return folder; }
    void cancel_recipe_run(std::string_view lamp_id) override {
        calls.push_back({"cancel run", std::string(lamp_id)});
    }
    std::uint64_t refresh_controller(lighting::LampController& c, bool force) override {
        calls.push_back({"refresh controller", c.device.id + (force ? " forced" : "")});
        // A fixed number that tests can recognise when the page stores it as the controller's
        // counter.
        return 7;
    }
};

// The state and ready flag are set by hand, as though a read had succeeded. The key is what row
// clicks carry in their large field.
LampControllerRef ready_controller(const LampState& lamp, std::uint64_t key) {
    // Without a folder the controller never starts a worker, so queued changes stay visible.
    auto c = std::make_shared<lighting::LampController>(
        lamp.device, key,
        lighting::ControlsEnvironment{nullptr,
                                      [] { return std::optional<std::filesystem::path>{}; }});
    c->lamp = lamp;
    c->ready = true;
    return c;
}

struct LightingPageTest : ::testing::Test {
    FakeActions actions;
    QuickControlsPanel panel = new_quick_controls_panel(
        QuickPage::Lighting, appearance::Preferences{}, appearance::Controls{}, panel_host::Popup{},
        PixelPoint{}, PixelRect{}, DeviceStatus{}, actions.clock.now());

    // One device and no controllers, so clicks go through the actions object. The lamp enters
    // through take_lamp_read, so the page's read state is set the same way as for a real reply.
    void show_single(const LampState& lamp) {
        panel.lighting.client = std::make_shared<lighting::SharedLightingClient>();
        panel.lighting.devices = {lamp.device};
        take_lamp_read(panel.lighting, lamp, actions.now());
    }
    // Two lamps listed through controllers, the first opened.
    std::vector<LampControllerRef> show_two(const LampState& first, const LampState& second) {
        panel.lighting.client = std::make_shared<lighting::SharedLightingClient>();
        std::vector<LampControllerRef> made{ready_controller(first, 1),
                                            ready_controller(second, 2)};
        // The callback hands out the prepared controllers in the order it is called, so it depends
        // on being asked for the first device first, and at most twice.
        std::size_t next = 0;
        lighting::LampListing listing{first, {first.device, second.device}};
        take_lamp_list(panel.lighting, listing, actions.now(),
                       [&](const lighting::Device&, const LampState*) { return made[next++]; });
        // Set after the list is taken in: with two devices and no detail the page would show the
        // list and there would be no shown lamp.
        panel.lighting.detail = true;
        return made;
    }
    // The rectangle is a placeholder, since the click already names its target. small carries a
    // value such as a colour, a brightness or a tab; large carries a controller key or a list
    // index.
    LightingEffect click(LightingTag tag, std::uint32_t small = 0, std::uint64_t large = 0) {
        return lighting_click(panel, lighting_region(tag, 0, 0, 1, 1, small, large), actions);
    }
};

TEST(LightingView, PrecedenceFollowsLoginListLampAndEditor) {
    struct Case {
        bool login;
        std::size_t devices;
        bool detail;
        bool lamp;
        bool editor;
        LightingView view;
    };
    // A login wins over everything. Two or more devices without detail mean the list, even with a
    // lamp and an editor set. The editor shows only when a lamp would be shown otherwise, and an
    // open detail without a lamp counts as no lamp.
    const std::vector<Case> cases = {
        {true, 3, false, true, true, LightingView::QrLogin},
        {false, 2, false, true, true, LightingView::LampList},
        {false, 2, true, false, false, LightingView::NoLamp},
        {false, 0, false, false, false, LightingView::NoLamp},
        {false, 1, false, true, false, LightingView::Lamp},
        {false, 2, true, true, false, LightingView::Lamp},
        {false, 1, false, true, true, LightingView::RecipeEditor},
    };
    for (const Case& c : cases) {
        LightingPage page;
        if (c.login) {
            auto [tx, rx] = make_channel<lighting::LoginEvent>(2);
            // The cancel flag may be null here because the view depends only on whether a login is
            // present.
            page.login = lighting::QrLoginHandle{std::move(rx), nullptr};
        }
        page.devices.resize(c.devices);
        page.detail = c.detail;
        if (c.lamp) {
            page.lamp = color_lamp();
        }
        if (c.editor) {
            page.editor = RecipeEditor{};
        }
        EXPECT_EQ(lighting_view(page), c.view)
            << c.login << " " << c.devices << " " << c.detail << " " << c.lamp << " " << c.editor;
    }
}

TEST(LampQueries, PowerSeatAndValuesReadOnlyWellFormedNumbers) {
    LampState lamp = color_lamp();
    EXPECT_EQ(lamp_power(lamp), kPowerOn);
    // A number where a boolean belongs is not read as "on"; the power becomes unknown.
    lamp.values["on"] = json::Value::number_u64(1);
    EXPECT_EQ(lamp_power(lamp), kPowerUnknown);
    // A large unsigned number still yields plain 1 rather than the raw value, while the signed -1
    // below is rejected as unknown.
    lamp.values["sensor"] = json::Value::number_u64(0x8000'0001U);
    EXPECT_EQ(lamp_seat_sensing(lamp), 1);
    lamp.values["sensor"] = json::Value::number_i64(-1);
    EXPECT_EQ(lamp_seat_sensing(lamp), kPowerUnknown);
    // 2^32 is one more than 32 bits can hold. Cutting it down would give 0, a believable
    // brightness, so the query must return nothing.
    lamp.values["brightness"] = json::Value::number_u64(std::uint64_t{1} << 32);
    EXPECT_EQ(lamp_value_u32(lamp, "brightness"), std::nullopt);
    // The property is still there but can no longer be written, and that closes tab 3. Tab 0 stays
    // open through the writable colour, and tab 2 stays closed because the lamp has no "mode".
    lamp.properties["brightness"].writable = false;
    EXPECT_EQ(writable_property(lamp, "brightness"), nullptr);
    EXPECT_FALSE(tab_available(3, lamp.properties));
    EXPECT_TRUE(tab_available(0, lamp.properties));
    EXPECT_FALSE(tab_available(2, lamp.properties));

    lamp.connection = lighting::LampConnection::Lan;
    lamp.latency_ms = 12;
    EXPECT_EQ(lamp_connection_label(lamp), "本地直连 · 12ms");
}

// One page is changed step by step, so each expectation builds on the lines before it and the
// steps cannot be reordered.
TEST(LampQueries, SummaryByDevicesAndReadState) {
    LightingPage page;
    EXPECT_EQ(lighting_summary(page), (LightingSummary{"连接米家灯具", kPowerUnknown}));
    page.lamp = color_lamp();
    EXPECT_EQ(lighting_summary(page), (LightingSummary{"正在读取… · 台灯", kPowerOn}));
    // A read time without values_read means a read was tried and gave no values: the text changes
    // from reading to offline, although the old "on" value is still reported.
    page.last_read = Instant{};
    EXPECT_EQ(lighting_summary(page), (LightingSummary{"灯具暂时离线 · 台灯", kPowerOn}));
    page.values_read = true;
    EXPECT_EQ(lighting_summary(page), (LightingSummary{"60% · 台灯", kPowerOn}));
    page.lamp->values["on"] = json::Value::boolean(false);
    EXPECT_EQ(lighting_summary(page), (LightingSummary{"已关闭 · 台灯", kPowerOff}));
    page.lamp->values.erase("on");
    EXPECT_EQ(lighting_summary(page), (LightingSummary{"灯具暂时离线 · 台灯", kPowerUnknown}));
    // With several devices the summary is only their count, and the power is unknown whatever the
    // one remembered lamp says.
    page.devices.resize(3);
    EXPECT_EQ(lighting_summary(page), (LightingSummary{"3 盏灯", kPowerUnknown}));
}

TEST(LampQueries, RecipeSubtitleByEffect) {
    struct Case {
        std::uint8_t effect;
        bool white;
        double period;
        std::string text;
    };
    // Effect 0 shows the colour, or the temperature when white. Effects 1 and 2 show the period,
    // 16 without decimals and 6.5 with one. Effects 4 and 5 show a motion word and leave the
    // period out.
    const std::vector<Case> cases = {
        {0, false, 16, "#FFB566 · 40%"},     {0, true, 16, "2700K · 40%"},
        {1, false, 16, "呼吸 · 16秒 · 40%"}, {2, false, 6.5, "渐变 · 6.5秒 · 40%"},
        {4, false, 16, "烛火 · 摇曳 · 40%"}, {5, false, 16, "雷雨 · 脉冲 · 40%"},
    };
    for (const Case& c : cases) {
        lighting::Recipe r = lighting::default_recipe();
        r.effect = c.effect;
        r.white = c.white;
        r.period_seconds = c.period;
        EXPECT_EQ(recipe_subtitle(r), c.text);
    }
}

TEST(LampReads, DifferentLampChoosesTabAndResetsEditingState) {
    struct Case {
        std::vector<std::string> writable;
        std::optional<std::uint32_t> color_mode;
        bool mode_choices;
        std::uint8_t tab;
    };
    // Where colour and temperature are both writable, the reported colour mode decides: 1 opens
    // tab 0 and 2 opens tab 1. "mode" leads to tab 2 only if it has choices. Everything else falls
    // back to tab 1, even for a lamp that can write nothing.
    const std::vector<Case> cases = {
        {{"color", "color-temperature"}, 2, false, 1},
        {{"color", "color-temperature"}, 1, false, 0},
        {{"color-temperature"}, std::nullopt, false, 1},
        {{"mode"}, std::nullopt, true, 2},
        {{"mode"}, std::nullopt, false, 1},
        {{}, std::nullopt, false, 1},
    };
    for (const Case& c : cases) {
        LampState lamp;
        lamp.device.id = "9";
        for (const std::string& name : c.writable) {
            lamp.properties[name] = writable(name);
        }
        if (c.mode_choices) {
            lamp.properties["mode"].choices = {{1, "阅读"}};
        }
        if (c.color_mode) {
            lamp.values["current-color-mode"] = json::Value::number_u64(*c.color_mode);
        }
        LightingPage page;
        // Leftovers from an earlier lamp are planted here. The page holds no lamp yet, so lamp "9"
        // counts as a different one and all of them must be cleared.
        page.editor = RecipeEditor{};
        page.recipe_scroll = 4;
        page.pending = {true, 30, PendingValue::kBrightness, 50};
        EXPECT_EQ(take_lamp_read(page, lamp, Instant{}), std::nullopt);
        EXPECT_EQ(page.tab, c.tab);
        EXPECT_FALSE(page.editor);
        EXPECT_EQ(page.recipe_scroll, 0U);
        EXPECT_FALSE(page.pending.hue_remembered);
        EXPECT_EQ(page.pending.kind, PendingValue::kNone);
    }
    // The same lamp again keeps tab and editor; an error keeps the lamp but marks it unread.
    LightingPage page;
    take_lamp_read(page, color_lamp(), Instant{});
    page.tab = 3;
    page.editor = RecipeEditor{};
    take_lamp_read(page, color_lamp(), Instant{});
    EXPECT_EQ(page.tab, 3);
    EXPECT_TRUE(page.editor);
    // The returned text is the error to show the user; a successful read returns nothing.
    EXPECT_EQ(take_lamp_read(page, lighting::text_error("坏了"), Instant{}), "坏了");
    EXPECT_FALSE(page.values_read);
    EXPECT_TRUE(page.lamp);
}

// Elapsed time is cut to whole seconds before comparing: 5999 ms count as 5 and are not due, 6 s
// are. The limit itself is included, so 4 s satisfy "older than 4". Without a lamp nothing is due,
// and a lamp that was never read is due at once.
TEST(LampReads, ThrottleTurnsDueAtSixWholeSeconds) {
    LightingPage page;
    EXPECT_FALSE(lamp_read_due(page, Instant{} + 1h));
    page.lamp = color_lamp();
    EXPECT_TRUE(lamp_read_due(page, Instant{} + 1h));
    page.last_read = Instant{} + 1h;
    EXPECT_FALSE(lamp_read_due(page, Instant{} + 1h + 5999ms));
    EXPECT_TRUE(lamp_read_due(page, Instant{} + 1h + 6s));
    EXPECT_TRUE(lamp_read_older_than(page, 4, Instant{} + 1h + 4s));
    // Ten seconds before the last read the difference is negative; it must not wrap into a huge
    // age and set off a read.
    EXPECT_FALSE(lamp_read_due(page, Instant{} + 1h - 10s));  // clock went backwards
}

// A value the user has just chosen is laid over the last read, so the page does not jump back
// while the change is under way.
TEST_F(LightingPageTest, SnapshotLaysThePendingValueOverTheLamp) {
    LampState lamp = color_lamp();
    show_single(lamp);
    panel.lighting.pending = {false, 0, PendingValue::kHue, 0xFF0000};
    auto snap = lighting_page_snapshot(panel);
    ASSERT_TRUE(snap);
    EXPECT_EQ(lamp_value_u32(*snap, "color"), 0xFF0000U);
    // The overlay does not invent a colour mode for a lamp that reports none; it changes only one
    // that is already there.
    EXPECT_FALSE(snap->values.contains("current-color-mode"));

    lamp.values["current-color-mode"] = json::Value::number_u64(1);
    take_lamp_read(panel.lighting, lamp, actions.now());
    panel.lighting.pending = {false, 0, PendingValue::kTemperature, 3000};
    snap = lighting_page_snapshot(panel);
    // The lamp reported mode 1, but a pending temperature implies mode 2, so the snapshot changes
    // both values together.
    EXPECT_EQ(lamp_value_u32(*snap, "current-color-mode"), 2U);
    EXPECT_EQ(lamp_value_or_pending(panel.lighting, "color-temperature"), 3000U);
    // The pending value applies to its own property only; brightness still comes from the lamp.
    EXPECT_EQ(lamp_value_or_pending(panel.lighting, "brightness"), 60U);

    // Two devices without detail switch to the list view, where no single lamp is shown and so no
    // snapshot exists.
    panel.lighting.devices.resize(2);
    EXPECT_FALSE(lighting_page_snapshot(panel));
    EXPECT_FALSE(shown_lamp(panel));
}

// Covers the single-lamp path. Clicks that set light properties or power stop a running recipe
// first, since the effect could otherwise overwrite the new setting; seat sensing leaves it
// running. A plain slider click starts no job.
TEST_F(LightingPageTest, JobPathClicksStartTheirJobs) {
    struct Case {
        LightingTag tag;
        std::uint32_t small;
        std::vector<Call> calls;
        std::optional<std::string> status;
    };
    const std::vector<Case> cases = {
        {LightingTag::Power, 0, {{"cancel run", "101"}, {"power", ""}}, std::nullopt},
        {LightingTag::SeatSensing, 1, {{"seat", "101 on"}}, "正在更新入座感应…"},
        {LightingTag::Swatch,
         0xABCDEF,
         {{"cancel run", "101"}, {"set", "101 color=11259375"}},
         "正在调节…"},
        {LightingTag::TemperaturePreset,
         3500,
         {{"cancel run", "101"}, {"set", "101 color-temperature=3500"}},
         "正在调节…"},
        {LightingTag::BrightnessPreset,
         30,
         {{"cancel run", "101"}, {"set", "101 brightness=30"}},
         "正在调节…"},
        // The lamp has no writable "mode": nothing is sent.
        {LightingTag::ScenePick, 2, {}, std::nullopt},
        {LightingTag::Reconnect, 0, {{"list", ""}}, std::nullopt},
        {LightingTag::StopEffect, 0, {{"cancel run", "101"}, {"refresh", ""}}, std::nullopt},
        {LightingTag::Slider, 3, {}, std::nullopt},
        {LightingTag::QrLogin, 0, {{"login", ""}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The lamp, status, power request and call list are set afresh for each row, so a pending
        // choice from one click cannot decide the next.
        show_single(color_lamp());
        panel.status.reset();
        panel.lamp_power_request = kNoPowerRequest;
        actions.calls.clear();
        click(c.tag, c.small);
        EXPECT_EQ(actions.calls, c.calls) << static_cast<int>(c.tag);
        EXPECT_EQ(panel.status, c.status) << static_cast<int>(c.tag);
    }
}

TEST_F(LightingPageTest, BusyActionSlotDropsPropertyChangesAndSeatSensing) {
    show_single(color_lamp());
    // The sender is kept in a variable so that the action slot stays occupied while the clicks
    // below arrive.
    Sender<ActionResult> running = panel.action.start();
    click(LightingTag::BrightnessPreset, 30);
    click(LightingTag::SeatSensing, 1);
    click(LightingTag::Swatch, 0x00FF00);
    // Not even the recipe run is cancelled: a click that cannot start its job must not stop a
    // running effect either.
    EXPECT_TRUE(actions.calls.empty());
    // The swatch is still shown until the next read.
    EXPECT_EQ(lamp_value_or_pending(panel.lighting, "color"), 0x00FF00U);
}

// Repeated clicks alternate between on and off even before the lamp has answered, because a
// pending request is inverted in preference to the last known state.
TEST_F(LightingPageTest, PowerClickInvertsTheRequestOrTheLamp) {
    LampState lamp = color_lamp();
    show_single(lamp);
    // A read already under way, or one planned for later, could bring back the state from before
    // the click. Both must be dropped when the power request is made.
    Sender<lighting::LampResult> read = panel.lamp_read.start();
    panel.lamp_read_back = actions.now();
    click(LightingTag::Power);
    EXPECT_EQ(panel.lamp_power_request, kPowerOff);
    EXPECT_FALSE(panel.lamp_read.busy());
    EXPECT_FALSE(panel.lamp_read_back);
    click(LightingTag::Power);  // a second click inverts the pending request, not the lamp
    EXPECT_EQ(panel.lamp_power_request, kPowerOn);

    // Without an "on" value there is nothing to invert, on either path.
    lamp.values.erase("on");
    panel.lamp_power_request = kNoPowerRequest;
    // Taken in again without its "on" value, and with the earlier request cleared, so the click
    // has neither a request nor a state to invert.
    show_single(lamp);
    actions.calls.clear();
    click(LightingTag::Power);
    EXPECT_EQ(panel.lamp_power_request, kNoPowerRequest);
    EXPECT_TRUE(actions.calls.empty());

    auto controllers = show_two(lamp, color_lamp("202"));
    click(LightingTag::Power);
    EXPECT_EQ(panel.lamp_power_request, kNoPowerRequest);
    EXPECT_TRUE(actions.calls.empty());
    EXPECT_TRUE(controllers[0]->send_queue.empty());
}

// With controllers a change goes into the shown lamp's own queue. The actions object sees no call
// at all, not even one to cancel a recipe run.
TEST_F(LightingPageTest, ControllerPathQueuesOnTheShownLamp) {
    auto controllers = show_two(color_lamp("101"), color_lamp("202", "吊灯"));
    click(LightingTag::Power);
    // The change is still in the queue because this controller has no folder and starts no worker
    // to send it.
    ASSERT_EQ(controllers[0]->send_queue.size(), 1U);
    EXPECT_EQ(controllers[0]->send_queue.front(),
              lighting::LampChange::flag(lighting::LampControl::On, false));
    // The optimistic snapshot is what the page shows now.
    EXPECT_EQ(lamp_power(*panel.lighting.lamp), kPowerOff);
    EXPECT_EQ(panel.status, "正在同步…");
    EXPECT_TRUE(actions.calls.empty());

    click(LightingTag::BrightnessPreset, 20);
    EXPECT_EQ(lamp_value_u32(*panel.lighting.lamp, "brightness"), 20U);
    EXPECT_TRUE(actions.calls.empty());

    // A controller that is not ready marks the lamp unread with its text.
    controllers[0]->ready = false;
    controllers[0]->last_error = "灯具离线了";
    // The click reports the controller's last error as the status instead of a progress text, so
    // the user learns why nothing happened.
    click(LightingTag::SeatSensing, 1);
    EXPECT_EQ(panel.status, "灯具离线了");
    EXPECT_FALSE(panel.lighting.values_read);
}

TEST_F(LightingPageTest, RowClicksFindTheirControllerByKey) {
    auto controllers = show_two(color_lamp("101"), color_lamp("202"));
    // Closing the detail gives the list, where each row click must name its own lamp.
    panel.lighting.detail = false;
    // The last argument is the controller's key, not its position: key 2 is the second controller,
    // at index 1.
    click(LightingTag::RowPower, 0, 2);
    click(LightingTag::RowColor, 0x123456, 2);
    click(LightingTag::RowSeatSensing, 0, 2);
    click(LightingTag::RowColor, 0x123456, 99);  // no such lamp
    EXPECT_TRUE(controllers[0]->send_queue.empty());
    // Changes are kept in click order. Power is inverted from on to off, and seat sensing from 0
    // to on.
    const std::deque<lighting::LampChange> expected = {
        lighting::LampChange::flag(lighting::LampControl::On, false),
        lighting::LampChange::value(lighting::LampControl::Color, 0x123456),
        lighting::LampChange::flag(lighting::LampControl::Sensor, true),
    };
    EXPECT_EQ(controllers[1]->send_queue, expected);

    // A request left over from the lamp shown before must not be applied to the one being opened,
    // so opening a row clears it.
    panel.lamp_power_request = kPowerOn;
    EXPECT_EQ(click(LightingTag::RowOpen, 0, 2), LightingEffect::refit);
    EXPECT_TRUE(panel.lighting.detail);
    EXPECT_EQ(panel.lighting.lamp->device.id, "202");
    EXPECT_EQ(panel.lamp_power_request, kNoPowerRequest);

    EXPECT_EQ(click(LightingTag::BackToList), LightingEffect::refit);
    EXPECT_FALSE(panel.lighting.detail);
    // Going back forces a fresh read of both lamps. Comparing the whole list also proves that the
    // earlier row clicks recorded no call.
    EXPECT_EQ(actions.calls, (std::vector<Call>{{"refresh controller", "101 forced"},
                                                {"refresh controller", "202 forced"}}));
    // The value returned by the refresh is stored with its controller; 7 is the fake's fixed
    // answer.
    EXPECT_EQ(panel.lighting.controllers[1].counter, 7U);
}

TEST_F(LightingPageTest, TextEntryEndsOnEveryClickButTheHexField) {
    show_single(color_lamp());
    // Text already in the buffer shows that entering the hex field keeps it, while leaving the
    // field empties it.
    panel.text.append("FF00");
    EXPECT_EQ(click(LightingTag::HexField), LightingEffect::repaint);
    EXPECT_TRUE(panel.lighting.hex_active);
    EXPECT_TRUE(panel.focus_held);
    EXPECT_EQ(panel.text.view(), "FF00");
    click(LightingTag::HexField);  // already focused: not taken twice
    EXPECT_EQ(actions.calls, (std::vector<Call>{{"take focus", ""}}));

    // Changing tab ends the text entry: the text is cleared and the keyboard focus handed back,
    // which has to happen because the field took it.
    click(LightingTag::Tab, 1);
    EXPECT_EQ(panel.lighting.tab, 1);
    EXPECT_EQ(click(LightingTag::Tab, 4), LightingEffect::none);  // no such tab
    EXPECT_EQ(panel.lighting.tab, 1);
    EXPECT_TRUE(panel.text.empty());
    EXPECT_FALSE(panel.lighting.hex_active);
    EXPECT_FALSE(panel.focus_held);
    EXPECT_EQ(actions.calls.back(), (Call{"return focus", ""}));
}

TEST_F(LightingPageTest, QrLoginReplacesAndCancelsTheRunningOne) {
    show_single(color_lamp());
    actions.login_starts = true;
    panel.status = "旧";
    EXPECT_EQ(click(LightingTag::QrLogin), LightingEffect::refit);
    ASSERT_TRUE(panel.lighting.login);
    // The flag is copied out before the second click replaces the handle; afterwards the first
    // login could no longer be reached through the panel.
    const auto first = panel.lighting.login->cancel;
    click(LightingTag::QrLogin);
    // Setting the shared flag is how the page tells the old login to stop; replacing the handle
    // alone would not tell it.
    EXPECT_TRUE(first->load());
    EXPECT_FALSE(panel.status);
    EXPECT_EQ(lighting_view(panel.lighting), LightingView::QrLogin);
    const auto second = panel.lighting.login->cancel;
    click(LightingTag::CancelLogin);
    EXPECT_TRUE(second->load());
    EXPECT_FALSE(panel.lighting.login);
}

TEST(RecipeEditorText, TypingFollowsFieldFiltersAndLimits) {
    struct Case {
        std::size_t field;
        std::u16string start;
        char16_t unit;
        std::u16string result;
    };
    // Field 3 takes digits only and refuses another after "100". Field 1 takes hex digits and also
    // the full-width comma. In field 0 the code 8 is backspace and removes a whole surrogate pair,
    // since half an emoji would be invalid text; control characters and 0xFFFE are refused, and 48
    // units is the limit.
    const std::vector<Case> cases = {
        {3, u"10", u'a', u"10"},
        {3, u"100", u'1', u"100"},
        {3, u"10", u'0', u"100"},
        {1, u"#ff", u'G', u"#ff"},
        {1, u"#FF", u'\xFF0C', u"#FF\xFF0C"},
        {0, u"灯\xD83D\xDE00", 8, u"灯"},
        {0, u"a", u'\t', u"a"},
        {0, u"a", 0xFFFE, u"a"},
        {0, std::u16string(48, u'x'), u'y', std::u16string(48, u'x')},
        {2, u"", 8, u""},
    };
    for (const Case& c : cases) {
        RecipeEditor editor;
        editor.focus = c.field;
        editor.texts[c.field] = c.start;
        editor_type_char(editor, c.unit);
        EXPECT_EQ(editor.texts[c.field], c.result) << c.field;
    }
    // A new editor has no focused field, so a typed character has nowhere to go and is dropped.
    RecipeEditor unfocused;
    editor_type_char(unfocused, u'1');
    EXPECT_TRUE(unfocused.texts[0].empty());
}

TEST(RecipeEditorText, AddingColoursByEffect) {
    struct Case {
        std::uint8_t effect;
        std::u16string start;
        std::uint32_t rgb;
        std::u16string result;
    };
    // Effects 2 and 3 keep a list of at most five, dropping the oldest to make room; a colour
    // already last in the list is not added again, whatever its letter case. Empty entries and
    // full-width commas are tidied into ", ". Effects 0, 1 and 4 hold one colour, so it replaces
    // the text. Bits above the low 24 are ignored: 0x01020304 gives #020304.
    const std::vector<Case> cases = {
        {2, u"#111111, #222222, #333333, #444444, #555555", 0xABCDEF,
         u"#222222, #333333, #444444, #555555, #ABCDEF"},
        {3, u"#111111, #222222, #333333, #444444, #abcdef", 0xABCDEF,
         u"#222222, #333333, #444444, #abcdef"},
        {2, u"#111111,,\xFF0C #222222 ,", 0x333333, u"#111111, #222222, #333333"},
        {0, u"#111111, #222222", 0x01020304, u"#020304"},
        {1, u"#111111", 0x333333, u"#333333"},
        {4, u"#111111", 0x333333, u"#333333"},
    };
    for (const Case& c : cases) {
        RecipeEditor editor;
        editor.recipe.effect = c.effect;
        // Starts as white so the check below can show that choosing a colour turns the recipe into
        // a coloured one.
        editor.recipe.white = true;
        editor.texts[1] = c.start;
        add_editor_color(editor, c.rgb);
        EXPECT_EQ(editor.texts[1], c.result) << static_cast<int>(c.effect);
        EXPECT_FALSE(editor.recipe.white);
    }
}

TEST(RecipeEditorText, OpeningTakesTheLampOrTheRecipe) {
    lighting::RecipeList list;
    list.recipes.push_back(lighting::default_recipe());
    list.recipes[0].name = "晚读";
    list.recipes[0].period_seconds = 6.5;
    list.recipes[0].colors = {"#111111", "#222222"};
    // With the edit flag set, index 0 names the recipe: texts come from it, not from the lamp, and
    // target remembers where to save.
    const RecipeEditor edit = open_recipe_editor(list, true, 0, color_lamp());
    EXPECT_EQ(edit.target, 0U);
    EXPECT_EQ(edit.texts[0], u"晚读");
    EXPECT_EQ(edit.texts[1], u"#111111, #222222");
    EXPECT_EQ(edit.texts[4], u"6.5");

    // Without a colour property a new recipe has to start as white and takes the lamp's current
    // temperature of 5000.
    LampState white = color_lamp();
    white.properties.erase("color");
    white.values["color-temperature"] = json::Value::number_u64(5000);
    const RecipeEditor fresh = open_recipe_editor(list, false, 0, white);
    EXPECT_FALSE(fresh.target);
    EXPECT_TRUE(fresh.recipe.white);
    EXPECT_EQ(fresh.texts[2], u"5000");
    EXPECT_EQ(fresh.texts[4], u"16");

    RecipeEditor from = fresh;
    // Brightness 0 becomes "1" in the editor.
    white.values["brightness"] = json::Value::number_u64(0);
    editor_from_lamp(from, white);
    EXPECT_EQ(from.texts[3], u"1");
    EXPECT_TRUE(from.recipe.white);
}

TEST(RecipeEditorText, BuildingTheRecipeChecksNumbers) {
    struct Case {
        std::uint8_t effect;
        bool white;
        std::u16string colors;
        std::u16string temperature;
        std::u16string brightness;
        std::u16string period;
        std::optional<std::string> error;
    };
    const std::string numbers = "请检查亮度、色温和周期。";
    // Only the numbers a recipe uses are checked: brightness in every case, temperature if white,
    // the period for the moving effects 1 and 2 but not for effect 0. That is why "x" and
    // "nonsense" pass where they are unused. Spaces and a plus sign are accepted, a minus is not.
    // The empty colour in the last row passes the number check and fails as an invalid recipe.
    const std::vector<Case> cases = {
        {2, false, u"#111111, #222222", u"x", u" 50 ", u"6.5", std::nullopt},
        {0, false, u"#111111", u"x", u"50", u"nonsense", std::nullopt},
        {1, false, u"#111111", u"", u"50", u"", numbers},
        {0, true, u"", u"+3000", u"50", u"", std::nullopt},
        {0, true, u"", u"", u"50", u"", numbers},
        {0, false, u"#111111", u"", u"-5", u"", numbers},
        {2, false, u"#111111,,#222222", u"", u"50", u"6",
         std::string(lighting::kRecipeInvalidText)},
    };
    for (const Case& c : cases) {
        RecipeEditor editor;
        editor.recipe.effect = c.effect;
        editor.recipe.white = c.white;
        // The order is name, colours, temperature, brightness, period, and then a sixth text that
        // stays the same for every row.
        editor.texts = {u"预设", c.colors, c.temperature, c.brightness, c.period, u"10"};
        const auto recipe = editor_to_recipe(editor);
        if (c.error) {
            ASSERT_FALSE(recipe);
            EXPECT_EQ(recipe.error().message(), *c.error);
        } else {
            EXPECT_TRUE(recipe) << (recipe ? "" : recipe.error().message());
        }
    }
    RecipeEditor editor;
    editor.recipe.effect = 2;
    editor.texts = {u"x", u"#111111, #222222", u"", u"50", u"6.5", u""};
    const auto built = editor_to_recipe(editor);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->period_seconds, 6.5);
    EXPECT_EQ(built->colors.size(), 2U);
}

TEST_F(LightingPageTest, EditorSaveTryAndRemoveThroughTheStore) {
    testing::TempDir dir;
    // Must come before the click on tab 3, which loads the recipes from this folder.
    actions.folder = dir.path();
    show_single(color_lamp());
    EXPECT_EQ(click(LightingTag::NewRecipe), LightingEffect::none);  // recipes not loaded yet
    click(LightingTag::Tab, 3);
    ASSERT_TRUE(panel.lighting.recipes);
    // New recipes go to the end, so this count is also the index of the first recipe saved below.
    const std::size_t presets = panel.lighting.recipes->recipes.size();

    EXPECT_EQ(click(LightingTag::NewRecipe), LightingEffect::refit);
    ASSERT_TRUE(panel.lighting.editor);
    click(LightingTag::EditorField, 0, 3);
    editor_type_char(*panel.lighting.editor, u'x');  // a letter never reaches a number field
    EXPECT_EQ(panel.lighting.editor->texts[3], u"40");
    // An empty brightness makes saving fail. The editor has to stay open then, or the user's other
    // entries would be lost.
    panel.lighting.editor->texts[3] = u"";
    click(LightingTag::EditorSave);
    EXPECT_EQ(panel.status, "请检查亮度、色温和周期。");
    EXPECT_TRUE(panel.lighting.editor);

    panel.lighting.editor->texts[0] = u"夜读";
    panel.lighting.editor->texts[3] = u"35";
    // Trying a recipe applies what is in the editor without storing it, so the list keeps its
    // length.
    click(LightingTag::EditorTry);
    EXPECT_EQ(actions.calls.back(), (Call{"apply", "夜读"}));
    EXPECT_EQ(panel.lighting.recipes->recipes.size(), presets);

    EXPECT_EQ(click(LightingTag::EditorSave), LightingEffect::refit);
    EXPECT_FALSE(panel.lighting.editor);
    EXPECT_FALSE(panel.status);
    ASSERT_EQ(panel.lighting.recipes->recipes.size(), presets + 1);
    EXPECT_EQ(panel.lighting.recipes->recipes.back().name, "夜读");
    EXPECT_TRUE(dir.exists("recipes.json"));

    click(LightingTag::ApplyRecipe, 0, presets);
    EXPECT_EQ(actions.calls.back(), (Call{"apply", "夜读"}));
    EXPECT_EQ(click(LightingTag::EditRecipe, 0, presets + 5), LightingEffect::none);

    // Far beyond the end, so the removal has to pull it back to the last full page: the supported
    // count minus 8 visible rows, or 0 when there are 8 or fewer. The check avoids subtracting
    // below zero in unsigned arithmetic.
    panel.lighting.recipe_scroll = 1000;
    click(LightingTag::RemoveRecipe, 0, presets);
    EXPECT_EQ(panel.lighting.recipes->recipes.size(), presets);
    EXPECT_EQ(panel.lighting.recipe_scroll, supported_recipe_count(panel.lighting) > 8
                                                ? supported_recipe_count(panel.lighting) - 8
                                                : 0);
    // Undo brings the removed recipe back, so the list is one longer than the presets again.
    click(LightingTag::UndoRecipes);
    EXPECT_EQ(panel.lighting.recipes->recipes.size(), presets + 1);
}

TEST_F(LightingPageTest, EditorEffectAndWhiteChoices) {
    show_single(color_lamp());
    // An empty list is enough: a new recipe can be started once recipes count as loaded, even if
    // there are none.
    panel.lighting.recipes = lighting::RecipeList{};
    click(LightingTag::NewRecipe);
    // Refers to the object inside the optional, so it is valid only until the back click below
    // closes the editor.
    RecipeEditor& editor = *panel.lighting.editor;
    click(LightingTag::EditorTemperature, 3200);
    EXPECT_TRUE(editor.recipe.white);
    EXPECT_EQ(editor.texts[2], u"3200");
    // Effect 2 exists only in colour, so choosing it also switches off the white set by the
    // temperature click.
    click(LightingTag::EditorEffect, 2);
    EXPECT_FALSE(editor.recipe.white);
    click(LightingTag::EditorWhite, 1);
    EXPECT_FALSE(editor.recipe.white);  // animated colour effects have no white form
    // There is no effect 9; the click is ignored and effect 2 stays.
    click(LightingTag::EditorEffect, 9);
    EXPECT_EQ(editor.recipe.effect, 2);
    click(LightingTag::EditorEffect, 1);
    click(LightingTag::EditorWhite, 1);
    EXPECT_TRUE(editor.recipe.white);
    click(LightingTag::EditorFromLamp);
    EXPECT_EQ(editor.texts[1], u"#112233");  // colour lamp in colour mode
    EXPECT_EQ(click(LightingTag::EditorBack), LightingEffect::refit);
    EXPECT_FALSE(panel.lighting.editor);
}

TEST_F(LightingPageTest, WheelScrollClampsWithoutUnderflow) {
    struct Case {
        std::size_t lamps;
        double width;
        std::uint64_t start;
        std::int32_t notches;
        std::uint64_t result;
    };
    // Negative notches scroll down. At 336 one column shows two lamps, so three lamps allow 1 step
    // and four allow 2. At 510 and 520 two columns show four, so three lamps cannot scroll and
    // five can by 1. A start of 9 is pulled back to 2 even with no movement. The smallest 32-bit
    // number has no positive counterpart in 32 bits, so negating it there would overflow.
    const std::vector<Case> cases = {
        {3, 336, 0, -1, 1},
        {3, 336, 1, -5, 1},
        {3, 336, 1, 3, 0},
        {3, 510, 0, -1, 0},
        {5, 520, 0, -4, 1},
        {1, 336, 0, -1, 0},
        {4, 336, 9, 0, 2},
        {4, 336, 0, std::numeric_limits<std::int32_t>::min(), 2},
        {4, 336, 2, std::numeric_limits<std::int32_t>::max(), 0},
    };
    for (const Case& c : cases) {
        panel.lighting = LightingPage{};
        panel.frame.width = c.width;
        panel.lighting.devices.resize(c.lamps);
        for (std::size_t i = 0; i < c.lamps; ++i) {
            // A null controller will do, since only the number of lamps counts for scrolling.
            panel.lighting.controllers.push_back({nullptr, 0});
        }
        panel.lighting.list_scroll = c.start;
        scroll_lighting_page(panel, c.notches);
        EXPECT_EQ(panel.lighting.list_scroll, c.result) << c.lamps << " " << c.notches;
    }

    // Scenes: 14 choices, 12 visible, two rows per notch.
    panel.lighting = LightingPage{};
    LampState lamp = color_lamp();
    lamp.properties["mode"] = writable("mode", std::vector<lighting::Scene>(14));
    panel.lighting.lamp = lamp;
    panel.lighting.tab = 2;
    EXPECT_TRUE(scroll_lighting_page(panel, -5));
    // Five notches ask for ten scenes, but 14 - 12 = 2 is the furthest. The next call returns
    // false because the position cannot change any more.
    EXPECT_EQ(panel.lighting.recipe_scroll, 2U);
    EXPECT_FALSE(scroll_lighting_page(panel, -1));
    panel.lighting.tab = 3;  // no recipes loaded: nothing to scroll, and back to the top
    // The tabs share recipe_scroll, so the 2 left by the scenes must be corrected here. That
    // counts as a change, hence true with zero notches.
    EXPECT_TRUE(scroll_lighting_page(panel, 0));
    EXPECT_EQ(panel.lighting.recipe_scroll, 0U);

    // The panel's own rows scroll on every page.
    panel.page = QuickPage::Wifi;
    panel.rows.resize(7);
    EXPECT_TRUE(scroll_lighting_page(panel, -10));
    // Seven rows stop at 2, so five are visible at once. With three rows left, the old offset is
    // brought back to 0.
    EXPECT_EQ(panel.list_scroll, 2U);
    panel.rows.resize(3);
    scroll_lighting_page(panel, -1);
    EXPECT_EQ(panel.list_scroll, 0U);
}

// A reply settles the power request only if it answers the one still pending. If the user has
// changed their mind meanwhile, the newer request must survive so that it is still sent.
TEST_F(LightingPageTest, PowerRaceKeepsTheLastChoice) {
    LampState lamp = color_lamp();
    lamp.values["on"] = json::Value::boolean(false);
    show_single(lamp);
    LampState lit = lamp;
    lit.values["on"] = json::Value::boolean(true);
    LampState unknown = lamp;
    unknown.values.erase("on");

    // A read-back is planned only when a successful reply matches the pending request. With a
    // newer request waiting, it would read a state that is about to change.
    struct Step {
        std::uint8_t finished;           // the request the job carried
        std::optional<LampState> reply;  // none: the job failed
        std::uint8_t pending_before;     // the request when the reply arrives
        std::uint8_t pending_after;
        bool read_back;
    };
    const std::vector<Step> steps = {
        // Plain toggle: settled, read back soon.
        {kPowerOn, lit, kPowerOn, kNoPowerRequest, true},
        {kPowerOn, std::nullopt, kPowerOn, kNoPowerRequest, false},
        // Toggled back off while "on" was in flight: "off" still goes out, whatever came back.
        {kPowerOn, lit, kPowerOff, kPowerOff, false},
        {kPowerOn, lamp, kPowerOff, kPowerOff, false},
        {kPowerOn, unknown, kPowerOff, kPowerOff, false},
        {kPowerOn, std::nullopt, kPowerOff, kPowerOff, false},
        {kPowerOff, lamp, kPowerOn, kPowerOn, false},
    };
    for (const Step& s : steps) {
        // Both are set again for each step, because the call under test may clear or fill them.
        panel.lamp_power_request = s.pending_before;
        panel.lamp_read_back.reset();
        const lighting::LampResult result =
            s.reply ? lighting::LampResult(*s.reply) : lighting::text_error("失败");
        take_lamp_power_reply(panel, s.finished, result, actions.now());
        EXPECT_EQ(panel.lamp_power_request, s.pending_after)
            << int(s.finished) << " " << int(s.pending_before);
        EXPECT_EQ(panel.lamp_read_back.has_value(), s.read_back);
    }

    // Scripted: click on, click off while the first job runs, the first reply arrives, then the
    // second job's reply.
    panel.lamp_power_request = kNoPowerRequest;
    // The steps above left their own replies in the page, so the lamp is put back to off before
    // the scripted run.
    show_single(lamp);
    click(LightingTag::Power);
    // Saved before the second click overwrites it: a reply has to be matched with the request its
    // own job carried.
    const std::uint8_t first = panel.lamp_power_request;
    EXPECT_EQ(first, kPowerOn);
    click(LightingTag::Power);
    EXPECT_EQ(panel.lamp_power_request, kPowerOff);
    // The reply says the lamp is on, but the user has already asked for off, so that request stays
    // pending.
    take_lamp_power_reply(panel, first, lit, actions.now());
    EXPECT_EQ(panel.lamp_power_request, kPowerOff);
    take_lamp_power_reply(panel, kPowerOff, lamp, actions.now());
    EXPECT_EQ(panel.lamp_power_request, kNoPowerRequest);
    EXPECT_EQ(lamp_power(*panel.lighting.lamp), kPowerOff);
}

}  // namespace
}  // namespace vellora::quick_controls
