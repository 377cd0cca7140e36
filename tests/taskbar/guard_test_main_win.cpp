// The taskbar test program doubles as the guard its tests start: the guard insists that the
// process it guards runs its own image, so "--taskbar-guard <pid> <name>" runs the guard here
// and every other command line runs the tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "taskbar/taskbar_guard_win.hpp"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--taskbar-guard") == 0) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0') {
            return 2;
        }
        return vellora::taskbar::run_taskbar_guard(static_cast<std::uint32_t>(pid), argv[3]);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
