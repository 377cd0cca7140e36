#include "media_control/player_hold_win.hpp"

#include <cwchar>

#include "media_control/player_hold.hpp"
#include "windowing/shell_cloak_win.hpp"

namespace vellora::media_control {
namespace {

constexpr int kHideChecks = 40;
constexpr Duration kHideCheck = std::chrono::milliseconds(5);

DWORD owner_of(HWND window) {
    DWORD pid = 0;
    if (!window || GetWindowThreadProcessId(window, &pid) == 0) {
        return 0;
    }
    return pid;
}

PlayerHoldRecord record_of(const PlayerWindowHold& hold) {
    return PlayerHoldRecord{hold.hidden_by_us, hold.disabled_by_us, hold.process_id};
}

// The record goes onto the window before the change it names, so a crash in between leaves a
// record that undoes at most a change that never happened (harmless: showing a minimised window
// minimised, enabling an enabled one).
bool write_record(const PlayerHoldRecord& record, HWND window) {
    const auto value = static_cast<std::uintptr_t>(pack_hold_record(record));
    return SetPropW(window, kPlayerHoldProperty, reinterpret_cast<HANDLE>(value)) != FALSE;
}

void drop_cloak(PlayerWindowHold& hold) {
    if (window_of_process(hold.window, hold.process_id)) {
        RemovePropW(hold.window, kPlayerHoldProperty);
    }
    windowing::uncloak_shell_window(*hold.cloak);
    hold.cloak.reset();
}

bool is_class(HWND window, const wchar_t* name) {
    wchar_t text[65] = {};
    return GetClassNameW(window, text, 65) > 0 && std::wcscmp(text, name) == 0;
}

BOOL CALLBACK recover_each(HWND window, LPARAM param) {
    if (is_class(window, kPlayerWindowClass) && recover_player_window(window)) {
        ++*reinterpret_cast<std::size_t*>(param);
    }
    return TRUE;
}

}  // namespace

bool window_of_process(HWND window, DWORD process_id) noexcept {
    return process_id != 0 && IsWindow(window) && owner_of(window) == process_id;
}

std::optional<PlayerWindowHold> hold_player_window(HWND window, DWORD process_id, bool ipc_capable,
                                                   Clock& clock) noexcept {
    PlayerWindowHold hold;
    hold.window = window;
    hold.process_id = process_id;
    hold.foreground = GetForegroundWindow();
    hold.previous = GetWindow(window, GW_HWNDPREV);
    hold.was_visible = IsWindowVisible(window) != FALSE;
    hold.was_minimised = IsIconic(window) != FALSE;
    if (!hold_needs_cloak(hold.foreground == window, hold.was_visible, hold.was_minimised)) {
        return hold;
    }
    hold.cloak = windowing::cloak_shell_window(window, true);
    if (!hold.cloak) {
        return std::nullopt;
    }
    if (!write_record(record_of(hold), window)) {
        release_player_window(hold, clock);
        return std::nullopt;
    }
    if (IsWindowEnabled(window)) {
        PlayerWindowHold would = hold;
        would.disabled_by_us = true;
        write_record(record_of(would), window);
        EnableWindow(window, FALSE);
        hold.disabled_by_us = IsWindowEnabled(window) == FALSE;
        if (!hold.disabled_by_us) {
            release_player_window(hold, clock);
            return std::nullopt;
        }
    }
    if (!ipc_capable && hold.was_visible && hold.was_minimised &&
        !hide_player_window(hold, clock)) {
        release_player_window(hold, clock);
        return std::nullopt;
    }
    return hold;
}

bool hide_player_window(PlayerWindowHold& hold, Clock& clock) noexcept {
    // Marked before the hide is asked for: the asynchronous hide may land after the checks have
    // given up, and the release must show the window again either way.
    hold.hidden_by_us = true;
    write_record(record_of(hold), hold.window);
    ShowWindowAsync(hold.window, SW_HIDE);
    for (int i = 0; i < kHideChecks; ++i) {
        if (!IsWindowVisible(hold.window)) {
            return true;
        }
        clock.sleep_for(kHideCheck);
    }
    return !IsWindowVisible(hold.window);
}

void keep_player_window_hidden(const PlayerWindowHold& hold) noexcept {
    if (!hold.cloak || !window_of_process(hold.window, hold.process_id)) {
        return;
    }
    if (!hold.was_visible || hold.hidden_by_us) {
        if (IsWindowVisible(hold.window)) {
            ShowWindowAsync(hold.window, SW_HIDE);
        }
    } else if (hold.was_minimised && !IsIconic(hold.window)) {
        ShowWindowAsync(hold.window, SW_SHOWMINNOACTIVE);
    }
    const HWND foreground = GetForegroundWindow();
    if (foreground && owner_of(foreground) == hold.process_id && hold.foreground &&
        IsWindow(hold.foreground) && owner_of(hold.foreground) != hold.process_id &&
        IsWindowVisible(hold.foreground)) {
        SetForegroundWindow(hold.foreground);
    }
}

void release_player_window(PlayerWindowHold& hold, Clock& clock) noexcept {
    if (!hold.cloak) {
        return;
    }
    if (!window_of_process(hold.window, hold.process_id)) {
        drop_cloak(hold);
        return;
    }
    if (hold.hidden_by_us) {
        keep_player_window_hidden(hold);
        hold.hidden_by_us = false;
        write_record(record_of(hold), hold.window);
        ShowWindowAsync(hold.window, SW_SHOWMINNOACTIVE);
    }
    const bool still_ours = wait_until_settled(clock, [&]() -> std::optional<bool> {
        if (!window_of_process(hold.window, hold.process_id)) {
            return std::nullopt;
        }
        keep_player_window_hidden(hold);
        SettleFacts facts;
        facts.was_visible = hold.was_visible;
        facts.was_minimised = hold.was_minimised;
        facts.visible = IsWindowVisible(hold.window) != FALSE;
        facts.minimised = IsIconic(hold.window) != FALSE;
        facts.player_has_foreground = owner_of(GetForegroundWindow()) == hold.process_id;
        return is_settled(facts);
    });
    if (still_ours) {
        AnchorFacts facts;
        facts.was_visible = hold.was_visible;
        facts.was_minimised = hold.was_minimised;
        facts.has_previous = hold.previous && IsWindow(hold.previous);
        facts.previous_visible = facts.has_previous && IsWindowVisible(hold.previous);
        facts.previous_is_player = hold.previous == hold.window;
        facts.has_foreground = hold.foreground && IsWindow(hold.foreground);
        facts.foreground_visible = facts.has_foreground && IsWindowVisible(hold.foreground);
        facts.foreground_is_player = hold.foreground == hold.window;
        const ZOrderAnchor anchor = choose_zorder_anchor(facts);
        if (anchor != ZOrderAnchor::none) {
            SetWindowPos(hold.window,
                         anchor == ZOrderAnchor::previous ? hold.previous : hold.foreground, 0, 0,
                         0, 0, SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        }
        if (hold.disabled_by_us) {
            EnableWindow(hold.window, TRUE);
            hold.disabled_by_us = false;
        }
    }
    drop_cloak(hold);
}

bool recover_player_window(HWND window) noexcept {
    const auto packed = reinterpret_cast<std::uintptr_t>(GetPropW(window, kPlayerHoldProperty));
    if (packed == 0) {
        return false;
    }
    RemovePropW(window, kPlayerHoldProperty);
    const auto record = unpack_hold_record(packed);
    if (!record || owner_of(window) != record->process_id) {
        // A torn record, or a handle now used by another process: only the record goes.
        return false;
    }
    if (record->hidden_by_us) {
        ShowWindowAsync(window, SW_SHOWMINNOACTIVE);
    }
    if (record->disabled_by_us) {
        EnableWindow(window, TRUE);
    }
    windowing::recover_shell_cloak(window);
    return true;
}

std::size_t recover_player_windows() noexcept {
    std::size_t restored = 0;
    EnumWindows(recover_each, reinterpret_cast<LPARAM>(&restored));
    return restored;
}

}  // namespace vellora::media_control
