#pragma once
// Icons for dock items, files, shortcuts, packaged apps and windows, tried in a fixed order of
// sources; an icon is accepted only when it can be drawn. Every handle handed out belongs to
// the caller. The lookups block on the shell, so the settings window runs them on its own
// reader thread (icon_read_job). COM must be initialised on the calling thread.

#include <windows.h>
#include <shobjidl.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.hpp"
#include "base/unique_handle_win.hpp"
#include "shell/dock_item.hpp"

namespace vellora::shell {

UniqueIcon item_icon(const DockItem& item);

// The icon of a file: by its kind (shortcut, internet shortcut, PNG picture, other), then the
// fallback parsing names. A path on a remote share is never opened.
UniqueIcon file_icon(std::string_view path, std::string_view fallback,
                     std::optional<std::string_view> second_fallback);

// A path or a "shell:" name, through the shell's image factory, else its file information.
UniqueIcon icon_from_parsing_name(std::string_view name);

// An ".ico" file at 64 x 64, or the small icon at the index of any other file; the path must be
// an absolute local path of an existing regular file.
UniqueIcon load_icon_file(std::string_view path, int index);
UniqueIcon extract_icon(std::string_view path, int index);

// "IconFile" of the [InternetShortcut] section into the buffer; the units written.
std::size_t read_url_icon_file(const std::wstring& file, std::vector<wchar_t>& buffer);

// The icon when it converts to pixels with something visible; otherwise none (destroyed).
UniqueIcon keep_readable_icon(UniqueIcon icon);

// A packaged app's logo file, the best qualified variant that exists.
std::optional<std::string> resolve_package_logo(IShellItem2* item);
// The file-system path of the app's best shortcut, from its stored item id list.
std::optional<std::string> read_property_bytes(IShellItem2* item);
// The package's install folder, lower-cased.
std::optional<std::string> package_install_path(std::string_view package_full_name);

struct IconReadRequest {
    std::string path;
    std::string fallback;
    std::optional<std::string> second_fallback;
};

struct IconReadReply {
    std::string key;  // the request's path
    UniqueIcon icon;
};

// The icon reader's channels never fill up.
inline constexpr std::size_t kIconReaderCapacity = std::numeric_limits<std::size_t>::max();

// The settings window's icon reader: one reply per request, in request order, until the request
// channel closes or the replies are no longer read.
void icon_read_job(Receiver<IconReadRequest> requests, Sender<IconReadReply> replies);

}  // namespace vellora::shell
