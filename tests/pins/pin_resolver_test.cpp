/*
 * Follows the background check for missing pins from start to result. Starting it hands a copy of
 * the pins and a sender to a starter function, and the slot stays busy until the reply is taken.
 * Taking it removes the reported pins and saves, and returns true only if something was removed
 * and written.
 */
#include "pins/pin_resolver.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pin_store_fixture.hpp"

namespace vellora::pins {
namespace {

using appearance::App;
using testing::pins;
using testing::specs;
using Specs = std::vector<std::string>;
using Reply = Sender<std::vector<std::string>>;

TEST(PinResolverStart, RunsOnlyWithPinsAndLeavesTheSlotEmptyWithoutAThread) {
    PinResolverSlot slot;
    std::vector<App> handed;
    std::optional<Reply> reply;
    // Stands in for the thread: it keeps the sender alive outside the call, so the slot is still
    // waiting afterwards. Returning false, as the last starter does, means no thread runs and must
    // leave the slot free.
    const PinResolverStarter starts = [&](std::vector<App> copy, Reply tx) {
        handed = std::move(copy);
        reply = std::move(tx);
        return true;
    };
    EXPECT_FALSE(start_pin_resolver(slot, {}, starts));
    EXPECT_FALSE(slot.busy());

    const auto list = pins({"a", "bg:b"});
    ASSERT_TRUE(start_pin_resolver(slot, list, starts));
    EXPECT_TRUE(slot.busy());
    EXPECT_EQ(handed, list);
    ASSERT_TRUE(reply->send({"a"}));

    PinResolverSlot unstarted;
    EXPECT_FALSE(
        start_pin_resolver(unstarted, list, [](std::vector<App>, Reply) { return false; }));
    EXPECT_FALSE(unstarted.busy());
}

class PinResolverReply : public testing::PinStore {
  protected:
    // The slot has to be declared before the sender, because members are initialised in this order
    // and the sender comes from the slot.
    PinResolverSlot slot;
    Reply reply = slot.start();
};

TEST_F(PinResolverReply, DropsTheListedPinsAndSaves) {
    store_pins(pins({"a", "Gone.App!App", "b", "bg:old"}));
    auto store = open();
    EXPECT_FALSE(take_pin_resolver_reply(slot, store, true));  // no reply yet
    EXPECT_TRUE(slot.busy());
    // Ids match in any letter case and reach background pins too, so "OLD" removes bg:old. Ids
    // without a pin are ignored.
    ASSERT_TRUE(reply.send({"gone.app!app", "OLD", "never-pinned"}));
    EXPECT_TRUE(take_pin_resolver_reply(slot, store, true));
    EXPECT_FALSE(slot.busy());
    EXPECT_EQ(specs(stored()), (Specs{"a", "b"}));
    EXPECT_EQ(specs(store.pins), (Specs{"a", "b"}));
}

TEST_F(PinResolverReply, WritesNothingWhenNothingGoes) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> sent;  // none: the worker ended without a reply
        bool interactive;
    };
    const Case cases[] = {
        {"an empty reply", std::vector<std::string>{}, true},
        {"only ids that are not pinned", std::vector<std::string>{"zz"}, true},
        {"a dock nobody works with", std::vector<std::string>{"a"}, false},
        {"no reply", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinResolverSlot s;
        Reply tx = s.start();
        store_pins(pins({"a", "b"}));
        auto store = open();
        if (c.sent) {
            ASSERT_TRUE(tx.send(*c.sent));
        }
        // Closes the sending side. A reply already sent can still be taken, and in the row without
        // one this is the sign that the worker has ended, which frees the slot.
        tx.reset();
        EXPECT_FALSE(take_pin_resolver_reply(s, store, c.interactive));
        EXPECT_FALSE(s.busy());
        EXPECT_FALSE(rewritten());
    }
}

TEST_F(PinResolverReply, AFailedSaveIsDropped) {
    dir.write("data/pins.json/blocker", "");  // a folder where the file should be
    auto store = open();
    ASSERT_FALSE(store.pins.empty());
    ASSERT_TRUE(reply.send({store.pins.front().Id}));
    EXPECT_FALSE(take_pin_resolver_reply(slot, store, true));
    EXPECT_FALSE(slot.busy());
    // Makes the same kind of removal directly to show the save error, which the reply function
    // turns into a plain false.
    const auto saved = drop_missing_pins(store, std::vector<std::string>{store.pins.front().Id});
    EXPECT_FALSE(saved.ok());
}

}  // namespace
}  // namespace vellora::pins
