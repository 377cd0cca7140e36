/*
 * Checks the Windows side of a drop against the real shell: reading a shortcut's target, telling
 * files, folders and links apart, and taking the paths out of a drop handle. The fixture keeps COM
 * initialised and writes genuine shortcut files into a temporary folder. The last test joins the
 * pieces, dropping such a shortcut through the Windows facts into a settings store and reading the
 * saved pins with a second store.
 */
#include "pins/pin_files_win.hpp"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <string>
#include <vector>

#include "appearance/settings_store.hpp"
#include "base/com_win.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::pins {
namespace {

namespace fs = std::filesystem;

std::wstring system_program(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\" + name;
}

class PinFilesOnWindows : public ::testing::Test {
  protected:
    // Writing a link creates a shell object through COM, so COM has to be initialised before the
    // first link and stay so until the test ends.
    CoInitScope com{COINIT_APARTMENTTHREADED};
    vellora::testing::TempDir dir;

    fs::path write_link(const char* name, const std::wstring& target,
                        const std::wstring& arguments = L"") {
        const fs::path link = dir / name;
        ComPtr<IShellLinkW> sl;
        // The checks here are EXPECT because gtest's ASSERT macros return without a value and
        // don't compile in a function that returns a path. Hence the explicit test for a null
        // object, without which the calls below would go through an empty pointer.
        EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IShellLinkW, sl.put_void())));
        if (!sl) {
            return link;
        }
        sl->SetPath(target.c_str());
        sl->SetArguments(arguments.c_str());
        // The shell link holds the target and arguments in memory; saving to disk goes through its
        // second interface, IPersistFile.
        auto file = sl.query<IPersistFile>(IID_IPersistFile);
        EXPECT_TRUE(file.ok());
        if (file.ok()) {
            EXPECT_TRUE(SUCCEEDED(file.value()->Save(link.c_str(), TRUE)));
        }
        return link;
    }
};

TEST_F(PinFilesOnWindows, AShortcutToAProgramWithoutArgumentsResolvesToIt) {
    const std::wstring notepad = system_program(L"notepad.exe");
    const auto resolved = resolve_shortcut_target(write_link("Notepad.lnk", notepad));
    ASSERT_TRUE(resolved.ok()) << resolved.error().text();
    ASSERT_TRUE(resolved.value().has_value());
    EXPECT_TRUE(equals_ignore_ascii_case(*resolved.value(), wide_to_utf8(notepad)))
        << *resolved.value();

    // Success without a value means the link was read but doesn't stand for a plain program: it
    // passes arguments, or it leads to a document. An error is kept for a file that is no shell
    // link at all, like fake.lnk below.
    const auto with_arguments =
        resolve_shortcut_target(write_link("Notes.lnk", notepad, L"C:\\notes.txt"));
    ASSERT_TRUE(with_arguments.ok());
    EXPECT_FALSE(with_arguments.value().has_value());

    dir.write("readme.txt", "text");
    const auto to_document =
        resolve_shortcut_target(write_link("Readme.lnk", (dir / "readme.txt").wstring()));
    ASSERT_TRUE(to_document.ok());
    EXPECT_FALSE(to_document.value().has_value());

    dir.write("fake.lnk", "not a shell link");
    EXPECT_FALSE(resolve_shortcut_target(dir / "fake.lnk").ok());
}

TEST_F(PinFilesOnWindows, MetadataTellsFilesFoldersAndLinksApart) {
    dir.write("folder/file.exe", "x");
    const auto folder = read_file_metadata(dir / "folder");
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->directory);
    EXPECT_FALSE(folder->name_surrogate);
    const auto file = read_file_metadata(dir / "folder" / "file.exe");
    ASSERT_TRUE(file.has_value());
    EXPECT_FALSE(file->directory);
    EXPECT_FALSE(file->name_surrogate);
    EXPECT_FALSE(read_file_metadata(dir / "missing.exe").has_value());

    // Where the system lets this process make a symbolic link, its metadata marks it as a
    // link, or cannot be read at all: either way a drop refuses it.
    const fs::path link = dir / "link.exe";
    if (CreateSymbolicLinkW(link.c_str(), (dir / "folder" / "file.exe").c_str(), 0x2) ||
        CreateSymbolicLinkW(link.c_str(), (dir / "folder" / "file.exe").c_str(), 0)) {
        // The link leads to an ordinary file, so metadata without the link mark would mean that
        // the link had been followed to its target.
        const auto meta = read_file_metadata(link);
        EXPECT_TRUE(!meta || meta->name_surrogate);
    }
}

// A drop as the shell hands it over: DROPFILES followed by the wide paths, each ended by a
// NUL, the list ended by another.
HDROP make_drop(const std::vector<std::wstring>& paths) {
    // Starts at 1 for the NUL that ends the list. The paths C:\\a.lnk and C:\\b c.exe have 8 and
    // 10 characters, so the count becomes 1 + 9 + 11 = 21. An empty path would end the list early,
    // as two NULs in a row close it.
    std::size_t units = 1;
    for (const auto& p : paths) {
        units += p.size() + 1;
    }
    const std::size_t bytes = sizeof(DROPFILES) + units * sizeof(wchar_t);
    // GHND memory is movable and zeroed: it must be locked to get a pointer, and the header fields
    // not set below stay 0. The drop handle is the memory handle itself, so that is returned, not
    // the pointer, and the block is still allocated when the caller gets it.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset of the first path, counted in bytes from the start of the header.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(header) + sizeof(DROPFILES));
    for (const auto& p : paths) {
        std::memcpy(text, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
        text += p.size() + 1;
    }
    *text = L'\0';
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST_F(PinFilesOnWindows, ADropGivesAtMostTheFirst512Paths) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < 600; ++i) {
        paths.push_back(L"C:\\Drop\\file" + std::to_wstring(i) + L".exe");
    }
    // Of the 600 paths, numbers 0 to 511 are kept and the other 88 are left out without an error.
    const std::vector<fs::path> read = read_dropped_files(make_drop(paths));
    ASSERT_EQ(read.size(), 512u);
    EXPECT_EQ(read.front().wstring(), paths.front());
    EXPECT_EQ(read.back().wstring(), paths[511]);

    const std::vector<fs::path> few = read_dropped_files(make_drop({L"C:\\a.lnk", L"C:\\b c.exe"}));
    ASSERT_EQ(few.size(), 2u);
    EXPECT_EQ(few[1].wstring(), L"C:\\b c.exe");
}

TEST_F(PinFilesOnWindows, ADroppedShortcutToAProgramIsPinnedAsThatProgram) {
    const std::wstring notepad = system_program(L"notepad.exe");
    const fs::path link = write_link("My Notes.lnk", notepad);
    auto store = appearance::new_settings_store(dir / "data", dir / "style.json");
    WinDropFacts facts;
    // The folder and the missing shortcut are passed over without failing the drop. Only the real
    // link is pinned: its id is the program's path, its name comes from the link, and it starts
    // the copy in Shortcuts.
    const std::vector<fs::path> paths = {link, dir.path(), dir / "missing.lnk"};
    ASSERT_TRUE(add_dropped_pins(store, facts, {}, paths, 0).ok());
    const auto reread = appearance::new_settings_store(dir / "data", dir / "style.json");
    ASSERT_FALSE(reread.pins.empty());
    const appearance::App& pinned = reread.pins.front();
    EXPECT_TRUE(equals_ignore_ascii_case(pinned.Id, wide_to_utf8(notepad))) << pinned.Id;
    EXPECT_EQ(pinned.Name, "My Notes");
    EXPECT_EQ(path_from_utf8(pinned.LaunchItem).parent_path(), dir / "data" / "Shortcuts");
    EXPECT_TRUE(fs::exists(path_from_utf8(pinned.LaunchItem)));
    EXPECT_EQ(reread.pins.size(), 5u);  // the four default pins after it
}

}  // namespace
}  // namespace vellora::pins
