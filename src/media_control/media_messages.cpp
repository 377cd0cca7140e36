/*
 * Creates the channels between the dock and the media workers and keeps the dock's record of what
 * is still unanswered. A send is recorded only when the channel took the message, and a matching
 * reply takes the record back.
 */
#include "media_control/media_messages.hpp"

#include <utility>

namespace vellora::media_control {

std::pair<MediaWorkerPool, MediaWorkerEnds> make_media_channels() {
    auto [command_tx, command_rx] = make_channel<MediaRequest>(kCommandCapacity);
    auto [query_tx, query_rx] = make_channel<MediaRequest>(kQueryCapacity);
    auto [reply_tx, reply_rx] = make_channel<MediaReply>(kReplyCapacity);
    MediaWorkerPool pool{std::move(command_tx), std::move(query_tx), std::move(reply_rx)};
    MediaWorkerEnds ends{std::move(command_rx), std::move(query_rx), std::move(reply_tx)};
    return {std::move(pool), std::move(ends)};
}

bool request_media_state(MediaWorkerPool& pool, std::uint32_t process_id) {
    if (pool.query_outstanding) {
        return false;
    }
    // The flag takes the result of the send, so a refused query leaves it clear and a later call
    // can try again.
    pool.query_outstanding = pool.queries.try_send(StateQuery{process_id});
    return pool.query_outstanding;
}

bool post_media_command(MediaWorkerPool& pool, CommandRequest request) {
    if (!pool.commands.try_send(std::move(request))) {
        return false;
    }
    ++pool.outstanding_commands;
    return true;
}

std::optional<MediaReply> take_media_reply(MediaWorkerPool& pool, bool& closed) {
    closed = false;
    MediaReply reply;
    switch (pool.replies.try_recv(reply)) {
        case RecvStatus::Value:
            break;
        case RecvStatus::Disconnected:
            closed = true;
            pool.outstanding_commands = 0;
            pool.query_outstanding = false;
            return std::nullopt;
        default:
            return std::nullopt;
    }
    if (std::holds_alternative<CommandDone>(reply)) {
        // The counter is unsigned, so a surplus reply must not take it below zero.
        if (pool.outstanding_commands > 0) {
            --pool.outstanding_commands;
        }
    } else {
        // StateReply and NothingReply both answer a query, so either one allows the next.
        pool.query_outstanding = false;
    }
    return reply;
}

}  // namespace vellora::media_control
