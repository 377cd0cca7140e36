/*
 * Checks the media workers where no media session exists, from the operation ids they wait on to
 * the two running threads. Stub clients and routes answer with nothing or with unconfirmed, and
 * count instances and runs through atomics that the tests read. One test calls the query and
 * command functions directly on the test thread; two others start a pool, poll its replies under a
 * deadline and look at how the threads end.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/com_win.hpp"
#include "media_control/media_sessions_win.hpp"
#include "media_control/media_worker.hpp"
#include "media_control/media_worker_win.hpp"
#include "platform/win/media_control_abi_win.hpp"
#include "platform/winrt_signature.hpp"

namespace vellora::media_control {
namespace {

using namespace std::chrono_literals;
namespace abi = platform::media_control_abi;
namespace winrt = platform::winrt;

// Published ids of the asynchronous operations the workers wait on; each follows from the
// runtime class names and default interface ids declared for the calls.
TEST(MediaControlIds, TheOperationIdsFollowFromTheDeclaredClasses) {
    // A runtime class signature joins the class name to the id of its default interface, so an
    // error in either one changes the computed operation id.
    const auto rc = [](std::string_view name, const Guid& id) {
        return winrt::runtime_class_signature(name, winrt::guid_signature(id));
    };
    const struct {
        std::string argument;
        const char* iid;
    } cases[] = {
        {rc(abi::kSessionManagerClassName, abi::kSessionManagerId),
         "{3eec115e-7346-5c27-8c5f-da78514a277b}"},
        {rc(abi::kMediaPropertiesClassName, abi::kMediaPropertiesId),
         "{b185e6f3-e0d8-51cb-913f-c98d48c93c46}"},
        {winrt::guid_signature(abi::kRandomAccessStreamWithContentTypeId),
         "{c4a57c5e-32b0-55b3-ad13-ce1c23041ed6}"},
    };
    for (const auto& c : cases) {
        // The generic's signature with its one argument is hashed into the id. Formatting the
        // result with guid_signature gives the braced lower-case text that the table holds.
        const auto iid = winrt::parameterized_iid(
            winrt::pinterface_signature(winrt::kAsyncOperationGeneric, {c.argument}));
        ASSERT_TRUE(iid.ok()) << c.argument;
        EXPECT_EQ(winrt::guid_signature(iid.value()), c.iid) << c.argument;
    }
}

// Knows no track and cannot send. The optional counter follows how many instances exist; it is
// atomic because worker threads drop their clients while the test thread reads it.
class NoTrackClient final : public MusicClient {
  public:
    explicit NoTrackClient(std::atomic<int>* alive = nullptr) : alive_(alive) {
        if (alive_) {
            ++*alive_;
        }
    }
    ~NoTrackClient() override {
        if (alive_) {
            --*alive_;
        }
    }
    NetEaseSample read_position(std::uint32_t, std::string_view) override { return {}; }
    std::optional<NetEaseTrack> read_track(std::uint32_t, std::string_view) override {
        return std::nullopt;
    }
    bool ipc_capable() const override { return false; }
    std::optional<IpcMapping> send_ipc(std::uint32_t, std::string_view) override {
        return std::nullopt;
    }

  private:
    std::atomic<int>* alive_;
};

// Reports unconfirmed for each run, an outcome the tests can recognise when it comes back through
// the worker code.
class CountingRoutes final : public PlayerRoutes {
  public:
    explicit CountingRoutes(std::atomic<int>* runs) : runs_(runs) {}
    CommandOutcome run(const PlayerCommand&, MusicClient&) override {
        ++*runs_;
        return CommandOutcome::unconfirmed;
    }
    bool holding() const override { return false; }
    void upkeep(Instant) override {}
    void release() override {}

  private:
    std::atomic<int>* runs_;
};

// Wine has no media sessions: every path below runs without one.
TEST(MediaSessionsWin, WithoutSessionsQueriesAndCommandsStillAnswer) {
    // Declared first so that it is destroyed last: the backend below must let go of its objects
    // while the apartment is still entered.
    const RoInitScope apartment(false);
    ASSERT_TRUE(apartment.ok());
    WinSessionBackend backend(SessionWaitLimits{1000ms, 1000ms});
    // The request fails and is made again on the next need, never remembered as failed.
    EXPECT_FALSE(backend.ensure_manager());
    EXPECT_FALSE(backend.ensure_manager());
    EXPECT_EQ(backend.current_session(), nullptr);
    EXPECT_FALSE(backend.sessions());

    NoTrackClient client;
    std::atomic<int> runs{0};
    CountingRoutes routes(&runs);
    MediaWorkerContext context{
        backend,        client, &routes, [](std::uint32_t) { return std::optional<std::string>(); },
        system_clock(), {}};
    // Process 0 without a session leaves nothing to describe, while a real process id still gets a
    // state: no media, and the same id handed back.
    EXPECT_TRUE(std::holds_alternative<NothingReply>(answer_state_query(context, 0)));
    const MediaReply with_process = answer_state_query(context, GetCurrentProcessId());
    ASSERT_TRUE(std::holds_alternative<StateReply>(with_process));
    EXPECT_FALSE(std::get<StateReply>(with_process).media);
    EXPECT_EQ(std::get<StateReply>(with_process).process_id, GetCurrentProcessId());

    CommandRequest command;
    command.process_id = GetCurrentProcessId();
    // Without a session the command reaches the routes once, and their outcome is passed on
    // unchanged.
    EXPECT_EQ(run_media_command(context, command), CommandOutcome::unconfirmed);
    EXPECT_EQ(runs, 1);
}

TEST(MediaWorkersWin, BothThreadsAnswerAndEndWhenThePoolGoes) {
    // Both factories capture the shared_ptr, so a counter lives as long as any copy of its
    // factory, while the objects they make hold only a raw pointer to it.
    auto alive = std::make_shared<std::atomic<int>>(0);
    auto runs = std::make_shared<std::atomic<int>>(0);
    MediaWorkerSetup setup;
    setup.make_client = [alive] { return std::make_unique<NoTrackClient>(alive.get()); };
    setup.make_routes = [runs] { return std::make_unique<CountingRoutes>(runs.get()); };
    {
        // The inner scope destroys the pool before the final wait, which is what makes the threads
        // end.
        MediaWorkerPool pool = start_media_workers(setup);
        ASSERT_TRUE(request_media_state(pool, 0));
        CommandRequest command;
        command.process_id = GetCurrentProcessId();
        ASSERT_TRUE(post_media_command(pool, command));

        bool nothing = false;
        bool done = false;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while ((!nothing || !done) && std::chrono::steady_clock::now() < deadline) {
            bool closed = false;
            if (auto reply = take_media_reply(pool, closed)) {
                // The two threads may answer in either order, so each flag stays set once its
                // reply has been seen.
                nothing = nothing || std::holds_alternative<NothingReply>(*reply);
                if (const auto* d = std::get_if<CommandDone>(&*reply)) {
                    done = true;
                    EXPECT_EQ(d->outcome, CommandOutcome::unconfirmed);
                }
            }
            ASSERT_FALSE(closed);
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_TRUE(nothing);
        EXPECT_TRUE(done);
        // The run is counted before its outcome is returned, so a received CommandDone means the
        // count is already 1.
        EXPECT_EQ(*runs, 1);
        EXPECT_FALSE(pool.query_outstanding);
        EXPECT_EQ(pool.outstanding_commands, 0u);
    }
    // Each thread drops its client on the way out.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Polls because the test does not count on the pool's destructor having waited for the
    // threads.
    while (*alive > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(*alive, 0);
}

TEST(MediaWorkersWin, AThreadWithoutAClientClosesItsChannel) {
    MediaWorkerPool pool = start_media_workers(MediaWorkerSetup{});
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        (void)take_media_reply(pool, closed);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(closed);
    // The command channel is checked as well: its receiver must be gone, so a later command would
    // find nobody to run it.
    EXPECT_FALSE(pool.commands.receiver_alive());
}

}  // namespace
}  // namespace vellora::media_control
