#pragma once
// Atomic replacement of a file: the folder is created when missing, then a temporary "vellora-<32
// hex digits of a new GUID>.tmp" in the same folder is written, flushed to disk, closed and moved
// over the target; on any failure the temporary file is deleted and the target is left as it was.

#include <filesystem>
#include <string_view>

#include "base/error.hpp"

namespace vellora {

Result<void> write_file_atomically(const std::filesystem::path& folder,
                                   const std::filesystem::path& file_name, std::string_view bytes);

// The same for a full target path (its parent folder holds the temporary file).
Result<void> replace_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole file. A missing file gives an Error whose hresult is that of
// ERROR_FILE_NOT_FOUND (or ERROR_PATH_NOT_FOUND when the folder is missing).
Result<std::string> read_whole_file(const std::filesystem::path& path);

inline constexpr HResult kHrFileNotFound = static_cast<HResult>(0x80070002u);
inline constexpr HResult kHrPathNotFound = static_cast<HResult>(0x80070003u);
inline constexpr HResult kHrAccessDenied = static_cast<HResult>(0x80070005u);
inline constexpr HResult kHrSharingViolation = static_cast<HResult>(0x80070020u);

inline bool is_not_found(const Error& e) {
    return e.hresult() == kHrFileNotFound || e.hresult() == kHrPathNotFound;
}

// Platform halves, shared by the two functions above.
namespace detail {
Result<void> write_and_flush(const std::filesystem::path& path, std::string_view bytes);
Result<void> move_replace(const std::filesystem::path& from, const std::filesystem::path& to);
}  // namespace detail

}  // namespace vellora
