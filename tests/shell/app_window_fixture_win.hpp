#pragma once
// One app_window_fixture.exe showing a single app window with the given title; ended when the
// owner goes. The shell tests of previews and icons use it rather than the window-listing
// fixture, so their windows never count as that fixture's in other tests.

#include <windows.h>

#include <cstdint>
#include <string>

#include "testing/child_process_win.hpp"

namespace vellora::testing {

class AppWindowFixture {
  public:
    explicit AppWindowFixture(const std::wstring& title, bool hidden = false)
        : hidden_(hidden),
          process_(test_bin_folder() / L"app_window_fixture.exe",
                   L"--title \"" + title + L"\"" + (hidden ? L" --hidden yes" : L""),
                   L"Local\\VelloraAppWindowFixture") {
        if (process_.started()) {
            window_ = find_window();
        }
    }

    void end() { process_.end(); }
    bool started() const { return process_.started() && (hidden_ || window_ != nullptr); }
    std::wstring exe() const { return process_.exe().wstring(); }
    std::uint32_t pid() const { return process_.pid(); }
    HWND window() const { return window_; }

  private:
    HWND find_window() const {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"VelloraAppWindowFixture", nullptr); w;
             w = FindWindowExW(nullptr, w, L"VelloraAppWindowFixture", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == process_.pid()) {
                return w;
            }
        }
        return nullptr;
    }

    bool hidden_ = false;
    ChildProcess process_;
    HWND window_ = nullptr;
};

}  // namespace vellora::testing
