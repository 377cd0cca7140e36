/*
 * Builds type signatures as text and hashes them into interface ids. The signature functions nest:
 * the text one returns can be an argument to another, and the finished text goes to
 * parameterized_iid, which hashes it byte for byte, so a different letter case or a stray space
 * gives a different id.
 */
#include "platform/winrt_signature.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "base/crypto.hpp"

namespace vellora::platform::winrt {
namespace {

// The namespace every parameterised interface id is derived in, as its big-endian bytes.
constexpr std::array<std::uint8_t, 16> kPinterfaceNamespace{
    0x11, 0xf4, 0x7a, 0xd5, 0x7b, 0x73, 0x42, 0xc0, 0xab, 0xae, 0x87, 0x8b, 0x1e, 0x16, 0xad, 0xee};

}  // namespace

std::string guid_signature(const Guid& id) {
    // Two braces, 32 hex digits and four hyphens make 38 characters, plus the terminating zero.
    char text[39];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned>(id.data1), static_cast<unsigned>(id.data2),
                  static_cast<unsigned>(id.data3), id.data4[0], id.data4[1], id.data4[2],
                  id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
    return text;
}

std::string pinterface_signature(const Guid& generic,
                                 std::initializer_list<std::string_view> args) {
    std::string s = "pinterface(" + guid_signature(generic);
    // Each argument brings its own leading semicolon, so an empty list yields just
    // pinterface({id}).
    for (const std::string_view a : args) {
        s += ';';
        s += a;
    }
    s += ')';
    return s;
}

std::string runtime_class_signature(std::string_view class_name,
                                    std::string_view default_interface_signature) {
    std::string s = "rc(";
    s += class_name;
    s += ';';
    s += default_interface_signature;
    s += ')';
    return s;
}

Result<Guid> parameterized_iid(std::string_view signature) {
    std::vector<std::uint8_t> data(kPinterfaceNamespace.begin(), kPinterfaceNamespace.end());
    data.insert(data.end(), signature.begin(), signature.end());
    VELLORA_ASSIGN_OR_RETURN(const Sha1Digest digest, sha1(ByteView(data)));
    std::array<std::uint8_t, 16> b{};
    // SHA-1 gives 20 bytes; the last four are dropped.
    std::copy_n(digest.begin(), b.size(), b.begin());
    // Version 5 (name-based, SHA-1) and the standard variant.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x50);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
    Guid id;
    // The digest is read in big-endian order, so the fields are put together by shifts and not
    // copied: bytes 12 34 56 78 become 0x12345678 on any machine.
    id.data1 = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
               (std::uint32_t{b[2]} << 8) | b[3];
    id.data2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
    id.data3 = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
    std::copy(b.begin() + 8, b.end(), id.data4.begin());
    return id;
}

}  // namespace vellora::platform::winrt
