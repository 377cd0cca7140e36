#include "spectrum/spectrum_analyzer.hpp"

#include <algorithm>
#include <cmath>

namespace vellora::spectrum {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr std::size_t kFftBits = 11;
static_assert(std::size_t{1} << kFftBits == kFftSize);

std::size_t reverse_bits(std::size_t n) noexcept {
    std::size_t r = 0;
    for (std::size_t i = 0; i < kFftBits; ++i) {
        r = (r << 1) | ((n >> i) & 1u);
    }
    return r;
}

// Plain float products: std::complex's operator* takes a slow path for infinities that the
// analysis has no use for.
std::complex<float> multiply(std::complex<float> a, std::complex<float> b) noexcept {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

void transform_in_place(SpectrumAnalyzer& a) noexcept {
    auto& x = a.work;
    for (std::size_t size = 2; size <= kFftSize; size *= 2) {
        const std::size_t half = size / 2;
        const std::size_t stride = kFftSize / size;
        for (std::size_t block = 0; block < kFftSize; block += size) {
            for (std::size_t k = 0; k < half; ++k) {
                const std::complex<float> u = x[block + k];
                const std::complex<float> t = multiply(x[block + k + half], a.twiddles[k * stride]);
                x[block + k] = u + t;
                x[block + k + half] = u - t;
            }
        }
    }
}

BandLevels run_analysis(SpectrumAnalyzer& a) noexcept {
    if (a.silent_run >= kFftSize) {
        return BandLevels{};
    }
    // Oldest frame first: the write index already points past the newest one.
    for (std::size_t n = 0; n < kFftSize; ++n) {
        const StereoFrame f = a.ring[(a.write_index + n) % kFftSize];
        const float w = a.window[n];
        a.work[reverse_bits(n)] = std::complex<float>(w * f.left, w * f.right);
    }
    transform_in_place(a);
    BandLevels values{};
    for (std::size_t j = 0; j < kBandCount; ++j) {
        values[j] = band_value(band_peak_power(a.work, j), j);
    }
    return apply_automatic_gain(a.gain, values);
}

}  // namespace

BinRange band_bins(std::size_t band) noexcept {
    const float per_hz = static_cast<float>(kFftSize) / kSampleRate;
    const float lo = kBandEdgesHz[band] * per_hz;
    const float hi = kBandEdgesHz[band + 1] * per_hz;
    const std::size_t first = std::max<std::size_t>(static_cast<std::size_t>(std::floor(lo)), 1);
    const std::size_t end =
        std::max<std::size_t>(static_cast<std::size_t>(std::ceil(hi)), first + 1);
    return {first, end};
}

SpectrumAnalyzer::SpectrumAnalyzer() noexcept {
    for (std::size_t n = 0; n < kFftSize; ++n) {
        window[n] = 0.5f - 0.5f * std::cos(2.0f * kPi * static_cast<float>(n) /
                                           static_cast<float>(kFftSize - 1));
    }
    for (std::size_t k = 0; k < kFftSize / 2; ++k) {
        const float angle = -2.0f * kPi * static_cast<float>(k) / static_cast<float>(kFftSize);
        twiddles[k] = std::complex<float>(std::cos(angle), std::sin(angle));
    }
}

float band_peak_power(const std::array<std::complex<float>, kFftSize>& spectrum,
                      std::size_t band) noexcept {
    const BinRange bins = band_bins(band);
    float peak = 0;
    for (std::size_t k = bins.first; k < bins.end && k < kFftSize; ++k) {
        const float p = std::norm(spectrum[k]) + std::norm(spectrum[kFftSize - k]);
        if (!std::isnan(p) && p > peak) {
            peak = p;
        }
    }
    return peak;
}

float band_value(float peak_power, std::size_t band) noexcept {
    const float amplitude = std::max(std::sqrt(peak_power * 0.5f) / 512.0f, 0.000001f);
    const float tilt = static_cast<float>(band) / 15.0f * 11.0f;
    const float v = (20.0f * std::log10(amplitude) + tilt + 66.0f) / 58.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

BandLevels apply_automatic_gain(float& gain, const BandLevels& values) noexcept {
    const float loudest = *std::max_element(values.begin(), values.end());
    if (loudest > gain) {
        gain = gain * 0.65f + loudest * 0.35f;
    } else {
        gain = std::max(gain * 0.99f, kGainFloor);
    }
    const float scale = 1.0f / std::max(gain, kGainFloor);
    BandLevels levels{};
    for (std::size_t j = 0; j < kBandCount; ++j) {
        const float u = std::clamp(values[j] * scale, 0.0f, 1.0f);
        levels[j] = u < 0.08f ? 0.0f : std::pow((u - 0.08f) / 0.92f, 1.55f);
    }
    return levels;
}

SpectrumResult analyze_spectrum(SpectrumAnalyzer& a, const std::int16_t* samples,
                                std::size_t frames) noexcept {
    constexpr float kSampleScale = 1.0f / 32768.0f;
    SpectrumResult result;
    for (std::size_t i = 0; i < frames; ++i) {
        StereoFrame frame;
        if (samples != nullptr) {
            a.silent_run = 0;
            frame.left = static_cast<float>(samples[2 * i]) * kSampleScale;
            frame.right = static_cast<float>(samples[2 * i + 1]) * kSampleScale;
        } else {
            a.silent_run = std::min(a.silent_run + 1, kFftSize);
        }
        a.ring[a.write_index] = frame;
        a.write_index = (a.write_index + 1) % kFftSize;
        a.filled = std::min(a.filled + 1, kFftSize);
        ++a.since_last;
        if (a.filled == kFftSize && a.since_last >= kHop) {
            result.levels = run_analysis(a);
            result.new_frame = true;
            a.since_last = 0;
        }
    }
    return result;
}

void restart_spectrum_analyzer(SpectrumAnalyzer& a) noexcept {
    a.write_index = 0;
    a.filled = 0;
    a.since_last = 0;
    a.silent_run = 0;
    a.gain = kInitialGain;
}

}  // namespace vellora::spectrum
