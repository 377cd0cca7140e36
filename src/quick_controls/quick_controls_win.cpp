/*
 * Puts the quick-controls panel into a Win32 window, either a free popup or a window placed inside
 * a parent, and ties the panel logic to mouse, keyboard, clipboard, volume and background workers.
 * One QuickControlsWindow owns the state, and three bridge classes hold a reference to it: the
 * panel functions call them for input, lighting and window work. Creation fills the panel record
 * and lighting page, makes the window, then lays out, paints and starts the first jobs. Afterwards
 * messages change the panel, while the tick polls the pointer, moves the jobs on and repaints when
 * needed. A user action first opens a job slot in the panel, and the slot's sender goes to a
 * worker with the request.
 */
#include <windows.h>

#include "quick_controls/quick_controls_win.hpp"

#include <endpointvolume.h>
#include <windowsx.h>

#include <cmath>
#include <utility>

#include "base/com_win.hpp"
#include "base/win_error_win.hpp"
#include "graphics/wic_image_win.hpp"
#include "lighting/storage.hpp"
#include "quick_controls/lighting_drag.hpp"
#include "quick_controls/lighting_page.hpp"
#include "quick_controls/lighting_page_painter.hpp"
#include "quick_controls/panel_jobs.hpp"
#include "quick_controls/panel_layout.hpp"
#include "quick_controls/panel_painter.hpp"
#include "quick_controls/panel_rows.hpp"
#include "quick_controls/panel_window.hpp"
#include "quick_controls/quick_state_report.hpp"
#include "quick_devices/volume_win.hpp"
#include "windowing/popup_window_win.hpp"

namespace vellora::quick_controls {

namespace {
class InputBridge;
class LightingBridge;
class WindowBridge;
}  // namespace

// The state that the three bridges share. They keep a reference to this object, so its address
// must stay the same: deleting the copy operations also rules out moves, and the create functions
// hand it out behind a unique_ptr.
class QuickControlsWindow {
  public:
    QuickControlsWindow();
    ~QuickControlsWindow();
    QuickControlsWindow(const QuickControlsWindow&) = delete;
    QuickControlsWindow& operator=(const QuickControlsWindow&) = delete;

    QuickControlsPanel panel;
    // Empty until a create function has made the window, so helpers that can run without one test
    // it before use.
    std::optional<windowing::PopupWindow> popup;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    bool light = false;
    std::shared_ptr<PanelWorkers> workers;
    PanelTextFormats formats = panel_text_formats(1);
    // A fixed set keyed by the icon's name: rebuilt in place, never added to.
    PanelIcons icons;
    // Set while a volume endpoint is held. write_volume then reuses this object instead of going
    // through set_master_volume.
    ComPtr<IAudioEndpointVolume> endpoint;
    // The instant a close was asked for, handed to the window's fade-out.
    std::optional<Instant> close_at;

    // The bridge types are only declared at this point. unique_ptr needs them complete to destroy
    // them, which is why the constructor and destructor are defined after the bridge classes.
    std::unique_ptr<InputBridge> input;
    std::unique_ptr<LightingBridge> lighting;
    std::unique_ptr<WindowBridge> window;
};

namespace {

Instant clock_now() {
    return system_clock().now();
}

HWND content_of(const QuickControlsWindow& w) noexcept {
    return w.popup ? w.popup->content_window() : nullptr;
}

// Gives the screen pixel of the panel's top left corner, against which hits are tested. Without a
// window it gives 0,0, so a caller that cares has to test popup itself.
PixelPoint origin_of(const QuickControlsWindow& w) noexcept {
    if (!w.popup) {
        return {};
    }
    if (w.popup->hosted()) {
        // A hosted window is placed with SetWindowPos and not with set_position, so its origin is
        // asked of the window itself.
        POINT p{0, 0};
        ClientToScreen(w.popup->content_window(), &p);
        return {p.x, p.y};
    }
    return w.popup->position();
}

// Draws one frame and presents it at `now`. Nothing is presented if the frame or the panel content
// fails, and a missing window counts as success.
Result<void> paint(QuickControlsWindow& w, Instant now) {
    if (!w.popup) {
        return ok_result();
    }
    PanelPaintInput input;
    input.light = w.light;
    input.formats = w.formats;
    input.icons = &w.icons;
    input.lighting = lighting_overview(w.panel.lighting);
    input.lighting_page = [](PanelPaint& p) { return paint_lighting_page(p); };
    // The drawing callback has no way to return an error, so the content's result is carried out
    // through this variable and checked once the frame itself is known to be good.
    Result<void> content = ok_result();
    auto frame = windowing::draw_popup_frame(*w.popup, [&](graphics::Canvas& canvas) {
        content = paint_quick_controls(canvas, w.panel, input);
    });
    if (!frame.ok()) {
        return std::move(frame).error().with_context("painting the quick-controls panel");
    }
    VELLORA_TRY(std::move(content));
    // A skipped frame has nothing new to show, so it ends as success without presenting.
    if (*frame == graphics::FrameStatus::Skipped) {
        return ok_result();
    }
    return windowing::present_popup_frame(*w.popup, now);
}

// The window side of relayout, and the tick's workers and upkeep.
class WindowBridge final : public PanelWindowOps, public PanelTickPort {
  public:
    explicit WindowBridge(QuickControlsWindow& w) : w_(w) {}

    // --- PanelWindowOps ---
    Result<void> resize_popup(DipSize size, PixelPoint position) override {
        // Only the height goes to the window, since the popup is created with the fixed panel
        // width. The move follows the resize, so a failed resize leaves the position alone. A
        // window must exist here.
        VELLORA_TRY(windowing::resize_popup(*w_.popup, size.height));
        w_.popup->set_position(position);
        return ok_result();
    }

    Result<void> replace_hosted_window(const HostedWindowPlan& plan, DipSize size) override {
        // The new window is created and placed before it is assigned over the old one, so a
        // failure returns with the old window still in use. After success, a handle read earlier
        // from content_of no longer names the panel's window.
        VELLORA_ASSIGN_OR_RETURN(
            windowing::PopupWindow next,
            create_hosted_window(w_.instance, w_.parent, plan, size, w_.light));
        w_.popup = std::move(next);
        return ok_result();
    }

    Result<void> recreate_painter_resources() override {
        // The scale is read from the panel's frame, so the frame must already hold the new scale
        // when this runs.
        w_.formats = panel_text_formats(w_.panel.frame.scale);
        return ok_result();
    }

    void after_resize(bool retake_focus) override {
        if (w_.panel.lighting.qr_image) {
            (void)decode_qr_image(*w_.panel.lighting.qr_image);
        }
        // The window that lost the focus is not stored here, so focus_return_window keeps the one
        // recorded when the focus was first taken.
        if (retake_focus && w_.popup) {
            (void)windowing::take_popup_focus(*w_.popup);
        }
        w_.icons = build_panel_icons();
    }

    // --- PanelTickPort ---
    void run_device_refresh(Sender<DeviceStatus> reply) override {
        w_.workers->run_device_refresh(std::move(reply));
    }
    void run_list_job(QuickPage page, Sender<ActionResult> reply) override {
        w_.workers->run_list_job(page, std::move(reply));
    }
    void run_lamp_read(LampJobArgument argument, Sender<lighting::LampResult> reply) override {
        w_.workers->run_lamp_read(std::move(argument), std::move(reply));
    }
    void run_lamp_refresh(LampJobArgument argument, Sender<ActionResult> reply) override {
        w_.workers->run_lamp_refresh(std::move(argument), std::move(reply));
    }
    void run_lamp_power(LampJobArgument argument, std::uint8_t requested,
                        Sender<ActionResult> reply) override {
        w_.workers->run_lamp_power(std::move(argument), requested, std::move(reply));
    }
    void run_lamp_list(std::shared_ptr<lighting::SharedLightingClient> client,
                       std::optional<lighting::LampState> current,
                       Sender<ActionResult> reply) override {
        w_.workers->run_lamp_list(std::move(client), std::move(current), std::move(reply));
    }
    bool lighting_account_saved() override { return w_.workers->lighting_account_saved(); }
    std::uint64_t refresh_controller(lighting::LampController& controller, bool force) override {
        return w_.workers->refresh_controller(controller, force);
    }
    ControllerSource controller_source() override { return w_.workers->controller_source(); }
    void end_text_entry() override;
    // Passes itself as the window operations, so the layout code calls back into resize_popup,
    // replace_hosted_window, recreate_painter_resources and after_resize above. The lighting facts
    // are computed afresh for the call.
    Result<void> relayout() override {
        return relayout_quick_controls(w_.panel, lighting_layout_facts(w_.panel.lighting), *this);
    }
    bool decode_qr_image(QrImage& image) override {
        // Decodes from the bytes kept in the image, so it can be repeated after a resize. A decode
        // that succeeds without giving an image counts as a failure too.
        auto decoded = graphics::decode_image_bitmap(image.bytes);
        if (!decoded.ok() || !decoded->image) {
            return false;  // the bitmap decoded before stays
        }
        image.bitmap = std::move(decoded->image);
        return true;
    }

    // Static and free of w_, because the first hosted window is made before there is a popup to
    // replace. `size` is in device-independent units, while plan.rect is in pixels and decides the
    // final placement.
    static Result<windowing::PopupWindow> create_hosted_window(HINSTANCE instance, HWND parent,
                                                               const HostedWindowPlan& plan,
                                                               DipSize size, bool light) {
        VELLORA_ASSIGN_OR_RETURN(
            windowing::PopupWindow popup,
            windowing::create_hosted_popup(instance, parent, kHostedLightingTitle, size.width,
                                           size.height, plan.scale, light));
        // Keeps the window at least one pixel in each direction: a rectangle from 40 to 40 has
        // width 0 and becomes 1, and an inverted one with width -5 also becomes 1.
        const auto width = static_cast<int>(std::max<std::int64_t>(plan.rect.width(), 1));
        const auto height = static_cast<int>(std::max<std::int64_t>(plan.rect.height(), 1));
        // Shows the window without activating it, so the parent's application keeps the keyboard
        // until the panel asks for it.
        if (!SetWindowPos(popup.content_window(), nullptr, plan.rect.left, plan.rect.top, width,
                          height, SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW)) {
            // The error code is read before the local popup is destroyed on the way out, so its
            // cleanup cannot overwrite the code.
            return last_error().with_context("placing the hosted lighting controls");
        }
        return popup;
    }

  private:
    QuickControlsWindow& w_;
};

class LightingBridge final : public LightingActions {
  public:
    explicit LightingBridge(QuickControlsWindow& w) : w_(w) {}

    Instant now() override { return clock_now(); }

    // The namespace is spelled out because this member hides the free function of the same name.
    // The window bridge goes along as the port through which the job reaches the workers.
    void start_lamp_power() override { quick_controls::start_lamp_power(w_.panel, *w_.window); }
    void start_seat_sensing(LampJobArgument argument, bool on) override {
        // When no slot can be opened the request is dropped: no worker starts and nothing is
        // queued for later.
        if (auto reply = open_action_job(w_.panel, JobStarter::seat_sensing)) {
            w_.workers->run_seat_sensing(std::move(argument), on, std::move(*reply));
        }
    }
    void start_apply_recipe(lighting::Recipe recipe) override {
        // The lamp argument is made before the slot is opened. In the other order, a page without
        // a lamp would take the slot and leave it with no worker to answer.
        auto argument = lamp_job_argument(w_.panel.lighting);
        if (!argument) {
            return;
        }
        if (auto reply = open_action_job(w_.panel, JobStarter::apply_recipe)) {
            // The status changes only once the slot is open, so a dropped request does not claim
            // that a recipe is being applied.
            w_.panel.status = std::string(kApplyingRecipeText);
            w_.workers->run_apply_recipe(std::move(*argument), std::move(recipe),
                                         std::move(*reply));
        }
    }
    void start_lamp_refresh() override { quick_controls::start_lamp_refresh(w_.panel, *w_.window); }
    void start_lamp_list_refresh() override {
        quick_controls::start_lamp_list_refresh(w_.panel, *w_.window);
    }
    void start_set_property(LampJobArgument argument, std::string name,
                            json::Value value) override {
        // The page looked at the slot before asking: a change made while a job runs is dropped.
        if (auto reply = open_action_job(w_.panel, JobStarter::apply_recipe)) {
            w_.workers->run_set_property(std::move(argument), std::move(name), std::move(value),
                                         std::move(*reply));
        }
    }
    std::optional<lighting::QrLoginHandle> start_qr_login() override {
        return w_.workers->start_qr_login();
    }
    bool take_keyboard_focus() override {
        if (!w_.popup) {
            return false;
        }
        // Stores the window that had the focus as an integer in the panel record, which is where
        // wipe_and_return_focus looks for it. InputBridge::take_focus differs in that it leaves
        // the storing to its caller.
        w_.panel.focus_return_window =
            reinterpret_cast<std::uintptr_t>(windowing::take_popup_focus(*w_.popup));
        return true;
    }
    void return_keyboard_focus(std::uintptr_t window) override {
        if (w_.popup) {
            windowing::return_popup_focus(*w_.popup, reinterpret_cast<HWND>(window));
        }
    }
    std::optional<std::filesystem::path> recipe_folder() override {
        return w_.workers->lighting_folder();
    }
    void cancel_recipe_run(std::string_view lamp_id) override {
        w_.workers->cancel_recipe_run(lamp_id);
    }
    std::uint64_t refresh_controller(lighting::LampController& controller, bool force) override {
        return w_.workers->refresh_controller(controller, force);
    }

  private:
    QuickControlsWindow& w_;
};

// Only the HRESULT goes into the panel result; the context text added along the way does not.
PanelResult failed(const Error& error) {
    return panel_result::Failed{error.hresult()};
}

class InputBridge final : public PanelInputHost {
  public:
    explicit InputBridge(QuickControlsWindow& w) : w_(w) {}

    PixelPoint window_origin() const override { return origin_of(w_); }
    Instant now() const override { return clock_now(); }
    Result<void> repaint() override { return paint(w_, clock_now()); }
    Result<void> relayout() override { return w_.window->relayout(); }
    void capture_mouse() override { SetCapture(content_of(w_)); }
    void release_capture() override {
        // ReleaseCapture frees whichever window of this thread holds the capture, so the panel
        // first makes sure that it is still the holder.
        if (HWND content = content_of(w_); content && GetCapture() == content) {
            ReleaseCapture();
        }
    }
    std::uintptr_t take_focus() override {
        return w_.popup ? reinterpret_cast<std::uintptr_t>(windowing::take_popup_focus(*w_.popup))
                        : 0;
    }
    void return_focus(std::uintptr_t previous) override {
        if (w_.popup) {
            windowing::return_popup_focus(*w_.popup, reinterpret_cast<HWND>(previous));
        }
    }
    // Returns an empty buffer when the clipboard cannot be opened, holds no Unicode text or cannot
    // be locked, so callers cannot tell these cases apart.
    SecretBuffer read_clipboard_text() override {
        if (!OpenClipboard(nullptr)) {
            return {};
        }
        SecretBuffer text;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
                // The clipboard owns the memory, so it is locked and copied from but not freed.
                // The count comes from the block's size, not the text's length: 12 bytes give 6
                // units, which cover five letters and the ending zero, and a larger block can have
                // slack after that zero.
                text = clipboard_text_to_utf8(units, GlobalSize(data) / sizeof(char16_t));
                GlobalUnlock(data);
            }
        }
        // Reached with or without text once the clipboard was opened. Left open, it would block
        // other programs from using the clipboard.
        CloseClipboard();
        return text;
    }
    bool hold_endpoint_volume() override {
        // Opened once and kept, so that the many writes of a volume drag need not look up the
        // endpoint again. On failure the stored endpoint is untouched and write_volume can still
        // use its other path.
        auto volume = quick_devices::open_endpoint_volume();
        if (!volume.ok()) {
            return false;
        }
        w_.endpoint = std::move(*volume);
        return true;
    }
    void release_endpoint_volume() override { w_.endpoint.reset(); }
    bool write_volume(float level) override {
        if (w_.endpoint) {
            return quick_devices::set_endpoint_volume(w_.endpoint.get(), level).ok();
        }
        return quick_devices::set_master_volume(level).ok();
    }

    void refresh() override { refresh_quick_controls(w_.panel, *w_.window, clock_now()); }
    void start_radio_toggle(std::uint32_t bit) override {
        // The state on show is read first and sent with the request, so the worker knows what the
        // user was toggling from. A radio without a known state takes no slot.
        const auto shown = radio_toggle_state(w_.panel.devices, bit);
        if (!shown) {
            return;
        }
        if (auto reply = open_action_job(w_.panel, JobStarter::radio_toggle)) {
            w_.workers->run_radio_toggle(bit, *shown, w_.panel.page, std::move(*reply));
        }
    }
    void start_night_light_toggle(std::uint8_t shown_before) override {
        if (auto reply = open_action_job(w_.panel, JobStarter::night_light_toggle)) {
            w_.workers->run_night_light_toggle(shown_before, std::move(*reply));
        }
    }
    void start_mute_toggle() override {
        if (auto reply = open_action_job(w_.panel, JobStarter::mute_toggle)) {
            w_.workers->run_mute_toggle(std::move(*reply));
        }
    }
    void start_device_action() override {
        // Page, row, password and reply arrive together or not at all. The password is handed on
        // by move, so no further copy is made here.
        if (auto start = begin_device_action(w_.panel, *this)) {
            w_.workers->run_device_action(start->page, std::move(start->row),
                                          std::move(start->password), std::move(start->reply));
        }
    }

    PanelResult lighting_click(const PanelHitRegion& target) override {
        const LightingEffect effect =
            quick_controls::lighting_click(w_.panel, target, *w_.lighting);
        // Only a refit changes the panel's size, so only that effect lays the window out again. A
        // failed layout is reported as a panel result, and other effects return None without
        // painting here.
        if (effect == LightingEffect::refit) {
            if (Result<void> fitted = relayout(); !fitted) {
                return failed(fitted.error());
            }
        }
        return panel_result::None{};
    }
    void lighting_drag(const PanelHitRegion& target, float x, float y) override {
        // A drag step receives the panel but not the lighting actions, so from here it can change
        // only what is shown. The actions are passed when the drag ends.
        drag_lighting_slider(w_.panel, target, x, y);
    }
    void lighting_drag_end(const PanelHitRegion& target) override {
        end_lighting_slider_drag(w_.panel, target, *w_.lighting);
    }
    Result<void> scroll_lighting_page(std::int32_t notches) override {
        // Repaints only when the scroll reports a change, so turning the wheel at the end of the
        // page costs no frame.
        if (quick_controls::scroll_lighting_page(w_.panel, notches)) {
            return repaint();
        }
        return ok_result();
    }
    void leave_lighting_views() override {
        LightingPage& page = w_.panel.lighting;
        // The login is cancelled before the views are reset. Dropping the editor also drops
        // whatever was entered in it.
        cancel_qr_login(page);
        page.detail = false;
        page.editor.reset();
    }
    bool editor_field_focused() const override {
        const LightingPage& page = w_.panel.lighting;
        // All three must hold, so a field still marked as focused does not count while another
        // page is shown.
        return w_.panel.page == QuickPage::Lighting && page.editor && page.editor->focus;
    }
    void clear_editor_focus() override {
        if (w_.panel.lighting.editor) {
            w_.panel.lighting.editor->focus.reset();
        }
    }
    void editor_type_char(char16_t unit) override {
        if (w_.panel.lighting.editor) {
            quick_controls::editor_type_char(*w_.panel.lighting.editor, unit);
        }
    }
    void set_lamp_color(std::uint32_t rgb) override {
        change_lamp_property(w_.panel, "color", json::Value::number_u64(rgb), *w_.lighting);
    }
    void start_close() override {
        if (w_.popup) {
            // begin_quick_controls_close sets close_at around its call so that the fade begins at
            // the caller's instant. A close that starts from input finds it empty and uses the
            // clock.
            windowing::begin_popup_close(*w_.popup, w_.close_at.value_or(clock_now()));
        }
    }

  private:
    QuickControlsWindow& w_;
};

// Defined here and not in the class because it needs InputBridge to be complete.
void WindowBridge::end_text_entry() {
    quick_controls::end_text_entry(w_.panel, *w_.input);
}

// Leaves nothing of a typed secret behind and gives the keyboard back.
void wipe_and_return_focus(QuickControlsWindow& w) noexcept {
    w.panel.text.clear();
    w.panel.show_password = false;
    if (w.panel.lighting.editor) {
        w.panel.lighting.editor->focus.reset();
    }
    // The flag and the stored handle are both cleared before the focus call runs, so a second pass
    // cannot give the focus back twice.
    if (w.panel.focus_held && w.popup) {
        w.panel.focus_held = false;
        windowing::return_popup_focus(
            *w.popup, reinterpret_cast<HWND>(std::exchange(w.panel.focus_return_window, 0)));
    }
}

// The panel record, its resources and its first frame; the first jobs of the page run.
Result<void> build_quick_controls(QuickControlsWindow& w, Instant now) {
    // Painting reads the formats and icons, so they are made first, and layout comes before the
    // paint because it settles the size. The jobs start last: if layout or paint fails, no worker
    // has been started for a window that is about to be dropped.
    w.formats = panel_text_formats(w.panel.frame.scale);
    w.icons = build_panel_icons();
    VELLORA_TRY(w.window->relayout());
    VELLORA_TRY(paint(w, now));
    refresh_quick_controls(w.panel, *w.window, now);
    return ok_result();
}

// The lighting page as it was saved, when lighting is on and its folder known.
LightingPage starting_lighting_page(const appearance::Preferences& preferences,
                                    PanelWorkers& workers) {
    // With lighting off, the folder is not even asked for. An unknown folder gives the same
    // default page, so the panel opens without saved lighting instead of failing.
    if (!preferences.LightingEnabled) {
        return {};
    }
    const auto folder = workers.lighting_folder();
    if (!folder) {
        return {};
    }
    return initial_lighting_page(lighting::load_saved_lighting(*folder),
                                 lighting::shared_lighting_client(), workers.controller_source());
}

}  // namespace

QuickControlsWindow::QuickControlsWindow()
    : input(std::make_unique<InputBridge>(*this)),
      lighting(std::make_unique<LightingBridge>(*this)),
      window(std::make_unique<WindowBridge>(*this)) {}

QuickControlsWindow::~QuickControlsWindow() {
    // Returning the focus and releasing the capture both need a live window, so they come before
    // popup is reset.
    wipe_and_return_focus(*this);
    if (popup && GetCapture() == popup->content_window()) {
        ReleaseCapture();
    }
    endpoint.reset();
    // Dropping the slots lets their workers finish unheard.
    panel.action.cancel();
    panel.device_refresh.cancel();
    panel.lamp_read.cancel();
    panel.qr_login.cancel();
    cancel_qr_login(panel.lighting);
    popup.reset();
    // Once more before the memory goes back, in case anything was typed on the way out.
    panel.text.clear();
}

Result<std::unique_ptr<QuickControlsWindow>> create_quick_controls(
    const QuickControlsOptions& options, Instant now) {
    auto w = std::make_unique<QuickControlsWindow>();
    w->instance = options.instance;
    w->light = options.light;
    // Workers given by the caller are shared with it; without any, the window gets its own set.
    w->workers = options.workers ? options.workers : make_panel_workers();
    w->panel = new_quick_controls_panel(options.page, options.preferences, options.controls,
                                        panel_host::Popup{}, options.anchor, options.work_area,
                                        options.status, now);
    // Has to come before the size is computed, because the lighting facts that go into the height
    // are taken from this page.
    w->panel.lighting = starting_lighting_page(options.preferences, *w->workers);
    // A scale of zero or below is replaced by 1.0, while 1.5 stays 1.5. The frame then gets a fit
    // of 1, as a popup is not squeezed into a host's area.
    const double scale = options.scale > 0 ? options.scale : 1.0;
    const PanelSize size = quick_panel_size(w->panel, lighting_layout_facts(w->panel.lighting));
    w->panel.frame = PanelFrame{kPanelWidth, size.height, 1, scale};
    VELLORA_ASSIGN_OR_RETURN(
        windowing::PopupWindow popup,
        windowing::create_popup(options.instance, kQuickControlsTitle, kPanelWidth, size.height,
                                scale, options.light,
                                quick_panel_background(options.light, options.background)));
    popup.set_position(quick_popup_position(w->panel.frame, options.anchor, options.work_area));
    w->popup = std::move(popup);
    // On an error the unique_ptr destroys the half-built panel, and the destructor closes the
    // window and cancels the slots.
    VELLORA_TRY(build_quick_controls(*w, now));
    return w;
}

Result<std::unique_ptr<QuickControlsWindow>> create_hosted_quick_controls(
    const HostedPanelOptions& options, Instant now) {
    auto w = std::make_unique<QuickControlsWindow>();
    w->instance = options.instance;
    w->parent = options.parent;
    w->light = options.light;
    w->workers = options.workers ? options.workers : make_panel_workers();
    const double host_scale = options.host_scale > 0 ? options.host_scale : 1.0;
    const panel_host::Hosted host{options.area.x0,
                                  options.area.y0,
                                  options.area.x1,
                                  options.area.y1,
                                  reinterpret_cast<std::uintptr_t>(options.parent),
                                  static_cast<float>(host_scale)};
    // Anchor and work area are left empty because a hosted panel gets its place from the host's
    // rectangle, through hosted_window_plan.
    w->panel =
        new_quick_controls_panel(QuickPage::Lighting, options.preferences, options.controls, host,
                                 PixelPoint{}, PixelRect{}, hosted_device_status(), now);
    w->panel.lighting = starting_lighting_page(options.preferences, *w->workers);
    // Layout needs an existing window, so this height serves for the first plan, window and frame
    // alike. The relayout in build_quick_controls then works from the panel's real content.
    constexpr double kFirstHeight = 83;
    const HostedWindowPlan plan = hosted_window_plan(host, kPanelWidth, kFirstHeight, 1.0);
    VELLORA_ASSIGN_OR_RETURN(
        windowing::PopupWindow popup,
        WindowBridge::create_hosted_window(options.instance, options.parent, plan,
                                           DipSize{kPanelWidth, kFirstHeight}, options.light));
    w->popup = std::move(popup);
    // Fit and scale come from the plan and not from host_scale, so the frame agrees with the
    // window that was just created.
    w->panel.frame = PanelFrame{kPanelWidth, kFirstHeight, plan.fit, plan.scale};
    VELLORA_TRY(build_quick_controls(*w, now));
    return w;
}

const QuickControlsPanel& quick_controls_state(const QuickControlsWindow& window) noexcept {
    return window.panel;
}

HWND quick_controls_hwnd(const QuickControlsWindow& window) noexcept {
    return content_of(window);
}

bool quick_controls_hit(const QuickControlsWindow& window, PixelPoint screen) noexcept {
    // popup is tested first because origin_of answers 0,0 without a window, which would make the
    // panel seem to lie at the screen's origin.
    return window.popup && quick_controls_contains(window.panel, origin_of(window), screen);
}

bool quick_controls_text_entry(const QuickControlsWindow& window) noexcept {
    return window.panel.focus_held;
}

bool quick_controls_dragging(const QuickControlsWindow& window) noexcept {
    // A held volume endpoint counts as a drag even when no region is recorded as dragged.
    return window.panel.dragged.has_value() || window.panel.endpoint_volume_held;
}

bool quick_controls_closed(const QuickControlsWindow& window) noexcept {
    // A panel without a window also counts as closed, so callers need no separate test.
    return !window.popup || window.popup->state() == windowing::PopupState::Closed;
}

DeviceStatus quick_controls_devices(const QuickControlsWindow& window) {
    return window.panel.devices;
}

namespace {

PixelPoint client_to_screen(HWND window, LPARAM lparam) {
    // The macros read signed 16-bit values, which matters once the pointer leaves the window
    // during a capture: a low word of 0xFFF6 means -10, not 65526.
    POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    ClientToScreen(window, &p);
    return {p.x, p.y};
}

bool left_button_down() {
    // GetAsyncKeyState reports physical buttons, so with swapped buttons the user's primary button
    // is the right one. The 0x8000 bit says that it is down now.
    const int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

PointerFacts poll_pointer(const QuickControlsWindow& w) {
    PointerFacts facts;
    HWND content = content_of(w);
    facts.panel_has_capture = content && GetCapture() == content;
    POINT cursor{};
    // If the cursor cannot be read, the position and the inside flag keep their defaults, while
    // the capture and button facts are still filled in.
    if (GetCursorPos(&cursor)) {
        facts.cursor = {cursor.x, cursor.y};
        facts.cursor_inside = quick_controls_hit(w, facts.cursor);
    }
    facts.left_button_down = left_button_down();
    return facts;
}

PanelResult from_void(const Result<void>& result) {
    if (!result) {
        return failed(result.error());
    }
    return panel_result::None{};
}

}  // namespace

// Routes a window message to the panel logic. Failures are returned as a Failed value inside a
// successful Result, so the caller has to look at the panel result.
Result<PanelResult> on_quick_controls_message(QuickControlsWindow& window, const MSG& msg) {
    QuickControlsPanel& panel = window.panel;
    InputBridge& host = *window.input;
    switch (msg.message) {
        case WM_MOUSEMOVE: {
            const PixelPoint screen = client_to_screen(msg.hwnd, msg.lParam);
            // Hover is updated before the move is handled, and a failure there ends the message
            // without moving a drag.
            if (Result<void> hover = update_quick_controls_hover(panel, host, screen); !hover) {
                return failed(hover.error());
            }
            return on_quick_controls_mouse_move(panel, host, screen);
        }
        case WM_LBUTTONDOWN:
        // Windows can send this in place of the second press of a quick pair, so it is handled as
        // a press; otherwise fast clicking would lose every second one.
        case WM_LBUTTONDBLCLK:
            return on_quick_controls_button_down(panel, host,
                                                 client_to_screen(msg.hwnd, msg.lParam));
        case WM_LBUTTONUP:
            return on_quick_controls_click(panel, host, client_to_screen(msg.hwnd, msg.lParam));
        case WM_MOUSEWHEEL:
            // Wheel messages already carry screen coordinates, unlike the other mouse messages, so
            // they must not go through client_to_screen.
            return on_quick_controls_wheel(
                panel, host, PixelPoint{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)},
                GET_WHEEL_DELTA_WPARAM(msg.wParam));
        case WM_CHAR:
            return from_void(
                on_quick_controls_char(panel, host, static_cast<char16_t>(msg.wParam)));
        case WM_CAPTURECHANGED: {
            // lParam names the window that gains the capture. If that is the panel's own, nothing
            // was lost and a running drag goes on.
            if (reinterpret_cast<HWND>(msg.lParam) == content_of(window)) {
                return PanelResult{panel_result::None{}};
            }
            PointerFacts lost = poll_pointer(window);
            // Set by hand so that continue_drags sees the capture as gone whatever the poll found,
            // even with the button still down.
            lost.panel_has_capture = false;
            if (auto controls = continue_drags(panel, host, lost)) {
                return PanelResult{panel_result::DockControls{controls->controls}};
            }
            return from_void(host.repaint());
        }
        case WM_PAINT:
            // Drawing does not go through BeginPaint, so the region is validated here. Without
            // this, Windows would keep sending WM_PAINT.
            ValidateRect(msg.hwnd, nullptr);
            return from_void(host.repaint());
        default:
            return PanelResult{panel_result::None{}};
    }
}

void dispatch_hosted_quick_controls(QuickControlsWindow& window, const MSG& msg,
                                    const std::function<void()>& invalidate_host) {
    QuickControlsPanel& panel = window.panel;
    InputBridge& host = *window.input;
    auto invalidate = [&] {
        if (invalidate_host) {
            invalidate_host();
        }
    };
    // Handled ahead of the conversion below, since a wheel message's lParam is already in screen
    // coordinates. Only the lighting page can scroll here, so the position is not needed.
    if (msg.message == WM_MOUSEWHEEL) {
        (void)host.scroll_lighting_page(wheel_notches(GET_WHEEL_DELTA_WPARAM(msg.wParam)));
        return;
    }
    const PixelPoint screen = client_to_screen(msg.hwnd, msg.lParam);
    switch (msg.message) {
        case WM_PAINT:
            ValidateRect(msg.hwnd, nullptr);
            (void)host.repaint();
            break;
        case WM_CHAR:
            (void)on_quick_controls_char(panel, host, static_cast<char16_t>(msg.wParam));
            break;
        case WM_MOUSEMOVE:
            if (!update_quick_controls_hover(panel, host, screen)) {
                break;
            }
            (void)on_quick_controls_mouse_move(panel, host, screen);
            // The host is redrawn on a move only while something is dragged. Plain hovering leaves
            // it alone, and a button release always redraws it.
            if (panel.dragged || panel.endpoint_volume_held) {
                invalidate();
            }
            break;
        case WM_LBUTTONDOWN:
            (void)on_quick_controls_button_down(panel, host, screen);
            break;
        case WM_LBUTTONUP:
            (void)on_quick_controls_click(panel, host, screen);
            invalidate();
            break;
        default:
            break;
    }
}

Result<std::optional<TickControls>> tick_quick_controls(QuickControlsWindow& window, Instant now) {
    QuickControlsPanel& panel = window.panel;
    // Only a free popup has an animation to advance; a hosted window skips this step.
    if (window.popup && !window.popup->hosted()) {
        VELLORA_TRY(windowing::tick_popup_animation(*window.popup, now));
    }
    // Polled once, so drags and hover judge the same moment. It also lets a drag notice a released
    // button or a lost capture without waiting for a message.
    const PointerFacts pointer = poll_pointer(window);
    std::optional<TickControls> controls = continue_drags(panel, *window.input, pointer);
    bool repaint = settle_hover_and_press(panel, pointer.cursor_inside, pointer.left_button_down);
    VELLORA_ASSIGN_OR_RETURN(const TickEffect effect,
                             tick_quick_controls_jobs(panel, *window.window, now));
    // Hover changes and job results share one paint at the end, so a tick draws at most one frame
    // here.
    if (repaint || effect.repaint) {
        VELLORA_TRY(paint(window, now));
    }
    return controls;
}

void begin_quick_controls_close(QuickControlsWindow& window, Instant now) {
    window.close_at = now;
    // Picks the overload that takes the panel and its host, so this is no recursion. close_at is
    // set only around the call, and later closes fall back to the clock.
    begin_quick_controls_close(window.panel, *window.input);
    window.close_at.reset();
}

json::Value quick_controls_report(const QuickControlsWindow& window) {
    const LightingPage& page = window.panel.lighting;
    // The report gets a pointer to the lamp inside the page, or null when there is none. It is
    // borrowed and valid only while the page keeps that lamp.
    return report_quick_state(
        window.panel, LightReportFacts{page.lamp ? &*page.lamp : nullptr, page.client != nullptr});
}

}  // namespace vellora::quick_controls

// The delete sits where the class is complete, so code that sees only a forward declaration can
// still own the window through a unique_ptr.
void std::default_delete<vellora::quick_controls::QuickControlsWindow>::operator()(
    vellora::quick_controls::QuickControlsWindow* window) const noexcept {
    delete window;
}
