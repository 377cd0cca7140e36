/*
 * Runs media tracking in steps. Each track call first drains the workers' replies, then settles
 * the pending play state against the newest report, and last asks for the state again when that is
 * due. take_state chooses the source window, moves the capture, switches the media controls and
 * passes the track to keep_info, which decodes a cover only when its bytes differ. post_command
 * sends the current session along, and take_command_done ignores a result whose session is no
 * longer current. media_is_playing stands apart and judges from its arguments alone.
 */
#include "dock/media_tracking.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "base/unicode_case.hpp"
#include "dock/item_identity.hpp"

namespace vellora::dock {
namespace {

using media_control::CommandDone;
using media_control::CommandOutcome;
using media_control::NothingReply;
using media_control::StateReply;

// Null and empty both mean no cover and compare equal. Equal pointers settle the matter without
// comparing the bytes.
bool same_bytes(const SharedBytes& a, const SharedBytes& b) noexcept {
    const bool a_empty = !a || a->empty();
    const bool b_empty = !b || b->empty();
    if (a_empty || b_empty) {
        return a_empty == b_empty;
    }
    return a == b || *a == *b;
}

// Unlike same_bytes, null and an empty string differ here, because null stands for a source
// without an app id.
bool same_text(const std::shared_ptr<const std::string>& a,
               const std::shared_ptr<const std::string>& b) noexcept {
    if (!a || !b) {
        return !a && !b;
    }
    return *a == *b;
}

// A reply without media still gives the app id and the play state; title and artist stay empty.
MediaInfo info_of(const StateReply& reply) {
    MediaInfo info;
    if (reply.media) {
        info.title = reply.media->title;
        info.artist = reply.media->artist;
        info.cover = reply.media->cover;
    }
    info.source_app_id = reply.source_app_id;
    info.playing = reply.playback;
    return info;
}

bool has_cover(const std::optional<StateReply>& reply) noexcept {
    return reply && reply->media && reply->media->cover && !reply->media->cover->empty();
}

}  // namespace

std::optional<MediaWindow> source_window_for_app(
    std::span<const shell::DockItem> items, std::string_view app_id, std::uint32_t process_id,
    const std::function<bool(const shell::WindowEntry&)>& live) {
    for (const shell::DockItem& item : items) {
        for (const shell::WindowEntry& w : item.windows) {
            // This pass looks through all items for a direct name match, so a named window in the
            // last item wins over an app key match in the first.
            const bool named = (w.app_id && equals_ignore_ascii_case(*w.app_id, app_id)) ||
                               path_matches_app_text(app_id, w.process_image_path);
            if (named && live(w)) {
                return MediaWindow{w.window, w.process_id};
            }
        }
    }
    const AppKey key{std::string(app_id), process_id};
    for (const shell::DockItem& item : items) {
        if (!item_matches_app_key(key, item)) {
            continue;
        }
        for (const shell::WindowEntry& w : item.windows) {
            if (live(w)) {
                return MediaWindow{w.window, w.process_id};
            }
        }
        // Only the first matching item is tried: if none of its windows is live the answer is
        // none, even when a later item would match too.
        break;
    }
    return std::nullopt;
}

bool same_media_info(const MediaInfo& a, const MediaInfo& b) noexcept {
    return a.title == b.title && a.artist == b.artist && a.playing == b.playing &&
           same_text(a.source_app_id, b.source_app_id) && same_bytes(a.cover, b.cover);
}

Result<bool> MediaTracker::track(Instant now, bool force, MediaTrackingPort& port,
                                 MediaCommandRecord& record) {
    if (force) {
        // Only moves the due time; the request itself goes out at the end of this step, after the
        // replies are drained.
        next_query_ = now;
    }
    if (!workers_) {
        if (workers_unavailable_) {
            return false;
        }
        workers_ = port.start_workers();
        if (!workers_) {
            // The failure is remembered, so the port is asked to start workers once and not on
            // every tick.
            workers_unavailable_ = true;
            return false;
        }
    }
    bool changed = false;
    for (;;) {
        bool closed = false;
        std::optional<media_control::MediaReply> reply =
            media_control::take_media_reply(*workers_, closed);
        if (!reply) {
            break;
        }
        if (const auto* done = std::get_if<CommandDone>(&*reply)) {
            changed |= take_command_done(*done, now, record);
        } else if (auto* state = std::get_if<StateReply>(&*reply)) {
            VELLORA_ASSIGN_OR_RETURN(const bool c,
                                     take_state(std::move(*state), now, port, record));
            changed |= c;
        } else {
            // Any other reply means there is no session, which take_state handles as an empty
            // state.
            VELLORA_ASSIGN_OR_RETURN(const bool c, take_state(std::nullopt, now, port, record));
            changed |= c;
        }
    }
    // Has to follow the loop: a state reply just taken may confirm the pending play state, and
    // ask_when_due picks its pace by whether one is still pending.
    changed |= settle_pending(now, record);
    ask_when_due(now, port, record);
    return changed;
}

bool MediaTracker::take_command_done(const CommandDone& done, Instant now,
                                     MediaCommandRecord& record) {
    if (done.session != session_) {
        return false;  // a command for a source that is no longer the current one
    }
    switch (done.outcome) {
        case CommandOutcome::confirmed:
            ++counters_.commands;
            break;
        case CommandOutcome::unconfirmed:
            // Sent without a way to see its effect: the pending state stays until the player's
            // next report settles it or its time runs out.
            ++counters_.unconfirmed;
            break;
        case CommandOutcome::failed:
            ++counters_.failures;
            // Without a pending state, media_is_playing goes back to the reported state at once.
            record.pending_playing.reset();
            break;
    }
    // ask_when_due runs later in the same step, so the new state is asked for now instead of after
    // the rest of the idle period.
    next_query_ = now;
    return true;
}

Result<bool> MediaTracker::take_state(std::optional<StateReply> reply, Instant now,
                                      MediaTrackingPort& port, MediaCommandRecord& record) {
    (void)now;
    bool changed = false;
    const bool session = reply.has_value();
    std::shared_ptr<const std::string> key = session ? reply->source_app_id : nullptr;

    // The source window.
    std::optional<MediaWindow> window;
    if (key) {
        // A reply with an app id is looked up among the dock's items. One without it can only
        // match the cached player window, and only when both name the same process and that is not
        // 0.
        window = port.window_for_app(*key, reply->process_id);
    } else if (session && player_window_ && player_window_->process_id == reply->process_id &&
               reply->process_id != 0) {
        window = player_window_;
    }
    // Compared before source_key_ is overwritten just below; after that the old key is gone.
    const bool key_changed = !same_text(key, source_key_);
    has_session_ = session;
    source_key_ = key;
    session_ = session ? reply->session : nullptr;
    source_window_ = window;

    // The capture follows the source window's process.
    const std::uint32_t wanted = window ? window->process_id : 0;
    const bool capture_changed = wanted != capture_process_;
    if (capture_changed) {
        port.follow_capture(wanted);
        capture_process_ = wanted;
    }

    // Called on every state reply, with 0 when there is no window, so that source_title further
    // down reads the title of the window chosen here.
    changed |= port.source_title_changed(window ? window->window : 0);
    if (key_changed || capture_changed) {
        port.source_changed();
        changed = true;
    }
    // Another app id makes the old track, cover and pending play state meaningless. A new process
    // under the same app id resets the levels above but keeps the track.
    if (key_changed) {
        if (info_ || cover_accent_) {
            changed = true;
        }
        info_.reset();
        cover_accent_.reset();
        port.drop_cover();
        record.pending_playing.reset();
    }

    if (has_session_ != port.media_shown()) {
        VELLORA_TRY(port.set_media_shown(has_session_));
        changed = true;
    }

    // The music client known only by its window reports its previous track for a while after
    // the window already names the next one: such a report is not taken.
    if (session && !has_cover(reply) && has_session_ && !source_key_) {
        // If the window names "Song B" while the report still says "Song A", the step ends here
        // and info_ keeps what it had; the source and capture changes made above stand. A report
        // without media counts as an empty title. A window title without " - " cannot be checked,
        // so the report is taken.
        const std::string title = port.source_title();
        if (title.rfind(" - ") != std::string::npos) {
            const TitleAndArtist window = split_at_last_dash(title);
            const std::string reported = reply->media ? reply->media->title : std::string();
            if (trim_unicode_white_space(window.title) != trim_unicode_white_space(reported)) {
                return changed;
            }
        }
    }

    // Without a session this passes none, which clears the track and its cover.
    changed |= keep_info(session ? std::optional(info_of(*reply)) : std::nullopt, port);
    return changed;
}

bool MediaTracker::keep_info(std::optional<MediaInfo> next, MediaTrackingPort& port) {
    // Both sides absent, or both present and equal, means nothing to do; the !next test keeps the
    // comparison from reading an empty optional.
    if (info_.has_value() == next.has_value() && (!next || same_media_info(*info_, *next))) {
        return false;
    }
    // Counts a step from one titled track to another. The titles "A", then empty, then "B" add
    // nothing, since each step has an empty side; a mere pause adds nothing either.
    if (info_ && next && !info_->title.empty() && !next->title.empty() &&
        (info_->title != next->title || info_->artist != next->artist ||
         !same_text(info_->source_app_id, next->source_app_id))) {
        ++counters_.tracks_followed;
    }
    const SharedBytes old_cover = info_ ? info_->cover : nullptr;
    const SharedBytes new_cover = next ? next->cover : nullptr;
    // A reply that changes only the play state carries the same cover bytes and so skips the
    // decoding.
    if (!same_bytes(old_cover, new_cover)) {
        // The outer level tells whether a picture was decoded, the inner one whether it has an
        // accent colour; a picture without an accent is kept.
        std::optional<std::optional<graphics::Rgb8>> decoded;
        if (new_cover && !new_cover->empty()) {
            decoded = port.decode_cover(*new_cover);
        }
        if (decoded) {
            cover_accent_ = *decoded;
        } else {
            cover_accent_.reset();
            port.drop_cover();
        }
    }
    // Replaced last, because the track count and the cover comparison above read the old value.
    info_ = std::move(next);
    return true;
}

// Whether the pending play state has done its work: the player reports the state asked for
// with nothing left in flight, or its time is up.
bool MediaTracker::settle_pending(Instant now, MediaCommandRecord& record) const {
    if (!record.pending_playing) {
        return false;
    }
    const PendingPlaying& pending = *record.pending_playing;
    // With a command still in flight the report may predate it, so a matching state does not count
    // as confirmation yet.
    const bool confirmed = pending_commands() == 0 && info_ &&
                           info_->playing != PlaybackState::unknown &&
                           (info_->playing == PlaybackState::playing) == pending.playing;
    // At the instant of until itself the state is dropped; media_is_playing uses now < until, so
    // both agree on that limit.
    if (confirmed || now >= pending.until) {
        record.pending_playing.reset();
        return true;
    }
    return false;
}

void MediaTracker::ask_when_due(Instant now, MediaTrackingPort& port,
                                const MediaCommandRecord& record) {
    if (now < next_query_) {
        return;
    }
    // The music client is searched for again only when no window is cached or the cached one has
    // gone; without a find, the request carries process 0.
    if (!player_window_ || !port.window_alive(*player_window_)) {
        player_window_ = port.find_music_client();
    }
    (void)media_control::request_media_state(*workers_,
                                             player_window_ ? player_window_->process_id : 0);
    const bool busy = pending_commands() > 0 || record.pending_playing.has_value();
    // Counted from now, not from the old due time, so a late step causes no burst of requests.
    // Asked at 10000 ms, the next request is due at 10125 ms when busy and at 10750 ms when idle.
    next_query_ = now + (busy ? Duration(kBusyQueryPeriod) : Duration(kIdleQueryPeriod));
}

// The cached player window stays, and ask_when_due checks it before its next use. The pending play
// state lives in the caller's record and is not touched here.
void MediaTracker::forget() noexcept {
    has_session_ = false;
    source_key_.reset();
    session_.reset();
    source_window_.reset();
    capture_process_ = 0;
    info_.reset();
    cover_accent_.reset();
    next_query_ = Instant{};
}

bool MediaTracker::post_command(media_control::MediaCommand command, bool was_playing) {
    if (!workers_) {
        return false;
    }
    media_control::CommandRequest request;
    request.command = command;
    request.was_playing = was_playing;
    request.session = session_;
    // Without a known player window the request keeps its default process and window.
    if (player_window_) {
        request.process_id = player_window_->process_id;
        request.player_window = player_window_->window;
    }
    return media_control::post_media_command(*workers_, std::move(request));
}

bool media_is_playing(const std::optional<PendingPlaying>& pending, Instant now,
                      const PlayingEvidence& evidence) noexcept {
    // An expired pending state is passed over here even if settle_pending has not removed it yet.
    if (pending && now < pending->until) {
        return pending->playing;
    }
    if (evidence.reported) {
        return *evidence.reported;
    }
    if (!evidence.wave_stepping) {
        // A band must exceed 0.015: a level of 0.02 counts as sound, exactly 0.015 does not.
        // Without a running capture the bands are not looked at.
        return evidence.capture &&
               std::ranges::any_of(evidence.bands, [](float level) { return level > 0.015f; });
    }
    // While the strip is stepped, any level above zero counts, so music counts as playing until
    // the last bar has fallen to zero.
    return std::ranges::any_of(evidence.wave_levels, [](float level) { return level > 0; });
}

}  // namespace vellora::dock
