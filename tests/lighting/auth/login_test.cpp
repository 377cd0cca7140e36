#include "lighting/auth/login.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lighting/auth/fake_account_service.hpp"
#include "lighting/cloud/cloud_post.hpp"
#include "lighting/records_json.hpp"
#include "lighting/storage.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

using testing::FakeAccountService;
using testing::FakePlatform;
using testing::Route;

struct Recorded {
    std::vector<LoginEvent> events;
    bool accept = true;
    LoginEventSink sink() {
        return [this](LoginEvent e) {
            events.push_back(std::move(e));
            return accept;
        };
    }
};

std::string account_plaintext(FakePlatform& p, const std::filesystem::path& folder) {
    auto text = read_unprotected(p.protector, folder / "account.dat");
    return text ? std::string(text->view()) : std::string();
}

class QrLogin : public ::testing::Test {
  protected:
    QrLogin() {
        testing::script_qr_login(service);
        service.attach(platform);
    }
    Result<void> run(const std::atomic<bool>& cancel = std::atomic<bool>(false)) {
        return qr_login(platform.seams, folder.path(), recorded.sink(), cancel);
    }
    vellora::testing::TempDir folder;
    FakePlatform platform;
    FakeAccountService service;
    Recorded recorded;
};

bool is_login_error(const Result<void>& r) {
    return !r.ok() && r.error().message() == kLoginUnavailableText;
}

TEST_F(QrLogin, WholeLoginSendsTheImageAndStoresTheSortedLogin) {
    ASSERT_TRUE(run().ok());
    ASSERT_EQ(recorded.events.size(), 1u);
    const auto* image = std::get_if<LoginQrImage>(&recorded.events[0]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::string(image->bytes.begin(), image->bytes.end()), testing::kPngBytes);

    // The fake random source repeats 1..8, so every hex text is "0102030405060708...".
    const std::string ua =
        "Android-15-11.0.701-Xiaomi-23046RP50C-OS2.0.212.0.VMYCNXM-"
        "01020304050607080102030405060708-CN-SmartHome-MI_APP_STORE-64";
    EXPECT_EQ(ua.size(), 119u);
    EXPECT_EQ(account_plaintext(platform, folder.path()),
              "{\"cUserId\":\"cu-1\",\"deviceId\":\"0102030405060708\",\"nonce\":99,\"passToken\":"
              "\"pt=1\","
              "\"pass_o\":\"0102030405060708\",\"psecurity\":\"ps\",\"serviceToken\":\"st-42\","
              "\"ssecurity\":\"c3NlY3VyaXR5MTIzNDU2Nw==\",\"ua\":\"" +
                  ua + "\",\"userId\":\"1234567\"}");

    // Every request carried the login's user agent and the login time-outs.
    for (const auto& r : platform.https.requests) {
        EXPECT_EQ(r.user_agent.view(), ua);
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.port, 443);
        EXPECT_EQ(r.timeouts.resolve_ms, 3500);
        EXPECT_EQ(r.timeouts.connect_ms, 4500);
        EXPECT_TRUE(r.decompress);
    }
    const auto& first = platform.https.requests.front();
    ASSERT_EQ(first.headers.size(), 2u);
    EXPECT_EQ(first.headers[0].name, "Cookie");
    EXPECT_EQ(first.headers[0].value.view(),
              "uLocale=zh_CN;deviceId=0102030405060708;pass_o=0102030405060708");
    EXPECT_EQ(first.headers[1].name, "Accept-Encoding");
    EXPECT_EQ(first.headers[1].value.view(), "gzip, deflate");
    // loginUrl went to the account service with the location's query and the wall clock's time.
    const auto& login_url = platform.https.requests[1];
    EXPECT_EQ(login_url.host, "account.xiaomi.com");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        platform.wall_clock.at.time_since_epoch())
                        .count();
    EXPECT_EQ(login_url.path,
              "/longPolling/loginUrl?sid=mijia&qs=%3Fsid&theme=&bizDeviceType=&_hasLogo=false"
              "&_qrsize=240&_dc=" +
                  std::to_string(ms));
    EXPECT_EQ(login_url.timeouts.receive_ms, 6500);
    EXPECT_EQ(platform.https.requests[3].timeouts.receive_ms, 125000);  // the long poll
    EXPECT_EQ(platform.https.requests[4].timeouts.receive_ms, 8000);    // the final location
}

std::optional<std::string> cookie_sent(const HttpsRequest& r) {
    for (const auto& h : r.headers) {
        if (h.name == "Cookie") {
            return std::string(h.value.view());
        }
    }
    return std::nullopt;
}

const HttpsRequest* request_to(const FakePlatform& p, std::string_view host,
                               std::string_view path) {
    for (const auto& r : p.https.requests) {
        if (r.host == host && r.path == path) {
            return &r;
        }
    }
    return nullptr;
}

TEST_F(QrLogin, OneSessionCarriesItsCookiesFromStepToStep) {
    // The service login sets a cookie for the whole account domain; the redirect chain sets one
    // for its own host.
    service.route("account.xiaomi.com", "/pass/serviceLogin?_json=true&sid=mijia&_locale=zh_CN",
                  {200,
                   "&&&START&&&{\"code\":70016,\"location\":\"https://account.xiaomi.com/fe/"
                   "service/login?sid=mijia&qs=%3Fsid\"}",
                   "",
                   {"pass_trace=t-9; Domain=.account.xiaomi.com; Path=/"}});
    ASSERT_TRUE(run().ok());
    EXPECT_EQ(platform.https.sessions_opened, 1);
    for (int s : platform.https.request_sessions) {
        EXPECT_EQ(s, 0);
    }

    // The next steps on that domain send it back, each request its own pairs first.
    const auto* qr = request_to(platform, "account.xiaomi.com", "/longPolling/qr?ticket=7");
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(cookie_sent(*qr), "pass_trace=t-9");
    const auto* poll = request_to(platform, "lp.account.xiaomi.com", "/longPolling/lp?ticket=7");
    ASSERT_NE(poll, nullptr);
    EXPECT_EQ(cookie_sent(*poll), "pass_trace=t-9");
    // A host outside that domain does not get it; the redirect's own cookie follows the redirect.
    EXPECT_EQ(cookie_sent(*request_to(platform, "sts.api.io.mi.com", "/sts?d=1")), std::nullopt);
    EXPECT_EQ(cookie_sent(*request_to(platform, "sts.api.io.mi.com", "/sts/next")),
              "serviceToken=st-42; other=1");

    // A second login starts from an empty store.
    platform.https.requests.clear();
    ASSERT_TRUE(run().ok());
    EXPECT_EQ(platform.https.sessions_opened, 2);
    EXPECT_EQ(cookie_sent(platform.https.requests.front()),
              "uLocale=zh_CN;deviceId=0102030405060708;pass_o=0102030405060708");
}

TEST_F(QrLogin, NoSessionNoLogin) {
    platform.https.fail_sessions = true;
    EXPECT_TRUE(is_login_error(run()));
    EXPECT_TRUE(platform.https.requests.empty());
}

TEST_F(QrLogin, CancelledLoginWritesNothing) {
    // Cancelled while the long poll waits: the reply comes, the flag is seen, nothing is saved.
    std::atomic<bool> cancel{false};
    platform.https.handler = [&](const HttpsRequest& r) {
        if (r.host == "lp.account.xiaomi.com") {
            cancel = true;
        }
        return service.answer(r);
    };
    EXPECT_TRUE(is_login_error(run(cancel)));
    EXPECT_EQ(recorded.events.size(), 1u);  // the image had gone out before
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "account.dat"));

    // Cancelled while the last redirect of the final location is under way: everything came
    // back, yet nothing is saved.
    recorded.events.clear();
    cancel = false;
    platform.https.handler = [&](const HttpsRequest& r) {
        if (r.path == "/sts/next") {
            cancel = true;
        }
        return service.answer(r);
    };
    EXPECT_TRUE(is_login_error(run(cancel)));
    EXPECT_EQ(platform.https.requests.back().path, "/sts/next");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "account.dat"));

    // Cancelled before the image: no image event either.
    recorded.events.clear();
    std::atomic<bool> early{true};
    EXPECT_TRUE(is_login_error(run(early)));
    EXPECT_TRUE(recorded.events.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "account.dat"));
}

TEST_F(QrLogin, VanishedListenerEndsTheLogin) {
    recorded.accept = false;
    EXPECT_TRUE(is_login_error(run()));
    EXPECT_EQ(service.seen.size(), 3u);  // nothing after the QR image
}

TEST_F(QrLogin, FailuresLeaveTheOldLoginInPlace) {
    folder.write("account.dat", "old");
    struct Case {
        const char* what;
        std::string host, path;
        Route route;
    } cases[] = {
        {"hostile redirect",
         "sts.api.io.mi.com",
         "/sts?d=1",
         {302, "", "https://evil.example.com/steal", {}}},
        {"redirect to a look-alike",
         "sts.api.io.mi.com",
         "/sts?d=1",
         {302, "", "https://xiaomi.com.evil.net/x", {}}},
        {"redirect to http",
         "sts.api.io.mi.com",
         "/sts?d=1",
         {302, "", "http://sts.api.io.mi.com/x", {}}},
        {"protocol-relative redirect",
         "sts.api.io.mi.com",
         "/sts?d=1",
         {302, "", "//sts.api.io.mi.com/x", {}}},
        {"redirect without Location", "sts.api.io.mi.com", "/sts?d=1", {302, "", "", {}}},
        {"chain ends in 404", "sts.api.io.mi.com", "/sts/next", {404, "", "", {"serviceToken=x"}}},
        {"no service token",
         "sts.api.io.mi.com",
         "/sts?d=1",
         {200, "", "", {"serviceToken=; path=/"}}},
        {"long poll refused",
         "lp.account.xiaomi.com",
         "/longPolling/lp?ticket=7",
         {200, "{\"code\":-1}", "", {}}},
        {"location without query",
         "account.xiaomi.com",
         "/pass/serviceLogin?_json=true&sid=mijia&_locale=zh_CN",
         {200, "{\"location\":\"https://account.xiaomi.com/fe/service/login\"}", "", {}}},
        {"empty QR image", "account.xiaomi.com", "/longPolling/qr?ticket=7", {200, "", "", {}}},
        {"QR on a foreign host",
         "account.xiaomi.com",
         "/longPolling/qr?ticket=7",
         {302, "", "https://qr.example.org/x.png", {}}},
    };
    for (const auto& c : cases) {
        FakeAccountService broken;
        testing::script_qr_login(broken);
        broken.route(c.host, c.path, c.route);
        broken.attach(platform);
        recorded.events.clear();
        EXPECT_TRUE(is_login_error(run())) << c.what;
        EXPECT_EQ(folder.read("account.dat"), "old") << c.what;
        for (const auto& seen : broken.seen) {
            EXPECT_EQ(seen.find("example"), std::string::npos) << c.what << ": " << seen;
            EXPECT_EQ(seen.find("evil"), std::string::npos) << c.what << ": " << seen;
        }
    }
}

TEST_F(QrLogin, LoginUrlCodeRules) {
    struct Case {
        const char* code;
        bool passes;
    } cases[] = {{"0", true},
                 {"0.0", true},
                 {"1.5", true},
                 {"\"7\"", true},
                 {"99999999999999999999", true},
                 {"-1", false},
                 {"70016", false}};
    for (const auto& c : cases) {
        FakeAccountService s;
        testing::script_qr_login(s);
        s.route_prefix(
            "account.xiaomi.com", "/longPolling/loginUrl?",
            {200, std::string("{\"code\":") + c.code +
                      ",\"qr\":\"https://account.xiaomi.com/longPolling/qr?ticket=7\","
                      "\"lp\":\"https://lp.account.xiaomi.com/longPolling/lp?ticket=7\"}"});
        s.attach(platform);
        EXPECT_EQ(run().ok(), c.passes) << c.code;
    }
}

TEST(LoginChains, FiveRedirectsAreFollowedASixthIsNot) {
    FakePlatform platform;
    for (int hops : {5, 6}) {
        FakeAccountService s;
        for (int i = 0; i < hops; ++i) {
            s.route("a.xiaomi.com", "/r" + std::to_string(i),
                    {302, "", "/r" + std::to_string(i + 1), {}});
        }
        s.route("a.xiaomi.com", "/r" + std::to_string(hops), {200, "done"});
        s.attach(platform);
        auto session = open_login_session(platform.seams, SecretBuffer());
        ASSERT_TRUE(session.ok());
        auto reply = http_get_following(*session, "a.xiaomi.com", "/r0", 6500, nullptr);
        EXPECT_EQ(reply.ok(), hops == 5) << hops;
        EXPECT_EQ(s.seen.size(), 6u) << hops;
    }
}

TEST(LoginChains, CookiesAreCapturedOnlyWithAMap) {
    FakePlatform platform;
    FakeAccountService s;
    s.route("a.xiaomi.com", "/1",
            {302, "", "https://B.Mi.com/2", {"passToken=abc; path=/", "serviceToken=first"}});
    s.route("B.Mi.com", "/2", {200, "", "", {"serviceToken=second; HttpOnly"}});
    s.attach(platform);
    auto session = open_login_session(platform.seams, SecretBuffer());
    ASSERT_TRUE(session.ok());
    json::Value map = json::Value::object();
    ASSERT_TRUE(http_get_following(*session, "a.xiaomi.com", "/1", 6500, &map).ok());
    EXPECT_EQ(json::to_compact(map, json::KeyOrder::Sorted),
              "{\"passToken\":\"abc\",\"serviceToken\":\"second\"}");
    ASSERT_TRUE(http_get_following(*session, "a.xiaomi.com", "/1", 6500, nullptr).ok());
}

// A stored login and the service's answers to a refresh.
class RefreshLogin : public ::testing::Test {
  protected:
    RefreshLogin() {
        store(
            "{\"cUserId\":\"cu\",\"deviceId\":\"d1\",\"extra\":{\"kept\":true},\"passToken\":"
            "\"pt\","
            "\"serviceToken\":\"old\",\"ssecurity\":\"b2xk\",\"ua\":\"UA-1\",\"userId\":77}");
        service.route("account.xiaomi.com", "/pass/serviceLogin?_json=true&sid=mijia&_locale=zh_CN",
                      {200,
                       "&&&START&&&{\"code\":0,\"ssecurity\":\"bmV3\",\"location\":\"https://"
                       "sts.api.io.mi.com/sts?r=1\"}"});
        service.route("sts.api.io.mi.com", "/sts?r=1",
                      {200, "ok", "", {"serviceToken=new-token; path=/"}});
        service.attach(platform);
    }
    void store(std::string_view text) {
        ASSERT_TRUE(protect_and_write(platform.protector, folder / "account.dat", text).ok());
    }
    vellora::testing::TempDir folder;
    FakePlatform platform;
    FakeAccountService service;
};

TEST_F(RefreshLogin, RewritesTheLoginKeepingUnknownKeys) {
    ASSERT_TRUE(refresh_login(platform.seams, folder.path()).ok());
    EXPECT_EQ(
        account_plaintext(platform, folder.path()),
        "{\"cUserId\":\"cu\",\"deviceId\":\"d1\",\"extra\":{\"kept\":true},\"passToken\":\"pt\","
        "\"serviceToken\":\"new-token\",\"ssecurity\":\"bmV3\",\"ua\":\"UA-1\",\"userId\":77}");
    const auto& first = platform.https.requests.front();
    EXPECT_EQ(first.user_agent.view(), "UA-1");
    EXPECT_EQ(first.headers[0].value.view(),
              "uLocale=zh_CN;deviceId=d1;passToken=pt;userId=77;cUserId=cu");
}

TEST_F(RefreshLogin, OneSessionCarriesTheServiceCookiesThroughTheChain) {
    service.route("account.xiaomi.com", "/pass/serviceLogin?_json=true&sid=mijia&_locale=zh_CN",
                  {200,
                   "&&&START&&&{\"code\":0,\"ssecurity\":\"bmV3\",\"location\":\"https://"
                   "sts.api.io.mi.com/sts?r=1\"}"});
    service.route("sts.api.io.mi.com", "/sts?r=1",
                  {302, "", "/sts/final", {"sts_ticket=k1; Path=/sts; Secure; HttpOnly"}});
    service.route("sts.api.io.mi.com", "/sts/final",
                  {200, "ok", "", {"serviceToken=new-token; path=/"}});
    ASSERT_TRUE(refresh_login(platform.seams, folder.path()).ok());
    EXPECT_EQ(platform.https.sessions_opened, 1);
    ASSERT_EQ(platform.https.requests.size(), 3u);
    EXPECT_EQ(cookie_sent(platform.https.requests[2]), "sts_ticket=k1");
    for (const auto& r : platform.https.requests) {
        EXPECT_EQ(r.user_agent.view(), "UA-1");
    }
    EXPECT_NE(account_plaintext(platform, folder.path()).find("new-token"), std::string::npos);
}

TEST_F(RefreshLogin, RefusesWhatItCannotTrust) {
    const std::string before = account_plaintext(platform, folder.path());
    struct Case {
        const char* what;
        std::string reply;
    } cases[] = {
        {"no code", "{\"ssecurity\":\"bmV3\",\"location\":\"https://sts.api.io.mi.com/sts?r=1\"}"},
        {"fractional code",
         "{\"code\":0.0,\"ssecurity\":\"bmV3\",\"location\":\"https://sts.api.io.mi.com/"
         "sts?r=1\"}"},
        {"no ssecurity", "{\"code\":0,\"location\":\"https://sts.api.io.mi.com/sts?r=1\"}"},
        {"foreign location",
         "{\"code\":0,\"ssecurity\":\"bmV3\",\"location\":\"https://sts.example.com/sts?r=1\"}"},
        {"not JSON", "&&&START&&&"},
    };
    for (const auto& c : cases) {
        service.route("account.xiaomi.com", "/pass/serviceLogin?_json=true&sid=mijia&_locale=zh_CN",
                      {200, c.reply});
        auto r = refresh_login(platform.seams, folder.path());
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error().message(), kLoginUnavailableText) << c.what;
        EXPECT_EQ(account_plaintext(platform, folder.path()), before) << c.what;
    }

    // A pass token that could split the Cookie header stops the refresh before anything is sent.
    store("{\"passToken\":\"pt;evil=1\",\"ua\":\"UA\"}");
    platform.https.requests.clear();
    EXPECT_FALSE(refresh_login(platform.seams, folder.path()).ok());
    EXPECT_TRUE(platform.https.requests.empty());

    store("{\"ua\":\"UA\"}");  // no pass token
    EXPECT_FALSE(refresh_login(platform.seams, folder.path()).ok());
    EXPECT_TRUE(platform.https.requests.empty());
    std::filesystem::remove(folder / "account.dat");
    EXPECT_FALSE(refresh_login(platform.seams, folder.path()).ok());
}

TEST_F(RefreshLogin, TwoRefreshesNeverOverlap) {
    // A transport that notices a second request arriving while one is under way.
    struct Watching final : HttpsTransport {
        std::mutex m;
        std::condition_variable cv;
        int in_flight = 0;
        int most_in_flight = 0;
        FakeAccountService* service = nullptr;
        Result<HttpsReply> send(const HttpsRequest& r) override {
            std::unique_lock lock(m);
            ++in_flight;
            most_in_flight = std::max(most_in_flight, in_flight);
            cv.notify_all();
            // Give a second refresh every chance to arrive while this one is under way.
            cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return in_flight > 1; });
            --in_flight;
            return service->answer(r);
        }
        Result<std::unique_ptr<HttpsSession>> open_session(const SecretBuffer&) override {
            struct Through final : HttpsSession {
                explicit Through(Watching& w) : w(w) {}
                Result<HttpsReply> send(const HttpsRequest& r) override { return w.send(r); }
                Watching& w;
            };
            return std::unique_ptr<HttpsSession>(std::make_unique<Through>(*this));
        }
    } watching;
    watching.service = &service;
    LightingPlatform seams = platform.seams;
    seams.https = &watching;
    std::thread a([&] { EXPECT_TRUE(refresh_login(seams, folder.path()).ok()); });
    std::thread b([&] { EXPECT_TRUE(refresh_login(seams, folder.path()).ok()); });
    a.join();
    b.join();
    EXPECT_EQ(watching.most_in_flight, 1);
}

TEST_F(RefreshLogin, CloudCallRetriesOnceAfterARefresh) {
    store(
        "{\"cUserId\":\"cu\",\"deviceId\":\"d1\",\"passToken\":\"pt\",\"serviceToken\":\"old\","
        "\"ssecurity\":\"b2xk\",\"ua\":\"UA-1\",\"userId\":77}");
    int cloud_posts = 0;
    platform.https.handler = [&](const HttpsRequest& r) -> Result<HttpsReply> {
        if (r.method == "POST") {
            ++cloud_posts;
            return testing::text_reply(401, "");
        }
        return service.answer(r);
    };
    install_login_refresher(platform.seams);
    auto r = cloud_call(platform.seams, folder.path(), "/miotspec/prop/get", json::Value::object());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "米家登录已过期，请重新扫码连接。");
    EXPECT_EQ(cloud_posts, 2);
    // The refresh itself went through and rewrote the login.
    EXPECT_NE(account_plaintext(platform, folder.path()).find("new-token"), std::string::npos);
}

TEST(QrLoginJob, ReportsTheImageThenTheResultOverItsChannel) {
    vellora::testing::TempDir folder;
    FakePlatform platform;
    FakeAccountService service;
    testing::script_qr_login(service);
    service.attach(platform);
    auto handle = start_qr_login(platform.seams, folder.path());
    ASSERT_TRUE(handle.ok());
    LoginEvent first;
    ASSERT_EQ(handle->events.recv(first), RecvStatus::Value);
    EXPECT_TRUE(std::holds_alternative<LoginQrImage>(first));
    LoginEvent last;
    ASSERT_EQ(handle->events.recv(last), RecvStatus::Value);
    ASSERT_TRUE(std::holds_alternative<LoginFinished>(last));
    EXPECT_FALSE(std::get<LoginFinished>(last).error.has_value());
    LoginEvent none;
    EXPECT_EQ(handle->events.recv(none), RecvStatus::Disconnected);  // the worker has ended
    EXPECT_TRUE(folder.exists("account.dat"));
}

TEST(QrLoginJob, FailureIsTheOnlyEvent) {
    vellora::testing::TempDir folder;
    FakePlatform platform;
    platform.https.handler = [](const HttpsRequest&) -> Result<HttpsReply> {
        return Error(kEFail, "offline");
    };
    auto handle = start_qr_login(platform.seams, folder.path());
    ASSERT_TRUE(handle.ok());
    LoginEvent event;
    ASSERT_EQ(handle->events.recv(event), RecvStatus::Value);
    ASSERT_TRUE(std::holds_alternative<LoginFinished>(event));
    EXPECT_EQ(std::get<LoginFinished>(event).error, std::string(kLoginUnavailableText));
    EXPECT_EQ(handle->events.recv(event), RecvStatus::Disconnected);
}

}  // namespace
}  // namespace vellora::lighting
