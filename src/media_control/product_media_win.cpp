#include "media_control/product_media_win.hpp"

#include <memory>
#include <utility>

#include "media_control/media_worker_win.hpp"
#include "media_control/netease_config.hpp"
#include "media_control/netease_win.hpp"
#include "media_control/player_routes_win.hpp"

namespace vellora::media_control {

MediaWorkerPool start_product_media_workers(const std::filesystem::path& data_folder) {
    auto config = std::make_shared<const NetEaseConfig>(load_netease_config(data_folder).config);
    MediaWorkerSetup setup;
    setup.make_client = [config] { return make_netease_client(*config); };
    setup.make_routes = [] { return make_player_routes(); };
    return start_media_workers(std::move(setup));
}

}  // namespace vellora::media_control
