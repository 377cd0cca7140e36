#include "audio/capture_control.hpp"

#include <utility>

#include "base/detached_thread.hpp"

namespace vellora::audio {

std::shared_ptr<CaptureState> start_capture(std::uint32_t process_id, CaptureRunner runner) {
    auto state = std::make_shared<CaptureState>();
    const bool started =
        start_detached_thread([state, process_id, runner = std::move(runner)]() mutable {
            const CaptureEnd end = runner(process_id, *state);
            state->finish(end);
        });
    if (!started) {
        // No thread: the capture ends before it began, as a failure without an error code.
        state->finish(0);
    }
    return state;
}

CaptureOwner::CaptureOwner(CaptureOwner&& o) noexcept
    : capture_(std::move(o.capture_)), process_id_(std::exchange(o.process_id_, 0)) {}

CaptureOwner& CaptureOwner::operator=(CaptureOwner&& o) noexcept {
    if (this != &o) {
        stop();
        capture_ = std::move(o.capture_);
        process_id_ = std::exchange(o.process_id_, 0);
    }
    return *this;
}

void CaptureOwner::stop() noexcept {
    if (capture_) {
        capture_->stop.store(true, std::memory_order_release);
        capture_.reset();
    }
    process_id_ = 0;
}

void set_capture_process(CaptureOwner& owner, std::uint32_t process_id,
                         const CaptureStarter& start) {
    if (process_id == owner.process_id_) {
        return;
    }
    std::shared_ptr<CaptureState> next = process_id != 0 ? start(process_id) : nullptr;
    owner.stop();
    owner.capture_ = std::move(next);
    owner.process_id_ = process_id;
}

}  // namespace vellora::audio
