/*
 * Holds the decisions behind hiding, showing and uncloaking taskbars, with window access left to a
 * port and waiting to a clock. The hide pass fills a list of entries and the show passes work it
 * off against fresh listings. The list outlives a failure in either, so a later call can carry on
 * from it.
 */
#include "taskbar/taskbar_passes.hpp"

#include <algorithm>

namespace vellora::taskbar {
namespace {

// Both handle and process id must match, so a reused handle in another process is not found.
bool contains(const std::vector<TaskbarEntry>& set, const TaskbarEntry& entry) {
    return std::find(set.begin(), set.end(), entry) != set.end();
}

}  // namespace

bool at_alpha_zero(const LayeredFacts& facts) noexcept {
    return facts.attributes_read && facts.alpha_flag && facts.alpha == 0;
}

bool looks_cloaked(const LayeredFacts& facts) noexcept {
    return facts.layered && facts.transparent && at_alpha_zero(facts);
}

std::optional<GuardExit> hide_taskbar_pass(TaskbarPort& port, std::vector<TaskbarEntry>& hidden) {
    const std::vector<ListedTaskbar> listed = port.list_taskbars();
    if (listed.empty()) {
        return GuardExit::NoTaskbarWindow;
    }
    for (const ListedTaskbar& taskbar : listed) {
        if (!taskbar.visible || taskbar.cloaked) {
            continue;
        }
        switch (port.hide(taskbar.entry.window)) {
            case HideOutcome::Hidden:
                break;
            case HideOutcome::AccessDenied:
                return GuardExit::HideAccessDenied;
            case HideOutcome::Failed:
                return GuardExit::HideFailed;
        }
        // A taskbar that reappeared and is hidden again is already in the list; this keeps it
        // there once.
        if (!contains(hidden, taskbar.entry)) {
            hidden.push_back(taskbar.entry);
        }
    }
    return std::nullopt;
}

bool show_taskbar_passes(TaskbarPort& port, std::vector<TaskbarEntry>& hidden, Clock& clock) {
    for (int pass = 1; pass <= kShowPasses; ++pass) {
        if (hidden.empty()) {
            break;
        }
        for (const ListedTaskbar& taskbar : port.list_taskbars()) {
            if (!taskbar.visible && contains(hidden, taskbar.entry)) {
                port.show(taskbar.entry.window);
            }
        }
        const std::vector<ListedTaskbar> after = port.list_taskbars();
        // A window missing from the new listing cannot hold up success.
        const bool waiting = std::any_of(after.begin(), after.end(), [&](const ListedTaskbar& t) {
            return !t.visible && contains(hidden, t.entry);
        });
        if (!waiting) {
            break;
        }
        // The wait also follows the last pass, so failure is reported after 4 x 50 = 200 ms of
        // waiting.
        clock.sleep_for(kShowRetryWait);
        if (pass == kShowPasses) {
            return false;
        }
    }
    hidden.clear();
    return true;
}

bool wait_until_taskbar_hidden(const std::function<bool()>& taskbar_visible, Clock& clock) {
    // Checks before each wait: 13 checks around 12 waits of 15 ms, so failure takes about 180 ms.
    for (int waits = 0; taskbar_visible(); ++waits) {
        if (waits == kVerifyWaits) {
            return false;
        }
        clock.sleep_for(kVerifyWait);
    }
    return true;
}

bool is_taskbar_class(std::u16string_view class_name) noexcept {
    return class_name == u"Shell_TrayWnd" || class_name == u"Shell_SecondaryTrayWnd";
}

bool is_window_show_event(bool has_window, std::int32_t object_id, std::int32_t child_id) noexcept {
    return has_window && object_id == 0 && child_id == 0;
}

UncloakStep uncloak_step(bool has_cloak_record, const LayeredFacts& facts) noexcept {
    // A record wins over appearance because it can bring back the earlier state, while MakeOpaque
    // can only assume one.
    if (has_cloak_record) {
        return UncloakStep::RecoverRecord;
    }
    return looks_cloaked(facts) ? UncloakStep::MakeOpaque : UncloakStep::Nothing;
}

}  // namespace vellora::taskbar
