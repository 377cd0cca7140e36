/*
 * Checks the rules behind the dock's tray overflow popup without opening it: where it is placed,
 * which items and notices belong to it, which names mark a tray icon as already shown by the dock,
 * and what each kind of mouse release leads to. Two small builders make items and windows by hand,
 * and the tests compare what the rule functions answer for them. The tests share no state, so they
 * can run in any order.
 */
#include "dock/tray_overflow_dock.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellora::dock {
namespace {

shell::DockItem item(std::string id, std::string name, bool in_tray,
                     std::vector<shell::WindowEntry> windows = {}) {
    shell::DockItem i;
    i.Id = std::move(id);
    i.Name = std::move(name);
    // Built from i.Name because name has just been moved from. An item called "Player" gets
    // "C:\Apps\Player.exe", the path the media window test relies on.
    i.LaunchItem = "C:\\Apps\\" + i.Name + ".exe";
    i.ImagePath = i.LaunchItem;
    i.InTray = in_tray;
    i.windows = std::move(windows);
    return i;
}

shell::WindowEntry window(std::string title, std::optional<std::string> path) {
    shell::WindowEntry w;
    w.title = std::move(title);
    w.process_image_path = std::move(path);
    return w;
}

TEST(TrayOverflowDock, ThePopupOpensAtTheTrayButtonsLeftEdge) {
    struct Case {
        const char* name;
        double items_width;
        double padding;
        bool media;
        double x;
    };
    // The expected values follow items width - min(padding, 4) + 4, plus 227 when media is shown:
    // 300 - 2 + 4 = 302, 300 - 4 + 4 = 300, and 300 + 227 = 527.
    const Case cases[] = {
        {"small padding counts whole", 300, 2, false, 302},
        {"padding overlaps at most 4", 300, 12, false, 300},
        {"no padding", 300, 0, false, 304},
        {"the media section lies before the button", 300, 12, true, 527},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(tray_overflow_anchor_x_dip(c.items_width, c.padding, c.media), c.x)
            << c.name;
    }
}

TEST(TrayOverflowDock, ResidentItemsAndTheirNoticesComeFromTheTrayAppsOnly) {
    const std::vector<shell::DockItem> all{item("vellora:settings", "Vellora", false),
                                           item("b", "Bar app", false), item("t1", "Chat", true),
                                           item("t2", "Mail", true), item("t3", "Notes", true)};
    std::vector<std::string> order;
    for (const shell::DockItem* resident : tray_resident_items(all)) {
        order.push_back(resident->Id);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"t1", "t2", "t3"})) << "dock order kept";

    // Every item but "t2" has a notice: the bar app's belongs to the bar, not to the tray.
    const auto with_notice = [](const shell::DockItem& i) { return i.Id != "t2"; };
    // An id needs both the tray flag and a notice: "b" and "vellora:settings" fail the first, "t2"
    // the second. The result is a set, so order is not checked.
    EXPECT_EQ(tray_notice_ids(all, with_notice), (std::unordered_set<std::string>{"t1", "t3"}));
    EXPECT_TRUE(tray_notice_ids(all, [](const shell::DockItem&) { return false; }).empty());
}

TEST(TrayOverflowDock, IdentitySetsKeepTheProgramsOwnIconAndTheMediaWindowOut) {
    const std::vector<shell::DockItem> all{item("player", "Player", false)};

    // Without the settings item in the list the own name is still there.
    const auto plain = tray_overflow_identity_sets(all, "C:\\Vellora\\vellora.exe", std::nullopt);
    EXPECT_TRUE(plain.names.contains("vellora"));
    EXPECT_TRUE(plain.names.contains("player"));

    // The path equals the one item() gives "Player", which ties the media window to a dock item.
    // Of the title only the first line counts, in lower case.
    MediaWindowFacts media{"C:\\Apps\\Player.exe", "Song Title\nsecond line", std::nullopt};
    const auto with_media = tray_overflow_identity_sets(all, "", media);
    EXPECT_TRUE(with_media.names.contains("song title"))
        << "the media window of an app on the dock names its tray icon too";

    // Only the path changes, so it alone decides whether the title is added.
    media.executable_path = "C:\\Other\\radio.exe";
    const auto elsewhere = tray_overflow_identity_sets(all, "", media);
    EXPECT_FALSE(elsewhere.names.contains("song title"))
        << "a media app that is not on the dock keeps its tray icon in the popup";
}

TEST(TrayOverflowDock, NameHintsComeFromTheTrayAppsWindows) {
    const std::vector<shell::DockItem> all{
        item("b", "Bar", false, {window("Bar window", "C:\\Apps\\Bar.exe")}),
        item("t", "Chat", true,
             {window("Chat - 3 unread\nsecond", "C:\\Apps\\Chat.exe"), window("  ", std::nullopt),
              window("Helper", std::nullopt)})};
    const auto hints = tray_name_hints(all);
    // Four windows give two hints: the bar app's is skipped, and so is the blank title. ASSERT
    // stops the test before the indexing below if the count is wrong.
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0].text, "Chat - 3 unread");
    EXPECT_EQ(hints[0].executable_path, "C:\\Apps\\Chat.exe");
    EXPECT_EQ(hints[1].text, "Helper");
    EXPECT_EQ(hints[1].executable_path, "");
}

TEST(TrayOverflowDock, EachReleaseHasItsOwnOutcome) {
    using R = TrayRelease;
    struct Case {
        const char* name;
        TrayRelease release;
        bool slot;
        TrayReleasePlan plan;
    };
    // A designated initialiser leaves every unnamed field at its default, so a row says what
    // happens and also what must not. The slot flag makes the difference between the two app_drop
    // rows.
    const Case cases[] = {
        {"nothing", R::nothing, true, {}},
        {"left on an icon clicks it and closes",
         R::icon_left,
         false,
         {.close_popup = true, .job = TrayJob::left_click}},
        {"right on an icon keeps the popup for its menu",
         R::icon_right,
         false,
         {.close_menus = true, .job = TrayJob::menu}},
        {"left on an app activates it and closes",
         R::app_left,
         false,
         {.close_popup = true, .activate_item = true}},
        {"right on an app opens its menu beside the popup",
         R::app_right,
         false,
         {.close_menus = true, .open_item_menu = true}},
        {"a drop on the strip pins it back",
         R::app_drop,
         true,
         {.close_popup = true, .pin_at_slot = true}},
        {"a drop elsewhere leaves it in the popup", R::app_drop, false, {.repaint_popup = true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plan_tray_release(c.release, c.slot), c.plan) << c.name;
    }
}

}  // namespace
}  // namespace vellora::dock
