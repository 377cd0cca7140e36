#pragma once
// The capture thread's packet loop, written against a small stream interface so the same loop
// runs over the system's audio capture client and over scripted packets in tests.

#include <chrono>
#include <cstdint>

#include "audio/capture_state.hpp"
#include "base/error.hpp"

namespace vellora::audio {

// Packet flags as the audio capture client reports them.
inline constexpr std::uint32_t kPacketDiscontinuity = 0x1;
inline constexpr std::uint32_t kPacketSilent = 0x2;

// Stereo 16-bit frames: 4 bytes each.
inline constexpr std::uint32_t kBytesPerFrame = 4;
// A magnitude of at least this much (of 32,768) makes a packet voiced.
inline constexpr int kVoicedSampleMagnitude = 25;
inline constexpr std::chrono::milliseconds kPacketWait{250};

struct CapturePacket {
    const std::uint8_t* data = nullptr;  // frames x 4 bytes, interleaved little-endian samples
    std::uint32_t frames = 0;
    std::uint32_t flags = 0;
};

class CaptureStream {
  public:
    virtual ~CaptureStream() = default;
    // True when the stream signalled packets within the time; false on time-out or failure.
    virtual bool wait_for_packets(std::chrono::milliseconds timeout) = 0;
    // Frames in the next packet; 0 when none is waiting.
    virtual Result<std::uint32_t> next_packet_size() = 0;
    virtual Result<CapturePacket> get_buffer() = 0;
    virtual Result<void> release_buffer(std::uint32_t frames) = 0;
};

// The status a failed capture leaves: the error's HRESULT, 0 for the fixed value that stands
// for a failure without an error code.
std::int32_t capture_status_code(const Error& error) noexcept;

// Runs until the state's stop flag is raised (none) or a stream call fails (its status code).
// Publishes band levels whenever the analyser has a new frame and zeroes them whenever a wait
// passes without packets.
CaptureEnd run_spectrum_capture(CaptureStream& stream, CaptureState& state);

}  // namespace vellora::audio
