#include "audio/capture_loop.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vellora::audio {
namespace {

bool stop_requested(const CaptureState& state) noexcept {
    return state.stop.load(std::memory_order_acquire);
}

}  // namespace

std::int32_t capture_status_code(const Error& error) noexcept {
    return error.hresult() == kFailureHresult ? 0 : error.hresult();
}

CaptureEnd run_spectrum_capture(CaptureStream& stream, CaptureState& state) {
    auto analyzer = std::make_unique<spectrum::SpectrumAnalyzer>();
    std::vector<std::uint8_t> bytes;
    std::vector<std::int16_t> samples;
    if (stop_requested(state)) {
        return std::nullopt;
    }
    for (;;) {
        if (!stream.wait_for_packets(kPacketWait)) {
            // A paused player or an ended process sends nothing: the wave falls flat.
            state.zero_bands();
        } else {
            while (!stop_requested(state)) {
                const Result<std::uint32_t> size = stream.next_packet_size();
                if (!size) {
                    return capture_status_code(size.error());
                }
                if (*size == 0) {
                    break;
                }
                const std::size_t capacity = static_cast<std::size_t>(*size) * kBytesPerFrame;
                if (bytes.size() < capacity) {
                    bytes.resize(capacity, 0);
                }
                const Result<CapturePacket> got = stream.get_buffer();
                if (!got) {
                    return capture_status_code(got.error());
                }
                const CapturePacket packet = *got;
                const std::size_t packet_bytes =
                    static_cast<std::size_t>(packet.frames) * kBytesPerFrame;
                if (packet_bytes > bytes.size()) {
                    (void)stream.release_buffer(packet.frames);
                    return kCaptureOverrunStatus;
                }
                const bool silent = (packet.flags & kPacketSilent) != 0;
                if (packet.frames > 0) {
                    if (silent || packet.data == nullptr) {
                        std::memset(bytes.data(), 0, packet_bytes);
                    } else {
                        std::memcpy(bytes.data(), packet.data, packet_bytes);
                    }
                }
                if (const Result<void> released = stream.release_buffer(packet.frames); !released) {
                    return capture_status_code(released.error());
                }
                if (packet.flags & kPacketDiscontinuity) {
                    spectrum::restart_spectrum_analyzer(*analyzer);
                }
                const std::int16_t* packet_samples = nullptr;
                if (!silent) {
                    const std::size_t count = static_cast<std::size_t>(packet.frames) * 2;
                    if (samples.size() < count) {
                        samples.resize(count);
                    }
                    bool voiced = false;
                    for (std::size_t i = 0; i < count; ++i) {
                        const auto lo = static_cast<std::uint16_t>(bytes[2 * i]);
                        const auto hi = static_cast<std::uint16_t>(bytes[2 * i + 1]);
                        const auto s = static_cast<std::int16_t>(lo | (hi << 8));
                        samples[i] = s;
                        voiced = voiced || std::abs(static_cast<int>(s)) >= kVoicedSampleMagnitude;
                    }
                    if (voiced) {
                        state.voiced_frames.fetch_add(packet.frames, std::memory_order_relaxed);
                    }
                    packet_samples = samples.data();
                }
                state.packets.fetch_add(1, std::memory_order_relaxed);
                const spectrum::SpectrumResult result =
                    spectrum::analyze_spectrum(*analyzer, packet_samples, packet.frames);
                if (result.new_frame) {
                    state.publish_bands(result.levels);
                }
            }
        }
        if (stop_requested(state)) {
            return std::nullopt;
        }
    }
}

}  // namespace vellora::audio
