// Process entry of vellora.exe.
#include <windows.h>
#include <roapi.h>
#include <shellapi.h>

#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "main/app_modes_win.hpp"
#include "main/run_main.hpp"

namespace vellora::main {
namespace {

std::vector<std::u16string> process_arguments() {
    std::vector<std::u16string> args;
    int argc = 0;
    const UniqueLocalMemory<LPWSTR> owned(CommandLineToArgvW(GetCommandLineW(), &argc));
    LPWSTR* argv = owned.get();
    if (argv == nullptr) {
        return args;
    }
    // The first element is the program path.
    for (int i = 1; i < argc; ++i) {
        args.push_back(from_wide(argv[i]));
    }
    return args;
}

void show_error_box(const std::string& message) {
    MessageBoxW(nullptr, utf8_to_wide(message).c_str(), L"Vellora", MB_ICONERROR);
}

}  // namespace

std::uint8_t run_main() {
    ModeRunners modes = product_modes();
    modes.show_error_box = show_error_box;
    return run_main_with(process_arguments(), modes);
}

}  // namespace vellora::main

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return vellora::main::run_main();
}
