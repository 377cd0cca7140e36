/*
 * Runs the media workers on two detached threads, each of which builds its own client and backend
 * and then stays in the request loop until that returns. The threads share the setup, through a
 * shared pointer because they can outlive the call that started them, and they send into the same
 * reply channel. Leaving the thread function drops that thread's channel ends.
 */
#include "media_control/media_worker_win.hpp"

#include <utility>

#include "base/clock.hpp"
#include "base/com_win.hpp"
#include "base/detached_thread.hpp"
#include "media_control/media_sessions_win.hpp"
#include "media_control/media_worker.hpp"
#include "shell/process_info_win.hpp"

namespace vellora::media_control {

void media_worker_thread(Receiver<MediaRequest> requests, Sender<MediaReply> replies,
                         const MediaWorkerSetup& setup, bool serves_commands) {
    const RoInitScope apartment(false);
    if (!apartment.ok() || !setup.make_client) {
        return;  // the channels close with this frame; the dock sees the workers gone
    }
    const std::unique_ptr<MusicClient> client = setup.make_client();
    if (!client) {
        return;
    }
    std::unique_ptr<PlayerRoutes> routes;
    if (serves_commands && setup.make_routes) {
        routes = setup.make_routes();
    }
    WinSessionBackend backend;
    // Holds references and a plain pointer, so the backend, client and routes must be declared
    // before it and outlive the loop.
    MediaWorkerContext context{backend,
                               *client,
                               routes.get(),
                               [](std::uint32_t process_id) {
                                   return shell::process_image_and_app_id(process_id).image_path;
                               },
                               system_clock(),
                               {}};
    media_command_worker(requests, replies, context);
    // The Windows Runtime objects go before the apartment does.
}

MediaWorkerPool start_media_workers(MediaWorkerSetup setup) {
    auto [pool, ends] = make_media_channels();
    const auto shared = std::make_shared<const MediaWorkerSetup>(std::move(setup));
    // This thread copies the reply sender and the second one moves it; the copy has to come first,
    // or it would be taken from an emptied sender.
    start_detached_thread(
        [requests = std::move(ends.commands), replies = ends.replies, shared]() mutable {
            media_worker_thread(std::move(requests), std::move(replies), *shared, true);
        },
        "Vellora media commands");
    start_detached_thread(
        [requests = std::move(ends.queries), replies = std::move(ends.replies), shared]() mutable {
            media_worker_thread(std::move(requests), std::move(replies), *shared, false);
        },
        "Vellora media state");
    return std::move(pool);
}

}  // namespace vellora::media_control
