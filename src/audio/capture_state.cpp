#include "audio/capture_state.hpp"

namespace vellora::audio {

void CaptureState::publish_bands(const BandLevels& levels) {
    std::lock_guard lock(band_lock_);
    bands_ = levels;
}

void CaptureState::zero_bands() {
    std::lock_guard lock(band_lock_);
    bands_.fill(0.0f);
}

BandLevels CaptureState::bands() const {
    std::lock_guard lock(band_lock_);
    return bands_;
}

void CaptureState::finish(CaptureEnd end) {
    {
        std::lock_guard lock(status_lock_);
        status_ = end;
    }
    finished_.store(true, std::memory_order_release);
}

std::optional<std::int32_t> CaptureState::status() const {
    std::lock_guard lock(status_lock_);
    return status_;
}

BandLevels read_spectrum_bands(const CaptureState& state) {
    return state.bands();
}

CaptureStats read_capture_stats(const CaptureState& state) {
    CaptureStats stats;
    stats.packets = state.packets.load(std::memory_order_relaxed);
    stats.voiced_frames = state.voiced_frames.load(std::memory_order_relaxed);
    // Finished first: a thread that has finished has stored its status before.
    stats.finished = state.finished();
    stats.status = state.status();
    return stats;
}

}  // namespace vellora::audio
