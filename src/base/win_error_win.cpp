#include "base/win_error_win.hpp"

// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#include <cstdint>
#include <string_view>

#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"

namespace vellora {

namespace {

std::string_view trim_trailing(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' ||
                             text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string format_system(DWORD id) {
    wchar_t* raw = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, id, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
    const UniqueLocalMemory<wchar_t> owned(raw);
    if (length == 0 || raw == nullptr) {
        return {};
    }
    return std::string(trim_trailing(wide_to_utf8(std::wstring_view(raw, length))));
}

// Text for a Win32 code or an HRESULT; empty when the system has none.
std::string system_message(HResult code) {
    const auto value = static_cast<std::uint32_t>(code);
    // The table is keyed by Win32 codes; Windows also answers for their HRESULT form, but not
    // every implementation does, so ask with the plain code first.
    if ((value & 0xFFFF0000u) == 0x80070000u) {
        std::string text = format_system(value & 0xFFFFu);
        if (!text.empty()) {
            return text;
        }
    }
    return format_system(value);
}

}  // namespace

Error error_from_win32(std::uint32_t code) {
    if (code == 0) {
        return Error(hresult_from_win32(0), "the call failed without reporting an error code");
    }
    return Error(hresult_from_win32(code), system_message(static_cast<HResult>(code)));
}

Error last_error() {
    return error_from_win32(GetLastError());
}

Error error_from_hresult(HResult hr) {
    std::string message;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
        BSTR description = nullptr;
        if (SUCCEEDED(info->GetDescription(&description)) && description != nullptr) {
            message = std::string(trim_trailing(
                wide_to_utf8(std::wstring_view(description, SysStringLen(description)))));
            SysFreeString(description);
        }
        info->Release();
    }
    if (message.empty()) {
        message = system_message(hr);
    }
    return Error(hr, std::move(message));
}

}  // namespace vellora
