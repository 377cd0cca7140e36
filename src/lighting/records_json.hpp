#pragma once
// JSON forms of the lighting records. Records are written compact with their fields in the
// declared order and maps sorted by key bytes; readers skip unknown keys, refuse a listed key
// given twice or missing, and check every field's JSON type and integer width.

#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"
#include "base/secret_buffer.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

// One JSON value surrounded only by spaces, tabs, CR and LF; a byte-order mark is refused.
Result<json::Value> parse_record_text(std::string_view text);

Result<Device> read_device(const json::Value& v);
json::Value write_device(const Device& d);

Result<Scene> read_scene(const json::Value& v);
json::Value write_scene(const Scene& s);

Result<Property> read_property(const json::Value& v);
json::Value write_property(const Property& p);

// Snapshot form of a LampState: reading gives connection Unknown and latency 0.
Result<LampState> read_snapshot(const json::Value& v);
json::Value write_snapshot(const LampState& state);

Result<Saved> read_saved(const json::Value& v);
json::Value write_saved(const std::vector<Device>& devices, const LampState& state);
std::string saved_to_text(const std::vector<Device>& devices, const LampState& state);
Result<Saved> saved_from_text(std::string_view text);

// "lan.dat" plaintext: a compact array of Hint objects. Both directions keep the token text in
// wiping buffers; the parse tree is wiped before it is released.
Result<std::vector<Hint>> hints_from_text(std::string_view text);
SecretBuffer hints_to_text(const std::vector<Hint>& hints);

// The Account view of the "account.dat" plaintext (other keys are skipped).
Result<Account> account_from_text(std::string_view text);

Result<Recipe> read_recipe(const json::Value& v);
json::Value write_recipe(const Recipe& r);

}  // namespace vellora::lighting
