/*
 * Checks which location wins when several could supply the data folder or the style file. A table
 * drives choose_data_folder with a callable that counts its calls, so a row pins down both the
 * chosen path and whether the shell was asked. Nothing touches the disk; paths are only built and
 * compared.
 */
#include "appearance/settings_locations.hpp"

#include <gtest/gtest.h>

namespace vellora::appearance {
namespace {

namespace fs = std::filesystem;

struct KnownFolder {
    std::optional<fs::path> answer;
    int calls = 0;
    std::optional<fs::path> operator()() {
        ++calls;
        return answer;
    }
};

TEST(ChooseDataFolder, CommandLineThenEnvironmentThenKnownFolder) {
    const fs::path local = fs::path("L") / "AppData" / "Local";
    const fs::path known = fs::path("K") / "Local";
    struct Case {
        const char* name;
        std::optional<fs::path> data_dir;
        std::optional<fs::path> env;
        std::optional<fs::path> known;
        fs::path expected;
        int known_calls;
    };
    // A given data_dir is used as it stands, even when empty, while an environment or shell answer
    // gets "Vellora" appended. An empty environment path counts as unset.
    const Case cases[] = {
        {"data_dir_wins", fs::path("mine"), local, known, fs::path("mine"), 0},
        {"empty_data_dir_is_given", fs::path(), local, known, fs::path(), 0},
        {"environment", std::nullopt, local, known, local / "Vellora", 0},
        {"unset_environment_asks_shell", std::nullopt, std::nullopt, known, known / "Vellora", 1},
        {"empty_environment_asks_shell", std::nullopt, fs::path(), known, known / "Vellora", 1},
        {"nothing_known", std::nullopt, std::nullopt, std::nullopt, fs::path("Vellora"), 1},
        {"shell_gives_empty", std::nullopt, std::nullopt, fs::path(), fs::path("Vellora"), 1},
    };
    for (const Case& c : cases) {
        KnownFolder shell{c.known};
        // std::ref makes the calls land in this very object, whose counter is read next.
        EXPECT_EQ(choose_data_folder(c.data_dir, c.env, std::ref(shell)), c.expected) << c.name;
        EXPECT_EQ(shell.calls, c.known_calls) << c.name;
    }
    EXPECT_EQ(choose_data_folder(std::nullopt, std::nullopt, {}), fs::path("Vellora"));
}

TEST(ChooseStylePath, CommandLineThenBesideTheExecutable) {
    const fs::path exe = fs::path("opt") / "vellora" / "vellora.exe";
    EXPECT_EQ(choose_style_path(fs::path("s.json"), exe), fs::path("s.json"));
    EXPECT_EQ(choose_style_path(std::nullopt, exe),
              fs::path("opt") / "vellora" / "dock-style.json");
    EXPECT_EQ(choose_style_path(std::nullopt, std::nullopt), fs::path("dock-style.json"));
    // A bare file name has an empty parent path, so no folder precedes the result.
    EXPECT_EQ(choose_style_path(std::nullopt, fs::path("vellora.exe")),
              fs::path("dock-style.json"));
}

}  // namespace
}  // namespace vellora::appearance
