/*
 * Starts programs so that they run as children of the desktop shell or are opened by Explorer
 * itself. launch_target drives the sequence: activation of a packaged app, then a LaunchSpec from
 * an executable or a shortcut, then launch_from_shell_parent, and last shell_execute_as_explorer.
 * The planning functions only read files and links; a spec marked use_shell_fallback still names
 * the program but must not be started directly. An empty optional means "try the next way", while
 * a Result carries an error. COM must be initialised on the calling thread.
 */
#include "shell/launch_win.hpp"

#include <exdisp.h>
#include <objbase.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include <vector>

#include "base/com_win.hpp"
#include "base/path_text.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "base/win_error_win.hpp"

namespace vellora::shell {
namespace {

// {45BA127D-10A8-46EA-8AB7-56EA9078943C}
constexpr CLSID kClsidApplicationActivationManager = {
    0x45ba127d, 0x10a8, 0x46ea, {0x8a, 0xb7, 0x56, 0xea, 0x90, 0x78, 0x94, 0x3c}};
// {2E941141-7F97-4756-BA1D-9DECDE894A3D}
constexpr IID kIidApplicationActivationManager = {
    0x2e941141, 0x7f97, 0x4756, {0xba, 0x1d, 0x9d, 0xec, 0xde, 0x89, 0x4a, 0x3d}};

// The bit Windows sets in reparse tags that stand for another named object, as tested by
// IsReparseTagNameSurrogate.
constexpr DWORD kNameSurrogateBit = 0x20000000;
constexpr DWORD kRunAsUser = 0x2000;  // SLDF_RUNAS_USER
constexpr UINT kLinkBufferUnits = 32768;

std::string narrow(std::wstring_view w) {
    return utf16_to_utf8_lossy(from_wide(w));
}
std::wstring wide(std::string_view s) {
    return utf8_to_wide(s);
}

// A reparse point that stands for another name (symbolic link, junction).
bool is_name_surrogate(const std::wstring& path) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens the link itself; without it the tag of the target would
    // be read. Access 0 is enough for querying attributes, and backup semantics let directories
    // open too.
    UniqueFileHandle file(CreateFileW(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        // A file that cannot be inspected counts as a link, which makes plan_exe_launch refuse a
        // direct start.
        return true;
    }
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &info, sizeof(info))) {
        return true;
    }
    return (info.ReparseTag & kNameSurrogateBit) != 0;
}

// A path without a parent gives an empty string, which LaunchSpec reads as no folder given.
std::string working_folder_of(const std::string& path) {
    const auto parent = path_parent(path);
    return parent ? std::string(*parent) : std::string();
}

// Sets `out` to the text of a link getter's buffer up to the first NUL.
std::string buffer_text(const std::vector<wchar_t>& buffer) {
    // The bound on n matters when a getter fills the whole buffer without a terminator.
    std::size_t n = 0;
    while (n < buffer.size() && buffer[n] != L'\0') {
        ++n;
    }
    return narrow(std::wstring_view(buffer.data(), n));
}

// Activation runs in a separate server process, so the outcome holds at most a process id and no
// program path. An id of 0 is reported as unknown.
Result<LaunchOutcome> activate_packaged_app(const std::string& app_user_model_id) {
    ComPtr<IApplicationActivationManager> manager;
    HRESULT hr = CoCreateInstance(kClsidApplicationActivationManager, nullptr, CLSCTX_LOCAL_SERVER,
                                  kIidApplicationActivationManager, manager.put_void());
    if (FAILED(hr) || !manager) {
        return com_error(hr);
    }
    // Passes on the right to take the foreground, so that the activated app can bring its window
    // to the front. The launch does not depend on it, and its result is ignored.
    CoAllowSetForegroundWindow(manager.get(), nullptr);
    const std::wstring id = wide(app_user_model_id);
    DWORD pid = 0;
    hr = manager->ActivateApplication(id.c_str(), nullptr, AO_NONE, &pid);
    if (FAILED(hr)) {
        return Error(static_cast<HResult>(hr));
    }
    LaunchOutcome outcome;
    if (pid != 0) {
        outcome.process_id = pid;
    }
    return outcome;
}

}  // namespace

// Resolves links and gives the final path as a drive path. Each failure returns the input
// unchanged, so the result is not proof that the file exists.
std::string canonical_path_text(const std::string& path) {
    const std::wstring w = wide(path);
    UniqueFileHandle file(CreateFileW(w.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        return path;
    }
    // Without a buffer the call returns the size needed, terminator included; with one it returns
    // the length without it. A 20-character path gives 21 here and 20 below. A second value above
    // the first means the path grew in between, and the input is kept.
    const DWORD size = GetFinalPathNameByHandleW(file.get(), nullptr, 0, VOLUME_NAME_DOS);
    if (size == 0) {
        return path;
    }
    std::vector<wchar_t> buffer(size + 1, L'\0');
    const DWORD got =
        GetFinalPathNameByHandleW(file.get(), buffer.data(), size + 1, VOLUME_NAME_DOS);
    if (got == 0 || got > size) {
        return path;
    }
    const auto text = utf16_to_utf8(from_wide(std::wstring_view(buffer.data(), got)));
    if (!text) {
        return path;
    }
    return std::string(strip_verbatim_disk_prefix(*text));
}

// The text test comes first and avoids touching the disk for other targets. Then the path must
// exist, be no directory, and not be a symbolic link or junction; reparse points of other kinds
// are accepted.
std::optional<LaunchSpec> plan_exe_launch(const std::string& path) {
    if (!exe_launch_candidate(path)) {
        return std::nullopt;
    }
    const std::wstring w = wide(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && is_name_surrogate(w)) {
        return std::nullopt;
    }
    LaunchSpec spec;
    spec.exe = canonical_path_text(path);
    // Taken from the path as given, not from the canonical one; launch_from_shell_parent resolves
    // the folder when it starts the program.
    spec.working_folder = working_folder_of(path);
    return spec;
}

std::optional<LaunchSpec> plan_exe_launch_wide(const wchar_t* buffer, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && buffer[n] != L'\0') {
        ++n;
    }
    return plan_exe_launch(narrow(std::wstring_view(buffer, n)));
}

// Takes over the caller's reference and releases it on return, so the caller must detach its
// pointer first or it would be released twice.
Result<std::uint32_t> shell_link_flags(IShellLinkDataList* data_list) {
    auto owned = ComPtr<IShellLinkDataList>::attach(data_list);
    DWORD flags = 0;
    const HRESULT hr = owned->GetFlags(&flags);
    if (FAILED(hr)) {
        return error_from_hresult(static_cast<HResult>(hr));
    }
    return static_cast<std::uint32_t>(flags);
}

// Gives none when the file is no readable shortcut or leads to no executable. Otherwise the spec
// is either complete for a direct start or marked for the shell, because a setting could not be
// read or must be handled by it.
std::optional<LaunchSpec> plan_shortcut_launch(const std::string& path) {
    if (!has_extension_ignore_case(path, "lnk")) {
        return std::nullopt;
    }
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void())) ||
        !link) {
        return std::nullopt;
    }
    auto file = link.query<IPersistFile>(IID_IPersistFile);
    const std::wstring w = wide(path);
    if (!file || FAILED((*file)->Load(w.c_str(), STGM_READ))) {
        return std::nullopt;
    }
    std::vector<wchar_t> buffer(kLinkBufferUnits, L'\0');
    auto reset = [&] { std::fill(buffer.begin(), buffer.end(), L'\0'); };

    std::optional<LaunchSpec> spec;
    if (SUCCEEDED(link->GetPath(buffer.data(), kLinkBufferUnits, nullptr, SLGP_RAWPATH))) {
        spec = plan_exe_launch_wide(buffer.data(), buffer.size());
    }
    if (spec) {
        auto data_list = link.query<IShellLinkDataList>(IID_IShellLinkDataList);
        if (!data_list) {
            spec->use_shell_fallback = true;
            return spec;
        }
        const auto flags = shell_link_flags(data_list->detach());
        // A shortcut set to run as another user needs the shell's own handling, and unreadable
        // flags are treated the same way.
        if (!flags || (*flags & kRunAsUser) != 0) {
            spec->use_shell_fallback = true;
            return spec;
        }
        // The buffer is cleared before each getter, so one that writes nothing cannot leave the
        // previous text to be taken for its own.
        reset();
        if (FAILED(link->GetArguments(buffer.data(), kLinkBufferUnits))) {
            spec->use_shell_fallback = true;
            return spec;
        }
        spec->arguments = buffer_text(buffer);
        reset();
        if (FAILED(link->GetWorkingDirectory(buffer.data(), kLinkBufferUnits))) {
            spec->use_shell_fallback = true;
            return spec;
        }
        // An empty folder in the shortcut keeps the executable's own folder set by
        // plan_exe_launch.
        if (std::string folder = buffer_text(buffer); !folder.empty()) {
            spec->working_folder = std::move(folder);
        }
        int show = kShowNormal;
        if (FAILED(link->GetShowCmd(&show))) {
            show = kShowNormal;
        }
        spec->show = static_cast<std::uint16_t>(show);
        return spec;
    }
    // The raw target did not lead to an executable (it may hold %variables%): read it expanded
    // for the program path, but let the shell open the shortcut itself.
    reset();
    if (FAILED(link->GetPath(buffer.data(), kLinkBufferUnits, nullptr, 0))) {
        return std::nullopt;
    }
    spec = plan_exe_launch(buffer_text(buffer));
    if (spec) {
        spec->use_shell_fallback = true;
    }
    return spec;
}

// Creates the process with the desktop shell as its parent, so it takes its token from the shell
// rather than from this process. None means that nothing was started, and the caller can still go
// through Explorer.
std::optional<std::uint32_t> launch_from_shell_parent(const LaunchSpec& spec) {
    if (spec.use_shell_fallback) {
        return std::nullopt;
    }
    DWORD shell_pid = 0;
    // Without a shell window the id stays 0, which ends the attempt.
    GetWindowThreadProcessId(GetShellWindow(), &shell_pid);
    if (shell_pid == 0) {
        return std::nullopt;
    }
    UniqueKernelHandle shell(OpenProcess(PROCESS_CREATE_PROCESS, FALSE, shell_pid));
    if (!shell.valid()) {
        return std::nullopt;
    }
    const std::wstring application = wide(spec.exe);
    // Not const, because CreateProcessW may write to the command line buffer.
    std::wstring command_line = wide(process_command_line(spec.exe, spec.arguments));
    const std::wstring folder = spec.working_folder.empty()
                                    ? std::wstring()
                                    : wide(canonical_path_text(spec.working_folder));

    SIZE_T size = 0;
    // This first call is expected to fail; it only reports the bytes needed for one attribute.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    if (size == 0) {
        return std::nullopt;
    }
    // Stored as 64-bit units for alignment and rounded up: 50 bytes give (50 + 7) / 8 = 7 units,
    // or 56 bytes.
    std::vector<std::uint64_t> storage((size + 7) / 8, 0);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
        return std::nullopt;
    }
    // Created only after the list was initialised, and declared after storage, so the list is
    // deleted before its memory goes away.
    struct ListGuard {
        LPPROC_THREAD_ATTRIBUTE_LIST list;
        ~ListGuard() { DeleteProcThreadAttributeList(list); }
    } guard{attributes};
    // The attribute list keeps the address of this variable, not a copy of the handle, so it must
    // live until CreateProcessW has run.
    HANDLE parent = shell.get();
    if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent,
                                   sizeof(parent), nullptr, nullptr)) {
        return std::nullopt;
    }
    STARTUPINFOEXW startup{};
    // The size must be that of the extended structure, or the attribute list with the parent would
    // not be accepted.
    startup.StartupInfo.cb = sizeof(STARTUPINFOEXW);
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = spec.show;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                        EXTENDED_STARTUPINFO_PRESENT, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info)) {
        return std::nullopt;
    }
    // The owners close both handles on return; the started program keeps running.
    const UniqueKernelHandle thread(info.hThread);
    const UniqueKernelHandle process(info.hProcess);
    AllowSetForegroundWindow(info.dwProcessId);
    return static_cast<std::uint32_t>(info.dwProcessId);
}

// Walks from the desktop window to its browser, its view and the view's Application object, then
// calls ShellExecute on that. The object lives in Explorer, so the program starts from there and
// not from this process. No process id comes back.
Result<void> shell_execute_as_explorer(const std::string& file, const std::string& arguments,
                                       const std::string& folder, const std::string& verb,
                                       int show) {
    ComPtr<IShellWindows> windows;
    HRESULT hr = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                  IID_IShellWindows, windows.put_void());
    if (FAILED(hr)) {
        return error_from_hresult(static_cast<HResult>(hr));
    }
    if (!windows) {
        return Error(kFailureHresult);
    }
    UniqueVariant location;
    location.set_i4(CSIDL_DESKTOP);
    UniqueVariant root;
    long hwnd = 0;
    ComPtr<IDispatch> dispatch;
    // SWFO_NEEDDISPATCH asks for the window's automation object, from which the rest of the chain
    // is reached.
    hr = windows->FindWindowSW(location.get(), root.get(), SWC_DESKTOP, &hwnd, SWFO_NEEDDISPATCH,
                               dispatch.put());
    if (FAILED(hr)) {
        return error_from_hresult(static_cast<HResult>(hr));
    }
    if (!dispatch) {
        return Error(kFailureHresult);
    }
    VELLORA_ASSIGN_OR_RETURN(auto provider, dispatch.query<IServiceProvider>(IID_IServiceProvider));
    ComPtr<IShellBrowser> browser;
    hr = provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.put_void());
    if (FAILED(hr)) {
        return error_from_hresult(static_cast<HResult>(hr));
    }
    if (!browser) {
        return Error(kFailureHresult);
    }
    ComPtr<IShellView> view;
    hr = browser->QueryActiveShellView(view.put());
    if (FAILED(hr)) {
        return error_from_hresult(static_cast<HResult>(hr));
    }
    if (!view) {
        return Error(kFailureHresult);
    }
    ComPtr<IDispatch> background;
    // The background object stands for the folder view as a whole rather than for selected items,
    // and it leads to the Application object.
    hr = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.put_void());
    if (FAILED(hr)) {
        return error_from_hresult(static_cast<HResult>(hr));
    }
    VELLORA_ASSIGN_OR_RETURN(auto folder_view,
                             background.query<IShellFolderViewDual>(IID_IShellFolderViewDual));
    ComPtr<IDispatch> application;
    hr = folder_view->get_Application(application.put());
    if (FAILED(hr)) {
        return error_from_hresult(static_cast<HResult>(hr));
    }
    VELLORA_ASSIGN_OR_RETURN(auto shell, application.query<IShellDispatch2>(IID_IShellDispatch2));
    UniqueBstr file_text(wide(file));
    UniqueVariant args, dir, operation, show_value;
    // Allocation failures are caught before the call, so Explorer never receives a missing file
    // name or argument.
    if (!file_text.get() || !args.set_bstr(wide(arguments)) || !dir.set_bstr(wide(folder)) ||
        !operation.set_bstr(wide(verb))) {
        return Error(kEOutOfMemory);
    }
    show_value.set_i4(show);
    hr = shell->ShellExecute(file_text.get(), args.value(), dir.value(), operation.value(),
                             show_value.value());
    if (FAILED(hr)) {
        return error_from_hresult(static_cast<HResult>(hr));
    }
    return ok_result();
}

Result<void> wallpaper_engine_control(const std::string& exe, std::string_view verb) {
    const auto parent = path_parent(exe);
    if (!parent || parent->empty()) {
        return Error::from_win32(GetLastError());
    }
    // Goes straight to Explorer without planning a spec, with the executable's own folder as the
    // working folder.
    return shell_execute_as_explorer(exe, wallpaper_engine_arguments(verb), std::string(*parent),
                                     std::string(), kShowNormal);
}

Result<LaunchOutcome> launch_target(const appearance::App& item) {
    const LaunchTarget target = read_launch_target(item.LaunchItem);
    if (target.app_user_model_id) {
        auto activated = activate_packaged_app(*target.app_user_model_id);
        if (activated) {
            // A failed activation is not returned; its error is dropped and the full target text
            // goes through the steps below.
            return activated;
        }
    }
    std::optional<LaunchSpec> spec = plan_exe_launch(target.target);
    if (!spec) {
        spec = plan_shortcut_launch(target.target);
    }
    // The image path is a last source for apps-folder entries only, used when the target is
    // neither an executable nor a usable shortcut.
    if (!spec && target.from_apps_folder && item.ImagePath) {
        spec = plan_exe_launch(*item.ImagePath);
    }
    if (spec) {
        if (const auto pid = launch_from_shell_parent(*spec)) {
            return LaunchOutcome{spec->exe, *pid};
        }
    }
    // The original target is passed, not spec->exe, so a shortcut is opened with its own arguments
    // and flags.
    VELLORA_TRY(shell_execute_as_explorer(target.target, std::string(), std::string(), "open",
                                          kShowNormal));
    LaunchOutcome outcome;
    if (spec) {
        // The program path is reported even though the shell did the start; the process id stays
        // unset because it is not known.
        outcome.program_path = spec->exe;
    }
    return outcome;
}

}  // namespace vellora::shell
