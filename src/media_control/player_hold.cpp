/*
 * Makes the decisions for hiding the player window and giving it back, without touching a window
 * itself: callers pass in what they observed and act on the answer. The record of a hold travels
 * as one 64-bit number, and waiting goes through a callback and a clock handed in by the caller.
 */
#include "media_control/player_hold.hpp"

#include <string>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "media_control/music_client.hpp"

namespace vellora::media_control {
namespace {

constexpr std::uint64_t kPresent = std::uint64_t{1} << 63;
constexpr std::uint64_t kHidden = std::uint64_t{1} << 33;
constexpr std::uint64_t kDisabled = std::uint64_t{1} << 32;
constexpr std::uint64_t kKnownBits = kPresent | kHidden | kDisabled | 0xFFFFFFFFu;

// Lets two spellings of one path compare equal; letter case is left to the comparison.
std::string normalised(std::string_view path) {
    std::string text(strip_verbatim_disk_prefix(path));
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    return text;
}

}  // namespace

bool hold_needs_cloak(bool is_foreground, bool visible, bool minimised) {
    return minimised || !is_foreground || !visible;
}

// The process id fills the low 32 bits and the flags sit above it. Process 1234, hidden but not
// disabled, becomes 0x80000002000004D2.
std::uint64_t pack_hold_record(const PlayerHoldRecord& record) {
    return kPresent | (record.hidden_by_us ? kHidden : 0) |
           (record.disabled_by_us ? kDisabled : 0) | record.process_id;
}

std::optional<PlayerHoldRecord> unpack_hold_record(std::uint64_t packed) {
    // A value with any unknown bit set is refused whole rather than read in part.
    if (!(packed & kPresent) || (packed & ~kKnownBits) != 0) {
        return std::nullopt;
    }
    PlayerHoldRecord record;
    record.hidden_by_us = (packed & kHidden) != 0;
    record.disabled_by_us = (packed & kDisabled) != 0;
    record.process_id = static_cast<std::uint32_t>(packed & 0xFFFFFFFFu);
    return record;
}

bool is_settled(const SettleFacts& facts) {
    if (facts.player_has_foreground) {
        return false;
    }
    if (facts.was_visible) {
        return facts.visible && facts.minimised == facts.was_minimised;
    }
    return !facts.visible;
}

// False means only that the window left the process. Running out of rounds still returns true,
// after 19 sleeps or 285 ms plus the time of the rounds.
bool wait_until_settled(Clock& clock, const std::function<std::optional<bool>()>& round) {
    int settled_in_a_row = 0;
    for (int i = 0; i < kSettleRounds; ++i) {
        const auto settled = round();
        if (!settled) {
            return false;
        }
        settled_in_a_row = *settled ? settled_in_a_row + 1 : 0;
        if (settled_in_a_row >= 2) {
            return true;
        }
        if (i + 1 < kSettleRounds) {
            clock.sleep_for(kSettleRound);
        }
    }
    return true;
}

ZOrderAnchor choose_zorder_anchor(const AnchorFacts& facts) {
    // A minimised or hidden window has no place in the stack worth restoring.
    if (!facts.was_visible || facts.was_minimised) {
        return ZOrderAnchor::none;
    }
    // A visible previous window of the player's own ends the search; the foreground window is not
    // tried instead.
    if (facts.has_previous && facts.previous_visible) {
        return facts.previous_is_player ? ZOrderAnchor::none : ZOrderAnchor::previous;
    }
    if (facts.has_foreground && facts.foreground_visible && !facts.foreground_is_player) {
        return ZOrderAnchor::foreground;
    }
    return ZOrderAnchor::none;
}

bool launch_path_matches_image(std::string_view exe_path, std::string_view process_image) {
    // A relative path is refused because its target would depend on the current folder.
    return is_cloudmusic_exe(exe_path) && is_absolute_path(normalised(exe_path)) &&
           equals_ignore_ascii_case(normalised(exe_path), normalised(process_image));
}

}  // namespace vellora::media_control
