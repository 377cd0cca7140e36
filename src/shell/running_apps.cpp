#include "shell/running_apps.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "shell/window_matching.hpp"

namespace vellora::shell {

using appearance::App;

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

// The item runs the window's program and none of its windows has another app id; asked once
// the cheap checks of window_program_matches_item have passed.
bool program_matches(const WindowMatchContext& context, const DockItem& item,
                     const PreparedExecutable& item_exe, ExecutableFacts& facts) {
    if (!same_executable(item_exe, context.window_path, context.folders, facts)) {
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
    if (!appearance::is_tray_item(item) && item.windows.empty() &&
        !context.running_executables.contains(item_exe->lower)) {
        return false;
    }
    return program_matches(context, item, *item_exe, facts);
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

// ASCII letters of eight bytes at once turned to lower case; every other byte unchanged.
std::uint64_t fold_ascii8(std::uint64_t w) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t low7 = w & ~highs;
    const std::uint64_t at_least_a = low7 + (0x80 - 'A') * ones;
    const std::uint64_t above_z = low7 + (0x80 - 'Z' - 1) * ones;
    const std::uint64_t upper = at_least_a & ~above_z & ~w & highs;
    return w | (upper >> 2);
}

// A hash that folds ASCII letters, so equal texts under equals_ignore_ascii_case hash alike.
std::size_t ascii_case_hash(std::string_view s) noexcept {
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ s.size();
    std::size_t i = 0;
    auto mix = [&](std::uint64_t w) {
        h = (h ^ fold_ascii8(w)) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    };
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        mix(w);
    }
    if (i < s.size()) {
        std::uint64_t w = 0;
        std::memcpy(&w, s.data() + i, s.size() - i);
        mix(w);
    }
    return static_cast<std::size_t>(h);
}

// A text with its hash, worked out once and used for every index it is looked up in.
struct HashedText {
    std::string_view text;
    std::size_t hash;
};
std::optional<HashedText> hashed(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return HashedText{*text, ascii_case_hash(*text)};
}
struct HashedTextHash {
    std::size_t operator()(const HashedText& t) const noexcept { return t.hash; }
};
struct HashedTextEqual {
    bool operator()(const HashedText& a, const HashedText& b) const noexcept {
        return equals_ignore_ascii_case(a.text, b.text);
    }
};
// Text (ASCII case ignored) -> the first item that has it. Keys point into the items, which
// never move while the index is in use (the list reserves room for every item up front).
using CaseIndex = std::unordered_map<HashedText, std::size_t, HashedTextHash, HashedTextEqual>;

// The window's texts that the item indexes are asked about, hashed once.
struct WindowKeys {
    std::optional<HashedText> app_id;
    std::optional<HashedText> image;
    std::optional<HashedText> program;
    bool is_explorer = false;
};
// `explorer_wanted`: some item stands for Explorer, so the image's file name matters.
WindowKeys window_keys(const WindowEntry& w, bool explorer_wanted) {
    WindowKeys k{hashed(w.app_id), hashed(w.process_image_path), hashed(w.program_path)};
    if (explorer_wanted && w.process_image_path) {
        const auto file = path_file_name(*w.process_image_path);
        k.is_explorer = file && equals_ignore_ascii_case(*file, "explorer.exe");
    }
    return k;
}

// False only when same_executable(a, b, ...) is false for sure: the texts differ (their
// hashes do) and neither folder key can lie below the other. Most pairs of a scan differ at
// the end of their folder keys, so this spares the full comparison.
bool may_be_same_executable(const PreparedExecutable& a, std::size_t a_text_hash,
                            const PreparedExecutable& b, std::size_t b_text_hash) {
    if (a_text_hash == b_text_hash) {
        return true;
    }
    if (!a.folder_key || !b.folder_key) {
        return false;
    }
    const bool a_shorter = a.folder_key->size() <= b.folder_key->size();
    const std::string& shorter = a_shorter ? *a.folder_key : *b.folder_key;
    const std::string& longer = a_shorter ? *b.folder_key : *a.folder_key;
    if (shorter.empty()) {
        return true;
    }
    return shorter.back() == longer[shorter.size() - 1] &&
           (shorter.size() == longer.size() || longer[shorter.size()] == '\x01');
}

// One of the two item lists of a scan with the lookups its rules need, kept in step as
// unpinned items are appended. The indexes give the same answers as trying every item in
// order, without walking the list for every window. An item's executable is prepared only
// when a rule first needs it.
class ItemList {
  public:
    ItemList(const RunningAppsFacts& facts, std::size_t capacity) : facts_(facts) {
        items_.reserve(capacity);
        slots_.reserve(capacity);
        by_id_.reserve(capacity);
        by_image_.reserve(capacity);
    }

    // `prepared`: the item's executable made ready already, if the caller has it.
    void add(DockItem item, std::optional<PreparedExecutable> prepared = std::nullopt) {
        // The index keys point into the items: a reallocation would leave them dangling.
        if (items_.size() == items_.capacity()) {
            std::abort();
        }
        const std::size_t i = items_.size();
        items_.push_back(std::move(item));
        const DockItem& added = items_.back();
        by_id_.try_emplace(HashedText{added.Id, ascii_case_hash(added.Id)}, i);
        if (added.ImagePath) {
            by_image_.try_emplace(HashedText{*added.ImagePath, ascii_case_hash(*added.ImagePath)},
                                  i);
        }
        if (!explorer_ && added.Id == kExplorerAppId) {
            explorer_ = i;
        }
        Slot slot;
        slot.path = item_executable(added);
        slot.tray = appearance::is_tray_item(added);
        if (prepared && slot.path && prepared->text == *slot.path) {
            slot.prepared = std::move(prepared);
        }
        slots_.push_back(std::move(slot));
    }

    std::size_t size() const { return items_.size(); }
    DockItem& operator[](std::size_t i) { return items_[i]; }
    bool has_exe(std::size_t i) const { return slots_[i].path.has_value(); }
    bool tray(std::size_t i) const { return slots_[i].tray; }
    bool has_explorer() const { return explorer_.has_value(); }

    // Only for an item with an executable.
    const PreparedExecutable& exe(std::size_t i) {
        Slot& s = slots_[i];
        if (!s.prepared) {
            s.prepared = prepare_executable(*s.path);
        }
        return *s.prepared;
    }
    std::size_t exe_text_hash(std::size_t i) {
        Slot& s = slots_[i];
        if (!s.text_hash) {
            s.text_hash = ascii_case_hash(*s.path);
        }
        return *s.text_hash;
    }

    // The item's executable is among the running ones.
    bool exe_running(std::size_t i) {
        Slot& s = slots_[i];
        if (!s.running) {
            s.running = s.path && !facts_.running_executables.empty() &&
                        facts_.running_executables.contains(exe(i).lower);
        }
        return *s.running;
    }

    // The first item for which window_matches_item holds.
    std::optional<std::size_t> first_match(const WindowKeys& k) const {
        std::optional<std::size_t> best;
        auto consider = [&](const CaseIndex& index, const std::optional<HashedText>& text) {
            if (!text) {
                return;
            }
            const auto it = index.find(*text);
            if (it != index.end() && (!best || it->second < *best)) {
                best = it->second;
            }
        };
        consider(by_id_, k.app_id);
        consider(by_image_, k.image);
        consider(by_image_, k.program);
        consider(by_id_, k.program);
        if (explorer_ && k.is_explorer && (!best || *explorer_ < *best)) {
            best = explorer_;
        }
        return best;
    }

    std::uint8_t state(std::size_t i, const std::optional<std::string>& wallpaper_pin_id) {
        const DockItem& item = items_[i];
        if (!item.windows.empty()) {
            bool any_open = false;
            for (const WindowEntry& w : item.windows) {
                const bool minimized = facts_.minimized.contains(w.window);
                if (w.window == facts_.foreground && !minimized) {
                    return kStateForeground;
                }
                any_open = any_open || !minimized;
            }
            return any_open ? kStateWindowOpen : kStateAllMinimized;
        }
        if (item.Id == kSettingsItemId || (wallpaper_pin_id && item.Id == *wallpaper_pin_id)) {
            return kStateRunningWithoutWindow;
        }
        return exe_running(i) ? kStateRunningWithoutWindow : kStateNotRunning;
    }

    std::vector<DockItem> take() {
        by_id_.clear();
        by_image_.clear();
        return std::move(items_);
    }

  private:
    struct Slot {
        std::optional<std::string> path;  // item_executable
        std::optional<PreparedExecutable> prepared;
        std::optional<bool> running;
        std::optional<std::size_t> text_hash;  // ascii_case_hash of path
        bool tray = false;
    };

    const RunningAppsFacts& facts_;
    std::vector<DockItem> items_;
    std::vector<Slot> slots_;
    CaseIndex by_id_;
    CaseIndex by_image_;
    std::optional<std::size_t> explorer_;
};

// Where a candidate item lives.
struct ItemRef {
    bool resident;
    std::size_t index;
};

// The pinned items whose pin-executable set holds one executable: the first and how many.
struct PinExeRefs {
    ItemRef first;
    std::size_t count;
};

bool packaged_pin_id(std::string_view id) {
    const std::size_t bang = id.find('!');
    return bang != std::string_view::npos && id.substr(bang) == "!App";
}

// One scan: the main list (settings, the pins in the dock, then unpinned items) and the
// resident list (background pins and Wallpaper Engine), with the lookups that give each window
// its item. build_running_apps runs the steps in the order they are declared.
class RunningAppsScan {
  public:
    RunningAppsScan(std::span<const App> pins, const RunningAppsFacts& facts,
                    ExecutableFacts& executables)
        : facts_(facts),
          executables_(executables),
          // Room for every item a scan can make: settings, the pins, one unpinned item per
          // window and Wallpaper Engine.
          main_(facts, 1 + pins.size() + facts.windows.size()),
          resident_(facts, pins.size() + 1) {}

    void add_settings_and_pins(std::span<const App> pins) {
        main_.add(settings_dock_item());
        for (const App& pin : pins) {
            (pin.Background ? resident_ : main_).add(dock_item_from_app(pin));
        }
        pinned_count_ = main_.size();
    }

    // A pin of the same app stands for a running Wallpaper Engine; without one it gets a
    // resident item of its own.
    void add_wallpaper_engine(std::span<const App> pins, const std::string& path) {
        DockItem wallpaper;
        wallpaper.Id = path;
        wallpaper.Name = kWallpaperEngineName;
        wallpaper.LaunchItem = path;
        wallpaper.ImagePath = path;
        wallpaper.Background = true;
        const auto same = std::find_if(pins.begin(), pins.end(), [&](const App& pin) {
            return appearance::same_app(pin, wallpaper, [&](const App& a, const App& b) {
                return items_same_executable(a, b, executables_);
            });
        });
        if (same != pins.end()) {
            wallpaper_pin_id_ = same->Id;
        } else {
            resident_.add(std::move(wallpaper));
        }
    }

    // The lookups assign_window asks, built once the pinned items are all in place.
    void prepare_window_lookups() {
        folders_ = read_system_folders(executables_);
        index_pin_executables();
        for (std::size_t i = 0; i < pinned_count_; ++i) {
            if (packaged_pin_id(main_[i].Id)) {
                packaged_pins_.push_back(i);
            }
        }
        unpinned_by_key_.reserve(facts_.windows.size());
    }

    // The rules are tried in order and the first that names an item decides; a window no rule
    // gives away joins the unpinned item of its key.
    void assign_window(const WindowEntry& w) {
        std::optional<PreparedExecutable> window_exe;
        if (DockItem* owner = owner_of(w, window_exe)) {
            owner->windows.push_back(w);
            return;
        }
        add_to_unpinned_item(w, std::move(window_exe));
    }

    void set_states() {
        for (std::size_t i = 0; i < main_.size(); ++i) {
            main_[i].state = main_.state(i, wallpaper_pin_id_);
        }
        for (std::size_t i = 0; i < resident_.size(); ++i) {
            resident_[i].state = resident_.state(i, wallpaper_pin_id_);
        }
    }

    // Settings and the pins in pin order, the unpinned items by name, the resident items, and
    // the recycle bin last.
    std::vector<DockItem> take_in_dock_order() {
        // Its keys point into the items, which move from here on.
        unpinned_by_key_.clear();
        std::vector<DockItem> items = main_.take();
        std::vector<std::pair<std::string, std::size_t>> unpinned;
        unpinned.reserve(items.size() - pinned_count_);
        for (std::size_t i = pinned_count_; i < items.size(); ++i) {
            unpinned.emplace_back(unicode_lower(items[i].Name), i);
        }
        std::stable_sort(unpinned.begin(), unpinned.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<DockItem> residents = resident_.take();
        std::vector<DockItem> all;
        all.reserve(items.size() + residents.size() + 1);
        for (std::size_t i = 0; i < pinned_count_; ++i) {
            all.push_back(std::move(items[i]));
        }
        for (const auto& [name, i] : unpinned) {
            all.push_back(std::move(items[i]));
        }
        for (DockItem& item : residents) {
            all.push_back(std::move(item));
        }
        all.push_back(recycle_bin_dock_item());
        all.back().state = item_state(all.back(), facts_, wallpaper_pin_id_);
        return all;
    }

  private:
    // Lower-cased executable -> the pinned items (resident first, then the pinned part of the
    // main list) whose pin-executable set holds it. Keys point into facts_.
    void index_pin_executables() {
        pin_exe_index_.reserve(2 * pinned_count_ + 2 * resident_.size());
        auto index_pin = [&](bool is_resident, std::size_t i, const DockItem& item) {
            const auto it = facts_.pin_executables.find(item.Id);
            if (it == facts_.pin_executables.end()) {
                return;
            }
            for (const std::string& path : it->second) {
                // Every (list, index) pair is indexed once and a set holds each path once, so
                // no reference is ever counted twice.
                const auto [entry, fresh] =
                    pin_exe_index_.try_emplace(path, PinExeRefs{{is_resident, i}, 1});
                if (!fresh) {
                    ++entry->second.count;
                }
            }
        };
        for (std::size_t i = 0; i < resident_.size(); ++i) {
            index_pin(true, i, resident_[i]);
        }
        for (std::size_t i = 0; i < pinned_count_; ++i) {
            index_pin(false, i, main_[i]);
        }
    }

    DockItem& item_at(ItemRef ref) {
        return ref.resident ? resident_[ref.index] : main_[ref.index];
    }

    // The item that takes the window; none leaves it to an unpinned item. `window_exe` gets the
    // window's program once it has been prepared, for the unpinned item to reuse.
    DockItem* owner_of(const WindowEntry& w, std::optional<PreparedExecutable>& window_exe) {
        if (is_vellora_window(w)) {
            return &main_[0];  // the settings item
        }
        const WindowKeys keys = window_keys(w, resident_.has_explorer() || main_.has_explorer());
        if (DockItem* item = first_matching_item(keys)) {
            return item;
        }
        if (DockItem* item = sole_packaged_pin_owner(w)) {
            return item;
        }
        const auto& path = window_path(w);
        if (!path) {
            return nullptr;
        }
        std::string lower = unicode_lower(*path);
        if (DockItem* item = sole_pin_of_executable(lower)) {
            return item;
        }
        window_exe = prepare_executable(*path, std::move(lower));
        return sole_item_running_program(w, keys, *window_exe);
    }

    // The first item for which window_matches_item holds, resident items first.
    DockItem* first_matching_item(const WindowKeys& keys) {
        if (const auto r = resident_.first_match(keys)) {
            return &resident_[*r];
        }
        if (const auto m = main_.first_match(keys)) {
            return &main_[*m];
        }
        return nullptr;
    }

    // The one packaged pin whose app owns the window; none when no pin or several do.
    DockItem* sole_packaged_pin_owner(const WindowEntry& w) {
        std::optional<std::size_t> packaged;
        int hits = 0;
        for (const std::size_t i : packaged_pins_) {
            if (packaged_app_owns_window(main_[i], w)) {
                ++hits;
                packaged = i;
            }
        }
        return hits == 1 ? &main_[*packaged] : nullptr;
    }

    // The one pin whose pin-executable set holds the window's lower-cased program.
    DockItem* sole_pin_of_executable(const std::string& lower_path) {
        const auto refs = pin_exe_index_.find(lower_path);
        if (refs == pin_exe_index_.end() || refs->second.count != 1) {
            return nullptr;
        }
        return &item_at(refs->second.first);
    }

    // The one item whose program is the window's (an item that runs or has windows, or a
    // notification-area item); a second match anywhere means the window is nobody's for sure.
    DockItem* sole_item_running_program(const WindowEntry& w, const WindowKeys& keys,
                                        const PreparedExecutable& window_exe) {
        // window_path is the program path when there is one, else the image path.
        const std::size_t window_text_hash = w.program_path ? keys.program->hash : keys.image->hash;
        const WindowMatchContext context{facts_.running_executables, window_exe, w.app_id,
                                         folders_};
        std::optional<ItemRef> found;
        bool ambiguous = false;
        auto consider = [&](ItemList& list, bool is_resident, std::size_t i) {
            if (!list.has_exe(i)) {
                return true;
            }
            DockItem& item = list[i];
            if (!list.tray(i) && item.windows.empty() && !list.exe_running(i)) {
                return true;
            }
            const PreparedExecutable& item_exe = list.exe(i);
            if (!may_be_same_executable(item_exe, list.exe_text_hash(i), window_exe,
                                        window_text_hash) ||
                !program_matches(context, item, item_exe, executables_)) {
                return true;
            }
            if (found) {
                ambiguous = true;
                return false;
            }
            found = ItemRef{is_resident, i};
            return true;
        };
        for (std::size_t i = 0; i < resident_.size() && consider(resident_, true, i); ++i) {
        }
        for (std::size_t i = 0; !ambiguous && i < main_.size() && consider(main_, false, i); ++i) {
        }
        if (!found || ambiguous) {
            return nullptr;
        }
        return &item_at(*found);
    }

    // One unpinned item per key: the first window of a key makes it, later ones join it.
    void add_to_unpinned_item(const WindowEntry& w, std::optional<PreparedExecutable> window_exe) {
        std::string key = unpinned_item_key(w);
        if (const auto it = unpinned_by_key_.find(key); it != unpinned_by_key_.end()) {
            main_[it->second].windows.push_back(w);
            return;
        }
        const std::size_t index = main_.size();
        main_.add(unpinned_item(w, std::move(key)), std::move(window_exe));
        unpinned_by_key_.emplace(main_[index].Id, index);
    }

    const RunningAppsFacts& facts_;
    ExecutableFacts& executables_;
    ItemList main_;
    ItemList resident_;
    std::size_t pinned_count_ = 0;                 // settings and the pins at the head of main_
    std::optional<std::string> wallpaper_pin_id_;  // the pin that stands for Wallpaper Engine
    SystemFolders folders_;
    std::unordered_map<std::string_view, PinExeRefs> pin_exe_index_;
    std::vector<std::size_t> packaged_pins_;  // in main_
    // The unpinned item (in main_) made for each key during this scan; keys point into the
    // items' ids.
    std::unordered_map<std::string_view, std::size_t> unpinned_by_key_;
};

}  // namespace

std::vector<DockItem> build_running_apps(std::span<const App> pins, bool show_wallpaper_engine,
                                         const RunningAppsFacts& facts,
                                         ExecutableFacts& executables) {
    RunningAppsScan scan(pins, facts, executables);
    scan.add_settings_and_pins(pins);
    if (show_wallpaper_engine && facts.wallpaper_path) {
        scan.add_wallpaper_engine(pins, *facts.wallpaper_path);
    }
    scan.prepare_window_lookups();
    for (const WindowEntry& w : facts.windows) {
        scan.assign_window(w);
    }
    scan.set_states();
    return scan.take_in_dock_order();
}

}  // namespace vellora::shell
