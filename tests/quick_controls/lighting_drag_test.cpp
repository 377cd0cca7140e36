/*
 * Drives the lighting page's sliders with cursor positions and checks what a drag leaves in the
 * panel and what a release sends. Helpers build a lamp, a panel showing it and a hit region for
 * one slider. A drag on the shown lamp sets panel.lighting.pending, and end_lighting_slider_drag
 * passes that value to the actions if it belongs to the released slider. A drag on a card instead
 * queues the change at once on the controller whose key the region carries, so its release sends
 * nothing more.
 */
#include "quick_controls/lighting_drag.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lighting/controls/lamp_controller.hpp"

namespace vellora::quick_controls {
namespace {

using lighting::LampState;
using lighting::Property;

TEST(HsvToRgb, SectorsWrapAndChannelsRound) {
    struct Case {
        float hue;
        float s;
        float v;
        std::uint32_t rgb;
    };
    // Hue wraps at 360, so -60 equals 300 and 360 equals 0, and a saturation or value above 1
    // counts as 1. Hue 30 at half saturation has the channels 1, 0.75 and 0.5, which times 255
    // round to 255, 191 and 128, or 0xFFBF80.
    const std::vector<Case> cases = {
        {0, 1, 1, 0xFF0000},   {120, 1, 1, 0x00FF00},   {240, 1, 1, 0x0000FF},
        {300, 1, 1, 0xFF00FF}, {-60, 1, 1, 0xFF00FF},   {360, 1, 1, 0xFF0000},
        {60, 1, 1, 0xFFFF00},  {180, 1, 1, 0x00FFFF},   {0, 0, 1, 0xFFFFFF},
        {200, 1, 0, 0x000000}, {30, 0.5F, 1, 0xFFBF80}, {90, 2, 2, 0x80FF00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hsv_to_rgb(c.hue, c.s, c.v), c.rgb) << c.hue << " " << c.s << " " << c.v;
    }
}

Property ranged(std::string name, std::uint32_t lo, std::uint32_t hi, std::uint32_t step,
                bool writable = true) {
    Property p;
    p.name = std::move(name);
    p.readable = true;
    p.writable = writable;
    p.minimum = lo;
    p.maximum = hi;
    p.step = step;
    return p;
}

// The values hold a colour and a brightness but no temperature, so a temperature drag has just the
// property's range to work from. The colour's minimum is 1, which matters when a drag reaches
// black.
LampState lamp(std::uint32_t color = 0xFF0000, bool color_writable = true) {
    LampState l;
    l.device = {"42", "台灯", "m", "", true};
    l.properties = {{"brightness", ranged("brightness", 1, 100, 1)},
                    {"color-temperature", ranged("color-temperature", 2700, 6500, 100)},
                    {"color", ranged("color", 1, 0xFFFFFF, 1, color_writable)}};
    l.values = {{"color", json::Value::number_u64(color)},
                {"brightness", json::Value::number_u64(40)}};
    return l;
}

QuickControlsPanel panel_showing(const LampState& l) {
    QuickControlsPanel panel;
    panel.page = QuickPage::Lighting;
    panel.lighting.devices = {l.device};
    panel.lighting.lamp = l;
    return panel;
}

// The kind tells the drag which property is meant. The bars run from 25 to 309, seven pixels
// inside 18 and 316.
PanelHitRegion slider(std::uint8_t kind) {
    return lighting_region(LightingTag::Slider, 18, 0, 316, 10, kind);
}

TEST(DragLightingSlider, BrightnessAndTemperatureStepAlongTheirRange) {
    struct Case {
        std::uint8_t slider;
        float x;
        std::uint32_t value;
    };
    // The position is t = (x - 25) / 284, held between 0 and 1, and the value goes to the nearest
    // step counted from the minimum. At 167 t is 0.5: 99 x 0.5 = 49.5 rounds to 50 and gives 51,
    // while half of the 38 temperature steps gives 2700 + 19 x 100 = 4600.
    const std::vector<Case> cases = {
        {PendingValue::kBrightness, 25, 1},
        {PendingValue::kBrightness, 0, 1},  // left of the bar
        {PendingValue::kBrightness, 167, 51},
        {PendingValue::kBrightness, 309, 100},
        {PendingValue::kBrightness, 900, 100},
        {PendingValue::kTemperature, 25, 2700},
        {PendingValue::kTemperature, 167, 4600},
        {PendingValue::kTemperature, 309, 6500},
    };
    for (const Case& c : cases) {
        QuickControlsPanel panel = panel_showing(lamp());
        drag_lighting_slider(panel, slider(c.slider), c.x, 0);
        EXPECT_EQ(panel.lighting.pending.kind, c.slider) << c.x;
        EXPECT_EQ(panel.lighting.pending.value, c.value) << int(c.slider) << " at " << c.x;
    }
}

TEST(DragLightingSlider, AStepOfZeroCountsAsOne) {
    LampState l = lamp();
    l.properties["brightness"].step = 0;
    QuickControlsPanel panel = panel_showing(l);
    drag_lighting_slider(panel, slider(PendingValue::kBrightness), 25 + 284 * 0.25F, 0);
    EXPECT_EQ(panel.lighting.pending.value, 26U);  // 1 + round(99 / 4)
}

TEST(DragLightingSlider, HueBarRemembersItsHueForTheColourField) {
    QuickControlsPanel panel = panel_showing(lamp(0xFF0000));
    // t × 359 = 120 on the hue bar.
    drag_lighting_slider(panel, slider(PendingValue::kHue), 25 + 284 * (120.0F / 359.0F), 0);
    EXPECT_EQ(panel.lighting.pending.kind, PendingValue::kHue);
    // The hue becomes a fully saturated colour at full value. The 120 is kept beside it because a
    // hue cannot be read back from a grey or black colour.
    EXPECT_EQ(panel.lighting.pending.value, 0x00FF00U);
    EXPECT_TRUE(panel.lighting.pending.hue_remembered);
    EXPECT_FLOAT_EQ(panel.lighting.pending.hue, 120);

    // Full saturation at the field's right edge, half value halfway down: the remembered hue.
    drag_lighting_slider(panel, slider(PendingValue::kColor), 316, 158 + 63);
    EXPECT_EQ(panel.lighting.pending.kind, PendingValue::kColor);
    // The lamp still stores red, so the green comes from the pending hue. The field is 126 high,
    // so 63 down leaves a value of 0.5, and 127.5 rounds to 0x80.
    EXPECT_EQ(panel.lighting.pending.value, 0x008000U);
}

TEST(DragLightingSlider, ColourFieldTakesTheLampsHueWithoutARememberedOne) {
    struct Case {
        float x;
        float y;
        std::uint32_t value;
    };
    // Saturation grows from x 18 to 316 and value falls from y 158 to 284. Black would be 0, below
    // the colour's minimum, so it becomes 1, and a point below the field counts as its bottom
    // edge.
    const std::vector<Case> cases = {
        {316, 158, 0x0000FF},  // the lamp's blue, full
        {18, 158, 0xFFFFFF},   // no saturation
        {316, 284, 0x000001},  // no value: limited to the property's minimum
        {316, 500, 0x000001},
    };
    for (const Case& c : cases) {
        QuickControlsPanel panel = panel_showing(lamp(0x0000FF));
        drag_lighting_slider(panel, slider(PendingValue::kColor), c.x, c.y);
        EXPECT_EQ(panel.lighting.pending.value, c.value) << c.x << "," << c.y;
    }
}

TEST(DragLightingSlider, NeedsAShownLampWithTheWritableProperty) {
    // A drag that cannot apply leaves the pending kind at none, which also keeps a later release
    // from sending anything.
    QuickControlsPanel read_only = panel_showing(lamp(0xFF0000, false));
    drag_lighting_slider(read_only, slider(PendingValue::kHue), 100, 0);
    EXPECT_EQ(read_only.lighting.pending.kind, PendingValue::kNone);

    QuickControlsPanel none;
    none.page = QuickPage::Lighting;
    drag_lighting_slider(none, slider(PendingValue::kBrightness), 100, 0);
    EXPECT_EQ(none.lighting.pending.kind, PendingValue::kNone);

    QuickControlsPanel unknown = panel_showing(lamp());
    drag_lighting_slider(unknown, slider(7), 100, 0);
    EXPECT_EQ(unknown.lighting.pending.kind, PendingValue::kNone);
}

LampControllerRef ready_controller(const LampState& l, std::uint64_t key) {
    // Without a folder the controller starts no worker, so queued changes stay visible.
    auto c = std::make_shared<lighting::LampController>(
        l.device, key,
        lighting::ControlsEnvironment{nullptr,
                                      [] { return std::optional<std::filesystem::path>{}; }});
    c->lamp = l;
    c->ready = true;
    return c;
}

TEST(DragLightingSlider, CardSlidersQueueOnTheirLampsController) {
    struct Case {
        const char* what;
        double width;
        bool hosted;
        std::size_t card;  // which of the two cards
        float x;
        std::uint32_t brightness;
    };
    // One column 336 wide: cards span 8..328, slider 25..311.
    // Two columns 520 wide: cards 247 wide at 8 and 265; the second's slider 282..495.
    const std::vector<Case> cases = {
        {"one column, left end", 336, false, 0, 25, 1},
        {"one column, middle", 336, false, 1, 168, 51},
        {"one column, right end", 336, false, 0, 311, 100},
        {"two columns, second card left end", 520, false, 1, 282, 1},
        {"two columns, second card right end", 520, false, 1, 495, 100},
        {"hosted margin", 336, true, 0, 17.5F, 1},
    };
    // A slider's ends lie 17 inside its card: 8 + 17 = 25 and 328 - 17 = 311 in one column, 265 +
    // 17 = 282 and 265 + 247 - 17 = 495 for the second of two. In one column x 168 is halfway,
    // which gives 51 again.
    for (const Case& c : cases) {
        QuickControlsPanel panel;
        panel.page = QuickPage::Lighting;
        panel.frame.width = c.width;
        if (c.hosted) {
            panel.host = panel_host::Hosted{};
        }
        LampState first = lamp();
        LampState second = lamp();
        second.device.id = "43";
        panel.lighting.devices = {first.device, second.device};
        panel.lighting.controllers = {{ready_controller(first, 11), 0},
                                      {ready_controller(second, 12), 0}};
        const std::uint64_t key = c.card == 0 ? 11 : 12;
        // The region's unit rectangle does not set the scale. The slider's ends follow from the
        // panel's width and the card's place in the list, and the key picks the controller.
        drag_lighting_slider(panel, lighting_region(LightingTag::RowBrightness, 0, 0, 1, 1, 0, key),
                             c.x, 0);
        const auto& queue = panel.lighting.controllers[c.card].controller->send_queue;
        ASSERT_EQ(queue.size(), 1U) << c.what;
        EXPECT_EQ(queue.front(),
                  lighting::LampChange::value(lighting::LampControl::Brightness, c.brightness))
            << c.what;
        EXPECT_TRUE(panel.lighting.controllers[1 - c.card].controller->send_queue.empty())
            << c.what;
    }
}

TEST(DragLightingSlider, ACardScrolledOutOfSightIsLeftAlone) {
    QuickControlsPanel panel;
    panel.page = QuickPage::Lighting;
    LampState first = lamp();
    panel.lighting.devices = {first.device};
    panel.lighting.controllers = {{ready_controller(first, 11), 0}};
    // The lamp has a writable colour temperature, so it is the scroll offset that stops the drag:
    // it moves the single card out of view.
    panel.lighting.list_scroll = 1;
    drag_lighting_slider(panel, lighting_region(LightingTag::RowTemperature, 0, 0, 1, 1, 0, 11),
                         200, 0);
    EXPECT_TRUE(panel.lighting.controllers[0].controller->send_queue.empty());
}

// Records property writes as name=value text and does nothing for the other actions, so a test can
// compare what was sent, and in which order.
class RecordingActions final : public LightingActions {
  public:
    std::vector<std::string> set;
    Instant now() override { return Instant{}; }
    void start_lamp_power() override {}
    void start_seat_sensing(LampJobArgument, bool) override {}
    void start_apply_recipe(lighting::Recipe) override {}
    void start_lamp_refresh() override {}
    void start_lamp_list_refresh() override {}
    void start_set_property(LampJobArgument, std::string name, json::Value value) override {
        set.push_back(name + "=" + value.number_text());
    }
    std::optional<lighting::QrLoginHandle> start_qr_login() override { return std::nullopt; }
    bool take_keyboard_focus() override { return false; }
    void return_keyboard_focus(std::uintptr_t) override {}
    std::optional<std::filesystem::path> recipe_folder() override { return std::nullopt; }
    void cancel_recipe_run(std::string_view) override {}
    std::uint64_t refresh_controller(lighting::LampController&, bool) override { return 0; }
};

TEST(EndLightingSliderDrag, CommitsOnlyTheSliderWhoseValueIsPending) {
    struct Case {
        std::uint8_t released;
        std::uint8_t pending;
        std::vector<std::string> expected;
    };
    // The hue bar and the colour field write the same property, yet releasing one does not commit
    // a value pending from the other: the kinds must match exactly.
    const std::vector<Case> cases = {
        {PendingValue::kBrightness, PendingValue::kBrightness, {"brightness=51"}},
        {PendingValue::kTemperature, PendingValue::kTemperature, {"color-temperature=51"}},
        {PendingValue::kHue, PendingValue::kHue, {"color=51"}},
        {PendingValue::kColor, PendingValue::kHue, {}},
        {PendingValue::kBrightness, PendingValue::kNone, {}},
    };
    for (const Case& c : cases) {
        QuickControlsPanel panel = panel_showing(lamp());
        panel.lighting.client = std::make_shared<lighting::SharedLightingClient>();
        panel.lighting.pending.kind = c.pending;
        // The release passes the value on as it is: 51 goes out even for the temperature, whose
        // range starts at 2700.
        panel.lighting.pending.value = 51;
        RecordingActions actions;
        end_lighting_slider_drag(panel, slider(c.released), actions);
        EXPECT_EQ(actions.set, c.expected) << int(c.released) << "/" << int(c.pending);
    }
    // A card slider's changes already went out live.
    QuickControlsPanel panel = panel_showing(lamp());
    // A matching kind is pending here, so it is the region's card tag that decides that nothing is
    // sent.
    panel.lighting.pending.kind = PendingValue::kBrightness;
    RecordingActions actions;
    end_lighting_slider_drag(panel, lighting_region(LightingTag::RowBrightness, 0, 0, 1, 1, 0, 1),
                             actions);
    EXPECT_TRUE(actions.set.empty());
}

}  // namespace
}  // namespace vellora::quick_controls
