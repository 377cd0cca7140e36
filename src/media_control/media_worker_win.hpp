#pragma once
// The two media worker threads: one serves commands, the other state queries, so a slow
// command never holds up what the dock shows. Each thread owns its session backend, its music
// client and its cover cache; only the command thread has player routes.

#include <functional>
#include <memory>

#include "base/channel.hpp"
#include "media_control/media_messages.hpp"
#include "media_control/music_client.hpp"
#include "media_control/player_routes.hpp"

namespace vellora::media_control {

// How each thread makes what it owns; called on that thread. A thread without a client ends at
// once. Without routes, a command that no session takes ends in failure.
struct MediaWorkerSetup {
    std::function<std::unique_ptr<MusicClient>()> make_client;
    std::function<std::unique_ptr<PlayerRoutes>()> make_routes;
};

// Serves one request channel until it closes or nobody takes the replies. Enters the
// multithreaded apartment first; when that fails the thread ends at once and its channel
// closes, which the dock sees as workers gone.
// The command thread also makes its player routes.
void media_worker_thread(Receiver<MediaRequest> requests, Sender<MediaReply> replies,
                         const MediaWorkerSetup& setup, bool serves_commands);

// Starts both threads. Dropping the pool's senders ends them. A thread that cannot be started
// leaves its channel closed, as a thread that ended would.
MediaWorkerPool start_media_workers(MediaWorkerSetup setup);

}  // namespace vellora::media_control
