/*
 * Keeps at most one taskbar guard in an optional, and whether that slot is filled is what
 * running() reports. Hiding the taskbar fills it, stopping empties it, and polling empties it once
 * the guard has ended.
 */
#include <windows.h>

#include "dock/taskbar_guard_service_win.hpp"

#include <optional>
#include <utility>

#include "taskbar/guard_client_win.hpp"

namespace vellora::dock {
namespace {

class GuardSlot final : public TaskbarGuardService {
  public:
    explicit GuardSlot(bool application_run) : application_run_(application_run) {}

    bool running() const override { return guard_.has_value(); }

    Result<void> set_taskbar_hidden(bool hidden) override {
        if (hidden) {
            if (!guard_) {
                VELLORA_ASSIGN_OR_RETURN(auto started, taskbar::start_taskbar_guard());
                // Filled only after a successful start, so a failed one leaves running() false;
                // hiding again keeps the guard already held.
                guard_.emplace(std::move(started));
            }
            return {};
        }
        if (guard_) {
            guard_.reset();
            return {};
        }
        if (!application_run_ && !taskbar::request_taskbar_restore()) {
            return Error::message_only("the Windows taskbar could not be shown again");
        }
        return {};
    }

    bool signal_start_menu() override {
        // False without an active guard, which sends open_start_menu on to the Win key.
        return guard_ && guard_->active && SetEvent(guard_->start_menu_event.get()) != FALSE;
    }

    bool poll_ended() override {
        if (!guard_ || taskbar::poll_taskbar_guard(*guard_)) {
            return false;
        }
        // Emptying the slot makes the end reported once: the next poll finds no guard and returns
        // false.
        guard_.reset();
        return true;
    }

    void stop() override { guard_.reset(); }

  private:
    bool application_run_ = false;
    std::optional<taskbar::TaskbarGuard> guard_;
};

}  // namespace

std::unique_ptr<TaskbarGuardService> make_taskbar_guard_service(bool application_run) {
    return std::make_unique<GuardSlot>(application_run);
}

}  // namespace vellora::dock
