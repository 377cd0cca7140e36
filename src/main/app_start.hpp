#pragma once
// The order of an application start, kept apart from the system calls so it can be checked:
// the single-instance check comes first, and only the instance that owns the session repairs
// what an earlier run left behind on the shell.

#include <functional>
#include <string>

#include "base/error.hpp"
#include "main/run_options.hpp"

namespace vellora::main {

struct AppStartSteps {
    // The single-instance check. True: this process is now the instance and holds the session
    // until the run ends. False: the request was handed to the running instance.
    std::function<Result<bool>()> claim_instance;
    // Gives back a Start or Win+X menu that an earlier run left cloaked beside the dock.
    std::function<void()> recover_shell_cloaks;
    // Gives back a taskbar that a guard killed in the middle of a Start request left layered,
    // click-through and invisible.
    std::function<void()> uncloak_taskbar;
    // The dock (application and preview runs) or the prototype harness.
    std::function<Result<std::string>()> run;
};

// Application runs claim the instance first: a start handed to a running instance ends with the
// report {"activated": not quit, "quit": quit} and leaves that instance's live cloak alone.
// Preview and harness runs claim nothing and recover nothing. Failures name their step.
Result<std::string> start_application(const RunOptions& options, const AppStartSteps& steps);

}  // namespace vellora::main
