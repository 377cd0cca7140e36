#pragma once
// One owner for every kind of Windows handle. A traits type names the handle type, the value an
// empty owner holds (the one the creating API returns on failure) and how the handle is
// released; failures on release are ignored, as nothing useful can be done about them. Classes
// that hold these owners get their moves for free.

#include <windows.h>

#include <utility>

namespace vellora {

template <typename Traits>
class UniqueHandle {
  public:
    using Handle = typename Traits::Handle;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& o) noexcept : handle_(o.release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) {
            reset(o.release());
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Handle get() const noexcept { return handle_; }
    bool valid() const noexcept { return !(handle_ == Traits::invalid()); }
    explicit operator bool() const noexcept { return valid(); }

    Handle release() noexcept { return std::exchange(handle_, Traits::invalid()); }
    void reset(Handle handle = Traits::invalid()) noexcept {
        const Handle old = std::exchange(handle_, handle);
        if (!(old == Traits::invalid())) {
            Traits::close(old);
        }
    }
    // For APIs that hand the new handle back through an out-parameter; releases the current one
    // first.
    Handle* put() noexcept {
        reset();
        return &handle_;
    }

  private:
    Handle handle_ = Traits::invalid();
};

// Kernel objects whose creating API reports failure with null: events, mutexes, processes,
// threads.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { CloseHandle(h); }
};
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;

// Kernel objects whose creating API reports failure with INVALID_HANDLE_VALUE: files and
// toolhelp snapshots.
struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Handle h) noexcept { CloseHandle(h); }
};
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;

// FindFirstFile searches.
struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Handle h) noexcept { FindClose(h); }
};
using UniqueFindHandle = UniqueHandle<FindHandleTraits>;

struct RegistryKeyTraits {
    using Handle = HKEY;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { RegCloseKey(h); }
};
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;

// Pens, brushes, fonts, bitmaps and regions; never one still selected into a DC.
template <typename T>
struct GdiObjectTraits {
    using Handle = T;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { DeleteObject(h); }
};
template <typename T>
using UniqueGdiObject = UniqueHandle<GdiObjectTraits<T>>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;

struct IconTraits {
    using Handle = HICON;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { DestroyIcon(h); }
};
using UniqueIcon = UniqueHandle<IconTraits>;

// A window this program created; destroying it must happen on the thread that made it.
struct WindowTraits {
    using Handle = HWND;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { DestroyWindow(h); }
};
using UniqueWindow = UniqueHandle<WindowTraits>;

// A menu not attached to a window.
struct MenuTraits {
    using Handle = HMENU;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { DestroyMenu(h); }
};
using UniqueMenu = UniqueHandle<MenuTraits>;

// Memory the system allocated for the caller with LocalAlloc (FormatMessage, CryptProtectData,
// CommandLineToArgvW).
template <typename T>
struct LocalMemoryTraits {
    using Handle = T*;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { LocalFree(h); }
};
template <typename T>
using UniqueLocalMemory = UniqueHandle<LocalMemoryTraits<T>>;

struct ModuleTraits {
    using Handle = HMODULE;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { FreeLibrary(h); }
};
using UniqueModule = UniqueHandle<ModuleTraits>;

// A memory DC together with the object its first SelectObject replaced: the DC goes back to
// that object before it is deleted, so whatever was selected into it is free to be deleted.
struct MemoryDc {
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
    friend bool operator==(const MemoryDc&, const MemoryDc&) = default;
};
struct MemoryDcTraits {
    using Handle = MemoryDc;
    static Handle invalid() noexcept { return {}; }
    static void close(Handle h) noexcept {
        if (h.dc == nullptr) {
            return;
        }
        if (h.previous != nullptr) {
            SelectObject(h.dc, h.previous);
        }
        DeleteDC(h.dc);
    }
};
using UniqueMemoryDc = UniqueHandle<MemoryDcTraits>;

// A window's DC from GetDC, given back to that window.
struct WindowDc {
    HWND window = nullptr;
    HDC dc = nullptr;
    friend bool operator==(const WindowDc&, const WindowDc&) = default;
};
struct WindowDcTraits {
    using Handle = WindowDc;
    static Handle invalid() noexcept { return {}; }
    static void close(Handle h) noexcept {
        if (h.dc != nullptr) {
            ReleaseDC(h.window, h.dc);
        }
    }
};
using UniqueWindowDc = UniqueHandle<WindowDcTraits>;

}  // namespace vellora
