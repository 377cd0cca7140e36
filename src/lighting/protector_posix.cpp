// The native build is a test bench without a user-bound data-protection service. Rather than
// store secrets in a reversible form, it refuses: tests supply their own protector.
#include "lighting/platform.hpp"

namespace vellora::lighting {
namespace {

class NoProtector final : public DataProtector {
  public:
    Result<std::vector<std::uint8_t>> protect(ByteView) override {
        return Error(kENotImpl, "no data protection in this build");
    }
    std::optional<SecretBuffer> unprotect(ByteView) override { return std::nullopt; }
};

}  // namespace

DataProtector& system_data_protector() {
    static NoProtector protector;
    return protector;
}

}  // namespace vellora::lighting
