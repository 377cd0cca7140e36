#include "base/detached_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "testing/eventually.hpp"

namespace vellora {
namespace {

using vellora::testing::eventually;

// A thread that ends while (or before) it is let go must not cost the next thread its start.
TEST(DetachedThread, EveryThreadOfALongRunOfShortOnesRuns) {
    for (int i = 0; i < 1000; ++i) {
        auto ran = std::make_shared<std::atomic<bool>>(false);
        ASSERT_TRUE(start_detached_thread([ran] { *ran = true; }));
        ASSERT_TRUE(eventually([&] { return ran->load(); }, std::chrono::milliseconds(1)))
            << "thread " << i << " never ran";
    }
    auto count = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(start_detached_thread([count] { ++*count; }, "burst"));
    }
    EXPECT_TRUE(eventually([&] { return count->load() == 200; }));
}

struct Probe {
    std::atomic<int> calls{0};
    std::atomic<bool> destroyed{false};
    std::thread::id caller;
    std::atomic<bool> destroyed_elsewhere{false};
};

// Move-only, counts its calls and says on which thread it was destroyed.
struct MoveOnlyBody {
    std::unique_ptr<int> payload = std::make_unique<int>(7);
    std::shared_ptr<Probe> probe;

    MoveOnlyBody(std::shared_ptr<Probe> p) : probe(std::move(p)) {}
    MoveOnlyBody(MoveOnlyBody&&) = default;
    ~MoveOnlyBody() {
        if (probe && payload) {
            probe->destroyed_elsewhere = std::this_thread::get_id() != probe->caller;
            probe->destroyed = true;
        }
    }
    void operator()() {
        if (*payload == 7) {
            ++probe->calls;
        }
    }
};

TEST(DetachedThread, BodyRunsOnceAndIsDestroyedOnItsThread) {
    auto probe = std::make_shared<Probe>();
    probe->caller = std::this_thread::get_id();
    ASSERT_TRUE(start_detached_thread(MoveOnlyBody(probe), "Vellora 测试"));
    ASSERT_TRUE(eventually([&] { return probe->destroyed.load(); }));
    EXPECT_EQ(probe->calls, 1);
    EXPECT_TRUE(probe->destroyed_elsewhere);
}

// Workers hand results over through standard mutexes and condition variables.
TEST(DetachedThread, WorkersShareMutexesAndConditionVariables) {
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        int count = 0;
        bool go = false;
    };
    auto shared = std::make_shared<Shared>();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(start_detached_thread([shared] {
            std::unique_lock lock(shared->lock);
            shared->changed.wait(lock, [&] { return shared->go; });
            lock.unlock();
            for (int k = 0; k < 1000; ++k) {
                std::lock_guard guard(shared->lock);
                ++shared->count;
            }
            shared->changed.notify_all();
        }));
    }
    {
        std::lock_guard guard(shared->lock);
        shared->go = true;
    }
    shared->changed.notify_all();
    std::unique_lock lock(shared->lock);
    EXPECT_TRUE(shared->changed.wait_for(lock, vellora::testing::kEventuallyLimit,
                                         [&] { return shared->count == 4000; }));
}

}  // namespace
}  // namespace vellora
