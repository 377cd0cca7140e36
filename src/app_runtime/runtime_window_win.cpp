#include "app_runtime/runtime_window_win.hpp"

#include <shellapi.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "app_runtime/instance_rules.hpp"
#include "base/win_error_win.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::app_runtime {

namespace {

constexpr int kRuntimeIconSize = 32;
constexpr DWORD kIconFormatVersion = 0x30000;

// The full, current layout of the record; older, shorter layouts lose the newer members.
static_assert(sizeof(NOTIFYICONDATAW) == 976, "NOTIFYICONDATAW must have its full x64 size");

const wchar_t* wide(std::u16string_view text) {
    return reinterpret_cast<const wchar_t*>(text.data());
}

NOTIFYICONDATAW tray_data(const RuntimeWindow& runtime) noexcept {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = runtime.window.get();
    data.uID = kTrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = runtime.icon.get();
    const auto tip = tray_tip_field(kTrayTip);
    static_assert(sizeof(data.szTip) == sizeof(tip));
    std::copy(tip.begin(), tip.end(), data.szTip);
    return data;
}

void add_tray_icon_at(RuntimeWindow& runtime, Instant now) noexcept {
    NOTIFYICONDATAW data = tray_data(runtime);
    const bool added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    note_tray_add_attempt(runtime.tray, added, now);
    if (!added) {
        // The shell has no icon of ours to remove.
        runtime.tray_icon.release();
    } else if (!runtime.tray_icon) {
        runtime.tray_icon = UniqueTrayIcon({runtime.window.get(), data.uID});
    }
}

Instant now_of(const RuntimeWindow& runtime) noexcept {
    return (runtime.clock ? *runtime.clock : system_clock()).now();
}

}  // namespace

void TrayIconTraits::close(TrayIconKey key) noexcept {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = key.window;
    data.uID = key.id;
    Shell_NotifyIconW(NIM_DELETE, &data);
}

Result<RuntimeWindow> create_runtime_window(HINSTANCE instance,
                                            std::span<const std::uint8_t> logo_png, Clock& clock) {
    RuntimeWindow runtime;
    runtime.clock = &clock;
    auto window = windowing::create_popup_window(
        instance, std::wstring_view(wide(kRuntimeWindowTitle), kRuntimeWindowTitle.size()), 0);
    if (!window) {
        return std::move(window).error();
    }
    runtime.window = std::move(*window);

    if (logo_png.empty() || logo_png.size() > std::numeric_limits<DWORD>::max()) {
        return Error::from_win32(ERROR_INVALID_DATA);
    }
    // The API takes a non-const pointer but only reads the bytes.
    runtime.icon.reset(CreateIconFromResourceEx(
        const_cast<PBYTE>(logo_png.data()), static_cast<DWORD>(logo_png.size()), TRUE,
        kIconFormatVersion, kRuntimeIconSize, kRuntimeIconSize, LR_DEFAULTCOLOR));
    if (!runtime.icon) {
        return last_error();  // the window goes with `runtime`
    }

    runtime.taskbar_created_message = RegisterWindowMessageW(wide(kTaskbarCreatedMessageName));
    runtime.tray.next_retry = clock.now();

    // A second start may run at a lower integrity level than we do; without this its posted
    // request would be dropped. What it may ask for is limited by decode_activation.
    if (const UINT activate = RegisterWindowMessageW(wide(kActivateMessageName)); activate != 0) {
        ChangeWindowMessageFilterEx(runtime.window.get(), activate, MSGFLT_ALLOW, nullptr);
    }

    add_tray_icon(runtime);
    return runtime;
}

void add_tray_icon(RuntimeWindow& runtime) noexcept {
    add_tray_icon_at(runtime, now_of(runtime));
}

void remove_tray_icon(RuntimeWindow& runtime) noexcept {
    runtime.tray_icon.reset();
    runtime.tray.added = false;
}

void retry_tray_icon(RuntimeWindow& runtime, Instant now) noexcept {
    if (tray_retry_due(runtime.tray, now)) {
        add_tray_icon_at(runtime, now);
    }
}

bool on_taskbar_created(RuntimeWindow& runtime, UINT message) noexcept {
    if (message == 0 || message != runtime.taskbar_created_message) {
        return false;
    }
    add_tray_icon(runtime);
    return true;
}

UINT show_tray_menu(RuntimeWindow& runtime, bool dock_enabled) noexcept {
    const UniqueMenu owned_menu(CreatePopupMenu());
    HMENU menu = owned_menu.get();
    if (!menu) {
        return 0;
    }
    for (const TrayMenuRow& row : tray_menu_rows(dock_enabled)) {
        if (row.separator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            // The row texts are NUL-terminated literals.
            AppendMenuW(menu, MF_STRING | (row.checked ? MF_CHECKED : MF_UNCHECKED), row.id,
                        wide(row.text));
        }
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without the foreground the menu would not close on a click elsewhere.
    SetForegroundWindow(runtime.window.get());
    const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0,
                                       runtime.window.get(), nullptr);
    PostMessageW(runtime.window.get(), WM_NULL, 0, 0);
    return chosen > 0 ? static_cast<UINT>(chosen) : 0;
}

}  // namespace vellora::app_runtime
