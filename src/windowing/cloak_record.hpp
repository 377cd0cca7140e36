#pragma once
// A cloak put on a shell window is also written onto that window (three window properties),
// so that whoever restores the shell later, even another process after this one crashed,
// can find every window still cloaked and undo exactly what was changed.

#include <cstdint>
#include <optional>

namespace vellora::windowing {

inline constexpr wchar_t kCloakStyleProperty[] = L"Vellora.Cloak.Style";
inline constexpr wchar_t kCloakLayeredProperty[] = L"Vellora.Cloak.Layered";
inline constexpr wchar_t kCloakProcessProperty[] = L"Vellora.Cloak.Process";

// What a cloak changed (the fields of the drawing layer's WindowCloak, as plain numbers).
struct CloakRecord {
    bool had_layered_attributes = false;
    std::uint32_t color_key = 0;  // COLORREF, 24 bits used
    std::uint8_t alpha = 0;
    std::uint32_t layered_flags = 0;  // LWA_* bits
    std::uint32_t old_ex_style = 0;
    std::uint32_t added_bits = 0;
    std::uint32_t process_id = 0;
    friend bool operator==(const CloakRecord&, const CloakRecord&) = default;
};

struct PackedCloak {
    std::uint64_t style = 0;
    std::uint64_t layered = 0;
    std::uint64_t process = 0;
    friend bool operator==(const PackedCloak&, const PackedCloak&) = default;
};

// Every packed value is non-zero, so a missing property (read as 0) is never taken for one.
PackedCloak pack_cloak(const CloakRecord& record);
std::optional<CloakRecord> unpack_cloak(const PackedCloak& packed);

}  // namespace vellora::windowing
