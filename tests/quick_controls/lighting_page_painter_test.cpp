/*
 * Paints the lighting page onto a recording canvas and checks what it leaves behind: the hit
 * regions in panel.regions and the recorded text and rectangle operations. Lamp states are built
 * from lists of property names, put into the fixture's panel by show_lamp or show_list, and
 * painted through paint(), which empties the previous results first. Tests then pick regions by
 * tag; a region's small and large fields carry the value, index or controller key that a click
 * would act on. Tests near the end check gradient stops, lamp titles and the overview data without
 * painting.
 */
#include "quick_controls/lighting_page_painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "graphics/recording_canvas.hpp"
#include "lighting/recipes/recipe_store.hpp"

namespace vellora::quick_controls {
namespace {

using graphics::RecordingCanvas;
using graphics::TextOp;
using lighting::LampState;

// Readable and writable with step 1 and no choices, so the range passed in is what decides which
// presets fit and where a slider stands.
lighting::Property writable(std::string name, std::uint32_t lo, std::uint32_t hi) {
    lighting::Property p;
    p.name = std::move(name);
    p.readable = true;
    p.writable = true;
    p.minimum = lo;
    p.maximum = hi;
    p.step = 1;
    return p;
}

// Each known name adds a property and a current value, except "sensor", which gets a property but
// no value. An unknown name is ignored without an error, so a typing slip here shows up only as a
// missing control. The device name is built from the id: "101" gives "台灯101".
LampState lamp_with(std::vector<std::string> props, std::string id = "101") {
    LampState lamp;
    lamp.device.id = std::move(id);
    lamp.device.name = "台灯" + lamp.device.id;
    for (const std::string& name : props) {
        if (name == "brightness") {
            lamp.properties[name] = writable(name, 1, 100);
            lamp.values[name] = json::Value::number_u64(60);
        } else if (name == "color-temperature") {
            lamp.properties[name] = writable(name, 2700, 6500);
            lamp.values[name] = json::Value::number_u64(4000);
        } else if (name == "color") {
            lamp.properties[name] = writable(name, 0, 0xFFFFFF);
            lamp.values[name] = json::Value::number_u64(0xFF726F);
        } else if (name == "on") {
            lamp.properties[name] = writable(name, 0, 1);
            lamp.values[name] = json::Value::boolean(true);
        } else if (name == "mode") {
            // The range allows 0 to 20, but only 14 choices exist, numbered 0 to 13. A choice's
            // value therefore equals its index, which the scene scrolling test relies on.
            lighting::Property mode = writable(name, 0, 20);
            for (std::uint32_t s = 0; s < 14; ++s) {
                mode.choices.push_back({s, "场景" + std::to_string(s)});
            }
            lamp.properties[name] = mode;
            lamp.values[name] = json::Value::number_u64(3);
        } else if (name == "sensor") {
            lamp.properties[name] = writable(name, 0, 1);
        }
    }
    return lamp;
}

// Has what all four tabs need, but no "sensor".
LampState full_lamp() {
    return lamp_with({"on", "brightness", "color-temperature", "color", "mode"});
}

// The lamp state and ready flag are set by hand, so no read has to finish before the controller
// counts as ready. The folder callback returns nothing. The key is what row regions later carry in
// their large field.
LampControllerRef ready_controller(const LampState& lamp, std::uint64_t key) {
    auto c = std::make_shared<lighting::LampController>(
        lamp.device, key,
        lighting::ControlsEnvironment{nullptr,
                                      [] { return std::optional<std::filesystem::path>{}; }});
    c->lamp = lamp;
    c->ready = true;
    return c;
}

struct LightingPainterTest : ::testing::Test {
    QuickControlsPanel panel = new_quick_controls_panel(
        QuickPage::Lighting, appearance::Preferences{}, appearance::Controls{}, panel_host::Popup{},
        PixelPoint{}, PixelRect{}, DeviceStatus{}, Instant{});
    RecordingCanvas canvas;
    PanelPaintInput input;
    // Keeps the sending end of the started action alive while the panel should look busy. To go
    // back to idle, tests drop this sender and also cancel panel.action.
    Sender<ActionResult> busy_job;

    // Replaces the device list with this one lamp and marks its values as read, which leads to the
    // single-lamp view. Login, editor, client, recipes and controllers are left as they were, so a
    // test that loops must reset those itself.
    void show_lamp(const LampState& lamp, std::uint8_t tab) {
        panel.lighting.lamp = lamp;
        panel.lighting.devices = {lamp.device};
        panel.lighting.values_read = true;
        panel.lighting.tab = tab;
    }
    // Appends to the lists instead of replacing them, so a second call adds lamps. Ids restart at
    // 200 and keys at 10 on each call: lamp i has id 200 + i and key 10 + i.
    void show_list(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const LampState lamp = lamp_with({"on", "brightness"}, std::to_string(200 + i));
            panel.lighting.devices.push_back(lamp.device);
            panel.lighting.controllers.push_back({ready_controller(lamp, 10 + i), 0});
        }
    }
    void make_busy() { busy_job = panel.action.start(); }
    // Regions and canvas are emptied first so that counts and lookups describe this paint alone.
    // Painting twice in one test is therefore fine, but results needed from the first paint must
    // be copied before the second.
    Result<void> paint() {
        panel.regions.clear();
        canvas.reset();
        PanelPaint p(canvas, panel, input);
        return paint_lighting_page(p);
    }
    // Returns copies in the order they were recorded, so index 0 is the first region painted with
    // that tag, and the result stays usable after the next paint clears panel.regions.
    std::vector<PanelHitRegion> regions_of(LightingTag tag) const {
        std::vector<PanelHitRegion> out;
        std::copy_if(
            panel.regions.begin(), panel.regions.end(), std::back_inserter(out),
            [&](const PanelHitRegion& r) { return r.kind == static_cast<std::uint32_t>(tag); });
        return out;
    }
    bool drew(std::string_view text) const { return canvas.find_text(text) != nullptr; }
};

TEST_F(LightingPainterTest, ViewFollowsLoginListAndLamp) {
    // No lamp: the connect button, withheld while a job reads.
    ASSERT_TRUE(paint().ok());
    EXPECT_TRUE(drew("连接米家"));
    ASSERT_EQ(regions_of(LightingTag::QrLogin).size(), 1U);
    make_busy();
    ASSERT_TRUE(paint().ok());
    EXPECT_TRUE(drew("正在读取…"));
    EXPECT_TRUE(regions_of(LightingTag::QrLogin).empty());

    // A running QR login wins even over a current lamp.
    show_lamp(full_lamp(), 0);
    // tx stays in scope until the test ends, so the channel still has its sender while the page
    // paints, and no login event has been sent yet.
    auto [tx, rx] = make_channel<lighting::LoginEvent>(2);
    panel.lighting.login =
        lighting::QrLoginHandle{std::move(rx), std::make_shared<std::atomic<bool>>(false)};
    ASSERT_TRUE(paint().ok());
    EXPECT_TRUE(drew("正在获取二维码…"));
    // Counting every region, not just the cancel tag, proves that nothing of the lamp underneath
    // can be clicked during the login.
    ASSERT_EQ(panel.regions.size(), 1U);
    EXPECT_EQ(panel.regions[0].kind, static_cast<std::uint32_t>(LightingTag::CancelLogin));
}

TEST_F(LightingPainterTest, LampListColumnsFollowWidth) {
    struct Case {
        bool hosted;
        double width;
        std::size_t lamps;
        std::vector<float> card_x;  // left edge of each card's open region
        std::vector<float> card_y;
    };
    // At width 336 there is one column and two cards fit, so the third lamp gets no region. At 520
    // there are two columns and four of five lamps fit; the second column starts at 17.5 + 264.5 =
    // 282. Rows are 222 apart (226, then 448).
    const Case cases[] = {
        {false, 336, 3, {25, 25}, {226, 448}},
        {true, 520, 5, {17.5F, 17.5F + 264.5F, 17.5F, 17.5F + 264.5F}, {226, 226, 448, 448}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The page is replaced because show_list appends: without this the second case would hold
        // eight lamps instead of five.
        panel.lighting = LightingPage{};
        panel.host = c.hosted ? PanelHost{panel_host::Hosted{}} : PanelHost{panel_host::Popup{}};
        panel.frame.width = c.width;
        show_list(c.lamps);
        ASSERT_TRUE(paint().ok());
        const auto open = regions_of(LightingTag::RowOpen);
        ASSERT_EQ(open.size(), c.card_x.size());
        for (std::size_t i = 0; i < open.size(); ++i) {
            EXPECT_FLOAT_EQ(open[i].x0, c.card_x[i]);
            EXPECT_FLOAT_EQ(open[i].y0, c.card_y[i]);
            // Keys start at 10 in show_list and the list is not scrolled, so card i must carry key
            // 10 + i.
            EXPECT_EQ(open[i].large, 10 + i);
        }
        EXPECT_EQ(regions_of(LightingTag::RowPower).size(), c.card_x.size());
        EXPECT_EQ(regions_of(LightingTag::RowBrightness).size(), c.card_x.size());
    }
}

TEST_F(LightingPainterTest, LampListScrollPastTheEndDrawsNothing) {
    show_list(3);
    panel.lighting.list_scroll = 1;
    ASSERT_TRUE(paint().ok());
    ASSERT_EQ(regions_of(LightingTag::RowOpen).size(), 2U);
    // With one lamp scrolled away the first card belongs to the second lamp, whose key is 10 + 1 =
    // 11.
    EXPECT_EQ(regions_of(LightingTag::RowOpen)[0].large, 11U);
    // 4 is just beyond the three lamps. The largest 64-bit value catches index arithmetic that
    // wraps: adding even 1 to it would give 0 and bring the first lamp back.
    for (const std::uint64_t scroll : {std::uint64_t{4}, ~std::uint64_t{0}}) {
        panel.lighting.list_scroll = scroll;
        ASSERT_TRUE(paint().ok());
        EXPECT_TRUE(regions_of(LightingTag::RowOpen).empty());
    }
}

TEST_F(LightingPainterTest, TabsShowOnlyWhatTheLampWrites) {
    show_lamp(lamp_with({"on", "brightness", "color-temperature"}), 1);
    ASSERT_TRUE(paint().ok());
    const auto tabs = regions_of(LightingTag::Tab);
    ASSERT_EQ(tabs.size(), 2U);  // 白光 and 我的
    EXPECT_EQ(tabs[0].small, 1U);
    EXPECT_EQ(tabs[1].small, 3U);
    // Two tabs share the bar, (292 - 3) / 2 = 144.5 wide each, so hidden tabs leave no gap behind.
    EXPECT_FLOAT_EQ(tabs[0].x1 - tabs[0].x0, (292 - 3) / 2.0F);
    EXPECT_FALSE(drew("彩光"));

    // No tab at all still leaves the bar drawn and records nothing.
    show_lamp(lamp_with({"on"}), 0);
    ASSERT_TRUE(paint().ok());
    EXPECT_TRUE(regions_of(LightingTag::Tab).empty());
    EXPECT_TRUE(regions_of(LightingTag::Slider).empty());
}

// Presets outside the lamp's 2700 to 6500 range are skipped, and the rest are placed by their own
// running index rather than by a fixed slot. Three fit in a row, so 5000 (k = 3) starts the second
// row at x 18, y 226 + 48 = 274.
TEST_F(LightingPainterTest, TemperaturePresetsOutsideTheRangeMoveUp) {
    show_lamp(full_lamp(), 1);
    ASSERT_TRUE(paint().ok());
    const auto presets = regions_of(LightingTag::TemperaturePreset);
    const std::uint32_t kelvins[] = {2700, 3300, 4000, 5000, 6500};
    ASSERT_EQ(presets.size(), std::size(kelvins));
    for (std::size_t k = 0; k < presets.size(); ++k) {
        EXPECT_EQ(presets[k].small, kelvins[k]);
        // 101.33 is a rounded step, so x is compared with a tolerance, while y uses whole steps of
        // 48.
        EXPECT_NEAR(presets[k].x0, 18 + 101.33F * static_cast<float>(k % 3), 0.01);
        EXPECT_FLOAT_EQ(presets[k].y0, 226 + 48 * static_cast<float>(k / 3));
    }
    EXPECT_FALSE(drew("烛光"));
    EXPECT_EQ(regions_of(LightingTag::BrightnessPreset).size(), 4U);
}

TEST_F(LightingPainterTest, BusyKeepsOnlyTabsAndButtons) {
    // These regions would change the lamp. They are summed over all tags because each tab records
    // a different mix of them.
    const LightingTag gated[] = {LightingTag::Slider,           LightingTag::Swatch,
                                 LightingTag::HexField,         LightingTag::TemperaturePreset,
                                 LightingTag::BrightnessPreset, LightingTag::ScenePick,
                                 LightingTag::ApplyRecipe};
    auto gated_count = [&] {
        std::size_t n = 0;
        for (const LightingTag tag : gated) {
            n += regions_of(tag).size();
        }
        return n;
    };
    for (const std::uint8_t tab : {0, 1, 2, 3}) {
        SCOPED_TRACE(int{tab});
        // Undoes make_busy from the previous round; otherwise the idle paint below would already
        // be gated.
        busy_job = {};
        panel.action.cancel();
        show_lamp(full_lamp(), tab);
        // Recipes have to be loaded for tab 3 to have rows that can be gated.
        panel.lighting.recipes = lighting::RecipeList{lighting::built_in_recipes(), std::nullopt};
        ASSERT_TRUE(paint().ok());
        // The idle count must be above zero first, or the zero expected while busy would also pass
        // for a tab that draws nothing.
        EXPECT_GT(gated_count(), 0U);
        make_busy();
        ASSERT_TRUE(paint().ok());
        EXPECT_EQ(gated_count(), 0U);
        EXPECT_EQ(regions_of(LightingTag::Tab).size(), 4U);
        EXPECT_EQ(regions_of(LightingTag::NewRecipe).size(), tab == 3 ? 1U : 0U);
    }
    // Values not read yet gate the same regions, and offer a reconnect instead.
    busy_job = {};
    panel.action.cancel();
    show_lamp(full_lamp(), 0);
    panel.lighting.values_read = false;
    ASSERT_TRUE(paint().ok());
    EXPECT_EQ(gated_count(), 0U);
    EXPECT_EQ(regions_of(LightingTag::QrLogin).size(), 1U);
    EXPECT_TRUE(drew("灯具暂时离线"));
}

TEST_F(LightingPainterTest, LampStatusLineAndPowerSwitch) {
    // line is the text the status must begin with, not the whole of it, because the "已开启 · " case
    // goes on with further text.
    struct Case {
        std::uint8_t request;
        std::optional<std::string> status;
        bool values_read;
        bool busy;
        bool client;
        std::string line;
        bool power_region;
    };
    // An explicit status wins, even over a pending power request. Without one, a pending request
    // shows as switching; unread values show as connecting while busy and as offline otherwise.
    // The power region depends on the client alone and stays while a job runs.
    const Case cases[] = {
        {kNoPowerRequest, std::nullopt, true, false, true, "已开启 · ", true},
        {kNoPowerRequest, std::nullopt, false, false, true, "灯具暂时离线", true},
        {kNoPowerRequest, std::nullopt, false, true, true, "正在连接", true},
        {kNoPowerRequest, "出错了", true, false, true, "出错了", true},
        {kPowerOff, std::nullopt, true, true, true, "正在切换…", true},
        {kPowerOn, "稍等", true, false, true, "稍等", true},
        {kNoPowerRequest, std::nullopt, true, false, false, "已开启 · ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        busy_job = {};
        panel.action.cancel();
        show_lamp(full_lamp(), 2);
        panel.lamp_power_request = c.request;
        panel.status = c.status;
        panel.lighting.values_read = c.values_read;
        panel.lighting.client =
            c.client ? std::make_shared<lighting::SharedLightingClient>() : nullptr;
        if (c.busy) {
            make_busy();
        }
        ASSERT_TRUE(paint().ok());
        bool found = false;
        for (const auto& op : canvas.ops<TextOp>()) {
            // The status line is found by its position, so a wrong text fails the comparison
            // instead of going unnoticed. The found flag makes the test fail when no text is drawn
            // there at all.
            if (op.box.left == 28 && op.box.top == 80) {
                found = true;
                // rfind with start position 0 can match only at the beginning, so the result 0
                // means "starts with".
                EXPECT_EQ(op.text.rfind(c.line, 0), 0U) << op.text;
            }
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(regions_of(LightingTag::Power).size(), c.power_region ? 1U : 0U);
    }
}

TEST_F(LightingPainterTest, RecipeRowsAndUserButtons) {
    show_lamp(full_lamp(), 3);
    std::vector<lighting::Recipe> list = lighting::built_in_recipes();
    ASSERT_EQ(list.size(), 16U);
    lighting::Recipe mine = lighting::default_recipe();
    mine.id = "u1";
    mine.name = "我的预设";
    list.push_back(mine);
    panel.lighting.recipes = lighting::RecipeList{list, std::nullopt};
    // Recipes the lamp cannot play are not counted, so this may be smaller than list.size().
    // Scrolling goes by this count, while a region's large field holds the index in the full list.
    const std::size_t supported = supported_recipe_count(panel.lighting);
    ASSERT_GT(supported, 8U);
    // Scroll so the user's recipe is among the rows, however far the presets reach.
    panel.lighting.recipe_scroll = supported - 1;
    ASSERT_TRUE(paint().ok());
    const auto apply = regions_of(LightingTag::ApplyRecipe);
    ASSERT_EQ(apply.size(), 1U);
    // The user's recipe follows 16 built-in ones, so its index is 16 whatever row it is painted
    // on.
    EXPECT_EQ(apply[0].large, 16U);
    // A user's row is 122 wide against 142 for a built-in one: the 20 given up make room for the
    // edit and remove buttons.
    EXPECT_FLOAT_EQ(apply[0].x1 - apply[0].x0, 122);
    ASSERT_EQ(regions_of(LightingTag::EditRecipe).size(), 1U);
    ASSERT_EQ(regions_of(LightingTag::RemoveRecipe).size(), 1U);

    panel.lighting.recipe_scroll = 0;
    ASSERT_TRUE(paint().ok());
    const auto rows = regions_of(LightingTag::ApplyRecipe);
    ASSERT_EQ(rows.size(), 8U);
    for (const auto& row : rows) {
        EXPECT_LT(row.large, 16U);
        EXPECT_FLOAT_EQ(row.x1 - row.x0, 142);
    }
    EXPECT_TRUE(regions_of(LightingTag::EditRecipe).empty());

    // A scroll far past the list (after removals) neither wraps nor draws rows.
    panel.lighting.recipe_scroll = ~std::uint64_t{0};
    ASSERT_TRUE(paint().ok());
    EXPECT_TRUE(regions_of(LightingTag::ApplyRecipe).empty());
    EXPECT_EQ(regions_of(LightingTag::NewRecipe).size(), 1U);
}

TEST_F(LightingPainterTest, ScenesScrollClampsItsThumb) {
    // The scenes tab scrolls through recipe_scroll too; it has no scroll field of its own.
    show_lamp(full_lamp(), 2);
    for (const std::uint64_t scroll : {std::uint64_t{0}, std::uint64_t{2}, std::uint64_t{500}}) {
        SCOPED_TRACE(scroll);
        panel.lighting.recipe_scroll = scroll;
        ASSERT_TRUE(paint().ok());
        const auto scenes = regions_of(LightingTag::ScenePick);
        // Of the 14 scenes 12 fit. Scrolled by 2, scenes 2 to 13 still fill the page; 500 is past
        // the end and leaves none.
        EXPECT_EQ(scenes.size(), scroll == 0 ? 12U : scroll == 2 ? 12U : 0U);
        if (!scenes.empty()) {
            EXPECT_EQ(scenes[0].small, scroll);
        }
        // The thumb (x 313.5..316.5) stays inside its track whatever the scroll.
        for (const auto& op : canvas.ops<graphics::RectOp>()) {
            if (op.rect.left == 313.5F) {
                EXPECT_GE(op.rect.top, 160);
                EXPECT_LE(op.rect.bottom, 368.01F);
            }
        }
    }
}

// With minimum equal to maximum the span is zero, so a position worked out as (value - minimum) /
// span would divide by zero. The brightness value 60 also lies outside its range of 50 to 50, yet
// is still shown as "60%".
TEST_F(LightingPainterTest, SlidersOverAnEmptyRangeSitAtTheStart) {
    LampState lamp = full_lamp();
    lamp.properties["brightness"].minimum = 50;
    lamp.properties["brightness"].maximum = 50;
    lamp.properties["color-temperature"].minimum = 4000;
    lamp.properties["color-temperature"].maximum = 4000;
    show_lamp(lamp, 1);
    ASSERT_TRUE(paint().ok());
    // The colour-temperature thumb sits at the bar's start (x 25).
    bool thumb_at_start = false;
    for (const auto& op : canvas.ops<graphics::RectOp>()) {
        // The thumb is centred on its point, so half its size, 6.5, is taken off both coordinates:
        // left 18.5, top 185.5.
        if (op.rect.left == 25 - 6.5F && op.rect.top == 192 - 6.5F) {
            thumb_at_start = true;
        }
    }
    EXPECT_TRUE(thumb_at_start);
    EXPECT_TRUE(drew("60%"));
    ASSERT_EQ(regions_of(LightingTag::TemperaturePreset).size(), 1U);
    EXPECT_EQ(regions_of(LightingTag::TemperaturePreset)[0].small, 4000U);
}

// In hosted mode drawing moves up by 38 while regions keep panel coordinates. The name, at 54 in
// the panel, is drawn at 16, but the hex field's region stays at 360. Anyone comparing a region
// with a drawing must allow for that shift.
TEST_F(LightingPainterTest, HostedDrawsAboveTheHiddenStripButRecordsPanelPlaces) {
    panel.host = panel_host::Hosted{};
    show_lamp(full_lamp(), 0);
    ASSERT_TRUE(paint().ok());
    const auto* name = canvas.find_text("台灯101");
    ASSERT_NE(name, nullptr);
    EXPECT_FLOAT_EQ(std::get<TextOp>(name->op).box.top, 54 - 38);
    const auto hex = regions_of(LightingTag::HexField);
    ASSERT_EQ(hex.size(), 1U);
    EXPECT_FLOAT_EQ(hex[0].y0, 360);

    // Opened from the list, the hosted back bar pushes the lamp's lines down.
    panel.lighting.devices.push_back(lamp_with({"on"}, "102").device);
    panel.lighting.detail = true;
    ASSERT_TRUE(paint().ok());
    const auto back = regions_of(LightingTag::BackToList);
    ASSERT_EQ(back.size(), 1U);
    EXPECT_FLOAT_EQ(back[0].y0, 39);
    // The text is looked up again because paint() reset the canvas. The back bar moves it from 54
    // to 69 in panel terms, so from 16 to 31 as drawn.
    EXPECT_FLOAT_EQ(std::get<TextOp>(canvas.find_text("台灯101")->op).box.top, 69 - 38);
}

TEST_F(LightingPainterTest, FailedGradientStopsThePage) {
    show_lamp(full_lamp(), 0);
    // The page is painted directly, not through paint(), so that no canvas reset comes between
    // setting up this failure and using it.
    canvas.fail(Error::message_only("no brush"));
    PanelPaint p(canvas, panel, input);
    panel.regions.clear();
    EXPECT_FALSE(paint_lighting_page(p).ok());
    // The error has to end the page at once: the hex field and swatches are not recorded after a
    // failed gradient.
    EXPECT_TRUE(regions_of(LightingTag::HexField).empty());
    EXPECT_TRUE(regions_of(LightingTag::Swatch).empty());
}

TEST_F(LightingPainterTest, EditorHidesColourEffectsForAWhiteLamp) {
    struct Case {
        std::vector<std::string> props;
        std::size_t effects;
        bool white_switch;
    };
    const Case cases[] = {
        {{"on", "brightness", "color-temperature"}, 2, false},
        {{"on", "brightness", "color-temperature", "color"}, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effects);
        const LampState lamp = lamp_with(c.props);
        show_lamp(lamp, 3);
        panel.lighting.recipes = lighting::RecipeList{lighting::built_in_recipes(), std::nullopt};
        panel.lighting.editor = RecipeEditor{};
        // A lamp without colour edits a white recipe and so gets temperature chips; a colour lamp
        // starts with a colour recipe and gets colour chips.
        panel.lighting.editor->recipe.white = !c.white_switch;
        ASSERT_TRUE(paint().ok());
        EXPECT_EQ(regions_of(LightingTag::EditorEffect).size(), c.effects);
        EXPECT_EQ(regions_of(LightingTag::EditorWhite).size(), c.white_switch ? 2U : 0U);
        EXPECT_EQ(regions_of(LightingTag::EditorSave).size(), 1U);
        EXPECT_TRUE(regions_of(LightingTag::ApplyRecipe).empty());
        // The editor takes the brightness row's place.
        EXPECT_TRUE(regions_of(LightingTag::Slider).empty());
        if (c.white_switch) {
            EXPECT_EQ(regions_of(LightingTag::EditorColor).size(), 8U);
        } else {
            // 2200 K lies below the lamp's range.
            const auto chips = regions_of(LightingTag::EditorTemperature);
            ASSERT_EQ(chips.size(), 3U);
            EXPECT_EQ(chips[0].small, 2700U);
        }
    }
}

// Seven stops cover six equal steps, and the last repeats the first so that the bar closes the hue
// circle. Stop 3, for example, sits at 3 / 6 = 0.5.
TEST(HueGradientStops, SoftenedHuesAroundTheCircle) {
    const auto stops = hue_gradient_stops();
    ASSERT_EQ(stops.size(), 7U);
    // 0.34 x 255 = 87 for a channel outside the hue, 255 inside.
    const std::uint8_t want[7][3] = {{255, 87, 87}, {255, 255, 87}, {87, 255, 87}, {87, 255, 255},
                                     {87, 87, 255}, {255, 87, 255}, {255, 87, 87}};
    for (std::size_t i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(stops[i].position, static_cast<float>(i) / 6);
        EXPECT_EQ(stops[i].r, want[i][0]);
        EXPECT_EQ(stops[i].g, want[i][1]);
        EXPECT_EQ(stops[i].b, want[i][2]);
        EXPECT_EQ(stops[i].a, 255);
    }
}

// A recognised model replaces the name the user gave the lamp; without a model the name is used.
TEST(LampTitle, NamedModels) {
    lighting::Device d;
    d.name = "床头";
    EXPECT_EQ(lamp_title(d), "床头");
    d.model = "xiaomi.light.bed3";
    EXPECT_EQ(lamp_title(d), "米家床头灯3");
    d.model = "lymax.light.jfzndm";
    EXPECT_EQ(lamp_title(d), "LYMAX M6显示器挂灯");
}

TEST_F(LightingPainterTest, OverviewRowsForTwoLamps) {
    show_list(2);
    // A controller that is not ready must show the reading text and offer no power key, so its row
    // cannot be switched before its state is known.
    panel.lighting.controllers[1].controller->ready = false;
    const LightingOverview overview = lighting_overview(panel.lighting);
    EXPECT_EQ(overview.lamp_count, 2U);
    EXPECT_TRUE(overview.list_view);
    EXPECT_FALSE(overview.detail_open);
    ASSERT_EQ(overview.lamp_rows.size(), 2U);
    EXPECT_TRUE(overview.lamp_rows[0].has_controller);
    EXPECT_EQ(overview.lamp_rows[0].status, brightness_status_text(true, 60));
    EXPECT_EQ(overview.lamp_rows[0].power_key, std::optional<std::uint64_t>{10});
    EXPECT_EQ(overview.lamp_rows[1].status, "正在读取…");
    EXPECT_EQ(overview.lamp_rows[1].power_key, std::nullopt);

    // A third lamp: no rows, just the summary.
    show_list(1);
    // show_list appended one more lamp, so the overview now sees three devices, not one.
    EXPECT_TRUE(lighting_overview(panel.lighting).lamp_rows.empty());
}

}  // namespace
}  // namespace vellora::quick_controls
