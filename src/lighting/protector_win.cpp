// The data-protection API for the current user: no description, no extra entropy, never a
// prompt. The blob is all that is stored.
#include <windows.h>
// windows.h first: the data-protection header builds on its types.
#include <dpapi.h>

#include <cstring>

#include "base/win_error_win.hpp"
#include "lighting/platform.hpp"

namespace vellora::lighting {
namespace {

struct LocalBlob {
    DATA_BLOB blob{};
    ~LocalBlob() {
        if (blob.pbData != nullptr) {
            LocalFree(blob.pbData);
        }
    }
};

class DpapiProtector final : public DataProtector {
  public:
    Result<std::vector<std::uint8_t>> protect(ByteView plaintext) override {
        if (plaintext.size() >= 0xFFFFFFFFu) {
            return Error(kEInvalidArg, "too large to protect");
        }
        DATA_BLOB in{static_cast<DWORD>(plaintext.size()), const_cast<BYTE*>(plaintext.data())};
        LocalBlob out;
        if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                              &out.blob)) {
            return last_error();
        }
        return std::vector<std::uint8_t>(out.blob.pbData, out.blob.pbData + out.blob.cbData);
    }

    std::optional<SecretBuffer> unprotect(ByteView blob) override {
        if (blob.size() >= 0xFFFFFFFFu) {
            return std::nullopt;
        }
        DATA_BLOB in{static_cast<DWORD>(blob.size()), const_cast<BYTE*>(blob.data())};
        LocalBlob out;
        if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                                &out.blob)) {
            return std::nullopt;
        }
        SecretBuffer plain(out.blob.pbData, out.blob.cbData);
        if (out.blob.cbData > 0) {
            SecureZeroMemory(out.blob.pbData, out.blob.cbData);
        }
        return plain;
    }
};

}  // namespace

DataProtector& system_data_protector() {
    static DpapiProtector protector;
    return protector;
}

}  // namespace vellora::lighting
