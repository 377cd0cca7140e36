// A dock run whose media workers are stand-ins that report a playing session: the run report
// shows what the dock followed. And the media card's window driven directly: created, updated,
// hovered, clicked, parked and reused.

#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/com_win.hpp"
#include "base/json.hpp"
#include "dock/media_card_win.hpp"
#include "dock/run_dock_win.hpp"
#include "testing/temp_dir.hpp"
#include "windowing/test_window_class_win.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;
using media_control::MediaReply;
using media_control::MediaRequest;
using media_control::MediaWorkerEnds;
using media_control::PlaybackState;
using media_control::ReportedMedia;
using media_control::StateQuery;
using media_control::StateReply;

// Answers every state query with a session: the first answer names one track, the later ones
// another. Ends once the dock has dropped its side of the channels.
class FakeWorkers {
  public:
    // Call it once: assigning to thread_ while it is joinable would end the process. The worker
    // thread takes its channel ends by move, hence the mutable lambda, and the pool needs an
    // explicit move because a structured binding is not moved implicitly on return.
    MediaWorkerPool start() {
        auto [pool, ends] = media_control::make_media_channels();
        thread_ = std::thread([this, ends = std::move(ends)]() mutable { serve(ends); });
        return std::move(pool);
    }
    // Joining waits until serve() returns, so the pool given out by start() must be gone by now;
    // one still held could block here for good. The thread uses this object and has to end before
    // its members do.
    ~FakeWorkers() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    int queries() const { return queries_.load(); }

  private:
    void serve(MediaWorkerEnds& ends) {
        for (;;) {
            MediaRequest request;
            const RecvStatus status = ends.queries.recv_for(request, 20ms);
            if (status == RecvStatus::Disconnected) {
                return;
            }
            // Timeouts and requests other than state queries go round again without a reply.
            if (status != RecvStatus::Value || !std::holds_alternative<StateQuery>(request)) {
                continue;
            }
            // Incremented before the reply is built, so n is 1 for the first query and the track
            // changes once, at the second answer.
            const int n = ++queries_;
            StateReply reply;
            reply.media = n == 1 ? ReportedMedia{"晴天", "周杰伦", nullptr}
                                 : ReportedMedia{"稻香", "周杰伦", nullptr};
            reply.playback = PlaybackState::playing;
            reply.source_app_id = std::make_shared<const std::string>("Vellora.Test.Player");
            if (!ends.replies.try_send(std::move(reply))) {
                return;
            }
        }
    }

    std::thread thread_;
    // Counted on the worker thread and read by the test thread.
    std::atomic<int> queries_{0};
};

TEST(MediaRun, ReportShowsTheFollowedSession) {
    CoInitScope com(COINIT_APARTMENTTHREADED);
    testing::TempDir data_dir;
    // Declared before the options so that it outlives them; their callback holds a reference to
    // it.
    FakeWorkers workers;
    DockRunOptions options;
    options.application_run = false;
    options.data_dir = data_dir.path();
    options.seconds = 2;
    options.start_media_workers = [&] { return workers.start(); };
    // Drops a registration of the class that an earlier test in this process may have left. The
    // result is ignored, since there may be none.
    UnregisterClassW(windowing::kDockWindowClass, GetModuleHandleW(nullptr));
    const Result<std::string> report = run_dock(options);
    ASSERT_TRUE(report.ok()) << report.error().text();
    const auto parsed = json::parse(*report);
    ASSERT_TRUE(parsed.ok()) << *report;
    const auto text = [&](const char* key) -> std::string {
        const json::Value* v = parsed->find(key);
        return v && v->as_string() ? std::string(*v->as_string()) : std::string("<none>");
    };
    const auto flag = [&](const char* key) {
        const json::Value* v = parsed->find(key);
        return v && v->as_bool().value_or(false);
    };
    // A missing or non-numeric counter reads as 999, so an expected 0 cannot pass just because the
    // report lacks the key.
    const auto count = [&](const char* key) {
        const json::Value* v = parsed->find(key);
        return v ? v->as_u64().value_or(999) : 999;
    };
    EXPECT_EQ(text("music_source"), "Vellora.Test.Player") << *report;
    EXPECT_TRUE(flag("music_has_title")) << *report;
    EXPECT_TRUE(flag("music_playing")) << *report;
    EXPECT_GE(workers.queries(), 2) << "the state is asked again at its pace";
    // The answers carry two tracks but one change between them.
    EXPECT_EQ(count("music_tracks_followed"), 1u) << *report;
    EXPECT_EQ(count("music_commands"), 0u) << *report;
    EXPECT_EQ(count("music_failures"), 0u) << *report;
    EXPECT_EQ(count("music_unconfirmed"), 0u) << *report;
}

TEST(MediaCardWindow, OpensClicksParksAndIsReused) {
    (void)windowing::testing::dock_class_instance();
    const PixelRect work{0, 0, 1920, 1040};
    MediaCardInput input;
    input.title = " 晴天 ";
    input.artist = "周杰伦";
    input.playing = true;
    std::optional<MediaCard> parked;
    auto made = create_media_card(PixelPoint{800, 900}, work, 1.0, true, input, parked);
    ASSERT_TRUE(made.ok()) << made.error().text();
    MediaCard card = std::move(*made);
    // Kept as a bare handle so that it can be compared after the card has moved into and out of
    // the parking slot.
    const HWND window = card.popup.content_window();
    ASSERT_NE(window, nullptr);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"Vellora 音乐播放");
    EXPECT_EQ(card.view.title, "晴天");
    // At scale 1 the card is 286 by 112, centred on the anchor with its lower edge there.
    EXPECT_EQ(card.popup.position(), (PixelPoint{800 - 143, 900 - 112}));

    RECT r{};
    ASSERT_TRUE(GetWindowRect(window, &r));
    // Screen position of the middle of the next button, whose box in the card runs from 125 to 157
    // and from 64 to 96: (125 + 157) / 2 = 141 and (64 + 96) / 2 = 80. The offsets hold at scale
    // 1, which the card was created with.
    const PixelPoint next{r.left + 141, r.top + 80};
    const PixelPoint outside{r.left - 50, r.top - 50};
    auto over = media_card_mouse_move(card, next);
    ASSERT_TRUE(over.ok());
    EXPECT_TRUE(*over);
    EXPECT_EQ(card.view.hovered, kCardNext);
    over = media_card_mouse_move(card, outside);
    ASSERT_TRUE(over.ok());
    EXPECT_FALSE(*over);

    // A press and release on "next" clicks it; a release outside clicks nothing.
    auto down = on_media_card_message(card, WM_LBUTTONDOWN, next);
    ASSERT_TRUE(down.ok());
    // The press captures the mouse so that a release outside the window still reaches the card.
    EXPECT_EQ(GetCapture(), window);
    auto up = on_media_card_message(card, WM_LBUTTONUP, next);
    ASSERT_TRUE(up.ok());
    EXPECT_EQ(*up, kCardNext);
    EXPECT_NE(GetCapture(), window);
    (void)on_media_card_message(card, WM_LBUTTONDOWN, next);
    up = on_media_card_message(card, WM_LBUTTONUP, outside);
    ASSERT_TRUE(up.ok());
    EXPECT_EQ(*up, kCardNoButton);

    input.playing = false;
    input.title = "稻香";
    ASSERT_TRUE(update_media_card(card, input).ok());
    EXPECT_EQ(card.view.title, "稻香");
    EXPECT_FALSE(card.view.playing);

    // Parked hidden, then reused for the same scale and theme; another theme makes a new one.
    (void)on_media_card_message(card, WM_LBUTTONDOWN, next);
    // Hidden in the middle of a press, so hiding has to drop both the capture and the pressed
    // state; otherwise a reused card would start with a button held down.
    hide_media_card(card);
    EXPECT_NE(GetCapture(), window);
    EXPECT_EQ(card.view.pressed, kCardNoButton);
    EXPECT_FALSE(IsWindowVisible(window));
    parked.emplace(std::move(card));
    made = create_media_card(PixelPoint{400, 900}, work, 1.0, true, input, parked);
    ASSERT_TRUE(made.ok());
    // Reuse empties the slot, and the same window moves to the new anchor.
    EXPECT_FALSE(parked.has_value());
    EXPECT_EQ(made->popup.content_window(), window);
    EXPECT_EQ(made->popup.position(), (PixelPoint{400 - 143, 900 - 112}));
    parked.emplace(std::move(*made));
    // Only the theme argument differs from the previous call. The slot is emptied all the same,
    // and the old window is destroyed rather than left hidden.
    made = create_media_card(PixelPoint{400, 900}, work, 1.0, false, input, parked);
    ASSERT_TRUE(made.ok());
    EXPECT_FALSE(parked.has_value());
    EXPECT_NE(made->popup.content_window(), window);
    EXPECT_FALSE(IsWindow(window)) << "the parked card that did not fit is destroyed";
}

}  // namespace
}  // namespace vellora::dock
