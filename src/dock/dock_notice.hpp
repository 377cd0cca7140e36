#pragma once
// The dock's transient notice: one short text shown over the bar for 1.8 s, replaced by the next
// one. The frame tick drops it once it has expired.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.hpp"

namespace vellora::dock {

inline constexpr std::chrono::milliseconds kDockNoticeTime{1800};

struct DockNotice {
    std::string text;
    Instant expiry{};
};

inline void show_dock_notice(std::optional<DockNotice>& notice, std::string_view text,
                             Instant now) {
    notice = DockNotice{std::string(text), now + kDockNoticeTime};
}

// True when the notice was dropped (the dock then repaints).
inline bool expire_dock_notice(std::optional<DockNotice>& notice, Instant now) {
    if (notice && now >= notice->expiry) {
        notice.reset();
        return true;
    }
    return false;
}

}  // namespace vellora::dock
