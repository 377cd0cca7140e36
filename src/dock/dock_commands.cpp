/*
 * Carries out what the user chose: a dock menu command, a settings-window action or a quick-panel
 * result each go through a std::visit that maps the alternative to calls on the CommandHost.
 * Preferences follow one path: set in memory, written by the host, set again, then the layout or
 * look is refreshed where needed. Slider values take a slower path: they are applied live, wait in
 * the shared CommandState as pending controls, and reach the file on a commit, a quit or a window
 * close. Ordinary failures become a notice, while an error Result is passed up. Settings actions
 * leave their notice in CommandState first, and a sync then hands it to the window.
 */
#include "dock/dock_commands.hpp"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>

#include "appearance/settings_json.hpp"
#include "base/unicode_case.hpp"
#include "dock/scan_apply.hpp"
#include "shell_actions/key_sequences.hpp"

namespace vellora::dock {
namespace {

// Merges several lambdas into one callable by inheriting each one and exposing all their call
// operators, so std::visit picks the lambda by the alternative's type. An alternative without a
// matching lambda fails to compile, so adding a command or action also means adding its case here.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Deduces the base list from the constructor arguments, so callers can write Overloaded{...}
// without naming the lambda types.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Tells the user that a command did not work. It does not end the command or change its Result:
// callers show the notice and still return success, and keep error Results for failures passed up
// from the host.
void fail(CommandHost& host) {
    host.show_dock_notice(kCommandFailedNotice);
}

// The in-memory value is set before the write and set again after it: the store reloads
// itself after a write, which would otherwise bring back a value an earlier write of the same
// command changed only in memory. A failed write never takes the in-memory value back.
Result<void> store_preference(CommandHost& host, std::string_view key, json::Value value,
                              const std::function<void(appearance::Preferences&)>& set) {
    set(host.settings().preferences);
    // The outcome is held in a variable rather than returned at once, because the second set must
    // run after a failed write too.
    auto written = host.write_preference(key, std::move(value));
    set(host.settings().preferences);
    return written;
}

// Changes the text and kind held in the command state and nothing else. An open settings window
// gets them at the next sync_main_window, so the notice has to be set before that call.
void set_settings_notice(CommandHost& host, std::string_view text, std::uint8_t kind) {
    CommandState& c = host.commands();
    c.settings_notice = std::string(text);
    c.settings_notice_kind = kind;
}

// Failure text with kind 1 when the write failed, kind 2 when it succeeded.
void notice_for_write(CommandHost& host, std::string_view text, bool ok) {
    set_settings_notice(host, text, ok ? kNoticeSuccess : kNoticeFailure);
}

// Finds the first item whose Id matches exactly, case included. The pointer leads into the
// caller's span and is good only while that list is unchanged, so callers copy what they need
// before calls that may alter the items. `index` is written on a hit and left alone on a miss.
const shell::DockItem* find_item(std::span<const shell::DockItem> items, std::string_view id,
                                 std::size_t* index = nullptr) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Id == id) {
            if (index) {
                *index = i;
            }
            return &items[i];
        }
    }
    return nullptr;
}

// The light-theme flag for a stored or chosen theme value.
void resolve_light_theme(CommandHost& host, std::uint8_t theme) {
    // A fixed theme, 1 or 2, needs no system setting, so the host is not asked and nullopt is
    // passed. Other values, such as 0, read the system flag, which may itself be absent;
    // light_theme_for decides that case.
    const std::optional<std::uint32_t> system =
        theme == 1 || theme == 2 ? std::nullopt : host.apps_use_light_theme();
    host.set_light_theme(light_theme_for(theme, system));
}

// Auto-hide and smart hide exclude each other: turning one on turns the other off, and the
// other's key is written first so a crash between the writes never leaves both on in the file.
Result<void> toggle_hiding(CommandHost& host, bool auto_hide) {
    appearance::Preferences& prefs = host.settings().preferences;
    const bool was_on = auto_hide ? prefs.AutoHideDock : prefs.SmartHideDock;
    const bool now_on = !was_on;
    // Turning a mode off leaves the other as it was. With smart hide on, toggling auto-hide from
    // off gives now_on = true and other = false; toggling auto-hide again gives now_on = false and
    // keeps other at false, so smart hide does not come back.
    const bool other = now_on ? false : (auto_hide ? prefs.SmartHideDock : prefs.AutoHideDock);
    // Sets both fields together and serves both writes. The first write stores just the other key,
    // and the reload after it would bring back the old value of the toggled key; applying the pair
    // again restores it before the second write.
    const auto apply = [&](appearance::Preferences& p) {
        (auto_hide ? p.AutoHideDock : p.SmartHideDock) = now_on;
        (auto_hide ? p.SmartHideDock : p.AutoHideDock) = other;
    };
    // Done outside the interactive check, so a run that writes nothing still changes its behaviour
    // for as long as it lasts.
    apply(prefs);
    bool write_failed = false;
    if (host.interactive()) {
        const std::string_view own_key = auto_hide ? "AutoHideDock" : "SmartHideDock";
        const std::string_view other_key = auto_hide ? "SmartHideDock" : "AutoHideDock";
        (void)store_preference(host, other_key, json::Value::boolean(other), apply);
        // The result of this second write, for the toggled key, decides whether the failure notice
        // is shown.
        write_failed = !store_preference(host, own_key, json::Value::boolean(now_on), apply).ok();
    }
    // The mode being switched off may have left the dock hidden, so the dock is brought back
    // before the new layout is made.
    if (was_on) {
        host.reveal_dock();
    }
    // A layout error returns here, ahead of the notice for a failed write.
    VELLORA_TRY(host.relayout());
    if (write_failed) {
        fail(host);
    }
    return {};
}

// Flips the setting in memory in every run and writes it in interactive ones. A failed write keeps
// the new value for this run, lays the dock out with it and then shows the notice.
Result<void> toggle_follow_cursor(CommandHost& host) {
    const bool now_on = !host.settings().preferences.FollowCursorMonitor;
    const auto apply = [now_on](appearance::Preferences& p) { p.FollowCursorMonitor = now_on; };
    apply(host.settings().preferences);
    bool write_failed = false;
    if (host.interactive()) {
        write_failed =
            !store_preference(host, "FollowCursorMonitor", json::Value::boolean(now_on), apply)
                 .ok();
    }
    VELLORA_TRY(host.relayout());
    if (write_failed) {
        fail(host);
    }
    return {};
}

// Applies the look from the argument rather than from the stored preference. A run that is not
// interactive therefore shows the new theme while its Theme preference stays unchanged even in
// memory, unlike the toggles above.
Result<void> set_theme(CommandHost& host, std::uint8_t theme) {
    resolve_light_theme(host, theme);
    host.sample_backdrop_colors();
    host.place_dock_windows();
    if (host.interactive()) {
        const auto written =
            store_preference(host, "Theme", json::Value::number_u64(theme),
                             [theme](appearance::Preferences& p) { p.Theme = theme; });
        if (!written.ok()) {
            fail(host);
        }
    }
    return {};
}

// Asks every window of one visible item to close and shows at most one notice for the whole group.
// Success means the close messages were posted, not that the windows have gone: an application may
// still ask the user or refuse.
void close_item_windows(CommandHost& host, std::string_view id) {
    const shell::DockItem* item = find_item(host.visible_items(), id);
    if (!item) {
        fail(host);
        return;
    }
    // The list is copied: posting WM_CLOSE may run code that changes the items.
    const std::vector<shell::WindowEntry> windows = item->windows;
    bool failed = false;
    bool shell_host_skipped = false;
    std::size_t posted = 0;
    for (const shell::WindowEntry& w : windows) {
        // The facts are read again for each window right before its message, since a window in the
        // copied list may have closed since the scan or while earlier ones were handled.
        switch (close_step(w, host.close_target_facts(w.window))) {
            case CloseStep::skip_gone:
                failed = true;
                break;
            case CloseStep::skip_shell_host:
                shell_host_skipped = true;
                break;
            case CloseStep::post:
                if (host.post_close(w.window)) {
                    ++posted;
                } else {
                    failed = true;
                }
                break;
        }
    }
    // A window that is gone or a failed post always counts as a failure. A skipped shell host
    // counts only when nothing was posted: one shell host beside one posted window gives no
    // notice, a shell host alone gives one. An item with no windows gives none.
    if (failed || (shell_host_skipped && posted == 0)) {
        fail(host);
    }
}

}  // namespace

// Decides for one window whether WM_CLOSE may be posted. Windows can reuse a window handle, so the
// present owner must be the process recorded in the scan: an entry recorded for process 400 whose
// handle now belongs to 512 is skip_gone, as is an owner of 0. This test comes first, so the
// shell-host answer is given only for a window that still has its recorded owner.
CloseStep close_step(const shell::WindowEntry& window, const CloseTargetFacts& facts) {
    if (facts.owner_process_id == 0 || facts.owner_process_id != window.process_id) {
        return CloseStep::skip_gone;
    }
    if (facts.shell_host) {
        return CloseStep::skip_shell_host;
    }
    return CloseStep::post;
}

// Looks at an exit request without waiting. A disconnected channel yields nullopt, because no
// answer can come any more; otherwise the caller gets a receiver from which the answer can still
// be read.
std::optional<Receiver<bool>> started_exit_request(Receiver<bool> receiver) {
    bool value = false;
    switch (receiver.try_recv(value)) {
        case RecvStatus::Disconnected:
            return std::nullopt;
        case RecvStatus::Value: {
            // try_recv has already taken the answer out of the original channel, so it is put into
            // a new one for the caller to read. The capacity of 1 leaves room for the value
            // although nobody is receiving yet.
            auto [sender, kept] = make_channel<bool>(1);
            (void)sender.send(value);
            // A structured binding is not moved implicitly on return, so the move has to be
            // written out.
            return std::move(kept);
        }
        // No answer yet: the original receiver goes back to the caller and stays connected to the
        // request.
        default:
            return receiver;
    }
}

// Returns a copy, so the list stays usable when the items change. `index` must be below
// items.size(); it is not checked here, and the caller gets it from a successful find_item.
std::vector<shell::WindowEntry> clone_item_windows(std::span<const shell::DockItem> items,
                                                   std::size_t index) {
    return items[index].windows;
}

// Runs one chosen menu command. A step that answers false goes through `check`, which shows the
// notice, and the command still returns success. Errors from opening the main window, relayout,
// hiding the taskbar or enabling the dock are returned to the caller instead.
Result<void> run_dock_command(CommandHost& host, const DockCommand& command) {
    namespace c = command;
    const auto check = [&host](bool ok) {
        if (!ok) {
            fail(host);
        }
    };
    // The lambdas spell out Result<void> because std::visit needs the same return type from each,
    // and a bare `return {}` gives nothing to deduce it from.
    return std::visit(
        Overloaded{
            [&](const c::OpenSettingsHome&) -> Result<void> { return host.open_main_window(0); },
            [&](const c::OpenSettingsDock&) -> Result<void> { return host.open_main_window(1); },
            [&](const c::OpenBackgroundApps&) -> Result<void> {
                check(host.open_background_apps().ok());
                return {};
            },
            [&](const c::SetTheme& t) -> Result<void> { return set_theme(host, t.theme); },
            [&](const c::OpenTaskManager&) -> Result<void> {
                // Sent keys combine with keys the user is physically holding, so a held modifier
                // would turn the sequence into another shortcut. In that case nothing is sent and
                // the failure notice appears.
                check(!host.modifier_keys_held() &&
                      host.send_keys(shell_actions::kTaskManagerKeys));
                return {};
            },
            [&](const c::ToggleAutoHide&) -> Result<void> { return toggle_hiding(host, true); },
            [&](const c::ToggleSmartHide&) -> Result<void> { return toggle_hiding(host, false); },
            [&](const c::ToggleFollowCursor&) -> Result<void> {
                return toggle_follow_cursor(host);
            },
            [&](const c::ToggleTaskbarHiding&) -> Result<void> {
                // A shown taskbar gives true, meaning hide it; a hidden one gives false. An error
                // is returned, while a plain false answer becomes the notice.
                VELLORA_ASSIGN_OR_RETURN(const bool switched,
                                         host.set_taskbar_hidden(host.taskbar_shown()));
                check(switched);
                return {};
            },
            [&](const c::CloseDock&) -> Result<void> {
                // In an application run just the dock is switched off and the program goes on.
                // Otherwise the run ends with the dock: DockEnabled is written as false when
                // interactive, and the quit follows whatever that write returned.
                if (host.application_run()) {
                    return host.set_dock_enabled(false);
                }
                if (host.interactive()) {
                    (void)host.write_preference("DockEnabled", json::Value::boolean(false));
                }
                host.post_quit();
                return {};
            },
            [&](const c::ExitProgram&) -> Result<void> {
                host.post_quit();
                return {};
            },
            [&](const c::ShellExecute& s) -> Result<void> {
                check(host.start_shell_execute(s.file, s.arguments, s.verb));
                return {};
            },
            [&](const c::ActivateItem& a) -> Result<void> {
                const shell::DockItem* item = find_item(host.all_items(), a.id);
                if (!item) {
                    fail(host);
                    return {};
                }
                // The copy keeps the item valid through both host calls, since the first may
                // change the list that the pointer leads into. The launch is tried only when
                // toggling reports that it did not handle the item.
                const shell::DockItem copy = *item;
                if (!host.toggle_running_item(copy)) {
                    check(host.launch_item(copy));
                }
                return {};
            },
            [&](const c::SetInTray& t) -> Result<void> {
                const bool saved = host.set_item_in_tray(t.id, t.in_tray);
                // The scan starts whether or not the choice was saved, and the notice comes after
                // it.
                host.spawn_window_scan();
                check(saved);
                return {};
            },
            [&](const c::SetPinned& p) -> Result<void> {
                // The item is looked up for its application data, not as a condition. With no
                // visible match `app` stays empty and the id alone is passed on. The cast copies
                // just the App part of the DockItem.
                std::optional<appearance::App> app;
                if (const shell::DockItem* item = find_item(host.visible_items(), p.id)) {
                    app = static_cast<const appearance::App&>(*item);
                }
                check(host.set_item_pinned(app, p.id, p.pinned));
                return {};
            },
            [&](const c::ChooseWindow& w) -> Result<void> {
                std::size_t index = 0;
                if (!find_item(host.visible_items(), w.id, &index)) {
                    fail(host);
                    return {};
                }
                // The chooser takes the position plus one, so the item at index 0 is passed as 1.
                host.open_window_chooser(index + 1);
                if (w.close_mode) {
                    // Close mode works on a snapshot of the windows taken now. The other branch
                    // clears it, so a list left by an earlier close-mode chooser cannot carry over
                    // into an ordinary one.
                    host.close_mode_windows() = clone_item_windows(host.visible_items(), index);
                } else {
                    host.close_mode_windows().reset();
                }
                return {};
            },
            [&](const c::CloseWindows& w) -> Result<void> {
                close_item_windows(host, w.id);
                return {};
            },
            [&](const c::QuitItemApp& q) -> Result<void> {
                const shell::DockItem* item = find_item(host.all_items(), q.id);
                // The null test comes first and guards the dereference. The host receives a copy
                // of the item, independent of the list.
                check(item != nullptr && host.request_app_exit(shell::DockItem(*item)));
                return {};
            },
            [&](const c::OpenLocation& l) -> Result<void> {
                check(host.start_open_location(l.path));
                return {};
            },
            [&](const c::CopyPath& p) -> Result<void> {
                // Both outcomes are told here, whereas the other menu commands show a notice of
                // their own only on failure.
                if (host.copy_text_to_clipboard(p.path)) {
                    host.show_dock_notice(kPathCopiedNotice);
                } else {
                    fail(host);
                }
                return {};
            },
            [&](const c::ShowProperties& p) -> Result<void> {
                check(host.open_properties(p.path));
                return {};
            },
            [&](const c::EmptyRecycleBin&) -> Result<void> {
                check(host.empty_recycle_bin());
                return {};
            },
            [&](const c::OpenJumpItem& j) -> Result<void> {
                check(host.start_jump_item(j.entry));
                return {};
            },
            [&](const c::WallpaperEngineVerb& w) -> Result<void> {
                check(host.wallpaper_engine_control(w.executable, w.verb));
                return {};
            },
            [&](const c::HideWallpaperEngine&) -> Result<void> {
                // In a run that is not interactive the preference is left alone, in memory as
                // well, and the command counts as failed.
                check(host.interactive() &&
                      store_preference(
                          host, "ShowWallpaperEngine", json::Value::boolean(false),
                          [](appearance::Preferences& p) { p.ShowWallpaperEngine = false; })
                          .ok());
                return {};
            },
            [&](const c::ClickTrayIcon& t) -> Result<void> {
                check(host.start_tray_click(t.icon_name));
                return {};
            },
            [&](const c::OpenTrayFlyout&) -> Result<void> {
                check(host.start_tray_flyout());
                return {};
            },
            [&](const c::PressWinKey& k) -> Result<void> {
                // The Windows key comes first in the sequence, so that it is down when the second
                // key is pressed.
                const std::uint16_t keys[] = {shell_actions::kVkLeftWin, k.key};
                check(host.send_keys(keys));
                return {};
            },
            [&](const c::SetInputMode& m) -> Result<void> {
                check(host.set_input_mode(m.focus, m.mode));
                return {};
            },
            [&](const c::ActivateInputProfile& a) -> Result<void> {
                check(host.activate_input_profile(a.focus, a.profile));
                return {};
            },
            [&](const c::Sleep&) -> Result<void> {
                check(host.sleep());
                return {};
            },
        },
        command.value);
}

// Shows new slider values at once and, with `commit`, saves them. Returns whether the values
// differed from the live ones, not whether anything was saved. A drag may call this many times, so
// the file is left alone until a commit.
Result<bool> apply_live_controls(CommandHost& host, const appearance::Controls& values,
                                 bool commit) {
    appearance::SettingsStore& store = host.settings();
    CommandState& c = host.commands();
    bool changed = false;
    // live_controls is optional, and an empty one differs from any value, so the first call counts
    // as a change even when the numbers equal the saved ones.
    if (store.live_controls != values) {
        // Pending values are recorded in interactive runs only. In other runs the later save finds
        // nothing pending and returns without writing.
        if (host.interactive()) {
            c.pending_controls = values;
            set_settings_notice(host, kSavingNotice, kNoticeNeutral);
        }
        // Keeps the values from before the drag, taken once on its first change and before
        // live_controls is overwritten below. Without the emptiness test each step would replace
        // them with the previous step's values.
        if (host.quick_slider_drag() && !c.pre_drag_controls) {
            c.pre_drag_controls = store.live_controls.value_or(store.appearance.controls());
        }
        store.live_controls = values;
        store.appearance.set_controls(values);
        VELLORA_TRY(host.relayout());
        host.invalidate_settings_window();
        changed = true;
    }
    // Stands outside the change test because the committing call may repeat the last value. After
    // uncommitted steps to 56 and 64, a commit with 64 changes nothing and returns false, yet the
    // pending 64 still has to be saved.
    if (commit) {
        VELLORA_TRY(save_appearance_if_dirty(host));
    }
    return changed;
}

// Writes the pending slider values, if there are any. A failed write is reported through the
// notice and settings_error and still returns success; the Result carries an error only when the
// relayout after it fails.
Result<void> save_appearance_if_dirty(CommandHost& host) {
    // Taking the values out before the write means a second call has nothing to do, and values
    // that failed are not tried again.
    const std::optional<appearance::Controls> pending =
        std::exchange(host.commands().pending_controls, std::nullopt);
    if (!pending) {
        return {};
    }
    auto saved = host.save_dock_controls(*pending);
    if (!saved.ok()) {
        host.settings_error() = saved.error().message();
        set_settings_notice(host, kAppearanceRestoredNotice, kNoticeFailure);
        // The store keeps the live values when its write fails; they go first, so the reload
        // shows the sizes the file holds instead of the ones that could not be written.
        host.settings().live_controls.reset();
        host.reload_settings();
        VELLORA_TRY(host.relayout());
    } else {
        host.settings_error().reset();
        set_settings_notice(host, kSavedNotice, kNoticeNeutral);
    }
    // Reached after a saved or a restored state, so an open settings window gets the new notice
    // either way.
    sync_main_window(host);
    return {};
}

// Runs one settings-window action. It returns true for every action that completes, even when its
// write failed, and then syncs the window; slider changes return their own changed flag instead.
Result<bool> apply_main_window_action(CommandHost& host, const MainWindowAction& action) {
    namespace a = main_window_action;
    using appearance::Preferences;
    // Writes happen in every run here: the user asked for them in the settings window.
    const auto write = [&host](std::string_view key, json::Value value,
                               const std::function<void(Preferences&)>& set) {
        return store_preference(host, key, std::move(value), set).ok();
    };
    // Slider changes leave before the visit, because their bool result is needed and they skip the
    // sync at the end. The empty LiveControls case below exists so that the visit covers every
    // alternative.
    if (const auto* live = std::get_if<a::LiveControls>(&action.value)) {
        return apply_live_controls(host, live->controls, live->commit);
    }
    auto done = std::visit(
        Overloaded{
            [&](const a::DesktopClock& d) -> Result<void> {
                const bool ok = write("DesktopClock", appearance::clock_config_to_json(d.clock),
                                      [&d](Preferences& p) { p.DesktopClock = d.clock; });
                notice_for_write(host, "未能保存桌面时钟设置。", ok);
                return {};
            },
            [&](const a::Quit&) -> Result<void> {
                // Pending slider values are saved before the quit is posted. A failed write does
                // not hold the quit back, but a relayout error returns here and the program keeps
                // running.
                VELLORA_TRY(save_appearance_if_dirty(host));
                host.post_quit();
                return {};
            },
            [&](const a::CloseWindow&) -> Result<void> {
                // The window goes whatever the save did: the user asked to close it. Its notice
                // would go with it, so a failed save is told on the dock instead.
                const bool had_pending = host.commands().pending_controls.has_value();
                auto saved = save_appearance_if_dirty(host);
                host.destroy_settings_window();
                // The kind may still be a failure left by an earlier action. Requiring that
                // something was pending limits this notice to a save made by this very close.
                if (had_pending && host.commands().settings_notice_kind == kNoticeFailure) {
                    host.show_dock_notice(kAppearanceRestoredNotice);
                }
                // Returned only after the window is destroyed, so even an error from the save
                // leaves it closed.
                return saved;
            },
            [&](const a::ToggleDock&) -> Result<void> {
                return host.set_dock_enabled(!host.dock_enabled());
            },
            [&](const a::ToggleLighting&) -> Result<void> {
                const bool on = !host.settings().preferences.LightingEnabled;
                if (!write("LightingEnabled", json::Value::boolean(on),
                           [on](Preferences& p) { p.LightingEnabled = on; })) {
                    set_settings_notice(host, "未能保存米家灯光设置。", kNoticeFailure);
                    return {};
                }
                host.commands().settings_notice_kind = kNoticeSuccess;
                host.close_quick_controls();
                // Recipe runs are cancelled when lighting goes off; switching it on leaves them
                // untouched.
                if (!on) {
                    host.cancel_all_recipe_runs();
                }
                return {};
            },
            [&](const a::ToggleTaskbarHiding&) -> Result<void> {
                // With the dock off the request is ignored, but the sync after the visit still
                // sends the window the actual state.
                if (!host.dock_enabled()) {
                    return {};
                }
                VELLORA_TRY(host.set_taskbar_hidden(!host.taskbar_guard_running()));
                return {};
            },
            [&](const a::ToggleNotificationBell&) -> Result<void> {
                const bool on = !host.settings().preferences.ShowNotificationBell;
                const auto written =
                    store_preference(host, "ShowNotificationBell", json::Value::boolean(on),
                                     [on](Preferences& p) { p.ShowNotificationBell = on; });
                // The full Result is kept here instead of using `write`, which reduces it to a
                // bool, because settings_error needs the message. A success clears an older
                // message.
                if (written.ok()) {
                    host.settings_error().reset();
                } else {
                    host.settings_error() = written.error().message();
                }
                notice_for_write(host, "未能保存通知图标设置。", written.ok());
                return host.relayout();
            },
            [&](const a::ToggleLaunchAtLogin&) -> Result<void> {
                const bool on = !host.launch_at_login();
                // When a data directory was given, the test stops there: the system's autostart
                // entry is not touched and just the host's own flag changes. Otherwise the flag
                // follows only if the entry could be set.
                const bool ok = host.data_dir_given() || host.set_autostart(on);
                if (ok) {
                    host.set_launch_at_login(on);
                }
                notice_for_write(host, "无法保存登录启动设置。", ok);
                return {};
            },
            [&](const a::Theme& t) -> Result<void> {
                const bool ok = write("Theme", json::Value::number_u64(t.theme),
                                      [&t](Preferences& p) { p.Theme = t.theme; });
                notice_for_write(host, "未能保存主题设置。", ok);
                // Reads the theme back from the preferences, which hold the chosen value even
                // after a failed write, so the new look applies either way.
                resolve_light_theme(host, host.settings().preferences.Theme);
                host.sample_backdrop_colors();
                return host.relayout();
            },
            [&](const a::Season& s) -> Result<void> {
                const bool ok = write("DockSeason", appearance::season_to_json(s.season),
                                      [&s](Preferences& p) { p.DockSeason = s.season; });
                notice_for_write(host, "未能保存四季动效设置。", ok);
                // The in-memory season has changed whatever the write did, so the animation
                // restarts in both cases.
                host.restart_season_animation();
                return {};
            },
            [&](const a::WaveStyle& w) -> Result<void> {
                // Limits the style to 0 through 7 before it is used, so file and memory get the
                // same number: 9 becomes 7, 3 stays 3. The explicit type is needed because the
                // literal 7 is an int and std::min wants both arguments alike.
                const std::uint8_t style = std::min<std::uint8_t>(w.style, 7);
                const bool ok = write("WaveStyle", json::Value::number_u64(style),
                                      [style](Preferences& p) { p.WaveStyle = style; });
                notice_for_write(host, "未能保存频谱样式设置。", ok);
                return {};
            },
            [&](const a::ToggleWaveColorFromCover&) -> Result<void> {
                const bool on = !host.settings().preferences.WaveColorFromCover;
                const bool ok = write("WaveColorFromCover", json::Value::boolean(on),
                                      [on](Preferences& p) { p.WaveColorFromCover = on; });
                notice_for_write(host, "未能保存频谱取色设置。", ok);
                return {};
            },
            [&](const a::LiveControls&) -> Result<void> { return {}; },
            [&](const a::Pins& p) -> Result<void> {
                if (host.save_pins(p.pins).ok()) {
                    set_settings_notice(host, kSavedNotice, kNoticeNeutral);
                } else {
                    set_settings_notice(host, "无法保存固定应用，请重试。", kNoticeFailure);
                }
                return {};
            },
        },
        action.value);
    // An error leaves before the sync, so the window is not updated for an action that broke off.
    VELLORA_TRY(std::move(done));
    sync_main_window(host);
    return true;
}

// Applies what a panel returned. `commit` matters to slider values alone: false shows them, true
// also saves them. The other results act at once.
Result<void> apply_panel_result(CommandHost& host, const PanelResult& result, bool commit) {
    namespace p = panel_result;
    return std::visit(
        Overloaded{
            [&](const p::None&) -> Result<void> { return {}; },
            [&](const p::QuickControlsBits& q) -> Result<void> {
                // Other runs leave the bits unchanged in memory too. The write result is dropped,
                // so a failure here gives no notice.
                if (host.interactive()) {
                    (void)store_preference(
                        host, "QuickControls", json::Value::number_u64(q.bits),
                        [&q](appearance::Preferences& prefs) { prefs.QuickControls = q.bits; });
                }
                return {};
            },
            [&](const p::LiveControls& l) -> Result<void> {
                VELLORA_TRY(apply_live_controls(host, l.controls, commit));
                return {};
            },
            [&](const p::PinApp& a) -> Result<void> {
                const std::vector<appearance::App>& pins = host.settings().pins;
                const auto same = [](std::string_view x, std::string_view y) {
                    return equals_ignore_ascii_case(x, y);
                };
                // Starts as the application's own id and is replaced when an existing pin matches,
                // so the host is asked to change that pin under its stored spelling. For an app
                // "Foo.App" and a pin "foo.app" the id becomes "foo.app". Being a copy, it does
                // not depend on the pin list while the host changes it.
                std::string id = a.app.Id;
                auto found = std::find_if(
                    pins.begin(), pins.end(),
                    [&](const appearance::App& pin) { return same(pin.Id, a.app.Id); });
                // The second search is for background pins stored under the program's path instead
                // of its id. The ImagePath test also guards the dereference in the lambda.
                if (found == pins.end() && a.app.ImagePath) {
                    found = std::find_if(pins.begin(), pins.end(), [&](const appearance::App& pin) {
                        return pin.Background && same(pin.Id, *a.app.ImagePath);
                    });
                }
                if (found != pins.end()) {
                    id = found->Id;
                }
                if (!host.set_item_pinned(a.app, id, a.pinned)) {
                    host.show_dock_notice(kBackgroundPinFailedNotice);
                }
                return {};
            },
        },
        result);
}

// Collects the state the settings window shows into one value. It is a snapshot, so it must be
// built after the action has made its changes.
MainWindowSync main_window_sync(CommandHost& host) {
    MainWindowSync sync;
    sync.notice = host.commands().settings_notice;
    sync.notice_kind = host.commands().settings_notice_kind;
    sync.dock_enabled = host.dock_enabled();
    sync.taskbar_guard_running = host.taskbar_guard_running();
    sync.launch_at_login = host.launch_at_login();
    sync.light_theme = host.light_theme();
    return sync;
}

// Without a settings window nothing is built or sent; the notice stays in the command state.
void sync_main_window(CommandHost& host) {
    if (host.settings_window_exists()) {
        host.apply_main_window_sync(main_window_sync(host));
    }
}

// Records whether the dock is on, with no check for an interactive run. Turning it off also stores
// HideWindowsTaskbar as false; turning it on leaves that key alone.
void save_dock_enabled(CommandHost& host, bool enabled) {
    bool ok = store_preference(host, "DockEnabled", json::Value::boolean(enabled),
                               [enabled](appearance::Preferences& p) { p.DockEnabled = enabled; })
                  .ok();
    if (!enabled) {
        // The write stands left of `&& ok` so that it runs even when the first one failed. In the
        // other order a failed DockEnabled write would skip it and leave the taskbar setting as it
        // was.
        ok = store_preference(host, "HideWindowsTaskbar", json::Value::boolean(false),
                              [](appearance::Preferences& p) { p.HideWindowsTaskbar = false; })
                 .ok() &&
             ok;
    }
    if (ok) {
        set_settings_notice(host, "", kNoticeNeutral);
    } else {
        set_settings_notice(host, kDockSettingsNotice, kNoticeFailure);
    }
}

}  // namespace vellora::dock
