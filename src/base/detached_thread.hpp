#pragma once
// Threads nobody joins: workers that own everything they use through their body and report
// back through channels or shared state.
//
// On Windows these threads come from the C runtime's thread start, not std::thread: the
// mingw-w64 pthread library loses track of a thread that is detached while it is already
// ending, and the next thread it starts may then never run. Such a thread can still use the
// standard mutexes and condition variables. Bodies keep their state in the body, not in
// thread_local objects: on that toolchain their destructors are not reliably run at thread end.

#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vellora {

namespace detail {

using DetachedCall = void (*)(void* body) noexcept;

// Runs `run(body)` on a new thread. When no thread can be made, `drop(body)` is called here
// and the result is false.
bool start_detached_thread_erased(void* body, DetachedCall run, DetachedCall drop,
                                  std::string_view name) noexcept;

}  // namespace detail

// Starts `body` on a detached thread; the body is moved in and destroyed on that thread once it
// returns. False when no thread could be made: the body (and any channel end it holds) is then
// destroyed before the call returns. `name` (UTF-8) only helps debuggers. As with std::thread,
// an exception that leaves the body ends the program.
template <typename F>
bool start_detached_thread(F&& body, std::string_view name = {}) noexcept {
    using Body = std::decay_t<F>;
    static_assert(std::is_invocable_v<Body&>, "the body is called without arguments");
    Body* owned = new (std::nothrow) Body(std::forward<F>(body));
    if (owned == nullptr) {
        return false;
    }
    const detail::DetachedCall run = [](void* p) noexcept {
        std::unique_ptr<Body> b(static_cast<Body*>(p));
        (*b)();
    };
    const detail::DetachedCall drop = [](void* p) noexcept { delete static_cast<Body*>(p); };
    return detail::start_detached_thread_erased(owned, run, drop, name);
}

}  // namespace vellora
