#include "base/error.hpp"

#include <cstdio>

namespace vellora {

std::string format_hresult(HResult hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(hr)));
    return buf;
}

std::string Error::text() const {
    if (message_.empty()) {
        return format_hresult(hr_);
    }
    std::string out;
    out.reserve(message_.size() + 13);
    out.append(message_).append(" (").append(format_hresult(hr_)).append(")");
    return out;
}

Error Error::with_context(std::string_view step) const& {
    return Error(*this).with_context(step);
}

Error Error::with_context(std::string_view step) && {
    std::string message(step);
    if (!message_.empty()) {
        message.append(": ").append(message_);
    }
    message_ = std::move(message);
    return std::move(*this);
}

}  // namespace vellora
