#include "lighting/cloud/cloud_post.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include "base/base64.hpp"
#include "lighting/cloud/rc4.hpp"
#include "lighting/storage.hpp"
#include "lighting_fakes.hpp"
#include "testing/deflate_bytes.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

constexpr std::string_view kAccount =
    R"({"cUserId":"cu-1","deviceId":"dev9","nonce":1,"passToken":"pt","serviceToken":"tok/en+=",)"
    R"("ssecurity":"AAECAwQFBgcICQoLDA0ODw==","ua":"Agent/1.0","userId":42})";
constexpr std::string_view kSignedNonceHex =
    "3af4d877e90f1db435c9d49093e05fccf4486fa1c545585b6e8a2e3d53e036ba";

std::vector<std::uint8_t> signed_key() {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < kSignedNonceHex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(
            std::stoi(std::string(kSignedNonceHex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

std::string gzip_bytes(std::string_view text) {
    return vellora::testing::compress_with(31, text, Z_BEST_SPEED);
}

// What the cloud sends back: Base64 of RC4 with the request's signed nonce.
std::string sealed_reply(std::string_view bytes) {
    const auto key = signed_key();
    const SecretBuffer encrypted = rc4_apply(ByteView(key), as_bytes(bytes));
    return base64_encode(ByteView(encrypted.data(), encrypted.size()));
}

class LightingCloudPost : public ::testing::Test {
  protected:
    LightingCloudPost() { store_account(kAccount); }

    void store_account(std::string_view text) {
        ASSERT_TRUE(protect_and_write(fake.protector, dir.path() / "account.dat", text).ok());
    }

    Result<json::Value> post(std::string_view body_of_reply, std::uint32_t status = 200) {
        const std::string reply(body_of_reply);
        fake.https.handler = [reply, status](const HttpsRequest&) {
            return testing::text_reply(status, reply);
        };
        return cloud_post(fake.seams, dir.path(), "/miotspec/prop/get", params);
    }

    static std::string error_of(const Result<json::Value>& r) {
        return r.ok() ? "(ok)" : r.error().message();
    }

    vellora::testing::TempDir dir;
    testing::FakePlatform fake;
    json::Value params = *json::parse(R"({"params":[{"siid":2,"did":"123","piid":1}]})");
};

constexpr const char* kExpired = "米家登录已过期，请重新扫码连接。";
constexpr const char* kUnreachable = "无法读取米家灯具，请确认灯具在线。";

// The body, path, host and headers checked against a request built with Python for the same
// login, nonce and parameters.
TEST_F(LightingCloudPost, RequestMatchesAnIndependentlySignedOne) {
    ASSERT_TRUE(post(R"({"code":0,"result":[]})").ok());
    ASSERT_EQ(fake.https.requests.size(), 1u);
    const HttpsRequest& r = fake.https.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.host, "api.io.mi.com");
    EXPECT_EQ(r.port, 443);
    EXPECT_EQ(r.path, "/app/miotspec/prop/get");
    EXPECT_EQ(r.user_agent.view(), "Agent/1.0");
    EXPECT_FALSE(r.read_headers);
    EXPECT_EQ(r.timeouts.resolve_ms, 3000);
    EXPECT_EQ(r.timeouts.connect_ms, 3500);
    EXPECT_EQ(r.timeouts.send_ms, 3500);
    EXPECT_EQ(r.timeouts.receive_ms, 4500);
    EXPECT_EQ(r.body.view(),
              "data=JER3Xuinjf1BSZcO6ry2Lzi6IXAsy1s9FHrrzywl6Qdx296epjL7K5hcXWs%3D"
              "&rc4_hash__=NxEyarX2lus1S5wD56yvCn3HaQxJyz5nZWfHmw%3D%3D"
              "&signature=dRNY91Kt5gUZEypxiYsZjGelbFo%3D"
              "&ssecurity=AAECAwQFBgcICQoLDA0ODw%3D%3D"
              "&_nonce=AQIDBAUGBwgBuoFA");
    ASSERT_EQ(r.headers.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Cookie",
         "cUserId=cu-1;yetAnotherServiceToken=tok/en+=;serviceToken=tok/en+=;timezone_id=Asia/"
         "Shanghai;"
         "timezone=GMT+08:00;is_daylight=0;dst_offset=0;channel=MI_APP_STORE;countryCode=CN;"
         "PassportDeviceId=dev9;locale=zh_CN"},
        {"miot-accept-encoding", "GZIP"},
        {"miot-encrypt-algorithm", "ENCRYPT-RC4"},
        {"x-xiaomi-protocal-flag-cli", "PROTOCAL-HTTP2"},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(r.headers[i].name, expected[i].first);
        EXPECT_EQ(r.headers[i].value.view(), expected[i].second);
    }
}

TEST_F(LightingCloudPost, RepliesArePlainEncryptedOrCompressed) {
    const std::string reply =
        R"({"code":0,"message":"ok","result":[{"did":"123","siid":2,"piid":1,"code":0,"value":true}]})";
    const std::string expected = R"([{"did":"123","siid":2,"piid":1,"code":0,"value":true}])";

    auto plain = post(R"({"code":0,"result":[]})");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(json::to_compact(*plain), "[]");

    // Values from Python: RC4 (drop 1024) of the reply and of its gzip form.
    auto encrypted = post(
        "JERkUP6jwrRTX+4YrausKn3lIXs8lxIzGijwwztyv0J/w/"
        "aM7TKwdYgbIieWSJxGDVswCRbS+VQhvNTgJjqCumdIlNi3onJLIb86S6aEk0VFYO/"
        "lC+BZ+rXA");
    ASSERT_TRUE(encrypted.ok()) << error_of(encrypted);
    EXPECT_EQ(json::to_compact(*encrypted), expected);

    auto gzipped = post(
        " \r\nQO0PP5rG4I5hcGcjghaQAk8yMZFPMjQ8GETOofqSIYXIjTl9nd2SYuC1rLQP7uxYfKj75jQ2g4fv0rROBxkJg"
        "JpUYvrAloHxSIVy/"
        "MRwWebmlNeRbmlM4bK9FD8=\t\n");
    ASSERT_TRUE(gzipped.ok()) << error_of(gzipped);
    EXPECT_EQ(json::to_compact(*gzipped), expected);

    EXPECT_EQ(error_of(post("!!not base64!!")), kUnreachable);
    EXPECT_EQ(error_of(post(sealed_reply("not json"))), kUnreachable);
    // A damaged gzip stream, and one that inflates beyond 1 MiB.
    std::string broken = gzip_bytes(reply);
    broken[broken.size() / 2] ^= 0x55;
    broken[broken.size() - 5] ^= 0x55;
    EXPECT_EQ(error_of(post(sealed_reply(broken))), kUnreachable);
    const std::string huge = R"({"code":0,"result":")" + std::string(1048576, 'a') + R"("})";
    EXPECT_EQ(error_of(post(sealed_reply(gzip_bytes(huge)))), kUnreachable);
    // 0x1F without 0x8B is not taken for gzip.
    EXPECT_EQ(error_of(post(sealed_reply("\x1F{}"))), kUnreachable);
}

TEST_F(LightingCloudPost, CodesAndStatusesMapToTheTwoTexts) {
    struct Case {
        std::string body;
        std::uint32_t status;
        const char* outcome;
    };
    const std::vector<Case> cases = {
        {R"({"code":-10001,"result":1})", 200, kExpired},
        {R"({"code":-10000})", 200, kExpired},
        {R"({"code":401})", 200, kExpired},
        {R"({"code":-3})", 200, kExpired},
        {R"({"code":-10002,"result":1})", 200, kUnreachable},
        {R"({"code":1.0,"result":7})", 200, "(ok)"},
        {R"({"code":"-3","result":7})", 200, "(ok)"},
        {R"({"code":99999999999999999999,"result":7})", 200, "(ok)"},
        {R"({"result":7})", 200, "(ok)"},
        {R"({"code":0})", 200, kUnreachable},
        {"[1]", 200, kUnreachable},
        {R"({"code":0,"result":7})", 401, kExpired},
        {R"({"code":0,"result":7})", 403, kExpired},
        {R"({"code":0,"result":7})", 302, kUnreachable},
        {R"({"code":0,"result":7})", 500, kUnreachable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(post(c.body, c.status)), c.outcome) << c.body << " " << c.status;
    }
    fake.https.handler = [](const HttpsRequest&) -> Result<HttpsReply> {
        return Error(kEFail, "timed out");
    };
    EXPECT_EQ(error_of(cloud_post(fake.seams, dir.path(), "/miotspec/prop/get", params)),
              kUnreachable);
}

TEST_F(LightingCloudPost, UnusableLoginsAreExpiredAndSendNothing) {
    const std::vector<std::string> accounts = {
        R"({"cUserId":"c","deviceId":"d","serviceToken":"t","ua":"a"})",
        R"({"cUserId":"c","deviceId":"d","serviceToken":"t","ssecurity":"not base64!","ua":"a"})",
        R"({"cUserId":"c","deviceId":"d","serviceToken":"t","ssecurity":"AAEC","ua":"a\nInjected: 1"})",
        R"({"cUserId":"c\r","deviceId":"d","serviceToken":"t","ssecurity":"AAEC","ua":"a"})",
        R"({"cUserId":"c","deviceId":"d","serviceToken":"t\u0000","ssecurity":"AAEC","ua":"a"})",
        "not json",
    };
    for (const auto& account : accounts) {
        store_account(account);
        EXPECT_EQ(error_of(post(R"({"code":0,"result":1})")), kExpired) << account;
    }
    std::filesystem::remove(dir.path() / "account.dat");
    EXPECT_EQ(error_of(post(R"({"code":0,"result":1})")), kExpired);
    EXPECT_TRUE(fake.https.requests.empty());

    store_account(kAccount);
    fake.random.fail = true;
    EXPECT_EQ(error_of(post(R"({"code":0,"result":1})")), kUnreachable);
    EXPECT_TRUE(fake.https.requests.empty());
}

TEST_F(LightingCloudPost, CloudCallRefreshesOnceAndRetriesOnce) {
    int refreshes = 0;
    bool refresh_ok = true;
    fake.seams.refresh_login = [&](const std::filesystem::path& folder) -> Result<void> {
        EXPECT_EQ(folder, dir.path());
        ++refreshes;
        if (!refresh_ok) {
            return Error::message_only("米家登录暂不可用，请重新获取二维码。");
        }
        return {};
    };
    std::vector<std::string> replies;
    fake.https.handler = [&](const HttpsRequest&) {
        const std::string body = replies.front();
        replies.erase(replies.begin());
        return testing::text_reply(200, body);
    };
    auto call = [&] { return cloud_call(fake.seams, dir.path(), "/miotspec/prop/get", params); };

    replies = {R"({"code":-10001})", R"({"code":0,"result":"second"})"};
    auto ok = call();
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(*ok->as_string(), "second");
    EXPECT_EQ(refreshes, 1);

    replies = {R"({"code":-10001})", R"({"code":-10001})"};
    EXPECT_EQ(error_of(call()), kExpired);
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(replies.empty());

    refresh_ok = false;
    replies = {R"({"code":-10001})"};
    EXPECT_EQ(error_of(call()), kExpired);  // the refresh's own text is dropped
    EXPECT_EQ(refreshes, 3);

    replies = {R"({"code":-10002})"};
    EXPECT_EQ(error_of(call()), kUnreachable);
    EXPECT_EQ(refreshes, 3);
}

TEST(LightingHttps, FramingCheckRefusesLineBreaksAnywhere) {
    HttpsRequest r;
    r.method = "POST";
    r.host = "api.io.mi.com";
    r.path = "/app/x";
    r.user_agent = SecretBuffer(std::string_view("ua"));
    r.headers.push_back({"Cookie", SecretBuffer(std::string_view("a=b"))});
    EXPECT_TRUE(check_request_framing(r).ok());

    HttpsRequest bad_value = r;
    bad_value.headers[0].value = SecretBuffer(std::string_view("a=b\r\nX: y"));
    EXPECT_FALSE(check_request_framing(bad_value).ok());
    HttpsRequest bad_agent = r;
    bad_agent.user_agent = SecretBuffer(std::string_view("ua\0x", 4));
    EXPECT_FALSE(check_request_framing(bad_agent).ok());
    HttpsRequest bad_host = r;
    bad_host.host = "evil.com/x";
    EXPECT_FALSE(check_request_framing(bad_host).ok());
    HttpsRequest bad_path = r;
    bad_path.path = "/a b";
    EXPECT_FALSE(check_request_framing(bad_path).ok());
    HttpsRequest bad_name = r;
    bad_name.headers[0].name = "Cookie:";
    EXPECT_FALSE(check_request_framing(bad_name).ok());
}

}  // namespace
}  // namespace vellora::lighting
