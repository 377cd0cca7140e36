#include "shell/running_apps.hpp"

#include <algorithm>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"

namespace vellora {
namespace {

const std::optional<std::string>& window_path(const WindowEntry& w) {
    return w.program_path ? w.program_path : w.process_image_path;
}

bool is_vellora_window(const WindowEntry& w) {
    if (w.title != "Vellora" || !w.process_image_path) {
        return false;
    }
    const auto file = path_file_name(*w.process_image_path);
    return file && equals_ignore_ascii_case(*file, "vellora.exe");
}

DockItem unpinned_item(const WindowEntry& w, std::string key) {
    DockItem item;
    item.Id = std::move(key);
    item.Name = window_display_name(w);
    if (w.app_id) {
        item.LaunchItem = std::string(kAppsFolderPrefix) + *w.app_id;
    } else if (const auto& p = window_path(w)) {
        item.LaunchItem = *p;
    }
    item.ImagePath = window_path(w);
    item.windows.push_back(w);
    return item;
}

std::uint8_t item_state(const DockItem& item, const RunningAppsFacts& facts,
                        const std::optional<std::string>& wallpaper_pin_id) {
    if (!item.windows.empty()) {
        bool any_open = false;
        for (const WindowEntry& w : item.windows) {
            const bool minimized = facts.minimized.contains(w.window);
            if (w.window == facts.foreground && !minimized) {
                return kStateForeground;
            }
            any_open = any_open || !minimized;
        }
        return any_open ? kStateWindowOpen : kStateAllMinimized;
    }
    if (item.Id == kSettingsItemId || (wallpaper_pin_id && item.Id == *wallpaper_pin_id)) {
        return kStateRunningWithoutWindow;
    }
    if (const auto exe = item_executable(item);
        exe && facts.running_executables.contains(unicode_lower(*exe))) {
        return kStateRunningWithoutWindow;
    }
    return kStateNotRunning;
}

}  // namespace

PinExecutableMap pin_executable_map(
    std::span<const App> pins, const std::function<std::string(const std::string&)>& canonical) {
    PinExecutableMap map;
    for (const App& pin : pins) {
        const auto exe = item_exe_from_launch(pin);
        if (!exe) {
            continue;
        }
        std::unordered_set<std::string> set{unicode_lower(*exe), unicode_lower(canonical(*exe))};
        map.insert_or_assign(pin.Id, std::move(set));
    }
    return map;
}

std::unordered_set<std::string> pinned_exe_file_names(std::span<const App> pins) {
    std::unordered_set<std::string> names;
    collect_exe_file_names(pins, names, CaseFold::Ascii);
    return names;
}

bool is_wallpaper_process_name(std::string_view lower_file_name) {
    return lower_file_name == "wallpaper32.exe" || lower_file_name == "wallpaper64.exe";
}

bool window_program_matches_item(const WindowMatchContext& context, const DockItem& item,
                                 const std::optional<PreparedExecutable>& item_exe,
                                 ExecutableFacts& facts) {
    if (!item_exe) {
        return false;
    }
    if (!is_tray_item(item) && item.windows.empty() &&
        !context.running_executables.contains(item_exe->lower)) {
        return false;
    }
    if (!same_executable(*item_exe, context.window_path, context.folders, facts)) {
        return false;
    }
    if (!item.windows.empty() && context.window_app_id) {
        for (const WindowEntry& w : item.windows) {
            if (w.app_id && !equals_ignore_ascii_case(*w.app_id, *context.window_app_id)) {
                return false;
            }
        }
    }
    return true;
}

DockItem settings_dock_item() {
    DockItem item;
    item.Id = kSettingsItemId;
    item.Name = kSettingsItemName;
    return item;
}

DockItem recycle_bin_dock_item() {
    DockItem item;
    item.Id = kRecycleBinItemId;
    item.Name = kRecycleBinItemName;
    item.LaunchItem = kRecycleBinLaunchItem;
    return item;
}

std::string unpinned_item_key(const WindowEntry& w) {
    if (w.app_id) {
        return *w.app_id;
    }
    if (w.program_path) {
        return *w.program_path;
    }
    if (w.process_image_path) {
        return *w.process_image_path;
    }
    return "window:" + std::to_string(w.process_id);
}

namespace {

// Hashing and equality that fold ASCII letters, so texts can be looked up as they are.
struct AsciiCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        std::size_t h = 1469598103934665603ull;
        for (char c : s) {
            h = (h ^ static_cast<unsigned char>(ascii_lower(c))) * 1099511628211ull;
        }
        return h;
    }
};
struct AsciiCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return equals_ignore_ascii_case(a, b);
    }
};
using CaseIndex =
    std::unordered_map<std::string, std::vector<std::size_t>, AsciiCaseHash, AsciiCaseEqual>;

// One of the two item lists of a scan with the lookups its rules need, kept in step as
// unpinned items are appended. The indexes give the same answers as trying every item in
// order, without walking the list for every window.
class ItemList {
  public:
    ItemList(const RunningAppsFacts& facts) : facts_(facts) {}

    void add(DockItem item) {
        const std::size_t i = items_.size();
        by_id_[item.Id].push_back(i);
        if (item.ImagePath) {
            by_image_[*item.ImagePath].push_back(i);
        }
        if (item.Id == kExplorerAppId) {
            explorer_.push_back(i);
        }
        std::optional<PreparedExecutable> exe;
        if (auto path = item_executable(item)) {
            exe = prepare_executable(*path);
        }
        running_.push_back(exe && facts_.running_executables.contains(exe->lower));
        exe_.push_back(std::move(exe));
        items_.push_back(std::move(item));
    }

    std::size_t size() const { return items_.size(); }
    DockItem& operator[](std::size_t i) { return items_[i]; }
    const std::optional<PreparedExecutable>& exe(std::size_t i) const { return exe_[i]; }
    bool exe_running(std::size_t i) const { return running_[i]; }
    std::vector<DockItem> take() { return std::move(items_); }

    // The first item for which window_matches_item holds.
    std::optional<std::size_t> first_match(const WindowEntry& w) const {
        std::optional<std::size_t> best;
        auto consider = [&](const CaseIndex& index, const std::optional<std::string>& text) {
            if (!text) {
                return;
            }
            const auto it = index.find(std::string_view(*text));
            if (it != index.end() && (!best || it->second.front() < *best)) {
                best = it->second.front();
            }
        };
        consider(by_id_, w.app_id);
        consider(by_image_, w.process_image_path);
        consider(by_image_, w.program_path);
        consider(by_id_, w.program_path);
        if (!explorer_.empty() && w.process_image_path) {
            const auto file = path_file_name(*w.process_image_path);
            if (file && equals_ignore_ascii_case(*file, "explorer.exe") &&
                (!best || explorer_.front() < *best)) {
                best = explorer_.front();
            }
        }
        return best;
    }

  private:
    const RunningAppsFacts& facts_;
    std::vector<DockItem> items_;
    std::vector<std::optional<PreparedExecutable>> exe_;
    std::vector<bool> running_;
    CaseIndex by_id_;
    CaseIndex by_image_;
    std::vector<std::size_t> explorer_;
};

// Where a candidate item lives.
struct ItemRef {
    bool resident;
    std::size_t index;
    friend bool operator==(const ItemRef&, const ItemRef&) = default;
};

bool packaged_pin_id(std::string_view id) {
    const std::size_t bang = id.find('!');
    return bang != std::string_view::npos && id.substr(bang) == "!App";
}

}  // namespace

std::vector<DockItem> build_running_apps(std::span<const App> pins, bool show_wallpaper_engine,
                                         const RunningAppsFacts& facts,
                                         ExecutableFacts& executables) {
    ItemList main(facts);
    ItemList resident(facts);
    main.add(settings_dock_item());
    for (const App& pin : pins) {
        (pin.Background ? resident : main).add(dock_item_from_app(pin));
    }
    const std::size_t pinned_count = main.size();

    std::optional<std::string> wallpaper_pin_id;
    if (show_wallpaper_engine && facts.wallpaper_path) {
        DockItem wallpaper;
        wallpaper.Id = *facts.wallpaper_path;
        wallpaper.Name = kWallpaperEngineName;
        wallpaper.LaunchItem = *facts.wallpaper_path;
        wallpaper.ImagePath = facts.wallpaper_path;
        wallpaper.Background = true;
        const auto same = std::find_if(pins.begin(), pins.end(), [&](const App& pin) {
            return same_app(pin, wallpaper, [&](const App& a, const App& b) {
                return items_same_executable(a, b, executables);
            });
        });
        if (same != pins.end()) {
            wallpaper_pin_id = same->Id;
        } else {
            resident.add(std::move(wallpaper));
        }
    }

    const SystemFolders folders = read_system_folders(executables);

    // Rule e: lower-cased executable -> the pinned items (resident first, then the pinned part
    // of the main list) whose pin-executable set holds it.
    std::unordered_map<std::string, std::vector<ItemRef>> pin_exe_index;
    auto index_pin = [&](bool is_resident, std::size_t i, const DockItem& item) {
        const auto it = facts.pin_executables.find(item.Id);
        if (it == facts.pin_executables.end()) {
            return;
        }
        for (const std::string& path : it->second) {
            auto& refs = pin_exe_index[path];
            if (std::find(refs.begin(), refs.end(), ItemRef{is_resident, i}) == refs.end()) {
                refs.push_back({is_resident, i});
            }
        }
    };
    for (std::size_t i = 0; i < resident.size(); ++i) {
        index_pin(true, i, resident[i]);
    }
    for (std::size_t i = 0; i < pinned_count; ++i) {
        index_pin(false, i, main[i]);
    }
    std::vector<std::size_t> packaged_pins;
    for (std::size_t i = 0; i < pinned_count; ++i) {
        if (packaged_pin_id(main[i].Id)) {
            packaged_pins.push_back(i);
        }
    }

    // Index of the unpinned item (in main) made for each key during this scan.
    std::unordered_map<std::string, std::size_t> unpinned_by_key;

    for (const WindowEntry& w : facts.windows) {
        if (is_vellora_window(w)) {
            main[0].windows.push_back(w);
            continue;
        }
        if (const auto r = resident.first_match(w)) {
            resident[*r].windows.push_back(w);
            continue;
        }
        if (const auto m = main.first_match(w)) {
            main[*m].windows.push_back(w);
            continue;
        }
        {
            std::optional<std::size_t> packaged;
            int hits = 0;
            for (const std::size_t i : packaged_pins) {
                if (packaged_app_owns_window(main[i], w)) {
                    ++hits;
                    packaged = i;
                }
            }
            if (hits == 1) {
                main[*packaged].windows.push_back(w);
                continue;
            }
        }
        if (const auto& path = window_path(w)) {
            const auto refs = pin_exe_index.find(unicode_lower(*path));
            if (refs != pin_exe_index.end() && refs->second.size() == 1) {
                const ItemRef ref = refs->second.front();
                (ref.resident ? resident[ref.index] : main[ref.index]).windows.push_back(w);
                continue;
            }
            // Rule f: the one item whose program is the window's; a second match anywhere
            // means the window is nobody's for sure.
            const PreparedExecutable window_exe = prepare_executable(*path);
            const WindowMatchContext context{facts.running_executables, window_exe, w.app_id,
                                             folders};
            std::optional<ItemRef> found;
            bool ambiguous = false;
            auto consider = [&](ItemList& list, bool is_resident, std::size_t i) {
                DockItem& item = list[i];
                if (!list.exe(i) ||
                    (!is_tray_item(item) && item.windows.empty() && !list.exe_running(i))) {
                    return true;
                }
                if (!window_program_matches_item(context, item, list.exe(i), executables)) {
                    return true;
                }
                if (found) {
                    ambiguous = true;
                    return false;
                }
                found = ItemRef{is_resident, i};
                return true;
            };
            for (std::size_t i = 0; i < resident.size() && consider(resident, true, i); ++i) {
            }
            for (std::size_t i = 0; !ambiguous && i < main.size() && consider(main, false, i);
                 ++i) {
            }
            if (found && !ambiguous) {
                (found->resident ? resident[found->index] : main[found->index])
                    .windows.push_back(w);
                continue;
            }
        }
        std::string key = unpinned_item_key(w);
        if (const auto it = unpinned_by_key.find(key); it != unpinned_by_key.end()) {
            main[it->second].windows.push_back(w);
            continue;
        }
        unpinned_by_key.emplace(key, main.size());
        main.add(unpinned_item(w, std::move(key)));
    }

    std::vector<DockItem> all = main.take();
    std::vector<std::pair<std::string, DockItem>> unpinned;
    for (std::size_t i = pinned_count; i < all.size(); ++i) {
        unpinned.emplace_back(unicode_lower(all[i].Name), std::move(all[i]));
    }
    all.resize(pinned_count);
    std::stable_sort(unpinned.begin(), unpinned.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [name, item] : unpinned) {
        all.push_back(std::move(item));
    }
    for (DockItem& item : resident.take()) {
        all.push_back(std::move(item));
    }
    all.push_back(recycle_bin_dock_item());
    for (DockItem& item : all) {
        item.state = item_state(item, facts, wallpaper_pin_id);
    }
    return all;
}

}  // namespace vellora
