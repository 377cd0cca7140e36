/*
 * Checks that a dock icon is read again only when its signature changes or the last read gave no
 * icon, and that replaced or dropped handles are released. FakeLoader logs each request and wraps
 * its made-up handles with a destroy callback that writes to a list shared by the whole file. The
 * cache lives for one test, so each refresh in a test builds on the state left by the one before
 * it.
 */
#include "dock/icon_refresh.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "shell/entry_builders.hpp"

namespace vellora::dock {
namespace {

// Lives at namespace scope because the destroy callback is a plain function and has no object to
// carry the list.
std::vector<graphics::NativeIconHandle> destroyed;

void record_destroyed(graphics::NativeIconHandle handle) noexcept {
    destroyed.push_back(handle);
}

shell::DockItem item(std::string_view id, std::string launch,
                     std::vector<shell::WindowEntry> windows = {}) {
    shell::DockItem i;
    i.Id = std::string(id);
    i.LaunchItem = std::move(launch);
    i.windows = std::move(windows);
    return i;
}

// Hands out a new icon handle per load (none for launch items that have no icon) and records
// what it was asked for.
struct FakeLoader {
    std::vector<std::string> loads;
    graphics::NativeIconHandle next = 0x1000;

    IconLoader loader() {
        // The returned function captures this, so the FakeLoader must outlive it.
        return [this](const shell::DockItem& i, std::string signature) {
            // Has to run before the signature is moved into the entry below, or the log would show
            // a moved-from string.
            loads.push_back(i.Id + "=" + signature);
            DockIconEntry entry;
            entry.signature = std::move(signature);
            // The entry still gets its signature here, just no icon, which is the state the retry
            // test needs.
            if (i.LaunchItem != "no-icon") {
                entry.icon = OwnedIconHandle(next++, record_destroyed);
            }
            return entry;
        };
    }
};

class IconRefresh : public ::testing::Test {
  protected:
    // A fixture's cache is destroyed after its test body, so icons it still held are added to the
    // list then and must be cleared before the next test.
    void SetUp() override { destroyed.clear(); }

    DockIconCache cache;
    FakeLoader fake;
};

TEST(RecycleBinSignature, CountsAsDecimalTextWithUnreadAndNegativeAsZero) {
    EXPECT_EQ(recycle_bin_signature(std::nullopt), "0");
    EXPECT_EQ(recycle_bin_signature(-3), "0");
    EXPECT_EQ(recycle_bin_signature(0), "0");
    // This count does not fit in 32 bits, so narrowing it on the way would change the text.
    EXPECT_EQ(recycle_bin_signature(12345678901), "12345678901");
}

TEST(IconSignature, ByLaunchItemAndFirstWindowsProcess) {
    const auto window = shell::running_window(0x10, 77, "C:\\a.exe");
    const auto second = shell::running_window(0x11, 88, "C:\\a.exe");
    // The process is that of the first window, 77; the second window's 88 plays no part. Without
    // windows the number is 0.
    EXPECT_EQ(icon_signature(item("a", "C:\\a.exe", {window, second}), "5"), "C:\\a.exe:77");
    EXPECT_EQ(icon_signature(item("a", "C:\\a.exe"), "5"), "C:\\a.exe:0");
    EXPECT_EQ(icon_signature(item(shell::kRecycleBinItemId, ""), "5"), "5");
    EXPECT_EQ(icon_signature(item(shell::kSettingsItemId, ""), "5"), std::nullopt);
    EXPECT_EQ(icon_signature(item(shell::kOverflowItemId, ""), "5"), std::nullopt);
}

TEST_F(IconRefresh, LoadsEachItemOnceUntilItsSignatureChanges) {
    std::vector<shell::DockItem> all = {item(shell::kSettingsItemId, ""), item("app", "C:\\a.exe"),
                                        item(shell::kRecycleBinItemId, "")};
    refresh_recycle_bin(cache, all, "0", fake.loader());
    EXPECT_EQ(fake.loads, (std::vector<std::string>{"app=C:\\a.exe:0", "vellora:recycle-bin=0"}));
    // Settings has no signature, so it is neither loaded nor given a cache entry.
    EXPECT_FALSE(cache.contains(shell::kSettingsItemId));

    fake.loads.clear();
    refresh_recycle_bin(cache, all, "0", fake.loader());
    EXPECT_TRUE(fake.loads.empty());
    EXPECT_TRUE(destroyed.empty());

    // Something thrown away: the bin's icon is read again and the old one destroyed.
    const graphics::NativeIconHandle empty_bin =
        cache.find(shell::kRecycleBinItemId)->second.icon.get();
    // The old handle was copied out first because this call replaces the entry that owns it. The
    // app keeps its signature, so the bin is the single load.
    refresh_recycle_bin(cache, all, "3", fake.loader());
    EXPECT_EQ(fake.loads, (std::vector<std::string>{"vellora:recycle-bin=3"}));
    EXPECT_EQ(destroyed, (std::vector<graphics::NativeIconHandle>{empty_bin}));

    // The app restarted under another process.
    fake.loads.clear();
    all[1].windows.push_back(shell::running_window(0x10, 42, "C:\\a.exe"));
    refresh_recycle_bin(cache, all, "3", fake.loader());
    EXPECT_EQ(fake.loads, (std::vector<std::string>{"app=C:\\a.exe:42"}));
}

TEST_F(IconRefresh, RetriesEntriesWithoutIconAndDropsItemsThatLeft) {
    // The signature of "bare" stays "no-icon:0" through both refreshes, so its second load can
    // come only from the missing icon.
    std::vector<shell::DockItem> all = {item("gone", "C:\\gone.exe"), item("bare", "no-icon")};
    refresh_recycle_bin(cache, all, "0", fake.loader());
    const graphics::NativeIconHandle gone_icon = cache.at("gone").icon.get();

    fake.loads.clear();
    all.erase(all.begin());
    refresh_recycle_bin(cache, all, "0", fake.loader());
    EXPECT_FALSE(cache.contains("gone"));
    EXPECT_EQ(destroyed, (std::vector<graphics::NativeIconHandle>{gone_icon}));
    EXPECT_EQ(fake.loads, (std::vector<std::string>{"bare=no-icon:0"}));
}

}  // namespace
}  // namespace vellora::dock
