#include "lighting/https_reply.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/deflate_bytes.hpp"

namespace vellora::lighting {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// 2024-05-01 12:00:00 UTC.
const CookieJar::TimePoint kNow{seconds(1714564800)};

HttpsRequest get(std::string host, std::string path, bool headers = true, bool decode = true) {
    HttpsRequest r;
    r.method = "GET";
    r.host = std::move(host);
    r.path = std::move(path);
    r.read_headers = headers;
    r.decompress = decode;
    return r;
}

SecretBuffer bytes(std::string_view text) {
    return SecretBuffer(text);
}

TEST(HttpsReply, ReadsStatusLocationAndCookiesFromTheHeaderBlock) {
    const std::string block =
        "HTTP/1.1 302 Found\r\n"
        "Content-Type: text/html\r\n"
        "location:  /next?a=1 \r\n"
        "Set-Cookie: a=1; Path=/\r\n"
        "Location: /ignored\r\n"
        "SET-COOKIE: b=2\n"
        "Set-Cookie: \r\n"
        "\r\n";
    CookieJar jar;
    auto reply =
        finish_https_reply(get("a.example.com", "/start"), 302, block, bytes("moved"), &jar, kNow);
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply->status, 302u);
    ASSERT_TRUE(reply->location.has_value());
    EXPECT_EQ(reply->location->view(), "/next?a=1");  // the first one, spaces trimmed
    ASSERT_EQ(reply->cookies.size(), 2u);
    EXPECT_EQ(reply->cookies[0].view(), "a=1; Path=/");
    EXPECT_EQ(reply->cookies[1].view(), "b=2");
    EXPECT_EQ(reply->body.view(), "moved");  // a redirect is handed back, never followed
    EXPECT_EQ(jar.size(), 2u);

    // A request that did not ask for headers gets none, but its session still keeps the cookies.
    CookieJar quiet;
    auto bare =
        finish_https_reply(get("a.example.com", "/", false), 200, block, bytes(""), &quiet, kNow);
    ASSERT_TRUE(bare.ok());
    EXPECT_FALSE(bare->location.has_value());
    EXPECT_TRUE(bare->cookies.empty());
    EXPECT_EQ(quiet.size(), 2u);

    // A status line that is not the first line is no status line; an empty block is no headers.
    auto empty = finish_https_reply(get("a.example.com", "/"), 204, "", bytes(""), nullptr, kNow);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->status, 204u);
    EXPECT_FALSE(empty->location.has_value());
}

TEST(HttpsReply, KeepsAtMostSixtyFourSetCookieHeaders) {
    std::string block = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 70; ++i) {
        block += "Set-Cookie: c" + std::to_string(i) + "=v\r\n";
    }
    CookieJar jar;
    auto reply = finish_https_reply(get("h.example.com", "/"), 200, block, bytes(""), &jar, kNow);
    ASSERT_TRUE(reply.ok());
    ASSERT_EQ(reply->cookies.size(), kMaxSetCookies);
    EXPECT_EQ(reply->cookies.back().view(), "c63=v");
    EXPECT_EQ(jar.size(), kMaxSetCookies);
}

TEST(HttpsReply, BodyCapAndDecoding) {
    const std::string text = std::string(3000, 'x') + "{\"code\":0}";
    const std::string big(kMaxHttpBody + 1, 'z');
    struct Case {
        const char* what;
        std::string encoding;  // the Content-Encoding header, none when empty
        std::string body;
        bool decode;
        bool ok;
        std::string expected;
    } cases[] = {
        {"plain", "", text, true, true, text},
        {"gzip", "gzip", testing::compress_with(31, text), true, true, text},
        {"x-gzip", "x-gzip", testing::compress_with(31, text), true, true, text},
        {"deflate as zlib", "Deflate", testing::compress_with(15, text), true, true, text},
        {"deflate as raw data", "deflate", testing::compress_with(-15, text), true, true, text},
        {"not asked to decode", "gzip", testing::compress_with(31, "abc"), false, true,
         testing::compress_with(31, "abc")},
        {"unknown encoding passes", "br", "raw-bytes", true, true, "raw-bytes"},
        {"corrupt gzip", "gzip", "\x1f\x8b\x08\x00garbage", true, false, ""},
        {"truncated gzip", "gzip", testing::compress_with(31, text).substr(0, 20), true, false, ""},
        {"body of exactly the cap", "", std::string(kMaxHttpBody, 'y'), true, true,
         std::string(kMaxHttpBody, 'y')},
        {"body one byte above the cap", "", big, true, false, ""},
        {"decodes to one byte above the cap", "gzip", testing::compress_with(31, big), true, false,
         ""},
        {"decodes to exactly the cap", "gzip",
         testing::compress_with(31, std::string(kMaxHttpBody, 'y')), true, true,
         std::string(kMaxHttpBody, 'y')},
    };
    for (const auto& c : cases) {
        std::string block = "HTTP/1.1 200 OK\r\n";
        if (!c.encoding.empty()) {
            block += "Content-Encoding: " + c.encoding + "\r\n";
        }
        auto reply = finish_https_reply(get("h.example.com", "/", true, c.decode), 200, block,
                                        SecretBuffer(c.body), nullptr, kNow);
        ASSERT_EQ(reply.ok(), c.ok) << c.what;
        if (c.ok) {
            EXPECT_TRUE(reply->body.view() == c.expected) << c.what;
        }
    }
}

TEST(HttpsReply, BodyCollectorRefusesMoreThanTheCap) {
    HttpBodyCollector collector;
    const std::vector<std::uint8_t> piece(4096, 0x41);
    for (std::size_t read = 0; read < kMaxHttpBody; read += piece.size()) {
        ASSERT_TRUE(collector.add(piece).ok()) << read;
    }
    const std::uint8_t one = 0x42;
    EXPECT_FALSE(collector.add(ByteView(&one, 1)).ok());

    HttpBodyCollector small;
    ASSERT_TRUE(small.add(as_bytes("abc")).ok());
    ASSERT_TRUE(small.add(ByteView()).ok());
    ASSERT_TRUE(small.add(as_bytes("def")).ok());
    EXPECT_EQ(small.take().view(), "abcdef");
}

std::string header_for(const CookieJar& jar, std::string_view host, std::string_view path,
                       CookieJar::TimePoint at = kNow) {
    return std::string(jar.cookie_header(host, path, at).view());
}

TEST(HttpsCookieJar, MatchesDomainsAndPaths) {
    CookieJar jar;
    jar.take("www.Account.example.com", "/pass/login?x=/y", "host=1", kNow);
    jar.take("www.account.example.com", "/pass/login", "wide=2; Domain=.EXAMPLE.com; Path=/", kNow);
    jar.take("www.account.example.com", "/", "deep=3; Path=/pass/deep; Domain=account.example.com",
             kNow);
    jar.take("www.account.example.com", "/", "foreign=4; Domain=other.com", kNow);
    jar.take("www.account.example.com", "/", "sibling=5; Domain=mail.example.com", kNow);
    jar.take("www.account.example.com", "/", "no-pair", kNow);
    jar.take("www.account.example.com", "/", "=nameless", kNow);
    EXPECT_EQ(jar.size(), 3u);

    struct Case {
        const char* host;
        const char* path;
        const char* expected;
    } cases[] = {
        // "host" was set by /pass/login, so it belongs to /pass and below, on its host only.
        {"www.account.example.com", "/pass/login", "host=1; wide=2"},
        {"WWW.account.example.com", "/pass", "host=1; wide=2"},
        {"www.account.example.com", "/passage", "wide=2"},
        {"www.account.example.com", "/", "wide=2"},
        {"lp.account.example.com", "/pass/x", "wide=2"},
        {"example.com", "/", "wide=2"},
        {"badexample.com", "/", ""},
        {"example.com.evil.net", "/", ""},
        // Longer paths first.
        {"account.example.com", "/pass/deep/more?q=1", "deep=3; wide=2"},
        {"lp.account.example.com", "/pass/deeper", "wide=2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(header_for(jar, c.host, c.path), c.expected) << c.host << c.path;
    }
}

TEST(HttpsCookieJar, ReplacesAndExpires) {
    CookieJar jar;
    jar.take("a.example.com", "/", "t=old", kNow);
    jar.take("a.example.com", "/", "t=new", kNow);
    EXPECT_EQ(header_for(jar, "a.example.com", "/"), "t=new");
    jar.take("a.example.com", "/", "t=gone; Max-Age=0", kNow);
    EXPECT_EQ(header_for(jar, "a.example.com", "/"), "");

    struct Case {
        const char* set_cookie;
        bool kept_now;
        bool kept_in_two_hours;
    } cases[] = {
        {"c=1", true, true},
        {"c=1; Max-Age=3600", true, false},
        {"c=1; Max-Age=-5", false, false},
        {"c=1; Max-Age=99999999999999999999999", true, true},
        {"c=1; Max-Age=soon", true, true},
        {"c=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT", false, false},
        {"c=1; expires=Wed, 01-May-24 13:00:00 GMT", true, false},
        {"c=1; Expires=Fri, 31 Dec 2100 23:59:59 GMT", true, true},
        {"c=1; Expires=Fri, 31 Dec 2100 23:59:59 GMT; Max-Age=0", false, false},
        {"c=1; Expires=not a date", true, true},
    };
    for (const auto& c : cases) {
        CookieJar j;
        j.take("a.example.com", "/", c.set_cookie, kNow);
        EXPECT_EQ(header_for(j, "a.example.com", "/") == "c=1", c.kept_now) << c.set_cookie;
        EXPECT_EQ(header_for(j, "a.example.com", "/", kNow + hours(2)) == "c=1",
                  c.kept_in_two_hours)
            << c.set_cookie;
    }

    // An expired cookie removes the stored one even when it comes through an Expires date.
    jar.take("a.example.com", "/", "s=1", kNow);
    jar.take("a.example.com", "/", "s=; Expires=Thu, 01 Jan 1970 00:00:00 GMT", kNow);
    EXPECT_EQ(jar.size(), 0u);
}

TEST(HttpsCookieJar, HoldsABoundedNumberOfCookies) {
    CookieJar jar;
    for (std::size_t i = 0; i < kMaxSessionCookies + 10; ++i) {
        jar.take("a.example.com", "/", "c" + std::to_string(i) + "=v", kNow);
    }
    EXPECT_EQ(jar.size(), kMaxSessionCookies);
    jar.take("a.example.com", "/", "c0=changed", kNow);  // replacing still works when full
    EXPECT_NE(header_for(jar, "a.example.com", "/").find("c0=changed"), std::string::npos);
}

std::vector<std::pair<std::string, std::string>> listed(const std::vector<HttpHeader>& headers) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& h : headers) {
        out.emplace_back(h.name, std::string(h.value.view()));
    }
    return out;
}

TEST(HttpsWireHeaders, AddTheSessionCookiesAndTheAcceptedEncodings) {
    using Headers = std::vector<std::pair<std::string, std::string>>;
    CookieJar jar;
    jar.take("a.example.com", "/", "s=1", kNow);
    jar.take("a.example.com", "/", "deviceId=stored", kNow);

    HttpsRequest plain = get("a.example.com", "/x", true, false);
    plain.headers.push_back({"X-Test", bytes("1")});
    EXPECT_EQ(listed(wire_headers(plain, &jar, kNow)),
              (Headers{{"X-Test", "1"}, {"Cookie", "s=1; deviceId=stored"}}));
    EXPECT_EQ(listed(wire_headers(plain, nullptr, kNow)), (Headers{{"X-Test", "1"}}));

    // The request's own pairs stay first and unchanged; stored ones add only new names.
    HttpsRequest own = get("a.example.com", "/x");
    own.headers.push_back({"Cookie", bytes("uLocale=zh_CN;deviceId=mine")});
    EXPECT_EQ(listed(wire_headers(own, &jar, kNow)),
              (Headers{{"Cookie", "uLocale=zh_CN;deviceId=mine; s=1"},
                       {"Accept-Encoding", "gzip, deflate"}}));

    // Nothing stored for the host: the request goes out as it was built.
    HttpsRequest elsewhere = get("b.example.com", "/x");
    elsewhere.headers.push_back({"Cookie", bytes("uLocale=zh_CN")});
    EXPECT_EQ(listed(wire_headers(elsewhere, &jar, kNow)),
              (Headers{{"Cookie", "uLocale=zh_CN"}, {"Accept-Encoding", "gzip, deflate"}}));
}

}  // namespace
}  // namespace vellora::lighting
