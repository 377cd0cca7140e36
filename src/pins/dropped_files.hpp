#pragma once
// Files dropped on the dock become pins at the drop slot. Programs are pinned by their path;
// shortcut files are copied into the data folder first, so the pin outlives the original
// (a shortcut on the desktop that the user deletes later). What the file system says about a
// dropped path comes through DropFacts, so the rules run the same over a scripted folder.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "appearance/settings_store.hpp"
#include "base/error.hpp"
#include "shell/dock_item.hpp"

namespace vellora::pins {

// The text after the last "." of the file name (a leading "." does not count); empty when
// there is none or the path is not valid text.
std::string path_extension(const std::filesystem::path& path);
// "lnk" or "url", ASCII case ignored.
bool is_shortcut_file(const std::filesystem::path& path);

// The path as UTF-8, none when it is not valid Unicode text.
std::optional<std::string> path_utf8(const std::filesystem::path& path);

struct FileMetadata {
    bool directory = false;
    // A reparse point whose tag has the name-surrogate bit: a symbolic link or a junction.
    bool name_surrogate = false;
};

class DropFacts {
  public:
    virtual ~DropFacts() = default;
    // None when the metadata cannot be read (a missing or inaccessible file).
    virtual std::optional<FileMetadata> metadata(const std::filesystem::path& path) = 0;
    // The program a "lnk" shortcut starts, when it starts one without arguments.
    virtual Result<std::optional<std::string>> resolve_shortcut_target(
        const std::filesystem::path& path) = 0;
    // Copies the shortcut into the store's Shortcuts folder; the copy's path.
    virtual Result<std::filesystem::path> import_shortcut(appearance::SettingsStore& store,
                                                          const std::filesystem::path& path) = 0;
    // Removes a copy made for a drop that did not go through; failures are ignored.
    virtual void remove_copy(const std::filesystem::path& path) = 0;
};

// The store's import and std::filesystem removal; the metadata and shortcut reading are left to
// the platform.
class StoreDropFacts : public DropFacts {
  public:
    Result<std::filesystem::path> import_shortcut(appearance::SettingsStore& store,
                                                  const std::filesystem::path& path) override;
    void remove_copy(const std::filesystem::path& path) override;
};

// Pins the dropped files (in drop order) at `index` among the ordinary pins. `visible` are the
// dock's visible items: a dropped program that one of them runs takes that item's id. Paths
// that are not files, programs or shortcuts are skipped; when nothing is left nothing is
// written. A failed copy or save removes every copy this drop made and returns the error.
Result<void> add_dropped_pins(appearance::SettingsStore& store, DropFacts& facts,
                              std::span<const shell::DockItem> visible,
                              std::span<const std::filesystem::path> paths, std::size_t index);

}  // namespace vellora::pins
