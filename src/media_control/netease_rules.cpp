/*
 * Decides, without reaching for the system, whether bytes form a track id, whether a sample is
 * believable, whether playback moves, which list entry and which module match, and which cover
 * URLs may be fetched. The functions keep no state and work from their arguments and fixed limits.
 * In a read, the id from track_id_from_bytes goes through is_plausible_sample and judge_playing
 * before find_playing_list_track looks it up.
 */
#include "media_control/netease_rules.hpp"

#include <chrono>
#include <cmath>
#include <limits>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::media_control {

namespace {

constexpr bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

std::optional<std::uint64_t> parse_digits(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (!is_digit(c)) {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Asks whether value * 10 + digit would pass the maximum, without computing it. With value
        // 1844674407370955161, digit 5 gives exactly the maximum and digit 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

constexpr bool is_host_char(char c) noexcept {
    return (c >= 'a' && c <= 'z') || is_digit(c) || c == '-' || c == '.';
}

// C0, DEL and C1 controls; text that is not UTF-8 counts as unsafe too, since it could not be
// handed to the system unchanged.
bool has_control_or_bad_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t len = 0;
        if (!decode_utf8_at(text, i, cp, len)) {
            return true;
        }
        // Tested on code points, not bytes: "À" is C3 80 in UTF-8, and its second byte alone would
        // look like a C1 control.
        if (cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) {
            return true;
        }
        i += len;
    }
    return false;
}

}  // namespace

std::optional<std::uint64_t> parse_track_id_text(std::string_view text) {
    // One plus sign is allowed: "+42" gives 42, while "+", "++42" and "-1" give nothing.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    return parse_digits(text);
}

std::optional<std::uint64_t> track_id_from_bytes(std::span<const std::uint8_t, 16> bytes) {
    std::size_t digits = 0;
    while (digits < bytes.size() && is_digit(static_cast<char>(bytes[digits]))) {
        ++digits;
    }
    // Sixteen digits fill the buffer without showing where the number ends, so it could go on in
    // memory; at most 15 are accepted. "12345" followed by a zero byte gives 12345.
    if (digits == 0 || digits > 15) {
        return std::nullopt;
    }
    return parse_digits(std::string_view(reinterpret_cast<const char*>(bytes.data()), digits));
}

std::optional<std::uint64_t> client_address(std::uint64_t base, std::uint64_t offset) {
    // Compared this way round so that the sum cannot wrap: with a base 15 below the maximum,
    // offset 16 is refused instead of becoming address 0.
    if (offset > std::numeric_limits<std::uint64_t>::max() - base) {
        return std::nullopt;
    }
    const std::uint64_t address = base + offset;
    if (address < kMinClientAddress) {
        return std::nullopt;
    }
    return address;
}

bool is_plausible_sample(std::optional<std::uint64_t> track_id, double position, double duration,
                         std::optional<std::uint64_t> second_track_id) {
    if (!track_id || *track_id == 0) {
        return false;
    }
    if (!std::isfinite(duration) || !(duration > 0) || duration > kMaxTrackDuration) {
        return false;
    }
    // NaN fails every ordering comparison, so without isfinite it would slip past both range
    // tests. A position slightly past the end is allowed, by kPositionSlack.
    if (!std::isfinite(position) || position < 0 || position > duration + kPositionSlack) {
        return false;
    }
    return second_track_id && *second_track_id == *track_id;
}

PlayingVerdict judge_playing(const std::optional<TimedSample>& reference,
                             const TimedSample& sample) {
    using namespace std::chrono_literals;
    if (!reference || reference->track_id != sample.track_id) {
        return {PlaybackState::unknown, true};
    }
    // The old reference is kept here. Were it replaced, polls every 100 ms would each see a gap of
    // 100 ms and never reach a verdict; as it is, a reference at 0 ms is judged by the poll at 200
    // ms.
    if (sample.taken - reference->taken < 200ms) {
        return {PlaybackState::unknown, false};
    }
    // The distance counts in both directions, so a jump back is movement too: 10.00 to 10.20 is
    // playing, 10.00 to 10.02 is paused.
    const bool moved = std::fabs(sample.position - reference->position) > 0.03;
    return {moved ? PlaybackState::playing : PlaybackState::paused, true};
}

std::vector<std::string> collect_artist_names(const json::Value& artists) {
    std::vector<std::string> names;
    if (!artists.is_array()) {
        return names;
    }
    for (const auto& artist : artists.items()) {
        if (!artist.is_object()) {
            continue;
        }
        const json::Value* name = artist.find("name");
        if (name != nullptr && name->is_string()) {
            names.push_back(*name->as_string());
        }
    }
    return names;
}

std::string artists_text(const json::Value& artists) {
    std::string text;
    const auto names = collect_artist_names(artists);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += '/';
        }
        text += names[i];
    }
    return text;
}

std::optional<PlayingListTrack> find_playing_list_track(const json::Value& root,
                                                        std::uint64_t track_id,
                                                        PlaybackState state) {
    if (!root.is_object()) {
        return std::nullopt;
    }
    const json::Value* list = root.find("list");
    if (list == nullptr || !list->is_array()) {
        return std::nullopt;
    }
    for (const auto& entry : list->items()) {
        const json::Value* track = entry.is_object() ? entry.find("track") : nullptr;
        if (track == nullptr || !track->is_object()) {
            continue;
        }
        const json::Value* id_value = track->find("id");
        if (id_value == nullptr) {
            continue;
        }
        // The id may be a number or text; one of another type leaves this empty and the entry is
        // skipped.
        std::optional<std::uint64_t> id;
        if (id_value->is_number()) {
            id = id_value->as_u64();
        } else if (id_value->is_string()) {
            id = parse_track_id_text(*id_value->as_string());
        }
        if (!id || *id != track_id) {
            continue;
        }
        const json::Value* name = track->find("name");
        // The right entry is found by now, so a missing or blank title ends the search instead of
        // moving on to a later entry with the same id.
        if (name == nullptr || !name->is_string()) {
            return std::nullopt;
        }
        const std::string_view title = trim_unicode_white_space(*name->as_string());
        if (title.empty()) {
            return std::nullopt;
        }
        PlayingListTrack found;
        found.track.title = std::string(title);
        if (const json::Value* artists = track->find("artists"); artists != nullptr) {
            found.track.artists = artists_text(*artists);
        }
        found.track.track_id = track_id;
        found.track.playing = state;
        if (const json::Value* album = track->find("album");
            album != nullptr && album->is_object()) {
            if (const json::Value* pic = album->find("picUrl");
                pic != nullptr && pic->is_string()) {
                found.picture_url = *pic->as_string();
            }
        }
        return found;
    }
    return std::nullopt;
}

std::optional<std::string> playing_list_path(std::string_view local_app_data) {
    if (!is_absolute_path(local_app_data)) {
        return std::nullopt;
    }
    return join_path(local_app_data, "NetEase\\CloudMusic\\webdata\\file\\playingList");
}

// Builds the request anew from the checked host and path, so the scheme and the URL's own query do
// not survive: path "a/b.jpg?x=1" becomes "/a/b.jpg?param=96y96".
std::optional<CoverRequest> check_cover_url(std::string_view url, std::string_view host_suffix) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view scheme = url.substr(0, scheme_end);
    if (scheme != "http" && scheme != "https") {
        return std::nullopt;
    }
    const std::string_view rest = url.substr(scheme_end + 3);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string host = ascii_lower(rest.substr(0, slash));
    // Neither ':' nor '@' is a host character, so a URL with a port or a user name is refused.
    for (const char c : host) {
        if (!is_host_char(c)) {
            return std::nullopt;
        }
    }
    // Only the suffix itself or a name below it: "evilmusic.126.net" is someone else's host.
    const std::string suffix = ascii_lower(host_suffix);
    // An empty suffix would equal an empty host and accept any host that ends in a dot.
    if (suffix.empty()) {
        return std::nullopt;
    }
    // The size test keeps the index from wrapping. For "p1.music.126.net" and the suffix
    // "music.126.net" the index is 16 - 13 - 1 = 2, the dot.
    const bool below = host.size() > suffix.size() && host.ends_with(suffix) &&
                       host[host.size() - suffix.size() - 1] == '.';
    if (host != suffix && !below) {
        return std::nullopt;
    }
    std::string_view path = rest.substr(slash + 1);
    path = path.substr(0, path.find_first_of("?#"));
    if (path.size() > kMaxCoverPathBytes || has_control_or_bad_utf8(path)) {
        return std::nullopt;
    }
    CoverRequest request;
    request.host = host;
    request.object_path = "/" + std::string(path) + "?param=96y96";
    return request;
}

std::optional<std::string> netease_ipc_payload(std::string_view command_url) {
    std::string message = netease_ipc_message(command_url);
    // The limit itself is refused because the zero byte added below needs the last place: a
    // message of kIpcMappingBytes - 1 bytes ends up at exactly the limit.
    if (message.size() >= kIpcMappingBytes) {
        return std::nullopt;
    }
    message.push_back('\0');
    return message;
}

std::array<std::uint32_t, 4> netease_mapping_ticks(std::uint32_t tick) {
    // Unsigned arithmetic wraps, so a tick of 4294967295 is followed by 0, 1 and 2.
    return {tick, tick + 1u, tick + 2u, tick + 3u};
}

std::string netease_mapping_name(std::uint32_t process_id, std::uint32_t tick) {
    return "orpheus_ipc_" + std::to_string(process_id) + "_" + std::to_string(tick);
}

std::string sha256_hex(const Sha256Digest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        // Both halves are written each time, the high one first, so 0x0A becomes "0a" and the text
        // keeps its full length.
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0x0F]);
    }
    return text;
}

// The name alone is not enough: a "cloudmusic.dll" from a folder other than the executable's is
// passed over. The result points into `modules`, whose elements must outlive it.
const LoadedModule* choose_client_module(std::span<const LoadedModule> modules,
                                         std::string_view exe_path) {
    const auto exe_folder = path_parent(exe_path);
    if (!exe_folder) {
        return nullptr;
    }
    const std::string folder = unicode_lower(*exe_folder);
    for (const auto& module : modules) {
        const auto name = path_file_name(module.path);
        if (!name || !equals_ignore_ascii_case(*name, "cloudmusic.dll")) {
            continue;
        }
        const auto module_folder = path_parent(module.path);
        if (module_folder && path_equals(unicode_lower(*module_folder), folder)) {
            return &module;
        }
    }
    return nullptr;
}

}  // namespace vellora::media_control
