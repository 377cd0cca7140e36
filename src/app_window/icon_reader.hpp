#pragma once
// The settings window's link to its long-lived icon reader: the keys asked and not answered yet
// (with their requests, in the order they were asked), and the two channel ends. A reader that
// died is noticed by its reply channel closing, or by a request that can no longer be sent; it
// is replaced at once and every unanswered key is asked again, so icons keep loading and no key
// is left waiting forever for a reader that is gone.

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/channel.hpp"

namespace vellora::app_window {

template <typename Request, typename Reply>
class IconReaderLink {
  public:
    // Starts a reader on its own thread with the request receiver and the reply sender; false
    // when no thread could be made (the channel ends are then dropped).
    using Starter = std::function<bool(Receiver<Request>, Sender<Reply>)>;
    using KeyOf = std::function<const std::string&(const Request&)>;

    IconReaderLink(Starter starter, KeyOf key_of)
        : starter_(std::move(starter)), key_of_(std::move(key_of)) {}

    bool running() const { return requests_.receiver_alive(); }
    bool outstanding() const { return !asked_.empty(); }
    bool asked(const std::string& key) const {
        for (const Request& r : asked_) {
            if (key_of_(r) == key) {
                return true;
            }
        }
        return false;
    }

    // Keys that are cached or already asked are skipped; the rest go to the reader, started
    // (or replaced) when needed. A reader that cannot be started leaves the keys asked, so
    // they are not asked again until a later reader takes them.
    void ask(std::vector<Request> requests, const std::function<bool(const Request&)>& cached) {
        std::vector<Request> kept;
        for (Request& r : requests) {
            if (cached(r) || asked(key_of_(r))) {
                continue;
            }
            bool repeated = false;
            for (const Request& k : kept) {
                repeated = repeated || key_of_(k) == key_of_(r);
            }
            if (!repeated) {
                kept.push_back(std::move(r));
            }
        }
        if (kept.empty()) {
            return;
        }
        for (const Request& r : kept) {
            asked_.push_back(r);
        }
        if (!running()) {
            restart();
            return;  // the new reader was handed every asked key
        }
        for (Request& r : kept) {
            if (!requests_.send(std::move(r))) {
                restart();
                return;
            }
        }
    }

    // Takes every reply waiting, without blocking; each answered key stops being asked. A
    // reader found gone is replaced and the keys it left unanswered are asked again.
    void drain(const std::function<void(Reply)>& take) {
        if (!replies_.valid()) {
            if (!asked_.empty()) {
                restart();  // no reader could be started last time
            }
            return;
        }
        for (;;) {
            Reply reply{};
            const RecvStatus status = replies_.try_recv(reply);
            if (status == RecvStatus::Value) {
                answered(reply);
                take(std::move(reply));
                continue;
            }
            if (status == RecvStatus::Disconnected) {
                requests_.reset();
                replies_.reset();
                if (!asked_.empty()) {
                    restart();
                }
            }
            return;
        }
    }

    // How many readers have been started; lets tests see a replacement.
    std::size_t starts() const { return starts_; }

  private:
    void answered(const Reply& reply) {
        for (auto it = asked_.begin(); it != asked_.end(); ++it) {
            if (key_of_(*it) == reply.key) {
                asked_.erase(it);
                return;
            }
        }
    }

    void restart() {
        requests_.reset();
        replies_.reset();
        auto [request_tx, request_rx] = make_channel<Request>(kUnbounded);
        auto [reply_tx, reply_rx] = make_channel<Reply>(kUnbounded);
        ++starts_;
        if (!starter_(std::move(request_rx), std::move(reply_tx))) {
            return;  // the next ask tries again
        }
        requests_ = std::move(request_tx);
        replies_ = std::move(reply_rx);
        for (const Request& r : asked_) {
            if (!requests_.send(r)) {
                return;  // gone already: the next drain finds it closed and replaces it
            }
        }
    }

    static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

    Starter starter_;
    KeyOf key_of_;
    std::vector<Request> asked_;  // in the order asked
    Sender<Request> requests_;
    Receiver<Reply> replies_;
    std::size_t starts_ = 0;
};

}  // namespace vellora::app_window
