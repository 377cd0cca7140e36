#pragma once
// The list pages (Wi-Fi, Bluetooth, sound outputs, resident apps) and the Dock page's sliders.

#include <string>

#include "base/error.hpp"
#include "quick_controls/panel_painter.hpp"

namespace vellora::quick_controls {

// The Wi-Fi and Bluetooth pages' subtitle and radio switch, beside the header.
void paint_radio_header(PanelPaint& p);

// The card of rows, its scrollbar, and the action bar under it.
void paint_list_page(PanelPaint& p);

// The three size sliders and the restore button; a slider's gradient failure ends the paint.
Result<void> paint_dock_page(PanelPaint& p);

// The status line of a Wi-Fi network row.
std::string wifi_row_status(const quick_devices::WifiNetwork& network);

}  // namespace vellora::quick_controls
