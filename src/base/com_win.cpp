#include "base/com_win.hpp"

#include <propvarutil.h>
#include <roapi.h>

#include <vector>

namespace vellora {

RoInitScope::RoInitScope(bool single_threaded) noexcept
    : hr_(RoInitialize(single_threaded ? RO_INIT_SINGLETHREADED : RO_INIT_MULTITHREADED)) {}

RoInitScope::~RoInitScope() {
    if (SUCCEEDED(hr_)) {
        RoUninitialize();
    }
}

bool UniqueVariant::set_bstr(const std::wstring& text) noexcept {
    VariantClear(&v_);
    BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!b) {
        return false;
    }
    v_.vt = VT_BSTR;
    v_.bstrVal = b;
    return true;
}

void UniqueVariant::set_i4(LONG value) noexcept {
    VariantClear(&v_);
    v_.vt = VT_I4;
    v_.lVal = value;
}

std::optional<std::wstring> propvariant_to_text(const PROPVARIANT& value, unsigned capacity) {
    std::vector<wchar_t> buffer(capacity + 1, L'\0');
    if (FAILED(PropVariantToString(value, buffer.data(), capacity))) {
        return std::nullopt;
    }
    return std::wstring(buffer.data());
}

}  // namespace vellora
