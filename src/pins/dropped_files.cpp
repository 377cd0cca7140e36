#include "pins/dropped_files.hpp"

#include <algorithm>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::pins {

using appearance::App;

namespace {

constexpr std::string_view kShortcutIdPrefix = "shortcut:";

// What a dropped path turned out to be, before it meets the pins.
struct DroppedEntry {
    App app;
    bool copy_file = false;  // a shortcut file: the pin starts a copy of it
};

std::optional<DroppedEntry> entry_for(const std::filesystem::path& path, DropFacts& facts,
                                      std::span<const shell::DockItem> visible) {
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    const std::optional<FileMetadata> meta = facts.metadata(path);
    if (!meta || meta->directory || meta->name_surrogate) {
        return std::nullopt;
    }
    const std::string extension = path_extension(path);
    const bool executable = equals_ignore_ascii_case(extension, "exe");
    if (!executable && !is_shortcut_file(path)) {
        return std::nullopt;
    }
    const std::optional<std::string> text = path_utf8(path);
    if (!text) {
        return std::nullopt;
    }
    const std::string name(trim_unicode_white_space(path_file_stem(*text).value_or("")));
    if (name.empty()) {
        return std::nullopt;
    }

    std::optional<std::string> program;
    if (executable) {
        program = *text;
    } else if (equals_ignore_ascii_case(extension, "lnk")) {
        // A shortcut that cannot be read is still pinned, as the shortcut itself.
        if (auto target = facts.resolve_shortcut_target(path); target.ok()) {
            program = std::move(target).value();
        }
    }

    DroppedEntry entry;
    entry.copy_file = !executable;
    entry.app.Name = name;
    entry.app.LaunchItem = *text;
    if (program) {
        const auto running = std::find_if(visible.begin(), visible.end(), [&](const auto& item) {
            return item.ImagePath && equals_ignore_ascii_case(*item.ImagePath, *program);
        });
        entry.app.Id = running != visible.end() ? running->Id : *program;
        entry.app.ImagePath = program;
    } else {
        entry.app.Id = std::string(kShortcutIdPrefix) + *text;
    }
    return entry;
}

void remove_copies(DropFacts& facts, const std::vector<std::filesystem::path>& copies) {
    for (const auto& copy : copies) {
        facts.remove_copy(copy);
    }
}

}  // namespace

std::optional<std::string> path_utf8(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring& native = path.native();
    return utf16_to_utf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
#else
    if (!is_valid_utf8(path.native())) {
        return std::nullopt;
    }
    return path.native();
#endif
}

std::string path_extension(const std::filesystem::path& path) {
    const std::optional<std::string> text = path_utf8(path);
    if (!text) {
        return {};
    }
    return std::string(vellora::path_extension(*text).value_or(""));
}

bool is_shortcut_file(const std::filesystem::path& path) {
    const std::string extension = path_extension(path);
    return equals_ignore_ascii_case(extension, "lnk") || equals_ignore_ascii_case(extension, "url");
}

Result<std::filesystem::path> StoreDropFacts::import_shortcut(appearance::SettingsStore& store,
                                                              const std::filesystem::path& path) {
    return appearance::import_shortcut(store, path);
}

void StoreDropFacts::remove_copy(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

Result<void> add_dropped_pins(appearance::SettingsStore& store, DropFacts& facts,
                              std::span<const shell::DockItem> visible,
                              std::span<const std::filesystem::path> paths, std::size_t index) {
    appearance::reload_settings(store);
    std::vector<App> ordinary;
    std::vector<App> background;
    for (const App& pin : store.pins) {
        (pin.Background ? background : ordinary).push_back(pin);
    }

    std::vector<App> added;
    std::unordered_set<std::string> seen;
    std::vector<std::filesystem::path> copies;
    const auto same_id = [](std::string_view id) {
        return [id](const App& pin) { return equals_ignore_ascii_case(pin.Id, id); };
    };

    for (const std::filesystem::path& path : paths) {
        std::optional<DroppedEntry> entry = entry_for(path, facts, visible);
        if (!entry) {
            continue;
        }
        App& app = entry->app;
        if (!seen.insert(ascii_lower(app.Id)).second ||
            std::any_of(background.begin(), background.end(), same_id(app.Id))) {
            continue;
        }
        if (const auto pinned = std::find_if(ordinary.begin(), ordinary.end(), same_id(app.Id));
            pinned != ordinary.end()) {
            // Dropping a pinned app moves its pin (out of the tray, if it was there).
            const auto position = static_cast<std::size_t>(pinned - ordinary.begin());
            app = *pinned;
            app.InTray = false;
            ordinary.erase(pinned);
            if (position < index) {
                --index;
            }
        } else if (entry->copy_file) {
            auto copy = facts.import_shortcut(store, path);
            if (!copy.ok()) {
                remove_copies(facts, copies);
                return std::move(copy).error().with_context("copying a dropped shortcut");
            }
            const std::optional<std::string> copy_text = path_utf8(copy.value());
            copies.push_back(std::move(copy).value());
            if (!copy_text) {
                remove_copies(facts, copies);
                return Error::message_only("the copied shortcut's path is not valid text");
            }
            app.LaunchItem = *copy_text;
        }
        added.push_back(std::move(app));
    }

    if (added.empty()) {
        return {};
    }
    const auto at = static_cast<std::ptrdiff_t>(std::min(index, ordinary.size()));
    ordinary.insert(ordinary.begin() + at, std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
    ordinary.insert(ordinary.end(), background.begin(), background.end());
    if (auto saved = appearance::save_pins(store, ordinary); !saved.ok()) {
        remove_copies(facts, copies);
        return std::move(saved).error();
    }
    return {};
}

}  // namespace vellora::pins
