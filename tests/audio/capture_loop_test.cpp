#include "audio/capture_loop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

namespace vellora::audio {
namespace {

struct FakePacket {
    std::vector<std::int16_t> samples;  // interleaved; may be empty for a silent packet
    std::uint32_t frames = 0;
    std::uint32_t flags = 0;
    std::optional<std::uint32_t> announced;  // what next_packet_size says, when not `frames`
};

FakePacket frames_of(std::int16_t value, std::uint32_t frames, std::uint32_t flags = 0) {
    return FakePacket{std::vector<std::int16_t>(frames * 2, value), frames, flags, {}};
}

FakePacket sine_packet(std::uint32_t frames, double amplitude = 0.8) {
    FakePacket p;
    p.frames = frames;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto s = static_cast<std::int16_t>(
            std::lround(32767 * amplitude * std::sin(6.283185307 * 40.0 * i / 2048.0)));
        p.samples.push_back(s);
        p.samples.push_back(s);
    }
    return p;
}

// Plays a script of wake-ups: each wait takes the next one (signalled with its packets, or a
// time-out). When the script ends the stream raises the stop flag, as the owner would.
class ScriptedStream final : public CaptureStream {
  public:
    struct Wake {
        bool signalled = true;
        std::vector<FakePacket> packets;
    };

    ScriptedStream(CaptureState& state, std::vector<Wake> script)
        : state_(state), script_(script.begin(), script.end()) {}

    bool wait_for_packets(std::chrono::milliseconds timeout) override {
        EXPECT_EQ(timeout, kPacketWait);
        bands_at_wait.push_back(state_.bands());
        if (script_.empty()) {
            state_.stop = true;
            return false;
        }
        Wake w = std::move(script_.front());
        script_.pop_front();
        pending_.assign(w.packets.begin(), w.packets.end());
        return w.signalled;
    }
    Result<std::uint32_t> next_packet_size() override {
        if (size_error) {
            return *size_error;
        }
        if (pending_.empty()) {
            return 0u;
        }
        return pending_.front().announced.value_or(pending_.front().frames);
    }
    Result<CapturePacket> get_buffer() override {
        if (buffer_error) {
            return *buffer_error;
        }
        current_ = std::move(pending_.front());
        pending_.pop_front();
        if (stop_on_get) {
            state_.stop = true;
        }
        return CapturePacket{current_.samples.empty()
                                 ? nullptr
                                 : reinterpret_cast<const std::uint8_t*>(current_.samples.data()),
                             current_.frames, current_.flags};
    }
    Result<void> release_buffer(std::uint32_t frames) override {
        released.push_back(frames);
        if (release_error) {
            return *release_error;
        }
        return {};
    }

    std::vector<spectrum::BandLevels> bands_at_wait;
    std::vector<std::uint32_t> released;
    std::optional<Error> size_error, buffer_error, release_error;
    bool stop_on_get = false;

  private:
    CaptureState& state_;
    std::deque<Wake> script_;
    std::deque<FakePacket> pending_;
    FakePacket current_;
};

bool any_band(const spectrum::BandLevels& b) {
    for (float v : b) {
        if (v > 0) {
            return true;
        }
    }
    return false;
}

TEST(CaptureLoop, CountsPacketsAndVoicedFrames) {
    CaptureState state;
    FakePacket quiet = frames_of(24, 10);
    quiet.samples[7] = -24;
    FakePacket edge = frames_of(0, 20);
    edge.samples[39] = -25;  // one sample at the threshold makes the whole packet voiced
    FakePacket loudest = frames_of(0, 30);
    loudest.samples[0] = -32768;
    FakePacket flagged_silent = frames_of(1000, 40, kPacketSilent);
    FakePacket empty = frames_of(0, 0);  // announced, yet the buffer came back without frames
    empty.announced = 5;
    ScriptedStream stream(state, {{true, {quiet, edge}}, {true, {loudest, flagged_silent, empty}}});
    EXPECT_EQ(run_spectrum_capture(stream, state), std::nullopt);
    const CaptureStats stats = read_capture_stats(state);
    EXPECT_EQ(stats.packets, 5u);
    EXPECT_EQ(stats.voiced_frames, 50u);
    EXPECT_EQ(stream.released, (std::vector<std::uint32_t>{10, 20, 30, 40, 0}));
}

TEST(CaptureLoop, PublishesBandsAndZeroesThemWhenPacketsStop) {
    CaptureState state;
    ScriptedStream stream(state,
                          {{true, {sine_packet(1024)}}, {true, {sine_packet(1024)}}, {false, {}}});
    EXPECT_EQ(run_spectrum_capture(stream, state), std::nullopt);
    ASSERT_EQ(stream.bands_at_wait.size(), 4u);
    EXPECT_FALSE(any_band(stream.bands_at_wait[1]));  // 1,024 frames: nothing yet
    EXPECT_TRUE(any_band(stream.bands_at_wait[2]));   // 2,048 frames: the first analysis
    EXPECT_FALSE(any_band(stream.bands_at_wait[3]));  // a wait without packets zeroed them
}

TEST(CaptureLoop, DiscontinuityStartsTheWindowAgain) {
    CaptureState state;
    ScriptedStream stream(state, {{true, {sine_packet(2048)}},
                                  {true, {frames_of(0, 2047, kPacketDiscontinuity)}},
                                  {true, {frames_of(0, 1)}}});
    EXPECT_EQ(run_spectrum_capture(stream, state), std::nullopt);
    ASSERT_EQ(stream.bands_at_wait.size(), 4u);
    EXPECT_TRUE(any_band(stream.bands_at_wait[1]));
    // Without the restart 2,047 more frames would have run analyses over mostly silence.
    EXPECT_EQ(stream.bands_at_wait[2], stream.bands_at_wait[1]);
    EXPECT_FALSE(any_band(stream.bands_at_wait[3]));
}

TEST(CaptureLoop, StreamFailuresEndWithTheirStatus) {
    struct Case {
        const char* name;
        Error error;
        int which;  // 0 packet size, 1 get buffer, 2 release
        std::int32_t status;
    };
    const Case cases[] = {
        {"size", Error(static_cast<HResult>(0x88890004u)), 0,
         static_cast<std::int32_t>(0x88890004u)},
        {"buffer", Error(kEFail), 1, kEFail},
        {"release without code", Error(kFailureHresult), 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureState state;
        ScriptedStream stream(state, {{true, {frames_of(100, 8)}}});
        (c.which == 0   ? stream.size_error
         : c.which == 1 ? stream.buffer_error
                        : stream.release_error) = c.error;
        EXPECT_EQ(run_spectrum_capture(stream, state), c.status);
        EXPECT_EQ(read_capture_stats(state).packets, 0u);
    }
}

TEST(CaptureLoop, PacketLargerThanAnnouncedIsReleasedAndFails) {
    CaptureState state;
    FakePacket big = frames_of(100, 64);
    big.announced = 32;
    ScriptedStream stream(state, {{true, {big}}});
    EXPECT_EQ(run_spectrum_capture(stream, state), kCaptureOverrunStatus);
    EXPECT_EQ(stream.released, (std::vector<std::uint32_t>{64}));
    EXPECT_EQ(read_capture_stats(state).packets, 0u);
}

TEST(CaptureLoop, StopFlagEndsWithoutFurtherPackets) {
    {
        CaptureState state;
        state.stop = true;
        ScriptedStream stream(state, {{true, {frames_of(100, 8)}}});
        EXPECT_EQ(run_spectrum_capture(stream, state), std::nullopt);
        EXPECT_TRUE(stream.bands_at_wait.empty());
    }
    {
        CaptureState state;
        ScriptedStream stream(state, {{true, {frames_of(100, 8), frames_of(100, 8)}}});
        stream.stop_on_get = true;
        EXPECT_EQ(run_spectrum_capture(stream, state), std::nullopt);
        EXPECT_EQ(read_capture_stats(state).packets, 1u);
        EXPECT_EQ(stream.bands_at_wait.size(), 1u);
    }
}

}  // namespace
}  // namespace vellora::audio
