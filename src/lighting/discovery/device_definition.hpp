#pragma once
// What a lamp can do: its MIoT device spec, downloaded by spec type and boiled down to the
// lighting properties the program drives, then the lamp's current values.

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"
#include "lighting/client.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

inline constexpr std::string_view kInvalidSpecText = "米家返回了无效的设备规格。";
inline constexpr std::string_view kNoControlSpecText = "此灯具暂未提供可用的控制规格。";
inline constexpr std::string_view kLymaxModel = "lymax.light.jfzndm";
inline constexpr std::string_view kSpecUserAgent = "Vellora";
inline constexpr int kSpecReceiveMs = 6500;

Device clone_device(const Device& device);

// Whether the spec type names the LYMAX lamp (its sixth colon-separated field is
// "lymax-jfzndm"), whose seat sensor and own scene names count.
bool is_lymax_spec_type(std::string_view spec_type);

// A value-list entry as a named value; none when its "value" is no unsigned 32-bit integer.
std::optional<Scene> scene_from_choice(std::string_view spec_type, const json::Value& choice);

// The kept properties of a spec document.
Result<PropertyMap> parse_device_spec(std::string_view spec_type, std::string_view document);

// "/miot-spec-v2/instance?type=" with the spec type percent-encoded.
std::string device_spec_path(std::string_view spec_type);

// The spec document's body; any failure and any status but 200 is the cloud-unreachable text.
Result<std::string> download_device_spec(const LightingPlatform& platform, std::string_view host,
                                         std::string_view path);

// The lamp's properties (reused from a previous state of the same spec type, else downloaded)
// and its freshly read values.
Result<LampState> fetch_device_spec(LightingClient& client, Device device,
                                    std::optional<LampState> previous);

}  // namespace vellora::lighting
