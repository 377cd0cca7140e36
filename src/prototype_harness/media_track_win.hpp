#pragma once
// The media source a run follows: the player window whose title is watched (with its last
// title and the count of changes between non-empty titles) and the audio capture of its
// process. Dropping the record stops the capture.

#include <cstdint>

#include "audio/capture_control.hpp"
#include "audio/loopback_capture_win.hpp"
#include "shell/window_enum_win.hpp"

namespace vellora::prototype_harness {

struct MediaTrack {
    shell::TrackedTitle source;
    audio::CaptureOwner capture;  // the capture and the process id it was started for
};

// Captures the process's audio from now on (0: none); the same id keeps the running capture.
inline void set_capture_process(MediaTrack& track, std::uint32_t process_id) {
    audio::set_capture_process(track.capture, process_id);
}

}  // namespace vellora::prototype_harness
