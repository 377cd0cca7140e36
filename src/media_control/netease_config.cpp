/*
 * Turns the JSON table of client builds into a NetEaseConfig and refuses the whole text at the
 * first thing that does not fit. load_netease_config checks that the file exists and is small
 * enough, then hands its text to parse_netease_config, which passes each element of "builds" to
 * read_build. Failures travel up as Result errors and end as text in `problem`. `config` is
 * assigned only after a complete parse, so a damaged file never leaves half a table behind.
 */
#include "media_control/netease_config.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/json.hpp"

namespace vellora::media_control {

namespace {

// Far above any real table; a bigger file is not ours.
constexpr std::uintmax_t kMaxConfigBytes = 1 << 20;

Error bad(std::string text) {
    return Error::message_only(std::string(kNetEaseConfigFile) + ": " + std::move(text));
}

// Upper case is refused because NetEaseReader::identify compares this text character by character
// with sha256_hex, which writes lower case; an upper-case digest would load and then match no
// file.
bool is_lower_hex_digest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A plain DNS name: labels of letters, digits and "-" joined by single dots.
bool is_host_suffix(std::string_view text) {
    // Catches empty labels, which the character test below would let through because it allows
    // dots: ".a.net", "a.net." and "a..net" all end here.
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

Result<std::uint64_t> read_offset(const json::Value& v, std::string_view key, std::size_t row) {
    const auto n = v.is_number() ? v.as_u64() : std::nullopt;
    if (!n) {
        return bad("build " + std::to_string(row) + ": \"" + std::string(key) +
                   "\" must be a non-negative 64-bit integer");
    }
    return *n;
}

Result<KnownClientBuild> read_build(const json::Value& v, std::size_t row) {
    const std::string where = "build " + std::to_string(row);
    if (!v.is_object()) {
        return bad(where + " is not an object");
    }
    // The loop below would otherwise let the later value silently replace the earlier one.
    if (v.has_duplicate_keys()) {
        return bad(where + " gives a key twice");
    }
    KnownClientBuild build;
    // One bit for each required key, set once its value is stored. All five give 1 + 2 + 4 + 8 +
    // 16 = 31; a row without "ipc" stops at 15 and is refused.
    unsigned seen = 0;
    for (const auto& [key, value] : v.members()) {
        if (key == "sha256") {
            const std::string* text = value.as_string();
            if (text == nullptr || !is_lower_hex_digest(*text)) {
                return bad(where + ": \"sha256\" must be 64 lower-case hexadecimal characters");
            }
            build.sha256 = *text;
            seen |= 1u;
        } else if (key == "positionOffset") {
            VELLORA_ASSIGN_OR_RETURN(build.position_offset, read_offset(value, key, row));
            seen |= 2u;
        } else if (key == "durationOffset") {
            VELLORA_ASSIGN_OR_RETURN(build.duration_offset, read_offset(value, key, row));
            seen |= 4u;
        } else if (key == "idRootOffset") {
            VELLORA_ASSIGN_OR_RETURN(build.id_root_offset, read_offset(value, key, row));
            seen |= 8u;
        } else if (key == "ipc") {
            const auto flag = value.as_bool();
            // Tests whether there is a value, not what it is, so a plain false passes.
            if (!flag) {
                return bad(where + ": \"ipc\" must be true or false");
            }
            build.ipc = *flag;
            seen |= 16u;
        } else {
            return bad(where + ": unknown key \"" + key + "\"");
        }
    }
    if (seen != 31u) {
        return bad(where +
                   " lacks one of \"sha256\", \"positionOffset\", \"durationOffset\", "
                   "\"idRootOffset\", \"ipc\"");
    }
    // identify() holds only this offset against the module's size, so the other two are covered
    // only while they are smaller. Equality is refused as well: 100 for both position and duration
    // fails.
    if (build.duration_offset <= build.position_offset ||
        build.duration_offset <= build.id_root_offset) {
        return bad(where + ": \"durationOffset\" must be the largest offset");
    }
    return build;
}

}  // namespace

Result<NetEaseConfig> parse_netease_config(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) {
        return bad(parsed.error().message());
    }
    const json::Value& root = *parsed;
    if (!root.is_object()) {
        return bad("the file must hold an object");
    }
    if (root.has_duplicate_keys()) {
        return bad("a key is given twice");
    }
    NetEaseConfig config;
    for (const auto& [key, value] : root.members()) {
        if (key == "coverHostSuffix") {
            const std::string* suffix = value.as_string();
            if (suffix == nullptr || !is_host_suffix(*suffix)) {
                return bad("\"coverHostSuffix\" must be a lower-case host name");
            }
            config.cover_host_suffix = *suffix;
        } else if (key == "builds") {
            if (!value.is_array()) {
                return bad("\"builds\" must be an array");
            }
            for (std::size_t i = 0; i < value.items().size(); ++i) {
                VELLORA_ASSIGN_OR_RETURN(KnownClientBuild build, read_build(value.items()[i], i));
                // identify() takes the first row with a matching digest, so a second one for the
                // same file could contradict it unnoticed.
                const bool repeated = std::any_of(
                    config.builds.begin(), config.builds.end(),
                    [&](const KnownClientBuild& b) { return b.sha256 == build.sha256; });
                if (repeated) {
                    return bad("build " + std::to_string(i) + " repeats a digest");
                }
                config.builds.push_back(std::move(build));
            }
        } else {
            return bad("unknown key \"" + key + "\"");
        }
    }
    return config;
}

NetEaseConfigLoad load_netease_config(const std::filesystem::path& folder) {
    NetEaseConfigLoad load;
    const std::filesystem::path file = folder / std::string(kNetEaseConfigFile);
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        // status() may set `ec` for a file that simply is not there, so that one code counts as
        // normal; others, such as denied access, are reported.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            load.problem = std::string(kNetEaseConfigFile) + ": " + ec.message();
        }
        return load;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        load.problem = std::string(kNetEaseConfigFile) + ": " + ec.message();
        return load;
    }
    // Checked before reading so that a huge file is not pulled into memory; exactly 1,048,576
    // bytes still pass.
    if (size > kMaxConfigBytes) {
        load.problem = std::string(kNetEaseConfigFile) + ": the file is too large";
        return load;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in.is_open()) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!in.is_open() || in.bad()) {
        load.problem = std::string(kNetEaseConfigFile) + ": the file cannot be read";
        return load;
    }
    auto parsed = parse_netease_config(text);
    if (!parsed) {
        // The message already starts with the file name, which bad() put there.
        load.problem = parsed.error().message();
        return load;
    }
    load.config = std::move(parsed).value();
    return load;
}

}  // namespace vellora::media_control
