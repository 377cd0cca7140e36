#pragma once
// Starting and switching per-process captures. A capture runs on its own detached thread; the
// owner never waits for it: switching raises the old capture's stop flag, lets go of it and
// starts the next one, so two captures may overlap for a moment.

#include <cstdint>
#include <functional>
#include <memory>

#include "audio/capture_state.hpp"

namespace vellora::audio {

// What a capture thread runs for a process id (the system's loopback capture in the product).
using CaptureRunner = std::function<CaptureEnd(std::uint32_t process_id, CaptureState& state)>;
using CaptureStarter = std::function<std::shared_ptr<CaptureState>(std::uint32_t process_id)>;

// A new state, and a detached thread holding a second reference that runs `runner` and then
// records how it ended. Returns at once.
std::shared_ptr<CaptureState> start_capture(std::uint32_t process_id, CaptureRunner runner);

// The UI side's current capture and the process it was started for (0: none). Letting go of
// the owner stops its capture.
class CaptureOwner {
  public:
    CaptureOwner() = default;
    CaptureOwner(CaptureOwner&& o) noexcept;
    CaptureOwner& operator=(CaptureOwner&& o) noexcept;
    CaptureOwner(const CaptureOwner&) = delete;
    CaptureOwner& operator=(const CaptureOwner&) = delete;
    ~CaptureOwner() { stop(); }

    const std::shared_ptr<CaptureState>& capture() const noexcept { return capture_; }
    std::uint32_t process_id() const noexcept { return process_id_; }

  private:
    friend void set_capture_process(CaptureOwner&, std::uint32_t, const CaptureStarter&);
    void stop() noexcept;

    std::shared_ptr<CaptureState> capture_;
    std::uint32_t process_id_ = 0;
};

// Nothing when the wanted id is the one held; otherwise the held capture is flagged to stop and
// dropped, and a capture of the wanted process (none for 0) takes its place.
void set_capture_process(CaptureOwner& owner, std::uint32_t process_id,
                         const CaptureStarter& start);

}  // namespace vellora::audio
