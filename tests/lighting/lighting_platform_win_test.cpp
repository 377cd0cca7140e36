// The Windows halves of the lighting seams: the data-protection API, WinHTTP's failure path and
// the worker apartment.
#include <winsock2.h>
// winsock2.h before windows.h, as Winsock asks.
#include <windows.h>
#include <gtest/gtest.h>

#include "lighting/https.hpp"
#include "lighting/lamp_jobs.hpp"
#include "lighting/lan/sessions.hpp"
#include "lighting/platform.hpp"
#include "lighting/records_json.hpp"
#include "lighting/storage.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

TEST(LightingDpapi, ProtectedFilesRoundTripForTheCurrentUser) {
    vellora::testing::TempDir dir;
    DataProtector& dpapi = system_data_protector();
    const std::string account =
        R"({"cUserId":"c","deviceId":"d","serviceToken":"st-0123456789abcdef","ssecurity":"AAEC","ua":"u"})";
    ASSERT_TRUE(protect_and_write(dpapi, dir.path() / "account.dat", account).ok());
    EXPECT_EQ(dir.read("account.dat").find("st-0123456789abcdef"), std::string::npos);
    const auto plain = read_unprotected(dpapi, dir.path() / "account.dat");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->view(), account);

    // A damaged blob reads as nothing.
    std::string blob = dir.read("account.dat");
    blob[blob.size() / 2] ^= 0x20;
    dir.write("damaged.dat", blob);
    EXPECT_FALSE(read_unprotected(dpapi, dir.path() / "damaged.dat").has_value());
    dir.write("plain.dat", account);
    EXPECT_FALSE(read_unprotected(dpapi, dir.path() / "plain.dat").has_value());
}

TEST(LightingDpapi, LanFileHoldsNoTokenInTheClear) {
    vellora::testing::TempDir dir;
    const LightingPlatform& platform = system_lighting_platform();
    LanSessions sessions = load_lan_sessions(platform, dir.path());
    add_lan_hint(sessions, "123", "192.168.1.20", "00112233445566778899aabbccddeeff");
    save_lan_sessions(sessions, dir.path());
    EXPECT_FALSE(sessions.dirty);
    EXPECT_EQ(dir.read("lan.dat").find("00112233"), std::string::npos);
    const LanSessions loaded = load_lan_sessions(platform, dir.path());
    ASSERT_EQ(loaded.sessions.size(), 1u);
    EXPECT_EQ(loaded.sessions.at(123).token, *parse_lan_token("00112233445566778899aabbccddeeff"));
    EXPECT_LT(loaded.next_request_id, 10000u);
}

std::uint16_t closed_tcp_port() {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::closesocket(s);
    WSACleanup();
    return ntohs(a.sin_port);
}

HttpsRequest local_request(std::uint16_t port) {
    HttpsRequest r;
    r.method = "POST";
    r.host = "127.0.0.1";
    r.port = port;
    r.path = "/app/miotspec/prop/get";
    r.user_agent = SecretBuffer(std::string_view("Vellora test"));
    r.headers.push_back(
        {"Content-Type", SecretBuffer(std::string_view("application/x-www-form-urlencoded"))});
    r.body = SecretBuffer(std::string_view("data=x"));
    r.timeouts = {1000, 1000, 1000, 1000};
    return r;
}

TEST(LightingWinHttp, ClosedPortFailsCleanly) {
    auto reply = system_https_transport().send(local_request(closed_tcp_port()));
    ASSERT_FALSE(reply.ok());
    EXPECT_TRUE(hresult_failed(reply.error().hresult()));
    // The session, connection and request were set up; the connection itself was refused.
    EXPECT_EQ(reply.error().message().rfind("WinHttpSendRequest", 0), 0u)
        << reply.error().message();
}

TEST(LightingWinHttp, ASessionSendsRequestAfterRequest) {
    auto session = system_https_transport().open_session(SecretBuffer(std::string_view("UA")));
    ASSERT_TRUE(session.ok()) << session.error().message();
    // Every option of the request was taken (redirects, WinHTTP's own cookies off); the
    // connection itself was refused, and the session is still usable for the next request.
    for (int attempt = 0; attempt < 2; ++attempt) {
        HttpsRequest r = local_request(closed_tcp_port());
        r.decompress = true;
        r.read_headers = true;
        auto reply = (*session)->send(r);
        ASSERT_FALSE(reply.ok());
        EXPECT_EQ(reply.error().message().rfind("WinHttpSendRequest", 0), 0u)
            << reply.error().message();
    }
}

TEST(LightingWinHttp, HeaderWithLineBreakIsRefusedBeforeSending) {
    HttpsRequest r = local_request(closed_tcp_port());
    r.headers.push_back({"Cookie", SecretBuffer(std::string_view("a=b\r\nHost: elsewhere"))});
    auto reply = system_https_transport().send(r);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().hresult(), kEInvalidArg);
}

TEST(LightingWorkerApartment, InitialisesTheRuntimeOnAWorker) {
    bool ok = false;
    std::thread t([&] {
        WorkerApartment apartment;
        ok = apartment.ok();
    });
    t.join();
    EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace vellora::lighting
