/*
 * Drives the dock's hover step with a simulated cursor and clock and checks when a popup opens,
 * switches, closes or is held back. Each tick of the simulator gathers the facts of one moment,
 * hands them with the lasting hover state to the step, then plays out the result: an open request
 * is resolved and its outcome reported back, a close request clears the popup. Dwell, grace and
 * dismissal live in that state between ticks, so the times in a test must run forwards. The
 * remaining tests call the activity, anchor, window filter and media text helpers directly.
 */
#include "dock/hover_intents.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace vellora::dock {
namespace {

using std::chrono::milliseconds;

shell::DockItem app(std::string id, std::size_t windows, std::uint32_t first_pid = 100) {
    shell::DockItem item;
    item.Id = id;
    item.Name = id;
    item.LaunchItem = "C:\\Apps\\" + id + ".exe";
    for (std::size_t i = 0; i < windows; ++i) {
        shell::WindowEntry w;
        w.title = id + " window";
        // With first_pid 200 the handles are 4096 + 3200 = 7296 and then 7297. The factor 16
        // leaves room for sixteen windows before they run into those of the next process id, so
        // items need different first_pid values.
        w.window = 0x1000 + first_pid * 16 + i;
        w.process_id = first_pid;
        w.host_process_id = first_pid;
        item.windows.push_back(w);
    }
    item.state = windows > 0 ? shell::kStateWindowOpen : shell::kStateNotRunning;
    return item;
}

// A bar of items under a simulated cursor: each tick hands the step what the dock would see
// and plays the popup's part (a chooser that opens when the item has windows).
class HoverSim {
  public:
    explicit HoverSim(std::vector<shell::DockItem> items) : items_(std::move(items)) {}

    // The cursor on `slot` (none: off the bar) at `t` ms after the start.
    HoverStep tick(std::optional<std::size_t> slot, std::int64_t t, bool over_popup = false) {
        HoverStepFacts facts;
        facts.hit = slot ? ItemHit{true, *slot, 10} : ItemHit{};
        facts.shown = shown_;
        // Being over the popup is dropped when none is up, so a test cannot describe an impossible
        // cursor.
        facts.cursor_over_popup = over_popup && shown_ != HoverPopupKind::none;
        if (slot) {
            facts.slot =
                slot_facts(items_, *slot, media, settings_window_visible, notices.contains(*slot));
        }
        HoverStep step = step_hover_intents(state, system_button, facts, at(t));
        if (step.open) {
            plans.push_back(*step.open);
            // Items count from slot 1 because slot 0 is the Start button, so an open request has
            // to name an item slot for this index to hold.
            const shell::DockItem& item = items_[step.open->slot - 1];
            if (!chooser_fails && !item.windows.empty()) {
                shown_ = HoverPopupKind::window_previews;
                state.preview_frame = step.open->slot;  // the chooser's own bookkeeping
            } else {
                shown_ = HoverPopupKind::none;
                state.preview_frame.reset();
            }
            // The outcome must be reported before the next tick. A kind of none marks the slot as
            // dismissed, which stops the step from asking for the same popup again on each later
            // tick.
            finish_hover_intent(state, step.open->slot, shown_);
        }
        if (step.close_previews) {
            shown_ = HoverPopupKind::none;
            state.preview_frame.reset();
        }
        return step;
    }

    // The extra hour keeps tick 0 apart from a default-constructed Instant, so a time that was
    // never set cannot pass for the start of a test.
    static Instant at(std::int64_t ms) {
        return Instant{} + std::chrono::hours(1) + milliseconds(ms);
    }
    HoverPopupKind shown() const { return shown_; }

    HoverState state;
    std::uint8_t system_button = 255;
    MediaSource media;
    bool settings_window_visible = false;
    bool chooser_fails = false;
    // Only the presence of a key counts, as the lookup uses contains: an entry set to false would
    // still be a notice.
    std::map<std::size_t, bool> notices;
    std::vector<IntentPlan> plans;

  private:
    std::vector<shell::DockItem> items_;
    HoverPopupKind shown_ = HoverPopupKind::none;
};

// The tests name these by slot: 1 has no windows and so nothing to open, 2 has two windows, 3 and
// 4 have one each.
std::vector<shell::DockItem> bar() {
    return {app("pinned", 0), app("editor", 2, 200), app("browser", 1, 300), app("player", 1, 400)};
}

TEST(HoverIntents, APinnedAppThatIsNotRunningNeverOpensAPopup) {
    HoverSim sim(bar());
    for (std::int64_t t = 0; t <= 2000; t += 16) {
        EXPECT_FALSE(sim.tick(1, t).open) << t;
    }
    // The slot is tracked as hovered but not dismissed: dismissal follows an open that was tried
    // and failed, not an item with nothing to open.
    EXPECT_EQ(sim.state.hovered_frame->slot, 1u);
    EXPECT_FALSE(sim.state.dismissed_frame);
}

TEST(HoverIntents, TheStartButtonNeverOpensAPopup) {
    HoverSim sim(bar());
    for (std::int64_t t = 0; t <= 1000; t += 16) {
        EXPECT_FALSE(sim.tick(0, t).open);
    }
}

TEST(HoverIntents, TwoWindowsOpenTheChooserAfterTheDwell) {
    HoverSim sim(bar());
    const HoverStep first = sim.tick(2, 0);
    EXPECT_TRUE(first.changed);  // a newly hovered slot
    // The dwell is 240 ms with an inclusive end. The repeated tick at 239 brings the same facts at
    // the same time, so it reports no change.
    EXPECT_FALSE(sim.tick(2, 239).open);
    EXPECT_FALSE(sim.tick(2, 239).changed);
    const HoverStep opened = sim.tick(2, 240);
    ASSERT_TRUE(opened.open);
    EXPECT_TRUE(opened.changed);
    EXPECT_EQ(opened.open->slot, 2u);
    EXPECT_FALSE(opened.open->try_message_preview);
    EXPECT_FALSE(opened.open->try_media_card);
    EXPECT_EQ(sim.shown(), HoverPopupKind::window_previews);
    // Up is up: the same item does not open again.
    for (std::int64_t t = 256; t < 1500; t += 16) {
        EXPECT_FALSE(sim.tick(2, t).open) << t;
    }
}

TEST(HoverIntents, MovingToANeighbourWhileShownSwitchesAfterTheShortDwell) {
    HoverSim sim(bar());
    sim.tick(2, 0);
    ASSERT_TRUE(sim.tick(2, 240).open);
    // With a popup already up the dwell on slot 3 is 110 ms instead of 240. Counted from 300, a
    // tick at 409 is too early and one at 410 opens.
    const HoverStep moved = sim.tick(3, 300);
    EXPECT_FALSE(moved.open);
    EXPECT_TRUE(moved.dwelling_on_other_item);  // the bar follows the cursor meanwhile
    EXPECT_FALSE(sim.tick(3, 409).open);
    const HoverStep switched = sim.tick(3, 410);
    ASSERT_TRUE(switched.open);
    EXPECT_EQ(switched.open->slot, 3u);
    EXPECT_EQ(sim.state.preview_frame, 3u);
    EXPECT_FALSE(sim.tick(3, 426).dwelling_on_other_item);
}

TEST(HoverIntents, LeavingClosesAfterTheGraceAndReturningKeepsThePopup) {
    HoverSim sim(bar());
    sim.tick(2, 0);
    ASSERT_TRUE(sim.tick(2, 240).open);

    // Off the bar: the grace runs from the first tick away.
    EXPECT_TRUE(sim.tick(std::nullopt, 500).changed);
    // The grace is 300 ms: away since 500, the popup survives 799 and closes at 800.
    EXPECT_FALSE(sim.tick(std::nullopt, 799).close_previews);
    const HoverStep closed = sim.tick(std::nullopt, 800);
    EXPECT_TRUE(closed.close_previews);
    EXPECT_TRUE(closed.changed);
    EXPECT_FALSE(sim.state.preview_grace_started);

    // Again, but the cursor comes back within the grace: nothing closes, nothing reopens.
    sim.tick(2, 1000);
    ASSERT_TRUE(sim.tick(2, 1240).open);
    sim.tick(std::nullopt, 1300);
    const HoverStep back = sim.tick(2, 1550);
    EXPECT_FALSE(back.close_previews);
    EXPECT_FALSE(sim.state.preview_grace_started);
    // Away since 1300, the grace would have ended at 1600, and the cursor came back at 1550.
    // Ticking past 1600 catches a grace start that was left uncleared.
    for (std::int64_t t = 1566; t < 2500; t += 16) {
        const HoverStep s = sim.tick(2, t);
        EXPECT_FALSE(s.close_previews || s.open) << t;
    }
    EXPECT_EQ(sim.shown(), HoverPopupKind::window_previews);
}

TEST(HoverIntents, ThePopupStaysWhileTheCursorIsOverIt) {
    HoverSim sim(bar());
    sim.tick(2, 0);
    ASSERT_TRUE(sim.tick(2, 240).open);
    sim.tick(std::nullopt, 300);  // grace starts on the way up
    // The grace begun at 300 would run out at 600, and the loop goes far beyond that: being over
    // the popup has to cancel the grace, not just delay the close.
    for (std::int64_t t = 316; t < 2000; t += 16) {
        EXPECT_FALSE(sim.tick(std::nullopt, t, true).close_previews) << t;
    }
    EXPECT_FALSE(sim.state.preview_grace_started);
    // The grace starts afresh once the cursor leaves the popup.
    EXPECT_FALSE(sim.tick(std::nullopt, 2000).close_previews);
    EXPECT_FALSE(sim.tick(std::nullopt, 2299).close_previews);
    EXPECT_TRUE(sim.tick(std::nullopt, 2300).close_previews);
}

TEST(HoverIntents, RestingOnANonCandidateKeepsTheGraceRunning) {
    HoverSim sim(bar());
    sim.tick(2, 0);
    ASSERT_TRUE(sim.tick(2, 240).open);
    // Slot 1 has nothing to show, so moving there counts as leaving: the grace runs from 300 and
    // closes the popup at 600, just as it would off the bar.
    sim.tick(1, 300);  // the pinned app that is not running
    EXPECT_TRUE(sim.tick(1, 600).close_previews);
}

TEST(HoverIntents, AFailedIntentDismissesTheSlotUntilTheCursorLeaves) {
    HoverSim sim(bar());
    sim.chooser_fails = true;  // the windows vanished in the meantime
    sim.tick(2, 0);
    ASSERT_TRUE(sim.tick(2, 240).open);
    EXPECT_EQ(sim.state.dismissed_frame, 2u);
    EXPECT_FALSE(sim.state.preview_frame);
    for (std::int64_t t = 256; t < 1500; t += 16) {
        EXPECT_FALSE(sim.tick(2, t).open) << t;
    }
    sim.chooser_fails = false;
    // Another slot clears the dismissal. The 100 ms spent there are too few to open slot 3, since
    // no popup is up to shorten the dwell. Back on slot 2 at 1600 the dwell starts from zero and
    // ends at 1840.
    sim.tick(3, 1500);
    EXPECT_FALSE(sim.state.dismissed_frame);
    sim.tick(2, 1600);
    EXPECT_FALSE(sim.tick(2, 1839).open);
    EXPECT_TRUE(sim.tick(2, 1840).open);
}

// The plan says what to try first; with both flags false the window chooser is left. A notice wins
// even over two windows, while the media card needs the item to be the source and to have a single
// window.
TEST(HoverIntents, TheOrderOfChoicesFollowsNoticeThenMediaThenWindows) {
    struct Case {
        const char* label;
        std::size_t slot;
        bool notice;
        bool media_is_player;
        bool try_message;
        bool try_media;
    };
    const Case cases[] = {
        {"chat notice, even with windows", 2, true, false, true, false},
        {"one window, the media source", 4, false, true, false, true},
        {"two windows, the media source", 2, false, true, false, false},
        {"one window, media of another app", 3, false, true, false, false},
    };
    for (const Case& c : cases) {
        std::vector<shell::DockItem> items = bar();
        HoverSim sim(items);
        if (c.notice) {
            sim.notices[c.slot] = true;
        }
        if (c.media_is_player) {
            sim.media.known = true;
            // The source is matched by item Id. For slot 3 another app is then put in, which shows
            // that having one window is not enough for the card.
            sim.media.app_id = items[c.slot - 1].Id;
            if (c.slot == 3) {
                sim.media.app_id = "player";
            }
        }
        sim.tick(c.slot, 0);
        const HoverStep s = sim.tick(c.slot, 240);
        ASSERT_TRUE(s.open) << c.label;
        EXPECT_EQ(s.open->try_message_preview, c.try_message) << c.label;
        EXPECT_EQ(s.open->try_media_card, c.try_media) << c.label;
    }
}

TEST(HoverIntents, AMessagePreviewReplacesTheChooserOnItsOwnItem) {
    // The chooser is up for an item that has since got a chat notice: the preview is not the
    // right popup, so the dwell opens again, closing nothing yet.
    HoverSim sim(bar());
    sim.tick(2, 0);
    ASSERT_TRUE(sim.tick(2, 240).open);
    // The cursor has not moved, so its dwell still counts from 0 and the tick at 256 is already
    // past 240. The open comes at once instead of after a second full dwell.
    sim.notices[2] = true;
    const HoverStep again = sim.tick(2, 256);
    ASSERT_TRUE(again.open);
    EXPECT_TRUE(again.open->try_message_preview);
    EXPECT_FALSE(again.open->close_message_preview);
}

TEST(HoverIntents, TheSettingsItemIsActiveOnlyWithItsWindowShown) {
    shell::DockItem settings = app(std::string(shell::kSettingsItemId), 0);
    const std::vector<shell::DockItem> items{settings};
    EXPECT_FALSE(item_is_active(slot_facts(items, 1, {}, false, false)));
    EXPECT_TRUE(item_is_active(slot_facts(items, 1, {}, true, false)));
    // Slot 0 and slots past the list are never active.
    EXPECT_FALSE(item_is_active(slot_facts(items, 0, {}, true, true)));
    EXPECT_FALSE(item_is_active(slot_facts(items, 2, {}, true, true)));
}

TEST(HoverIntents, ActivityOfAnItem) {
    const std::vector<shell::DockItem> items{app("idle", 0), app("music", 0)};
    MediaSource media;
    media.app_id = "music";
    EXPECT_FALSE(item_is_active(slot_facts(items, 2, media, false, false)));  // not known
    media.known = true;
    EXPECT_TRUE(item_is_active(slot_facts(items, 2, media, false, false)));
    EXPECT_FALSE(item_is_active(slot_facts(items, 1, media, false, false)));
    EXPECT_TRUE(item_is_active(slot_facts(items, 1, media, false, true)));  // a chat notice
}

TEST(HoverIntents, HoveredSlotAndSystemButtonChanges) {
    HoverState state;
    std::uint8_t button = 255;
    HoverStepFacts facts;
    facts.hit = ItemHit{};
    facts.system_button = 6;
    EXPECT_TRUE(step_hover_intents(state, button, facts, HoverSim::at(0)).changed);
    EXPECT_EQ(button, 6);
    EXPECT_FALSE(step_hover_intents(state, button, facts, HoverSim::at(16)).changed);
    // The hit test did not run (another window covers the dock): no button, no slot.
    facts.hit.reset();
    EXPECT_TRUE(step_hover_intents(state, button, facts, HoverSim::at(32)).changed);
    EXPECT_EQ(button, 255);

    facts.hit = ItemHit{true, 3, 100};
    facts.system_button = 255;
    EXPECT_TRUE(step_hover_intents(state, button, facts, HoverSim::at(48)).changed);
    EXPECT_EQ(state.hovered_frame->since, HoverSim::at(48));
    step_hover_intents(state, button, facts, HoverSim::at(64));
    EXPECT_EQ(state.hovered_frame->since, HoverSim::at(48));  // kept while on the slot
    facts.hit = ItemHit{};
    EXPECT_TRUE(step_hover_intents(state, button, facts, HoverSim::at(80)).changed);
    EXPECT_FALSE(state.hovered_frame);
}

TEST(HoverIntents, AMediaCardOrMessagePreviewTakesThePreviewSlot) {
    HoverState state;
    // An engaged but empty list, so the check below proves that the optional itself was reset.
    state.close_mode_windows = std::vector<shell::WindowEntry>{};
    finish_hover_intent(state, 4, HoverPopupKind::media_card);
    EXPECT_EQ(state.preview_frame, 4u);
    EXPECT_FALSE(state.close_mode_windows);
    EXPECT_FALSE(state.dismissed_frame);
}

TEST(HoverPopupAnchor, TopCentreOfTheFrameOrTheBar) {
    const PixelPoint window{1000, 2000};
    const DipPoint origin{20, 12};
    // A flat frame: the bar's content top.
    EXPECT_EQ(hover_popup_anchor(window, origin, 1.5, ItemFrame{100, 8, 40, 6}),
              (PixelPoint{1000 + 180 + 30, 2000 + 18}));
    // A grown frame reaching above the bar.
    EXPECT_EQ(hover_popup_anchor(window, origin, 1.5, ItemFrame{100, -4, 60, 6}),
              (PixelPoint{1000 + 180 + 45, 2000 + 3}));
    EXPECT_EQ(hover_popup_lift(1.25), 10);
    EXPECT_EQ(hover_popup_lift(1.0), 8);
}

TEST(HoverPopupAnchor, RoundingSaturatesAndNotANumberIsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e300;
    // The frame's 10 is added to the NaN origin before rounding, so it is lost too and x stays 50.
    // Half of the NaN width likewise adds 0.
    const PixelPoint p =
        hover_popup_anchor(PixelPoint{50, 60}, DipPoint{nan, 0}, 1, ItemFrame{10, 0, nan, 0});
    EXPECT_EQ(p, (PixelPoint{50, 60}));
    // The window point already sits at the limits of the 32-bit range, so the sums have to
    // saturate as well as the rounding of 1e300; plain addition would overflow.
    const PixelPoint big = hover_popup_anchor(PixelPoint{std::numeric_limits<std::int32_t>::max(),
                                                         std::numeric_limits<std::int32_t>::min()},
                                              DipPoint{0, 0}, 1, ItemFrame{huge, -huge, huge, 0});
    EXPECT_EQ(big.x, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(big.y, std::numeric_limits<std::int32_t>::min());
}

TEST(LiveVisibleWindows, KeepsWindowsOfTheRecordedProcessThatShow) {
    std::vector<shell::WindowEntry> entries(4);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].window = 10 + i;
        entries[i].process_id = 7;
    }
    // Each entry was recorded with process 7. Handle 11 now belongs to 8, 12 is hidden and 13
    // reports process 0, which leaves only 10.
    const std::map<shell::WindowHandle, std::uint32_t> owner{{10, 7}, {11, 8}, {12, 7}, {13, 0}};
    const std::map<shell::WindowHandle, bool> shows{
        {10, true}, {11, true}, {12, false}, {13, true}};
    WindowLookup lookup;
    lookup.process_of = [&](shell::WindowHandle w) { return owner.at(w); };
    lookup.visible = [&](shell::WindowHandle w) { return shows.at(w); };
    EXPECT_EQ(live_visible_windows(entries, lookup), (std::vector<shell::WindowHandle>{10}));
    entries[2].window = 10;  // order kept, duplicates as listed
    EXPECT_EQ(live_visible_windows(entries, lookup), (std::vector<shell::WindowHandle>{10, 10}));
}

TEST(MediaTrackForItem, TitleFallsBackToTheWindowTitleThenTheName) {
    const shell::DockItem player = app("Player", 1);
    const MediaCardContent with_track = media_track_for_item(
        player, CardIcon{nullptr, 42}, "Window title", MediaTrack{"Song", "Singer"}, true);
    EXPECT_TRUE(with_track.icon_found);
    EXPECT_EQ(with_track.icon_handle, 42u);
    EXPECT_EQ(with_track.title, "Song");
    EXPECT_EQ(with_track.artist, "Singer");
    EXPECT_TRUE(with_track.track);
    EXPECT_TRUE(with_track.playing);

    // An empty title counts as missing even though there is a track, but only the title falls
    // back; the artist still comes from the track.
    const MediaCardContent empty_title =
        media_track_for_item(player, std::nullopt, "Window title", MediaTrack{"", "Singer"}, false);
    EXPECT_FALSE(empty_title.icon_found);
    EXPECT_EQ(empty_title.title, "Window title");
    EXPECT_EQ(empty_title.artist, "Singer");

    const MediaCardContent nothing =
        media_track_for_item(player, std::nullopt, "", std::nullopt, false);
    EXPECT_EQ(nothing.title, "Player");
    EXPECT_EQ(nothing.artist, "");
    EXPECT_FALSE(nothing.track);
}

}  // namespace
}  // namespace vellora::dock
