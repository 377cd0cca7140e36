/*
 * Thin wrappers that turn single dock actions into Win32 calls and report failure as a false or an
 * Error. Key actions all go through send_keys, which takes its press and release order from
 * key_events.
 */
#include "shell_actions/shell_actions_win.hpp"

#include <shellapi.h>

#include <cstring>
#include <vector>

#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "platform/win/optional_api_win.hpp"
#include "shell/window_enum_win.hpp"
#include "shell_actions/key_sequences.hpp"

namespace vellora::shell_actions {

bool close_window(const shell::WindowEntry& entry) {
    HWND window = shell::to_hwnd(entry.window);
    DWORD pid = 0;
    // A reused window handle would belong to another process, so the owner is compared before
    // anything is posted.
    if (GetWindowThreadProcessId(window, &pid) == 0 || pid != entry.process_id) {
        return false;
    }
    return PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
}

Result<void> open_properties(HWND owner, std::string_view path) {
    const std::wstring file = utf8_to_wide(path);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The properties verb comes from the shell's context menu handlers, which are only consulted
    // with this mask.
    info.fMask = SEE_MASK_INVOKEIDLIST;
    info.hwnd = owner;
    info.lpVerb = L"properties";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOW;
    if (!ShellExecuteExW(&info)) {
        return last_error();
    }
    return ok_result();
}

Result<void> copy_text_to_clipboard(HWND owner, std::string_view text) {
    const std::wstring wide = utf8_to_wide(text);
    // One extra character for the terminator CF_UNICODETEXT requires: "abc" needs 8 bytes.
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) {
        return last_error();
    }
    auto fail = [&]() -> Result<void> {
        // The error is read before GlobalFree, which could overwrite it.
        Error error = last_error();
        GlobalFree(memory);
        return error;
    };
    void* locked = GlobalLock(memory);
    if (!locked) {
        return fail();
    }
    std::memcpy(locked, wide.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        return fail();
    }
    // On success the system owns the memory and it must not be freed here; on failure it is still
    // ours.
    if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) {
        Error error = last_error();
        CloseClipboard();
        GlobalFree(memory);
        return error;
    }
    CloseClipboard();
    return ok_result();
}

Result<void> empty_recycle_bin(HWND owner) {
    const HRESULT hr = SHEmptyRecycleBinW(owner, nullptr, SHERB_NOSOUND | SHERB_NOPROGRESSUI);
    if (FAILED(hr)) {
        return error_from_hresult(static_cast<HResult>(hr));
    }
    return ok_result();
}

bool sleep_computer() {
    auto* const set_suspend_state = platform::set_suspend_state();
    // The first FALSE selects sleep instead of hibernation. Without the API the result is false.
    return set_suspend_state && set_suspend_state(FALSE, FALSE, FALSE) != FALSE;
}

bool send_keys(std::span<const std::uint16_t> sequence) {
    const std::vector<KeyEvent> events = key_events(sequence);
    if (events.empty()) {
        return true;
    }
    std::vector<INPUT> inputs(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        INPUT& in = inputs[i];
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = events[i].virtual_key;
        in.ki.dwFlags = (events[i].key_up ? KEYEVENTF_KEYUP : 0) |
                        (events[i].extended ? KEYEVENTF_EXTENDEDKEY : 0);
    }
    // One call for the whole batch keeps other input from slipping in between; a partial count is
    // reported as failure.
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size();
}

bool open_task_manager_keys() {
    for (std::uint16_t vk : kTaskManagerBlockingKeys) {
        // The high bit means the key is down now. A held Alt, for example, would turn the shortcut
        // into a different one.
        if (GetAsyncKeyState(vk) & 0x8000) {
            return false;
        }
    }
    return send_keys(kTaskManagerKeys);
}

bool press_win_key() {
    return send_keys(kWinKeys);
}

bool press_win_combo(std::uint16_t virtual_key) {
    const std::uint16_t keys[] = {kVkLeftWin, virtual_key};
    return send_keys(keys);
}

}  // namespace vellora::shell_actions
