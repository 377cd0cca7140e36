/*
 * Loads wlanapi.dll once and fills one table of its function pointers, which callers share.
 * Handing out null unless each lookup succeeds means that a caller who has the table can use any
 * entry without testing it.
 */
#include "platform/win/wlan_api_win.hpp"

#include <type_traits>

#include "platform/win/dynamic_library_win.hpp"

namespace vellora::platform {
namespace {

template <typename F>
bool resolve(const DynamicLibrary& library, F& fn, const char* name) {
    fn = library.find<std::remove_pointer_t<F>>(name);
    return fn != nullptr;
}

}  // namespace

const WlanApi* wlan_api() noexcept {
    static const DynamicLibrary library(L"wlanapi.dll");
    static const WlanApi* const api = []() -> const WlanApi* {
        static WlanApi fns{};
        // The chain stops at the first missing name and leaves later entries null, so a partly
        // filled table is withheld.
        const bool all =
            resolve(library, fns.open_handle, "WlanOpenHandle") &&
            resolve(library, fns.close_handle, "WlanCloseHandle") &&
            resolve(library, fns.enum_interfaces, "WlanEnumInterfaces") &&
            resolve(library, fns.scan, "WlanScan") &&
            resolve(library, fns.get_available_network_list, "WlanGetAvailableNetworkList") &&
            resolve(library, fns.free_memory, "WlanFreeMemory") &&
            resolve(library, fns.register_notification, "WlanRegisterNotification") &&
            resolve(library, fns.connect, "WlanConnect") &&
            resolve(library, fns.disconnect, "WlanDisconnect");
        return all ? &fns : nullptr;
    }();
    return api;
}

}  // namespace vellora::platform
