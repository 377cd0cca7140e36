#include "windowing/cloak_record.hpp"

namespace vellora::windowing {
namespace {

constexpr std::uint64_t kPresent = std::uint64_t{1} << 63;
constexpr std::uint64_t kHadLayered = std::uint64_t{1} << 62;

}  // namespace

PackedCloak pack_cloak(const CloakRecord& r) {
    PackedCloak p;
    p.style = kPresent | (std::uint64_t{r.added_bits} << 32) | r.old_ex_style;
    p.layered = kPresent | (r.had_layered_attributes ? kHadLayered : 0) |
                (std::uint64_t{r.layered_flags & 0xFFu} << 32) |
                (std::uint64_t{r.color_key & 0xFFFFFFu} << 8) | r.alpha;
    p.process = kPresent | r.process_id;
    return p;
}

std::optional<CloakRecord> unpack_cloak(const PackedCloak& p) {
    if (!(p.style & kPresent) || !(p.layered & kPresent) || !(p.process & kPresent)) {
        return std::nullopt;
    }
    CloakRecord r;
    r.added_bits = static_cast<std::uint32_t>((p.style >> 32) & 0x7FFFFFFFu);
    r.old_ex_style = static_cast<std::uint32_t>(p.style & 0xFFFFFFFFu);
    r.had_layered_attributes = (p.layered & kHadLayered) != 0;
    r.layered_flags = static_cast<std::uint32_t>((p.layered >> 32) & 0xFFu);
    r.color_key = static_cast<std::uint32_t>((p.layered >> 8) & 0xFFFFFFu);
    r.alpha = static_cast<std::uint8_t>(p.layered & 0xFFu);
    r.process_id = static_cast<std::uint32_t>(p.process & 0xFFFFFFFFu);
    return r;
}

}  // namespace vellora::windowing
