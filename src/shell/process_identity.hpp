#pragma once
// What a process says about itself: its image path and its app user model id.

#include <cstdint>
#include <optional>
#include <string>

namespace vellora::shell {

struct ProcessIdentity {
    std::optional<std::string> image_path;  // full Win32 path
    std::optional<std::string> app_id;

    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

// One process of a process snapshot.
struct ProcessEntry {
    std::uint32_t process_id = 0;
    std::string exe_file_name;  // as the snapshot reports it
};

}  // namespace vellora::shell
