#pragma once
// Per-process loopback capture through the Core Audio client: the audio one process tree
// renders, captured as 44.1 kHz stereo 16-bit PCM on its own thread and analysed into bands.
// Systems without process loopback (before Windows 10 2004, Wine) end the capture at once
// with a status code.

#include <cstdint>
#include <memory>

#include "audio/capture_control.hpp"
#include "audio/capture_state.hpp"

namespace vellora::audio {

// Opens the loopback stream of the process tree and runs the packet loop until the state's
// stop flag is raised (none) or a call fails (its status code). Initialises COM (multithreaded)
// for the calling thread for the duration.
CaptureEnd run_loopback_capture(std::uint32_t process_id, CaptureState& state);

// A loopback capture of the process on a new detached thread.
std::shared_ptr<CaptureState> start_capture(std::uint32_t process_id);

// Switches the owner to a loopback capture of the process (0: none).
void set_capture_process(CaptureOwner& owner, std::uint32_t process_id);

}  // namespace vellora::audio
