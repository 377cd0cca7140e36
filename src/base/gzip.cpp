#include "base/gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace vellora {

namespace {

constexpr int kAutoDetectWindow = 15 + 32;  // zlib or gzip header, detected by zlib
constexpr int kRawWindow = -15;
constexpr int kErrorInvalidData = 13;      // ERROR_INVALID_DATA
constexpr int kErrorBufferOverflow = 111;  // ERROR_BUFFER_OVERFLOW

enum class Outcome { done, corrupt, too_large, failed };

struct Attempt {
    Outcome outcome = Outcome::failed;
    std::string output;
    std::string detail;
};

class Stream {
  public:
    explicit Stream(int window_bits) { status_ = inflateInit2(&z_, window_bits); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() {
        if (status_ == Z_OK) {
            inflateEnd(&z_);
        }
    }
    int init_status() const { return status_; }
    z_stream& z() { return z_; }

  private:
    z_stream z_{};
    int status_ = Z_STREAM_ERROR;
};

bool is_gzip(std::span<const std::uint8_t> in) {
    return in.size() >= 2 && in[0] == 0x1F && in[1] == 0x8B;
}

bool looks_like_zlib(std::span<const std::uint8_t> in) {
    return in.size() >= 2 && (in[0] & 0x0F) == 8 && (in[0] >> 4) <= 7 &&
           ((unsigned{in[0]} << 8) | in[1]) % 31 == 0;
}

Attempt run(std::span<const std::uint8_t> input, int window_bits, std::size_t max_output) {
    Attempt result;
    Stream stream(window_bits);
    if (stream.init_status() != Z_OK) {
        result.detail = "inflateInit2 failed";
        return result;
    }
    z_stream& z = stream.z();
    // Members are joined only in gzip data: a zlib stream ends the input, whatever follows it.
    const bool joins_gzip_members = window_bits == kAutoDetectWindow && is_gzip(input);
    std::size_t consumed = 0;
    char buffer[16384];
    for (;;) {
        if (z.avail_in == 0 && consumed < input.size()) {
            const std::size_t n = std::min<std::size_t>(input.size() - consumed, UINT_MAX);
            z.next_in = const_cast<Bytef*>(input.data() + consumed);
            z.avail_in = static_cast<uInt>(n);
            consumed += n;
        }
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        const int status = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = sizeof buffer - z.avail_out;
        if (produced > max_output - result.output.size()) {
            result.outcome = Outcome::too_large;
            return result;
        }
        result.output.append(buffer, produced);
        if (status == Z_STREAM_END) {
            const std::size_t left = z.avail_in + (input.size() - consumed);
            if (left == 0) {
                result.outcome = Outcome::done;
                return result;
            }
            const auto rest = input.subspan(input.size() - left);
            // Another gzip member continues the same data; anything else is junk.
            if (joins_gzip_members && is_gzip(rest) && inflateReset(&z) == Z_OK) {
                continue;
            }
            result.outcome = Outcome::corrupt;
            result.detail = "data after the end of the compressed stream";
            return result;
        }
        if (status == Z_BUF_ERROR && z.avail_in == 0 && consumed == input.size() && produced == 0) {
            result.outcome = Outcome::corrupt;
            result.detail = "compressed stream is truncated";
            return result;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            result.outcome = status == Z_MEM_ERROR ? Outcome::failed : Outcome::corrupt;
            result.detail = z.msg != nullptr ? z.msg : "inflate failed";
            return result;
        }
    }
}

}  // namespace

Result<std::string> inflate_data(std::span<const std::uint8_t> input, std::size_t max_output) {
    if (input.empty()) {
        return Error(kEInvalidArg, "compressed data is empty");
    }
    Attempt attempt;
    if (is_gzip(input)) {
        attempt = run(input, kAutoDetectWindow, max_output);
    } else if (looks_like_zlib(input)) {
        attempt = run(input, kAutoDetectWindow, max_output);
        // Raw DEFLATE can start with two bytes that happen to form a valid zlib header.
        if (attempt.outcome == Outcome::corrupt) {
            Attempt raw = run(input, kRawWindow, max_output);
            if (raw.outcome == Outcome::done || raw.outcome == Outcome::too_large) {
                attempt = std::move(raw);
            }
        }
    } else {
        attempt = run(input, kRawWindow, max_output);
    }
    switch (attempt.outcome) {
        case Outcome::done:
            return std::move(attempt.output);
        case Outcome::too_large:
            return Error::from_win32(
                kErrorBufferOverflow,
                "decompressed data exceeds " + std::to_string(max_output) + " bytes");
        case Outcome::corrupt:
            return Error::from_win32(kErrorInvalidData,
                                     "corrupt compressed data: " + attempt.detail);
        case Outcome::failed:
            break;
    }
    return Error(kEFail, "decompression failed: " + attempt.detail);
}

}  // namespace vellora
