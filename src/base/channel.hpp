#pragma once
// A bounded multi-producer channel between worker threads and the UI thread.
// A receiver learns that every sender is gone (the worker ended without a reply), which the
// UI treats as a failed job. JobSlot is the UI side of one outstanding one-shot job.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vellora {

enum class RecvStatus { Value, Empty, Disconnected, TimedOut };

namespace detail {
template <typename T>
struct ChannelCore {
    explicit ChannelCore(std::size_t cap) : capacity(cap == 0 ? 1 : cap) {}
    std::mutex mutex;
    std::condition_variable readable;
    std::condition_variable writable;
    std::deque<T> queue;
    std::size_t capacity;
    std::size_t senders = 1;
    bool receiver_alive = true;
};
}  // namespace detail

template <typename T>
class Sender {
  public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {}
    Sender(const Sender& other) : core_(other.core_) {
        if (core_) {
            std::lock_guard lock(core_->mutex);
            ++core_->senders;
        }
    }
    Sender(Sender&& other) noexcept : core_(std::move(other.core_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(core_, other.core_);
        return *this;
    }
    ~Sender() { reset(); }

    // Blocks while the channel is full; false when the receiver is gone.
    bool send(T value) {
        if (!core_) {
            return false;
        }
        std::unique_lock lock(core_->mutex);
        core_->writable.wait(
            lock, [&] { return !core_->receiver_alive || core_->queue.size() < core_->capacity; });
        if (!core_->receiver_alive) {
            return false;
        }
        core_->queue.push_back(std::move(value));
        core_->readable.notify_one();
        return true;
    }

    // Never blocks; false when full or when the receiver is gone.
    bool try_send(T value) {
        if (!core_) {
            return false;
        }
        std::lock_guard lock(core_->mutex);
        if (!core_->receiver_alive || core_->queue.size() >= core_->capacity) {
            return false;
        }
        core_->queue.push_back(std::move(value));
        core_->readable.notify_one();
        return true;
    }

    bool receiver_alive() const {
        if (!core_) {
            return false;
        }
        std::lock_guard lock(core_->mutex);
        return core_->receiver_alive;
    }

    void reset() {
        if (!core_) {
            return;
        }
        {
            std::lock_guard lock(core_->mutex);
            --core_->senders;
            core_->readable.notify_all();
        }
        core_.reset();
    }

  private:
    std::shared_ptr<detail::ChannelCore<T>> core_;
};

template <typename T>
class Receiver {
  public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            reset();
            core_ = std::move(other.core_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { reset(); }

    bool valid() const { return core_ != nullptr; }

    RecvStatus try_recv(T& out) {
        if (!core_) {
            return RecvStatus::Disconnected;
        }
        std::lock_guard lock(core_->mutex);
        return take_locked(out);
    }

    std::optional<T> try_recv() {
        T v{};
        if (try_recv(v) == RecvStatus::Value) {
            return v;
        }
        return std::nullopt;
    }

    template <typename Rep, typename Period>
    RecvStatus recv_for(T& out, std::chrono::duration<Rep, Period> timeout) {
        if (!core_) {
            return RecvStatus::Disconnected;
        }
        std::unique_lock lock(core_->mutex);
        const bool ready = core_->readable.wait_for(
            lock, timeout, [&] { return !core_->queue.empty() || core_->senders == 0; });
        if (!ready) {
            return RecvStatus::TimedOut;
        }
        return take_locked(out);
    }

    RecvStatus recv(T& out) {
        if (!core_) {
            return RecvStatus::Disconnected;
        }
        std::unique_lock lock(core_->mutex);
        core_->readable.wait(lock, [&] { return !core_->queue.empty() || core_->senders == 0; });
        return take_locked(out);
    }

    void reset() {
        if (!core_) {
            return;
        }
        {
            std::lock_guard lock(core_->mutex);
            core_->receiver_alive = false;
            core_->queue.clear();
            core_->writable.notify_all();
        }
        core_.reset();
    }

  private:
    RecvStatus take_locked(T& out) {
        if (!core_->queue.empty()) {
            out = std::move(core_->queue.front());
            core_->queue.pop_front();
            core_->writable.notify_one();
            return RecvStatus::Value;
        }
        return core_->senders == 0 ? RecvStatus::Disconnected : RecvStatus::Empty;
    }

    std::shared_ptr<detail::ChannelCore<T>> core_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto core = std::make_shared<detail::ChannelCore<T>>(capacity);
    return {Sender<T>(core), Receiver<T>(core)};
}

// What polling an outstanding job gave.
enum class JobPoll { Idle, Pending, Ready, Failed };

// The UI side of one outstanding one-shot worker job: holds the receiver, polled on the tick.
template <typename T>
class JobSlot {
  public:
    bool busy() const { return receiver_.valid(); }

    // Starts tracking a new job; the sender goes to the worker.
    Sender<T> start() {
        auto [tx, rx] = make_channel<T>(1);
        receiver_ = std::move(rx);
        return std::move(tx);
    }

    // Never blocks. Ready fills out and frees the slot; Failed (the worker ended without a
    // reply) frees the slot too.
    JobPoll poll(T& out) {
        if (!receiver_.valid()) {
            return JobPoll::Idle;
        }
        switch (receiver_.try_recv(out)) {
            case RecvStatus::Value:
                receiver_.reset();
                return JobPoll::Ready;
            case RecvStatus::Disconnected:
                receiver_.reset();
                return JobPoll::Failed;
            default:
                return JobPoll::Pending;
        }
    }

    // Drops the outstanding job; a late reply is discarded.
    void cancel() { receiver_.reset(); }

  private:
    Receiver<T> receiver_;
};

}  // namespace vellora
