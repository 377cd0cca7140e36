#pragma once
// What a media worker thread decides: which session a state query reports, where a transport
// command goes, when a thumbnail is worth reading, and the loop that serves one request channel.
// The system's sessions are reached through `SessionBackend`; the Windows one talks to the
// global media transport controls, tests give their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.hpp"
#include "base/clock.hpp"
#include "media_control/media_messages.hpp"
#include "media_control/music_client.hpp"
#include "media_control/player_routes.hpp"

namespace vellora::media_control {

// Covers larger than this are never read.
inline constexpr std::uint64_t kMaxCoverBytes = 4ull * 1024 * 1024;

// The transport call a session command ends in.
enum class SessionCall : std::uint8_t { skip_previous, skip_next, pause, play, toggle_play_pause };

// A session's transport capabilities; none where the flag could not be read.
struct SessionControls {
    std::optional<bool> previous;
    std::optional<bool> next;
    std::optional<bool> pause;
    std::optional<bool> play;
    std::optional<bool> toggle_play_pause;
};

// Title and artist of a session's track; `native` keeps what the thumbnail read needs.
struct SessionProperties {
    std::string title;
    std::string artist;
    std::shared_ptr<void> native;
};

// An opened thumbnail.
class ThumbnailStream {
  public:
    virtual ~ThumbnailStream() = default;
    // None when the size cannot be read.
    virtual std::optional<std::uint64_t> size() = 0;
    // Loads `count` bytes from the start; none on failure. May return fewer than asked.
    virtual std::optional<std::vector<std::uint8_t>> read(std::uint32_t count) = 0;
};

// One worker thread's view of the system's media sessions. Every call may fail; failures come
// back as null, none or false and are never retried here.
class SessionBackend {
  public:
    virtual ~SessionBackend() = default;
    // Requests the session manager unless it is already held; false when it cannot be had
    // (asked again on the next call).
    virtual bool ensure_manager() = 0;
    virtual SessionRef current_session() = 0;
    virtual std::optional<std::vector<SessionRef>> sessions() = 0;
    virtual std::optional<std::string> source_app_id(const SessionRef& session) = 0;
    virtual PlaybackState playback_state(const SessionRef& session) = 0;
    virtual std::optional<SessionProperties> media_properties(const SessionRef& session) = 0;
    virtual std::unique_ptr<ThumbnailStream> open_thumbnail(const SessionProperties& props) = 0;
    // Reads the controls of the session's playback info; none when the info is unreadable.
    virtual std::optional<SessionControls> controls(const SessionRef& session) = 0;
    // Makes the call and waits for its answer; false on any failure.
    virtual bool try_call(const SessionRef& session, SessionCall call) = 0;
};

// The status numbers of a session's playback info: Playing 4 and Paused 5, anything else unknown.
PlaybackState playback_state_from_status(std::int32_t status);

// Which transport call carries the command, given the session's capabilities; none when the
// session cannot do it. A play or pause the session cannot do falls back to the toggle.
std::optional<SessionCall> choose_session_call(MediaCommand command, bool was_playing,
                                               const SessionControls& controls);

// Sends the command to the session; true when the session said it did it.
bool send_session_command(SessionBackend& backend, const SessionRef& session, MediaCommand command,
                          bool was_playing);

// Whether a session's app id belongs to the music client: its known package names, a path to
// its executable, or the given executable path itself (ASCII case ignored throughout).
bool is_netease_app_id(std::string_view app_id, std::optional<std::string_view> exe_path);

// The next session at or after `index` whose app id is the music client's; `index` moves past
// it. Sessions whose app id cannot be read are skipped.
SessionRef next_netease_session(SessionBackend& backend, const std::vector<SessionRef>& sessions,
                                std::size_t& index, std::optional<std::string_view> exe_path);

// The last cover read, kept while source, title and artist stay the same.
struct CoverCache {
    struct Entry {
        std::string source_app_id;
        std::string title;
        std::string artist;
        SharedBytes cover;
    };
    std::optional<Entry> entry;
};

struct SessionMedia {
    std::string title;
    std::string artist;
    SharedBytes cover;  // never null; empty without a cover
    PlaybackState playback = PlaybackState::unknown;
};

// The whole thumbnail when its size is within the limit; empty otherwise or on any failure.
std::vector<std::uint8_t> read_cover(ThumbnailStream& stream);

SessionMedia read_session_media(SessionBackend& backend, const SessionRef& session,
                                const std::string& source_app_id, PlaybackState playback,
                                CoverCache& cache);

// Everything one worker thread owns. `routes` is set on the command thread only.
struct MediaWorkerContext {
    SessionBackend& backend;
    MusicClient& client;
    PlayerRoutes* routes = nullptr;
    // The executable path of a process; none when it cannot be read.
    std::function<std::optional<std::string>(std::uint32_t)> process_image;
    Clock& clock;
    CoverCache covers;
};

// The answer to a state query.
MediaReply answer_state_query(MediaWorkerContext& context, std::uint32_t process_id);

// Carries out one command.
CommandOutcome run_media_command(MediaWorkerContext& context, const CommandRequest& request);

// Serves requests until the request channel closes or nobody takes the replies. While a player
// window is held the loop wakes at least every 15 ms to keep it hidden; the hold is released
// on the way out.
void media_command_worker(Receiver<MediaRequest>& requests, Sender<MediaReply>& replies,
                          MediaWorkerContext& context);

}  // namespace vellora::media_control
