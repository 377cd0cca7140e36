#pragma once
// What the dock and the two media worker threads say to each other, and the dock's side of the
// exchange: it never blocks, so a query is sent only while none is outstanding and a command
// that finds its channel full is dropped.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "base/clock.hpp"

namespace vellora::media_control {

enum class MediaCommand : std::uint8_t { previous = 0, play_pause = 1, next = 2 };

// 0 paused, 1 playing, 2 unknown.
enum class PlaybackState : std::uint8_t { paused = 0, playing = 1, unknown = 2 };

// How a command ended. A command carried out without a way to see its effect (the client's IPC
// route, a launch with no track to compare) is unconfirmed, never counted as a confirmed success.
enum class CommandOutcome : std::uint8_t { failed, confirmed, unconfirmed };

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// One of the system's media sessions; only the Windows side knows what it holds. References
// travel in messages: a state reply hands one to the dock, a later command hands it back.
struct MediaSession;
using SessionRef = std::shared_ptr<MediaSession>;

struct StateQuery {
    std::uint32_t process_id = 0;  // the music client's process, 0 for none
};

struct CommandRequest {
    MediaCommand command = MediaCommand::play_pause;
    bool was_playing = false;          // the dock's belief: picks pause or resume
    SessionRef session;                // set: only this session is commanded
    std::uint32_t process_id = 0;      // without a session: the music client's process
    std::uintptr_t player_window = 0;  // the client's main window when known
};

using MediaRequest = std::variant<StateQuery, CommandRequest>;

struct ReportedMedia {
    std::string title;
    std::string artist;
    SharedBytes cover;  // may be null or empty
    friend bool operator==(const ReportedMedia&, const ReportedMedia&) = default;
};

struct StateReply {
    std::optional<ReportedMedia> media;
    PlaybackState playback = PlaybackState::unknown;
    // The session's SourceAppUserModelId; null when the music client itself is reported.
    std::shared_ptr<const std::string> source_app_id;
    SessionRef session;            // set together with source_app_id
    std::uint32_t process_id = 0;  // the queried process
};

// No media session exists and the query named no process.
struct NothingReply {};

struct CommandDone {
    SessionRef session;  // the session the command carried, handed back
    CommandOutcome outcome = CommandOutcome::failed;
};

using MediaReply = std::variant<CommandDone, StateReply, NothingReply>;

inline constexpr std::size_t kCommandCapacity = 4;
inline constexpr std::size_t kQueryCapacity = 1;
inline constexpr std::size_t kReplyCapacity = 4;

// The dock's handle on the workers.
struct MediaWorkerPool {
    Sender<MediaRequest> commands;
    Sender<MediaRequest> queries;
    Receiver<MediaReply> replies;
    std::uint64_t outstanding_commands = 0;
    bool query_outstanding = false;
};

// The worker side of a pool's channels; `start_media_workers` hands these to its two threads,
// tests serve them by hand.
struct MediaWorkerEnds {
    Receiver<MediaRequest> commands;
    Receiver<MediaRequest> queries;
    Sender<MediaReply> replies;
};

// Fresh channels of the capacities above.
std::pair<MediaWorkerPool, MediaWorkerEnds> make_media_channels();

// Sends a state query unless one is outstanding; true when it was sent.
bool request_media_state(MediaWorkerPool& pool, std::uint32_t process_id);

// Queues a command without blocking; false when the channel is full or closed.
bool post_media_command(MediaWorkerPool& pool, CommandRequest request);

// The next reply, with the pool's bookkeeping updated; none when nothing waits. A closed reply
// channel resets the bookkeeping and sets `closed`.
std::optional<MediaReply> take_media_reply(MediaWorkerPool& pool, bool& closed);

}  // namespace vellora::media_control
