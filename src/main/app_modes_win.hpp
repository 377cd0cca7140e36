#pragma once
// The product's mode functions, wired for the process entry.

#include "main/run_main.hpp"

namespace vellora::main {

ModeRunners product_modes();

// Prepares the thread for the application (Windows Runtime apartment, DPI awareness) and runs
// the dock or the prototype harness.
Result<std::string> run_app(const RunOptions& options);

}  // namespace vellora::main
