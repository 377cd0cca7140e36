/*
 * Keeps one audio capture pointed at the media source's process and reads band levels and
 * statistics from it. Following compares the process id before and after the switch, and a change
 * is what makes the strip drop its old levels.
 */
#include "dock/media_capture.hpp"

#include <utility>

namespace vellora::dock {

MediaCapture::MediaCapture(audio::CaptureStarter start) : start_(std::move(start)) {
    if (!start_) {
        // An empty starter is replaced by one that yields no capture, so following needs no
        // separate case.
        start_ = [](std::uint32_t) { return std::shared_ptr<audio::CaptureState>(); };
    }
}

bool MediaCapture::follow(std::uint32_t process_id) {
    const std::uint32_t before = owner_.process_id();
    audio::set_capture_process(owner_, process_id, start_);
    return owner_.process_id() != before;
}

SpectrumBands MediaCapture::bands() const {
    if (!owner_.capture()) {
        return {};
    }
    return audio::read_spectrum_bands(*owner_.capture());
}

std::optional<CaptureStats> MediaCapture::stats() const {
    if (!owner_.capture()) {
        return std::nullopt;
    }
    const audio::CaptureStats read = audio::read_capture_stats(*owner_.capture());
    CaptureStats stats;
    stats.packets = read.packets;
    stats.voiced_frames = read.voiced_frames;
    stats.finished = read.finished;
    // A missing status is reported as 0, so the two look alike here.
    stats.status = read.status.value_or(0);
    return stats;
}

bool follow_media_source(MediaService& media, WaveState& wave) {
    if (!media.set_capture_process(media.source_process_id())) {
        return false;
    }
    return clear_wave(wave);
}

}  // namespace vellora::dock
