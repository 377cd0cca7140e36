/*
 * Connects the appbar rules to SHAppBarMessage for one window. Lasting state lives in AppBarState,
 * so each call can build a short-lived ShellAppBar from it. The record decides which messages are
 * sent, while the registration handle owns the duty to send ABM_REMOVE if the state is dropped.
 * new_appbar_state must come first, as it supplies the window and the callback message.
 */
#include "app_runtime/appbar_win.hpp"

#include <shellapi.h>

#include "base/geometry_win.hpp"

namespace vellora::app_runtime {

namespace {

// The shell is told this size through cbSize, so a build with another layout stops here.
static_assert(sizeof(APPBARDATA) == 48, "APPBARDATA must have its x64 size");

class ShellAppBar final : public AppBarShell {
  public:
    ShellAppBar(HWND window, std::uint32_t callback_message) noexcept
        : window_(window), callback_message_(callback_message) {}

    bool register_bar() override {
        APPBARDATA data = base();
        return SHAppBarMessage(ABM_NEW, &data) != 0;
    }
    PixelRect query_position(PixelRect want) override { return position(ABM_QUERYPOS, want); }
    PixelRect set_position(PixelRect want) override { return position(ABM_SETPOS, want); }
    void remove_bar() override {
        APPBARDATA data = base();
        SHAppBarMessage(ABM_REMOVE, &data);
    }

  private:
    // Zeroes the fields that a message does not use and sets those that identify the bar.
    APPBARDATA base() const noexcept {
        APPBARDATA data{};
        data.cbSize = sizeof(data);
        data.hWnd = window_;
        data.uCallbackMessage = callback_message_;
        return data;
    }
    // The shell writes its adjusted rectangle back into the record.
    PixelRect position(DWORD message, const PixelRect& want) const {
        APPBARDATA data = base();
        data.uEdge = ABE_BOTTOM;
        data.rc = to_rect(want);
        SHAppBarMessage(message, &data);
        return from_rect(data.rc);
    }

    HWND window_;
    std::uint32_t callback_message_;
};

}  // namespace

// Takes only the window, which is enough for the shell to find the bar, so it works without the
// record.
void AppBarRegistrationTraits::close(HWND window) noexcept {
    APPBARDATA data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    SHAppBarMessage(ABM_REMOVE, &data);
}

AppBarState new_appbar_state(HWND dock_window) {
    AppBarState state;
    state.window = dock_window;
    // The name is a literal, so its data is NUL-terminated as the call requires. On failure the
    // result is 0, and update_appbar_record then does not try to register.
    state.record.callback_message =
        RegisterWindowMessageW(reinterpret_cast<const wchar_t*>(kAppBarMessageName.data()));
    return state;
}

std::optional<PixelRect> update_appbar(AppBarState& state, const PixelRect& monitor,
                                       std::int32_t height) {
    ShellAppBar shell(state.window, state.record.callback_message);
    auto accepted = update_appbar_record(state.record, shell, monitor, height);
    // Ownership is taken once. If the record is forgotten and registers again, the existing handle
    // already names the same window and stays.
    if (state.record.registered && !state.registration) {
        state.registration = UniqueAppBarRegistration(state.window);
    }
    return accepted;
}

void remove_appbar(AppBarState& state) {
    ShellAppBar shell(state.window, state.record.callback_message);
    remove_appbar_record(state.record, shell);
    // ABM_REMOVE has gone out through the record by now, so the handle is let go rather than
    // closed, which would send it a second time.
    state.registration.release();
}

}  // namespace vellora::app_runtime
