/*
 * Changes a stored pin list through the edit functions (reordering, pinning at a slot, pinning and
 * unpinning, moving to and from the tray) and compares the saved file with the expected order.
 * Pins are written as short specs, where "bg:" marks a background pin and "tray:" one in the tray,
 * neither being part of the id. Most tests run a table: each row stores a list, opens a store,
 * makes one edit and reads the file again. Rows without an expected list require that the file
 * wasn't written at all.
 */
#include "pins/pin_edits.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pin_store_fixture.hpp"
#include "shell/dock_item.hpp"

namespace vellora::pins {
namespace {

using appearance::App;
using testing::pin;
using testing::pins;
using testing::specs;
using Specs = std::vector<std::string>;

class PinEdits : public testing::PinStore {};

TEST_F(PinEdits, ReorderMovesWithinTheSectionAndWritesOrdinaryPinsFirst) {
    struct Case {
        const char* name;
        const char* id;
        bool background;
        std::size_t index;
        std::optional<Specs> written;  // none: the file is left alone
    };
    // The index names a gap in the pin's own section, counted while the pin is still in it. Moving
    // "a" to gap 2 of a, b, c, d takes it out first, which turns the gap into position 1: b, a, c,
    // d. For "b" at position 1, gaps 1 and 2 are therefore both its present place, and nothing is
    // written. Ids match in any letter case, but the stored spelling stays.
    const Case cases[] = {
        {"to the front", "c", false, 0, Specs{"c", "a", "b", "d", "bg:x", "bg:y"}},
        {"down, counted before the move", "a", false, 2, Specs{"b", "a", "c", "d", "bg:x", "bg:y"}},
        {"to the end", "a", false, 4, Specs{"b", "c", "d", "a", "bg:x", "bg:y"}},
        {"beyond the section", "b", false, 99, Specs{"a", "c", "d", "b", "bg:x", "bg:y"}},
        {"id in another letter case", "D", false, 1, Specs{"a", "d", "b", "c", "bg:x", "bg:y"}},
        {"a background pin", "x", true, 2, Specs{"a", "b", "c", "d", "bg:y", "bg:x"}},
        {"same place", "b", false, 1, std::nullopt},
        {"the gap after itself", "b", false, 2, std::nullopt},
        {"not in that section", "x", false, 0, std::nullopt},
        {"unknown id", "zz", false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Background pins stand between the ordinary ones in the file.
        store_pins(pins({"a", "bg:x", "b", "c", "bg:y", "d"}));
        auto store = open();
        ASSERT_TRUE(reorder_pin(store, c.id, c.background, c.index).ok());
        if (c.written) {
            EXPECT_EQ(specs(stored()), *c.written);
            EXPECT_EQ(specs(store.pins), *c.written);
        } else {
            // A move that changes nothing still returns ok, and the file keeps its mixed order;
            // sorting ordinary pins first happens as part of a real move.
            EXPECT_FALSE(rewritten());
        }
    }
}

TEST_F(PinEdits, ReorderReadsThePinsAgainBeforeChangingThem) {
    store_pins(pins({"a", "b"}));
    auto store = open();
    store_pins(pins({"a", "b", "c"}));  // changed since the dock read it
    // The opened store has never seen "c", so the move can succeed only if the file is read again.
    // Working from the old list would also lose "c" on saving.
    ASSERT_TRUE(reorder_pin(store, "c", false, 0).ok());
    EXPECT_EQ(specs(stored()), (Specs{"c", "a", "b"}));
}

TEST_F(PinEdits, PinAtSlotKeepsBackgroundPinsInPlace) {
    struct Case {
        const char* name;
        App app;
        std::size_t slot;
        Specs written;
    };
    // Slots count ordinary pins and skip background ones, and the pin goes directly before the
    // ordinary pin holding that slot. With a, bg:x, b, bg:y, c, slot 2 belongs to "c", so "n"
    // lands between bg:y and c. A moved pin is counted before it is taken out: "a" sent to slot 2
    // also ends up right before "c".
    const Case cases[] = {
        {"new, first", pin("n"), 0, {"n", "a", "bg:x", "b", "bg:y", "c"}},
        {"new, after the first", pin("n"), 1, {"a", "bg:x", "n", "b", "bg:y", "c"}},
        {"new, before the last", pin("n"), 2, {"a", "bg:x", "b", "bg:y", "n", "c"}},
        {"new, at the end", pin("n"), 3, {"a", "bg:x", "b", "bg:y", "c", "n"}},
        {"new, beyond the end", pin("n"), 9, {"a", "bg:x", "b", "bg:y", "c", "n"}},
        {"moved from before the slot", pin("a"), 2, {"bg:x", "b", "bg:y", "a", "c"}},
        {"moved from after the slot", pin("C"), 0, {"c", "a", "bg:x", "b", "bg:y"}},
        {"a background pin becomes ordinary", pin("x"), 1, {"a", "x", "b", "bg:y", "c"}},
        {"a tray pin comes back", pin("t"), 0, {"t", "a", "bg:x", "b", "bg:y", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_pins(pins({"a", "bg:x", "b", "bg:y", "c"}));
        // This row needs a list that already holds "t" in the tray; the rows before it expect a
        // file without it.
        if (c.app.Id == "t") {
            store_pins(pins({"a", "bg:x", "b", "bg:y", "c", "tray:t"}));
        }
        auto store = open();
        ASSERT_TRUE(pin_at_slot(store, c.app, c.slot).ok());
        EXPECT_EQ(specs(stored()), c.written);
    }
}

TEST_F(PinEdits, PinAtSlotKeepsTheStoredRecordOfAMovedPin) {
    App stored_b = pin("b");
    stored_b.Name = "Stored name";
    store_pins({pin("a"), stored_b});
    App dragged = pin("B");
    dragged.Name = "Dragged name";
    auto store = open();
    ASSERT_TRUE(pin_at_slot(store, dragged, 0).ok());
    const auto now = stored();
    ASSERT_EQ(now.size(), 2u);
    // The dragged record just tells which pin to move. Its "B" finds the stored "b", whose name
    // and id are kept.
    EXPECT_EQ(now[0], stored_b);
}

TEST_F(PinEdits, SetItemPinned) {
    App item = pin("tray:new");
    item.ImagePath = "C:\\Apps\\new.exe";
    struct Case {
        const char* name;
        bool interactive;
        std::optional<App> item;
        const char* id;
        bool pin;
        bool result;
        std::optional<Specs> written;  // none: the file is left alone
    };
    // An id that is already pinned, in any letter case, is never added twice, even when an item
    // comes with the call. Pinning an unknown id without an item returns false, because there is
    // no record to store. Unpinning an unknown id counts as success and still writes the file.
    const Case cases[] = {
        {"pins an item as it is", true, item, "new", true, true, Specs{"a", "b", "tray:new"}},
        {"pinned already: rewritten unchanged", true, std::nullopt, "B", true, true,
         Specs{"a", "b"}},
        {"pinned already, item given", true, item, "a", true, true, Specs{"a", "b"}},
        {"nothing to pin", true, std::nullopt, "new", true, false, std::nullopt},
        {"unpins", true, std::nullopt, "A", false, true, Specs{"b"}},
        {"unpinning a missing id still saves", true, std::nullopt, "zz", false, true,
         Specs{"a", "b"}},
        {"a dock nobody works with", false, item, "new", true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_pins(pins({"a", "b"}));
        auto store = open();
        EXPECT_EQ(set_item_pinned(store, c.interactive, c.item, c.id, c.pin), c.result);
        if (c.written) {
            EXPECT_TRUE(rewritten());
            EXPECT_EQ(specs(stored()), *c.written);
        } else {
            EXPECT_FALSE(rewritten());
        }
    }
    // The specs in the table don't show the image path, so the whole record is compared once here.
    store_pins(pins({"a"}));
    auto store = open();
    ASSERT_TRUE(set_item_pinned(store, true, item, "new", true));
    EXPECT_EQ(stored().back(), item);  // image path and tray flag kept
}

TEST_F(PinEdits, SetItemPinnedReportsAFailedSave) {
    dir.write("data/pins.json/blocker", "");  // a folder where the file should be
    auto store = open();
    EXPECT_FALSE(set_item_pinned(store, true, pin("n"), "n", true));
}

TEST_F(PinEdits, SetPinInTray) {
    struct Case {
        const char* name;
        App app;
        bool in_tray;
        std::optional<Specs> written;  // none: an error and the file left alone
    };
    // Pins keep their position when they change sides. An app that isn't pinned yet is added at
    // the end when it goes into the tray, but taking it out is an error, as there is no pin to
    // change.
    const Case cases[] = {
        {"into the tray", pin("b"), true, Specs{"a", "tray:b", "tray:t"}},
        {"back onto the dock", pin("T"), false, Specs{"a", "b", "t"}},
        {"unpinned app into the tray", pin("n"), true, Specs{"a", "b", "tray:t", "tray:n"}},
        {"unpinned app out of the tray", pin("n"), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_pins(pins({"a", "b", "tray:t"}));
        auto store = open();
        const auto result = set_pin_in_tray(store, c.app, c.in_tray);
        if (c.written) {
            ASSERT_TRUE(result.ok()) << result.error().text();
            EXPECT_EQ(specs(stored()), *c.written);
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().message(), "找不到应用入口");
            EXPECT_FALSE(rewritten());
        }
    }
}

TEST_F(PinEdits, SetItemInTrayFindsTheItemByItsExactId) {
    std::vector<shell::DockItem> items;
    for (const App& a : pins({"a", "Run"})) {
        items.push_back(shell::dock_item_from_app(a));
    }
    store_pins(pins({"a"}));
    auto store = open();
    // Unlike the pin edits above, the lookup among the dock's items respects letter case, so "run"
    // doesn't find "Run". The second call fails because the dock isn't interactive, although its
    // id is right.
    EXPECT_FALSE(set_item_in_tray(store, true, items, "run", true));
    EXPECT_FALSE(set_item_in_tray(store, false, items, "Run", true));
    EXPECT_FALSE(rewritten());
    EXPECT_FALSE(set_item_in_tray(store, true, items, "Run", false));  // not pinned
    EXPECT_TRUE(set_item_in_tray(store, true, items, "Run", true));
    EXPECT_EQ(specs(stored()), (Specs{"a", "tray:Run"}));
}

TEST(UnpinnedItemIds, LeavesOutPinnedBackgroundAndRecycleBinItems) {
    std::vector<shell::DockItem> items;
    for (const App& a :
         pins({"vellora:settings", "a", "run", "bg:resident", "Other", "vellora:recycle-bin"})) {
        items.push_back(shell::dock_item_from_app(a));
    }
    // Pins match byte for byte: "other" does not pin "Other".
    EXPECT_EQ(unpinned_item_ids(items, 1, pins({"a", "other"})), (Specs{"run", "Other"}));
    // The number is the position in the item list to start from. Starting at 1 above leaves out
    // the settings item, starting at 0 includes it, and a start beyond the end gives an empty
    // list. The resident and recycle bin items are missing although no pin names them.
    EXPECT_EQ(unpinned_item_ids(items, 0, pins({"a"})),
              (Specs{"vellora:settings", "run", "Other"}));
    EXPECT_TRUE(unpinned_item_ids(items, 9, {}).empty());
}

}  // namespace
}  // namespace vellora::pins
