/*
 * Turns data already read from the shell into the groups a menu shows, without making any COM
 * calls itself. jump_list_app_ids picks the ids to query, the text functions clean titles and
 * headings, and assemble_jump_list merges the categories with a document list. The functions share
 * no state; lookups that need the system come in as callbacks, which run before the function
 * returns.
 */
#include "shell/jump_list.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/unicode_case.hpp"

namespace vellora::shell {

std::vector<std::string> jump_list_app_ids(const DockItem& item) {
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
    // The lowercased id is only the comparison key; the first spelling met is kept, so "Foo.App"
    // followed by "foo.app" yields just "Foo.App".
    auto add = [&](const std::string& id) {
        if (seen.insert(unicode_lower(id)).second) {
            ids.push_back(id);
        }
    };
    for (const WindowEntry& w : item.windows) {
        if (w.app_id && !w.app_id->empty() && w.app_id->find(':') == std::string::npos) {
            add(*w.app_id);
        }
    }
    if (!item.Id.empty() && item.Id.find(':') == std::string::npos) {
        add(item.Id);
    }
    return ids;
}

std::string url_host_title(std::string_view text) {
    const std::size_t scheme_end = text.find("://");
    if (scheme_end == std::string_view::npos) {
        return std::string(text);
    }
    const std::string_view scheme = text.substr(0, scheme_end);
    if (!equals_ignore_ascii_case(scheme, "http") && !equals_ignore_ascii_case(scheme, "https")) {
        return std::string(text);
    }
    std::string_view rest = text.substr(scheme_end + 3);
    // Query and fragment are cut before the slash is searched, since either may hold one:
    // "host:80?u=/x" must give "host:80", port included.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::string_view host = rest.substr(0, rest.find('/'));
    return host.empty() ? std::string("网页") : std::string(host);
}

std::string strip_menu_accelerators(std::string_view title) {
    std::string out;
    out.reserve(title.size());
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (title[i] == '&' && i + 1 < title.size()) {
            std::size_t j = i + 1;
            const char32_t next = next_code_point(title, j);
            if (!is_unicode_white_space(next)) {
                // The marked character is copied here and skipped, so it is not read as a mark
                // itself: "&&&Open" gives "&" from the first pair, "O" from the second, and so
                // "&Open".
                out.append(title.substr(i + 1, j - i - 1));
                i = j - 1;
                continue;
            }
        }
        out.push_back(title[i]);
    }
    return out;
}

std::optional<std::string> named_category_heading(
    std::string_view name,
    const std::function<std::optional<std::string>(std::string_view)>& resolve) {
    const std::string_view trimmed = trim_unicode_white_space(name);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    if (trimmed.front() == '@') {
        return resolve(trimmed);
    }
    return std::string(trimmed);
}

std::vector<JumpListGroup> assemble_jump_list(
    std::span<const DestinationCategory> categories,
    const std::function<std::vector<JumpListEntry>(DocumentList)>& documents) {
    std::vector<JumpListGroup> groups;
    std::vector<JumpListEntry> tasks;
    for (const DestinationCategory& c : categories) {
        if (c.tasks) {
            tasks.insert(tasks.end(), c.entries.begin(), c.entries.end());
        } else if (c.heading && !c.entries.empty()) {
            groups.push_back({*c.heading, c.entries});
        }
    }
    const bool has_documents = std::any_of(groups.begin(), groups.end(), [](const auto& g) {
        return g.heading == kRecentHeading || g.heading == kFrequentHeading;
    });
    if (!has_documents) {
        // The frequent list is requested only when the recent one comes back empty, which saves a
        // second read.
        if (auto recent = documents(DocumentList::Recent); !recent.empty()) {
            groups.insert(groups.begin(), {std::string(kRecentHeading), std::move(recent)});
        } else if (auto frequent = documents(DocumentList::Frequent); !frequent.empty()) {
            groups.insert(groups.begin(), {std::string(kFrequentHeading), std::move(frequent)});
        }
    }
    // Tasks from several categories share one group, added only when there is something in it,
    // because a group must not be empty.
    if (!tasks.empty()) {
        groups.push_back({std::string(kTasksHeading), std::move(tasks)});
    }
    return groups;
}

}  // namespace vellora::shell
