#pragma once
// The NetEase Cloud Music client as the media workers see it: samples of its playing track read
// from its process, the track with its cover, and its own command channel. Each worker thread
// owns one `MusicClient`; the Windows one is the only one shipped, tests give their own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "media_control/media_messages.hpp"

namespace vellora::media_control {

struct NetEaseSample {
    bool valid = false;
    std::uint64_t track_id = 0;
    double position = 0;  // seconds
};

struct NetEaseTrack {
    std::string title;
    std::string artists;
    SharedBytes cover;  // may be null or empty
    std::uint64_t track_id = 0;
    PlaybackState playing = PlaybackState::unknown;
};

// A file mapping the client reads an IPC message from; it must stay open until its deadline.
struct IpcMapping {
    std::shared_ptr<void> mapping;  // closes the mapping when the last copy goes
    Instant deadline{};
};

class MusicClient {
  public:
    virtual ~MusicClient() = default;
    virtual NetEaseSample read_position(std::uint32_t process_id, std::string_view exe_path) = 0;
    virtual std::optional<NetEaseTrack> read_track(std::uint32_t process_id,
                                                   std::string_view exe_path) = 0;
    // Whether the client build that the last read identified takes commands over IPC.
    virtual bool ipc_capable() const = 0;
    // Posts the command URL to the client's IPC window.
    virtual std::optional<IpcMapping> send_ipc(std::uint32_t process_id,
                                               std::string_view command_url) = 0;
};

// A path whose file name is "cloudmusic.exe", ASCII case ignored.
bool is_cloudmusic_exe(std::string_view path);

// "previous", "pause", "resume" or "next".
std::string_view netease_command_word(MediaCommand command, bool was_playing);

// "orpheus://" + Base64 of {"cmd":"<word>"}.
std::string netease_command_url(std::string_view word);

// {"data":"<url>","id":3}, without the closing zero byte.
std::string netease_ipc_message(std::string_view command_url);

// "<exe>" --webcmd=<url>
std::u16string netease_command_line(std::u16string_view exe_path, std::string_view command_url);

}  // namespace vellora::media_control
