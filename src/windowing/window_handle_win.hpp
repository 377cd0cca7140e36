/*
 * Both owners are move-only and route destruction and move assignment through reset, so a handle
 * has one owner at a time and an empty owner releases nothing.
 */
#pragma once
// Owners for window and icon handles: the window is destroyed and the icon released when the
// owner goes; failures on release are ignored.

#include <windows.h>

#include <utility>

namespace vellora::graphics {

// DestroyWindow works only on the thread that created the window, so the owner must be reset or
// destroyed there.
class UniqueWindow {
  public:
    UniqueWindow() = default;
    explicit UniqueWindow(HWND window) noexcept : window_(window) {}
    UniqueWindow(UniqueWindow&& o) noexcept : window_(std::exchange(o.window_, nullptr)) {}
    UniqueWindow& operator=(UniqueWindow&& o) noexcept {
        if (this != &o) {
            // The source is emptied before the old window is destroyed, so both owners are already
            // in their final state when destruction messages arrive.
            reset(std::exchange(o.window_, nullptr));
        }
        return *this;
    }
    UniqueWindow(const UniqueWindow&) = delete;
    UniqueWindow& operator=(const UniqueWindow&) = delete;
    ~UniqueWindow() { reset(); }

    HWND get() const noexcept { return window_; }
    explicit operator bool() const noexcept { return window_ != nullptr; }
    // Gives the handle up without destroying it; the caller becomes responsible for it.
    HWND release() noexcept { return std::exchange(window_, nullptr); }
    void reset(HWND window = nullptr) noexcept {
        // The new handle is stored first, because DestroyWindow runs the window procedure before
        // it returns. Do not pass the handle already held: it would be destroyed and kept.
        if (HWND old = std::exchange(window_, window)) {
            DestroyWindow(old);
        }
    }

  private:
    HWND window_ = nullptr;
};

// Hold only icons that DestroyIcon may free, not shared ones such as LoadIcon returns.
class UniqueIcon {
  public:
    UniqueIcon() = default;
    explicit UniqueIcon(HICON icon) noexcept : icon_(icon) {}
    UniqueIcon(UniqueIcon&& o) noexcept : icon_(std::exchange(o.icon_, nullptr)) {}
    UniqueIcon& operator=(UniqueIcon&& o) noexcept {
        if (this != &o) {
            reset(std::exchange(o.icon_, nullptr));
        }
        return *this;
    }
    UniqueIcon(const UniqueIcon&) = delete;
    UniqueIcon& operator=(const UniqueIcon&) = delete;
    ~UniqueIcon() { reset(); }

    HICON get() const noexcept { return icon_; }
    explicit operator bool() const noexcept { return icon_ != nullptr; }
    void reset(HICON icon = nullptr) noexcept {
        if (HICON old = std::exchange(icon_, icon)) {
            DestroyIcon(old);
        }
    }

  private:
    HICON icon_ = nullptr;
};

}  // namespace vellora::graphics
