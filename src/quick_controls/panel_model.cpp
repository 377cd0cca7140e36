/*
 * Builds a panel's starting records and keeps its list selection from outliving the rows it
 * indexes.
 */
#include "quick_controls/panel_model.hpp"

#include <utility>

namespace vellora::quick_controls {

DeviceStatus hosted_device_status() noexcept {
    DeviceStatus d;
    d.wifi_name = std::nullopt;
    d.muted = kStateOn;
    d.wifi_radio = kStateUnknown;
    d.bluetooth_radio = kStateUnknown;
    d.night_light = kStateUnknown;
    d.refreshed = 0;
    return d;
}

QuickControlsPanel new_quick_controls_panel(QuickPage page, const appearance::Preferences& prefs,
                                            const appearance::Controls& controls, PanelHost host,
                                            PixelPoint anchor, const PixelRect& work_area,
                                            const DeviceStatus& devices, Instant now) {
    QuickControlsPanel panel;
    panel.page = page;
    panel.masks = quick_controls_masks(prefs.QuickControls, prefs.LightingEnabled);
    panel.controls = controls;
    // `host` was taken by value, so it is moved in; nothing below may read the parameter again.
    panel.host = std::move(host);
    panel.anchor = anchor;
    panel.work_area = work_area;
    panel.devices = devices;
    panel.next_refresh = now + kPeriodicRefresh;
    panel.last_tick = now;
    panel.caret_phase = now;
    return panel;
}

void change_quick_page(QuickControlsPanel& panel, QuickPage page) {
    panel.page = page;
    // The selection and the last click hold indexes into these rows, so they are dropped together
    // with them; a kept index could name an unrelated row of the next page.
    panel.rows.clear();
    panel.selected.reset();
    panel.last_row_click.reset();
    panel.list_scroll = 0;
}

const PanelRow* selected_row(const QuickControlsPanel& panel) noexcept {
    // With 3 rows a selection of 3 gives null. The returned pointer refers into `rows`, so it is
    // good only until that vector changes.
    if (!panel.selected || *panel.selected >= panel.rows.size()) {
        return nullptr;
    }
    return &panel.rows[*panel.selected];
}

}  // namespace vellora::quick_controls
