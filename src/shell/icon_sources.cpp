#include "shell/icon_sources.hpp"

#include <array>

#include "appearance/app_rules.hpp"
#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "shell/dock_item.hpp"

namespace vellora::shell {

IconFileKind icon_file_kind(std::string_view path) {
    const auto ext = path_extension(path);
    if (!ext || ext->size() != 3) {
        return IconFileKind::Other;
    }
    if (equals_ignore_ascii_case(*ext, "lnk")) return IconFileKind::Shortcut;
    if (equals_ignore_ascii_case(*ext, "url")) return IconFileKind::InternetShortcut;
    if (equals_ignore_ascii_case(*ext, "png")) return IconFileKind::Png;
    return IconFileKind::Other;
}

bool has_png_signature(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 0x50, 0x4E, 0x47,
                                                               0x0D, 0x0A, 0x1A, 0x0A};
    return bytes.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

bool is_remote_path(std::string_view path) {
    const std::string_view trimmed = trim_unicode_white_space(path);
    switch (parse_path(trimmed).prefix) {
        case PathPrefix::Unc:
        case PathPrefix::VerbatimUnc:
        case PathPrefix::Device:
            return true;
        default:
            break;
    }
    // "\\?\" followed by anything but a drive (for one, "\\?\GLOBALROOT\...") is no local file.
    if (parse_path(trimmed).prefix == PathPrefix::Verbatim) {
        return true;
    }
    // A file URL naming a host reaches that host.
    if (starts_with_ignore_ascii_case(trimmed, "file:")) {
        const std::string_view rest = trimmed.substr(5);
        const bool local = starts_with_ignore_ascii_case(rest, "///") ||
                           (!rest.empty() && !is_path_separator(rest.front()));
        return !local;
    }
    return false;
}

bool is_plain_relative_path(std::string_view path) {
    if (path.empty() || is_path_separator(path.front())) {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !is_path_separator(path[end])) {
            ++end;
        }
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." ||
            part.find(':') != std::string_view::npos) {
            return false;
        }
        start = end + 1;
        if (end == path.size()) {
            break;
        }
    }
    return true;
}

std::vector<std::string> package_logo_candidates(std::string_view install_folder,
                                                 std::string_view logo_path) {
    std::vector<std::string> out;
    if (!is_plain_relative_path(logo_path)) {
        return out;
    }
    const std::string full = join_path(install_folder, logo_path);
    const auto parent = path_parent(full);
    const auto stem = path_file_stem(full);
    if (!parent || !stem) {
        return out;
    }
    for (std::string_view q : kLogoQualifiers) {
        if (q.empty()) {
            out.push_back(full);
        } else {
            out.push_back(join_path(*parent, std::string(*stem) + "." + std::string(q) + ".png"));
        }
    }
    return out;
}

bool is_item_id_list(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    while (at + 2 <= bytes.size()) {
        const std::size_t size = bytes[at] | (std::size_t{bytes[at + 1]} << 8);
        if (size == 0) {
            return at + 2 == bytes.size();
        }
        if (size < 2 || size > bytes.size() - at) {
            return false;
        }
        at += size;
    }
    return false;
}

bool is_packaged_app_id(std::string_view id) {
    const std::size_t bang = id.find('!');
    return bang != std::string_view::npos && id.substr(0, bang).find('_') != std::string_view::npos;
}

bool is_apps_folder_launch_item(std::string_view launch_item) {
    return launch_item.size() > 16 && launch_item.starts_with(kAppsFolderPrefix);
}

std::vector<IconSource> item_icon_sources(const DockItem& item) {
    using Kind = IconSource::Kind;
    std::vector<IconSource> out;
    if (item.Id == kRecycleBinItemId) {
        out.push_back({Kind::RecycleBin, {}, {}, false});
        return out;
    }
    if (is_apps_folder_launch_item(item.LaunchItem)) {
        const bool packaged = is_packaged_app_id(item.Id);
        out.push_back(
            {Kind::AppsFolderItem, item.LaunchItem, item.ImagePath.value_or(""), packaged});
        if (packaged) {
            out.push_back({Kind::ParsingName, item.LaunchItem, {}, false});
        }
        for (const WindowEntry& w : item.windows) {
            if (w.program_path) {
                out.push_back({Kind::ParsingName, *w.program_path, {}, false});
            } else if (w.process_image_path) {
                out.push_back({Kind::ParsingName, *w.process_image_path, {}, false});
            }
        }
    }
    for (const std::optional<std::string>& text :
         {std::optional<std::string>(item.LaunchItem), item.ImagePath}) {
        if (text && !text->empty() && !appearance::is_tray_key(*text)) {
            out.push_back({Kind::ParsingName, *text, {}, false});
        }
    }
    if (!item.windows.empty()) {
        out.push_back({Kind::WindowIcon, {}, {}, false});
    }
    return out;
}

}  // namespace vellora::shell
