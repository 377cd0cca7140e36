#include "base/path_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vellora {
namespace {

using Opt = std::optional<std::string>;

Opt str(std::optional<std::string_view> v) {
    return v ? Opt(std::string(*v)) : std::nullopt;
}

TEST(PathText, AbsoluteForms) {
    struct Case {
        const char* path;
        bool absolute;
    } cases[] = {
        {"C:\\x\\a.exe", true},
        {"c:/x/a.exe", true},
        {"C:a.exe", false},
        {"C:", false},
        {"\\\\server\\share\\a", true},
        {"//server/share/a", true},
        {"\\\\?\\C:\\a", true},
        {"\\\\?\\UNC\\s\\h\\a", true},
        {"\\\\.\\pipe\\x", true},
        {"\\x\\a.exe", false},
        {"a.exe", false},
        {"", false},
        {"1:\\a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_absolute_path(c.path), c.absolute) << c.path;
    }
}

TEST(PathText, FileNameExtensionStemParent) {
    struct Case {
        const char* path;
        Opt name, ext, stem, parent;
    } cases[] = {
        {"C:\\dir\\app.exe", "app.exe", "exe", "app", "C:\\dir"},
        {"C:\\dir\\", "dir", std::nullopt, "dir", "C:\\"},
        {"C:\\", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"C:\\dir\\.exe", ".exe", std::nullopt, ".exe", "C:\\dir"},
        {"C:\\dir\\a.tar.gz", "a.tar.gz", "gz", "a.tar", "C:\\dir"},
        {"C:\\dir\\..", std::nullopt, std::nullopt, std::nullopt, "C:\\dir"},
        {"C:\\dir\\.\\b.exe", "b.exe", "exe", "b", "C:\\dir"},
        {"a.exe", "a.exe", "exe", "a", ""},
        {"\\\\server\\share\\a.exe", "a.exe", "exe", "a", "\\\\server\\share\\"},
        {"\\\\?\\C:\\x\\a.exe", "a.exe", "exe", "a", "\\\\?\\C:\\x"},
        // Inside verbatim paths "/" is an ordinary character.
        {"\\\\?\\C:\\x/y.exe", "x/y.exe", "exe", "x/y", "\\\\?\\C:\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str(path_file_name(c.path)), c.name) << c.path;
        EXPECT_EQ(str(path_extension(c.path)), c.ext) << c.path;
        EXPECT_EQ(str(path_file_stem(c.path)), c.stem) << c.path;
        EXPECT_EQ(str(path_parent(c.path)), c.parent) << c.path;
    }
}

TEST(PathText, ComponentWiseComparison) {
    EXPECT_TRUE(path_starts_with("c:\\windows\\system32", "c:\\windows"));
    EXPECT_TRUE(path_starts_with("c:/windows/system32", "c:\\windows\\"));
    EXPECT_FALSE(path_starts_with("c:\\windowsapps\\x", "c:\\windows"));
    EXPECT_FALSE(path_starts_with("c:\\windows", "c:\\windows\\system32"));
    EXPECT_FALSE(path_starts_with("d:\\windows", "c:\\windows"));
    EXPECT_TRUE(path_equals("c:\\a\\b\\", "c:/a/b"));
    EXPECT_FALSE(path_equals("c:\\a", "c:a"));
}

TEST(PathText, ExecutablePaths) {
    EXPECT_TRUE(is_executable_path("C:\\x\\A.EXE"));
    EXPECT_TRUE(is_executable_path("\\\\srv\\share\\a.exe"));
    EXPECT_FALSE(is_executable_path("notepad.exe"));
    EXPECT_FALSE(is_executable_path("C:\\x\\.exe"));
    EXPECT_FALSE(is_executable_path("C:\\x\\a.lnk"));
    EXPECT_EQ(strip_verbatim_disk_prefix("\\\\?\\C:\\a"), "C:\\a");
    EXPECT_EQ(strip_verbatim_disk_prefix("\\\\?\\UNC\\s\\h"), "\\\\?\\UNC\\s\\h");
    EXPECT_EQ(join_path("C:\\a", "b.exe"), "C:\\a\\b.exe");
    EXPECT_EQ(join_path("C:\\", "b.exe"), "C:\\b.exe");
}

}  // namespace
}  // namespace vellora
