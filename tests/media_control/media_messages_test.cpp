/*
 * The pool tests play both sides of the channels from make_media_channels on one thread: they post
 * through the pool, then act as the worker by reading or answering through the ends. What they
 * check is the bookkeeping that limits unanswered requests, which take_media_reply updates as
 * replies come in or the worker side closes. The last test covers the functions that build a
 * command's word, URL, message and command line.
 */
#include "media_control/media_messages.hpp"

#include <gtest/gtest.h>

#include "media_control/music_client.hpp"

namespace vellora::media_control {
namespace {

// Query 7 goes out and 8 is refused. Draining the channel does not help 9; only the reply taken
// from the pool lets it through.
TEST(MediaPool, AQueryIsSentOnlyWhileNoneIsOutstandingAndAStateReplyClearsIt) {
    auto [pool, ends] = make_media_channels();
    EXPECT_TRUE(request_media_state(pool, 7));
    EXPECT_FALSE(request_media_state(pool, 8));
    MediaRequest request;
    ASSERT_EQ(ends.queries.try_recv(request), RecvStatus::Value);
    EXPECT_EQ(std::get<StateQuery>(request).process_id, 7u);
    // Still outstanding until the worker answers, even though the channel has room again.
    EXPECT_FALSE(request_media_state(pool, 9));
    ASSERT_TRUE(ends.replies.try_send(NothingReply{}));
    // Starts as true so that the check below proves the call wrote false.
    bool closed = true;
    ASSERT_TRUE(take_media_reply(pool, closed).has_value());
    EXPECT_FALSE(closed);
    EXPECT_TRUE(request_media_state(pool, 9));
}

TEST(MediaPool, CommandsQueueUpToFourAndEachAnswerLowersTheCount) {
    auto [pool, ends] = make_media_channels();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(post_media_command(pool, CommandRequest{}));
    }
    // The limit counts unanswered commands: the fifth is refused and leaves the count at 4, and
    // one CommandDone brings it to 3.
    EXPECT_FALSE(post_media_command(pool, CommandRequest{}));
    EXPECT_EQ(pool.outstanding_commands, 4u);
    ASSERT_TRUE(ends.replies.try_send(CommandDone{nullptr, CommandOutcome::confirmed}));
    bool closed = false;
    ASSERT_TRUE(take_media_reply(pool, closed).has_value());
    EXPECT_EQ(pool.outstanding_commands, 3u);
    // An empty but open channel gives no reply and is not reported as closed.
    EXPECT_FALSE(take_media_reply(pool, closed).has_value());
    EXPECT_FALSE(closed);
}

TEST(MediaPool, ClosedWorkersResetTheBookkeeping) {
    auto [pool, ends] = make_media_channels();
    ASSERT_TRUE(post_media_command(pool, CommandRequest{}));
    ASSERT_TRUE(request_media_state(pool, 0));
    // Assigning fresh ends drops the worker's side of the channels, as if the worker had ended
    // with one command and one query unanswered. No answer can come any more, so both records must
    // be cleared.
    ends = MediaWorkerEnds{};
    bool closed = false;
    EXPECT_FALSE(take_media_reply(pool, closed).has_value());
    EXPECT_TRUE(closed);
    EXPECT_EQ(pool.outstanding_commands, 0u);
    EXPECT_FALSE(pool.query_outstanding);
    // A spurious answer never takes the count below zero.
    auto [pool2, ends2] = make_media_channels();
    ASSERT_TRUE(ends2.replies.try_send(CommandDone{}));
    EXPECT_TRUE(take_media_reply(pool2, closed).has_value());
    EXPECT_EQ(pool2.outstanding_commands, 0u);
}

TEST(MusicClientCommands, WordsUrlsMessagesAndCommandLines) {
    EXPECT_EQ(netease_command_word(MediaCommand::previous, true), "previous");
    EXPECT_EQ(netease_command_word(MediaCommand::next, false), "next");
    // For play_pause the flag tells whether the player was playing, and it selects between pausing
    // and resuming.
    EXPECT_EQ(netease_command_word(MediaCommand::play_pause, true), "pause");
    EXPECT_EQ(netease_command_word(MediaCommand::play_pause, false), "resume");
    // Base64 of {"cmd":"next"}.
    EXPECT_EQ(netease_command_url("next"), "orpheus://eyJjbWQiOiJuZXh0In0=");
    EXPECT_EQ(netease_ipc_message("orpheus://x"), R"({"data":"orpheus://x","id":3})");
    // The executable path is put in double quotes, which keeps a path containing spaces in one
    // argument.
    EXPECT_EQ(netease_command_line(u"C:\\NetEase\\cloudmusic.exe", "orpheus://eA=="),
              u"\"C:\\NetEase\\cloudmusic.exe\" --webcmd=orpheus://eA==");
}

}  // namespace
}  // namespace vellora::media_control
