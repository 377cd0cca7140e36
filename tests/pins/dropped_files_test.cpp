/*
 * Drops lists of file paths onto a pin list and checks which ones become pins, where they land and
 * what stays on disk. A test writes real files under a temporary folder, may script shortcut
 * targets or a copy failure in the facts object, then calls a helper that opens a new store and
 * adds the paths. Results are read back from the saved file, not from that store. Shortcuts are
 * first copied into a Shortcuts folder, and a failed drop has to remove those copies again.
 */
#include "pins/dropped_files.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "base/utf.hpp"
#include "pin_store_fixture.hpp"

namespace vellora::pins {
namespace {

namespace fs = std::filesystem;
using appearance::App;
using testing::pin;
using testing::pins;
using testing::specs;
using Specs = std::vector<std::string>;

TEST(DroppedFileNames, ExtensionsAndShortcuts) {
    struct Case {
        const char* path;
        const char* extension;
        bool shortcut;
    };
    // The extension is what follows the last dot of the last path component, in its own letter
    // case: "archive.tar.lnk" gives "lnk" and "Editor.LNK" gives "LNK", and both count as
    // shortcuts. A name that is nothing but ".lnk" has no extension, and neither has "readme" in a
    // folder called "Apps.lnk".
    const Case cases[] = {
        {"C:\\Users\\me\\Desktop\\Editor.LNK", "LNK", true},
        {"C:\\Users\\me\\Desktop\\Site.url", "url", true},
        {"C:\\Apps\\tool.exe", "exe", false},
        {"C:\\Apps\\archive.tar.lnk", "lnk", true},
        {"C:\\Apps\\.lnk", "", false},
        {"C:\\Apps.lnk\\readme", "", false},
        {"C:\\Apps\\notes.txt", "txt", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(path_extension(fs::path(c.path)), c.extension);
        EXPECT_EQ(is_shortcut_file(fs::path(c.path)), c.shortcut);
    }
}

// The real folder for metadata and copies; scripted shortcut targets; copies that fail on
// request.
class FolderFacts final : public StoreDropFacts {
  public:
    std::map<fs::path, Result<std::optional<std::string>>> targets;
    int copies_before_failure = -1;  // below 0: copies never fail
    std::vector<fs::path> removed;

    // Looks at the path itself without following links, so a link to a folder is reported as a
    // link and not as a directory. A missing path gives no metadata, whether it shows up as an
    // error code or as a not-found status.
    std::optional<FileMetadata> metadata(const fs::path& path) override {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(path, ec);
        if (ec || !fs::exists(status)) {
            return std::nullopt;
        }
        return FileMetadata{fs::is_directory(status), fs::is_symlink(status)};
    }
    // A path without an entry succeeds with no target, so a test needs entries just for shortcuts
    // that lead to a program or fail to resolve.
    Result<std::optional<std::string>> resolve_shortcut_target(const fs::path& path) override {
        const auto found = targets.find(path);
        return found != targets.end() ? found->second : std::optional<std::string>{};
    }
    Result<fs::path> import_shortcut(appearance::SettingsStore& store,
                                     const fs::path& path) override {
        if (copies_before_failure == 0) {
            return Error::message_only("disk full");
        }
        // Counts down once per copy let through, after the check for 0: starting at 2, two copies
        // pass and the third fails. Starting at -1, the count moves away from 0.
        --copies_before_failure;
        return StoreDropFacts::import_shortcut(store, path);
    }
    void remove_copy(const fs::path& path) override {
        removed.push_back(path);
        StoreDropFacts::remove_copy(path);
    }
};

class DroppedFiles : public testing::PinStore {
  protected:
    FolderFacts facts;
    std::vector<shell::DockItem> visible;

    // A file below the test folder, with its own name as its bytes.
    fs::path file(std::string_view name) {
        dir.write(std::string("drop/") + std::string(name), name);
        return dir / "drop" / name;
    }
    std::string text(const fs::path& p) { return utf8_from_path(p); }
    Result<void> drop(const std::vector<fs::path>& paths, std::size_t index) {
        auto store = open();
        return add_dropped_pins(store, facts, visible, paths, index);
    }
    std::vector<fs::path> shortcut_copies() const {
        std::vector<fs::path> out;
        std::error_code ec;
        // The error code keeps a missing Shortcuts folder from throwing; the loop then sees no
        // entries and the list is empty.
        for (const auto& e : fs::directory_iterator(data() / "Shortcuts", ec)) {
            out.push_back(e.path());
        }
        return out;
    }
};

TEST_F(DroppedFiles, AProgramIsPinnedAtTheSlot) {
    store_pins(pins({"a", "b", "bg:x"}));
    const fs::path exe = file("  Paint Studio .exe");
    ASSERT_TRUE(drop({exe}, 1).ok());
    const auto now = stored();
    EXPECT_EQ(specs(now), (Specs{"a", text(exe), "b", "bg:x"}));
    App expected;
    expected.Id = text(exe);
    // The name loses the extension and the outer spaces, while the id and both paths keep the file
    // name exactly as it is on disk.
    expected.Name = "Paint Studio";
    expected.LaunchItem = text(exe);
    expected.ImagePath = text(exe);
    EXPECT_EQ(now[1], expected);
    EXPECT_TRUE(shortcut_copies().empty());
}

TEST_F(DroppedFiles, ARunningProgramKeepsTheIdOfItsItem) {
    store_pins(pins({"a"}));
    const fs::path exe = file("player.exe");
    shell::DockItem running = shell::dock_item_from_app(pin("Vendor.Player!App"));
    // The link between file and item is this image path: because it equals the dropped path, the
    // pin takes the item's id instead of the path. Slot 9 lies beyond the single pin, so the new
    // one goes to the end.
    running.ImagePath = text(exe);
    visible.push_back(running);
    ASSERT_TRUE(drop({exe}, 9).ok());
    EXPECT_EQ(specs(stored()), (Specs{"a", "Vendor.Player!App"}));
}

TEST_F(DroppedFiles, APinnedProgramMovesToTheSlotAndLeavesTheTray) {
    const fs::path exe = file("tool.exe");
    App pinned = pin("tray:tool");
    pinned.Id = text(exe);
    pinned.Name = "Stored name";
    store_pins({pin("a"), pin("b"), pinned, pin("c")});
    // Slot 3 counts the pin itself: it lands between b and c.
    ASSERT_TRUE(drop({exe}, 3).ok());
    const auto now = stored();
    // The tray flag is the one field that changes. The stored name survives and is not replaced by
    // "tool" from the file name.
    pinned.InTray = false;
    EXPECT_EQ(specs(now), (Specs{"a", "b", text(exe), "c"}));
    EXPECT_EQ(now[2], pinned);

    // Moved from before the slot to the front.
    ASSERT_TRUE(drop({exe}, 0).ok());
    EXPECT_EQ(specs(stored()), (Specs{text(exe), "a", "b", "c"}));
}

TEST_F(DroppedFiles, ShortcutsArePinnedAsCopies) {
    store_pins(pins({"a"}));
    const fs::path with_arguments = file("Editor.lnk");
    const fs::path to_program = file("Game.LNK");
    const fs::path unreadable = file("Broken.lnk");
    const fs::path site = file("Site.url");
    // The other two shortcuts have no entry and so no target. They get an id made of "shortcut:"
    // and the original path, and so does the one whose target can't be read: that error doesn't
    // fail the drop.
    facts.targets.emplace(to_program, std::optional<std::string>("C:\\Games\\game.exe"));
    facts.targets.emplace(unreadable, Error(kEFail, "not a shell link"));
    ASSERT_TRUE(drop({with_arguments, to_program, unreadable, site}, 0).ok());

    const auto now = stored();
    ASSERT_EQ(specs(now), (Specs{"shortcut:" + text(with_arguments), "C:\\Games\\game.exe",
                                 "shortcut:" + text(unreadable), "shortcut:" + text(site), "a"}));
    EXPECT_EQ(now[0].Name, "Editor");
    EXPECT_FALSE(now[0].ImagePath);
    EXPECT_EQ(now[1].Name, "Game");
    EXPECT_EQ(now[1].ImagePath, "C:\\Games\\game.exe");
    // Each pin starts its own copy in the Shortcuts folder, with the original's bytes.
    const std::vector<fs::path> originals = {with_arguments, to_program, unreadable, site};
    for (std::size_t i = 0; i < originals.size(); ++i) {
        const fs::path copy = path_from_utf8(now[i].LaunchItem);
        EXPECT_EQ(copy.parent_path(), data() / "Shortcuts");
        EXPECT_EQ(dir.read(fs::relative(copy, dir.path()).string()),
                  originals[i].filename().string());
    }
    EXPECT_EQ(shortcut_copies().size(), 4u);
}

TEST_F(DroppedFiles, WhatIsNoProgramOrShortcutChangesNothing) {
    store_pins(pins({"a"}));
    const std::string before = file_text();
    fs::create_directories(dir / "drop" / "folder.exe");
    // Each path fails for a different reason: a folder despite its extension, the wrong extension,
    // none at all, a missing file, a relative path, and a name with just a space before the
    // extension. The drop still succeeds, but must not even create the Shortcuts folder.
    std::vector<fs::path> paths = {
        dir / "drop" / "folder.exe",  file("notes.txt"),        file("noext"),
        dir / "drop" / "missing.exe", fs::path("relative.exe"), file(" .exe"),
    };
    // Links, where this system lets the test make them.
    const fs::path target = file("real.exe");
    std::error_code ec;
    fs::create_symlink(target, dir / "drop" / "link.exe", ec);
    if (!ec) {
        paths.push_back(dir / "drop" / "link.exe");
    }
    fs::create_directory_symlink(dir / "drop" / "folder.exe", dir / "drop" / "junction.lnk", ec);
    if (!ec) {
        paths.push_back(dir / "drop" / "junction.lnk");
    }
    ASSERT_TRUE(drop(paths, 0).ok());
    EXPECT_EQ(file_text(), before);
    EXPECT_FALSE(fs::exists(data() / "Shortcuts"));
}

TEST_F(DroppedFiles, OneIdIsPinnedOncePerDrop) {
    store_pins(pins({"a", "bg:resident"}));
    const fs::path exe = file("tool.exe");
    const fs::path again = file("TOOL.EXE");  // another file, the same id in other letters
    const fs::path resident = file("resident.exe");
    shell::DockItem running = shell::dock_item_from_app(pin("bg:resident"));
    running.ImagePath = text(resident);
    visible.push_back(running);
    // The first spelling wins, so the later TOOL.EXE and the repeated path add nothing. The
    // resident program is matched to its visible item by image path; its pin already exists and
    // stays a background pin.
    ASSERT_TRUE(drop({exe, again, exe, resident}, 1).ok());
    EXPECT_EQ(specs(stored()), (Specs{"a", text(exe), "bg:resident"}));
}

TEST_F(DroppedFiles, AFailedCopyTakesBackTheCopiesOfTheDrop) {
    store_pins(pins({"a"}));
    const std::string before = file_text();
    // The first copy takes the count from 2 to 1, tool.exe needs no copy, two.url takes it to 0
    // and three.lnk fails. The two finished copies are then removed, and tool.exe isn't pinned
    // either, since nothing is saved.
    facts.copies_before_failure = 2;
    const auto result =
        drop({file("one.lnk"), file("tool.exe"), file("two.url"), file("three.lnk")}, 0);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message().find("disk full"), std::string::npos);
    EXPECT_EQ(facts.removed.size(), 2u);
    EXPECT_TRUE(shortcut_copies().empty());
    EXPECT_EQ(file_text(), before);
}

TEST_F(DroppedFiles, AFailedSaveTakesBackTheCopies) {
    dir.write("data/pins.json/blocker", "");  // a folder where the file should be
    const auto result = drop({file("one.lnk"), file("two.url")}, 0);
    ASSERT_FALSE(result.ok());
    // Here both copies succeed and the save fails afterwards, so the cleanup has to cover that
    // later step too.
    EXPECT_EQ(facts.removed.size(), 2u);
    EXPECT_TRUE(shortcut_copies().empty());
}

TEST_F(DroppedFiles, EveryPathOfALargeDropIsConsideredInOrder) {
    store_pins(pins({"a"}));
    std::vector<fs::path> paths;
    Specs expected = {"a"};
    for (int i = 0; i < 512; ++i) {
        paths.push_back(file("p" + std::to_string(i) + ".exe"));
        expected.push_back(text(paths.back()));
    }
    // Slot 1 is the end of the one-pin list. Each further program must go behind the one before
    // it; inserting all of them at slot 1 would reverse the drop.
    ASSERT_TRUE(drop(paths, 1).ok());
    EXPECT_EQ(specs(stored()), expected);
}

}  // namespace
}  // namespace vellora::pins
