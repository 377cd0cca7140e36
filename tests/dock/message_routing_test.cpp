/*
 * Checks how a message from the loop is matched to an action. Routing is an ordered table: the
 * window's role, the message id, sometimes the wparam and some facts about the current state are
 * compared with the rows, and the first match decides both the action and whether the message is
 * still dispatched. One test pins that order with overlapping rows, another makes sure that ids of
 * failed registrations match nothing, and a third walks combinations of input to show that every
 * row can be reached. The rest covers decoding the values carried by activation and tray messages.
 */
#include "dock/message_routing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellora::dock {
namespace {

namespace wm = win_message;
using A = RouteAction;

// The ids are distinct, so no two registered messages can be confused, and they lie in the range
// from 0xC000 to 0xFFFF that Windows uses for registered window messages, away from the ordinary
// ones.
constexpr RegisteredMessages kRegistered{.shell_hook = 0xC0F1,
                                         .activation = 0xC0F2,
                                         .taskbar_created = 0xC0F3,
                                         .appbar_callback = 0xC0F4};

// One input and the complete result wanted for it. The name is printed when the case fails. In
// expected, the flag after the action is false when the message must be kept from normal dispatch
// and true when it goes on to it.
struct RouteCase {
    std::string name;
    LoopMessage message;
    RouteFacts facts;
    Route expected;
};

// Builds a message with lparam fixed at 0; the cases here vary the window, the id, the wparam and
// the facts.
LoopMessage msg(WindowRole window, std::uint32_t message, std::uint64_t wparam = 0) {
    return LoopMessage{.window = window, .message = message, .wparam = wparam, .lparam = 0};
}

// For cases in which the wheel fact is set and the window's role must decide who gets the wheel.
RouteFacts wheel_in_preview() {
    return RouteFacts{.wheel_in_window_preview = true};
}

// Pairs of rows that both match a message: the earlier row must take it.
TEST(MessageRouting, FirstMatchingRowWins) {
    using W = WindowRole;
    // Many cases come in pairs that differ in one input, which shows what that input decides. A
    // left release gives left_release on an ordinary window but settings_window on the settings
    // window, because the specific row stands before the general one. A wheel on the dock with
    // both wheel facts set pages the preview; with the volume fact alone it changes the volume,
    // and with neither it gives none. Escape on the dock with both the overflow and the menu open
    // is kept back, while either one alone lets it through. When moving a row in the table, expect
    // the matching pair here to fail.
    const std::vector<RouteCase> cases = {
        {"dock close ends the loop unseen", msg(W::dock, wm::kClose), {}, {A::end_loop, false}},
        {"settings close belongs to the settings window",
         msg(W::settings, wm::kClose),
         {},
         {A::settings_window, false}},
        {"shell hook before the settings window",
         msg(W::settings, kRegistered.shell_hook),
         {},
         {A::shell_hook, true}},
        {"shell hook on any window",
         msg(W::other, kRegistered.shell_hook),
         {},
         {A::shell_hook, true}},
        {"dock timer is the tick", msg(W::dock, wm::kTimer), {}, {A::frame_tick, true}},
        {"a timer of another window is not", msg(W::other, wm::kTimer), {}, {A::none, true}},
        {"settings paint kept", msg(W::settings, wm::kPaint), {}, {A::settings_window, false}},
        {"settings private message kept",
         msg(W::settings, wm::kSettingsPrivate),
         {},
         {A::settings_window, false}},
        {"settings release before the any-window release",
         msg(W::settings, wm::kLeftButtonUp),
         {},
         {A::settings_window, true}},
        {"settings escape before the any-window escape",
         msg(W::settings, wm::kKeyDown, wm::kEscapeKey),
         {},
         {A::settings_window, true}},
        {"hosted panel paint kept",
         msg(W::hosted_quick_controls, wm::kPaint),
         {},
         {A::hosted_quick_controls, false}},
        {"hosted panel release",
         msg(W::hosted_quick_controls, wm::kLeftButtonUp),
         {},
         {A::hosted_quick_controls, true}},
        {"appbar callback with an appbar",
         msg(W::dock, kRegistered.appbar_callback),
         RouteFacts{.appbar_present = true},
         {A::appbar_callback, true}},
        {"appbar callback without one",
         msg(W::dock, kRegistered.appbar_callback),
         {},
         {A::none, true}},
        {"right press", msg(W::dock, wm::kRightButtonDown), {}, {A::right_press, true}},
        {"right release", msg(W::dock, wm::kRightButtonUp), {}, {A::right_release, true}},
        {"submenu release before the any-window release",
         msg(W::submenu, wm::kLeftButtonUp),
         {},
         {A::context_menu, true}},
        {"menu release", msg(W::context_menu, wm::kLeftButtonUp), {}, {A::context_menu, true}},
        {"menu takes every message of its window",
         msg(W::context_menu, wm::kKeyDown, wm::kEscapeKey),
         RouteFacts{.tray_overflow_open = true, .context_menu_open = true},
         {A::context_menu, true}},
        {"quick controls wheel before the preview wheel",
         msg(W::quick_controls, wm::kMouseWheel),
         wheel_in_preview(),
         {A::quick_controls, true}},
        {"tray overflow release",
         msg(W::tray_overflow, wm::kLeftButtonUp),
         {},
         {A::tray_overflow, true}},
        {"status panel capture change before the dock's",
         msg(W::status_panel, wm::kCaptureChanged),
         {},
         {A::status_panel, true}},
        {"message preview paint kept",
         msg(W::message_preview, wm::kPaint),
         {},
         {A::message_preview, false}},
        {"media card paint kept", msg(W::media_card, wm::kPaint), {}, {A::media_card, false}},
        {"media card move", msg(W::media_card, wm::kMouseMove), {}, {A::media_card, true}},
        {"preview paint blitted and kept",
         msg(W::window_preview, wm::kPaint),
         {},
         {A::blit_window_preview, false}},
        {"preview press",
         msg(W::window_preview, wm::kLeftButtonDown),
         {},
         {A::window_preview_press, true}},
        {"preview click arrives as a release",
         msg(W::window_preview, wm::kLeftButtonUp),
         {},
         {A::left_release, true}},
        {"wheel in the preview pages it",
         msg(W::window_preview, wm::kMouseWheel),
         wheel_in_preview(),
         {A::page_window_preview, true}},
        {"preview paging before the volume wheel",
         msg(W::dock, wm::kMouseWheel),
         RouteFacts{.wheel_in_window_preview = true, .wheel_over_volume_button = true},
         {A::page_window_preview, true}},
        {"volume wheel",
         msg(W::dock, wm::kMouseWheel),
         RouteFacts{.wheel_over_volume_button = true},
         {A::volume_wheel, true}},
        {"wheel elsewhere on the dock", msg(W::dock, wm::kMouseWheel), {}, {A::none, true}},
        {"volume fact on another window",
         msg(W::other, wm::kMouseWheel),
         RouteFacts{.wheel_over_volume_button = true},
         {A::none, true}},
        {"middle press", msg(W::dock, wm::kMiddleButtonDown), {}, {A::middle_press, true}},
        {"left press", msg(W::dock, wm::kLeftButtonDown), {}, {A::left_press, true}},
        {"left press elsewhere", msg(W::other, wm::kLeftButtonDown), {}, {A::none, true}},
        {"dock move is dispatched", msg(W::dock, wm::kMouseMove), {}, {A::dock_mouse_move, true}},
        {"file drop", msg(W::dock, wm::kDropFiles), {}, {A::drop_files, true}},
        {"escape with tray overflow and menu closes only the menus",
         msg(W::dock, wm::kKeyDown, wm::kEscapeKey),
         RouteFacts{.tray_overflow_open = true, .context_menu_open = true},
         {A::escape_menus_only, false}},
        {"escape with the menu alone",
         msg(W::other, wm::kKeyDown, wm::kEscapeKey),
         RouteFacts{.context_menu_open = true},
         {A::escape, true}},
        {"escape with the tray overflow alone",
         msg(W::dock, wm::kKeyDown, wm::kEscapeKey),
         RouteFacts{.tray_overflow_open = true},
         {A::escape, true}},
        {"another key",
         msg(W::dock, wm::kKeyDown, 0x41),
         RouteFacts{.tray_overflow_open = true, .context_menu_open = true},
         {A::none, true}},
        {"dock capture change", msg(W::dock, wm::kCaptureChanged), {}, {A::capture_changed, true}},
        {"release on any window", msg(W::other, wm::kLeftButtonUp), {}, {A::left_release, true}},
        {"dock release", msg(W::dock, wm::kLeftButtonUp), {}, {A::left_release, true}},
        {"activation", msg(W::runtime, kRegistered.activation), {}, {A::activation, true}},
        {"activation only on the runtime window",
         msg(W::dock, kRegistered.activation),
         {},
         {A::none, true}},
        {"taskbar created",
         msg(W::runtime, kRegistered.taskbar_created),
         {},
         {A::taskbar_created, true}},
        {"tray callback", msg(W::runtime, wm::kTrayCallback), {}, {A::tray_callback, true}},
        {"runtime close is left alone", msg(W::runtime, wm::kClose), {}, {A::none, true}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the dispatch flag along with the action, so a row that acts correctly but
        // swallows the message also fails.
        EXPECT_EQ(route(c.message, kRegistered, c.facts), c.expected);
    }
}

// A registration that failed leaves an id of 0, which must never be taken for WM_NULL (0).
TEST(MessageRouting, UnregisteredIdsMatchNothing) {
    const RegisteredMessages none{};
    // These roles cover the places where registered ids are looked for: the dock for the appbar
    // callback, the runtime window for activation and taskbar creation, and an ordinary window for
    // the shell hook, which is accepted anywhere. The appbar fact is set below so that a missing
    // appbar cannot be the reason for the callback not matching.
    for (const WindowRole window : {WindowRole::dock, WindowRole::runtime, WindowRole::other}) {
        SCOPED_TRACE(static_cast<int>(window));
        EXPECT_EQ(route(msg(window, 0), none, RouteFacts{.appbar_present = true}), Route{});
    }
    // Only the id that failed drops out.
    RegisteredMessages partial = kRegistered;
    // With just the shell hook's id at 0, message 0 must still match nothing, while the activation
    // id keeps working.
    partial.shell_hook = 0;
    EXPECT_EQ(route(msg(WindowRole::runtime, 0), partial, {}), Route{});
    EXPECT_EQ(route(msg(WindowRole::runtime, kRegistered.activation), partial, {}).action,
              A::activation);
}

// Every row can be reached by some message: a row hidden behind an earlier, wider one is a
// rule that silently never applies.
TEST(MessageRouting, NoRowIsShadowed) {
    const auto table = routing_table();
    // Setting all facts opens the conditional rows, but it also lets the earlier of two rivals
    // win, so this set alone cannot reach every row.
    const RouteFacts all_facts{.appbar_present = true,
                               .wheel_in_window_preview = true,
                               .wheel_over_volume_button = true,
                               .tray_overflow_open = true,
                               .context_menu_open = true};
    // The single-fact sets reach rows that lose when all facts hold: the volume wheel loses to
    // preview paging, and the plain escape loses to the row that closes only the menus. A new row
    // whose condition needs another mix of facts needs a set here too.
    const std::vector<RouteFacts> fact_sets = {{},
                                               all_facts,
                                               RouteFacts{.wheel_over_volume_button = true},
                                               RouteFacts{.tray_overflow_open = true}};
    // Holds the ids to try against every window role. A row that waits for an id missing from this
    // list would be reported as unreachable, so extend the list together with the table.
    const std::vector<std::uint32_t> messages = {
        0,
        wm::kPaint,
        wm::kClose,
        wm::kKeyDown,
        wm::kTimer,
        wm::kMouseMove,
        wm::kLeftButtonDown,
        wm::kLeftButtonUp,
        wm::kRightButtonDown,
        wm::kRightButtonUp,
        wm::kMiddleButtonDown,
        wm::kMouseWheel,
        wm::kCaptureChanged,
        wm::kDropFiles,
        wm::kTrayCallback,
        wm::kSettingsPrivate,
        kRegistered.shell_hook,
        kRegistered.activation,
        kRegistered.taskbar_created,
        kRegistered.appbar_callback,
    };
    // One flag for each table row, set only when that row is the first to match some combination.
    std::vector<bool> reached(table.size(), false);
    // Walks the roles by number, from 0 up to runtime. This relies on runtime having the highest
    // value; a role numbered after it would not be tried.
    for (int w = 0; w <= static_cast<int>(WindowRole::runtime); ++w) {
        for (const std::uint32_t m : messages) {
            // The escape key is the one wparam that the key rows look for; 0 stands for any other
            // value. Both entries must be of the same type for the braced list to be usable in a
            // range loop.
            for (const std::uint64_t wparam : {std::uint64_t{0}, wm::kEscapeKey}) {
                for (const RouteFacts& facts : fact_sets) {
                    const LoopMessage message = msg(static_cast<WindowRole>(w), m, wparam);
                    for (std::size_t i = 0; i < table.size(); ++i) {
                        if (row_matches(table[i], message, kRegistered, facts)) {
                            reached[i] = true;
                            // Ties the two functions together: route must give the action of the
                            // first row that row_matches accepts, so the reachability shown here
                            // holds for real routing too.
                            EXPECT_EQ(route(message, kRegistered, facts).action, table[i].action);
                            // Stopping at the first match is what makes the test work. Without it,
                            // a row hidden behind a wider one would still be marked as reached.
                            break;
                        }
                    }
                }
            }
        }
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Checks all rows instead of stopping at the first failure, so one run lists every hidden
        // row by its index.
        EXPECT_TRUE(reached[i]) << "row " << i << " never takes a message";
    }
}

TEST(MessageRouting, ActivationRequests) {
    // A value with all bits set is the request to quit, and it names no settings feature.
    EXPECT_EQ(decode_activation(~std::uint64_t{0}),
              (ActivationRequest{.quit = true, .settings_feature = std::nullopt}));
    // 0 to 3 are the accepted features. 0 is a real feature too, so it must come back as a set
    // optional holding 0 and not as an empty one.
    for (std::uint64_t feature = 0; feature <= 3; ++feature) {
        EXPECT_EQ(decode_activation(feature),
                  (ActivationRequest{.quit = false,
                                     .settings_feature = static_cast<std::uint8_t>(feature)}));
    }
    // 4 is the first value past the features and decodes to the default request.
    EXPECT_EQ(decode_activation(4), ActivationRequest{});
    // One below the quit value must match neither meaning, which shows that quitting needs the
    // exact value.
    EXPECT_EQ(decode_activation(~std::uint64_t{0} - 1), ActivationRequest{});
}

TEST(MessageRouting, TrayCallbackReadsTheLowWord) {
    EXPECT_EQ(decode_tray_callback(wm::kLeftButtonUp), TrayCallbackAction::open_home);
    EXPECT_EQ(decode_tray_callback(wm::kRightButtonUp), TrayCallbackAction::show_menu);
    // The high word carries other data; only the mouse message counts.
    EXPECT_EQ(decode_tray_callback(0x00010000 | wm::kRightButtonUp), TrayCallbackAction::show_menu);
    // The actions hang on the release of a button; the press that comes before it does nothing, so
    // one click acts once.
    EXPECT_EQ(decode_tray_callback(wm::kLeftButtonDown), TrayCallbackAction::none);
    // With only the high word set, the low word is 0 and names no mouse message.
    EXPECT_EQ(decode_tray_callback(0x00010000), TrayCallbackAction::none);
}

}  // namespace
}  // namespace vellora::dock
