// A stand-in for the Dock page, which is built beside the view, so the view's tests link on
// their own. It steps aside by itself as soon as the real source file is in the tree (a build
// that compiled this file before that should recompile it). It draws a mark the tests can see.

#include "app_window/view.hpp"

namespace vellora::app_window {

#if !__has_include("app_window/dock_page_view.cpp")
std::optional<RectDip> paint_dock_sections(ViewContext& view, const SeasonStripPainter&) {
    draw_view_text(view, "stand-in dock", {300, 100, 400, 120}, TextStyle::TextBody,
                   view.palette.text_primary);
    if (view.state.section == SettingsSection::Pins) {
        return RectDip{300, 200, 500, 230};
    }
    return std::nullopt;
}
#endif

}  // namespace vellora::app_window
