/*
 * Checks how results of the quick panel become steps the dock can act on. dock_step_for takes a
 * panel result and a commit flag and gives an empty step, a step holding the dock's matching
 * result type, or an error. dock_step_for_tick does the same for slider values that arrive on a
 * tick, and panel_message_commits says which window messages may save a change. The last two tests
 * read the panel's state directly: which device switches are known, and whether the panel still
 * holds the pointer.
 */
#include "dock/quick_panel_results.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "dock/message_routing.hpp"
#include "quick_controls/panel_regions.hpp"

namespace vellora::dock {
namespace {

namespace qc = quick_controls;

// Three different values, so that a swapped or lost member would fail the equality checks below.
const appearance::Controls kControls{52, 1.6, 9};

// Background is set after construction so that comparing whole App records also covers a field
// that new_app_record was not given.
appearance::App resident_app() {
    appearance::App app = appearance::new_app_record("QQ.exe", "QQ", "C:\\QQ\\QQ.exe");
    app.Background = true;
    return app;
}

// Every kind of result crosses with its payload and the commit flag it was given.
TEST(QuickPanelResults, EachResultBecomesTheDocksOwn) {
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit);
        auto none = dock_step_for(qc::PanelResult{qc::panel_result::None{}}, commit);
        ASSERT_TRUE(none.ok());
        EXPECT_FALSE(none->has_value());

        // 0x41 sets a low and a higher bit, so both a narrowed and a shifted copy would show.
        auto bits = dock_step_for(qc::panel_result::ModuleBits{0x41}, commit);
        ASSERT_TRUE(bits.ok());
        ASSERT_TRUE(bits->has_value());
        const auto* q = std::get_if<panel_result::QuickControlsBits>(&(*bits)->result);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->bits, 0x41u);
        EXPECT_EQ((*bits)->commit, commit);

        // Unpinning travels in the same result type as pinning: pin == false has to arrive as a
        // payload and must not be taken for an empty step.
        for (const bool pin : {false, true}) {
            auto pinned = dock_step_for(qc::panel_result::PinApp{resident_app(), pin}, commit);
            ASSERT_TRUE(pinned.ok());
            ASSERT_TRUE(pinned->has_value());
            const auto* p = std::get_if<panel_result::PinApp>(&(*pinned)->result);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->app, resident_app());
            EXPECT_EQ(p->pinned, pin);
        }

        auto sized = dock_step_for(qc::panel_result::DockControls{kControls}, commit);
        ASSERT_TRUE(sized.ok());
        ASSERT_TRUE(sized->has_value());
        const auto* l = std::get_if<panel_result::LiveControls>(&(*sized)->result);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->controls, kControls);
        EXPECT_EQ((*sized)->commit, commit);
    }
}

// A repaint that failed inside the panel ends the run with the panel's own code.
TEST(QuickPanelResults, FailureKeepsItsCode) {
    // The top bit marks a failing HRESULT. The cast keeps the bit pattern, and the same value has
    // to come back from the error unchanged.
    const HResult code = static_cast<HResult>(0x88990001u);
    auto failed = dock_step_for(qc::panel_result::Failed{code}, true);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().hresult(), code);
}

// A wheel turn has no release after it that could save its value, so it commits at once. Losing
// the capture is not a release and commits nothing.
TEST(QuickPanelResults, OnlyReleaseAndWheelCommit) {
    namespace wm = win_message;
    const std::vector<std::pair<std::uint32_t, bool>> cases{
        {wm::kLeftButtonUp, true},    {wm::kMouseWheel, true},       {wm::kMouseMove, false},
        {wm::kLeftButtonDown, false}, {0x0102 /* WM_CHAR */, false}, {wm::kCaptureChanged, false},
    };
    for (const auto& [message, commits] : cases) {
        EXPECT_EQ(panel_message_commits(message), commits) << std::hex << message;
    }
}

// A slider dragged outside the window: live values preview, the release there saves them.
TEST(QuickPanelResults, TickControlsAreLiveUntilFinal) {
    // A tick without slider values gives no step at all, which differs from a step with commit ==
    // false.
    EXPECT_FALSE(dock_step_for_tick(std::nullopt).has_value());
    for (const bool final : {false, true}) {
        const auto step = dock_step_for_tick(qc::TickControls{kControls, final});
        ASSERT_TRUE(step.has_value());
        EXPECT_EQ(step->controls, kControls);
        EXPECT_EQ(step->commit, final);
    }
}

// A device is known once a value was read for it, even 0: wifi_radio = 0 turns the first flag
// true. The order is Wi-Fi, Bluetooth, night light.
TEST(QuickPanelResults, KnownDeviceStatesFollowThePanelsSwitches) {
    qc::DeviceStatus devices;
    EXPECT_EQ(known_device_states(devices), (std::array<bool, 3>{false, false, false}));
    devices.wifi_radio = 0;
    devices.night_light = 1;
    // Volume and mute are no switches of their own.
    devices.muted = 0;
    EXPECT_EQ(known_device_states(devices), (std::array<bool, 3>{true, false, true}));
    devices.bluetooth_radio = 1;
    EXPECT_EQ(known_device_states(devices), (std::array<bool, 3>{true, true, true}));
}

// The dock holds its size edits open only for the Dock page's sliders, not for the volume.
TEST(QuickPanelResults, DockSliderDragAndHeldPointer) {
    // A fresh panel holds nothing, so here the first argument alone decides. The later cases pass
    // false, so the one field each panel sets must be enough by itself.
    qc::QuickControlsPanel panel;
    EXPECT_FALSE(dragging_dock_slider(panel));
    EXPECT_FALSE(pointer_held_by_panel(false, panel));
    EXPECT_TRUE(pointer_held_by_panel(true, panel));

    panel.dragged = qc::panel_region(qc::PanelKind::VolumeSlider, 0, 0, 10, 10);
    EXPECT_FALSE(dragging_dock_slider(panel));
    panel.dragged = qc::panel_region(qc::PanelKind::DockControlSlider, 0, 0, 10, 10, 0, 1);
    EXPECT_TRUE(dragging_dock_slider(panel));

    qc::QuickControlsPanel typing;
    typing.focus_held = true;
    EXPECT_TRUE(pointer_held_by_panel(false, typing));
    qc::QuickControlsPanel pressing;
    pressing.pressed = qc::panel_region(qc::PanelKind::VolumeSlider, 0, 0, 10, 10);
    EXPECT_TRUE(pointer_held_by_panel(false, pressing));
}

}  // namespace
}  // namespace vellora::dock
