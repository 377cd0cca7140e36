/*
 * Drives IconReaderLink with a fake in place of the reader threads, so each step runs on the
 * test's own thread in a fixed order. The link's start callback hands over a request receiver and
 * a reply sender; a test reads the asked keys from the one, sends answers into the other, and
 * calls drain to let the link take them. Closing both ends plays a dead reader, and refusing the
 * callback plays a thread that could not start.
 */
#include "app_window/icon_reader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vellora::app_window {
namespace {

struct Ask {
    std::string key;
};
struct Answer {
    std::string key;
    int icon = 0;
};

// The test plays the reader: it holds the ends the link hands to each new reader.
struct FakeReaders {
    // Both ends are move-only in use here: they are moved in from the start callback, so the fake
    // alone decides when a channel closes.
    struct Ends {
        Receiver<Ask> requests;
        Sender<Answer> replies;
    };
    std::vector<Ends> readers;
    bool refuse = false;  // no thread can be made

    IconReaderLink<Ask, Answer> link() {
        // The start callback captures this, so the fake has to outlive the link and stay at the
        // same address.
        return IconReaderLink<Ask, Answer>(
            [this](Receiver<Ask> rx, Sender<Answer> tx) {
                if (refuse) {
                    return false;
                }
                readers.push_back(Ends{std::move(rx), std::move(tx)});
                return true;
            },
            [](const Ask& a) -> const std::string& { return a.key; });
    }

    // The keys a reader has been asked so far (taken off its channel).
    std::vector<std::string> asked(std::size_t reader) {
        // Takes the keys off the channel, so a second call returns just what was asked since the
        // first. Any status but Value ends the loop, an empty channel as well as a closed one.
        std::vector<std::string> keys;
        Ask a;
        while (readers.at(reader).requests.try_recv(a) == RecvStatus::Value) {
            keys.push_back(a.key);
        }
        return keys;
    }

    void die(std::size_t reader) {
        // The entry stays in the vector, so reader 1 is still the replacement after reader 0 has
        // died.
        readers.at(reader).requests.reset();
        readers.at(reader).replies.reset();
    }
};

std::vector<Ask> asks(std::initializer_list<const char*> keys) {
    std::vector<Ask> out;
    for (const char* k : keys) {
        out.push_back(Ask{k});
    }
    return out;
}

const auto kNothingCached = [](const Ask&) { return false; };

TEST(IconReaderLink, AsksEachKeyOnceAndSkipsCachedOnes) {
    FakeReaders fake;
    auto link = fake.link();
    // "b" is reported as cached and the second "a" is already asked, which leaves "a" and "c" to
    // send.
    link.ask(asks({"a", "b", "a", "c"}), [](const Ask& a) { return a.key == "b"; });
    ASSERT_EQ(fake.readers.size(), 1u);
    EXPECT_EQ(fake.asked(0), (std::vector<std::string>{"a", "c"}));
    // "c" and "a" are still unanswered here, so only "d" reaches the reader.
    link.ask(asks({"c", "a", "d"}), kNothingCached);
    EXPECT_EQ(fake.asked(0), std::vector<std::string>{"d"});
    EXPECT_EQ(fake.readers.size(), 1u);  // one long-lived reader

    ASSERT_TRUE(fake.readers[0].replies.send(Answer{"a", 7}));
    std::vector<std::string> taken;
    link.drain([&](Answer r) { taken.push_back(r.key); });
    EXPECT_EQ(taken, std::vector<std::string>{"a"});
    // Taking the answer ends the wait for "a", while "c" and "d" keep the link outstanding.
    EXPECT_FALSE(link.asked("a"));
    EXPECT_TRUE(link.asked("c"));
    EXPECT_TRUE(link.outstanding());
}

TEST(IconReaderLink, AReaderThatDiedIsReplacedAndItsUnansweredKeysAskedAgain) {
    // Found dead on the tick (its reply channel closed) or on the next ask (the send fails).
    for (const bool found_by_drain : {true, false}) {
        FakeReaders fake;
        auto link = fake.link();
        link.ask(asks({"a", "b", "c"}), kNothingCached);
        // This empties the request channel, so the keys asked again below can come only from the
        // link's own record.
        EXPECT_EQ(fake.asked(0).size(), 3u);
        // The answer must be sent before the reader dies, because die() drops the sender.
        ASSERT_TRUE(fake.readers[0].replies.send(Answer{"a", 1}));
        fake.die(0);

        std::vector<std::string> taken;
        if (found_by_drain) {
            link.drain([&](Answer r) { taken.push_back(r.key); });
            EXPECT_EQ(taken, std::vector<std::string>{"a"});  // its last reply still counts
            ASSERT_EQ(fake.readers.size(), 2u);
            EXPECT_EQ(fake.asked(1), (std::vector<std::string>{"b", "c"}));
        } else {
            // Nothing was drained in this branch, so "a" still counts as unanswered and goes to
            // the replacement, ahead of the new "d".
            link.ask(asks({"d"}), kNothingCached);
            ASSERT_EQ(fake.readers.size(), 2u);
            EXPECT_EQ(fake.asked(1), (std::vector<std::string>{"a", "b", "c", "d"}));
        }
        EXPECT_TRUE(link.running());

        // The replacement's answers are taken like the first reader's.
        ASSERT_TRUE(fake.readers[1].replies.send(Answer{"c", 3}));
        taken.clear();
        link.drain([&](Answer r) { taken.push_back(r.key); });
        EXPECT_EQ(taken, std::vector<std::string>{"c"});
        EXPECT_FALSE(link.asked("c"));
    }
}

TEST(IconReaderLink, AReaderThatCouldNotStartIsTriedAgainWithTheKeysKept) {
    FakeReaders fake;
    fake.refuse = true;
    auto link = fake.link();
    link.ask(asks({"a"}), kNothingCached);
    EXPECT_FALSE(link.running());
    EXPECT_TRUE(link.asked("a"));
    link.ask(asks({"a"}), kNothingCached);  // asked already: not a second entry
    fake.refuse = false;
    // No reply is waiting; the drain itself has to retry the start and send the kept key.
    link.drain([](Answer) {});
    ASSERT_EQ(fake.readers.size(), 1u);
    EXPECT_EQ(fake.asked(0), std::vector<std::string>{"a"});
}

TEST(IconReaderLink, AnIdleLinkStartsNothing) {
    FakeReaders fake;
    auto link = fake.link();
    link.drain([](Answer) { FAIL() << "no reply expected"; });
    // Every key is cached, so there is nothing to send and no reason to start a reader.
    link.ask(asks({"a"}), [](const Ask&) { return true; });
    EXPECT_TRUE(fake.readers.empty());
    EXPECT_EQ(link.starts(), 0u);
}

}  // namespace
}  // namespace vellora::app_window
