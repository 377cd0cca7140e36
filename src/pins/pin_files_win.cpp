/*
 * Answers questions about dropped files through Win32 and the shell's COM link object. The readers
 * report trouble differently: metadata collapses to none, a shortcut gives an error for a failed
 * call but an empty value for a link that should stay a shortcut, and a drop skips the entries it
 * cannot read. read_dropped_files uses up its handle, so it can run once per drop.
 */
#include "pins/pin_files_win.hpp"

#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <vector>

#include "base/com_win.hpp"
#include "base/path_text.hpp"
#include "base/utf.hpp"

namespace vellora::pins {

namespace {

// Long enough for any path the system allows.
constexpr int kLinkBufferUnits = 32768;

// Without a NUL the search ends at the buffer's end and the whole buffer is taken.
std::wstring text_before_nul(const std::vector<wchar_t>& buffer) {
    return std::wstring(buffer.begin(), std::find(buffer.begin(), buffer.end(), L'\0'));
}

}  // namespace

std::optional<FileMetadata> read_file_metadata(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    FileMetadata meta;
    meta.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // The reparse tag tells a link or junction from other reparse points (cloud files,
        // deduplicated files), which are ordinary files to the user.
        WIN32_FIND_DATAW found{};
        // The attribute query above carries no reparse tag; the find data does, in dwReserved0,
        // when the reparse attribute is set.
        const HANDLE search = FindFirstFileW(path.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        FindClose(search);
        meta.name_surrogate = IsReparseTagNameSurrogate(found.dwReserved0);
    }
    return meta;
}

Result<std::optional<std::string>> resolve_shortcut_target(const std::filesystem::path& path) {
    ComPtr<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.put_void());
    if (FAILED(hr) || !link) {
        return com_error(hr).with_context("creating a shell link");
    }
    // A second interface of the same object: loading through it fills the link that is queried
    // below.
    VELLORA_ASSIGN_OR_RETURN(const ComPtr<IPersistFile> file,
                             link.query<IPersistFile>(IID_IPersistFile));
    hr = file->Load(path.c_str(), STGM_READ);
    if (FAILED(hr)) {
        return com_error(hr).with_context("reading a shortcut");
    }
    std::vector<wchar_t> buffer(kLinkBufferUnits, L'\0');
    hr = link->GetArguments(buffer.data(), kLinkBufferUnits);
    if (FAILED(hr)) {
        return com_error(hr).with_context("reading a shortcut's arguments");
    }
    if (buffer[0] != L'\0') {
        return std::optional<std::string>{};  // the arguments belong to the pin: keep the link
    }
    // GetPath can return S_FALSE, which FAILED lets through, for a link without a file path; the
    // cleared buffer then reads as empty text.
    std::fill(buffer.begin(), buffer.end(), L'\0');
    hr = link->GetPath(buffer.data(), kLinkBufferUnits, nullptr, 0);
    if (FAILED(hr)) {
        return com_error(hr).with_context("reading a shortcut's target");
    }
    const std::optional<std::string> target = utf16_to_utf8(from_wide(text_before_nul(buffer)));
    // A target that is not valid Unicode is treated like one that is no program, not as an error.
    if (!target || !is_executable_path(*target)) {
        return std::optional<std::string>{};
    }
    return target;
}

std::vector<std::filesystem::path> read_dropped_files(HDROP drop) {
    std::vector<std::filesystem::path> paths;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    const UINT taken = std::min<UINT>(count, static_cast<UINT>(kMaxDroppedFiles));
    for (UINT i = 0; i < taken; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) {
            continue;
        }
        // The measured length leaves out the terminator: a path of 10 units needs a buffer of 11,
        // and the call is told 11.
        std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, buffer.data(), length + 1);
        if (copied == 0) {
            continue;
        }
        paths.emplace_back(std::wstring(buffer.data(), std::min(copied, length)));
    }
    // Frees the drop's memory, so it must follow the last query; the paths hold their own copies.
    DragFinish(drop);
    return paths;
}

}  // namespace vellora::pins
