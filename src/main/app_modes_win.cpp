#include "main/app_modes_win.hpp"

#include <windows.h>
#include <roapi.h>

#include "base/win_error_win.hpp"
#include "main/lighting_modes.hpp"
#include "prototype_harness/prototype_harness_win.hpp"
#include "start_placement/shell_cloak_win.hpp"

namespace vellora {
namespace {

// Windows 10 1607 and later; resolved at run time so the program starts where it is missing.
void set_thread_dpi_awareness_v2() {
    using Fn = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) {
        return;
    }
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
    if (fn != nullptr) {
        fn(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
}

Result<std::string> run_dock(const RunOptions&) { return mode_not_built("the dock"); }
Result<std::string> run_prototype_harness(const RunOptions& options) {
    HarnessOptions harness;
    harness.seconds = options.seconds;
    harness.preview_window = options.preview_window;
    return vellora::run_prototype_harness(harness);
}

}  // namespace

Result<std::string> run_app(const RunOptions& options) {
    const HRESULT hr = RoInitialize(RO_INIT_SINGLETHREADED);
    if (FAILED(hr)) {
        return error_from_hresult(hr);
    }
    set_thread_dpi_awareness_v2();
    // A previous run that ended while the Start or Win+X menu was cloaked beside the dock left
    // its record on the shell window; give the menus back before anything else.
    (void)recover_shell_cloaks();
    Result<std::string> result =
        options.app || options.appearance_preview ? run_dock(options) : run_prototype_harness(options);
    RoUninitialize();
    return result;
}

ModeRunners product_modes() {
    ModeRunners modes;
    modes.run_app = run_app;
    modes.lighting_self_test = run_lighting_check_mode;
    modes.start_login_job = start_lighting_login_check;
    return modes;
}

}  // namespace vellora
