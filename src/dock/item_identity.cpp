/*
 * Decides whether a key, a window, a path or a dock item stands for the same app. A key identifies
 * an app by text when it has one and otherwise by process id. The item checks build on the window
 * checks, which build on the path checks, and they stop at the first match. Text comparisons
 * ignore case for ASCII letters only.
 */
#include "dock/item_identity.hpp"

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "shell/executable_identity.hpp"
#include "status_panels/notifications.hpp"

namespace vellora::dock {
namespace {

// This session id equals neither the player's file name nor its stem, so path_matches_app_text
// pairs it with the executable explicitly.
constexpr std::string_view kQqMusicSessionId = "tencent.qqmusic";

bool has_window_of_process(const shell::DockItem& item, std::uint32_t process_id) {
    for (const shell::WindowEntry& w : item.windows) {
        if (w.process_id == process_id) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Process ids count only when neither key has a text; a key with text never equals one without.
bool app_keys_equal(const AppKey& a, const AppKey& b) {
    if (a.text && b.text) {
        return equals_ignore_ascii_case(*a.text, *b.text);
    }
    return !a.text && !b.text && a.process_id == b.process_id;
}

// Tries the full path, then the file name, then the stem: C:\Apps\Player.exe matches "player.exe"
// as well as "player". A missing path or one that is not valid UTF-8 matches nothing.
bool path_matches_app_text(std::string_view text, const std::optional<std::string>& path) {
    if (!path || !is_valid_utf8(*path)) {
        return false;
    }
    if (equals_ignore_ascii_case(*path, text)) {
        return true;
    }
    const auto file = path_file_name(*path);
    if (!file) {
        return false;
    }
    if (equals_ignore_ascii_case(*file, text)) {
        return true;
    }
    if (equals_ignore_ascii_case(text, kQqMusicSessionId) &&
        equals_ignore_ascii_case(*file, "qqmusic.exe")) {
        return true;
    }
    const auto stem = path_file_stem(*path);
    return stem && equals_ignore_ascii_case(*stem, text);
}

bool window_matches_app_key(const AppKey& key, const shell::WindowEntry& window) {
    // Once the key has a text, its process id is not consulted, even if the text matches nothing.
    if (!key.text) {
        return window.process_id == key.process_id;
    }
    if (window.app_id && equals_ignore_ascii_case(*window.app_id, *key.text)) {
        return true;
    }
    return path_matches_app_text(*key.text, window.process_image_path);
}

bool item_matches_app_key(const AppKey& key, const shell::DockItem& item) {
    // A key without text can only match through an open window, so an item with no windows fails
    // here.
    if (!key.text) {
        return has_window_of_process(item, key.process_id);
    }
    const std::string& text = *key.text;
    if (equals_ignore_ascii_case(text, item.Id)) {
        return true;
    }
    const std::string_view launch = item.LaunchItem;
    // The prefix has to match exactly, case included; only the app id after it is compared without
    // case.
    if (launch.starts_with(shell::kAppsFolderPrefix) &&
        equals_ignore_ascii_case(launch.substr(shell::kAppsFolderPrefix.size()), text)) {
        return true;
    }
    if (path_matches_app_text(text, item.ImagePath)) {
        return true;
    }
    for (const shell::WindowEntry& w : item.windows) {
        if (window_matches_app_key(key, w)) {
            return true;
        }
    }
    return false;
}

// The names must be given without an extension, since only the path's stem is compared.
bool exe_stem_in_list(std::string_view path, std::span<const std::string_view> names) {
    const auto stem = path_file_stem(path);
    if (!stem) {
        return false;
    }
    for (const std::string_view name : names) {
        if (equals_ignore_ascii_case(*stem, name)) {
            return true;
        }
    }
    return false;
}

// An item counts if its launch item, its image path or any window's process image is listed, so an
// app started through a launcher can still be recognised by its windows.
bool app_exe_in_list(const shell::DockItem& item, std::span<const std::string_view> names) {
    if (exe_stem_in_list(item.LaunchItem, names)) {
        return true;
    }
    if (item.ImagePath && exe_stem_in_list(*item.ImagePath, names)) {
        return true;
    }
    for (const shell::WindowEntry& w : item.windows) {
        if (w.process_image_path && exe_stem_in_list(*w.process_image_path, names)) {
            return true;
        }
    }
    return false;
}

bool is_wechat_name(std::string_view text) {
    return status_panels::is_wechat_name(text);
}

bool item_is_chat_app(const shell::DockItem& item) {
    return app_exe_in_list(item, kChatAppStems);
}

// The first item with a window of the process decides, and later items are not asked. A process
// with no listed window gives false.
bool item_is_chat_app(std::span<const shell::DockItem> all_items, std::uint32_t process_id) {
    for (const shell::DockItem& item : all_items) {
        if (has_window_of_process(item, process_id)) {
            return item_is_chat_app(item);
        }
    }
    return false;
}

}  // namespace vellora::dock
