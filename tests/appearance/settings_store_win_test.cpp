#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "appearance/settings_locations_win.hpp"
#include "appearance/settings_store.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::appearance {
namespace {

namespace fs = std::filesystem;

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
    }
};

// Another program (an antivirus scanner, a sync client) holds the file without letting others
// read it, though it would let the file be replaced.
TEST(SettingsStoreWin, LockedPreferencesAreNeitherReadNorReplaced) {
    testing::TempDir dir;
    const std::string original = R"({"Foo":1,"Theme":2})";
    dir.write("data/preferences.json", original);
    SettingsStore s = new_settings_store(dir / "data", dir / "style.json");
    ASSERT_EQ(s.preferences.Theme, 2);

    {
        Handle lock;
        lock.h =
            CreateFileW((dir / "data" / "preferences.json").c_str(), GENERIC_READ,
                        FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(lock.h, INVALID_HANDLE_VALUE);

        const SettingsFileRead read = read_settings_file(dir / "data" / "preferences.json");
        EXPECT_EQ(read.status, SettingsFileRead::Status::Failed);

        auto patched = patch_preferences(s, "DockEnabled", json::Value::boolean(false));
        ASSERT_FALSE(patched.ok());
        EXPECT_EQ(patched.error().hresult(), hresult_from_win32(ERROR_SHARING_VIOLATION));

        EXPECT_FALSE(reload_settings(s));
        EXPECT_EQ(s.preferences.Theme, 2);
        EXPECT_TRUE(s.preferences.DockEnabled);
    }
    EXPECT_EQ(dir.read("data/preferences.json"), original);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"data"});
    EXPECT_TRUE(fs::exists(dir / "data" / "preferences.json"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data"), fs::directory_iterator()), 1);
}

TEST(SettingsStoreWin, ImportShortcutKeepsWideNames) {
    testing::TempDir dir;
    const fs::path source = dir.path() / L"\u540d\u5b57.\u6587\u6863";
    {
        std::ofstream out(source, std::ios::binary);
        out << "x";
    }
    SettingsStore s = new_settings_store(dir / "data", dir / "style.json");
    auto copy = import_shortcut(s, source);
    ASSERT_TRUE(copy.ok()) << copy.error().text();
    EXPECT_EQ(copy->extension().wstring(), L".\u6587\u6863");
    EXPECT_TRUE(fs::exists(*copy));
}

TEST(SettingsLocationsWin, UnsetLocalAppDataFallsBackToTheKnownFolder) {
    const auto known = local_app_data_known_folder();
    ASSERT_TRUE(known.has_value());
    EXPECT_TRUE(known->is_absolute());

    const auto saved = local_app_data_from_environment();
    ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr));
    EXPECT_FALSE(local_app_data_from_environment().has_value());
    const SettingsLocations unset = settings_locations(std::nullopt, std::nullopt);
    if (saved) {
        SetEnvironmentVariableW(L"LOCALAPPDATA", saved->c_str());
    }
    EXPECT_EQ(unset.data_folder, *known / "Vellora");

    const SettingsLocations given = settings_locations(fs::path(L"D:\\data"), fs::path(L"s.json"));
    EXPECT_EQ(given.data_folder, fs::path(L"D:\\data"));
    EXPECT_EQ(given.style_path, fs::path(L"s.json"));

    const auto exe = current_executable_path();
    ASSERT_TRUE(exe.has_value());
    EXPECT_EQ(unset.style_path, exe->parent_path() / "dock-style.json");
}

}  // namespace
}  // namespace vellora::appearance
