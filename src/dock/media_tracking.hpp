#pragma once
// The dock's side of the exchange with the media workers, run on the UI thread: it asks for the
// current state at a measured pace, takes the replies, decides which window is the media source
// and which process the audio capture follows, keeps the current track, and counts what the
// commands achieved. Everything it needs from the system and the rest of the dock goes through
// a small port, so the decisions run against fakes and a manual clock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "dock/services.hpp"
#include "dock/spectrum_strip.hpp"
#include "dock/system_area.hpp"
#include "graphics/icon_analysis.hpp"
#include "media_control/media_messages.hpp"
#include "shell/dock_item.hpp"

namespace vellora::dock {

using media_control::MediaWorkerPool;
using media_control::PlaybackState;
using media_control::SharedBytes;

// The state is asked for this often while a command or a pending play state waits for the
// player to catch up, and this often otherwise.
inline constexpr std::chrono::milliseconds kBusyQueryPeriod{125};
inline constexpr std::chrono::milliseconds kIdleQueryPeriod{750};

// The current track as the workers reported it.
struct MediaInfo {
    std::string title;
    std::string artist;
    std::shared_ptr<const std::string> source_app_id;  // null: the music client itself
    SharedBytes cover;                                 // null or empty: no cover
    PlaybackState playing = PlaybackState::unknown;
};

// Same title, artist, source, playing state and cover bytes.
bool same_media_info(const MediaInfo& a, const MediaInfo& b) noexcept;

// A top-level window and the process it belongs to.
struct MediaWindow {
    std::uintptr_t window = 0;
    std::uint32_t process_id = 0;
    friend bool operator==(const MediaWindow&, const MediaWindow&) = default;
};

// The window a session's source app id names among the dock's items: the first live window, over
// all items and their windows, whose app id equals the text (ASCII case ignored) or whose process
// image the text names; else the first live window of the first item the app key (text, process)
// names.
std::optional<MediaWindow> source_window_for_app(
    std::span<const shell::DockItem> items, std::string_view app_id, std::uint32_t process_id,
    const std::function<bool(const shell::WindowEntry&)>& live);

// What tracking asks of the system and the dock.
class MediaTrackingPort {
  public:
    virtual ~MediaTrackingPort() = default;
    // Starts the media workers; none when this run has none (nothing is then tracked).
    virtual std::optional<MediaWorkerPool> start_workers() = 0;
    // The live window of a dock item that belongs to the app (by app id or image path first,
    // then by the item's own app key with the reported process).
    virtual std::optional<MediaWindow> window_for_app(std::string_view app_id,
                                                      std::uint32_t process_id) = 0;
    // The window still exists and belongs to the process.
    virtual bool window_alive(const MediaWindow& window) = 0;
    // The music client's main window, looked up afresh.
    virtual std::optional<MediaWindow> find_music_client() = 0;
    // The audio capture follows this process (0: none).
    virtual void follow_capture(std::uint32_t process_id) = 0;
    // Reads the source window's title (0: none); true when it changed.
    virtual bool source_title_changed(std::uintptr_t window) = 0;
    // The source window's current title (invalid UTF-16 replaced); empty without one.
    virtual std::string source_title() = 0;
    // The source or the captured process changed: the strip's levels belonged to the old one,
    // and an open media card goes.
    virtual void source_changed() = 0;
    virtual bool media_shown() = 0;
    // Shows or hides the media controls: the popups close and the dock is laid out again.
    virtual Result<void> set_media_shown(bool shown) = 0;
    // Decodes the cover bytes with the dock's renderer and keeps the picture; its accent colour
    // (none when it has none), or none when the bytes do not decode.
    virtual std::optional<std::optional<graphics::Rgb8>> decode_cover(
        const std::vector<std::uint8_t>& bytes) = 0;
    // Drops the kept cover picture.
    virtual void drop_cover() = 0;
};

// Starts the media workers of a run; the run's options carry it, and without one nothing is
// tracked.
using MediaWorkerStarter = std::function<MediaWorkerPool()>;

class MediaTracker {
  public:
    // One tracking step; true when anything the dock shows changed. `force`: the source
    // window's title changed, so the state is asked at once.
    Result<bool> track(Instant now, bool force, MediaTrackingPort& port,
                       MediaCommandRecord& record);

    // Forgets the followed source and track (the dock was turned off); the workers and the
    // counters stay, and the next step asks afresh.
    void forget() noexcept;

    // Queues a transport command for the current source; true when it was queued.
    bool post_command(media_control::MediaCommand command, bool was_playing);

    bool has_session() const noexcept { return has_session_; }
    const std::shared_ptr<const std::string>& source_key() const noexcept { return source_key_; }
    const std::optional<MediaWindow>& source_window() const noexcept { return source_window_; }
    std::uint32_t capture_process() const noexcept { return capture_process_; }
    const std::optional<MediaInfo>& info() const noexcept { return info_; }
    const std::optional<graphics::Rgb8>& cover_accent() const noexcept { return cover_accent_; }
    const MediaCounters& counters() const noexcept { return counters_; }
    bool workers_started() const noexcept { return workers_.has_value(); }
    std::uint64_t pending_commands() const noexcept {
        return workers_ ? workers_->outstanding_commands : 0;
    }

  private:
    // Steps for one state reply (none: no session); true when anything changed.
    Result<bool> take_state(std::optional<media_control::StateReply> reply, Instant now,
                            MediaTrackingPort& port, MediaCommandRecord& record);
    bool take_command_done(const media_control::CommandDone& done, Instant now,
                           MediaCommandRecord& record);
    bool keep_info(std::optional<MediaInfo> next, MediaTrackingPort& port);
    bool settle_pending(Instant now, MediaCommandRecord& record) const;
    void ask_when_due(Instant now, MediaTrackingPort& port, const MediaCommandRecord& record);

    std::optional<MediaWorkerPool> workers_;
    bool workers_unavailable_ = false;
    bool has_session_ = false;
    std::shared_ptr<const std::string> source_key_;
    media_control::SessionRef session_;
    std::optional<MediaWindow> source_window_;
    std::uint32_t capture_process_ = 0;
    std::optional<MediaInfo> info_;
    std::optional<graphics::Rgb8> cover_accent_;
    std::optional<MediaWindow> player_window_;  // the music client's main window, cached
    Instant next_query_{};
    MediaCounters counters_;
};

// What decides whether music counts as playing, beyond the pending play state.
struct PlayingEvidence {
    std::optional<bool> reported;  // the reported playing state, when known
    bool wave_stepping = false;    // the media controls show and nothing covers the dock
    bool capture = false;          // a capture runs
    SpectrumBands bands{};         // the capture's latest levels
    WaveBands wave_levels{};       // what the strip draws
};

// A pending play state decides while it lasts; then the reported state; then the sound: the
// capture's bands while the strip is not stepped, else the strip's own levels.
bool media_is_playing(const std::optional<PendingPlaying>& pending, Instant now,
                      const PlayingEvidence& evidence) noexcept;

}  // namespace vellora::dock
