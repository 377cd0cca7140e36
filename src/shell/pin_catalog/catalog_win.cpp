/*
 * Supplies the catalogue rules with facts from the live Windows shell and runs the jobs that hand
 * their results to other threads. WinCatalogSources wraps shell items, known folders and package
 * queries behind the CatalogSources interface, and build_app_catalog passes one to the shared
 * builder. catalog_running_apps then collects the session, the windowed executables, the tray
 * entries and the process list before select_running_catalog_apps chooses among the entries. Pin
 * checks take a separate path through ShellPinTargetProbe, which keeps "gone" apart from "could
 * not be checked". Shell calls need COM, so the jobs open an apartment before anything else.
 */
#include "shell/pin_catalog/catalog_win.hpp"

#include <knownfolders.h>
#include <shlguid.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include "base/com_win.hpp"
#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "platform/win/optional_api_win.hpp"
#include "platform/win/package_origin_win.hpp"
#include "platform/win/shell_property_keys_win.hpp"
#include "shell/exe_display_cache.hpp"
#include "shell/icons_win.hpp"
#include "shell/process_info_win.hpp"
#include "shell/tray_discovery_win.hpp"
#include "shell/window_enum_win.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

// Text that does not convert comes back as absent rather than with replacement characters, since
// an altered path or id would name something else when handed back to the shell.
std::optional<std::string> strict_utf8(std::wstring_view text) {
    return utf16_to_utf8(from_wide(text));
}

class WinCatalogShellItem final : public CatalogShellItem {
  public:
    // The item must not be null, because name() dereferences it unchecked. IShellItem2 is
    // optional: when the query fails, names still work while every property getter returns
    // nothing.
    explicit WinCatalogShellItem(ComPtr<IShellItem> item) : item_(std::move(item)) {
        if (auto item2 = item_.query<IShellItem2>(IID_IShellItem2)) {
            item2_ = std::move(item2.value());
        }
    }
    std::optional<std::string> display_name() override { return name(SIGDN_NORMALDISPLAY); }
    std::optional<std::string> parsing_name() override {
        return name(SIGDN_DESKTOPABSOLUTEPARSING);
    }
    bool has_properties() override { return static_cast<bool>(item2_); }
    std::optional<std::string> app_user_model_id() override {
        return property(platform::shell_keys::kAppUserModelId);
    }
    std::optional<std::string> link_target() override {
        return property(platform::shell_keys::kLinkTargetParsingPath);
    }
    std::optional<std::string> link_arguments() override {
        return property(platform::shell_keys::kLinkArguments);
    }
    std::optional<std::string> package_full_name() override {
        return property(platform::shell_keys::kAppUserModelPackageFullName);
    }
    std::optional<std::string> package_logo() override {
        return item2_ ? resolve_package_logo(item2_.get()) : std::nullopt;
    }
    std::optional<std::string> best_shortcut_path() override {
        return item2_ ? read_property_bytes(item2_.get()) : std::nullopt;
    }

  private:
    std::optional<std::string> name(SIGDN form) {
        // The shell allocates the returned text with the COM task allocator; the wrapper owns it
        // on each return path, so a failed conversion leaks nothing.
        UniqueCoTaskString text;
        if (FAILED(item_->GetDisplayName(form, text.put())) || !text.get()) {
            return std::nullopt;
        }
        return strict_utf8(text.get());
    }
    std::optional<std::string> property(const PROPERTYKEY& key) {
        return item2_ ? pwstr_to_string(item2_.get(), key) : std::nullopt;
    }

    ComPtr<IShellItem> item_;
    ComPtr<IShellItem2> item2_;
};

const KNOWNFOLDERID& folder_id(ShortcutFolder folder) {
    switch (folder) {
        case ShortcutFolder::Desktop:
            return FOLDERID_Desktop;
        case ShortcutFolder::PublicDesktop:
            return FOLDERID_PublicDesktop;
        case ShortcutFolder::Startup:
            return FOLDERID_Startup;
        // CommonStartup leaves the switch and shares the final return, which also covers a value
        // outside the enumeration, so a reference always comes back.
        case ShortcutFolder::CommonStartup:
            break;
    }
    return FOLDERID_CommonStartup;
}

std::optional<std::uint32_t> own_session() {
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) {
        return std::nullopt;
    }
    return session;
}

std::string windows_folder() {
    // Asked with no buffer, the call returns the size including the terminator; the second call
    // returns the length without it. For "C:\Windows" n is 11 and got is 10. Should the variable
    // grow between the calls, got is no longer below n and the fixed path is used instead.
    const DWORD n = GetEnvironmentVariableW(L"SystemRoot", nullptr, 0);
    if (n > 0) {
        std::wstring value(n, L'\0');
        const DWORD got = GetEnvironmentVariableW(L"SystemRoot", value.data(), n);
        if (got > 0 && got < n) {
            value.resize(got);
            if (auto text = strict_utf8(value)) {
                return *text;
            }
        }
    }
    return "C:\\Windows";
}

}  // namespace

void WinCatalogSources::for_each_apps_folder_item(
    const std::function<void(CatalogShellItem&)>& visit) {
    ComPtr<IShellItem> folder;
    if (FAILED(SHCreateItemFromParsingName(L"shell:AppsFolder", nullptr, IID_IShellItem,
                                           folder.put_void())) ||
        !folder) {
        return;
    }
    ComPtr<IEnumShellItems> items;
    if (FAILED(folder->BindToHandler(nullptr, BHID_EnumItems, IID_IEnumShellItems,
                                     items.put_void())) ||
        !items) {
        return;
    }
    // Unlike list_apps_folder_names, any result other than one fetched item simply ends the walk,
    // so an error midway leaves the visitor with the items seen so far and no sign of the cut.
    for (;;) {
        ComPtr<IShellItem> item;
        ULONG fetched = 0;
        if (items->Next(1, item.put(), &fetched) != S_OK || fetched != 1 || !item) {
            break;
        }
        // The wrapper lives for one turn of the loop; a visitor must copy what it wants and not
        // keep the reference.
        WinCatalogShellItem wrapped(std::move(item));
        visit(wrapped);
    }
}

bool WinCatalogSources::package_is_inbox(const std::string& full_name) {
    return platform::staged_package_origin(utf8_to_wide(full_name)) ==
           platform::kPackageOriginInbox;
}

std::optional<std::string> WinCatalogSources::package_install_path(const std::string& full_name) {
    // The full qualification picks the free function. Unqualified, the name would find this member
    // first and call itself without end.
    return vellora::shell::package_install_path(full_name);
}

bool WinCatalogSources::file_protected(const std::string& path) {
    // The function is looked up at run time and may be missing; then no file counts as protected.
    auto* const is_protected = platform::sfc_is_file_protected();
    return is_protected && is_protected(nullptr, utf8_to_wide(path).c_str()) != FALSE;
}

std::optional<ExeDisplayName> WinCatalogSources::display_name(const std::string& path) {
    return exe_display_name(path);
}

std::vector<std::string> WinCatalogSources::notify_icon_executables() {
    std::vector<std::string> paths;
    for (const NotifyIconEntry& e : read_notify_icon_settings()) {
        paths.push_back(e.executable_path);
    }
    return paths;
}

std::vector<std::string> WinCatalogSources::folder_entries(ShortcutFolder folder) {
    std::vector<std::string> entries;
    UniqueCoTaskString path;
    // A folder that cannot be resolved or opened gives an empty list, the same answer as a folder
    // without entries.
    if (FAILED(SHGetKnownFolderPath(folder_id(folder), 0, nullptr, path.put())) || !path.get()) {
        return entries;
    }
    const std::wstring base = path.get();
    WIN32_FIND_DATAW data{};
    const UniqueFindHandle find(FindFirstFileW((base + L"\\*").c_str(), &data));
    if (!find) {
        return entries;
    }
    // FindFirstFileW has already filled in the first entry, so the body runs before the next one
    // is fetched. Subfolders are listed along with files; only the "." and ".." entries and names
    // that do not convert are left out.
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        if (auto text = strict_utf8(base + L"\\" + name)) {
            entries.push_back(std::move(*text));
        }
    } while (FindNextFileW(find.get(), &data));
    return entries;
}

// Null means the shell could not make an item of the path, so callers must test the result before
// use.
std::unique_ptr<CatalogShellItem> WinCatalogSources::shell_item(const std::string& path) {
    ComPtr<IShellItem> item;
    if (FAILED(SHCreateItemFromParsingName(utf8_to_wide(path).c_str(), nullptr, IID_IShellItem,
                                           item.put_void())) ||
        !item) {
        return nullptr;
    }
    return std::make_unique<WinCatalogShellItem>(std::move(item));
}

bool WinCatalogSources::name_less(const std::u16string& a, const std::u16string& b) {
    const std::wstring wa = to_wide(a);
    const std::wstring wb = to_wide(b);
    // The null locale is the user's default, and the explicit lengths spare the call a search for
    // terminators. Names that differ only in case compare equal, so neither is less than the
    // other; a failed comparison returns 0 and also counts as not less.
    return CompareStringEx(nullptr, NORM_IGNORECASE, wa.c_str(), static_cast<int>(wa.size()),
                           wb.c_str(), static_cast<int>(wb.size()), nullptr, nullptr,
                           0) == CSTR_LESS_THAN;
}

AppCatalog build_app_catalog(std::span<const App> pins) {
    WinCatalogSources sources;
    return build_app_catalog(sources, pins);
}

std::vector<App> catalog_running_apps(std::span<const App> entries, const TrayCatalogReader& tray) {
    // Each process is compared with this session below; when it cannot be read, no process could
    // be told to be the user's own, so the result is empty.
    const auto session = own_session();
    if (!session) {
        return {};
    }
    RunningCatalogFacts facts;
    facts.windows_folder = windows_folder();
    for (const WindowEntry& w : enumerate_app_windows(false, false)) {
        if (w.process_image_path) {
            // Paths go in lower-cased, as the facts require; a lookup with the original case would
            // miss them.
            facts.windowed_executables.insert(unicode_lower(*w.process_image_path));
        }
    }
    if (tray) {
        facts.tray = tray();
    }
    if (const UniqueFileHandle snapshot{CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)}) {
        PROCESSENTRY32W entry{};
        // Process32FirstW fails unless the structure's size is set beforehand.
        entry.dwSize = sizeof(entry);
        const DWORD own = GetCurrentProcessId();
        for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
             more = Process32NextW(snapshot.get(), &entry)) {
            const DWORD pid = entry.th32ProcessID;
            if (pid == own) {
                continue;
            }
            DWORD process_session = 0;
            RunningProcess p;
            p.exe_file_name = utf16_to_utf8_lossy(from_wide(entry.szExeFile));
            // A process whose session cannot be read, for instance because it has just ended,
            // counts as belonging to another session.
            p.own_session =
                ProcessIdToSessionId(pid, &process_session) && process_session == *session;
            // Opening every process would be costly, so the path is read when the rules ask for
            // it. The id is captured by value because entry is overwritten on each turn; a process
            // gone by then gives no path.
            p.image_path = [pid] { return process_image_and_app_id(pid).image_path; };
            facts.processes.push_back(std::move(p));
        }
    }
    return select_running_catalog_apps(entries, facts);
}

std::vector<App> default_app_catalog(const TrayCatalogReader& tray) {
    // No pins are passed, so no pinned entry gets preference when Start-menu groups are merged.
    return catalog_running_apps(build_app_catalog({}).apps, tray);
}

namespace {

Presence file_presence(const std::string& path) {
    if (GetFileAttributesW(utf8_to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return Presence::Present;
    }
    const DWORD error = GetLastError();
    // Only these two errors prove absence. Access denied or an unreachable network path gives
    // Unknown, which keeps the pin.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Presence::Absent
                                                                          : Presence::Unknown;
}

// The parent-relative parsing names of the Applications folder's items (an app's user model
// id), none when the folder cannot be opened or listed.
std::optional<std::vector<std::string>> list_apps_folder_names() {
    ComPtr<IShellItem> folder;
    if (FAILED(SHCreateItemFromParsingName(L"shell:AppsFolder", nullptr, IID_IShellItem,
                                           folder.put_void())) ||
        !folder) {
        return std::nullopt;
    }
    ComPtr<IEnumShellItems> items;
    if (FAILED(folder->BindToHandler(nullptr, BHID_EnumItems, IID_IEnumShellItems,
                                     items.put_void())) ||
        !items) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (;;) {
        ComPtr<IShellItem> item;
        ULONG fetched = 0;
        const HRESULT hr = items->Next(1, item.put(), &fetched);
        // S_FALSE is the one regular end of the enumeration; only then is the list complete enough
        // to show that an item is missing.
        if (hr == S_FALSE) {
            break;
        }
        if (hr != S_OK || fetched != 1 || !item) {
            return std::nullopt;  // a listing cut short proves no absence
        }
        UniqueCoTaskString name;
        if (FAILED(item->GetDisplayName(SIGDN_PARENTRELATIVEPARSING, name.put())) || !name.get()) {
            return std::nullopt;
        }
        // The lossy conversion keeps an entry even for a name that does not convert exactly, so
        // one odd name does not void the listing.
        names.push_back(utf16_to_utf8_lossy(from_wide(name.get())));
    }
    return names;
}

// Looks through the real file system and shell. The Applications folder is listed once, and
// only when an item of it cannot be parsed.
class ShellPinTargetProbe {
  public:
    // The shell_item_exists callback holds this object's address, so a copy would carry a callback
    // that still points at the source object.
    ShellPinTargetProbe(const ShellPinTargetProbe&) = delete;
    ShellPinTargetProbe& operator=(const ShellPinTargetProbe&) = delete;
    ShellPinTargetProbe() {
        probe_.drive_root_exists = [](const std::string& path) {
            if (path.size() < 2 || path[1] != ':' ||
                !((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
                return true;
            }
            // The trailing backslash matters: "D:" alone means the current folder on that drive,
            // "D:\" its root. For "D:\Apps\a.exe" the root "D:\" is asked about.
            const std::wstring root = {static_cast<wchar_t>(path[0]), L':', L'\\'};
            return GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES;
        };
        probe_.path_exists = file_presence;
        probe_.shell_item_exists = [this](const std::string& parsing_name) {
            ComPtr<IShellItem> item;
            const bool parsed =
                SUCCEEDED(SHCreateItemFromParsingName(utf8_to_wide(parsing_name).c_str(), nullptr,
                                                      IID_IShellItem, item.put_void())) &&
                item;
            // The flag is separate from the listing so that a failed attempt, which leaves no
            // listing, is remembered too and not repeated for each further pin.
            if (!parsed && !listed_) {
                listing_ = list_apps_folder_names();
                listed_ = true;
            }
            // 16 is the length of "shell:AppsFolder", so "shell:AppsFolder\Foo!App" leaves
            // "Foo!App" once the separator is dropped. The name must be at least that long, as
            // substr throws beyond the end.
            std::string_view rest = std::string_view(parsing_name).substr(16);
            if (!rest.empty() && is_path_separator(rest.front())) {
                rest.remove_prefix(1);
            }
            return apps_folder_item_presence(parsed, rest, listing_);
        };
    }
    const PinTargetProbe& probe() const { return probe_; }

  private:
    PinTargetProbe probe_;
    bool listed_ = false;
    std::optional<std::vector<std::string>> listing_;
};

}  // namespace

// Despite its name it accepts any pin and returns the verdict of pin_target_available. Each call
// makes a new probe, so the folder listing is not shared between calls; resolve_pins_job uses one
// probe for a whole batch.
bool parse_apps_folder_item(const App& pin) {
    const ShellPinTargetProbe shell;
    return pin_target_available(pin, shell.probe());
}

std::optional<std::string> pwstr_to_string(IShellItem2* item, const PROPERTYKEY& key) {
    UniqueCoTaskString text;
    // A null item, a missing property and text that does not convert all give the same empty
    // answer.
    if (!item || FAILED(item->GetString(key, text.put())) || !text.get()) {
        return std::nullopt;
    }
    return strict_utf8(text.get());
}

void catalog_job(std::vector<App> pins, Sender<AppCatalog> reply) {
    // Declared first so that it is destroyed last: the shell objects made while building are
    // released before the apartment closes.
    RoInitScope apartment(false);
    if (!apartment.ok()) {
        return;
    }
    reply.send(build_app_catalog(pins));
}

void catalog_with_running_job(std::uint8_t tag, Sender<RunningCatalogReply> reply,
                              TrayCatalogReader tray) {
    RoInitScope apartment(false);
    if (!apartment.ok()) {
        return;
    }
    const AppCatalog catalog = build_app_catalog({});
    // The tag goes back unchanged beside the apps, and the tray reader runs here on the worker
    // thread, so it must be callable from it.
    reply.send(RunningCatalogReply{tag, catalog_running_apps(catalog.apps, tray)});
}

void resolve_pins_job(std::vector<App> pins, Sender<std::vector<std::string>> reply) {
    // The result is deliberately not tested. Without an apartment, shell lookups that fail are
    // reported as Unknown where absence is unproven, so a reply is still sent.
    RoInitScope apartment(true);
    const ShellPinTargetProbe shell;
    reply.send(missing_pin_ids(pins, shell.probe()));
}

}  // namespace vellora::shell
