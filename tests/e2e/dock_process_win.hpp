#pragma once
// A vellora.exe dock started in the background for one test, the data folder's pins, and mouse
// input given the way a user gives it.

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "testing/temp_dir.hpp"

namespace vellora::testing {

inline constexpr wchar_t kDockClass[] = L"VelloraHarborlinePrototype";
inline constexpr wchar_t kPreviewTitle[] = L"Vellora Vesk Dock Comparison";

// Terminated, if still running, when the test is over.
class DockProcess {
  public:
    explicit DockProcess(const std::vector<std::wstring>& args);
    ~DockProcess();
    DockProcess(const DockProcess&) = delete;
    DockProcess& operator=(const DockProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD pid() const { return pid_; }

    // The process's visible dock window, now or once it shows.
    HWND window() const;
    HWND wait_for_window(std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    // The exit status, or nothing when the process did not end in time.
    std::optional<DWORD> wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

  private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// The path of a program built beside the test, as UTF-8 text.
std::string fixture_path(const wchar_t* name);

// A "pins.json" text pinning the programs by path, each named by its file stem.
std::string pins_file(const std::vector<std::string>& paths);

// The ids "data/pins.json" holds; none while it cannot be read (it is being replaced).
std::optional<std::vector<std::string>> pin_ids(const TempDir& dir);

// Mouse input through SendInput, so the dock sees the cursor, the capture and the button state
// as on a desktop.
void send_mouse(DWORD flags);
void move_to(POINT p);
// A key pressed and released, each held across a few of the dock's frame ticks.
void press_key(WORD key);

}  // namespace vellora::testing
