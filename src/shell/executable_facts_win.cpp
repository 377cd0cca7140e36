#include <windows.h>
// shobjidl.h needs the types above.
#include <shobjidl.h>

#include <vector>

#include "base/com_win.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "shell/exe_display_cache.hpp"
#include "shell/executable_identity.hpp"

namespace vellora::shell {
namespace {

// PKEY_Software_ProductName {0CEF7D53-FA64-11D1-A203-0000F81FEDEE}, 7
constexpr PROPERTYKEY kProductNameKey = {
    {0x0cef7d53, 0xfa64, 0x11d1, {0xa2, 0x03, 0x00, 0x00, 0xf8, 0x1f, 0xed, 0xee}}, 7};
// PKEY_Company {D5CDD502-2E9C-101B-9397-08002B2CF9AE}, 15
constexpr PROPERTYKEY kCompanyKey = {
    {0xd5cdd502, 0x2e9c, 0x101b, {0x93, 0x97, 0x08, 0x00, 0x2b, 0x2c, 0xf9, 0xae}}, 15};

std::optional<std::string> read_string(IShellItem2* item, const PROPERTYKEY& key) {
    UniqueCoTaskString text;
    if (FAILED(item->GetString(key, text.put())) || !text.get()) {
        return std::nullopt;
    }
    return utf16_to_utf8_lossy(from_wide(text.get()));
}

std::optional<ExeDisplayName> read_display_name(const std::string& path) {
    ComPtr<IShellItem2> item;
    const std::wstring wide = utf8_to_wide(path);
    if (FAILED(
            SHCreateItemFromParsingName(wide.c_str(), nullptr, IID_IShellItem2, item.put_void())) ||
        !item) {
        return std::nullopt;
    }
    auto product = read_string(item.get(), kProductNameKey);
    auto company = read_string(item.get(), kCompanyKey);
    if (!product || !company || trim_unicode_white_space(*product).empty() ||
        trim_unicode_white_space(*company).empty()) {
        return std::nullopt;
    }
    return ExeDisplayName{std::move(*product), std::move(*company)};
}

class WinExecutableFacts final : public ExecutableFacts {
  public:
    std::optional<std::string> environment(const char* name) const override {
        const std::wstring wide = utf8_to_wide(name);
        const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
        if (size == 0) {
            return std::nullopt;
        }
        std::vector<wchar_t> buffer(size + 1, L'\0');
        const DWORD got = GetEnvironmentVariableW(wide.c_str(), buffer.data(), size + 1);
        if (got == 0 || got > size) {
            return std::nullopt;
        }
        return utf16_to_utf8_lossy(from_wide(std::wstring_view(buffer.data(), got)));
    }
    std::optional<ExeDisplayName> display_name(const std::string& path) override {
        return exe_display_name(path);
    }
};

}  // namespace

std::optional<ExeDisplayName> exe_display_name(const std::string& path) {
    auto& cache = exe_display_name_cache();
    if (auto cached = cache.lookup(path)) {
        return *cached;
    }
    // The lock is not held during the shell calls; two threads may compute one entry and the
    // later insertion wins.
    auto value = read_display_name(path);
    cache.insert(path, value);
    return value;
}

ExecutableFacts& system_executable_facts() {
    static WinExecutableFacts facts;
    return facts;
}

}  // namespace vellora::shell
