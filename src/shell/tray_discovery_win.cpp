/*
 * Gathers notification-area icons from the per-user registry settings and from the UI Automation
 * tree, then hands plain records to the portable functions that match and filter them. The two
 * listing functions at the end follow the same path: a short-lived automation object collects icon
 * names, the registry supplies the registered programs, and the two are merged. Reading helpers
 * turn failures into empty results, so a missing window, key or element shortens the list instead
 * of ending the search.
 */
#include "shell/tray_discovery_win.hpp"

#include <algorithm>
#include <thread>

#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"

namespace vellora::shell {
namespace uia = platform::uia;
namespace {

using namespace std::chrono_literals;

// Used for both the connection and the transaction limit, so a program that does not answer holds
// up a single call only briefly.
constexpr DWORD kAutomationTimeoutMs = 200;
// Counted in UTF-16 units with the terminator, which leaves 511 for text.
constexpr DWORD kRegStringUnits = 512;
// Also includes the terminator: a subkey name of up to 127 units fits, and a longer one makes the
// enumeration call fail.
constexpr DWORD kSubkeyNameUnits = 128;

// Asks for the size first, then reads. The first call counts the terminator and the second does
// not: a value of 10 units gives size 11 and got 10, and the resize drops the terminator. A
// variable that exists but is empty gives size 1 and got 0, so it comes back as an empty string,
// not as none.
std::optional<std::string> environment_variable(std::string_view name) {
    const std::wstring wide = utf8_to_wide(name);
    const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring value(size, L'\0');
    const DWORD got = GetEnvironmentVariableW(wide.c_str(), value.data(), size);
    // The value can grow between the two calls; the second then returns the size it needs and the
    // buffer holds nothing usable.
    if (got >= size) {
        return std::nullopt;
    }
    value.resize(got);
    // A value that is not valid Unicode counts as missing, so the folder's fallback applies.
    return utf16_to_utf8(from_wide(value));
}

// Any failure of the attribute query counts as absent, not just a missing path.
bool file_exists(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(utf8_to_wide(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

}  // namespace

// The COM scope is declared before the automation pointer in the class, so COM is set up before
// the object is created and the object is released before COM is closed. Swapping the members
// would break both.
TrayAutomation::TrayAutomation() : com_(COINIT_MULTITHREADED) {
    if (FAILED(CoCreateInstance(uia::kClsidCUIAutomation8, nullptr, CLSCTX_INPROC_SERVER,
                                uia::kIidIUIAutomation, automation_.put_void())) ||
        !automation_) {
        automation_.reset();
        return;
    }
    // The timeouts belong to the newer interface. An object without it is still used, with its
    // default limits.
    if (auto a2 = automation_.query<uia::IUIAutomation2>(uia::kIidIUIAutomation2)) {
        (*a2)->put_ConnectionTimeout(kAutomationTimeoutMs);
        (*a2)->put_TransactionTimeout(kAutomationTimeoutMs);
    }
}

// The condition compares the whole AutomationId. A null result is a valid argument for
// find_all_descendants, which then finds nothing.
ComPtr<uia::IUIAutomationCondition> automation_id_condition(uia::IUIAutomation* automation,
                                                            const std::wstring& automation_id) {
    ComPtr<uia::IUIAutomationCondition> condition;
    UniqueVariant value;
    if (!automation || !value.set_bstr(automation_id) ||
        FAILED(automation->CreatePropertyCondition(uia::kAutomationIdPropertyId, value.value(),
                                                   condition.put()))) {
        condition.reset();
    }
    return condition;
}

ComPtr<uia::IUIAutomationElement> element_of_window(uia::IUIAutomation* automation, HWND window) {
    ComPtr<uia::IUIAutomationElement> element;
    if (!automation || !window || FAILED(automation->ElementFromHandle(window, element.put()))) {
        element.reset();
    }
    return element;
}

// The root itself is not part of the result. Elements that can no longer be fetched are skipped,
// so the list may be shorter than the reported length.
std::vector<ComPtr<uia::IUIAutomationElement>> find_all_descendants(
    uia::IUIAutomationElement* root, uia::IUIAutomationCondition* condition) {
    std::vector<ComPtr<uia::IUIAutomationElement>> elements;
    ComPtr<uia::IUIAutomationElementArray> found;
    if (!root || !condition ||
        FAILED(root->FindAll(uia::TreeScope_Descendants, condition, found.put())) || !found) {
        return elements;
    }
    int length = 0;
    if (FAILED(found->get_Length(&length))) {
        return elements;
    }
    for (int i = 0; i < length; ++i) {
        ComPtr<uia::IUIAutomationElement> element;
        if (SUCCEEDED(found->GetElement(i, element.put())) && element) {
            elements.push_back(std::move(element));
        }
    }
    return elements;
}

// None means the name could not be read; a null string counts as an empty name. The length comes
// from the string's own header, so an embedded NUL does not cut it short.
std::optional<std::string> element_name(uia::IUIAutomationElement* element) {
    UniqueBstr name;
    if (!element || FAILED(element->get_CurrentName(name.put()))) {
        return std::nullopt;
    }
    const BSTR b = name.get();
    return utf16_to_utf8_lossy(
        from_wide(b ? std::wstring_view(b, SysStringLen(b)) : std::wstring_view()));
}

// Takes the first top-level window of each class and skips classes that have none. Each bridge
// found is passed back as the starting point, so the next search resumes behind it. An icon may be
// reachable both through a bridge and through its parent window, so callers must expect repeats;
// collect_tray_icon_name drops repeated names.
std::vector<HWND> tray_search_roots(std::initializer_list<const wchar_t*> class_names) {
    std::vector<HWND> roots;
    for (const wchar_t* cls : class_names) {
        HWND window = FindWindowW(cls, nullptr);
        if (!window) {
            continue;
        }
        // Newer taskbars draw their icons in composition islands below the window.
        for (HWND bridge = nullptr;
             (bridge = FindWindowExW(
                  window, bridge, L"Windows.UI.Composition.DesktopWindowContentBridge", nullptr)) !=
             nullptr;) {
            roots.push_back(bridge);
        }
        roots.push_back(window);
    }
    return roots;
}

std::vector<HWND> notification_area_roots() {
    return tray_search_roots(
        {L"Shell_TrayWnd", L"TopLevelWindowForOverflowXamlIsland", L"NotifyIconOverflowWindow"});
}

// True means the search ran, whether or not a visit stopped it. A root without an element simply
// contributes no icons.
bool for_each_tray_icon_element(uia::IUIAutomation* automation,
                                const std::function<bool(uia::IUIAutomationElement*)>& visit) {
    const auto condition = automation_id_condition(automation, L"NotifyItemIcon");
    if (!condition) {
        return false;
    }
    for (HWND root : notification_area_roots()) {
        const auto element = element_of_window(automation, root);
        for (const auto& icon : find_all_descendants(element.get(), condition.get())) {
            if (visit(icon.get())) {
                return true;
            }
        }
    }
    return true;
}

std::optional<std::string> read_reg_string(HKEY key, const wchar_t* value_name) {
    wchar_t buffer[kRegStringUnits] = {};
    DWORD bytes = sizeof(buffer);
    // RRF_NOEXPAND keeps REG_EXPAND_SZ values out instead of expanding them into REG_SZ.
    if (RegGetValueW(key, nullptr, value_name, RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, buffer,
                     &bytes) != ERROR_SUCCESS ||
        bytes < sizeof(wchar_t)) {
        return std::nullopt;
    }
    // The byte count includes the terminator: "abc" gives 8 bytes and 4 units, and registry_text
    // cuts at the NUL. The cast relies on wchar_t being 16 bits wide on Windows.
    const std::size_t units = std::min<std::size_t>(bytes / sizeof(wchar_t), kRegStringUnits);
    return registry_text(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), units));
}

std::vector<NotifyIconEntry> read_notify_icon_settings() {
    std::vector<NotifyIconEntry> entries;
    UniqueRegistryKey root;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\NotifyIconSettings", 0, KEY_READ,
                      root.put()) != ERROR_SUCCESS) {
        return entries;
    }
    const EnvironmentLookup environment = environment_variable;
    for (DWORD index = 0;; ++index) {
        wchar_t name[kSubkeyNameUnits];
        // The call overwrites this with the length of the name it read, so it must be set back to
        // the full capacity on every turn.
        DWORD length = kSubkeyNameUnits;
        // The first index that cannot be read ends the list, whatever the reason.
        if (RegEnumKeyExW(root.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        UniqueRegistryKey sub;
        if (RegOpenKeyExW(root.get(), name, 0, KEY_READ, sub.put()) != ERROR_SUCCESS) {
            continue;
        }
        const auto stored = read_reg_string(sub.get(), L"ExecutablePath");
        auto tooltip = read_reg_string(sub.get(), L"InitialTooltip");
        // Both values are copied by now, so the key need not stay open during the file check.
        sub.reset();
        if (!stored) {
            continue;
        }
        // Resolving comes before the file check because a path that starts with a folder GUID
        // names nothing on disk as stored.
        std::string path = resolve_known_folder_path(*stored, environment);
        if (!file_exists(path)) {
            continue;
        }
        entries.push_back({tooltip ? std::move(*tooltip) : std::string(), std::move(path)});
    }
    return entries;
}

// The visitor returns false throughout, so all roots are searched. A condition that could not be
// made gives an empty list, the same as no icons.
std::vector<std::string> list_tray_icon_names(uia::IUIAutomation* automation, bool enabled_only) {
    std::vector<std::string> names;
    for_each_tray_icon_element(automation, [&](uia::IUIAutomationElement* icon) {
        BOOL enabled = TRUE;
        // An element whose state cannot be read is kept.
        if (enabled_only && SUCCEEDED(icon->get_CurrentIsEnabled(&enabled)) && !enabled) {
            return false;
        }
        if (const auto name = element_name(icon)) {
            collect_tray_icon_name(names, *name);
        }
        return false;
    });
    return names;
}

std::optional<std::vector<TrayIcon>> list_tray_items(std::span<const TrayNameHint> hints,
                                                     const DockIdentitySets& sets) {
    std::vector<std::string> names;
    {
        // The block releases the automation object and its COM scope before the registry is read
        // and the icons are matched, which need neither.
        TrayAutomation automation;
        if (!automation.get()) {
            return std::nullopt;
        }
        // Icons that are still arriving are often listed disabled: two short waits for enabled
        // ones before all of them are taken.
        names = list_tray_icon_names(automation.get(), true);
        if (names.empty()) {
            std::this_thread::sleep_for(35ms);
            names = list_tray_icon_names(automation.get(), true);
        }
        // Disabled icons count only when two passes found no enabled one. With one enabled and two
        // disabled icons the first pass returns one name; with only the two disabled, both come
        // back after about 70 ms of waiting.
        if (names.empty()) {
            std::this_thread::sleep_for(35ms);
            names = list_tray_icon_names(automation.get(), false);
        }
        if (names.empty()) {
            return std::nullopt;
        }
    }
    // One reading of the registry serves both the matching and the dock check, so the two judge
    // the same programs.
    const std::vector<NotifyIconEntry> entries = read_notify_icon_settings();
    std::vector<TrayIcon> icons = build_tray_icons(names, entries, hints);
    std::vector<TrayIcon> kept;
    for (TrayIcon& icon : icons) {
        if (tray_icon_not_on_dock(icon, sets, entries)) {
            kept.push_back(std::move(icon));
        }
    }
    return kept;
}

// Takes disabled icons at once and does not wait or retry. Without automation the names stay empty
// and the registered programs are still passed on.
TrayCatalogEntries list_tray_catalog_entries() {
    const std::vector<NotifyIconEntry> entries = read_notify_icon_settings();
    std::vector<std::string> names;
    {
        TrayAutomation automation;
        if (automation.get()) {
            names = list_tray_icon_names(automation.get(), false);
        }
    }
    return tray_catalog_entries(names, entries);
}

}  // namespace vellora::shell
