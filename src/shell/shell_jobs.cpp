#include "shell/shell_jobs.hpp"

#include "base/detached_thread.hpp"

namespace vellora::shell {

bool spawn_shell_job_thread(std::function<void()> body) {
    return start_detached_thread(std::move(body), "Vellora shell launch");
}

std::string ShellJobReply::notice_text(std::string_view fallback) const {
    if (error && !error->message().empty()) {
        return error->message();
    }
    return std::string(fallback);
}

bool LaunchStartCell::set(Instant when) {
    std::lock_guard lock(mutex_);
    if (value_) {
        return false;
    }
    value_ = when;
    return true;
}

std::optional<Instant> LaunchStartCell::get() const {
    std::lock_guard lock(mutex_);
    return value_;
}

namespace {

// ERROR_TIMEOUT: the reply of a job that outlived its deadline.
constexpr std::int64_t kWin32Timeout = 1460;

std::string join_key(std::string_view prefix, std::initializer_list<std::string_view> texts) {
    std::string key(prefix);
    bool first = true;
    for (std::string_view t : texts) {
        if (!first) {
            key += '\n';
        }
        key += t;
        first = false;
    }
    return key;
}

}  // namespace

std::string app_job_key(std::string_view item_id) {
    return join_key("app:", {item_id});
}
std::string shell_execute_job_key(std::string_view verb, std::string_view file,
                                  std::string_view arguments) {
    return join_key("shell:", {verb, file, arguments});
}
std::string open_location_job_key(std::string_view path) {
    return join_key("location:", {path});
}
std::string jump_item_job_key(std::string_view file, std::string_view arguments,
                              std::string_view working_folder) {
    return join_key("jump:", {file, arguments, working_folder});
}
std::string tray_click_job_key(std::string_view icon_name) {
    return join_key("tray:", {icon_name});
}
std::string tray_left_job_key(std::string_view icon_name) {
    return join_key("tray:left:", {icon_name});
}
std::string tray_right_job_key(std::string_view icon_name) {
    return join_key("tray:right:", {icon_name});
}
std::string tray_native_job_key() {
    return "tray:native";
}

ShellJobTable::ShellJobTable(Clock& clock, Duration deadline, JobSpawner spawner)
    : clock_(clock), deadline_(deadline), spawner_(std::move(spawner)) {}

bool ShellJobTable::start(const std::string& key, std::function<void(Sender<ShellJobReply>)> body) {
    if (jobs_.contains(key)) {
        return true;
    }
    auto [sender, receiver] = make_channel<ShellJobReply>(1);
    auto shared_sender = std::make_shared<Sender<ShellJobReply>>(std::move(sender));
    // A thread that cannot be made is a failure the caller reports to the user, whether the
    // spawner says so or throws (std::thread does), never the end of the dock.
    bool started = false;
    try {
        started = spawner_([body = std::move(body), shared_sender]() mutable {
            body(std::move(*shared_sender));
            shared_sender->reset();
        });
    } catch (...) {
        started = false;
    }
    if (!started) {
        return false;
    }
    jobs_.emplace(key, Job{std::move(receiver), clock_.now()});
    return true;
}

std::vector<ShellJobTable::Finished> ShellJobTable::drain() {
    std::vector<Finished> finished;
    const Instant now = clock_.now();
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        ShellJobReply reply;
        const RecvStatus status = it->second.receiver.try_recv(reply);
        if (status == RecvStatus::Value) {
            finished.push_back({it->first, std::move(reply), false});
        } else if (status == RecvStatus::Disconnected) {
            finished.push_back({it->first, ShellJobReply::failed(Error(kEAbort)), false});
        } else if (now - it->second.started >= deadline_) {
            finished.push_back(
                {it->first, ShellJobReply::failed(Error::from_win32(kWin32Timeout)), true});
        } else {
            ++it;
            continue;
        }
        it = jobs_.erase(it);
    }
    return finished;
}

}  // namespace vellora::shell
