#include <windows.h>
#include <process.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/detached_thread.hpp"
#include "base/utf.hpp"

// Windows 10 1607 and Wine 8 export it from kernel32 and mingw-w64's import library has it, so it
// is imported like any other function; only mingw-w64's headers lack the declaration.
extern "C" __declspec(dllimport) HRESULT WINAPI
    SetThreadDescription(HANDLE thread, PCWSTR description);

namespace vellora::detail {
namespace {

struct ThreadStart {
    void* body;
    DetachedCall run;
    std::wstring name;
};

unsigned __stdcall detached_thread_main(void* parameter) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    if (!start->name.empty()) {
        SetThreadDescription(GetCurrentThread(), start->name.c_str());
    }
    void* const body = start->body;
    const DetachedCall run = start->run;
    start.reset();
    run(body);
    return 0;
}

}  // namespace

bool start_detached_thread_erased(void* body, DetachedCall run, DetachedCall drop,
                                  std::string_view name) noexcept {
    ThreadStart* start = nullptr;
    try {
        start = new ThreadStart{body, run, name.empty() ? std::wstring() : utf8_to_wide(name)};
    } catch (...) {
        drop(body);
        return false;
    }
    const std::uintptr_t thread =
        _beginthreadex(nullptr, 0, detached_thread_main, start, 0, nullptr);
    if (thread == 0) {
        delete start;
        drop(body);
        return false;
    }
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

}  // namespace vellora::detail
