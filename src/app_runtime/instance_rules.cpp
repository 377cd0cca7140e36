#include "app_runtime/instance_rules.hpp"

namespace vellora::app_runtime {

FirstInstancePlan plan_first_instance(const InstanceRequest& request) noexcept {
    FirstInstancePlan plan;
    if (request.quit) {
        // Nothing is running that could be asked to quit.
        plan.end_handed_off = true;
        return plan;
    }
    plan.claim_older_build_names = !request.data_dir_given;
    return plan;
}

SecondInstancePlan plan_second_instance(const InstanceRequest& request) noexcept {
    SecondInstancePlan plan;
    if (request.quit) {
        // The event alone ends the running instance; the message only hurries it along, so a
        // single look suffices and a miss is no failure.
        plan.set_quit_event = true;
        plan.window_lookups = 1;
        plan.activation_wparam = kActivationQuit;
        return plan;
    }
    if (request.background) {
        // A logon start while the application already runs: never bring it forward.
        return plan;
    }
    plan.window_lookups = kRuntimeWindowLookups;
    plan.fail_when_window_missing = true;
    plan.activation_wparam = request.settings_page;
    return plan;
}

std::optional<ActivationRequest> decode_activation(std::uintptr_t wparam) noexcept {
    if (wparam == kActivationQuit) {
        return ActivationRequest{.quit = true, .settings_page = kSettingsPageHome};
    }
    if (wparam <= kSettingsPageWidgets) {
        return ActivationRequest{.quit = false, .settings_page = static_cast<std::uint8_t>(wparam)};
    }
    return std::nullopt;
}

std::string instance_handoff_report(bool quit) {
    // Keys in sorted order, compact, as every generic report.
    std::string text = "{\"activated\":";
    text += quit ? "false" : "true";
    text += ",\"quit\":";
    text += quit ? "true" : "false";
    text += '}';
    return text;
}

}  // namespace vellora::app_runtime
