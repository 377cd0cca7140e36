/*
 * These tests pin down the functions that turn raw client memory, playing-list JSON, cover
 * addresses and IPC text into checked values. The contract running through them is that bad input
 * gives an empty optional, a null pointer or the unknown state, not a partly filled result. Many
 * tests walk a table of cases and stream the row's text or name, so a failure points at its row.
 * Two helpers, bytes_of and parse, turn literals into the arguments that the functions take. The
 * tests share no state, so their order does not matter.
 */
#include "media_control/netease_rules.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <limits>

namespace vellora::media_control {
namespace {

using namespace std::chrono_literals;

// The boundary pair is 2^64-1, which is accepted, and 2^64, which must be refused instead of
// wrapping to 0. Leading zeros are harmless ("007" gives 7), but spaces are not trimmed and a sign
// without digits is no number.
TEST(NetEaseTrackIdText, AcceptsOnlyAnOptionalPlusAndDigitsWithin64Bits) {
    struct Case {
        std::string_view text;
        std::optional<std::uint64_t> id;
    };
    const Case cases[] = {
        {"42", 42},
        {"+42", 42},
        {"007", 7},
        {"0", 0},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"-42", std::nullopt},
        {"", std::nullopt},
        {"++42", std::nullopt},
        {" 42", std::nullopt},
        {"42 ", std::nullopt},
        {"4a2", std::nullopt},
        {"4.0", std::nullopt},
        {"\xef\xbc\x94\xef\xbc\x92", std::nullopt},  // full-width digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_track_id_text(c.text), c.id) << c.text;
    }
}

// Text shorter than 16 bytes keeps trailing zeros, which then act as the non-digit that ends an
// id. Longer text is cut at 16 bytes, so the copy cannot run past the array.
std::array<std::uint8_t, 16> bytes_of(std::string_view text) {
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
    return bytes;
}

// Whatever follows the digits is ignored once a non-digit ends them: "1863853017_ABCD" gives
// 1863853017. Fifteen digits still leave the sixteenth byte as a terminator, here either the zero
// fill or "x". Sixteen digits leave none, so the number might be cut short and is refused.
TEST(NetEaseTrackIdBytes, OneToFifteenDigitsThenANonDigit) {
    struct Case {
        std::string_view text;  // zero-filled to 16 bytes
        std::optional<std::uint64_t> id;
    };
    const Case cases[] = {
        {"1", 1},
        {"1863853017_ABCD", 1863853017},
        {"123456789012345", 123456789012345},
        {"123456789012345x", 123456789012345},
        {"1234567890123456", std::nullopt},  // sixteen digits: no terminator fits
        {"", std::nullopt},
        {"x123", std::nullopt},
        {"-12", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(track_id_from_bytes(bytes_of(c.text)), c.id) << c.text;
    }
}

// The limit applies to the sum, not the base: 65,536 + 0 is refused while 65,536 + 1 passes.
TEST(NetEaseClientAddress, RefusesLowAddressesAndOverflow) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(client_address(65'537, 0), 65'537u);
    EXPECT_EQ(client_address(65'536, 1), 65'537u);
    EXPECT_EQ(client_address(65'536, 0), std::nullopt);
    EXPECT_EQ(client_address(0, 16), std::nullopt);
    EXPECT_EQ(client_address(kMax - 16, 16), kMax);
    // kMax - 15 + 16 wraps to 0, which the lower limit alone would catch. The next case wraps to
    // kMax - 1, a high address, so overflow needs a check of its own.
    EXPECT_EQ(client_address(kMax - 15, 16), std::nullopt);
    EXPECT_EQ(client_address(kMax, kMax), std::nullopt);
}

// A position may pass the duration by 0.25 inclusive, and a duration may reach 86,400 inclusive.
// NaN makes ordered comparisons false, so a test such as "position < 0" would let it through; the
// NaN rows guard against that.
TEST(NetEaseSampleValidity, RefusesImplausibleMemoryValues) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::optional<std::uint64_t> id;
        double position;
        double duration;
        // The id as read a second time. It must be present and equal to the first, otherwise the
        // position and duration may belong to different tracks. In the "id 0" row both reads
        // agree, so zero itself is the reason for refusal.
        std::optional<std::uint64_t> second_id;
        bool valid;
    };
    const Case cases[] = {
        {"ordinary", 7, 12.5, 200, 7, true},
        {"at the start", 7, 0, 200, 7, true},
        {"exactly duration + 0.25", 7, 200.25, 200, 7, true},
        {"past duration + 0.25", 7, 200.2501, 200, 7, false},
        {"a day long", 7, 1, 86'400, 7, true},
        {"longer than a day", 7, 1, 86'400.5, 7, false},
        {"no id", std::nullopt, 1, 200, 7, false},
        {"id 0", 0, 1, 200, 0, false},
        {"id changed", 7, 1, 200, 8, false},
        {"second id unread", 7, 1, 200, std::nullopt, false},
        {"negative position", 7, -0.001, 200, 7, false},
        {"NaN position", 7, kNan, 200, 7, false},
        {"infinite position", 7, kInf, 200, 7, false},
        {"zero duration", 7, 0, 0, 7, false},
        {"negative duration", 7, 0, -5, 7, false},
        {"NaN duration", 7, 0, kNan, 7, false},
        {"infinite duration", 7, 0, kInf, 7, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_plausible_sample(c.id, c.position, c.duration, c.second_id), c.valid)
            << c.name;
    }
}

// A sample that comes too early must not replace the reference. If it did, polling every 0.1 s
// would keep restarting the interval and never reach a verdict. Moving backwards counts as
// movement, while a new track has no comparable position and so starts a fresh reference with the
// state unknown.
TEST(NetEasePlayingTest, ComparesWithTheReferenceAfterAtLeastTwoTenthsOfASecond) {
    const Instant t0 = Instant{} + 1h;
    const TimedSample reference{7, 10.0, t0};
    struct Case {
        const char* name;
        TimedSample sample;
        PlaybackState state;
        bool becomes_reference;
    };
    // Measured from position 10.0, a move of 0.02 in 0.2 s reads as paused and 0.05 as playing.
    // The threshold lies between them, and these rows do not fix it more closely.
    const Case cases[] = {
        {"0.1 s later", {7, 10.5, t0 + 100ms}, PlaybackState::unknown, false},
        {"0.2 s later, moved 0.02 s", {7, 10.02, t0 + 200ms}, PlaybackState::paused, true},
        {"0.2 s later, moved 0.05 s", {7, 10.05, t0 + 200ms}, PlaybackState::playing, true},
        {"moved backwards", {7, 2.0, t0 + 1s}, PlaybackState::playing, true},
        {"another track", {8, 10.5, t0 + 1s}, PlaybackState::unknown, true},
    };
    for (const auto& c : cases) {
        const auto verdict = judge_playing(reference, c.sample);
        EXPECT_EQ(verdict.state, c.state) << c.name;
        EXPECT_EQ(verdict.becomes_reference, c.becomes_reference) << c.name;
    }
    // With no reference there is nothing to compare, so the first sample just becomes the
    // reference for the next call.
    const auto first = judge_playing(std::nullopt, {7, 1.0, t0});
    EXPECT_EQ(first.state, PlaybackState::unknown);
    EXPECT_TRUE(first.becomes_reference);
}

// ASSERT macros need a function returning void, so a parse error is recorded with EXPECT and a
// default value is returned. The test is then marked as failed but keeps running.
json::Value parse(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.ok()) << text;
    return v.ok() ? std::move(v).value() : json::Value{};
}

// Entries that are not objects, or whose name is missing or not a string, are skipped. An empty
// string is still a name and keeps its place, which is why the joined text has two slashes in a
// row.
TEST(NetEaseArtists, TakesStringNamesOfObjectsInOrder) {
    const auto artists =
        parse(R"([{"name":"A"},{"name":3},"B",{"id":1},null,{"name":""},{"name":"C"}])");
    EXPECT_EQ(collect_artist_names(artists), (std::vector<std::string>{"A", "", "C"}));
    EXPECT_EQ(artists_text(artists), "A//C");
    EXPECT_EQ(artists_text(parse(R"([{"name":"周杰伦"}])")), "周杰伦");
    EXPECT_EQ(artists_text(parse("{}")), "");
}

// The entries ahead of the real match are near misses for 42. 18446744073709551658 is 2^64 + 42
// and would match if it wrapped, and 4.2e1 and 42.0 equal 42 in value but are not written as
// integers. The text id "+42" is the first match, so the later entry "second" is not used.
TEST(NetEasePlayingList, FindsTheFirstEntryWithTheTrackId) {
    const auto root = parse(R"({"list":[
        7,
        {"track":"not an object"},
        {"track":{"id":"-5","name":"minus"}},
        {"track":{"id":1.5,"name":"fraction"}},
        {"track":{"id":4.2e1,"name":"exponent"}},
        {"track":{"id":42.0,"name":"whole fraction"}},
        {"track":{"id":18446744073709551658,"name":"wraps to 42"}},
        {"track":{"id":"18446744073709551658","name":"wraps to 42 as text"}},
        {"track":{"id":-42,"name":"negative"}},
        {"track":{"id":"+42","name":"  夜曲 \u3000","artists":[{"name":"A"},{"name":"B"}],
                  "album":{"picUrl":"https://p1.music.126.net/x.jpg"}}},
        {"track":{"id":42,"name":"second"}},
        {"track":{"id":43,"name":"plain","artists":"nobody","album":{"picUrl":5}}},
        {"track":{"id":18446744073709551615,"name":"largest"}},
        {"track":{"id":"","name":"empty id"}}
    ]})");
    const auto found = find_playing_list_track(root, 42, PlaybackState::playing);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->track.title, "夜曲");
    EXPECT_EQ(found->track.artists, "A/B");
    EXPECT_EQ(found->track.track_id, 42u);
    EXPECT_EQ(found->track.playing, PlaybackState::playing);
    // The lookup leaves the cover unset and hands back the picture address beside the track.
    EXPECT_FALSE(found->track.cover);
    EXPECT_EQ(found->picture_url, "https://p1.music.126.net/x.jpg");

    // Artists or an album of the wrong type do not cost the track; those parts just come back
    // empty.
    const auto plain = find_playing_list_track(root, 43, PlaybackState::unknown);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->track.artists, "");
    EXPECT_EQ(plain->picture_url, std::nullopt);

    // The largest id has to survive exactly. Passing it through a double would round it up to
    // 2^64.
    EXPECT_TRUE(find_playing_list_track(root, std::numeric_limits<std::uint64_t>::max(),
                                        PlaybackState::unknown));
    // These ids would match if "-5" lost its sign, 1.5 were truncated or an empty id were read as
    // 0.
    EXPECT_FALSE(find_playing_list_track(root, 5, PlaybackState::unknown));
    EXPECT_FALSE(find_playing_list_track(root, 1, PlaybackState::unknown));
    EXPECT_FALSE(find_playing_list_track(root, 0, PlaybackState::unknown));
}

// Unlike artists and album, the title is required: missing, not a string or blank after trimming,
// it refuses the track. U+3000, the ideographic space, counts as blank.
TEST(NetEasePlayingList, RefusesDamagedDocumentsAndBlankTitles) {
    const char* no_track[] = {
        R"([{"track":{"id":1,"name":"x"}}])",
        R"({"list":{"track":{"id":1,"name":"x"}}})",
        R"({"other":[]})",
        R"({"list":[{"track":{"id":1}}]})",
        R"({"list":[{"track":{"id":1,"name":7}}]})",
        R"({"list":[{"track":{"id":1,"name":" \t\n\u3000"}}]})",
        // The first match decides even when a later one would do.
        R"({"list":[{"track":{"id":1,"name":""}},{"track":{"id":1,"name":"later"}}]})",
    };
    // All these texts are valid JSON, so parse succeeds and the refusal comes from the lookup
    // itself.
    for (const char* text : no_track) {
        EXPECT_FALSE(find_playing_list_track(parse(text), 1, PlaybackState::unknown)) << text;
    }
}

TEST(NetEasePlayingList, DeeplyNestedTextIsRefusedByTheParser) {
    // The file is outside input; nesting far past the parser's limit must fail, not overflow.
    const std::size_t depth = 1'000'000;
    // The brackets balance, so depth is the one reason to refuse this text.
    const std::string text = "{\"list\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    EXPECT_FALSE(json::parse(text).ok());
    std::string objects;
    // Objects are nested separately, 100,000 deep, because a limit kept for arrays alone would
    // miss them.
    for (std::size_t i = 0; i < depth / 10; ++i) {
        objects += "{\"a\":";
    }
    EXPECT_FALSE(json::parse(objects + "1" + std::string(depth / 10, '}')).ok());
    // Nesting of exactly kMaxDepth is still accepted, so the limit is inclusive.
    std::string at_limit = std::string(json::kMaxDepth, '[') + std::string(json::kMaxDepth, ']');
    EXPECT_TRUE(json::parse(at_limit).ok());
}

// A trailing backslash must not produce a doubled separator. "\Users" is refused as well, since
// without a drive it depends on the current one.
TEST(NetEasePlayingListPath, JoinsWithOneSeparatorAndNeedsAnAbsoluteFolder) {
    EXPECT_EQ(playing_list_path("C:\\Users\\a\\AppData\\Local"),
              "C:\\Users\\a\\AppData\\Local\\NetEase\\CloudMusic\\webdata\\file\\playingList");
    EXPECT_EQ(playing_list_path("C:\\Users\\a\\AppData\\Local\\"),
              "C:\\Users\\a\\AppData\\Local\\NetEase\\CloudMusic\\webdata\\file\\playingList");
    EXPECT_EQ(playing_list_path(""), std::nullopt);
    EXPECT_EQ(playing_list_path("AppData"), std::nullopt);
    EXPECT_EQ(playing_list_path("\\Users"), std::nullopt);
}

// The host is lowered but the path keeps its case, and the original query and fragment give way to
// the fixed size parameter. The suffix must match at a dot or be the whole host, so
// "evilmusic.126.net" fails although it ends in the same letters. An explicit port is refused,
// even 443.
TEST(NetEaseCoverUrl, OnlyHostsAtOrBelowTheSuffixWithShortPrintablePaths) {
    // The longest path accepted is a slash plus 4,096 characters; a query does not count towards
    // it. The query is dropped before the check for printable characters too, so a line feed after
    // "?" does no harm.
    const std::string long_path(4'096, 'a');
    struct Case {
        std::string url;
        // An empty host marks an address that must be refused; object_path is then not compared.
        std::optional<std::string> host;
        std::string object_path = {};
    };
    const Case cases[] = {
        {"https://p1.music.126.net/abc/109.jpg", "p1.music.126.net", "/abc/109.jpg?param=96y96"},
        {"http://p2.music.126.net/x.jpg?param=1#top", "p2.music.126.net", "/x.jpg?param=96y96"},
        {"https://P1.MUSIC.126.NET/X.jpg", "p1.music.126.net", "/X.jpg?param=96y96"},
        {"https://music.126.net/", "music.126.net", "/?param=96y96"},
        {"https://p1.music.126.net/" + long_path, "p1.music.126.net",
         "/" + long_path + "?param=96y96"},
        {"https://p1.music.126.net/" + long_path + "a", std::nullopt},
        {"https://p1.music.126.net/" + long_path + "?q", "p1.music.126.net",
         "/" + long_path + "?param=96y96"},
        {"https://evilmusic.126.net/x.jpg", std::nullopt},
        {"https://music.126.net.evil.com/x.jpg", std::nullopt},
        {"https://example.com/x.jpg", std::nullopt},
        {"https://p1.music.126.net:8443/x.jpg", std::nullopt},
        {"https://p1.music.126.net:443/x.jpg", std::nullopt},
        {"https://user@p1.music.126.net/x.jpg", std::nullopt},
        {"https://evil.com@p1.music.126.net/x.jpg", std::nullopt},
        {"https://[::1]/x.jpg", std::nullopt},
        {"https://p1.music.126.net", std::nullopt},
        {"https:///x.jpg", std::nullopt},
        {"HTTPS://p1.music.126.net/x.jpg", std::nullopt},
        {"ftp://p1.music.126.net/x.jpg", std::nullopt},
        {"//p1.music.126.net/x.jpg", std::nullopt},
        {"p1.music.126.net/x.jpg", std::nullopt},
        {"", std::nullopt},
        {"https://p1.music.126.net/a\nb.jpg", std::nullopt},
        {"https://p1.music.126.net/a\rb.jpg", std::nullopt},
        {std::string("https://p1.music.126.net/a\0b.jpg", 33), std::nullopt},
        {"https://p1.music.126.net/a\x7f.jpg", std::nullopt},
        {"https://p1.music.126.net/a\xc2\x85.jpg", std::nullopt},  // U+0085
        {"https://p1.music.126.net/a\xff.jpg", std::nullopt},      // not UTF-8
        {"https://p1.music.126.net/a\xc2\xa0.jpg", "p1.music.126.net",
         "/a\xc2\xa0.jpg?param=96y96"},  // U+00A0 is printable
        {"https://p1.music.126.net/ok.jpg?\n", "p1.music.126.net", "/ok.jpg?param=96y96"},
    };
    for (const auto& c : cases) {
        const auto request = check_cover_url(c.url, "music.126.net");
        // This has to be an ASSERT: it proves that c.host holds a value before it is dereferenced
        // below.
        ASSERT_EQ(request.has_value(), c.host.has_value()) << c.url;
        if (request) {
            EXPECT_EQ(request->host, *c.host) << c.url;
            EXPECT_EQ(request->object_path, c.object_path) << c.url;
        }
    }
    // The suffix is compared without regard to case. An empty suffix matches no host, where a
    // plain ends-with test would match them all.
    EXPECT_TRUE(check_cover_url("https://img.example.org/x", "Example.ORG"));
    EXPECT_FALSE(check_cover_url("https://img.example.org/x", ""));
}

TEST(NetEaseIpcPayload, TheJsonMustStayBelowTheMappingSize) {
    // The wrapper's size is measured from an empty payload, so the test needs no fixed number for
    // it. "fits" then makes a message of exactly 65,535 bytes, and the closing zero byte fills the
    // 65,536.
    const std::size_t overhead = netease_ipc_message("").size();
    const std::string fits(65'535 - overhead, 'a');
    const auto payload = netease_ipc_payload(fits);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->size(), 65'536u);
    EXPECT_EQ(payload->back(), '\0');
    EXPECT_EQ(payload->substr(0, payload->size() - 1), netease_ipc_message(fits));
    EXPECT_FALSE(netease_ipc_payload(fits + "a"));
    // Escaping counts: each quote becomes two bytes.
    EXPECT_FALSE(netease_ipc_payload(std::string(fits.size() / 2 + 1, '"')));
}

// The ticks are consecutive and wrap past 0xFFFFFFFF to 0. In the name the tick is written as an
// unsigned decimal, so the largest value is not printed as -1.
TEST(NetEaseMappingNames, FourTicksWrappingAt32Bits) {
    EXPECT_EQ(netease_mapping_ticks(10), (std::array<std::uint32_t, 4>{10, 11, 12, 13}));
    EXPECT_EQ(netease_mapping_ticks(0xFFFF'FFFEu),
              (std::array<std::uint32_t, 4>{0xFFFF'FFFEu, 0xFFFF'FFFFu, 0, 1}));
    EXPECT_EQ(netease_mapping_name(4321, 4294967295u), "orpheus_ipc_4321_4294967295");
    EXPECT_EQ(netease_mapping_name(0, 0), "orpheus_ipc_0_0");
}

// Each byte must give two digits, so 0x01 becomes "01"; without the leading zero the text would be
// shorter than 64. The last four characters cover bytes 30 and 31, hence "00f0".
TEST(NetEaseDigest, WritesLowerCaseHex) {
    Sha256Digest digest{};
    digest[0] = 0xAB;
    digest[1] = 0x01;
    digest[31] = 0xF0;
    const std::string hex = sha256_hex(digest);
    EXPECT_EQ(hex.size(), 64u);
    EXPECT_EQ(hex.substr(0, 4), "ab01");
    EXPECT_EQ(hex.substr(60), "00f0");
    // The known SHA-256 of "abc" checks hashing and hex output together.
    const auto real = sha256("abc");
    ASSERT_TRUE(real.ok());
    EXPECT_EQ(sha256_hex(*real),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The module must lie directly in the executable's folder: the copies elsewhere and in "sub" are
// passed over. Folder and file name are compared without regard to case, so "CloudMusic.DLL" at
// 0x12000000 wins over the later lower-case entry.
TEST(NetEaseClientModule, TakesTheFirstCloudmusicDllFromTheExecutablesFolder) {
    const std::vector<LoadedModule> modules = {
        {"C:\\Program Files\\NetEase\\CloudMusic\\cloudmusic.exe", 0x400000, 0x1000},
        {"C:\\Elsewhere\\cloudmusic.dll", 0x10000000, 0x1000},
        {"C:\\Program Files\\NetEase\\CloudMusic\\sub\\cloudmusic.dll", 0x11000000, 0x1000},
        {"C:\\Program Files\\NetEase\\CloudMusic\\CloudMusic.DLL", 0x12000000, 0x2000},
        {"C:\\Program Files\\NetEase\\CloudMusic\\cloudmusic.dll", 0x13000000, 0x3000},
    };
    const LoadedModule* chosen =
        choose_client_module(modules, "c:\\program files\\netease\\cloudmusic\\cloudmusic.exe");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->base, 0x12000000u);
    EXPECT_EQ(choose_client_module(modules, "D:\\cloudmusic.exe"), nullptr);
    // A bare file name has no folder to compare with, so nothing is chosen.
    EXPECT_EQ(choose_client_module(modules, "cloudmusic.exe"), nullptr);
    EXPECT_EQ(choose_client_module({}, "C:\\x\\cloudmusic.exe"), nullptr);
}

}  // namespace
}  // namespace vellora::media_control
