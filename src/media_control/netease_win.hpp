#pragma once
// The NetEase Cloud Music client reached through the system: its process memory and modules,
// its playing-list file, cover downloads over HTTPS and its IPC window.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/channel.hpp"
#include "base/clock.hpp"
#include "media_control/music_client.hpp"
#include "media_control/netease_config.hpp"
#include "media_control/netease_reader.hpp"

namespace vellora::media_control {

// The system behind `NetEaseReader`; cover jobs accept only hosts under `cover_host_suffix`.
std::unique_ptr<NetEasePort> make_netease_port(std::string cover_host_suffix);

// The cover at `picture_url` when the address passes `check_cover_url`, fetched over HTTPS
// with short time-outs and no redirects; null on any failure or an empty body.
SharedBytes fetch_album_art(std::string_view picture_url, std::string_view cover_host_suffix);

// The body of a cover job's thread: fetches and sends the result once.
void album_art_job(std::string picture_url, std::string cover_host_suffix,
                   Sender<CoverResult> reply);

// Writes the command into a fresh "orpheus_ipc_<pid>_<tick>" mapping and posts it to the
// client's IPC window. The mapping must stay open until the returned deadline.
std::optional<IpcMapping> send_netease_ipc(std::uint32_t process_id, std::string_view command_url);
// The same with the tick and the time given, so the name choice can be checked.
std::optional<IpcMapping> send_netease_ipc(std::uint32_t process_id, std::string_view command_url,
                                           std::uint32_t tick, Instant now);

std::unique_ptr<MusicClient> make_netease_client(NetEaseConfig config);

}  // namespace vellora::media_control
