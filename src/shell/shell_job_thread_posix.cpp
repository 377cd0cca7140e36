#include <system_error>
#include <thread>

#include "shell/shell_jobs.hpp"

namespace vellora {

bool spawn_shell_job_thread(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace vellora
