#pragma once
// The rules behind holding the player window out of sight while the client is commanded over
// its own channel, and behind giving it back exactly as it was.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/clock.hpp"

namespace vellora::media_control {

// A window that is already the visible, not minimised foreground window needs no hiding: the
// user is looking at it, and a command there changes nothing about where it is.
bool hold_needs_cloak(bool is_foreground, bool visible, bool minimised);

// What a hold changed on the player window besides its cloak. It is written onto the window
// itself, so that the next start can undo it when this process ended in the middle of a hold.
struct PlayerHoldRecord {
    bool hidden_by_us = false;
    bool disabled_by_us = false;
    std::uint32_t process_id = 0;
    friend bool operator==(const PlayerHoldRecord&, const PlayerHoldRecord&) = default;
};

// Never 0, so a missing window property (read as 0) is never taken for a record.
std::uint64_t pack_hold_record(const PlayerHoldRecord& record);
std::optional<PlayerHoldRecord> unpack_hold_record(std::uint64_t packed);

// One look at the window while it is given back.
struct SettleFacts {
    bool was_visible = false;
    bool was_minimised = false;
    bool visible = false;
    bool minimised = false;
    bool player_has_foreground = false;  // the foreground window belongs to the player
};

// The window is back in its old visibility (and, when shown, its old minimised state) and has
// not taken the foreground.
bool is_settled(const SettleFacts& facts);

inline constexpr int kSettleRounds = 20;
inline constexpr Duration kSettleRound = std::chrono::milliseconds(15);

// Looks at the window until two rounds in a row find it settled, at most 20 rounds 15 ms
// apart. A round answers settled or not, or none when the window has left the player's process;
// then the wait ends at once and false is returned.
bool wait_until_settled(Clock& clock, const std::function<std::optional<bool>()>& round);

// Which window the player goes back below in z-order when its hold ends.
enum class ZOrderAnchor : std::uint8_t { none, previous, foreground };

struct AnchorFacts {
    bool was_visible = false;
    bool was_minimised = false;
    bool has_previous = false;  // a window was above the player when the hold began
    bool previous_visible = false;
    bool previous_is_player = false;
    bool has_foreground = false;
    bool foreground_visible = false;
    bool foreground_is_player = false;
};

ZOrderAnchor choose_zorder_anchor(const AnchorFacts& facts);

// The command line starts whatever the path names, so it is started only when it is the very
// image of the running client: a client's file name, and the same path (case ignored) as the
// image read from the client's process.
bool launch_path_matches_image(std::string_view exe_path, std::string_view process_image);

}  // namespace vellora::media_control
