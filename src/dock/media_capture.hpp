#pragma once
// The audio capture of the media source's process, as the media service keeps it: started,
// switched and stopped to follow that process, and read for the strip's bands and the run
// report. The capture threads themselves belong to the audio module; starting one is injected
// so the following can be checked without the system's loopback capture.

#include <cstdint>
#include <optional>

#include "audio/capture_control.hpp"
#include "dock/services.hpp"
#include "dock/spectrum_strip.hpp"

namespace vellora::dock {

class MediaCapture {
  public:
    // Without a starter the wanted process is remembered but nothing is captured.
    explicit MediaCapture(audio::CaptureStarter start = {});

    // Follows the process (0: none); true when the captured process changed.
    bool follow(std::uint32_t process_id);
    std::uint32_t process_id() const noexcept { return owner_.process_id(); }
    // The latest band levels; all 0 without a capture.
    SpectrumBands bands() const;
    // None without a capture.
    std::optional<CaptureStats> stats() const;

  private:
    audio::CaptureStarter start_;
    audio::CaptureOwner owner_;
};

// The tick's part of following the media source: the capture moves to the source's process,
// and a move clears the strip, whose levels belonged to the old process. True when that hid
// something on the strip.
bool follow_media_source(MediaService& media, WaveState& wave);

}  // namespace vellora::dock
