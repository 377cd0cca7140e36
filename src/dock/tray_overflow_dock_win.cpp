#include <windows.h>

#include "dock/tray_overflow_dock_win.hpp"

#include <windowsx.h>

#include <limits>
#include <string>
#include <utility>
#include <variant>

#include "appearance/color.hpp"
#include "appearance/settings_locations_win.hpp"
#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "dock/chat_notices_win.hpp"
#include "dock/dock_command.hpp"
#include "dock/dock_commands_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/item_notices.hpp"
#include "dock/menu_models_win.hpp"
#include "dock/pin_actions_win.hpp"
#include "dock/pointer_input_win.hpp"
#include "dock/popup_lifecycle_win.hpp"
#include "dock/tray_overflow_dock.hpp"
#include "menus/context_menu_win.hpp"
#include "shell/process_info_win.hpp"
#include "shell/shell_job_starters_win.hpp"
#include "tray_overflow/tray_overflow_win.hpp"

namespace vellora::dock {
namespace {

namespace to = tray_overflow;

HWND dock_hwnd(const DockRun& run) {
    return run.state.dock_window ? run.state.dock_window->get() : nullptr;
}

// A tray app's notice: the unread badge's word and its flashing windows. The notification list
// joins them here once the notifications are read.
bool tray_item_notice(const DockState& s, const shell::DockItem& item) {
    static const appearance::NoticeKeySet kNoneSeen;
    return item_notice_state(item, {}, kNoneSeen, s.items.unread_badge, s.items.flashing_windows)
               .kind != NoticeState::Kind::None;
}

// The media source's window facts: its process's image and the title the media service knows.
std::optional<MediaWindowFacts> media_window(const DockRun& run) {
    const MediaService& media = *run.state.services.media;
    const std::uint32_t process = media.source_process_id();
    if (!media.has_session() || process == 0) {
        return std::nullopt;
    }
    const shell::ProcessIdentity identity = shell::process_image_and_app_id(process);
    if (!identity.image_path) {
        return std::nullopt;
    }
    return MediaWindowFacts{*identity.image_path, media.title().value_or(""), std::nullopt};
}

std::string own_executable() {
    const auto path = appearance::current_executable_path();
    return path ? utf8_from_path(*path) : std::string();
}

to::TrayOverflowOptions popup_options(const DockRun& run, PixelPoint anchor) {
    const DockState& s = run.state;
    const auto& all = s.items.items.all;
    to::TrayOverflowOptions o;
    o.instance = run.instance;
    o.owner = dock_hwnd(run);
    o.anchor = anchor;
    o.work_area = s.monitor.work;
    o.scale = s.scale;
    o.light = s.items.light_theme;
    o.accent = appearance::popup_tint_color(s.settings.appearance.background, o.light);
    o.hints = tray_name_hints(all);
    o.sets = tray_overflow_identity_sets(all, own_executable(), media_window(run));
    for (const shell::DockItem* item : tray_resident_items(all)) {
        o.resident.push_back({*item, tray_item_notice(s, *item)});
    }
    return o;
}

// The release as the dock's rules know it, with what it carries.
struct Release {
    TrayRelease kind = TrayRelease::nothing;
    std::string name_or_id;
    std::optional<appearance::App> app;
    PixelPoint point;
};

Release classify(to::TrayOverflowClick click) {
    Release r;
    if (auto* icon = std::get_if<to::TrayIconClick>(&click)) {
        r.kind = icon->right ? TrayRelease::icon_right : TrayRelease::icon_left;
        r.name_or_id = std::move(icon->raw_name);
    } else if (auto* app = std::get_if<to::TrayAppClick>(&click)) {
        r.kind = app->right ? TrayRelease::app_right : TrayRelease::app_left;
        r.name_or_id = std::move(app->id);
    } else if (auto* drop = std::get_if<to::TrayAppDrop>(&click)) {
        r.kind = TrayRelease::app_drop;
        r.app = std::move(drop->app);
        r.point = drop->point;
    }
    return r;
}

// The tray item menu opens beside the popup with its top at the clicked icon's row.
Result<void> open_tray_item_menu(DockRun& run, const std::string& id, PixelPoint point) {
    DockState& s = run.state;
    const auto [anchor, beside] = to::tray_overflow_menu_anchor(*run.popups.tray_overflow, point);
    auto menu = menus::create_menu_window(run.instance, tray_item_menu_now(id), s.scale,
                                          s.items.light_theme, s.monitor.work, anchor, true,
                                          menus::MenuAnchor::beside(beside));
    if (!menu.ok()) {
        return std::move(menu).error().with_context("opening the tray item menu");
    }
    VELLORA_TRY_STEP("painting the tray item menu",
                     menus::paint_submenu_popup(*menu, system_clock().now()));
    run.popups.anchor = MenuAnchorState{};
    run.popups.menu = std::move(*menu);
    return {};
}

// Back onto the dock at the drop slot, out of the tray.
Result<void> pin_back(DockRun& run, appearance::App app, std::size_t slot) {
    if (!pin_at_slot(run, std::move(app), slot).ok()) {
        show_dock_notice(run, "未能保存固定应用");
        return {};
    }
    VELLORA_TRY(refresh_dock_now(run));
    sync_main_window(run);
    return {};
}

bool primary_button_down() {
    return GetAsyncKeyState(primary_button_key(GetSystemMetrics(SM_SWAPBUTTON) != 0)) < 0;
}

// A point no popup reaches: a press there only clears the popup's press, drag and capture.
constexpr PixelPoint kNowhere{std::numeric_limits<std::int32_t>::min() / 2,
                              std::numeric_limits<std::int32_t>::min() / 2};

}  // namespace

bool tray_overflow_open(const DockRun& run) {
    return run.popups.tray_overflow != nullptr;
}

HWND tray_overflow_handle(const DockRun& run) {
    return run.popups.tray_overflow ? to::tray_overflow_window(*run.popups.tray_overflow) : nullptr;
}

bool tray_overflow_contains_point(const DockRun& run, PixelPoint screen) {
    return run.popups.tray_overflow &&
           to::tray_overflow_contains(*run.popups.tray_overflow, screen);
}

bool pointer_on_tray_overflow(const DockRun& run, PixelPoint screen) {
    return run.popups.tray_overflow &&
           (to::tray_overflow_contains(*run.popups.tray_overflow, screen) ||
            to::tray_overflow_pressing(*run.popups.tray_overflow));
}

Result<void> open_tray_overflow_at(DockRun& run, PixelPoint anchor) {
    auto created = to::create_tray_overflow_popup(popup_options(run, anchor), system_clock().now());
    if (!created.ok()) {
        return std::move(created).error().with_context("opening the tray overflow");
    }
    run.popups.tray_overflow = std::move(created.value());
    return {};
}

Result<void> on_tray_overflow_message(DockRun& run, const MSG& msg) {
    auto& popup = run.popups.tray_overflow;
    if (!popup) {
        return {};
    }
    switch (msg.message) {
        case WM_MOUSEMOVE: {
            VELLORA_ASSIGN_OR_RETURN(const bool changed, to::tray_overflow_mouse_move(
                                                             *popup, lparam_to_screen_point(msg)));
            return changed ? paint_dock(run) : ok_result();
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            // Only a left press in a dock that edits its pins may drag an app back out.
            const bool may_drag = msg.message == WM_LBUTTONDOWN && run.state.run.interactive();
            VELLORA_TRY(
                to::tray_overflow_button_down(*popup, lparam_to_screen_point(msg), may_drag));
            close_context_menus(run);
            return {};
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            VELLORA_TRY(on_tray_overflow_click(run, lparam_to_screen_point(msg),
                                               msg.message == WM_RBUTTONUP));
            return paint_dock(run);
        case WM_MOUSEWHEEL:
            return to::page_tray_overflow(*popup, GET_WHEEL_DELTA_WPARAM(msg.wParam));
        default:
            return {};
    }
}

Result<void> on_tray_overflow_click(DockRun& run, PixelPoint screen, bool right) {
    DockState& s = run.state;
    if (!run.popups.tray_overflow) {
        return {};
    }
    Release release =
        classify(to::tray_overflow_button_up(*run.popups.tray_overflow, screen, right));
    DropSlot slot;
    if (release.kind == TrayRelease::app_drop) {
        slot = drop_insert_index(pointer_geometry(run), s.frames, s.items.items.visible,
                                 s.settings.pins, release.point, DragGroup::pinned);
    }
    const TrayReleasePlan plan = plan_tray_release(release.kind, slot.valid);
    if (plan.close_menus) {
        close_context_menus(run);
    }
    if (plan.close_popup) {
        close_tray_overflow(run);
    }
    // A job that cannot start (one for the icon is still out) leaves the click unanswered.
    switch (plan.job) {
        case TrayJob::none:
            break;
        case TrayJob::left_click:
            (void)shell::start_tray_left_job(
                s.shell_jobs, shell::tray_left_job_key(release.name_or_id), release.name_or_id);
            break;
        case TrayJob::menu:
            (void)shell::start_tray_menu_job(
                s.shell_jobs, shell::tray_right_job_key(release.name_or_id), release.name_or_id);
            break;
    }
    if (plan.activate_item) {
        return run_dock_command(
            run, DockCommand{DockCommand::Value{command::ActivateItem{release.name_or_id}}});
    }
    if (plan.open_item_menu) {
        return open_tray_item_menu(run, release.name_or_id, screen);
    }
    if (plan.pin_at_slot && release.app) {
        return pin_back(run, std::move(*release.app), slot.index);
    }
    if (plan.repaint_popup) {
        return with_context(to::paint_tray_overflow(*run.popups.tray_overflow),
                            "painting the tray overflow");
    }
    return {};
}

Result<bool> poll_tray_drag(DockRun& run) {
    auto& popup = run.popups.tray_overflow;
    if (!popup || !to::tray_overflow_pressing(*popup)) {
        return false;
    }
    const HWND window = to::tray_overflow_window(*popup);
    if (GetCapture() == window && GetAsyncKeyState(VK_ESCAPE) >= 0) {
        POINT cursor{};
        if (!GetCursorPos(&cursor)) {
            return last_error().with_context(
                "reading the cursor during a tray drag (GetCursorPos)");
        }
        const PixelPoint point{cursor.x, cursor.y};
        if (primary_button_down()) {
            VELLORA_TRY(to::tray_overflow_mouse_move(*popup, point));
        } else {
            VELLORA_TRY(on_tray_overflow_click(run, point, false));
        }
        return true;
    }
    // The capture went elsewhere or Escape is held: the press ends where it is, its ghost with it.
    VELLORA_TRY(to::tray_overflow_button_down(*popup, kNowhere, false));
    return true;
}

std::optional<DropSlot> tray_drag_drop_slot(const DockRun& run) {
    const auto& popup = run.popups.tray_overflow;
    POINT cursor{};
    // A press held in the popup lies inside it: only a drag reaches the bar's strip.
    if (!popup || !to::tray_overflow_pressing(*popup) || !GetCursorPos(&cursor)) {
        return std::nullopt;
    }
    const DockState& s = run.state;
    const DropSlot slot =
        drop_insert_index(pointer_geometry(run), s.frames, s.items.items.visible, s.settings.pins,
                          PixelPoint{cursor.x, cursor.y}, DragGroup::pinned);
    return slot.valid ? std::optional(slot) : std::nullopt;
}

Result<void> tick_open_tray_overflow(DockRun& run, Instant now) {
    if (!run.popups.tray_overflow) {
        return {};
    }
    auto ticked = to::tick_tray_overflow(*run.popups.tray_overflow, now);
    if (!ticked.ok()) {
        return std::move(ticked).error().with_context("animating the tray overflow");
    }
    return {};
}

Result<void> rebuild_tray_overflow(DockRun& run) {
    VELLORA_TRY(refresh_dock_now(run));
    return open_tray_overflow(run);
}

std::unordered_set<std::string> tray_notice_ids_now(const DockRun& run) {
    const DockState& s = run.state;
    return tray_notice_ids(s.items.items.all,
                           [&s](const shell::DockItem& item) { return tray_item_notice(s, item); });
}

Result<void> update_tray_overflow_marks(DockRun& run) {
    if (!run.popups.tray_overflow) {
        return {};
    }
    return with_context(
        to::update_tray_overflow_badges(*run.popups.tray_overflow, tray_notice_ids_now(run)),
        "marking the tray overflow's apps");
}

}  // namespace vellora::dock
