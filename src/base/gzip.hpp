#pragma once
// DEFLATE decompression for gzip members, zlib streams and raw DEFLATE data (as HTTP's "gzip"
// and "deflate" encodings and gzip-compressed replies deliver them).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace vellora {

// The format is detected from the first bytes: 1F 8B is gzip (concatenated members are
// decoded one after another), a valid zlib header is a zlib stream, anything else is tried as
// raw DEFLATE (and so is a zlib-looking start that does not decode as zlib). Fails for a
// corrupt or truncated stream, for bytes after the end of the stream, and as soon as the
// output would exceed max_output bytes.
Result<std::string> inflate_data(std::span<const std::uint8_t> input, std::size_t max_output);
inline Result<std::string> inflate_data(std::string_view input, std::size_t max_output) {
    return inflate_data(std::span<const std::uint8_t>(
                            reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
                        max_output);
}

}  // namespace vellora
