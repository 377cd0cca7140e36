#pragma once
// The decisions about the NetEase Cloud Music client that do not need the system: how its
// memory values, its playing-list file, cover addresses and IPC messages are judged. Everything
// read from the client is outside input and is checked here before anything acts on it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "base/crypto.hpp"
#include "base/json.hpp"
#include "media_control/music_client.hpp"

namespace vellora::media_control {

// Addresses below this are never valid in the client's memory.
inline constexpr std::uint64_t kMinClientAddress = 65'537;
inline constexpr double kPositionSlack = 0.25;       // seconds past the duration still accepted
inline constexpr double kMaxTrackDuration = 86'400;  // seconds
inline constexpr std::uint64_t kMaxPlayingListBytes = 8'388'608;
inline constexpr std::size_t kMaxCoverPathBytes = 4'096;
inline constexpr std::size_t kIpcMappingBytes = 65'536;
inline constexpr std::uint32_t kIpcMessage = 0x8001;
inline constexpr std::string_view kDefaultCoverHostSuffix = "music.126.net";

// A track id written as text: an optional "+" and then decimal digits only, within 64 bits.
std::optional<std::uint64_t> parse_track_id_text(std::string_view text);

// The 16 bytes at the end of the client's pointer chain: 1 to 15 ASCII digits and then a byte
// that is not a digit.
std::optional<std::uint64_t> track_id_from_bytes(std::span<const std::uint8_t, 16> bytes);

// base + offset when that does not overflow and lands at or above kMinClientAddress.
std::optional<std::uint64_t> client_address(std::uint64_t base, std::uint64_t offset);

// Whether two reads of the client make a sample worth believing.
bool is_plausible_sample(std::optional<std::uint64_t> track_id, double position, double duration,
                         std::optional<std::uint64_t> second_track_id);

// The reference a later sample is compared with to tell whether the track moves.
struct TimedSample {
    std::uint64_t track_id = 0;
    double position = 0;
    Instant taken{};
};

struct PlayingVerdict {
    PlaybackState state = PlaybackState::unknown;
    bool becomes_reference = false;  // the sample replaces the reference
};

// Playing when the position moved by more than 0.03 s over at least 0.2 s of the same track.
PlayingVerdict judge_playing(const std::optional<TimedSample>& reference,
                             const TimedSample& sample);

// The string "name" values of the array's object elements, in order.
std::vector<std::string> collect_artist_names(const json::Value& artists);
// The same joined with "/".
std::string artists_text(const json::Value& artists);

// A track found in the playing list, with the cover address it names (if any).
struct PlayingListTrack {
    NetEaseTrack track;
    std::optional<std::string> picture_url;
};

// The first entry of "list" whose track id matches decides; its trimmed "name" must not be empty.
std::optional<PlayingListTrack> find_playing_list_track(const json::Value& root,
                                                        std::uint64_t track_id,
                                                        PlaybackState state);

// "%LOCALAPPDATA%\NetEase\CloudMusic\webdata\file\playingList"; none unless the folder is an
// absolute path (a relative one would name a file beside whatever the current folder is).
std::optional<std::string> playing_list_path(std::string_view local_app_data);

// What a cover download asks for: always HTTPS on port 443.
struct CoverRequest {
    std::string host;         // lower-case
    std::string object_path;  // "/" + path + "?param=96y96"
};

// Only plain host names at or below the image host's domain, with short printable paths.
std::optional<CoverRequest> check_cover_url(std::string_view url, std::string_view host_suffix);

// The IPC message with its closing zero byte; none when the JSON would not fit the mapping.
std::optional<std::string> netease_ipc_payload(std::string_view command_url);

// The four ticks a mapping name is tried with, in order, wrapping at 32 bits.
std::array<std::uint32_t, 4> netease_mapping_ticks(std::uint32_t tick);
// "orpheus_ipc_<pid>_<tick>".
std::string netease_mapping_name(std::uint32_t process_id, std::uint32_t tick);

// 64 lower-case hexadecimal characters.
std::string sha256_hex(const Sha256Digest& digest);

// One module loaded in the client's process.
struct LoadedModule {
    std::string path;  // UTF-8
    std::uint64_t base = 0;
    std::uint64_t size = 0;
};

// The first "cloudmusic.dll" loaded from the executable's own folder (case ignored), so a
// library of the same name from elsewhere is never taken for the client's.
const LoadedModule* choose_client_module(std::span<const LoadedModule> modules,
                                         std::string_view exe_path);

}  // namespace vellora::media_control
