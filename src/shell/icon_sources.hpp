#pragma once
// Where an item's icon comes from, decided without touching the system: the order of sources
// for a dock item, the kind of an icon file, a packaged app's logo candidates, the shape of a
// stored item id list, and which paths may be opened at all (a remote share is never contacted
// to draw an icon).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dock_item.hpp"

namespace vellora::shell {

// A ".png" icon file is read only up to this size; a larger one is refused.
inline constexpr std::size_t kMaxPngIconBytes = 8u * 1024 * 1024;

enum class IconFileKind : std::uint8_t { Shortcut, InternetShortcut, Png, Other };

// From an extension of exactly three characters, ASCII case ignored: "lnk", "url", "png".
IconFileKind icon_file_kind(std::string_view path);

bool has_png_signature(std::span<const std::uint8_t> bytes);

// UNC, verbatim UNC and device paths: opening them may reach another machine.
bool is_remote_path(std::string_view path);

// A relative path of plain names (no drive, root, "." or ".." component).
bool is_plain_relative_path(std::string_view path);

// Package logo qualifiers, in order of preference; the empty one is the unqualified file.
inline constexpr std::string_view kLogoQualifiers[] = {
    "targetsize-64_altform-unplated",
    "targetsize-48_altform-unplated",
    "targetsize-64",
    "targetsize-48",
    "scale-200",
    "",
    "scale-100",
    "scale-125",
    "scale-150",
};

// The files to look for, in order: the install folder joined with the logo path, its stem
// with each qualifier. Empty when the logo path is not a plain relative path.
std::vector<std::string> package_logo_candidates(std::string_view install_folder,
                                                 std::string_view logo_path);

// Whether the bytes are one item id list: entries walked by their 16-bit little-endian sizes
// (each at least 2 and inside the bytes), ending exactly with a 2-byte zero terminator.
bool is_item_id_list(std::span<const std::uint8_t> bytes);

// The id of a packaged app: contains "!" and the text before the first "!" contains "_".
bool is_packaged_app_id(std::string_view id);

// A launch item of the Applications folder ("shell:AppsFolder\" and more, exact case).
bool is_apps_folder_launch_item(std::string_view launch_item);

// One source of a dock item's icon.
struct IconSource {
    enum class Kind : std::uint8_t {
        RecycleBin,      // the stock recycle-bin icon, full or empty; final either way
        AppsFolderItem,  // the shell item of `text` (logo or best shortcut), `fallback` second
        ParsingName,     // icon_from_parsing_name(text)
        WindowIcon,      // the icon of the item's first window
    };
    Kind kind = Kind::ParsingName;
    std::string text;
    std::string fallback;  // the image path for an apps-folder item
    bool packaged = false;
    friend bool operator==(const IconSource&, const IconSource&) = default;
};

// The sources of item_icon, in order; the first that gives an icon wins.
std::vector<IconSource> item_icon_sources(const DockItem& item);

}  // namespace vellora::shell
