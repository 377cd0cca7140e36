#include "lighting/client.hpp"

#include "lighting/storage.hpp"

namespace vellora::lighting {

LightingClient new_lighting_client(const LightingPlatform& platform,
                                   const std::filesystem::path& folder) {
    LightingClient client;
    client.folder = folder;
    client.lan = load_lan_sessions(platform, folder);
    client.last_call_lan = false;
    client.platform = &platform;
    return client;
}

LightingClient new_lighting_client(const std::filesystem::path& folder) {
    return new_lighting_client(system_lighting_platform(), folder);
}

std::shared_ptr<SharedLightingClient> shared_lighting_client() {
    static std::mutex guard;
    static std::shared_ptr<SharedLightingClient> shared;
    std::lock_guard lock(guard);
    if (!shared) {
        const auto folder = lighting_dir();
        if (!folder) {
            return nullptr;
        }
        shared = std::make_shared<SharedLightingClient>();
        shared->client = new_lighting_client(*folder);
    }
    return shared;
}

}  // namespace vellora::lighting
