#pragma once
// The media workers as the product runs them: each thread reads the NetEase client with the
// known client builds of the data folder's "netease_builds.json", and the command thread has
// the player-window routes.

#include <filesystem>

#include "media_control/media_messages.hpp"

namespace vellora::media_control {

// A damaged builds file is set aside: the client is then read with no known build (commands
// still reach it through its command line).
MediaWorkerPool start_product_media_workers(const std::filesystem::path& data_folder);

}  // namespace vellora::media_control
