#pragma once
// Compressed input for the readers of compressed data, made by zlib itself so the tests never
// depend on what the reader under test would make.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <string_view>

namespace vellora::testing {

// `window_bits`: 15 zlib, 31 gzip, -15 raw DEFLATE.
inline std::string compress_with(int window_bits, std::string_view data,
                                 int level = Z_DEFAULT_COMPRESSION) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace vellora::testing
