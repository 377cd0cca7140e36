// Costs of the lamp protocol's own work, so a local-network call costs the network's time.
#include <benchmark/benchmark.h>

#include "base/json.hpp"
#include "lighting/cloud/cloud_post.hpp"
#include "lighting/lan/packet.hpp"
#include "lighting/lan/sessions.hpp"

namespace vellora::lighting {
namespace {

const LanToken& bench_token() {
    static const LanToken token = *parse_lan_token("00112233445566778899aabbccddeeff");
    return token;
}

json::Value bench_params() {
    json::Value items = json::Value::array();
    for (std::uint32_t piid = 1; piid <= 8; ++piid) {
        items.push_back(json::Value::object({{"did", json::Value::string("123456789")},
                                             {"piid", json::Value::number_u64(piid)},
                                             {"siid", json::Value::number_u64(2)}}));
    }
    return items;
}

void BM_LanEncodeRequest(benchmark::State& state) {
    const json::Value params = bench_params();
    for (auto _ : state) {
        const auto cipher = derive_lan_cipher(bench_token());
        const std::string plain = request_plaintext(4242, "get_properties", params);
        auto packet =
            build_request_packet(bench_token(), *cipher, 123456789, 1000, as_bytes(plain));
        benchmark::DoNotOptimize(packet);
    }
}
BENCHMARK(BM_LanEncodeRequest);

void BM_LanDecodeReply(benchmark::State& state) {
    // A reply of eight values, sealed once with the lamp's key.
    std::string reply = R"({"id":4242,"result":[)";
    for (int piid = 1; piid <= 8; ++piid) {
        reply += (piid > 1 ? "," : "") + std::string(R"({"did":"123456789","siid":2,"piid":)") +
                 std::to_string(piid) + R"(,"code":0,"value":42})";
    }
    reply += "]}";
    const auto cipher = *derive_lan_cipher(bench_token());
    auto packet = *build_request_packet(bench_token(), cipher, 123456789, 1000, as_bytes(reply));
    for (auto _ : state) {
        const auto key = derive_lan_cipher(bench_token());
        auto result = check_reply_packet(bench_token(), *key, 123456789, 4242, ByteView(packet));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_LanDecodeReply);

void BM_CloudSignRequest(benchmark::State& state) {
    Account account;
    account.ssecurity = SecretBuffer(std::string_view("AAECAwQFBgcICQoLDA0ODw=="));
    account.c_user_id = SecretBuffer(std::string_view("1234567"));
    account.device_id = SecretBuffer(std::string_view("0123456789abcdef"));
    account.service_token = SecretBuffer(std::string_view(std::string(200, 'T')));
    account.ua = SecretBuffer(std::string_view("Android-15-11.0.701-Xiaomi-23046RP50C"));
    const json::Value params = json::Value::object({{"params", bench_params()}});
    const CloudNonce nonce = {1, 2, 3, 4, 5, 6, 7, 8, 0x01, 0xba, 0x81, 0x40};
    for (auto _ : state) {
        SecretBuffer key;
        auto request = build_cloud_request(account, "/miotspec/prop/get", params, nonce, key);
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(BM_CloudSignRequest);

}  // namespace
}  // namespace vellora::lighting
