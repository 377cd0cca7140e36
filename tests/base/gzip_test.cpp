#include "base/gzip.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "testing/deflate_bytes.hpp"

namespace vellora {
namespace {

using testing::compress_with;

std::string sample_text(std::size_t size) {
    std::string s;
    std::uint32_t x = 12345;
    while (s.size() < size) {
        x = x * 1103515245u + 12345u;
        s += (x >> 16) % 3 == 0 ? "lamp " : "dock ";
        s += static_cast<char>('a' + (x >> 20) % 26);
    }
    s.resize(size);
    return s;
}

struct Format {
    const char* name;
    int window_bits;
};
const Format kFormats[] = {{"zlib", 15}, {"gzip", 31}, {"raw", -15}};

TEST(GzipTest, EachFormatRoundTrips) {
    for (const auto& f : kFormats) {
        for (std::size_t size : {0, 1, 1000, 300000}) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(size));
            const std::string plain = sample_text(size);
            auto out = inflate_data(compress_with(f.window_bits, plain), 1 << 20);
            ASSERT_TRUE(out.ok()) << out.error().text();
            EXPECT_EQ(*out, plain);
        }
    }
    // zlib's own one-shot compress() writes the zlib format.
    const std::string plain = sample_text(5000);
    std::string packed(compressBound(plain.size()), '\0');
    uLongf packed_size = packed.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                       reinterpret_cast<const Bytef*>(plain.data()), plain.size()),
              Z_OK);
    packed.resize(packed_size);
    EXPECT_EQ(inflate_data(packed, plain.size()).value_or("failed"), plain);
}

TEST(GzipTest, OutputLimitIsEnforcedAtTheExactSize) {
    const std::string plain = sample_text(70000);
    for (const auto& f : kFormats) {
        SCOPED_TRACE(f.name);
        const std::string packed = compress_with(f.window_bits, plain);
        EXPECT_TRUE(inflate_data(packed, plain.size()).ok());
        auto over = inflate_data(packed, plain.size() - 1);
        ASSERT_FALSE(over.ok());
        EXPECT_NE(over.error().message().find("exceeds"), std::string::npos);
    }
}

TEST(GzipTest, BombIsRefusedWithoutInflatingIt) {
    // 16 MiB of zeros packs into about 16 KiB.
    const std::string bomb = compress_with(31, std::string(16u << 20, '\0'));
    ASSERT_LT(bomb.size(), 100000u);
    EXPECT_FALSE(inflate_data(bomb, 1 << 20).ok());
}

TEST(GzipTest, ConcatenatedGzipMembersDecodeAsOne) {
    const std::string packed = compress_with(31, "first part, ") + compress_with(31, "second part");
    EXPECT_EQ(inflate_data(packed, 1000).value_or("failed"), "first part, second part");
}

// Only a gzip member may follow a gzip member; after any other stream, or after a gzip member,
// every other trailing byte is junk that fails the whole input.
TEST(GzipTest, OnlyGzipMembersAreJoined) {
    const std::string gzip_a = compress_with(31, "first, ");
    const std::string gzip_b = compress_with(31, "second");
    const std::string gzip_empty = compress_with(31, "");
    const std::string zlib_a = compress_with(15, "first, ");
    const std::string zlib_b = compress_with(15, "second");
    const std::string raw_a = compress_with(-15, "first, ");
    const std::string raw_b = compress_with(-15, "second");
    struct Case {
        const char* name;
        std::string input;
        const char* joined;  // nullptr: the input must fail
    };
    const Case cases[] = {
        {"gzip then gzip", gzip_a + gzip_b, "first, second"},
        {"three gzip members", gzip_a + gzip_b + gzip_b, "first, secondsecond"},
        {"gzip then empty gzip", gzip_a + gzip_empty, "first, "},
        {"zlib then gzip", zlib_a + gzip_b, nullptr},
        {"zlib then empty gzip", zlib_a + gzip_empty, nullptr},
        {"zlib then zlib", zlib_a + zlib_b, nullptr},
        {"raw then gzip", raw_a + gzip_b, nullptr},
        {"raw then raw", raw_a + raw_b, nullptr},
        {"gzip then zlib", gzip_a + zlib_b, nullptr},
        {"gzip then raw", gzip_a + raw_b, nullptr},
        {"gzip, gzip, then zlib", gzip_a + gzip_b + zlib_b, nullptr},
        {"gzip then a bare gzip magic", gzip_a + std::string("\x1F\x8B", 2), nullptr},
        {"gzip then a cut gzip member", gzip_a + gzip_b.substr(0, gzip_b.size() - 4), nullptr},
        {"zlib then a bare gzip magic", zlib_a + std::string("\x1F\x8B", 2), nullptr},
        {"gzip then zero padding", gzip_a + std::string(4, '\0'), nullptr},
        {"zlib then zero padding", zlib_a + std::string(4, '\0'), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = inflate_data(c.input, 1000);
        if (c.joined == nullptr) {
            EXPECT_FALSE(out.ok()) << *out;
        } else {
            ASSERT_TRUE(out.ok()) << out.error().text();
            EXPECT_EQ(*out, c.joined);
        }
    }
}

TEST(GzipTest, RawDeflateThatLooksLikeAZlibHeaderStillDecodes) {
    // Two stored blocks: 78 01 is a valid zlib header, but as raw DEFLATE it opens a stored
    // block of length 1 holding 'X', followed by an empty final stored block.
    const std::string raw(
        "\x78\x01\x00\xFE\xFF"
        "X"
        "\x01\x00\x00\xFF\xFF",
        11);
    EXPECT_EQ(inflate_data(raw, 10).value_or("failed"), "X");
}

TEST(GzipTest, CorruptTruncatedOrTrailingInputFails) {
    const std::string plain = sample_text(20000);
    for (const auto& f : kFormats) {
        SCOPED_TRACE(f.name);
        const std::string packed = compress_with(f.window_bits, plain);
        // Truncation anywhere, including inside the gzip/zlib trailer's checksum.
        for (std::size_t cut : {std::size_t{1}, std::size_t{3}, packed.size() / 2}) {
            SCOPED_TRACE(cut);
            EXPECT_FALSE(inflate_data(packed.substr(0, packed.size() - cut), 1 << 20).ok());
        }
        EXPECT_FALSE(inflate_data(packed + "junk", 1 << 20).ok());
    }
    // A damaged checksum in the gzip trailer (CRC-32 sits 8 bytes from the end).
    std::string gz = compress_with(31, plain);
    gz[gz.size() - 8] ^= 0x55;
    EXPECT_FALSE(inflate_data(gz, 1 << 20).ok());
    // A damaged Adler-32 in the zlib trailer.
    std::string zl = compress_with(15, plain);
    zl.back() ^= 0x01;
    EXPECT_FALSE(inflate_data(zl, 1 << 20).ok());

    EXPECT_FALSE(inflate_data(std::string(), 100).ok());
    EXPECT_FALSE(inflate_data(std::string("\x1F\x8B", 2), 100).ok());
    EXPECT_FALSE(inflate_data(std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6), 100).ok());
}

}  // namespace
}  // namespace vellora
