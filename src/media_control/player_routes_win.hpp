#pragma once
// The Windows player routes: the player's own button, the client's IPC window, its command line.
// Used on one thread, which has COM initialised (the button is found through accessibility).

#include <memory>

#include "media_control/player_routes.hpp"

namespace vellora::media_control {

std::unique_ptr<PlayerRoutes> make_player_routes();
// With the clock the holds and confirmations wait on.
std::unique_ptr<PlayerRoutes> make_player_routes(Clock& clock);

}  // namespace vellora::media_control
