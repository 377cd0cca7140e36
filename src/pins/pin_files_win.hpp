#pragma once
// What the file system and the shell say about files dropped on the dock: their metadata, the
// program a shortcut starts, and the paths a drop carries.

#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "pins/dropped_files.hpp"

namespace vellora::pins {

// The most files one drop pins.
inline constexpr std::size_t kMaxDroppedFiles = 512;

// The metadata of the path itself (a link is not followed); none when it cannot be read.
std::optional<FileMetadata> read_file_metadata(const std::filesystem::path& path);

// The program a shell link ("lnk") starts: none when the link passes arguments or its target
// is not an absolute path to an "exe" file. Needs COM on the calling thread.
Result<std::optional<std::string>> resolve_shortcut_target(const std::filesystem::path& path);

// The paths of a drop, at most kMaxDroppedFiles, empty ones skipped; the drop is finished.
std::vector<std::filesystem::path> read_dropped_files(HDROP drop);

class WinDropFacts final : public StoreDropFacts {
  public:
    std::optional<FileMetadata> metadata(const std::filesystem::path& path) override {
        return read_file_metadata(path);
    }
    Result<std::optional<std::string>> resolve_shortcut_target(
        const std::filesystem::path& path) override {
        return pins::resolve_shortcut_target(path);
    }
};

}  // namespace vellora::pins
