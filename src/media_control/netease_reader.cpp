/*
 * Finds out which track the client plays by reading its memory, then adds title, artists and cover
 * from the playing list on disk and a download. read_netease_track drives it:
 * read_netease_position delivers a checked sample, judge_playing compares it with the last
 * reference, and the cached track or the playing list supplies the rest. Covers come late: one
 * call starts the job and a later call collects the result. The state sits in the reader without a
 * lock, so calls on one reader must not overlap.
 */
#include "media_control/netease_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <utility>

namespace vellora::media_control {

namespace {

using namespace std::chrono_literals;

constexpr Duration kIdentificationRetry = 20s;

std::optional<std::uint64_t> read_u64_at(ProcessMemory& memory, std::uint64_t base,
                                         std::uint64_t offset) {
    const auto address = client_address(base, offset);
    if (!address) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 8> bytes{};
    if (!memory.read(*address, bytes)) {
        return std::nullopt;
    }
    // The lowest byte comes first in memory, so the loop runs from the last byte back: 34 12
    // followed by zeros gives 0x1234. Testing `i-- > 0` before the body keeps the unsigned index
    // from being used after it wraps.
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

std::optional<double> read_f64_at(ProcessMemory& memory, std::uint64_t base, std::uint64_t offset) {
    const auto bits = read_u64_at(memory, base, offset);
    if (!bits) {
        return std::nullopt;
    }
    return std::bit_cast<double>(*bits);
}

}  // namespace

NetEaseReader::NetEaseReader(NetEaseConfig config, NetEasePort& port, Clock& clock)
    : config_(std::move(config)), port_(&port), clock_(&clock) {}

// Drops what belongs to one process. The parsed playing list stays, because it depends on the
// file's time stamp and not on the process.
void NetEaseReader::forget_client() {
    opened_client_.reset();
    last_sample_.reset();
    cached_track_.reset();
    cover_job_.reset();
    pending_picture_url_.reset();
    identification_retry_.reset();
}

bool NetEaseReader::identify(std::string_view exe_path) {
    const auto modules = port_->modules(process_id_);
    if (!modules) {
        return false;
    }
    const LoadedModule* module = choose_client_module(*modules, exe_path);
    if (module == nullptr) {
        return false;
    }
    const auto digest = port_->file_sha256(module->path);
    if (!digest) {
        return false;
    }
    const std::string hex = sha256_hex(*digest);
    const auto row = std::find_if(config_.builds.begin(), config_.builds.end(),
                                  [&](const KnownClientBuild& b) { return b.sha256 == hex; });
    if (row == config_.builds.end()) {
        return false;
    }
    // Every read stays inside the module, so a build row never sends reads past its end.
    if (row->duration_offset > module->size || module->size - row->duration_offset < 8) {
        // The first test keeps the subtraction from wrapping; the second leaves room for an 8-byte
        // read. In a module of 1000 bytes, offset 992 fits and 993 does not.
        return false;
    }
    auto memory = port_->open_process(process_id_);
    if (!memory) {
        return false;
    }
    opened_client_ = OpenedClient{*row, std::move(memory), module->base};
    return true;
}

std::optional<std::uint64_t> read_netease_track_id(const OpenedClient& client) {
    ProcessMemory& memory = *client.memory;
    // Five pointers lead to the id text. A failed read, or an address that client_address refuses,
    // empties its step, and the later steps then stay empty too.
    const auto p1 = read_u64_at(memory, client.base, client.build.id_root_offset);
    const auto p2 = p1 ? read_u64_at(memory, *p1, 16) : std::nullopt;
    const auto p3 = p2 ? read_u64_at(memory, *p2, 0) : std::nullopt;
    const auto p4 = p3 ? read_u64_at(memory, *p3, 16) : std::nullopt;
    const auto p5 = p4 ? read_u64_at(memory, *p4, 104) : std::nullopt;
    if (!p5) {
        return std::nullopt;
    }
    const auto address = client_address(*p5, 0);
    std::array<std::uint8_t, 16> bytes{};
    if (!address || !memory.read(*address, bytes)) {
        return std::nullopt;
    }
    return track_id_from_bytes(bytes);
}

NetEaseSample read_netease_position(NetEaseReader& reader, std::uint32_t process_id,
                                    std::string_view exe_path) {
    if (process_id != reader.process_id_) {
        reader.process_id_ = process_id;
        reader.forget_client();
    }
    if (process_id == 0) {
        return {};
    }
    if (!reader.opened_client_) {
        const Instant now = reader.clock_->now();
        if (reader.identification_retry_ && now < *reader.identification_retry_) {
            return {};
        }
        // Set before the attempt so that a failure counts: one at 100 s makes polls return an
        // empty sample until 120 s, without listing modules or hashing the file. forget_client
        // clears it, so a new process is tried at once.
        reader.identification_retry_ = now + kIdentificationRetry;
        if (!reader.identify(exe_path)) {
            return {};
        }
    }
    const OpenedClient& client = *reader.opened_client_;
    const auto track_id = read_netease_track_id(client);
    const auto position = read_f64_at(*client.memory, client.base, client.build.position_offset);
    const auto duration = read_f64_at(*client.memory, client.base, client.build.duration_offset);
    if (!track_id || !position || !duration) {
        return {};
    }
    // The id is read again after the numbers. If the client changed tracks in between, say from
    // 111 to 222, position and duration may belong to either, and the sample is dropped.
    const auto second_id = read_netease_track_id(client);
    if (!is_plausible_sample(track_id, *position, *duration, second_id)) {
        return {};
    }
    return NetEaseSample{true, *track_id, *position};
}

void NetEaseReader::collect_cover_job() {
    if (!cover_job_) {
        return;
    }
    CoverResult bytes;
    const RecvStatus status = cover_job_->try_recv(bytes);
    if (status == RecvStatus::Empty) {
        return;
    }
    cover_job_.reset();
    // The cover may arrive after the track has changed; it is then discarded rather than attached
    // to the wrong track.
    if (status == RecvStatus::Value && bytes && cached_track_ &&
        cached_track_->track_id == cover_job_track_id_) {
        cached_track_->cover = std::move(bytes);
    }
}

void start_album_art_job(NetEaseReader& reader, std::uint64_t track_id) {
    // A URL that finds a job running stays pending until a later read has collected that job.
    // Taking the URL out below means one attempt per lookup, so a failed download is not repeated
    // on every poll.
    if (reader.cover_job_ || !reader.pending_picture_url_) {
        return;
    }
    std::string url = std::move(*reader.pending_picture_url_);
    reader.pending_picture_url_.reset();
    reader.cover_job_track_id_ = track_id;
    auto [sender, receiver] = make_channel<CoverResult>(1);
    reader.cover_job_ = std::move(receiver);
    reader.port_->start_cover_job(std::move(url), std::move(sender));
}

const json::Value* NetEaseReader::playing_list() {
    const auto folder = port_->local_app_data();
    const auto path = folder ? playing_list_path(*folder) : std::nullopt;
    if (!path) {
        return nullptr;
    }
    const auto stamp = port_->file_stamp(*path);
    if (!stamp) {
        return nullptr;
    }
    if (playing_list_ && playing_list_->last_write == stamp->last_write) {
        return &playing_list_->document;
    }
    if (stamp->size > kMaxPlayingListBytes) {
        return nullptr;
    }
    const auto text = port_->read_file(*path, kMaxPlayingListBytes);
    if (!text) {
        return nullptr;
    }
    auto parsed = json::parse(*text);
    if (!parsed) {
        // No stamp is stored for this text, so a file caught half-written is parsed again on the
        // next call.
        return nullptr;
    }
    playing_list_ = PlayingList{std::move(parsed).value(), stamp->last_write};
    return &playing_list_->document;
}

std::optional<NetEaseTrack> read_netease_track(NetEaseReader& reader, std::uint32_t process_id,
                                               std::string_view exe_path) {
    const NetEaseSample sample = read_netease_position(reader, process_id, exe_path);
    if (!sample.valid) {
        return std::nullopt;
    }
    const TimedSample timed{sample.track_id, sample.position, reader.clock_->now()};
    const PlayingVerdict verdict = judge_playing(reader.last_sample_, timed);
    if (verdict.becomes_reference) {
        reader.last_sample_ = timed;
    }
    // Must precede the cache test, so that a finished cover is in this answer and the slot is free
    // for the next job.
    reader.collect_cover_job();

    if (reader.cached_track_ && reader.cached_track_->track_id == sample.track_id) {
        NetEaseTrack& cached = *reader.cached_track_;
        // A poll too soon after the reference yields unknown; the earlier verdict is kept instead
        // of flickering.
        if (verdict.state != PlaybackState::unknown) {
            cached.playing = verdict.state;
        }
        start_album_art_job(reader, sample.track_id);
        return cached;
    }

    const json::Value* document = reader.playing_list();
    if (document == nullptr) {
        return std::nullopt;
    }
    auto found = find_playing_list_track(*document, sample.track_id, verdict.state);
    if (!found) {
        return std::nullopt;
    }
    // Replaces a URL still waiting from an earlier track, so that the pending URL belongs to the
    // track cached below.
    reader.pending_picture_url_ = std::move(found->picture_url);
    reader.cached_track_ = found->track;
    start_album_art_job(reader, sample.track_id);
    return std::move(found->track);
}

}  // namespace vellora::media_control
