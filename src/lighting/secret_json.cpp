#include "lighting/secret_json.hpp"

#include <cstddef>
#include <string>

namespace vellora::lighting {

void append_json_string(SecretBuffer& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.append("\"");
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default: {
                const char esc[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                out.append(std::string_view(esc, sizeof esc));
                break;
            }
        }
    }
    out.append(text.substr(run));
    out.append("\"");
}

void wipe_json(json::Value& v) noexcept {
    if (const auto* s = v.as_string(); s && !s->empty()) {
        secure_zero(const_cast<char*>(s->data()), s->size());
    }
    if (v.is_number() && !v.number_text().empty()) {
        const std::string& t = v.number_text();
        secure_zero(const_cast<char*>(t.data()), t.size());
    }
    for (auto& item : v.items()) {
        wipe_json(item);
    }
    for (auto& [key, value] : v.members()) {
        if (!key.empty()) {
            secure_zero(key.data(), key.size());
        }
        wipe_json(value);
    }
}

}  // namespace vellora::lighting
