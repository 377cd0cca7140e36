/*
 * Runs vellora.exe as a child process for a test, drives it with injected mouse and keyboard
 * input, and converts pins to and from the JSON file it uses. A test writes its data folder first,
 * then constructs a DockProcess, waits for the window and sends input. It ends the run by posting
 * WM_CLOSE and calling wait, after which pin_ids shows what was stored. The process handle and id
 * taken at start tie the window search, the wait and the clean-up to that one process.
 */
#include "dock_process_win.hpp"

#include <filesystem>
#include <thread>

#include "base/json.hpp"
#include "process_win.hpp"

namespace vellora::testing {

DockProcess::DockProcess(const std::vector<std::wstring>& args) {
    std::wstring command = quote_argument(vellora_exe().wstring());
    for (const auto& a : args) {
        command += L" " + quote_argument(a);
    }
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, so it gets the string's own mutable buffer.
    if (CreateProcessW(vellora_exe().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &si, &pi)) {
        process_ = pi.hProcess;
        pid_ = pi.dwProcessId;
        CloseHandle(pi.hThread);
    }
}

DockProcess::~DockProcess() {
    if (process_ != nullptr) {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            // Termination is asynchronous; the wait after it lets the process let go of its files
            // before a TempDir declared earlier in the test is destroyed.
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
    }
}

HWND DockProcess::window() const {
    HWND found = nullptr;
    // Passing the last match back in resumes the search behind it, so a window of another process
    // with the same class and title is skipped.
    while ((found = FindWindowExW(nullptr, found, kDockClass, kPreviewTitle)) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(found, &pid);
        if (pid == pid_ && IsWindowVisible(found)) {
            return found;
        }
    }
    return nullptr;
}

HWND DockProcess::wait_for_window(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (const HWND found = window()) {
            return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

std::optional<DWORD> DockProcess::wait(std::chrono::milliseconds limit) const {
    // Nullopt means the process had not ended within the limit; it keeps running until the
    // destructor.
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

std::string fixture_path(const wchar_t* name) {
    return (program_dir() / name).string();
}

std::string pins_file(const std::vector<std::string>& paths) {
    json::Value pins = json::Value::array();
    for (const std::string& path : paths) {
        json::Value pin = json::Value::object();
        // The path doubles as the id, so tests can compare pin_ids directly with the paths they
        // passed in.
        pin.set("Id", json::Value::string(path));
        pin.set("Name", json::Value::string(std::filesystem::path(path).stem().string()));
        pin.set("LaunchItem", json::Value::string(path));
        pins.push_back(std::move(pin));
    }
    return json::to_compact(pins);
}

std::optional<std::vector<std::string>> pin_ids(const TempDir& dir) {
    auto parsed = json::parse(dir.read("data/pins.json"));
    if (!parsed.ok() || !parsed.value().is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> ids;
    for (const json::Value& pin : parsed.value().items()) {
        const json::Value* id = pin.find("Id");
        // A pin without a string id becomes "?", which keeps the count and order of the others
        // intact.
        ids.push_back(id != nullptr && id->as_string() != nullptr ? *id->as_string() : "?");
    }
    return ids;
}

void send_mouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

void move_to(POINT p) {
    SetCursorPos(p.x, p.y);
    // A relative move of zero adds a mouse input event without shifting the cursor from p.
    send_mouse(MOUSEEVENTF_MOVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

void press_key(WORD key) {
    INPUT input[2] = {};
    input[0].type = INPUT_KEYBOARD;
    input[0].ki.wVk = key;
    input[1] = input[0];
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // Held across a few frame ticks: the dock reads key edges between its ticks.
    SendInput(1, &input[0], sizeof(INPUT));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    SendInput(1, &input[1], sizeof(INPUT));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
}

}  // namespace vellora::testing
