#include "dock/media_capture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace vellora::dock {
namespace {

// Starts no thread: hands out states the test publishes into and finishes itself.
struct FakeStarter {
    std::vector<std::uint32_t> started;
    std::map<std::uint32_t, std::shared_ptr<audio::CaptureState>> states;

    audio::CaptureStarter starter() {
        return [this](std::uint32_t pid) {
            started.push_back(pid);
            auto state = std::make_shared<audio::CaptureState>();
            states[pid] = state;
            return state;
        };
    }
};

// A media service whose source the test names, capturing through a MediaCapture as the real
// one will.
class SourceMedia final : public MediaService {
  public:
    explicit SourceMedia(audio::CaptureStarter start) : capture(std::move(start)) {}

    bool has_session() const override { return source != 0; }
    std::optional<std::string> source_key() const override { return std::nullopt; }
    bool playing() const override { return false; }
    std::optional<std::string> title() const override { return std::nullopt; }
    void forget_session() override { source = 0; }
    std::optional<CaptureStats> capture_stats() const override { return capture.stats(); }
    std::uint32_t source_process_id() const override { return source; }
    bool set_capture_process(std::uint32_t pid) override { return capture.follow(pid); }
    SpectrumBands spectrum_bands() const override { return capture.bands(); }
    std::optional<graphics::Rgb8> cover_colour() const override { return std::nullopt; }

    std::uint32_t source = 0;
    MediaCapture capture;
};

SpectrumBands bands(float v) {
    SpectrumBands b;
    b.fill(v);
    return b;
}

TEST(MediaCapture, FollowsTheProcessStartingSwitchingAndStopping) {
    FakeStarter fake;
    MediaCapture capture(fake.starter());
    EXPECT_FALSE(capture.stats());
    EXPECT_EQ(capture.bands(), SpectrumBands{});

    EXPECT_TRUE(capture.follow(41));
    EXPECT_FALSE(capture.follow(41));  // the same process keeps its capture
    EXPECT_EQ(fake.started, (std::vector<std::uint32_t>{41}));
    EXPECT_EQ(capture.process_id(), 41u);

    const auto first = fake.states[41];
    EXPECT_TRUE(capture.follow(42));
    EXPECT_TRUE(first->stop);
    EXPECT_EQ(fake.started, (std::vector<std::uint32_t>{41, 42}));

    const auto second = fake.states[42];
    EXPECT_TRUE(capture.follow(0));
    EXPECT_TRUE(second->stop);
    EXPECT_FALSE(capture.stats());
    EXPECT_EQ(fake.started.size(), 2u);
}

TEST(MediaCapture, ReadsTheBandsAndTheCountersOfTheCurrentCapture) {
    FakeStarter fake;
    MediaCapture capture(fake.starter());
    (void)capture.follow(7);
    audio::CaptureState& state = *fake.states[7];
    state.publish_bands(bands(0.25f));
    state.packets = 12;
    state.voiced_frames = 4410;
    EXPECT_EQ(capture.bands(), bands(0.25f));
    auto stats = capture.stats();
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->packets, 12u);
    EXPECT_EQ(stats->voiced_frames, 4410u);
    EXPECT_FALSE(stats->finished);

    // A capture that failed: its status, as the run report shows it.
    state.finish(static_cast<std::int32_t>(0x80070005u));
    stats = capture.stats();
    ASSERT_TRUE(stats);
    EXPECT_TRUE(stats->finished);
    EXPECT_EQ(stats->status, static_cast<std::int32_t>(0x80070005u));
}

TEST(MediaCapture, WithoutAStarterNothingIsCaptured) {
    MediaCapture capture;
    EXPECT_TRUE(capture.follow(9));
    EXPECT_EQ(capture.process_id(), 9u);
    EXPECT_FALSE(capture.stats());
    EXPECT_EQ(capture.bands(), SpectrumBands{});

    // Nor by the services this build runs with when no starter is given.
    DockServices services = minimal_dock_services();
    EXPECT_TRUE(services.media->set_capture_process(9));
    EXPECT_FALSE(services.media->capture_stats());
    EXPECT_EQ(services.media->spectrum_bands(), SpectrumBands{});
}

TEST(MediaCapture, TheMinimalMediaServiceCapturesWhatItIsTold) {
    FakeStarter fake;
    DockServices services = minimal_dock_services(fake.starter());
    MediaService& media = *services.media;
    // No media source yet: following it captures nothing.
    WaveState wave;
    EXPECT_FALSE(follow_media_source(media, wave));
    EXPECT_TRUE(fake.started.empty());

    EXPECT_TRUE(media.set_capture_process(33));
    fake.states[33]->publish_bands(bands(0.5f));
    EXPECT_EQ(media.spectrum_bands(), bands(0.5f));
    ASSERT_TRUE(media.capture_stats());
    EXPECT_EQ(media.capture_stats()->packets, 0u);
}

TEST(MediaCapture, ASwitchOfTheSourceClearsTheStrip) {
    FakeStarter fake;
    SourceMedia media(fake.starter());
    WaveState wave;

    media.source = 100;
    EXPECT_FALSE(follow_media_source(media, wave));  // nothing shown yet to clear
    fake.states[100]->publish_bands(bands(0.6f));
    (void)step_wave(wave, media.spectrum_bands(), WaveStyle::bars);
    ASSERT_TRUE(wave_visible(wave));

    // The same source on the next tick: the strip goes on.
    EXPECT_FALSE(follow_media_source(media, wave));
    EXPECT_TRUE(wave_visible(wave));

    // Another process: its capture starts from nothing and the old levels go.
    media.source = 200;
    EXPECT_TRUE(follow_media_source(media, wave));
    EXPECT_FALSE(wave_visible(wave));
    EXPECT_TRUE(fake.states[100]->stop);
    EXPECT_FALSE(step_wave(wave, media.spectrum_bands(), WaveStyle::bars));
    EXPECT_FALSE(wave_visible(wave));
}

}  // namespace
}  // namespace vellora::dock
