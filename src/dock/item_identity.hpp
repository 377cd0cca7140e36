#pragma once
// Whether an app seen outside the item list (a media session, a notification, a window) is one of
// the dock's items, and which items are chat apps or Windows system apps. Text comparisons ignore
// ASCII case only; file names and stems are a path's last component, the stem without its last
// extension.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "appearance/settings_records.hpp"
#include "media_control/music_client.hpp"
#include "shell/dock_item.hpp"
#include "shell/pin_catalog/catalog_rules.hpp"
#include "shell/window_entry.hpp"

namespace vellora::dock {

// Names an app outside the item list: an app id, an app user model id or an executable path,
// and the process that reported it.
struct AppKey {
    std::optional<std::string> text;
    std::uint32_t process_id = 0;

    friend bool operator==(const AppKey&, const AppKey&) = default;
};

// The file stems of the chat programs whose windows ask for attention and carry unread badges.
inline constexpr std::array<std::string_view, 10> kChatAppStems = {
    "weixin", "wechat", "wxwork", "qq", "dingtalk", "feishu", "lark", "slack", "ms-teams", "teams"};

// Texts equal (ASCII case ignored), or both keys without text and from one process.
bool app_keys_equal(const AppKey& a, const AppKey& b);

// The path is the text, or its file name or file stem is; QQ Music's session id names its
// executable by another word.
bool path_matches_app_text(std::string_view text, const std::optional<std::string>& path);

bool window_matches_app_key(const AppKey& key, const shell::WindowEntry& window);

// A key without text is only a process id: it names an item only through a window of that
// process. A music client's item that has no window of the process is a different program,
// however likely it is to be the one playing.
bool item_matches_app_key(const AppKey& key, const shell::DockItem& item);

bool exe_stem_in_list(std::string_view path, std::span<const std::string_view> names);
// The stem of the item's launch item, its image path or any of its windows' process images.
bool app_exe_in_list(const shell::DockItem& item, std::span<const std::string_view> names);

using media_control::is_cloudmusic_exe;
bool is_wechat_name(std::string_view text);

bool item_is_chat_app(const shell::DockItem& item);
// Whether the first item with a window of the process is a chat app.
bool item_is_chat_app(std::span<const shell::DockItem> all_items, std::uint32_t process_id);

using shell::is_system_app;

}  // namespace vellora::dock
