/*
 * Reads the real recycle bin of the machine, turns the count into a signature and lets
 * refresh_recycle_bin store an icon entry under it.
 */
#include "dock/recycle_bin_win.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "dock/icon_refresh.hpp"
#include "dock/render_resources_win.hpp"
#include "shell/icons_win.hpp"
#include "shell/running_apps.hpp"

namespace vellora::dock {
namespace {

// The result depends on the machine, so a filled bin skips the test. A count that could not be
// read goes on and has to sign as "0", like an empty bin.
TEST(RecycleBinIcon, AnEmptyOrUnreadableBinIsSignedZeroAndStillGetsAnEntry) {
    const std::optional<std::int64_t> count = recycle_bin_item_count();
    if (count && *count > 0) {
        GTEST_SKIP() << "the recycle bin of this machine holds items";
    }
    const std::string signature = recycle_bin_signature(count);
    EXPECT_EQ(signature, "0");

    const std::vector<shell::DockItem> all = {shell::recycle_bin_dock_item()};
    DockIconCache cache;
    int loads = 0;
    // The cache starts empty, so exactly one load is needed; the counter would reveal a second.
    const IconLoader load = [&](const shell::DockItem& item, std::string sig) {
        ++loads;
        return make_icon_entry(std::move(sig), shell::item_icon(item));
    };
    refresh_recycle_bin(cache, all, signature, load);
    const auto entry = cache.find(shell::kRecycleBinItemId);
    ASSERT_NE(entry, cache.end());
    EXPECT_EQ(entry->second.signature, "0");
    EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace vellora::dock
