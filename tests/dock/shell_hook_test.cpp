/*
 * Feeds the shell hook handler codes, windows and times, and checks its effects in three places:
 * the returned outcome, the flash records it changes and the calls it makes on its host. Window
 * codes run through a table with fresh state for each row. Flashes are played as sequences on a
 * manual clock, because the records carry marks and the throttle from one call to the next. A
 * flash either marks its window or is taken by the tracker, and one that counts may bring the next
 * badge check forward.
 */
#include "dock/shell_hook.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;

// The handles are arbitrary; the fake host ties the first to the chat process and the second to
// process 900, which is not a chat app.
constexpr WindowHandle kChatWindow = 0x1010;
constexpr WindowHandle kOtherWindow = 0x2020;
constexpr std::uint32_t kChatProcess = 700;

// Answers the handler from its public fields and logs what it was asked. By default nothing is
// pending, no guard runs and the tracker takes no window, so a test sets only what it needs.
class FakeShellHookHost final : public ShellHookHost {
  public:
    bool pending = false;
    bool guard = false;
    std::set<WindowHandle> tracker_windows;  // windows the unread-badge tracker takes
    bool foreground_changes = false;
    // A flash held back by the throttle adds no entry, so the size shows how many got through.
    std::vector<Instant> tracker_flashes;
    // Filled before the tracker's answer is known, so it shows that the handler asked even when
    // the window is refused.
    std::vector<WindowHandle> flashes_noted;
    int foreground_reads = 0;

    bool launch_pending() override { return pending; }
    bool taskbar_guard_running() override { return guard; }
    // True means the tracker takes the window; false leaves the marking to the handler.
    bool note_window_flash(WindowHandle window) override {
        flashes_noted.push_back(window);
        return tracker_windows.contains(window);
    }
    // Windows it does not know give 0, which stands for a process that cannot be read.
    std::uint32_t window_process_id(WindowHandle window) override {
        return window == kChatWindow ? kChatProcess : window == kOtherWindow ? 900 : 0;
    }
    bool is_chat_app_process(std::uint32_t process_id) override {
        return process_id == kChatProcess;
    }
    void note_tracker_flash(Instant now) override { tracker_flashes.push_back(now); }
    // Counts the calls, so the table can check that only the two activation codes ask.
    bool note_foreground_app() override {
        ++foreground_reads;
        return foreground_changes;
    }
};

// One message, the state it meets and what must follow. The foreground read is expected
// separately, because a handler that asked and ignored the answer would still return the right
// outcome.
struct CodeCase {
    std::string name;
    std::uint64_t code;
    bool pending;
    bool guard;
    bool window_was_flashing;
    bool foreground_changes;
    ShellHookOutcome expected;
    bool reads_foreground;
};

// The window-list codes: which ones scan, which end an attention request and when the dock
// repaints.
TEST(ShellHook, WindowCodes) {
    // For the created, destroyed and both activation codes, spawn_scan is pending or guard. Paint
    // is set when a marked window loses its mark, or when an activation finds another app in
    // front. So "destroyed other window" does not paint although foreground_changes is true: that
    // code never asks. Dispatch stays true in every row.
    const std::vector<CodeCase> cases = {
        {"created, nothing waits: the scan cadence picks it up",
         kShellWindowCreated,
         false,
         false,
         false,
         false,
         {.spawn_scan = false, .paint = false, .dispatch = true},
         false},
        {"created with the taskbar guard: scan now",
         kShellWindowCreated,
         false,
         true,
         false,
         false,
         {.spawn_scan = true, .paint = false, .dispatch = true},
         false},
        {"created during a launch: scan now",
         kShellWindowCreated,
         true,
         false,
         false,
         false,
         {.spawn_scan = true, .paint = false, .dispatch = true},
         false},
        {"created does not end an attention request",
         kShellWindowCreated,
         false,
         false,
         true,
         true,
         {.spawn_scan = false, .paint = false, .dispatch = true},
         false},
        {"destroyed flashing window repaints",
         kShellWindowDestroyed,
         false,
         false,
         true,
         false,
         {.spawn_scan = false, .paint = true, .dispatch = true},
         false},
        {"destroyed other window",
         kShellWindowDestroyed,
         true,
         false,
         false,
         true,
         {.spawn_scan = true, .paint = false, .dispatch = true},
         false},
        {"activated, nothing changed",
         kShellWindowActivated,
         false,
         false,
         false,
         false,
         {.spawn_scan = false, .paint = false, .dispatch = true},
         true},
        {"activated, another app in front",
         kShellWindowActivated,
         false,
         false,
         false,
         true,
         {.spawn_scan = false, .paint = true, .dispatch = true},
         true},
        {"activated flashing window",
         kShellWindowActivated,
         false,
         true,
         true,
         false,
         {.spawn_scan = true, .paint = true, .dispatch = true},
         true},
        {"rude activation like activation",
         kShellRudeAppActivated,
         true,
         false,
         false,
         true,
         {.spawn_scan = true, .paint = true, .dispatch = true},
         true},
        {"rude activation of a flashing window",
         kShellRudeAppActivated,
         false,
         false,
         true,
         false,
         {.spawn_scan = false, .paint = true, .dispatch = true},
         true},
        {"other codes are ignored",
         6,
         true,
         true,
         true,
         true,
         {.spawn_scan = false, .paint = false, .dispatch = true},
         false},
        {"the flash bit alone is not a flash",
         0x8000,
         true,
         true,
         true,
         true,
         {.spawn_scan = false, .paint = false, .dispatch = true},
         false},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host and new records for each row, so no mark or count carries over.
        FakeShellHookHost host;
        host.pending = c.pending;
        host.guard = c.guard;
        host.foreground_changes = c.foreground_changes;
        FlashRecords records;
        if (c.window_was_flashing) {
            records.flashing_windows.insert(kOtherWindow);
        }
        // A bystander with its own mark: a handler that emptied the whole set instead of erasing
        // one handle would be found out by it.
        records.flashing_windows.insert(0x9999);
        const ShellHookOutcome outcome =
            handle_shell_hook(c.code, kOtherWindow, ManualClock().now(), records, host);
        EXPECT_EQ(outcome, c.expected);
        EXPECT_EQ(host.foreground_reads, c.reads_foreground ? 1 : 0);
        // Worked out from the code, not listed in the table. A created window is not among these,
        // so one that was flashing must still be marked afterwards.
        const bool ends_request = c.code == kShellWindowDestroyed ||
                                  c.code == kShellWindowActivated ||
                                  c.code == kShellRudeAppActivated;
        EXPECT_EQ(records.flashing_windows.contains(kOtherWindow),
                  c.window_was_flashing && !ends_request);
        EXPECT_TRUE(records.flashing_windows.contains(0x9999)) << "only the message's window";
        // None of these codes is a flash, so the tracker must not hear of any, not even for
        // 0x8000.
        EXPECT_TRUE(host.flashes_noted.empty());
    }
}

// A chat app flashes its window for every message. The first flash brings the badge check
// forward; the next ones within 2 s do not, and a window already marked neither repaints nor
// reaches the window procedure again.
TEST(ShellHook, ChatFlashesAreThrottled) {
    ManualClock clock;
    FakeShellHookHost host;
    FlashRecords records;
    const Instant badge_check = clock.now() + 12s;
    // Set well ahead, so that bringing the check forward is visible.
    records.next_badge_check = badge_check;

    auto first = handle_shell_hook(kShellFlash, kChatWindow, clock.now(), records, host);
    // The window is newly marked, hence the repaint; a flash by itself starts no scan.
    EXPECT_EQ(first, (ShellHookOutcome{.spawn_scan = false, .paint = true, .dispatch = true}));
    EXPECT_EQ(records.next_badge_check, clock.now() + kFlashBadgeCheckDelay);
    EXPECT_EQ(host.tracker_flashes, std::vector<Instant>{clock.now()});
    EXPECT_TRUE(records.flashing_windows.contains(kChatWindow));

    // The check was done meanwhile and set 12 s ahead again.
    clock.advance(1s);
    records.next_badge_check = clock.now() + 12s;
    auto again = handle_shell_hook(kShellFlash, kChatWindow, clock.now(), records, host);
    EXPECT_EQ(again, (ShellHookOutcome{.spawn_scan = false, .paint = false, .dispatch = false}));
    EXPECT_EQ(records.next_badge_check, clock.now() + 12s);
    EXPECT_EQ(host.tracker_flashes.size(), 1u);

    // 2 s after the first flash the next one counts again.
    clock.advance(1s);
    // Exactly 2 s have passed, so the limit itself already counts as over. Throttle and mark are
    // separate: this flash moves the badge check although its window is still marked and dispatch
    // stays false.
    again = handle_shell_hook(kShellFlash, kChatWindow, clock.now(), records, host);
    EXPECT_FALSE(again.dispatch) << "the window is still marked";
    EXPECT_EQ(records.next_badge_check, clock.now() + kFlashBadgeCheckDelay);
    EXPECT_EQ(host.tracker_flashes.size(), 2u);

    // A check already due sooner is not put off.
    clock.advance(3s);
    // The last counted flash is 3 s old, so the throttle is over and this one counts. The check
    // stays at 50 ms because the handler takes the earlier time, not because the flash was held
    // back.
    records.next_badge_check = clock.now() + 50ms;
    (void)handle_shell_hook(kShellFlash, kChatWindow, clock.now(), records, host);
    EXPECT_EQ(records.next_badge_check, clock.now() + 50ms);
}

TEST(ShellHook, FlashOutsideTheChatApp) {
    ManualClock clock;
    FakeShellHookHost host;
    FlashRecords records;
    records.next_badge_check = clock.now() + 12s;

    // A window the tracker takes is the tracker's to draw: repainted, not marked, and its flash
    // counts even when its process cannot be read.
    host.tracker_windows = {0x3030};
    // The fake host gives this window process 0, which is not the chat app, so only the tracker's
    // answer can make the flash count.
    auto taken = handle_shell_hook(kShellFlash, 0x3030, clock.now(), records, host);
    EXPECT_EQ(taken, (ShellHookOutcome{.spawn_scan = false, .paint = true, .dispatch = true}));
    EXPECT_FALSE(records.flashing_windows.contains(0x3030));
    EXPECT_EQ(records.next_badge_check, clock.now() + kFlashBadgeCheckDelay);
    // The clock has not moved, so this flash falls within the throttle, yet it repaints and is
    // dispatched: holding those back depends on the mark, not on time.
    taken = handle_shell_hook(kShellFlash, 0x3030, clock.now(), records, host);
    EXPECT_TRUE(taken.paint && taken.dispatch) << "taken windows are never marked";

    // Another app's flash marks its window and leaves the badge check alone.
    clock.advance(5s);
    // The 5 s clear the throttle left by the tracker's flash, so if the check stays put below, it
    // is because of the app and not the throttle.
    records.next_badge_check = clock.now() + 12s;
    const auto other = handle_shell_hook(kShellFlash, kOtherWindow, clock.now(), records, host);
    EXPECT_EQ(other, (ShellHookOutcome{.spawn_scan = false, .paint = true, .dispatch = true}));
    EXPECT_TRUE(records.flashing_windows.contains(kOtherWindow));
    EXPECT_EQ(records.next_badge_check, clock.now() + 12s);

    // ... and does not use up the throttle: the chat app's flash right after still counts.
    (void)handle_shell_hook(kShellFlash, kChatWindow, clock.now(), records, host);
    EXPECT_EQ(records.next_badge_check, clock.now() + kFlashBadgeCheckDelay);

    // A flash without a window does nothing at all.
    const std::size_t noted = host.flashes_noted.size();
    // The host has logged earlier flashes, so the count is compared with the one just taken. It
    // must not grow: window 0 is turned away without asking the tracker.
    EXPECT_EQ(handle_shell_hook(kShellFlash, 0, clock.now(), records, host), ShellHookOutcome{});
    EXPECT_EQ(host.flashes_noted.size(), noted);

    // Activation ends the attention request and repaints.
    const auto activated =
        handle_shell_hook(kShellWindowActivated, kOtherWindow, clock.now(), records, host);
    // This host reports no foreground change, so the repaint comes from the ended mark alone.
    EXPECT_TRUE(activated.paint);
    EXPECT_FALSE(records.flashing_windows.contains(kOtherWindow));
}

}  // namespace
}  // namespace vellora::dock
