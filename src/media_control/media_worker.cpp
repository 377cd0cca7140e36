/*
 * Decides which media a state query reports and where a transport command goes. The loop at the
 * end takes one request at a time and sends one reply for it. A query picks a session and weighs
 * it against the track the music client reports; a command goes to a session where it can, and
 * otherwise to the player routes. Sessions, client, routes, process lookup and clock are all
 * reached through the context, whose cover cache carries over from one query to the next. The
 * session manager has to be obtained before sessions are listed.
 */
#include "media_control/media_worker.hpp"

#include <chrono>
#include <utility>
#include <variant>

#include "base/unicode_case.hpp"

namespace vellora::media_control {

namespace {

constexpr std::int32_t kStatusPlaying = 4;
constexpr std::int32_t kStatusPaused = 5;
constexpr auto kHoldUpkeepInterval = std::chrono::milliseconds(15);

// An empty vector rather than a null pointer, so whoever gets the cover can read its size without
// a null check.
SharedBytes no_cover() {
    return std::make_shared<const std::vector<std::uint8_t>>();
}

// A capability that cannot be read counts as absent.
bool enabled(const std::optional<bool>& flag) {
    return flag.value_or(false);
}

// Default-built, it means that nothing was chosen; the query code tests `session` for that.
struct ChosenSession {
    SessionRef session;
    PlaybackState playback = PlaybackState::unknown;
};

// The playing current session, else the first playing one, else the paused current session,
// else the first paused one.
ChosenSession choose_session(SessionBackend& backend) {
    if (!backend.ensure_manager()) {
        return {};
    }
    ChosenSession current{backend.current_session(), PlaybackState::unknown};
    if (current.session) {
        current.playback = backend.playback_state(current.session);
        // Returning here spares the listing and one state request for each listed session.
        if (current.playback == PlaybackState::playing) {
            return current;
        }
    }
    // States are kept with their sessions so the paused pass below needs no second request. With
    // the current session paused and a list of paused A and playing B, B is returned; if B is
    // paused too, the current session is.
    std::vector<ChosenSession> listed;
    // A failed listing is not the end: a paused current session can still be returned below.
    if (auto sessions = backend.sessions()) {
        for (auto& session : *sessions) {
            if (!session) {
                continue;
            }
            const PlaybackState state = backend.playback_state(session);
            if (state == PlaybackState::playing) {
                return {std::move(session), state};
            }
            listed.push_back({std::move(session), state});
        }
    }
    if (current.session && current.playback == PlaybackState::paused) {
        return current;
    }
    for (auto& entry : listed) {
        if (entry.playback == PlaybackState::paused) {
            return std::move(entry);
        }
    }
    // A session in an unknown state is not chosen, even when it is the current one.
    return {};
}

// Leaves `source_app_id` and `session` unset; only a report on a session of another program, or
// one made without a client process, fills them in afterwards.
StateReply media_state(std::uint32_t process_id, std::string title, std::string artist,
                       SharedBytes cover, PlaybackState playback) {
    StateReply reply;
    reply.media =
        ReportedMedia{std::move(title), std::move(artist), cover ? std::move(cover) : no_cover()};
    reply.playback = playback;
    reply.process_id = process_id;
    return reply;
}

}  // namespace

PlaybackState playback_state_from_status(std::int32_t status) {
    switch (status) {
        case kStatusPlaying:
            return PlaybackState::playing;
        case kStatusPaused:
            return PlaybackState::paused;
        default:
            return PlaybackState::unknown;
    }
}

std::optional<SessionCall> choose_session_call(MediaCommand command, bool was_playing,
                                               const SessionControls& controls) {
    switch (command) {
        case MediaCommand::previous:
            return enabled(controls.previous) ? std::optional(SessionCall::skip_previous)
                                              : std::nullopt;
        case MediaCommand::next:
            return enabled(controls.next) ? std::optional(SessionCall::skip_next) : std::nullopt;
        case MediaCommand::play_pause:
            break;
    }
    // The explicit call comes before the toggle because `was_playing` comes with the request and
    // may be out of date: pausing a paused session changes nothing, while a toggle would start it.
    // With `was_playing` true, no pause and a toggle present, the result is the toggle.
    if (was_playing ? enabled(controls.pause) : enabled(controls.play)) {
        return was_playing ? SessionCall::pause : SessionCall::play;
    }
    if (enabled(controls.toggle_play_pause)) {
        return SessionCall::toggle_play_pause;
    }
    return std::nullopt;
}

bool send_session_command(SessionBackend& backend, const SessionRef& session, MediaCommand command,
                          bool was_playing) {
    if (!session) {
        return false;
    }
    // The capabilities are read anew for each command, and when they show no suitable call the
    // session is left alone.
    const auto controls = backend.controls(session);
    if (!controls) {
        return false;
    }
    const auto call = choose_session_call(command, was_playing, *controls);
    return call && backend.try_call(session, *call);
}

bool is_netease_app_id(std::string_view app_id, std::optional<std::string_view> exe_path) {
    if (equals_ignore_ascii_case(app_id, "cloudmusic") ||
        equals_ignore_ascii_case(app_id, "NetEase.CloudMusic") || is_cloudmusic_exe(app_id)) {
        return true;
    }
    // An empty path is ruled out first, since it would equal an empty app id and claim that
    // session for the client.
    return exe_path && !exe_path->empty() && equals_ignore_ascii_case(app_id, *exe_path);
}

SessionRef next_netease_session(SessionBackend& backend, const std::vector<SessionRef>& sessions,
                                std::size_t& index, std::optional<std::string_view> exe_path) {
    while (index < sessions.size()) {
        // The index moves on before any check, so a second call resumes after the last match. For
        // the ids other, client, client and index 0, the first call returns the second session and
        // leaves 2, the next returns the third and leaves 3.
        const SessionRef& session = sessions[index++];
        if (!session) {
            continue;
        }
        const auto app_id = backend.source_app_id(session);
        if (app_id && is_netease_app_id(*app_id, exe_path)) {
            return session;
        }
    }
    return nullptr;
}

std::vector<std::uint8_t> read_cover(ThumbnailStream& stream) {
    const auto size = stream.size();
    // The limit is checked before the cast below; at most 4194304 gets through, which fits 32
    // bits.
    if (!size || *size == 0 || *size > kMaxCoverBytes) {
        return {};
    }
    auto bytes = stream.read(static_cast<std::uint32_t>(*size));
    return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

// A null session or unreadable properties give empty texts and an empty cover, and leave the cache
// untouched. `playback` is passed through as the caller read it.
SessionMedia read_session_media(SessionBackend& backend, const SessionRef& session,
                                const std::string& source_app_id, PlaybackState playback,
                                CoverCache& cache) {
    SessionMedia media;
    media.playback = playback;
    media.cover = no_cover();
    auto props = session ? backend.media_properties(session) : std::nullopt;
    if (!props) {
        return media;
    }
    media.title = props->title;
    media.artist = props->artist;
    // All three must match, as two programs can play the same title with different covers. A hit
    // avoids opening the thumbnail again.
    if (cache.entry && cache.entry->source_app_id == source_app_id &&
        cache.entry->title == media.title && cache.entry->artist == media.artist) {
        media.cover = cache.entry->cover ? cache.entry->cover : no_cover();
        return media;
    }
    if (auto stream = backend.open_thumbnail(*props)) {
        media.cover = std::make_shared<const std::vector<std::uint8_t>>(read_cover(*stream));
    }
    // Stored even when no cover was obtained, so a track without one is not asked for it on every
    // query. The next attempt comes after a different source, title or artist has replaced the
    // entry.
    cache.entry = CoverCache::Entry{source_app_id, media.title, media.artist, media.cover};
    return media;
}

// With a client process, the order is: another program's playing session, the client's playing
// track, another program's paused session, the client's track in any state, the client's own
// session, and last a reply without media.
MediaReply answer_state_query(MediaWorkerContext& context, std::uint32_t process_id) {
    SessionBackend& backend = context.backend;
    ChosenSession chosen = choose_session(backend);
    std::string app_id;
    if (chosen.session) {
        if (auto id = backend.source_app_id(chosen.session)) {
            app_id = std::move(*id);
        } else {
            // Without an app id there is no telling whether the session is the client's, so it is
            // dropped along with its playback state.
            chosen = {};
        }
    }

    const auto session_report = [&]() -> MediaReply {
        SessionMedia media =
            read_session_media(backend, chosen.session, app_id, chosen.playback, context.covers);
        StateReply reply = media_state(process_id, std::move(media.title), std::move(media.artist),
                                       std::move(media.cover), chosen.playback);
        reply.source_app_id = std::make_shared<const std::string>(app_id);
        // A command that carries this session goes straight to it in `run_media_command`.
        reply.session = chosen.session;
        return reply;
    };
    // The client reported through its own session: no app id, no session to command.
    const auto client_report_from_session = [&]() -> MediaReply {
        SessionMedia media =
            read_session_media(backend, chosen.session, app_id, chosen.playback, context.covers);
        return media_state(process_id, std::move(media.title), std::move(media.artist),
                           std::move(media.cover), chosen.playback);
    };
    // Unlike `NothingReply`, this still carries the process id, so the client counts as present
    // though nothing is known of its track.
    const auto without_media = [&]() -> MediaReply {
        StateReply reply;
        reply.process_id = process_id;
        return reply;
    };

    if (process_id == 0) {
        if (chosen.session) {
            return session_report();
        }
        return NothingReply{};
    }

    const auto exe_path = context.process_image ? context.process_image(process_id) : std::nullopt;
    // The view points into `exe_path`, which must stay alive and unchanged while the view is used.
    const std::optional<std::string_view> exe_view =
        exe_path ? std::optional<std::string_view>(*exe_path) : std::nullopt;
    const bool netease_session = chosen.session && is_netease_app_id(app_id, exe_view);
    const bool other_session = chosen.session && !netease_session;

    // Decided before `read_track`, so the client is not read when its track could not win anyway.
    if (other_session && chosen.playback == PlaybackState::playing) {
        return session_report();
    }
    // The client cannot be read without its path, but its session may still have been recognised
    // by a known app id.
    if (!exe_path) {
        if (other_session) {
            return session_report();
        }
        if (netease_session) {
            return client_report_from_session();
        }
        return without_media();
    }

    auto track = context.client.read_track(process_id, *exe_path);
    if (other_session) {
        if (track && track->playing == PlaybackState::playing) {
            return media_state(process_id, std::move(track->title), std::move(track->artists),
                               std::move(track->cover), track->playing);
        }
        return session_report();
    }
    if (track) {
        PlaybackState playback = track->playing;
        // The client's own state wins when it has one; the session only fills in an unknown. A
        // client that says paused stays paused even if its session says playing.
        if (playback == PlaybackState::unknown && netease_session) {
            playback = chosen.playback;
        }
        return media_state(process_id, std::move(track->title), std::move(track->artists),
                           std::move(track->cover), playback);
    }
    if (netease_session) {
        return client_report_from_session();
    }
    return without_media();
}

CommandOutcome run_media_command(MediaWorkerContext& context, const CommandRequest& request) {
    SessionBackend& backend = context.backend;
    // A command meant for a given session ends with that session. It does not fall through to the
    // routes, where a failure could end up steering another player.
    if (request.session) {
        return send_session_command(backend, request.session, request.command, request.was_playing)
                   ? CommandOutcome::confirmed
                   : CommandOutcome::failed;
    }

    const auto exe_path =
        context.process_image ? context.process_image(request.process_id) : std::nullopt;
    const std::optional<std::string_view> exe_view =
        exe_path ? std::optional<std::string_view>(*exe_path) : std::nullopt;

    // No manager, a failed listing, no client session, more than one, or a session that refuses
    // all lead on to the routes below.
    if (backend.ensure_manager()) {
        if (auto sessions = backend.sessions()) {
            std::size_t index = 0;
            SessionRef only = next_netease_session(backend, *sessions, index, exe_view);
            // With two of the client's sessions there is no telling which one plays.
            if (only && !next_netease_session(backend, *sessions, index, exe_view) &&
                send_session_command(backend, only, request.command, request.was_playing)) {
                return CommandOutcome::confirmed;
            }
        }
    }

    if (context.routes == nullptr) {
        return CommandOutcome::failed;
    }
    PlayerCommand command;
    command.command = request.command;
    command.was_playing = request.was_playing;
    command.process_id = request.process_id;
    command.player_window = request.player_window;
    // An empty string here means that the path could not be read.
    command.exe_path = exe_path.value_or(std::string{});
    return context.routes->run(command, context.client);
}

void media_command_worker(Receiver<MediaRequest>& requests, Sender<MediaReply>& replies,
                          MediaWorkerContext& context) {
    PlayerRoutes* routes = context.routes;
    const auto holding = [&] { return routes != nullptr && routes->holding(); };
    for (;;) {
        MediaRequest request;
        RecvStatus status;
        // Checked again on each pass, because a command may start a hold and upkeep may end one.
        // When upkeep ends it, the loop starts over and takes the blocking wait, which needs no
        // wake-ups.
        if (holding()) {
            routes->upkeep(context.clock.now());
            if (!holding()) {
                continue;
            }
            status = requests.recv_for(request, kHoldUpkeepInterval);
            if (status == RecvStatus::TimedOut) {
                continue;
            }
        } else {
            status = requests.recv(request);
        }
        if (status != RecvStatus::Value) {
            break;
        }

        MediaReply reply;
        if (const auto* query = std::get_if<StateQuery>(&request)) {
            reply = answer_state_query(context, query->process_id);
        } else {
            // Anything but a state query must be a command; `std::get` throws if another kind of
            // request is ever added.
            const auto& command = std::get<CommandRequest>(request);
            reply = CommandDone{command.session, run_media_command(context, command)};
        }
        // Leaves the loop rather than the function, so that the release below still runs.
        if (!replies.send(std::move(reply))) {
            break;
        }
    }
    // A window left held would stay out of sight for good.
    if (holding()) {
        routes->release();
    }
}

}  // namespace vellora::media_control
