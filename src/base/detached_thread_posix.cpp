#include <system_error>
#include <thread>

#include "base/detached_thread.hpp"

namespace vellora::detail {

bool start_detached_thread_erased(void* body, DetachedCall run, DetachedCall drop,
                                  std::string_view /*name*/) noexcept {
    try {
        std::thread([body, run] { run(body); }).detach();
        return true;
    } catch (...) {  // std::system_error, or std::bad_alloc for the thread's state
        drop(body);
        return false;
    }
}

}  // namespace vellora::detail
