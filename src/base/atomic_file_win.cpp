#include <windows.h>

#include "base/atomic_file.hpp"
#include "base/unique_handle_win.hpp"
#include "base/win_error_win.hpp"

namespace vellora {
Result<std::string> read_whole_file(const std::filesystem::path& path) {
    const UniqueFileHandle f(CreateFileW(path.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) {
        return last_error();
    }
    std::string out;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(f.get(), &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 31)) {
        out.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    char buf[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(f.get(), buf, sizeof buf, &n, nullptr)) {
            return last_error();
        }
        if (n == 0) {
            break;
        }
        out.append(buf, n);
    }
    return out;
}

namespace detail {

Result<void> write_and_flush(const std::filesystem::path& path, std::string_view bytes) {
    UniqueFileHandle f(CreateFileW(path.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) {
        return last_error();
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(f.get(), bytes.data() + done, chunk, &n, nullptr)) {
            return last_error();
        }
        done += n;
    }
    if (!FlushFileBuffers(f.get())) {
        return last_error();
    }
    // Closing is where a write-back failure may show up, so here its result counts.
    if (!CloseHandle(f.release())) {
        return last_error();
    }
    return {};
}

Result<void> move_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return last_error();
    }
    return {};
}

}  // namespace detail
}  // namespace vellora
