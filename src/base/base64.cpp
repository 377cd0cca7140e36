#include "base/base64.hpp"

#include <array>

namespace vellora {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_decode_table() {
    std::array<std::uint8_t, 256> table{};
    for (auto& v : table) {
        v = kInvalid;
    }
    for (std::uint8_t i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    }
    return table;
}

constexpr auto kDecode = make_decode_table();

constexpr int kErrorInvalidData = 13;  // ERROR_INVALID_DATA

Error invalid(const char* why) {
    return Error::from_win32(kErrorInvalidData, std::string("invalid Base64: ") + why);
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

Result<SecretBuffer> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return invalid("length is not a multiple of 4");
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    const std::size_t data_chars = text.size() - padding;
    for (std::size_t i = 0; i < data_chars; ++i) {
        if (kDecode[static_cast<unsigned char>(text[i])] == kInvalid) {
            return invalid(text[i] == '=' ? "padding in the middle"
                                          : "character outside the alphabet");
        }
    }
    // Written straight into its final buffer so no partial copy of the secret is left behind.
    SecretBuffer out(text.size() / 4 * 3 - padding);
    std::uint8_t* dst = out.data();
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < data_chars; ++i) {
        acc = (acc << 6) | kDecode[static_cast<unsigned char>(text[i])];
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *dst++ = static_cast<std::uint8_t>(acc >> bits);
        }
    }
    // Leftover bits (4 with "==", 2 with "=") must be zero in the canonical form.
    const bool stray_bits = bits > 0 && (acc & ((1u << bits) - 1)) != 0;
    acc = 0;
    if (stray_bits) {
        return invalid("non-zero bits before the padding");
    }
    return out;
}

}  // namespace vellora
