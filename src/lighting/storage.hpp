#pragma once
// The lighting folder and its files: atomic replacement, files protected for the current user,
// and "state.json".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/guid.hpp"
#include "base/json.hpp"
#include "base/secret_buffer.hpp"
#include "lighting/platform.hpp"
#include "lighting/records.hpp"
#include "lighting/texts.hpp"

namespace vellora::lighting {

inline constexpr std::string_view kStateFileName = "state.json";

// "%LOCALAPPDATA%" joined with "Vellora/Lighting"; none when the variable is unset or empty.
// Worked out anew on every call.
std::optional<std::filesystem::path> lighting_dir();

// The variable's value (the seam under lighting_dir).
std::optional<std::filesystem::path> local_app_data_folder();

// "<32 lower-case hex digits of the GUID>.tmp".
std::string temp_file_name(const Guid& guid);

// Replaces the target with the bytes through a temporary file in the same folder that is
// flushed to disk before it is moved over the target. Missing folders are created; on failure
// the temporary file is removed and the target is left as it was.
Result<void> write_atomically(const std::filesystem::path& target, std::string_view bytes);

// Protects the plaintext for the current user and writes it atomically. Every failure is the
// error kSaveLoginFailedText. The plaintext stays the caller's to wipe.
Result<void> protect_and_write(DataProtector& protector, const std::filesystem::path& target,
                               std::string_view plaintext);

// The plaintext of a protected file; none when it is missing, unreadable, damaged or protected
// for someone else.
std::optional<SecretBuffer> read_unprotected(DataProtector& protector,
                                             const std::filesystem::path& path);

Result<void> save_lighting_state(const std::filesystem::path& folder,
                                 const std::vector<Device>& devices, const LampState& state);
// None when "state.json" is missing or not exactly one readable Saved.
std::optional<Saved> load_saved_lighting(const std::filesystem::path& folder);

// The "comment" text of a spec entry, or "".
std::string value_comment(const json::Value& v);

void wipe_buffer(SecretBuffer& buffer) noexcept;
void wipe_account(Account& account) noexcept;

}  // namespace vellora::lighting
