#pragma once
// The record one audio capture thread shares with the UI thread: counters the thread bumps
// without a lock, the latest 16 band levels and the end status behind short locks, and the stop
// flag the owner raises. Owner and thread each hold a reference; it lives until both let go.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "spectrum/spectrum_analyzer.hpp"

namespace vellora::audio {

using spectrum::BandLevels;

// A capture thread's end: none when it stopped on request, else its status code (an HRESULT;
// 0 for a failure that left no error code; -1 for a failure of the capture itself).
using CaptureEnd = std::optional<std::int32_t>;
inline constexpr std::int32_t kCaptureOverrunStatus = -1;

class CaptureState {
  public:
    CaptureState() = default;
    CaptureState(const CaptureState&) = delete;
    CaptureState& operator=(const CaptureState&) = delete;

    // Capture packets taken from the stream, silent ones included.
    std::atomic<std::uint64_t> packets{0};
    // Frames of the non-silent packets that held a sample of magnitude 25 or more.
    std::atomic<std::uint64_t> voiced_frames{0};
    // Raised by the owner; the thread looks at it before each packet and after each wait.
    std::atomic<bool> stop{false};

    void publish_bands(const BandLevels& levels);
    void zero_bands();
    BandLevels bands() const;

    // Called once by the thread as it ends.
    void finish(CaptureEnd end);
    bool finished() const noexcept { return finished_.load(std::memory_order_acquire); }
    std::optional<std::int32_t> status() const;

  private:
    mutable std::mutex band_lock_;
    BandLevels bands_{};
    mutable std::mutex status_lock_;
    std::optional<std::int32_t> status_;
    std::atomic<bool> finished_{false};
};

struct CaptureStats {
    std::uint64_t packets = 0;
    std::uint64_t voiced_frames = 0;
    bool finished = false;               // the capture thread has ended
    std::optional<std::int32_t> status;  // set when it ended with a failure
};

// A copy of the latest band levels, 0..1 each.
BandLevels read_spectrum_bands(const CaptureState& state);
CaptureStats read_capture_stats(const CaptureState& state);

}  // namespace vellora::audio
