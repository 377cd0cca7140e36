#include "shell/exe_display_cache.hpp"

namespace vellora::shell {

std::optional<std::optional<ExeDisplayName>> ExeDisplayNameCache::lookup(
    const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void ExeDisplayNameCache::insert(const std::string& key, std::optional<ExeDisplayName> value) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kLimit) {
        entries_.clear();
    }
    entries_.insert_or_assign(key, std::move(value));
}

std::size_t ExeDisplayNameCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

ExeDisplayNameCache& exe_display_name_cache() {
    static ExeDisplayNameCache cache;
    return cache;
}

}  // namespace vellora::shell
