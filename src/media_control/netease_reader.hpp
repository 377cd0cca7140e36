#pragma once
// One media worker's view of the NetEase Cloud Music client: which track plays, whether it
// moves, and its cover. The reader keeps what is costly to find again (the identified client,
// the parsed playing list, the cached track) and forgets the client's state when another
// process takes its place. The system is reached only through `NetEasePort`.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.hpp"
#include "base/clock.hpp"
#include "base/crypto.hpp"
#include "base/json.hpp"
#include "media_control/music_client.hpp"
#include "media_control/netease_config.hpp"
#include "media_control/netease_rules.hpp"

namespace vellora::media_control {

// The client's memory, open for reading; dropping it closes the process handle.
class ProcessMemory {
  public:
    virtual ~ProcessMemory() = default;
    // Exactly out.size() bytes from `address`; false for anything less.
    virtual bool read(std::uint64_t address, std::span<std::uint8_t> out) = 0;
};

// When a file was last written, and how big it is.
struct FileStamp {
    std::int64_t last_write = 0;
    std::uint64_t size = 0;
};

// The cover job's answer: bytes, or null when nothing usable came.
using CoverResult = SharedBytes;

class NetEasePort {
  public:
    virtual ~NetEasePort() = default;
    // The modules loaded in the process; none when they cannot be listed.
    virtual std::optional<std::vector<LoadedModule>> modules(std::uint32_t process_id) = 0;
    virtual std::optional<Sha256Digest> file_sha256(std::string_view path) = 0;
    virtual std::unique_ptr<ProcessMemory> open_process(std::uint32_t process_id) = 0;
    // The "LOCALAPPDATA" environment variable.
    virtual std::optional<std::string> local_app_data() = 0;
    virtual std::optional<FileStamp> file_stamp(std::string_view path) = 0;
    // The whole file; none when it cannot be read or is larger than max_bytes.
    virtual std::optional<std::string> read_file(std::string_view path,
                                                 std::uint64_t max_bytes) = 0;
    // Downloads the cover on a thread of its own and sends the result once. A job that cannot
    // start drops `reply`, which the reader sees as a job that brought nothing.
    virtual void start_cover_job(std::string picture_url, Sender<CoverResult> reply) = 0;
};

// The client as identified: its build's row, its open memory and the module's base address.
struct OpenedClient {
    KnownClientBuild build;
    std::unique_ptr<ProcessMemory> memory;
    std::uint64_t base = 0;
};

class NetEaseReader {
  public:
    NetEaseReader(NetEaseConfig config, NetEasePort& port, Clock& clock);

    // Whether the build that the last read identified takes commands over IPC.
    bool ipc_capable() const { return opened_client_ && opened_client_->build.ipc; }

  private:
    friend NetEaseSample read_netease_position(NetEaseReader& reader, std::uint32_t process_id,
                                               std::string_view exe_path);
    friend std::optional<NetEaseTrack> read_netease_track(NetEaseReader& reader,
                                                          std::uint32_t process_id,
                                                          std::string_view exe_path);
    friend void start_album_art_job(NetEaseReader& reader, std::uint64_t track_id);

    struct PlayingList {
        json::Value document;
        std::int64_t last_write = 0;
    };

    void forget_client();
    bool identify(std::string_view exe_path);
    void collect_cover_job();
    const json::Value* playing_list();

    NetEaseConfig config_;
    NetEasePort* port_;
    Clock* clock_;

    std::uint64_t cover_job_track_id_ = 0;
    std::optional<Receiver<CoverResult>> cover_job_;
    std::optional<NetEaseTrack> cached_track_;
    std::optional<std::string> pending_picture_url_;
    std::optional<Instant> identification_retry_;
    std::optional<TimedSample> last_sample_;
    std::optional<PlayingList> playing_list_;
    std::optional<OpenedClient> opened_client_;
    std::uint32_t process_id_ = 0;
};

NetEaseSample read_netease_position(NetEaseReader& reader, std::uint32_t process_id,
                                    std::string_view exe_path);

// Follows the client's pointer chain to the playing track's id.
std::optional<std::uint64_t> read_netease_track_id(const OpenedClient& client);

std::optional<NetEaseTrack> read_netease_track(NetEaseReader& reader, std::uint32_t process_id,
                                               std::string_view exe_path);

// Starts the cover download of the pending picture URL unless one is outstanding.
void start_album_art_job(NetEaseReader& reader, std::uint64_t track_id);

}  // namespace vellora::media_control
