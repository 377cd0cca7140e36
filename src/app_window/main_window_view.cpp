// The settings window's frame: the sidebar, the title strip and the content area that one of
// the pages fills. Targets are recorded in drawing order, which is also the Tab order, so the
// order of the calls below is part of the window's behaviour.

#include <algorithm>
#include <array>
#include <string_view>

#include "app_window/view.hpp"

namespace vellora::app_window {

namespace {

// Paints one frame of the settings window and rebuilds the list of targets that input handling
// later looks points up in. paint_main_window_view first drops the previous frame's target list
// and part of its layout, then draws the sidebar and the title strip, and last lets the painter of
// the current page fill the clipped content area. All of them share one ViewContext, which carries
// the state, the palette and the window size in DIPs. Hover, selection and focus are read from the
// state while drawing, so a change in them shows only after another paint. What the page hands
// back (edit, panel, icon lists) leaves through the result.
constexpr std::string_view kVersionText = "v0.1.283";

// A sidebar entry. The one target value decides the hover fill, places the focus ring and is what
// gets recorded for clicks and keys.
struct NavRow {
    std::string_view label;
    ViewGlyph glyph;
    MainWindowTarget target;
};

// Positions matter here: row_selected and draw_sidebar refer to rows by index (1 carries the dock
// dot, 5 is the lighting row), so reordering or inserting entries means changing both. The three
// Dock entries use ShowSection, the others ShowPage.
const std::array<NavRow, 6> kNavRows{{
    {"概览", ViewGlyph::Grid,
     MainWindowTarget::with_byte(TargetOp::ShowPage,
                                 static_cast<std::uint8_t>(SettingsFeature::Home))},
    {"常规与行为", ViewGlyph::Monitor,
     MainWindowTarget::with_byte(TargetOp::ShowSection,
                                 static_cast<std::uint8_t>(SettingsSection::General))},
    {"外观与动效", ViewGlyph::Monitor,
     MainWindowTarget::with_byte(TargetOp::ShowSection,
                                 static_cast<std::uint8_t>(SettingsSection::Appearance))},
    {"固定应用", ViewGlyph::Monitor,
     MainWindowTarget::with_byte(TargetOp::ShowSection,
                                 static_cast<std::uint8_t>(SettingsSection::Pins))},
    {"桌面组件", ViewGlyph::Clock,
     MainWindowTarget::with_byte(TargetOp::ShowPage,
                                 static_cast<std::uint8_t>(SettingsFeature::Widgets))},
    {"桌面灯光", ViewGlyph::Bulb,
     MainWindowTarget::with_byte(TargetOp::ShowPage,
                                 static_cast<std::uint8_t>(SettingsFeature::Lighting))},
}};

// Dock rows test the page as well as the section because the section keeps its value while another
// page is open. With the initial state, page Home and section General, row 0 is selected and row 1
// is not.
bool row_selected(const MainWindowState& state, std::size_t row) {
    switch (row) {
        case 0:
            return state.page == SettingsFeature::Home;
        case 1:
            return state.page == SettingsFeature::Dock && state.section == SettingsSection::General;
        case 2:
            return state.page == SettingsFeature::Dock &&
                   state.section == SettingsSection::Appearance;
        case 3:
            return state.page == SettingsFeature::Dock && state.section == SettingsSection::Pins;
        case 4:
            return state.page == SettingsFeature::Widgets;
        default:
            return state.page == SettingsFeature::Lighting;
    }
}

void draw_sidebar(ViewContext& view) {
    const auto& p = view.palette;
    const float w = view.width;
    const float h = view.height;
    if (h > 0) {
        fill_view_rect(view, {0, 0, 216, h}, p.sidebar_background);
    }
    fill_view_rect(view, {215, 0, 216, h}, p.divider);
    if (w > 216) {
        fill_view_rect(view, {216, 47, w, 48}, p.divider);
    }
    // The canvas takes pixels while the view helpers take DIPs, so only this rectangle is scaled
    // by hand: at scale 1.5 the logo spans 27 to 63 across and 18 to 54 down.
    const auto s = static_cast<float>(view.scale);
    view.canvas.draw_image(view.resources.logo, graphics::RectF{18 * s, 12 * s, 42 * s, 36 * s}, 0,
                           1);
    draw_view_text(view, "Vellora", {52, 8, 122, 40}, TextStyle::TextHeading, p.text_primary);
    fill_bordered_round_rect(view, {123, 15, 183, 33}, 5, p.pill_fill, p.control_border);
    draw_centered_text(view, kVersionText, {123, 15, 183, 33}, TextStyle::TextSmall,
                       p.text_tertiary);
    draw_view_text(view, "工作区", {24, 62, 180, 83}, TextStyle::TextSmall, p.text_tertiary);

    for (std::size_t i = 0; i < kNavRows.size(); ++i) {
        // The lighting row's slot stays where it is while lighting is off, just empty.
        if (i == 5 && !view.inputs.preferences.LightingEnabled) {
            // Skipping the whole iteration also leaves the row unrecorded, so the blank slot can't
            // be clicked or reached with Tab.
            continue;
        }
        const auto& row = kNavRows[i];
        // Rows are 38 high at a pitch of 42, which leaves 4 DIPs between them: row 0 covers 88 to
        // 126, row 1 starts at 130.
        const float y = 88 + 42 * static_cast<float>(i);
        const RectDip rect{12, y, 204, y + 38};
        const bool selected = row_selected(view.state, i);
        // Selection wins over hover: a selected row under the pointer keeps its bordered fill and
        // accent bar and gets no hover fill.
        if (selected) {
            fill_bordered_round_rect(view, rect, 8, p.inset_fill, p.control_border);
            fill_round_rect(view, {12, y + 11, 15, y + 27}, 1.5F, p.accent);
        } else if (target_is_hot(view.state, row.target)) {
            fill_round_rect(view, rect, 8, p.hover_fill);
        }
        const std::uint32_t ink = selected ? p.text_primary : p.text_secondary;
        draw_view_glyph(view, row.glyph, 32, y + 19, 15, 1.7F, ink);
        draw_view_text(view, row.label, {50, y, 184, y + 38}, TextStyle::TextBody, ink);
        if (i == 1) {
            // A 7 DIP square with a 3.5 radius comes out as a circle, centred on the row at y +
            // 19. It takes the accent colour while the dock is enabled.
            fill_round_rect(view, {180.5F, y + 15.5F, 187.5F, y + 22.5F}, 3.5F,
                            view.inputs.sync.dock_enabled ? p.accent : p.text_tertiary);
        }
        draw_focus_ring(view, row.target, rect);
        record_target(view, row.target, rect, true);
    }

    const auto quit = MainWindowTarget::of(TargetOp::QuitApp);
    // Measured from the bottom edge, so the button follows the window's height: at 600 DIPs it
    // spans 551 to 584.
    const RectDip quit_rect{12, h - 49, 142, h - 16};
    const bool hot = target_is_hot(view.state, quit);
    if (hot) {
        fill_round_rect(view, quit_rect, 6, p.danger_wash);
    }
    const std::uint32_t ink = hot ? p.danger : p.text_secondary;
    draw_view_glyph(view, ViewGlyph::ExitArrow, 32, h - 33, 12, 1.7F, ink);
    draw_view_text(view, "退出 Vellora", {45, h - 48, 142, h - 17}, TextStyle::TextBody, ink);
    draw_focus_ring(view, quit, quit_rect);
    record_target(view, quit, quit_rect, true);
}

// The Dock page's title depends on its section too. A page or section value that no case names
// falls through to the empty title.
std::string_view page_title(const MainWindowState& state) {
    switch (state.page) {
        case SettingsFeature::Home:
            return "概览";
        case SettingsFeature::Dock:
            switch (state.section) {
                case SettingsSection::General:
                    return "设置 / 常规与行为";
                case SettingsSection::Appearance:
                    return "设置 / 外观与动效";
                case SettingsSection::Pins:
                    return "设置 / 固定应用";
            }
            break;
        case SettingsFeature::Lighting:
            return "设置 / 桌面灯光";
        case SettingsFeature::Widgets:
            return "桌面组件";
    }
    return {};
}

void draw_title_strip(ViewContext& view) {
    const auto& p = view.palette;
    const float w = view.width;
    draw_view_text(view, page_title(view.state), {244, 7, w - 154, 42}, TextStyle::TextSmall,
                   p.text_tertiary);
    struct WindowButton {
        TargetOp op;
        ViewGlyph glyph;
    };
    // The maximise glyph stays while the window is maximised: the button toggles either way.
    constexpr std::array<WindowButton, 3> kButtons{{
        {TargetOp::MinimizeWindow, ViewGlyph::Minimise},
        {TargetOp::MaximizeWindow, ViewGlyph::Maximise},
        {TargetOp::CloseWindow, ViewGlyph::Close},
    }};
    constexpr std::uint32_t kCloseHot = rgb_packed(0xC42B1C);
    for (std::size_t k = 0; k < kButtons.size(); ++k) {
        const auto target = MainWindowTarget::of(kButtons[k].op);
        // The strip of three 42 DIP buttons ends 8 DIPs before the right edge: in a window 1000
        // wide they start at 866, 908 and 950. That keeps them inside the 140 DIPs which
        // FrameHit's rule leaves out of the drag area, so keep the two in step.
        const float left = w - 134 + 42 * static_cast<float>(k);
        const RectDip rect{left, 7, left + 42, 41};
        const bool close = kButtons[k].op == TargetOp::CloseWindow;
        const bool hot = target_is_hot(view.state, target);
        if (hot) {
            fill_round_rect(view, rect, 6, close ? kCloseHot : p.hover_fill);
        }
        // Close alone swaps its glyph to white when hot, to stand out on the red fill; the other
        // two keep their colour.
        draw_view_glyph(view, kButtons[k].glyph, left + 21, 24, 9, 1.2F,
                        close && hot ? rgb_packed(0xFFFFFF) : p.text_secondary);
        draw_focus_ring(view, target, rect);
        record_target(view, target, rect, true);
    }
}

}  // namespace

MainWindowViewResult paint_main_window_view(graphics::Canvas& canvas,
                                            const ViewResources& resources, MainWindowState& state,
                                            const ViewInputs& inputs, const IconLookup& icons,
                                            const SeasonStripPainter& season_strip) {
    const ViewPalette palette = view_palette(inputs.sync.light_theme);
    canvas.clear(packed_color(palette.window_background));

    // These must go before the page paints: a page that shows no clock preview, strip or scrolling
    // writes nothing here, and input would otherwise act on what another page left.
    state.layout.clock_preview.reset();
    state.layout.preview_strip.reset();
    state.layout.page_max_scroll = 0;
    // Entries are appended as things are drawn, so without this the old frame's rectangles would
    // stay hittable. The hovered, focused and pressed targets are stored as values in the state,
    // not as indices into this list, and survive the clearing.
    state.targets.clear();

    // The scale divides the canvas size below, so zero or a negative value is replaced by 1. A
    // canvas 1500 pixels wide at scale 1.5 gives a view 1000 DIPs wide.
    const double scale = resources.scale > 0 ? resources.scale : 1.0;
    const auto size = canvas.size();
    ViewContext view{canvas,
                     resources,
                     state,
                     inputs,
                     icons,
                     palette,
                     scale,
                     static_cast<float>(size.width / scale),
                     static_cast<float>(size.height / scale),
                     std::nullopt,
                     {},
                     {}};

    // Sidebar before title strip before page: this makes Tab run through the navigation rows,
    // quit, the window buttons and then the page's own targets.
    draw_sidebar(view);
    draw_title_strip(view);

    // Starts just past the two divider lines, which end at 216 across and 48 down, so page content
    // can't paint over them.
    const RectDip content{217, 49, view.width - 1, view.height - 1};
    const auto s = static_cast<float>(scale);
    // A window narrower or shorter than the chrome still gets a well-formed (empty) clip.
    canvas.push_clip(graphics::RectF{content.left * s, content.top * s,
                                     std::max(content.left, content.right) * s,
                                     std::max(content.top, content.bottom) * s});
    // Holds the unclamped rectangle, unlike the canvas clip. In a window 100 DIPs wide it runs
    // from 217 to 99, which RectDip::empty reports as empty.
    view.clip = content;

    // Only the Dock page sets edit and only the Lighting page sets panel; on other pages they keep
    // their defaults.
    MainWindowViewResult result;
    switch (state.page) {
        case SettingsFeature::Home:
            paint_home_page(view);
            break;
        case SettingsFeature::Dock:
            result.edit = paint_dock_sections(view, season_strip);
            break;
        case SettingsFeature::Lighting:
            result.panel = paint_lighting_page_view(view);
            break;
        case SettingsFeature::Widgets:
            paint_widgets_page(view);
            break;
    }

    canvas.pop_clip();
    view.clip.reset();
    // Taken after the page has painted, since the lists collect in the view during drawing; moving
    // them out leaves the view's copies spent.
    result.icon_requests = std::move(view.icon_requests);
    result.icon_placements = std::move(view.icon_placements);
    return result;
}

}  // namespace vellora::app_window
