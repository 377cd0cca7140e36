#include "lighting/storage.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "lighting/records_json.hpp"
#include "lighting_fakes.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

using vellora::testing::TempDir;

TEST(LightingStorage, TempFileNameIsTheGuidInFieldOrder) {
    Guid g;
    g.data1 = 0x00112233;
    g.data2 = 0x4455;
    g.data3 = 0x6677;
    g.data4 = {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(temp_file_name(g), "00112233445566778899aabbccddeeff.tmp");
}

TEST(LightingStorage, WriteCreatesMissingFoldersAndLeavesOnlyTheTarget) {
    TempDir dir;
    const auto target = dir.path() / "a" / "b" / "state.json";
    ASSERT_TRUE(write_atomically(target, "first").ok());
    ASSERT_TRUE(write_atomically(target, "second").ok());
    EXPECT_EQ(dir.read("a/b/state.json"), "second");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "a" / "b")) {
        names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"state.json"});
}

TEST(LightingStorage, FailedRenameKeepsTheTargetAndRemovesTheTemporaryFile) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "state.json" / "inside");
    dir.write("state.json/inside/keep", "kept");
    EXPECT_FALSE(write_atomically(dir.path() / "state.json", "new").ok());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "state.json"));
    EXPECT_EQ(dir.read("state.json/inside/keep"), "kept");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"state.json"});
}

TEST(LightingStorage, ProtectedFilesRoundTripAndFailWithTheOneText) {
    TempDir dir;
    testing::FakeProtector mine(1);
    testing::FakeProtector theirs(2);
    const auto path = dir.path() / "lan.dat";
    ASSERT_TRUE(protect_and_write(mine, path, R"([{"Token":"secret-token"}])").ok());
    EXPECT_EQ(dir.read("lan.dat").find("secret-token"), std::string::npos);
    const auto plain = read_unprotected(mine, path);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->view(), R"([{"Token":"secret-token"}])");

    // Another user's file, a damaged file and a missing file all read as nothing.
    EXPECT_FALSE(read_unprotected(theirs, path).has_value());
    dir.write("damaged.dat", "FK");
    EXPECT_FALSE(read_unprotected(mine, dir.path() / "damaged.dat").has_value());
    EXPECT_FALSE(read_unprotected(mine, dir.path() / "missing.dat").has_value());

    mine.fail_protect = true;
    const auto refused = protect_and_write(mine, path, "x");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "无法保存米家登录信息。");
    mine.fail_protect = false;
    std::filesystem::create_directories(dir.path() / "folder.dat");
    const auto unwritable = protect_and_write(mine, dir.path() / "folder.dat", "x");
    ASSERT_FALSE(unwritable.ok());
    EXPECT_EQ(unwritable.error().message(), "无法保存米家登录信息。");
}

TEST(LightingStorage, StateFileLoadsOnlyWhenWhole) {
    TempDir dir;
    LampState state;
    state.device = Device{"7", "Lamp", "m", "s", true};
    state.values["on"] = json::Value::boolean(false);
    ASSERT_TRUE(save_lighting_state(dir.path(), {state.device}, state).ok());
    const std::string text = dir.read("state.json");
    EXPECT_EQ(text.back(), '}');  // no trailing line break
    const auto saved = load_saved_lighting(dir.path());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->snapshot.device, state.device);
    EXPECT_EQ(saved->devices.size(), 1u);

    dir.write("state.json", text + " x");
    EXPECT_FALSE(load_saved_lighting(dir.path()).has_value());
    dir.write("state.json", "\xEF\xBB\xBF" + text);
    EXPECT_FALSE(load_saved_lighting(dir.path()).has_value());
    dir.write("state.json", text + "\r\n");
    EXPECT_TRUE(load_saved_lighting(dir.path()).has_value());
    std::filesystem::remove(dir.path() / "state.json");
    EXPECT_FALSE(load_saved_lighting(dir.path()).has_value());
}

TEST(LightingStorage, ValueCommentOnlyFromStringMembers) {
    EXPECT_EQ(value_comment(*json::parse(R"({"comment":"Brightness"})")), "Brightness");
    EXPECT_EQ(value_comment(*json::parse(R"({"comment":5})")), "");
    EXPECT_EQ(value_comment(*json::parse(R"(["comment"])")), "");
    EXPECT_EQ(value_comment(*json::parse(R"({"description":"x"})")), "");
}

TEST(LightingStorage, LightingFolderFollowsLocalAppData) {
    const char* before = std::getenv("LOCALAPPDATA");
    const std::string saved = before ? before : "";
#ifdef _WIN32
    _putenv_s("LOCALAPPDATA", "C:\\Users\\Test\\AppData\\Local");
#else
    setenv("LOCALAPPDATA", "/home/test/local", 1);
#endif
    const auto dir = lighting_dir();
    ASSERT_TRUE(dir.has_value());
    EXPECT_EQ(dir->filename(), "Lighting");
    EXPECT_EQ(dir->parent_path().filename(), "Vellora");
#ifdef _WIN32
    _putenv_s("LOCALAPPDATA", saved.c_str());
#else
    if (before) {
        setenv("LOCALAPPDATA", saved.c_str(), 1);
    } else {
        unsetenv("LOCALAPPDATA");
        EXPECT_FALSE(lighting_dir().has_value());
    }
#endif
}

}  // namespace
}  // namespace vellora::lighting
