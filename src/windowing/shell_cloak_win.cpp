/*
 * Cloaks shell windows and keeps what is needed to undo it on the window itself, as three window
 * properties. Cloaking and uncloaking are the usual pair. Because the record stays with the window
 * and not with the process that set it, recover_shell_cloaks can later go through the top-level
 * windows and restore those still carrying one.
 */
#include "windowing/shell_cloak_win.hpp"

#include "windowing/cloak_record.hpp"

namespace vellora::windowing {
namespace {

CloakRecord record_of(const WindowCloak& c) {
    CloakRecord r;
    r.had_layered_attributes = c.had_layered_attributes;
    r.color_key = static_cast<std::uint32_t>(c.color_key);
    r.alpha = c.alpha;
    r.layered_flags = c.layered_flags;
    r.old_ex_style = static_cast<std::uint32_t>(c.old_ex_style);
    r.added_bits = static_cast<std::uint32_t>(c.added_bits);
    r.process_id = c.process_id;
    return r;
}

// The record holds no window handle, so the window it was read from is filled in here.
WindowCloak cloak_of(HWND window, const CloakRecord& r) {
    WindowCloak c;
    c.had_layered_attributes = r.had_layered_attributes;
    c.color_key = r.color_key;
    c.alpha = r.alpha;
    c.layered_flags = r.layered_flags;
    c.window = window;
    c.old_ex_style = static_cast<LONG_PTR>(r.old_ex_style);
    c.added_bits = static_cast<LONG_PTR>(r.added_bits);
    c.process_id = r.process_id;
    return c;
}

HANDLE as_property(std::uint64_t v) {
    // The property holds a plain number in a handle's place, so there is nothing to close when it
    // is removed.
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(v));
}
std::uint64_t from_property(HANDLE h) {
    return reinterpret_cast<std::uintptr_t>(h);
}

void remove_record(HWND window) {
    RemovePropW(window, kCloakStyleProperty);
    RemovePropW(window, kCloakLayeredProperty);
    RemovePropW(window, kCloakProcessProperty);
}

BOOL CALLBACK recover_each(HWND window, LPARAM param) {
    if (recover_shell_cloak(window)) {
        ++*reinterpret_cast<std::size_t*>(param);
    }
    // TRUE keeps the enumeration going, whether or not this window was restored.
    return TRUE;
}

}  // namespace

std::optional<WindowCloak> cloak_shell_window(HWND window, bool also_no_activate) noexcept {
    auto cloak = windowing::cloak_window(window, also_no_activate);
    if (!cloak) {
        return std::nullopt;
    }
    const PackedCloak packed = pack_cloak(record_of(*cloak));
    // If one property cannot be set, those already written are removed and the window is
    // uncloaked, so it is not left cloaked with half a record.
    if (!SetPropW(window, kCloakStyleProperty, as_property(packed.style)) ||
        !SetPropW(window, kCloakLayeredProperty, as_property(packed.layered)) ||
        !SetPropW(window, kCloakProcessProperty, as_property(packed.process))) {
        remove_record(window);
        windowing::uncloak_window(*cloak);
        return std::nullopt;
    }
    return cloak;
}

void uncloak_shell_window(const WindowCloak& cloak) noexcept {
    windowing::uncloak_window(cloak);
    DWORD pid = 0;
    // The window may be gone, or its handle may now belong to another process, whose properties
    // must not be touched.
    if (GetWindowThreadProcessId(cloak.window, &pid) != 0 && pid == cloak.process_id) {
        remove_record(cloak.window);
    }
}

bool recover_shell_cloak(HWND window) noexcept {
    PackedCloak packed;
    packed.style = from_property(GetPropW(window, kCloakStyleProperty));
    // GetPropW returns null for a missing property, so a window without a record leaves here.
    if (packed.style == 0) {
        return false;
    }
    packed.layered = from_property(GetPropW(window, kCloakLayeredProperty));
    packed.process = from_property(GetPropW(window, kCloakProcessProperty));
    const auto record = unpack_cloak(packed);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!record || pid != record->process_id) {
        // A torn record, or a handle reused by another process: only the record goes.
        remove_record(window);
        return false;
    }
    // The record is removed only after the restore, so an interruption between the two leaves it
    // for a later recovery.
    windowing::uncloak_window(cloak_of(window, *record));
    remove_record(window);
    return true;
}

std::size_t recover_shell_cloaks() noexcept {
    std::size_t restored = 0;
    // The callback gets the counter's address, which stays valid because EnumWindows returns only
    // after its last call.
    EnumWindows(recover_each, reinterpret_cast<LPARAM>(&restored));
    return restored;
}

}  // namespace vellora::windowing
