// The hover caption's window and the window chooser, for real, on a desktop.

#include <windows.h>

#include "dock/hover_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/com_win.hpp"
#include "dock/caption_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/item_layout.hpp"
#include "shell/app_window_fixture_win.hpp"
#include "windowing/test_window_class_win.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::dock {
namespace {

using std::chrono::milliseconds;

using windowing::testing::dock_class_instance;

// The whole primary screen from its origin, with no taskbar taken off, so the expected positions
// do not depend on the desktop's setup.
PixelRect screen_work_area() {
    return PixelRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Screen coordinates with right and bottom exclusive, so the differences between edges are the
// size in pixels. A failed call leaves the zeroed rectangle.
RECT window_rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Members are built in order and destroyed in reverse, so COM is ready before the caption and
// outlasts it. The clock is read once; tests pass later moments as offsets from start and never
// wait for a fade.
class CaptionOnWine : public ::testing::Test {
  protected:
    CoInitScope com_{COINIT_APARTMENTTHREADED};
    HoverCaption caption;
    Instant start = system_clock().now();

    // The frame starts at 10 and is 40 wide, so at scale 1 the slot's centre lies 30 pixels right
    // of the given window point.
    CaptionPlacement placement(PixelPoint window, double scale = 1) {
        CaptionPlacement p;
        p.window = window;
        p.scale = scale;
        p.frame = ItemFrame{10, 8, 40, 4};
        p.work_area = screen_work_area();
        return p;
    }
};

TEST_F(CaptionOnWine, ShowsAboveTheSlotInsideTheWorkAreaAndHides) {
    const PixelRect work = screen_work_area();
    // A slot whose centre is 10 pixels from the right edge: the bubble is pushed left.
    const PixelPoint dock{work.right - 40, 400};
    const Result<void> shown = show_caption_text(caption, dock_class_instance(), "Name · 2 个窗口",
                                                 true, placement(dock), start);
    ASSERT_TRUE(shown.ok()) << shown.error().text();
    ASSERT_TRUE(caption.window);
    const HWND hwnd = caption.window->window.get();
    wchar_t title[64]{};
    GetWindowTextW(hwnd, title, 64);
    EXPECT_EQ(std::wstring(title), L"Vellora Dock Caption");
    wchar_t class_name[64]{};
    GetClassNameW(hwnd, class_name, 64);
    EXPECT_EQ(std::wstring(class_name), windowing::kDockWindowClass);
    // These styles let clicks pass through, keep the focus where it is and keep the window off the
    // taskbar. The mask allows other style bits to be set without failing the check.
    const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    EXPECT_EQ(ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW),
              WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_TRUE(caption_visible(caption));

    const std::int32_t width = caption.record.bubble_width;
    // The text's width depends on the fonts present, so only its limits are checked. A bubble
    // wider than 22 must also overhang an edge 10 pixels from its centre, which makes the shift to
    // the left certain.
    EXPECT_GT(width, 22);
    EXPECT_LE(width, 236);
    const PixelPoint place = caption.record.position;
    EXPECT_EQ(place.x, work.right - width);  // shifted left to stay inside
    EXPECT_EQ(place.y, 400 + 8 - 33);

    // Whatever the animation setting, the fade-in has ended 140 ms later: in place, opaque.
    ASSERT_TRUE(step_caption(caption, start + milliseconds(200)).ok());
    RECT r = window_rect(hwnd);
    EXPECT_EQ(r.left, place.x);
    EXPECT_EQ(r.top, place.y);
    // The window keeps its full 236 pixels whatever the text. It is the bubble that is held inside
    // the work area, while the window around it may reach past the edge.
    EXPECT_EQ(r.right - r.left, 236);
    EXPECT_EQ(r.bottom - r.top, 28);

    // The same text again only moves it.
    const PixelPoint moved{work.left + 300, 400};
    ASSERT_TRUE(show_caption_text(caption, dock_class_instance(), "Name · 2 个窗口", true,
                                  placement(moved), start + milliseconds(300))
                    .ok());
    EXPECT_EQ(caption.record.bubble_width, width);
    r = window_rect(hwnd);
    // No step has run since the call, so showing the text must itself have moved the window. The
    // centre is 300 + 10 + 20 = 330, less half the bubble.
    EXPECT_EQ(r.left, 300 + 10 + 20 - width / 2);

    // The fade-out sinks it and hides it.
    fade_out_caption(caption, start + milliseconds(400));
    // 50 ms into the fade-out the window is still up but 3 pixels lower, at 378 instead of 375. By
    // 100 ms it is hidden.
    auto step = step_caption(caption, start + milliseconds(450));
    ASSERT_TRUE(step.ok()) << step.error().text();
    EXPECT_TRUE(*step);
    EXPECT_EQ(window_rect(hwnd).top, 400 + 8 - 33 + 3);
    ASSERT_TRUE(step_caption(caption, start + milliseconds(500)).ok());
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(caption_visible(caption));

    // Shown again, then hidden at once.
    ASSERT_TRUE(show_caption_text(caption, dock_class_instance(), "开始", false, placement(moved),
                                  start + milliseconds(600))
                    .ok());
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // Unlike the fade-out this needs no further step: the window is hidden when the call returns.
    hide_caption_now(caption);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(caption_visible(caption));
}

// The size is 236 by 28 times the scale, so scale 2 gives 472 by 56. The handle is read from
// caption.window each time because making the caption again can replace it.
TEST_F(CaptionOnWine, ANewScaleMakesTheCaptionAgain) {
    ASSERT_TRUE(show_caption_text(caption, dock_class_instance(), "Name", true,
                                  placement(PixelPoint{200, 400}), start)
                    .ok());
    ASSERT_TRUE(step_caption(caption, start + milliseconds(200)).ok());
    EXPECT_EQ(window_rect(caption.window->window.get()).right -
                  window_rect(caption.window->window.get()).left,
              236);
    ASSERT_TRUE(show_caption_text(caption, dock_class_instance(), "Name", true,
                                  placement(PixelPoint{200, 400}, 2), start + milliseconds(300))
                    .ok());
    ASSERT_TRUE(step_caption(caption, start + milliseconds(500)).ok());
    const RECT r = window_rect(caption.window->window.get());
    EXPECT_EQ(r.right - r.left, 472);
    EXPECT_EQ(r.bottom - r.top, 56);
    EXPECT_EQ(caption.record.scale, 2);
}

// A dock run reduced to what the chooser and the hover step read: the dock window, the window
// previews, the items and their frames.
class ChooserOnWine : public ::testing::Test {
  protected:
    // A failed assertion here keeps the test body from running, so the tests can use the dock
    // window and the preview without checking them again.
    void SetUp() override {
        run.instance = dock_class_instance();
        ASSERT_NE(run.instance, nullptr);
        DockState& s = run.state;
        s.services = minimal_dock_services();
        auto dock = windowing::create_popup_window(run.instance, L"Vellora Hover Test Dock", 0);
        ASSERT_TRUE(dock.ok()) << dock.error().text();
        s.dock_window.emplace(std::move(dock.value()));
        // The tests repeat left 100 and top 500 as plain numbers in their expected positions, so
        // change them together. Topmost keeps the dock above ordinary windows for the tests that
        // place the real cursor.
        ASSERT_TRUE(
            windowing::show_window_at(s.dock_window->get(), 100, 500, 600, 120, HWND_TOPMOST).ok());
        auto preview = shell::create_window_preview(run.instance, 0);
        ASSERT_TRUE(preview.ok()) << preview.error().text();
        s.window_preview.emplace(std::move(preview.value()));
        s.scale = 1;
        s.monitor.work = screen_work_area();
        s.monitor.monitor = s.monitor.work;
    }

    void set_items(std::vector<shell::DockItem> items) {
        DockState& s = run.state;
        s.items.items.visible = std::move(items);
        appearance::Appearance style;
        // The order matters: both layouts read the metrics and the springs, so these come first.
        // The count is one more than the items because slot 0 is the Start button, which makes
        // frames[1] the first item.
        s.metrics = compute_dock_metrics(style, s.items.items.visible.size() + 1, 1200, 0);
        resize_springs(s.springs, s.items.items.visible.size());
        layout_item_frames(s.metrics, s.springs, s.frames);
        layout_rest_frames(s.metrics, s.springs.size(), s.rest_frames);
    }

    static shell::DockItem item_with(
        std::string id, std::initializer_list<const testing::AppWindowFixture*> windows) {
        shell::DockItem item;
        item.Id = id;
        item.Name = id;
        for (const auto* app : windows) {
            shell::WindowEntry w;
            w.title = id;
            // Real handles and process ids are needed, since the chooser checks each window
            // against the running system before previewing it.
            w.window = reinterpret_cast<shell::WindowHandle>(app->window());
            w.process_id = app->pid();
            w.host_process_id = app->pid();
            item.windows.push_back(w);
        }
        item.state = windows.size() ? shell::kStateWindowOpen : shell::kStateNotRunning;
        return item;
    }

    CoInitScope com_{COINIT_APARTMENTTHREADED};
    DockRun run{DockRunOptions{}};
};

TEST_F(ChooserOnWine, OpensThePreviewsOfTheItemsLiveWindows) {
    testing::AppWindowFixture first(L"Hover chooser one");
    testing::AppWindowFixture second(L"Hover chooser two");
    ASSERT_TRUE(first.started() && second.started());
    shell::DockItem app = item_with("app", {&first, &second});
    // The same handle as the first window with a process id one too high. Unfiltered it would make
    // three previews, so the count of 2 shows that the owner was compared.
    shell::WindowEntry stale = app.windows[0];
    stale.process_id += 1;  // the window now belongs to another process: left out
    app.windows.push_back(stale);
    set_items({item_with("idle", {}), app});

    open_window_chooser(run, 2);
    DockState& s = run.state;
    ASSERT_TRUE(window_preview_shown(*s.window_preview));
    EXPECT_EQ(s.window_preview->windows.size(), 2u);
    EXPECT_EQ(s.hover.preview_frame, 2u);
    EXPECT_EQ(s.items.previewed_item, 2u);
    EXPECT_TRUE(s.hover_pause);
    // Anchored at the top centre of the slot's frame.
    const ItemFrame& f = s.frames[2];
    // The two parts are rounded separately, which can differ from rounding their sum: 10.4 and
    // 20.4 give 30, while 30.8 gives 31.
    EXPECT_EQ(s.window_preview->anchor_x,
              100 + round_saturate_i32(f.x) + round_saturate_i32(f.width * 0.5));
    EXPECT_EQ(s.window_preview->anchor_y, 500);

    close_previews(run);
    // The records are cleared at once, although the preview window is still playing its closing
    // animation.
    EXPECT_FALSE(s.hover.preview_frame);
    EXPECT_FALSE(s.items.previewed_item);
    EXPECT_EQ(s.window_preview->animation.state, shell::PreviewAnimation::State::Closing);

    // An item without live windows opens nothing.
    open_window_chooser(run, 1);
    EXPECT_FALSE(s.hover.preview_frame);
}

TEST_F(ChooserOnWine, TheCaptionFollowsTheHoveredSlotUntilAPopupOpens) {
    testing::AppWindowFixture first(L"Hover caption one");
    testing::AppWindowFixture second(L"Hover caption two");
    ASSERT_TRUE(first.started() && second.started());
    set_items({item_with("Pinned", {}), item_with("Editor", {&first, &second})});
    DockState& s = run.state;
    const PixelPoint dock{100, 500};
    const auto text = [&] { return run.caption.record.text.value_or(""); };

    // Nothing hovered: no caption is made.
    ASSERT_TRUE(update_caption(run, dock).ok());
    EXPECT_FALSE(run.caption.window);

    // The Start button.
    s.hover.hovered_frame = HoveredFrame{0, system_clock().now()};
    ASSERT_TRUE(update_caption(run, dock).ok());
    ASSERT_TRUE(caption_shown(run));
    EXPECT_EQ(text(), "开始");
    const HWND hwnd = run.caption.window->window.get();
    EXPECT_TRUE(IsWindowVisible(hwnd));

    // A pinned app that does not run: its name, no suffix.
    s.hover.hovered_frame = HoveredFrame{1, system_clock().now()};
    ASSERT_TRUE(update_caption(run, dock).ok());
    EXPECT_EQ(text(), "Pinned");
    EXPECT_TRUE(caption_shown(run));

    // An app with windows is explained by its popup: the caption fades out.
    s.hover.hovered_frame = HoveredFrame{2, system_clock().now()};
    ASSERT_TRUE(update_caption(run, dock).ok());
    EXPECT_TRUE(run.caption.record.fade_out_started);
    // The moment is passed in, not waited for: 200 ms ahead is enough for the whole fade-out.
    ASSERT_TRUE(step_caption_fades(run, system_clock().now() + milliseconds(200)).ok());
    EXPECT_FALSE(caption_shown(run));
    EXPECT_FALSE(IsWindowVisible(hwnd));

    // Dismissed, it gets a caption with its window count; the chooser opening hides it at once.
    s.hover.dismissed_frame = 2;
    ASSERT_TRUE(update_caption(run, dock).ok());
    EXPECT_EQ(text(), "Editor · 2 个窗口");
    EXPECT_TRUE(IsWindowVisible(hwnd));
    open_window_chooser(run, 2);
    EXPECT_FALSE(caption_shown(run));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // While the previews are up the caption stays away, and also while hover is suppressed.
    ASSERT_TRUE(update_caption(run, dock).ok());
    EXPECT_FALSE(caption_shown(run));
    close_previews(run);
    // Closing only starts an animation, and this ends it. What still holds the caption back is
    // then hover_pause, set when the chooser opened; once that is reset, the caption returns for
    // slot 2, which is still hovered.
    shell::hide_window_preview(*s.window_preview);
    ASSERT_TRUE(update_caption(run, dock).ok());
    EXPECT_FALSE(caption_shown(run));
    s.hover_pause.reset();
    ASSERT_TRUE(update_caption(run, dock).ok());
    EXPECT_TRUE(caption_shown(run));

    // A relayout at another scale drops the caption; it is made again at the new one.
    s.scale = 1.5;
    ASSERT_TRUE(update_caption(run, dock).ok());
    ASSERT_TRUE(run.caption.window);
    EXPECT_EQ(run.caption.record.scale, 1.5);
    // The surface follows the scale: 236 * 1.5 = 354.
    EXPECT_EQ(run.caption.window->surface.width(), 354);
}

TEST_F(ChooserOnWine, TheHoverStepOpensTheChooserAfterTheDwell) {
    testing::AppWindowFixture first(L"Hover step one");
    testing::AppWindowFixture second(L"Hover step two");
    ASSERT_TRUE(first.started() && second.started());
    set_items({item_with("app", {&first, &second})});
    // A copy, so the target point stays put even if the hover step lays the frames out again.
    const ItemFrame f = run.state.frames[1];
    const POINT over{100 + static_cast<LONG>(f.x + f.width / 2),
                     500 + static_cast<LONG>(f.y + f.width / 2)};
    POINT cursor{};
    // The position is read back because a successful call alone does not prove that the cursor is
    // where it was sent. A desktop that cannot place it skips the test instead of failing it.
    if (!SetCursorPos(over.x, over.y) || !GetCursorPos(&cursor) || cursor.x != over.x ||
        cursor.y != over.y) {
        GTEST_SKIP() << "the cursor cannot be placed on this desktop";
    }
    // The 240 ms dwell is crossed by passing later moments, not by waiting, but the real cursor
    // has to stay on the item across all three calls.
    const Instant t0 = system_clock().now();
    EXPECT_TRUE(update_hover(run, t0, 0.016));
    ASSERT_TRUE(run.state.hover.hovered_frame);
    EXPECT_EQ(run.state.hover.hovered_frame->slot, 1u);
    EXPECT_FALSE(window_preview_shown(*run.state.window_preview));
    update_hover(run, t0 + milliseconds(100), 0.016);
    EXPECT_FALSE(window_preview_shown(*run.state.window_preview));
    EXPECT_TRUE(update_hover(run, t0 + milliseconds(240), 0.016));
    EXPECT_TRUE(window_preview_shown(*run.state.window_preview));
    EXPECT_EQ(run.state.hover.preview_frame, 1u);
}

// A session whose source key names the dock item "music".
class SessionMedia final : public MediaService {
  public:
    bool has_session() const override { return true; }
    std::optional<std::string> source_key() const override { return "music"; }
    bool playing() const override { return true; }
    std::optional<std::string> title() const override { return "晴天"; }
    std::optional<std::string> artist() const override { return "周杰伦"; }
    void forget_session() override {}
    std::optional<CaptureStats> capture_stats() const override { return std::nullopt; }
    std::uint32_t source_process_id() const override { return 0; }
    bool set_capture_process(std::uint32_t) override { return false; }
    SpectrumBands spectrum_bands() const override { return {}; }
    std::optional<graphics::Rgb8> cover_colour() const override { return std::nullopt; }
};

TEST_F(ChooserOnWine, TheHoverStepOpensTheMediaCardOverTheMediaSourceAndParksIt) {
    testing::AppWindowFixture player(L"Hover media player");
    ASSERT_TRUE(player.started());
    run.state.services.media = std::make_unique<SessionMedia>();
    // One window only: with two, the source's item would get the window chooser instead of the
    // card.
    set_items({item_with("music", {&player})});
    const ItemFrame f = run.state.frames[1];
    const POINT over{100 + static_cast<LONG>(f.x + f.width / 2),
                     500 + static_cast<LONG>(f.y + f.width / 2)};
    POINT cursor{};
    if (!SetCursorPos(over.x, over.y) || !GetCursorPos(&cursor) || cursor.x != over.x ||
        cursor.y != over.y) {
        GTEST_SKIP() << "the cursor cannot be placed on this desktop";
    }
    const Instant t0 = system_clock().now();
    update_hover(run, t0, 0.016);
    EXPECT_FALSE(run.media_card);
    EXPECT_TRUE(update_hover(run, t0 + milliseconds(240), 0.016));
    ASSERT_TRUE(run.media_card) << "the media source's item opens the card, not the chooser";
    EXPECT_FALSE(window_preview_shown(*run.state.window_preview));
    // The card is recorded in the same field as the chooser, so the hover state tracks one open
    // popup whatever its kind.
    EXPECT_EQ(run.state.hover.preview_frame, 1u);
    EXPECT_EQ(run.media_card->view.title, "晴天");
    EXPECT_TRUE(run.media_card->view.playing);
    const HWND card = media_card_window(run);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(IsWindowVisible(card));

    // Closing moves the card to parked_media_card instead of dropping it. Its window is hidden and
    // media_card_window stops returning it, which is why the handle was taken beforehand.
    close_previews(run);
    EXPECT_FALSE(run.media_card);
    ASSERT_TRUE(run.parked_media_card);
    EXPECT_FALSE(IsWindowVisible(card));
    EXPECT_EQ(media_card_window(run), nullptr);
}

}  // namespace
}  // namespace vellora::dock
