/*
 * Decides whether a notification-area icon belongs to an app the dock already shows.
 * dock_identity_sets reduces the dock's items to normalised paths, lowered names and icon keys.
 * add_window_titles_to_identity can then add window titles, but only for programs already in the
 * path set, so it has to run second. tray_entry_on_dock reads the finished sets, trying the
 * records that tie an icon's text to a program before it falls back to a plain name lookup.
 */
#include "shell/tray_decisions.hpp"

#include <algorithm>

#include "appearance/app_rules.hpp"
#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "shell/executable_identity.hpp"

namespace vellora::shell {
namespace {

constexpr std::string_view kMusicClientName = "网易云音乐";

std::string_view trim(std::string_view s) {
    return trim_unicode_white_space(s);
}

std::string lower_first_line(std::string_view text) {
    return unicode_lower(first_line_trimmed(text));
}

}  // namespace

std::string first_line_trimmed(std::string_view text) {
    std::string_view line;
    std::size_t start = 0;
    // Going up to and including text.size() lets an empty text or a final line end the loop
    // normally. The empty piece inside a CRLF pair is skipped like a blank line.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view candidate = trim(text.substr(start, end - start));
        if (!candidate.empty()) {
            line = candidate;
            break;
        }
        start = end + 1;
    }
    while (!line.empty() && line.back() == '#') {
        line.remove_suffix(1);
    }
    return std::string(trim(line));
}

DockIdentitySets dock_identity_sets(std::span<const DockItem> items,
                                    std::string_view own_exe_path) {
    DockIdentitySets sets;
    auto add_path = [&](const std::optional<std::string>& text) {
        if (text) {
            if (auto p = normalize_exe_path(*text)) {
                sets.paths.insert(std::move(*p));
            }
        }
    };
    for (const DockItem& item : items) {
        if (appearance::is_tray_key(item.Id)) {
            sets.tray_ids.insert(unicode_lower(item.Id));
            // An icon whose launch item is itself an icon key is known by that key alone; its path
            // stays out so that it does not stand for the whole program.
            if (!appearance::is_tray_key(item.LaunchItem)) {
                add_path(item.ImagePath);
            }
        } else if (item.Id == kSettingsItemId) {
            sets.names.insert("vellora");
            sets.names.insert(unicode_lower(kOwnTrayIconName));
            add_path(std::string(own_exe_path));
        } else if (item.Id == kOverflowItemId || item.Id == kRecycleBinItemId) {
            continue;
        } else {
            sets.names.insert(lower_first_line(item.Name));
            // Explorer counts by name only: with its path in the set, a record of an icon run by
            // explorer.exe would count as on the dock.
            if (equals_ignore_ascii_case(item.Id, kExplorerAppId)) {
                continue;
            }
            add_path(item.ImagePath);
            add_path(item.LaunchItem);
            add_path(item.Id);
            for (const WindowEntry& w : item.windows) {
                add_path(w.process_image_path);
            }
        }
    }
    return sets;
}

void add_window_titles_to_identity(
    DockIdentitySets& sets, std::string_view exe_path, std::string_view title,
    const std::optional<std::pair<std::string, std::string>>& media) {
    const auto path = normalize_exe_path(exe_path);
    if (!path || !sets.paths.contains(*path)) {
        return;
    }
    if (std::string t = lower_first_line(title); !t.empty()) {
        sets.names.insert(std::move(t));
    }
    if (media) {
        const std::string a = lower_first_line(media->first);
        const std::string b = lower_first_line(media->second);
        // The pair "Song", "Artist" adds "song - artist" and "song", but not the second part
        // alone.
        if (!a.empty()) {
            if (!b.empty()) {
                sets.names.insert(a + " - " + b);
            }
            sets.names.insert(a);
        }
    }
}

bool line_name_equals(std::string_view lower_name, std::string_view text) {
    return lower_first_line(text) == lower_name;
}

// Accepts the text itself, or the text twice with white space between: "foo foo" matches the
// record text "Foo", while "foo bar" and "foofoo" do not. Only the record text is reduced here, so
// lower_name must come lowered and trimmed.
bool line_name_matches(std::string_view lower_name, std::string_view text) {
    const std::string t = lower_first_line(text);
    if (t.empty()) {
        return false;
    }
    if (lower_name == t) {
        return true;
    }
    if (!lower_name.starts_with(t)) {
        return false;
    }
    std::size_t i = t.size();
    if (i >= lower_name.size() || !is_unicode_white_space(next_code_point(lower_name, i))) {
        return false;
    }
    return trim(lower_name.substr(t.size())) == t;
}

bool is_music_client_record(const std::pair<std::string, std::string>& record) {
    if (first_line_trimmed(record.first) != kMusicClientName) {
        return false;
    }
    const auto file = path_file_name(record.second);
    return file && equals_ignore_ascii_case(*file, "cloudmusic.exe");
}

namespace {

// The first record that `pred` accepts and whose path normalises decides: its path must be on
// the dock and no later accepted record may name a different program. Absent: no decision.
template <typename Pred>
std::optional<bool> decide_by_records(const DockIdentitySets& sets,
                                      std::span<const std::pair<std::string, std::string>> records,
                                      Pred pred) {
    // False is a decision and stops the caller, while an absent result lets it try its next rule.
    // If "Foo" belongs to a.exe on the dock and a later record gives it to b.exe, the answer is
    // false, as the name cannot tell the two apart.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!pred(records[i])) {
            continue;
        }
        const auto path = normalize_exe_path(records[i].second);
        if (!path) {
            continue;
        }
        if (!sets.paths.contains(*path)) {
            return false;
        }
        for (std::size_t j = i + 1; j < records.size(); ++j) {
            if (!pred(records[j])) {
                continue;
            }
            const auto other = normalize_exe_path(records[j].second);
            if (other && *other != *path) {
                return false;
            }
        }
        return true;
    }
    return std::nullopt;
}

}  // namespace

bool tray_entry_on_dock(const DockIdentitySets& sets, std::string_view entry_name,
                        std::span<const std::pair<std::string, std::string>> records) {
    // Only the case is changed here, so the name must arrive as a trimmed first line. An empty one
    // is refused because a dock item with a blank name puts an empty string into the name set.
    const std::string n = unicode_lower(entry_name);
    if (n.empty()) {
        return false;
    }
    if (equals_ignore_ascii_case(entry_name, kOwnTrayIconName)) {
        return sets.names.contains(n);
    }
    if (auto d = decide_by_records(sets, records,
                                   [&](const auto& r) { return line_name_equals(n, r.first); })) {
        return *d;
    }
    // A missing colon gives npos, the largest value, so min yields the earlier colon of either
    // kind. For "foo: 3 new" the part compared is "foo".
    const std::size_t colon = std::min(n.find(':'), n.find("："));
    if (colon != std::string::npos) {
        const std::string p(trim(std::string_view(n).substr(0, colon)));
        if (auto d = decide_by_records(
                sets, records, [&](const auto& r) { return line_name_matches(p, r.first); })) {
            return *d;
        }
    }
    // The client's name, white space and more text is judged by the client's own records, whatever
    // the added text says.
    if (n.size() > kMusicClientName.size() && n.starts_with(kMusicClientName)) {
        std::size_t i = kMusicClientName.size();
        if (is_unicode_white_space(next_code_point(n, i))) {
            if (auto d = decide_by_records(
                    sets, records, [](const auto& r) { return is_music_client_record(r); })) {
                return *d;
            }
        }
    }
    return sets.names.contains(n);
}

}  // namespace vellora::shell
