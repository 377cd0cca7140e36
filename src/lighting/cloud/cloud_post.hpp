#pragma once
// One signed, RC4-encrypted form post to the vendor's cloud API with the stored login, and the
// one automatic re-login around it.

#include <filesystem>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"
#include "base/secret_buffer.hpp"
#include "lighting/cloud/signing.hpp"
#include "lighting/https.hpp"
#include "lighting/platform.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

inline constexpr std::string_view kAccountFileName = "account.dat";

// The time-outs of a cloud API request.
inline constexpr HttpsTimeouts kCloudTimeouts{3000, 3500, 3500, 4500};

// The reply's "result", or the login-expired or cloud-unreachable text as the error.
Result<json::Value> cloud_post(const LightingPlatform& platform,
                               const std::filesystem::path& folder, std::string_view api_path,
                               const json::Value& params);

// cloud_post, and when it finds the login expired one refresh of the login and one retry.
Result<json::Value> cloud_call(const LightingPlatform& platform,
                               const std::filesystem::path& folder, std::string_view api_path,
                               const json::Value& params);

// The pieces of a post, separated for tests and benchmarks.

// Builds the signed request (host, path, headers, body). The login-expired text when an account
// text cannot go into a header or ssecurity is not Base64.
Result<HttpsRequest> build_cloud_request(const Account& account, std::string_view api_path,
                                         const json::Value& params, const CloudNonce& nonce,
                                         SecretBuffer& signed_nonce_out);

// A body that is JSON is used as it is; otherwise it is trimmed, Base64-decoded, decrypted and,
// when it starts with the gzip magic, inflated. The cloud-unreachable text on failure.
Result<json::Value> decode_cloud_reply(std::string_view body, ByteView signed_nonce);

// The "code" and "result" of a decoded reply.
Result<json::Value> cloud_reply_result(const json::Value& reply);

}  // namespace vellora::lighting
