#pragma once
// The lighting check modes: mode 0 lists the account's lamps and reads every one; mode 1, on an
// account with exactly one lamp, switches and changes it, confirms every change and puts
// everything back. Both return their report; every failure is a report.

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/json.hpp"
#include "lighting/client.hpp"
#include "lighting/platform.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

inline constexpr std::string_view kUntestableLampText = "无法安全确定测试灯具的初始状态。";

// One lamp of the list as mode 0 reports it; the shown lamp's entry is built from its state
// without a further request when the listing has just read it.
json::Value lamp_report_entry(LightingClient& client, const LampState& shown, const Device& lamp);

// mode 0 checks, any other mode verifies.
json::Value run_lighting_self_test(const LightingPlatform& platform,
                                   const std::optional<std::filesystem::path>& folder, int mode);

// The product's check: the real seams (with the login refresh) and the lighting folder.
json::Value run_lighting_self_test(int mode);

}  // namespace vellora::lighting
