// Stand-ins for pieces of the settings window that are built beside the view (target comparison
// and the Dock, Lighting and Widgets pages), so the view's tests link on their own. Each one
// steps aside by itself as soon as the real source file is in the tree. The page stand-ins draw
// a mark the tests look for.

#include "app_window/targets.hpp"
#include "app_window/view.hpp"

namespace vellora::app_window {

#if !__has_include("app_window/targets.cpp")
bool targets_equal(const MainWindowTarget& a, const MainWindowTarget& b) noexcept {
    return a.op == b.op && a.byte == b.byte && a.x == b.x && a.y == b.y && a.number == b.number;
}
#endif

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

#if !__has_include("app_window/lighting_widgets_view.cpp")
std::optional<RectDip> paint_lighting_page_view(ViewContext& view) {
    draw_view_text(view, "stand-in lighting", {300, 100, 400, 120}, TextStyle::TextBody,
                   view.palette.text_primary);
    return RectDip{244, 120, 600, 400};
}

void paint_widgets_page(ViewContext& view) {
    draw_view_text(view, "stand-in widgets", {300, 100, 400, 120}, TextStyle::TextBody,
                   view.palette.text_primary);
}
#endif

}  // namespace vellora::app_window
