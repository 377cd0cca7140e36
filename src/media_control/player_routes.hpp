#pragma once
// The command worker's last resort for the music client, when no single media session of the
// client carried a command out: a press on the player's own button, then the client's own
// command channel while its window is held out of sight. The hold outlives the command, so the
// worker keeps it up between requests and releases it at its deadline and on its way out.

#include <cstdint>
#include <string>

#include "base/clock.hpp"
#include "media_control/media_messages.hpp"
#include "media_control/music_client.hpp"

namespace vellora::media_control {

struct PlayerCommand {
    MediaCommand command = MediaCommand::play_pause;
    bool was_playing = false;
    std::uint32_t process_id = 0;
    std::uintptr_t player_window = 0;
    std::string exe_path;  // empty when the process's image could not be read
};

class PlayerRoutes {
  public:
    virtual ~PlayerRoutes() = default;
    virtual CommandOutcome run(const PlayerCommand& command, MusicClient& client) = 0;
    // A player window is held.
    virtual bool holding() const = 0;
    // Keeps a held window out of sight and hands the foreground back; releases the hold (and
    // closes its IPC mappings) once its deadline has passed.
    virtual void upkeep(Instant now) = 0;
    // Gives a held window back at once.
    virtual void release() = 0;
};

}  // namespace vellora::media_control
