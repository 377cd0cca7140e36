#include "main/app_start.hpp"

#include "app_runtime/instance_rules.hpp"

namespace vellora::main {

Result<std::string> start_application(const RunOptions& options, const AppStartSteps& steps) {
    if (options.app && !options.appearance_preview) {
        auto claimed = steps.claim_instance();
        if (!claimed.ok()) {
            return std::move(claimed).error().with_context("checking for a running instance");
        }
        if (!*claimed) {
            return app_runtime::instance_handoff_report(options.quit);
        }
        steps.recover_shell_cloaks();
        steps.uncloak_taskbar();
    }
    return steps.run();
}

}  // namespace vellora::main
