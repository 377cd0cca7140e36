#pragma once
// A temporary folder for one test, removed with everything in it when the fixture ends.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vellora::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const {
        return path_ / std::filesystem::path(name);
    }

    // Writes bytes to a file below the folder (parents created).
    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;
    // Names of the entries directly in the folder, sorted.
    std::vector<std::string> list() const;

  private:
    std::filesystem::path path_;
};

}  // namespace vellora::testing
