// A stand-in for the app icon routine that the Dock page view provides, so the Pins section's
// tests link on their own. It steps aside by itself as soon as the real source file is in the
// tree. Like the real routine it asks for every icon the lookup does not know.

#include "app_window/view.hpp"

namespace vellora::app_window {

#if !__has_include("app_window/dock_page_view.cpp")
void draw_app_icon(ViewContext& view, const appearance::App& app, RectDip rect) {
    fill_round_rect(view, rect, 6, view.palette.pill_fill);
    if (!view.icons(app.LaunchItem)) {
        view.icon_requests.push_back(IconRequest{app.LaunchItem, app.LaunchItem, app.ImagePath});
    }
}
#endif

}  // namespace vellora::app_window
