/*
 * Asks Windows for the identity of processes and windows, turning every failure into an absent
 * value instead of an error. Both process readers open a short-lived handle and share image_of,
 * while the cache keeps what process_image_and_app_id returned. A window's own id comes from its
 * property store and does not touch the process.
 */
#include "shell/process_info_win.hpp"

#include <objbase.h>
#include <propsys.h>
#include <shellapi.h>
// propkey.h needs PROPERTYKEY from the headers above.
#include <propkey.h>

#include <vector>

#include "base/com_win.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "platform/win/app_model_win.hpp"

namespace vellora::shell {
namespace {

std::optional<std::string> image_of(HANDLE process, DWORD capacity) {
    std::vector<wchar_t> buffer(capacity, L'\0');
    // Goes in as the buffer's capacity and comes back as the length without the terminator, 10 for
    // "C:\a\b.exe". A path that does not fit makes the call fail, so it is never cut short.
    DWORD size = capacity;
    if (!QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) {
        return std::nullopt;
    }
    return utf16_to_utf8_lossy(from_wide(std::wstring_view(buffer.data(), size)));
}

}  // namespace

std::optional<std::string> process_image_path(std::uint32_t process_id, DWORD capacity) {
    // The limited query right is enough for the path and is granted for many processes that refuse
    // fuller access.
    UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process.get()) {
        return std::nullopt;
    }
    return image_of(process.get(), capacity);
}

ProcessIdentity process_image_and_app_id(std::uint32_t process_id) {
    ProcessIdentity identity;
    // One handle serves both reads, so path and app id belong to the same process even if the id
    // is reused meanwhile. Either field may be absent on its own.
    UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process.get()) {
        return identity;
    }
    identity.image_path = image_of(process.get(), 2048);
    if (auto id = platform::application_user_model_id(process.get(), 512)) {
        identity.app_id = utf16_to_utf8_lossy(from_wide(*id));
    }
    return identity;
}

std::optional<std::string> window_app_id(HWND window) {
    ComPtr<IPropertyStore> store;
    if (FAILED(SHGetPropertyStoreForWindow(window, IID_IPropertyStore, store.put_void())) ||
        !store) {
        return std::nullopt;
    }
    UniquePropVariant value;
    if (FAILED(store->GetValue(PKEY_AppUserModel_ID, value.put()))) {
        return std::nullopt;
    }
    const auto text = propvariant_to_text(value.get(), 512);
    // An empty id is treated as none, otherwise windows without a real id would appear to share
    // one.
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return utf16_to_utf8_lossy(from_wide(*text));
}

const ProcessIdentity& ProcessIdentityCache::get(std::uint32_t process_id) {
    auto it = entries_.find(process_id);
    if (it == entries_.end()) {
        // A failed read is stored as well, as an empty identity, and is not retried. Entries are
        // never refreshed, so a reused process id would still give the earlier process. The
        // returned reference survives later insertions, since unordered_map does not move its
        // elements.
        it = entries_.emplace(process_id, process_image_and_app_id(process_id)).first;
    }
    return it->second;
}

}  // namespace vellora::shell
