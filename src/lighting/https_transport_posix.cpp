// The native build is a test bench: it has no HTTPS client of its own, and every request is
// refused. Tests put their fake transport in the platform instead.
#include "lighting/https.hpp"
#include "lighting/platform.hpp"

namespace vellora::lighting {
namespace {

class NoTransport final : public HttpsTransport {
  public:
    Result<HttpsReply> send(const HttpsRequest&) override {
        return Error(kENotImpl, "no HTTPS transport in this build");
    }
    Result<std::unique_ptr<HttpsSession>> open_session(const SecretBuffer&) override {
        return Error(kENotImpl, "no HTTPS transport in this build");
    }
};

}  // namespace

HttpsTransport& system_https_transport() {
    static NoTransport transport;
    return transport;
}

}  // namespace vellora::lighting
