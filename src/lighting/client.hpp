#pragma once
// The connection state every lamp call goes through. One caller at a time: owners hold it
// under a mutex for the whole operation.

#include <filesystem>
#include <memory>
#include <mutex>

#include "lighting/lan/sessions.hpp"
#include "lighting/platform.hpp"

namespace vellora::lighting {

struct LightingClient {
    std::filesystem::path folder;
    LanSessions lan;
    // Set after a call that the local network answered acceptably, cleared when a call goes to
    // the cloud.
    bool last_call_lan = false;
    const LightingPlatform* platform = nullptr;
};

// Loads the folder's "lan.dat" (a missing or unreadable file gives an empty table) and clears
// the flag. Never fails.
LightingClient new_lighting_client(const LightingPlatform& platform,
                                   const std::filesystem::path& folder);
LightingClient new_lighting_client(const std::filesystem::path& folder);

struct SharedLightingClient {
    std::mutex mutex;
    LightingClient client;
};

// The process-wide client for the lighting folder, built on first use; none while there is no
// lighting folder.
std::shared_ptr<SharedLightingClient> shared_lighting_client();

}  // namespace vellora::lighting
