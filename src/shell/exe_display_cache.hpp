#pragma once
// The process-wide cache of executable display names (product name and company). Shared by
// the window-scan workers, shell-job threads and the catalogue; bounded by emptying it when an
// insertion finds 256 or more entries.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "shell/executable_identity.hpp"

namespace vellora::shell {

class ExeDisplayNameCache {
  public:
    static constexpr std::size_t kLimit = 256;

    // The outer optional tells whether the key is cached; the inner one is the cached value
    // (an absent name is cached too).
    std::optional<std::optional<ExeDisplayName>> lookup(const std::string& key) const;
    void insert(const std::string& key, std::optional<ExeDisplayName> value);
    std::size_t size() const;

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::optional<ExeDisplayName>> entries_;
};

ExeDisplayNameCache& exe_display_name_cache();

// Product name and company of an executable, through the cache. The key is the path text as
// given. Needs COM on the calling thread (Windows); natively there is no such information.
std::optional<ExeDisplayName> exe_display_name(const std::string& path);

}  // namespace vellora::shell
