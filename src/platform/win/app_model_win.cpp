/*
 * Wraps two package queries so that failures become none, checking for Wine before the function
 * pointer is fetched. The id query reads once into a buffer of fixed size; the path query asks for
 * the length first.
 */
#include "platform/win/app_model_win.hpp"

#include <vector>

#include "platform/win/optional_api_win.hpp"
#include "platform/win/wine_compat_win.hpp"

namespace vellora::platform {

std::optional<std::wstring> application_user_model_id(HANDLE process, std::uint32_t capacity) {
    if (running_under_wine()) {
        return std::nullopt;
    }
    auto* fn = platform::get_application_user_model_id();
    if (!fn || capacity == 0) {
        return std::nullopt;
    }
    std::vector<wchar_t> buffer(capacity, L'\0');
    // Passed in as the buffer size; an id that does not fit fails the call and is not retried.
    UINT32 length = capacity;
    if (fn(process, &length, buffer.data()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    buffer.back() = L'\0';
    std::wstring id(buffer.data());
    if (id.empty()) {
        return std::nullopt;
    }
    return id;
}

std::optional<std::wstring> staged_package_path(const std::wstring& package_full_name) {
    if (running_under_wine()) {
        return std::nullopt;
    }
    auto* fn = platform::get_staged_package_path_by_full_name();
    if (!fn) {
        return std::nullopt;
    }
    UINT32 length = 0;
    // This call is meant to fail: ERROR_INSUFFICIENT_BUFFER is the answer that comes with the
    // needed length.
    LONG rc = fn(package_full_name.c_str(), &length, nullptr);
    if (rc != ERROR_INSUFFICIENT_BUFFER || length == 0) {
        return std::nullopt;
    }
    // The spare unit, set to NUL below, ensures the text ends inside the buffer.
    std::vector<wchar_t> buffer(length + 1, L'\0');
    rc = fn(package_full_name.c_str(), &length, buffer.data());
    if (rc != ERROR_SUCCESS) {
        return std::nullopt;
    }
    buffer.back() = L'\0';
    return std::wstring(buffer.data());
}

}  // namespace vellora::platform
