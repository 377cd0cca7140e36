#include "spectrum/spectrum_analyzer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace vellora::spectrum {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Interleaved stereo samples of a sine on FFT bin `bin` (both channels), `amplitude` of full
// scale, continuing from frame `start`.
std::vector<std::int16_t> sine(double bin, double amplitude, std::size_t frames,
                               std::size_t start = 0) {
    std::vector<std::int16_t> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double phase = kTwoPi * bin * static_cast<double>(start + i) / kFftSize;
        const auto s =
            static_cast<std::int16_t>(std::lround(32767.0 * amplitude * std::sin(phase)));
        out[2 * i] = s;
        out[2 * i + 1] = s;
    }
    return out;
}

std::unique_ptr<SpectrumAnalyzer> new_analyzer() {
    return std::make_unique<SpectrumAnalyzer>();
}

TEST(SpectrumBands, BinRangesFollowTheEdges) {
    // Inclusive bin numbers, as listed for the bands.
    const std::size_t expected[kBandCount][2] = {
        {1, 3},   {3, 5},   {5, 7},   {7, 10},   {10, 14},   {14, 20},   {20, 27},   {27, 38},
        {38, 52}, {52, 71}, {71, 99}, {99, 139}, {139, 195}, {195, 278}, {278, 417}, {417, 673}};
    for (std::size_t j = 0; j < kBandCount; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(band_bins(j), (BinRange{expected[j][0], expected[j][1] + 1}));
    }
}

TEST(SpectrumBands, PeakPowerTakesTheStrongestBinAndSkipsNaN) {
    std::array<std::complex<float>, kFftSize> x{};
    x[30] = {3, 4};             // |.|^2 = 25
    x[kFftSize - 30] = {0, 1};  // mirror adds 1
    x[35] = {std::numeric_limits<float>::quiet_NaN(), 0};
    x[20] = {100, 0};  // band 6, not band 7
    EXPECT_FLOAT_EQ(band_peak_power(x, 7), 26.0f);
    EXPECT_FLOAT_EQ(band_peak_power(x, 0), 0.0f);
}

TEST(SpectrumBands, ValueMapsDecibelsWithTheTrebleTilt) {
    // Amplitude a = sqrt(P / 2) / 512; P for a = 1 (0 dB) is 2 x 512^2.
    const float zero_db = 2.0f * 512.0f * 512.0f;
    EXPECT_FLOAT_EQ(band_value(zero_db, 0), 1.0f);  // clamped: (0 + 66) / 58 > 1
    // -40 dB: band 0 gets 26/58, band 15 gets 11 dB more.
    const float minus40 = zero_db * 1e-4f;
    EXPECT_NEAR(band_value(minus40, 0), 26.0f / 58.0f, 1e-5);
    EXPECT_NEAR(band_value(minus40, 15), 37.0f / 58.0f, 1e-5);
    // Nothing at all reads as 1e-6 (-120 dB), far below the floor.
    EXPECT_EQ(band_value(0.0f, 15), 0.0f);
}

TEST(SpectrumGain, RisesTowardsLoudBandsAndDecaysToTheFloor) {
    BandLevels values{};
    values[3] = 1.0f;
    values[4] = 0.04f;
    float gain = kInitialGain;
    const BandLevels out = apply_automatic_gain(gain, values);
    EXPECT_FLOAT_EQ(gain, 0.38f * 0.65f + 0.35f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
    EXPECT_EQ(out[4], 0.0f);  // 0.04 / 0.597 is below the 0.08 gate

    BandLevels quiet{};
    quiet[0] = 0.3f;
    gain = 0.5f;
    const BandLevels q = apply_automatic_gain(gain, quiet);
    EXPECT_FLOAT_EQ(gain, 0.495f);
    EXPECT_NEAR(q[0], std::pow((0.3f / 0.495f - 0.08f) / 0.92f, 1.55f), 1e-6);

    gain = 0.421f;
    (void)apply_automatic_gain(gain, BandLevels{});
    EXPECT_FLOAT_EQ(gain, kGainFloor);
}

TEST(SpectrumAnalyzer, FirstLevelsAfter2048FramesThenEvery512) {
    auto a = new_analyzer();
    const auto s = sine(32, 0.5, 4096);
    EXPECT_FALSE(analyze_spectrum(*a, s.data(), 2047).new_frame);
    EXPECT_TRUE(analyze_spectrum(*a, s.data() + 2 * 2047, 1).new_frame);
    EXPECT_FALSE(analyze_spectrum(*a, s.data() + 2 * 2048, 511).new_frame);
    EXPECT_TRUE(analyze_spectrum(*a, s.data() + 2 * 2559, 1).new_frame);
}

TEST(SpectrumAnalyzer, FullScaleSineFillsItsBandOnly) {
    auto a = new_analyzer();
    const auto s = sine(32, 1.0, 2048);  // bin 32 lies in band 7
    const SpectrumResult r = analyze_spectrum(*a, s.data(), 2048);
    ASSERT_TRUE(r.new_frame);
    EXPECT_FLOAT_EQ(r.levels[7], 1.0f);
    EXPECT_EQ(r.levels[0], 0.0f);
    EXPECT_EQ(r.levels[15], 0.0f);
    for (std::size_t j = 0; j < kBandCount; ++j) {
        EXPECT_LE(r.levels[j], r.levels[7]);
    }
    EXPECT_FLOAT_EQ(a->gain, 0.38f * 0.65f + 1.0f * 0.35f);
}

TEST(SpectrumAnalyzer, SixtyDecibelsLowerLandsOnTheMappedValue) {
    auto a = new_analyzer();
    const auto s = sine(32, 0.001, 2048);
    const SpectrumResult r = analyze_spectrum(*a, s.data(), 2048);
    ASSERT_TRUE(r.new_frame);
    // The window keeps about 512 of the bin's amplitude; both channels add 3 dB: -57 dB.
    const float tilt = 7.0f / 15.0f * 11.0f;
    const float v = (-57.0f + tilt + 66.0f) / 58.0f;
    // Below the starting gain, so the gain sits at its floor.
    EXPECT_FLOAT_EQ(a->gain, kGainFloor);
    const float expected = std::pow((v / kGainFloor - 0.08f) / 0.92f, 1.55f);
    EXPECT_NEAR(r.levels[7], expected, 0.01);
    EXPECT_EQ(r.levels[12], 0.0f);
}

TEST(SpectrumAnalyzer, LongPacketRunsTwoAnalysesAndReportsTheSecond) {
    const auto s = sine(50, 0.7, 3072);
    auto whole = new_analyzer();
    auto stepped = new_analyzer();
    ASSERT_TRUE(analyze_spectrum(*whole, s.data(), 2048).new_frame);
    ASSERT_TRUE(analyze_spectrum(*stepped, s.data(), 2048).new_frame);

    const SpectrumResult r = analyze_spectrum(*whole, s.data() + 2 * 2048, 1024);
    ASSERT_TRUE(r.new_frame);
    ASSERT_TRUE(analyze_spectrum(*stepped, s.data() + 2 * 2048, 512).new_frame);
    const SpectrumResult second = analyze_spectrum(*stepped, s.data() + 2 * 2560, 512);
    ASSERT_TRUE(second.new_frame);
    EXPECT_EQ(r.levels, second.levels);
    EXPECT_EQ(whole->gain, stepped->gain);
}

TEST(SpectrumAnalyzer, SilentPacketsZeroTheLevelsWithoutTouchingTheGain) {
    auto a = new_analyzer();
    const auto s = sine(100, 0.9, 4096);
    ASSERT_TRUE(analyze_spectrum(*a, s.data(), 4096).new_frame);
    // Three hops of silence still see some of the sine in the ring.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(analyze_spectrum(*a, nullptr, 512).new_frame);
    }
    const float gain_before = a->gain;
    const SpectrumResult r = analyze_spectrum(*a, nullptr, 512);  // 2,048 silent frames now
    ASSERT_TRUE(r.new_frame);
    EXPECT_EQ(r.levels, BandLevels{});
    EXPECT_EQ(a->gain, gain_before);
    EXPECT_EQ(a->silent_run, kFftSize);
    // A voiced frame ends the silent run.
    (void)analyze_spectrum(*a, s.data(), 1);
    EXPECT_EQ(a->silent_run, 0u);
}

TEST(SpectrumAnalyzer, DigitalSilenceDecaysTheGainToItsFloor) {
    auto a = new_analyzer();
    const auto s = sine(32, 1.0, 2048);
    ASSERT_TRUE(analyze_spectrum(*a, s.data(), 2048).new_frame);
    const std::vector<std::int16_t> zeros(2 * 512, 0);
    // Once the sine has left the ring every analysis scales the gain by 0.99.
    for (int i = 0; i < 4; ++i) {
        (void)analyze_spectrum(*a, zeros.data(), 512);
    }
    float expected = a->gain;
    for (int i = 0; i < 120; ++i) {
        const SpectrumResult r = analyze_spectrum(*a, zeros.data(), 512);
        ASSERT_TRUE(r.new_frame);
        EXPECT_EQ(r.levels, BandLevels{});
        expected = std::max(expected * 0.99f, kGainFloor);
        EXPECT_FLOAT_EQ(a->gain, expected);
    }
    EXPECT_FLOAT_EQ(a->gain, kGainFloor);
}

TEST(SpectrumAnalyzer, RestartWaitsForAFreshWindow) {
    auto a = new_analyzer();
    const auto s = sine(32, 1.0, 4096);
    ASSERT_TRUE(analyze_spectrum(*a, s.data(), 2048).new_frame);
    restart_spectrum_analyzer(*a);
    EXPECT_EQ(a->gain, kInitialGain);
    EXPECT_FALSE(analyze_spectrum(*a, s.data() + 2 * 2048, 2047).new_frame);
    EXPECT_TRUE(analyze_spectrum(*a, s.data() + 2 * 4095, 1).new_frame);
}

}  // namespace
}  // namespace vellora::spectrum
