#pragma once
// Which builds of the NetEase Cloud Music client may be read from memory, and where covers may
// come from. The builds are data that changes with every client release, so they live in
// "netease_builds.json" in Vellora's data folder; without that file no build is read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace vellora::media_control {

struct KnownClientBuild {
    std::string sha256;  // of "cloudmusic.dll", 64 lower-case hexadecimal characters
    std::uint64_t position_offset = 0;
    std::uint64_t duration_offset = 0;  // the largest of the three
    std::uint64_t id_root_offset = 0;
    bool ipc = false;  // takes commands through its IPC window

    friend bool operator==(const KnownClientBuild&, const KnownClientBuild&) = default;
};

struct NetEaseConfig {
    std::vector<KnownClientBuild> builds;
    std::string cover_host_suffix = "music.126.net";

    friend bool operator==(const NetEaseConfig&, const NetEaseConfig&) = default;
};

inline constexpr std::string_view kNetEaseConfigFile = "netease_builds.json";

// {"coverHostSuffix": "...", "builds": [{"sha256", "positionOffset", "durationOffset",
// "idRootOffset", "ipc"}]}; both keys optional, every build field required, nothing else
// accepted.
Result<NetEaseConfig> parse_netease_config(std::string_view text);

struct NetEaseConfigLoad {
    NetEaseConfig config;
    std::optional<std::string> problem;  // why a damaged file was set aside
};

// The file in `folder`; a missing file gives the defaults, a damaged one the defaults and why.
NetEaseConfigLoad load_netease_config(const std::filesystem::path& folder);

}  // namespace vellora::media_control
