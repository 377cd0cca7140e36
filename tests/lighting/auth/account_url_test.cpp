#include "lighting/auth/account_url.hpp"

#include <gtest/gtest.h>

namespace vellora::lighting {
namespace {

TEST(CheckAccountUrl, AcceptsOnlyTheVendorsHostsOverHttps) {
    struct Case {
        std::string url;
        bool ok;
        std::string host, path;
    } cases[] = {
        {"https://account.xiaomi.com/pass/x?a=1", true, "account.xiaomi.com", "/pass/x?a=1"},
        {"https://Account.XiaoMi.COM/p", true, "Account.XiaoMi.COM", "/p"},  // passed on unchanged
        {"https://lp.account.xiaomi.com/", true, "lp.account.xiaomi.com", "/"},
        {"https://sts.api.io.mi.com/sts?d=1", true, "sts.api.io.mi.com", "/sts?d=1"},
        {"https://xiaomi.com/p", false, "", ""},  // the bare domain
        {"https://mi.com/p", false, "", ""},
        {"https://evilxiaomi.com/p", false, "", ""},
        {"https://account.xiaomi.com.evil.net/p", false, "", ""},
        {"https://account.xiaomi.com:8443/p", false, "", ""},  // a port
        {"https://user@account.xiaomi.com/p", false, "", ""},
        {"https://evil.net@account.xiaomi.com/p", false, "", ""},
        {"https://account.xiaomi.com", false, "", ""},  // no path
        {"https://account.xiaomi.com?x=/p", false, "", ""},
        {"https://account.xiaomi.com\\@evil.net/p", false, "", ""},
        {"https://account.xiaomi.com/p\\q", false, "", ""},
        {"http://account.xiaomi.com/p", false, "", ""},
        {"HTTPS://account.xiaomi.com/p", false, "", ""},
        {"//account.xiaomi.com/p", false, "", ""},
        {"https://account.xiaomi.com/p\r\nX: y", false, "", ""},
        {"https://account.xiaomi.com/p\x7f", false, "", ""},
        {"https://account.xiaomi.com/p\xc2\x85", false, "", ""},  // U+0085
        {"https://account.xiaomi.com/p\xc2\xa0", true, "account.xiaomi.com", "/p\xc2\xa0"},
        {"https://ac\xc3\xa7ount.xiaomi.com/p", false, "", ""},
        {"https:/", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        auto r = check_account_url(c.url);
        ASSERT_EQ(r.ok(), c.ok) << c.url;
        if (c.ok) {
            EXPECT_EQ(r->host.view(), c.host);
            EXPECT_EQ(r->path.view(), c.path);
        } else {
            EXPECT_EQ(r.error().message(), kLoginUnavailableText);
        }
    }
}

TEST(ResolveLoginLocation, RelativeStaysAbsoluteIsChecked) {
    struct Case {
        std::string location;
        bool ok;
        std::string host, path;
    } cases[] = {
        {"/next?a=b", true, "a.xiaomi.com", "/next?a=b"},
        {"/", true, "a.xiaomi.com", "/"},
        {"https://b.mi.com/x", true, "b.mi.com", "/x"},
        {"//b.mi.com/x", false, "", ""},
        {"/a\\b", false, "", ""},
        {"/a\tb", false, "", ""},
        {"/a\xc2\x9f", false, "", ""},
        {"next", false, "", ""},
        {"https://evil.example/x", false, "", ""},
    };
    for (const auto& c : cases) {
        auto r = resolve_login_location("a.xiaomi.com", c.location);
        ASSERT_EQ(r.ok(), c.ok) << c.location;
        if (c.ok) {
            EXPECT_EQ(r->host.view(), c.host);
            EXPECT_EQ(r->path.view(), c.path);
        }
    }
}

TEST(CaptureLoginCookie, KeepsOnlyTheSessionCookies) {
    json::Value map = json::Value::object();
    map.set("serviceToken", json::Value::string("earlier"));
    map.set("userId", json::Value::number_u64(5));
    for (std::string_view cookie : {
             "serviceToken=; path=/",       // empty: the earlier value stays
             "ServiceToken=upper",          // another name
             "passToken=a=b=c; domain=.x",  // everything after the first "="
             "cUserId=cu",                  // no attributes at all
             "userId=42; HttpOnly",         // replaces the number with text
             "nonce=1",                     // not a session cookie
             "serviceToken",                // no "=" at all
             " passToken=spaced",           // the name must match exactly
         }) {
        capture_login_cookie(map, cookie);
    }
    EXPECT_EQ(json::to_compact(map, json::KeyOrder::Sorted),
              "{\"cUserId\":\"cu\",\"passToken\":\"a=b=c\",\"serviceToken\":\"earlier\",\"userId\":"
              "\"42\"}");
}

TEST(ServiceLoginCookie, WritesKnownKeysInOrder) {
    auto map = json::parse(
        "{\"cUserId\":\"c\",\"userId\":123,\"passToken\":\"p\",\"pass_o\":\"\",\"deviceId\":\"d\","
        "\"ua\":\"x\"}");
    ASSERT_TRUE(map.ok());
    auto h = service_login_cookie(*map);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(h->view(), "uLocale=zh_CN;deviceId=d;passToken=p;userId=123;cUserId=c");

    for (const char* user_id : {"-5", "1.5", "true", "null", "[1]", "{}", "1e3"}) {
        auto m = json::parse(std::string("{\"userId\":") + user_id + "}");
        ASSERT_TRUE(m.ok());
        auto header = service_login_cookie(*m);
        ASSERT_TRUE(header.ok()) << user_id;
        EXPECT_EQ(header->view(), "uLocale=zh_CN") << user_id;
    }
    for (const char* token : {"a;b", "a\\nb", "a\\rb", "a\\u0000b"}) {
        auto m = json::parse(std::string("{\"passToken\":\"") + token + "\"}");
        ASSERT_TRUE(m.ok());
        EXPECT_FALSE(service_login_cookie(*m).ok()) << token;
    }
}

TEST(ParseAccountReply, StripsThePrefixOnly) {
    auto reply = [](std::uint32_t status, std::string body) {
        HttpsReply r;
        r.status = status;
        r.body = SecretBuffer(body);
        return r;
    };
    auto ok = parse_account_reply(reply(200, "&&&START&&&{\"code\":0}"));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->find("code")->as_i64(), 0);
    EXPECT_TRUE(parse_account_reply(reply(200, "[1]")).ok());
    EXPECT_FALSE(parse_account_reply(reply(200, "&&&START&&&")).ok());
    EXPECT_FALSE(parse_account_reply(reply(200, "&&&START&&")).ok());
    EXPECT_FALSE(parse_account_reply(reply(200, "{} x")).ok());
    EXPECT_FALSE(parse_account_reply(reply(302, "{}")).ok());
}

TEST(AccountReplyFields, TextsAndCodes) {
    auto v = json::parse("{\"s\":\"t\",\"n\":1,\"code\":-3,\"big\":99999999999999999999}");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(json_string_field(*v, "s"), "t");
    EXPECT_EQ(json_string_field(*v, "n"), "");
    EXPECT_EQ(json_string_field(*v, "missing"), "");
    EXPECT_EQ(json_string_field(json::Value::array(), "s"), "");
    EXPECT_EQ(account_reply_code(*v), -3);
    EXPECT_EQ(account_reply_code(json::Value::object()), std::nullopt);
    auto big = json::parse("{\"code\":99999999999999999999}");
    EXPECT_EQ(account_reply_code(*big), std::nullopt);
}

}  // namespace
}  // namespace vellora::lighting
