#include "lighting/https.hpp"

namespace vellora::lighting {

bool header_text_is_safe(std::string_view text) noexcept {
    return text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

Result<void> check_request_framing(const HttpsRequest& request) {
    auto refuse = [](const char* what) {
        return Error(kEInvalidArg, std::string("unsafe request ") + what);
    };
    if (request.host.empty() || !header_text_is_safe(request.host) ||
        request.host.find_first_of(" /\\@") != std::string::npos) {
        return refuse("host");
    }
    if (request.path.empty() || request.path[0] != '/' || !header_text_is_safe(request.path) ||
        request.path.find(' ') != std::string::npos) {
        return refuse("path");
    }
    if (request.method != "GET" && request.method != "POST") {
        return refuse("method");
    }
    if (!header_text_is_safe(request.user_agent.view())) {
        return refuse("user agent");
    }
    for (const auto& h : request.headers) {
        if (h.name.empty() || !header_text_is_safe(h.name) ||
            h.name.find(':') != std::string::npos || !header_text_is_safe(h.value.view())) {
            return refuse("header");
        }
    }
    return {};
}

}  // namespace vellora::lighting
