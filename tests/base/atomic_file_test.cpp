#include "base/atomic_file.hpp"

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"

namespace vellora {
namespace {

TEST(AtomicFile, ReplacesTargetAndLeavesNoTemporaryFile) {
    testing::TempDir dir;
    dir.write("a.json", "old");
    ASSERT_TRUE(write_file_atomically(dir.path(), "a.json", "new contents").ok());
    EXPECT_EQ(dir.read("a.json"), "new contents");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"a.json"});
    ASSERT_TRUE(replace_file_atomically(dir / "b.json", "").ok());
    EXPECT_EQ(dir.read("b.json"), "");
    // Missing folders are created first.
    ASSERT_TRUE(write_file_atomically(dir / "x" / "y", "c.json", "1").ok());
    EXPECT_EQ(dir.read("x/y/c.json"), "1");
}

TEST(AtomicFile, FailureLeavesTargetAndRemovesTemporary) {
    testing::TempDir dir;
    // The target is a non-empty folder: the move fails, the temporary file must go.
    dir.write("target/inner.txt", "x");
    auto r = write_file_atomically(dir.path(), "target", "data");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(dir.list(), std::vector<std::string>{"target"});
    EXPECT_EQ(dir.read("target/inner.txt"), "x");
    // A folder path that runs through a file cannot be created.
    dir.write("plain", "x");
    EXPECT_FALSE(write_file_atomically(dir / "plain" / "sub", "f", "data").ok());
}

TEST(AtomicFile, ReadReportsNotFoundDistinctly) {
    testing::TempDir dir;
    auto missing = read_whole_file(dir / "nope.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(is_not_found(missing.error()));
    dir.write("x.bin", std::string("a\0b", 3));
    auto present = read_whole_file(dir / "x.bin");
    ASSERT_TRUE(present.ok());
    EXPECT_EQ(*present, std::string("a\0b", 3));
}

}  // namespace
}  // namespace vellora
