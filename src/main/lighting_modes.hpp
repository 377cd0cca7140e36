#pragma once
// The lighting modes of the command line, in the shape the process entry's dispatch takes:
// "--lighting-check" and "--lighting-verify" run the lighting self-test, "--lighting-login-check"
// starts the QR login with the report's folder standing in for the lighting folder.

#include <filesystem>

#include "base/error.hpp"
#include "base/json.hpp"
#include "main/run_main.hpp"

namespace vellora::main {

// mode 0 check, 1 verify; the report (the self-test itself never fails).
Result<json::Value> run_lighting_check_mode(int mode);

// Starts the QR login on a detached worker; its events arrive as LoginCheckEvent: first the QR
// image, or the login's result (with the error text when it failed).
Result<LoginCheckJob> start_lighting_login_check(const std::filesystem::path& folder);

}  // namespace vellora::main
