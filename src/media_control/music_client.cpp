/*
 * Recognises the music client's executable by file name and builds the texts that carry a command
 * to it: a word becomes a URL, which then goes into a JSON message or a command line.
 */
#include "media_control/music_client.hpp"

#include "base/base64.hpp"
#include "base/json.hpp"
#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::media_control {

bool is_cloudmusic_exe(std::string_view path) {
    // A path without a file name counts as no match.
    const auto file = path_file_name(path);
    return file && equals_ignore_ascii_case(*file, "cloudmusic.exe");
}

std::string_view netease_command_word(MediaCommand command, bool was_playing) {
    switch (command) {
        case MediaCommand::previous:
            return "previous";
        case MediaCommand::next:
            return "next";
        case MediaCommand::play_pause:
            break;
    }
    return was_playing ? "pause" : "resume";
}

std::string netease_command_url(std::string_view word) {
    // Base64 leaves no quotes or spaces in the URL, so `netease_command_line` can append it
    // without quoting.
    return "orpheus://" + base64_encode("{\"cmd\":" + json::quote(word) + "}");
}

std::string netease_ipc_message(std::string_view command_url) {
    return "{\"data\":" + json::quote(command_url) + ",\"id\":3}";
}

std::u16string netease_command_line(std::u16string_view exe_path, std::string_view command_url) {
    std::u16string line = u"\"";
    line += exe_path;
    line += u"\" --webcmd=";
    line += utf8_to_utf16_lossy(command_url);
    return line;
}

}  // namespace vellora::media_control
