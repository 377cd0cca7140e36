#pragma once
// Turns a stream of stereo 16-bit frames into 16 band levels (0..1): a 2,048-point windowed FFT
// every 512 frames, the strongest bin of each band in decibels with a treble tilt, and a slow
// automatic gain. Everything is 32-bit floating point and allocation-free after construction,
// so it can run on the audio capture thread packet after packet.

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>

namespace vellora::spectrum {

inline constexpr std::size_t kBandCount = 16;
inline constexpr std::size_t kFftSize = 2048;
inline constexpr std::size_t kHop = 512;
inline constexpr float kSampleRate = 44100.0f;
inline constexpr float kInitialGain = 0.38f;
inline constexpr float kGainFloor = 0.42f;

// Band j runs from edge j to edge j + 1 (Hz); band 0 is the lowest.
inline constexpr std::array<float, kBandCount + 1> kBandEdgesHz = {
    40, 75, 115, 165, 230, 320, 440, 600, 820, 1120, 1550, 2150, 3000, 4200, 6000, 9000, 14500};

using BandLevels = std::array<float, kBandCount>;

// FFT bins [first, end) that a band takes its peak from; neighbouring bands share an edge bin.
struct BinRange {
    std::size_t first = 0;
    std::size_t end = 0;
    friend constexpr bool operator==(const BinRange&, const BinRange&) = default;
};
BinRange band_bins(std::size_t band) noexcept;

struct StereoFrame {
    float left = 0;
    float right = 0;
};

// Large (about 48 KiB): keep it on the heap.
struct SpectrumAnalyzer {
    std::array<StereoFrame, kFftSize> ring{};
    std::array<std::complex<float>, kFftSize> work{};
    std::array<float, kFftSize> window{};
    std::array<std::complex<float>, kFftSize / 2> twiddles{};
    std::size_t write_index = 0;
    std::size_t filled = 0;      // saturates at kFftSize
    std::size_t since_last = 0;  // frames since the last analysis
    std::size_t silent_run = 0;  // consecutive frames from silent packets, saturates at kFftSize
    float gain = kInitialGain;

    SpectrumAnalyzer() noexcept;
};

struct SpectrumResult {
    bool new_frame = false;  // at least one analysis ran; levels are the last one's
    BandLevels levels{};
};

// Feeds one packet. `samples` holds 2 x frames interleaved left/right samples, or is null for a
// packet the stream marked silent.
SpectrumResult analyze_spectrum(SpectrumAnalyzer& analyzer, const std::int16_t* samples,
                                std::size_t frames) noexcept;

// After a gap in the stream: counts and gain start again (the ring's old contents are
// overwritten before they are analysed again).
void restart_spectrum_analyzer(SpectrumAnalyzer& analyzer) noexcept;

// The steps of one analysis, exposed so each can be checked on its own.

// The peak of |X[k]|^2 + |X[N - k]|^2 over the band's bins of a transform that carries the left
// channel in its real part and the right one in its imaginary part (NaN values skipped).
float band_peak_power(const std::array<std::complex<float>, kFftSize>& spectrum,
                      std::size_t band) noexcept;

// The band's level before the gain: decibels of the peak amplitude, tilted up towards the treble,
// mapped from -66..-8 dB onto 0..1.
float band_value(float peak_power, std::size_t band) noexcept;

// Updates the running gain from the loudest band and scales, gates and shapes the values.
BandLevels apply_automatic_gain(float& gain, const BandLevels& values) noexcept;

}  // namespace vellora::spectrum
