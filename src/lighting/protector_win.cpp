// The data-protection API for the current user: no description, no extra entropy, never a
// prompt. The blob is all that is stored.
#include <windows.h>
// windows.h first: the data-protection header builds on its types.
#include <dpapi.h>

#include <cstring>

#include "base/unique_handle_win.hpp"
#include "base/win_error_win.hpp"
#include "lighting/platform.hpp"

namespace vellora::lighting {
namespace {

class DpapiProtector final : public DataProtector {
  public:
    Result<std::vector<std::uint8_t>> protect(ByteView plaintext) override {
        if (plaintext.size() >= 0xFFFFFFFFu) {
            return Error(kEInvalidArg, "too large to protect");
        }
        DATA_BLOB in{static_cast<DWORD>(plaintext.size()), const_cast<BYTE*>(plaintext.data())};
        DATA_BLOB out{};
        if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                              &out)) {
            return last_error();
        }
        const UniqueLocalMemory<BYTE> owned(out.pbData);
        return std::vector<std::uint8_t>(out.pbData, out.pbData + out.cbData);
    }

    std::optional<SecretBuffer> unprotect(ByteView blob) override {
        if (blob.size() >= 0xFFFFFFFFu) {
            return std::nullopt;
        }
        DATA_BLOB in{static_cast<DWORD>(blob.size()), const_cast<BYTE*>(blob.data())};
        DATA_BLOB out{};
        if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                                &out)) {
            return std::nullopt;
        }
        const UniqueLocalMemory<BYTE> owned(out.pbData);
        SecretBuffer plain(out.pbData, out.cbData);
        if (out.cbData > 0) {
            SecureZeroMemory(out.pbData, out.cbData);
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
