#pragma once
// Finding the account's lamps: homes and their device pages from the cloud (the list stored in
// "state.json" when the cloud cannot deliver), LAN hints kept on the way, the lamp to show
// chosen and read, and the list saved with its snapshot.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "lighting/client.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

inline constexpr std::string_view kInvalidHomeListText = "米家返回了无效的家庭列表。";
inline constexpr std::string_view kNoLampsText = "没有在米家账户中找到灯具。";
inline constexpr int kMostDevicePages = 30;

struct LampListing {
    LampState shown;
    std::vector<Device> lamps;
};

// The client is used exclusively for the whole call.
Result<LampListing> list_cloud_lamps(LightingClient& client, std::optional<LampState> previous);

using LampListSink = std::function<void(Result<LampListing>)>;

// Body of the lighting page's lamp-list worker: holds the shared client's lock for the whole
// listing and replies once (not at all when the thread's apartment cannot be set up).
void list_lamps_job(std::shared_ptr<SharedLightingClient> client, std::optional<LampState> previous,
                    LampListSink reply);

}  // namespace vellora::lighting
