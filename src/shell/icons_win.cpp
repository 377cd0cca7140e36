#include "shell/icons_win.hpp"

#include <propvarutil.h>
#include <shellapi.h>
#include <shlobj.h>

#include <fstream>

#include "base/com_win.hpp"
#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "graphics/wic_image_win.hpp"
#include "platform/win/app_model_win.hpp"
#include "platform/win/optional_api_win.hpp"
#include "platform/win/shell_property_keys_win.hpp"
#include "shell/icon_sources.hpp"
#include "shell/window_enum_win.hpp"

namespace vellora::shell {
namespace {

// Remote by its text, or a drive letter mapped to a network share.
bool path_is_remote(std::string_view path) {
    if (is_remote_path(path)) {
        return true;
    }
    const ParsedPath parsed = parse_path(path);
    if (parsed.prefix == PathPrefix::Disk || parsed.prefix == PathPrefix::VerbatimDisk) {
        std::wstring root = utf8_to_wide(parsed.prefix_text.substr(parsed.prefix_text.size() - 2));
        root += L"\\";
        return GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
    }
    return false;
}

bool is_regular_local_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

std::optional<std::string> strict_utf8(std::wstring_view text) {
    return utf16_to_utf8(from_wide(text));
}

std::wstring until_nul(const wchar_t* text, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && text[n] != L'\0') {
        ++n;
    }
    return std::wstring(text, n);
}

// The picture of a PNG file, read only when it is small enough to be an icon.
UniqueIcon png_icon(const std::wstring& path) {
    UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return {};
    }
    LARGE_INTEGER size{};
    std::vector<std::uint8_t> bytes;
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart >= 8 &&
        static_cast<std::uint64_t>(size.QuadPart) <= kMaxPngIconBytes) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
            read != bytes.size()) {
            bytes.clear();
        }
    }
    file.reset();
    if (!has_png_signature(bytes)) {
        return {};
    }
    return UniqueIcon(CreateIconFromResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), TRUE,
                                               0x30000, 64, 64, LR_DEFAULTCOLOR));
}

UniqueIcon icon_from_image_factory(const std::wstring& name) {
    ComPtr<IShellItemImageFactory> factory;
    if (FAILED(SHCreateItemFromParsingName(name.c_str(), nullptr, IID_IShellItemImageFactory,
                                           factory.put_void())) ||
        !factory) {
        return {};
    }
    UniqueBitmap image;
    if (FAILED(
            factory->GetImage(SIZE{96, 96}, SIIGBF_BIGGERSIZEOK | SIIGBF_ICONONLY, image.put())) ||
        !image) {
        return {};
    }
    UniqueIcon icon;
    BITMAP info{};
    if (GetObjectW(image.get(), sizeof(info), &info) && info.bmWidth > 0 && info.bmHeight > 0) {
        // A cleared mask: the picture's own alpha decides what shows.
        const std::size_t row = ((static_cast<std::size_t>(info.bmWidth) + 15) / 16) * 2;
        std::vector<std::uint8_t> zeros(row * static_cast<std::size_t>(info.bmHeight), 0);
        const UniqueBitmap mask(CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, zeros.data()));
        if (mask) {
            ICONINFO ii{};
            ii.fIcon = TRUE;
            ii.hbmMask = mask.get();
            ii.hbmColor = image.get();
            icon.reset(CreateIconIndirect(&ii));
        }
    }
    return icon;
}

UniqueIcon icon_from_file_info(const std::wstring& name) {
    SHFILEINFOW info{};
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (SUCCEEDED(SHParseDisplayName(name.c_str(), nullptr, &pidl, 0, nullptr)) && pidl) {
        SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &info, sizeof(info),
                       SHGFI_ICON | SHGFI_PIDL);
        CoTaskMemFree(pidl);
    } else {
        SHGetFileInfoW(name.c_str(), 0, &info, sizeof(info), SHGFI_ICON);
    }
    return UniqueIcon(info.hIcon);
}

UniqueIcon readable_from_name(std::string_view name) {
    return keep_readable_icon(icon_from_parsing_name(name));
}

UniqueIcon recycle_bin_icon() {
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof(bin);
    const bool full = SUCCEEDED(SHQueryRecycleBinW(nullptr, &bin)) && bin.i64NumItems > 0;
    SHSTOCKICONINFO stock{};
    stock.cbSize = sizeof(stock);
    if (FAILED(SHGetStockIconInfo(full ? SIID_RECYCLERFULL : SIID_RECYCLER, SHGSI_ICON, &stock))) {
        return {};
    }
    return UniqueIcon(stock.hIcon);
}

std::optional<std::wstring> item_string(IShellItem2* item, const PROPERTYKEY& key) {
    UniqueCoTaskString text;
    if (FAILED(item->GetString(key, text.put())) || !text.get()) {
        return std::nullopt;
    }
    return std::wstring(text.get());
}

UniqueIcon apps_folder_item_icon(const IconSource& source) {
    ComPtr<IShellItem2> item;
    const std::wstring name = utf8_to_wide(source.text);
    if (FAILED(
            SHCreateItemFromParsingName(name.c_str(), nullptr, IID_IShellItem2, item.put_void())) ||
        !item) {
        return {};
    }
    const auto path =
        source.packaged ? resolve_package_logo(item.get()) : read_property_bytes(item.get());
    if (!path) {
        return {};
    }
    std::optional<std::string_view> second;
    if (!source.fallback.empty()) {
        second = source.fallback;
    }
    return file_icon(*path, source.text, second);
}

}  // namespace

UniqueIcon keep_readable_icon(UniqueIcon icon) {
    if (icon && !graphics::icon_has_pixels(icon.get())) {
        icon.reset();
    }
    return icon;
}

UniqueIcon item_icon(const DockItem& item) {
    for (const IconSource& source : item_icon_sources(item)) {
        UniqueIcon icon;
        switch (source.kind) {
            case IconSource::Kind::RecycleBin:
                return recycle_bin_icon();
            case IconSource::Kind::AppsFolderItem:
                icon = apps_folder_item_icon(source);
                break;
            case IconSource::Kind::ParsingName:
                icon = readable_from_name(source.text);
                break;
            case IconSource::Kind::WindowIcon:
                icon = keep_readable_icon(window_icon(to_hwnd(item.windows.front().window)));
                break;
        }
        if (icon) {
            return icon;
        }
    }
    return {};
}

UniqueIcon file_icon(std::string_view path, std::string_view fallback,
                     std::optional<std::string_view> second_fallback) {
    const std::wstring wide = utf8_to_wide(path);
    const bool remote = path_is_remote(path);
    switch (icon_file_kind(path)) {
        case IconFileKind::Shortcut: {
            SHFILEINFOW info{};
            if (!remote &&
                SHGetFileInfoW(wide.c_str(), 0, &info, sizeof(info), SHGFI_ICONLOCATION)) {
                const auto location = strict_utf8(until_nul(info.szDisplayName, MAX_PATH));
                if (location) {
                    if (auto icon = keep_readable_icon(load_icon_file(*location, info.iIcon))) {
                        return icon;
                    }
                }
            }
            break;  // on to the shell's icon of the shortcut itself
        }
        case IconFileKind::InternetShortcut: {
            if (!remote) {
                std::vector<wchar_t> buffer;
                if (read_url_icon_file(wide, buffer) > 0) {
                    const auto icon_path = strict_utf8(buffer.data());
                    const int index = static_cast<int>(
                        GetPrivateProfileIntW(L"InternetShortcut", L"IconIndex", 0, wide.c_str()));
                    if (icon_path) {
                        if (auto icon = keep_readable_icon(load_icon_file(*icon_path, index))) {
                            return icon;
                        }
                    }
                }
            }
            if (second_fallback) {
                return readable_from_name(*second_fallback);
            }
            return {};
        }
        case IconFileKind::Png: {
            if (!remote) {
                if (auto icon = keep_readable_icon(png_icon(wide))) {
                    return icon;
                }
            }
            return readable_from_name(fallback);
        }
        case IconFileKind::Other:
            break;
    }
    if (auto icon = readable_from_name(path)) {
        return icon;
    }
    if (second_fallback && *second_fallback != path) {
        if (auto icon = readable_from_name(*second_fallback)) {
            return icon;
        }
    }
    if (fallback != path) {
        return readable_from_name(fallback);
    }
    return {};
}

UniqueIcon icon_from_parsing_name(std::string_view name) {
    if (trim_unicode_white_space(name).empty() || path_is_remote(name)) {
        return {};
    }
    const std::wstring wide = utf8_to_wide(name);
    if (UniqueIcon icon = icon_from_image_factory(wide)) {
        return icon;
    }
    return icon_from_file_info(wide);
}

UniqueIcon load_icon_file(std::string_view path, int index) {
    if (!is_absolute_path(path) || path_is_remote(path)) {
        return {};
    }
    const std::wstring wide = utf8_to_wide(path);
    if (!is_regular_local_file(wide)) {
        return {};
    }
    if (has_extension_ignore_case(path, "ico")) {
        return UniqueIcon(static_cast<HICON>(
            LoadImageW(nullptr, wide.c_str(), IMAGE_ICON, 64, 64, LR_LOADFROMFILE)));
    }
    return extract_icon(path, index);
}

UniqueIcon extract_icon(std::string_view path, int index) {
    if (path_is_remote(path)) {
        return {};
    }
    const std::wstring wide = utf8_to_wide(path);
    HICON small_icon = nullptr;
    const UINT extracted = ExtractIconExW(wide.c_str(), index, nullptr, &small_icon, 1);
    UniqueIcon icon(small_icon);
    if (extracted != 1) {
        icon.reset();
    }
    return icon;
}

std::size_t read_url_icon_file(const std::wstring& file, std::vector<wchar_t>& buffer) {
    buffer.assign(32768, L'\0');
    return GetPrivateProfileStringW(L"InternetShortcut", L"IconFile", nullptr, buffer.data(),
                                    static_cast<DWORD>(buffer.size()), file.c_str());
}

std::optional<std::string> resolve_package_logo(IShellItem2* item) {
    const auto install = item_string(item, platform::shell_keys::kAppUserModelPackageInstallPath);
    const auto logo = item_string(item, platform::shell_keys::kTileSmallLogoPath);
    if (!install || !logo) {
        return std::nullopt;
    }
    const auto install_text = strict_utf8(*install);
    const auto logo_text = strict_utf8(*logo);
    if (!install_text || !logo_text) {
        return std::nullopt;
    }
    for (const std::string& candidate : package_logo_candidates(*install_text, *logo_text)) {
        if (is_regular_local_file(utf8_to_wide(candidate))) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::string> read_property_bytes(IShellItem2* item) {
    UniquePropVariant value;
    if (FAILED(item->GetProperty(platform::shell_keys::kAppUserModelBestShortcut, value.put()))) {
        return std::nullopt;
    }
    auto* const element_count = platform::prop_variant_get_element_count();
    if (!element_count) {
        return std::nullopt;
    }
    const ULONG count = element_count(value.get());
    if (count < 2 || count > 65536) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(count, 0);
    if (FAILED(PropVariantToBuffer(value.get(), bytes.data(), count)) || !is_item_id_list(bytes)) {
        return std::nullopt;
    }
    UniqueCoTaskString name;
    if (FAILED(SHGetNameFromIDList(reinterpret_cast<PCIDLIST_ABSOLUTE>(bytes.data()),
                                   SIGDN_FILESYSPATH, name.put())) ||
        !name.get()) {
        return std::nullopt;
    }
    return strict_utf8(name.get());
}

std::optional<std::string> package_install_path(std::string_view package_full_name) {
    const auto path = platform::staged_package_path(utf8_to_wide(package_full_name));
    if (!path) {
        return std::nullopt;
    }
    const auto text = strict_utf8(until_nul(path->c_str(), path->size()));
    if (!text) {
        return std::nullopt;
    }
    return unicode_lower(*text);
}

void icon_read_job(Receiver<IconReadRequest> requests, Sender<IconReadReply> replies) {
    RoInitScope apartment(false);
    if (!apartment.ok()) {
        return;
    }
    IconReadRequest request;
    while (requests.recv(request) == RecvStatus::Value) {
        std::optional<std::string_view> second;
        if (request.second_fallback) {
            second = *request.second_fallback;
        }
        IconReadReply reply{request.path, file_icon(request.path, request.fallback, second)};
        if (!replies.send(std::move(reply))) {
            break;  // the settings window is gone; the icon went with the reply
        }
    }
}

}  // namespace vellora::shell
