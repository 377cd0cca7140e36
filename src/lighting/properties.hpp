#pragma once
// Reading and writing a lamp's properties: the local network first, the cloud second, every
// reply checked item by item. All calls block; they run on worker threads (or the check
// modes' main thread) with the client held exclusively.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"
#include "lighting/client.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

// (property name, value) pairs, kept in their order.
using PropertyValues = std::vector<std::pair<std::string, json::Value>>;

inline constexpr std::chrono::milliseconds kFirstConfirmWait{400};
inline constexpr std::chrono::milliseconds kLaterConfirmWait{650};
inline constexpr std::chrono::milliseconds kSeatSensingWait{450};
inline constexpr int kConfirmReads = 6;

// {"did", "piid", "siid"}: the query item of one property.
json::Value property_query_item(std::string_view device_id, const Property& property);
// The query item with "value".
json::Value property_write_item(std::string_view device_id, const Property& property,
                                json::Value value);

// The acceptance rule for a reply to the items. Only reads pass an exempt property (the lamp's
// "sensor"), whose item may be missing or failed.
bool verify_property_reply(const json::Value& reply, std::span<const json::Value> items,
                           const Property* exempt, bool is_read);

// method "get" or "set"; the reply array, or an error text.
Result<json::Value> call_properties(LightingClient& client, std::string_view device_id,
                                    std::string_view method, std::vector<json::Value> items,
                                    const Property* exempt);

// (name, value) when the first reply element for the property carries a usable value.
std::optional<std::pair<std::string, json::Value>> reply_value_for(const json::Value& reply,
                                                                   std::string_view name,
                                                                   const Property& property);

Result<LampState> read_lamp_values(LightingClient& client, LampState state);
Result<void> set_lamp_property(LightingClient& client, const LampState& state,
                               std::string_view name, const json::Value& value);
// Whether the call went over the local network.
Result<bool> apply_lamp_writes(LightingClient& client, const LampState& state,
                               const PropertyValues& writes);
Result<LampState> confirm_lamp_values(LightingClient& client, LampState state,
                                      const PropertyValues& expected);
Result<LampState> set_property_confirmed(LightingClient& client, LampState state,
                                         std::string_view name, const json::Value& value);
bool try_set_confirmed(LightingClient& client, const LampState& state, std::string_view name,
                       const json::Value& value);
Result<LampState> set_lamp_power(LightingClient& client, LampState state, bool on);
Result<void> write_seat_sensing(LightingClient& client, const LampState& state, bool on);
Result<LampState> set_seat_sensing(LightingClient& client, LampState state, bool on);

}  // namespace vellora::lighting
