#pragma once
// Sees the key input that reaches the desktop: a low-level keyboard hook on a thread of its own,
// with the message loop such a hook needs, as the hooks of other programs run. One watch at a
// time per test program.

#include <windows.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace vellora::testing {

class KeyboardWatch {
  public:
    using Key = std::pair<DWORD, bool>;  // the virtual key and whether it went up

    KeyboardWatch() {
        current() = this;
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &KeyboardWatch::run, this, 0, &thread_id_);
        WaitForSingleObject(ready_, 5000);
    }
    ~KeyboardWatch() {
        stop();
        CloseHandle(thread_);
        CloseHandle(ready_);
        current() = nullptr;
    }
    KeyboardWatch(const KeyboardWatch&) = delete;
    KeyboardWatch& operator=(const KeyboardWatch&) = delete;

    bool hooked() const { return hooked_; }

    // The keys seen, once `count` came or two seconds passed; the watch then ends.
    std::vector<Key> keys(std::size_t count) {
        for (int i = 0; i < 80 && seen() < count; ++i) {
            Sleep(25);
        }
        stop();
        return keys_;
    }

  private:
    static KeyboardWatch*& current() {
        static KeyboardWatch* watch = nullptr;
        return watch;
    }
    std::size_t seen() {
        return static_cast<std::size_t>(InterlockedCompareExchange(&count_, 0, 0));
    }
    void stop() {
        if (!stopped_) {
            stopped_ = true;
            PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
            WaitForSingleObject(thread_, 5000);
        }
    }
    static LRESULT CALLBACK record(int code, WPARAM wparam, LPARAM lparam) {
        KeyboardWatch* watch = current();
        if (code == HC_ACTION && watch != nullptr) {
            const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
            watch->keys_.emplace_back(info->vkCode, wparam == WM_KEYUP || wparam == WM_SYSKEYUP);
            InterlockedIncrement(&watch->count_);
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
    static DWORD WINAPI run(void* self_ptr) {
        auto* self = static_cast<KeyboardWatch*>(self_ptr);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
        HHOOK hook =
            SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardWatch::record, GetModuleHandleW(nullptr), 0);
        self->hooked_ = hook != nullptr;
        SetEvent(self->ready_);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        }
        if (hook != nullptr) {
            UnhookWindowsHookEx(hook);
        }
        return 0;
    }

    std::vector<Key> keys_;
    volatile LONG count_ = 0;
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD thread_id_ = 0;
    bool hooked_ = false;
    bool stopped_ = false;
};

}  // namespace vellora::testing
