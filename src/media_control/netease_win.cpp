/*
 * Carries out the system side of talking to the NetEase client: listing its modules, hashing and
 * reading files, reading process memory, downloading covers and sending commands. The client
 * object owns one port and one reader that refers to it, and passes position and track queries to
 * free functions together with that reader. Covers take a separate path: the port starts a
 * detached thread, which downloads the image and sends the outcome back through a channel.
 * Commands bypass the reader too; they are written into a named shared-memory mapping, and a
 * window message then announces it. Failed system calls come back as an empty optional, null or
 * false, and scoped handles close what was opened on every early return.
 */
#include "media_control/netease_win.hpp"

// clang-format off
#include <windows.h>
#include <tlhelp32.h>
#include <winhttp.h>
// clang-format on

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "base/crypto.hpp"
#include "base/detached_thread.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "media_control/netease_rules.hpp"

namespace vellora::media_control {

namespace {

using namespace std::chrono_literals;

constexpr DWORD kHashChunk = 32 * 1024;
constexpr DWORD kCoverChunk = 8 * 1024;
constexpr std::size_t kMaxCoverBytes = 262'144;
// Windows removes a named mapping when its last handle closes, so the sender's handle has to stay
// open until the client has opened it by name.
constexpr Duration kIpcMappingLife = 1100ms;

// WinHTTP handles are null on failure and need WinHttpCloseHandle; CloseHandle does not work on
// them, hence their own traits.
struct WinHttpHandleTraits {
    using Handle = HINTERNET;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { WinHttpCloseHandle(h); }
};
using UniqueInternetHandle = UniqueHandle<WinHttpHandleTraits>;

// Sharing includes write and delete, so the client can go on rewriting, renaming or replacing a
// file while it is open here. Callers test the returned handle, since a failed open is not
// reported in any other way.
UniqueFileHandle open_for_reading(std::string_view path) {
    const std::wstring wide = utf8_to_wide(path);
    return UniqueFileHandle(CreateFileW(wide.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Owns the process handle for as long as reads are wanted. While it is open, Windows does not give
// the process id to another process, so reads cannot drift to a newcomer.
class WinProcessMemory final : public ProcessMemory {
  public:
    explicit WinProcessMemory(UniqueKernelHandle process) : process_(std::move(process)) {}

    // All or nothing: a copy shorter than the span counts as a failure. After false the contents
    // of `out` must not be used, as part of it may have been written.
    bool read(std::uint64_t address, std::span<std::uint8_t> out) override {
        SIZE_T got = 0;
        const auto* from = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address));
        return ReadProcessMemory(process_.get(), from, out.data(), out.size(), &got) != 0 &&
               got == out.size();
    }

  private:
    UniqueKernelHandle process_;
};

// Keeps nothing between calls except the cover host suffix; each method opens and releases the
// system objects it needs, or hands them to the caller.
class WinNetEasePort final : public NetEasePort {
  public:
    explicit WinNetEasePort(std::string cover_host_suffix)
        : cover_host_suffix_(std::move(cover_host_suffix)) {}

    std::optional<std::vector<LoadedModule>> modules(std::uint32_t process_id) override {
        UniqueFileHandle snapshot;
        // A process that is loading or unloading modules makes the snapshot fail with
        // ERROR_BAD_LENGTH; a moment later it succeeds.
        for (int attempt = 0; attempt < 3 && !snapshot; ++attempt) {
            snapshot.reset(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process_id));
            // Only ERROR_BAD_LENGTH earns another attempt, and three of those in a row end in
            // nullopt below. Any other error, such as denied access, gives up at once.
            if (!snapshot && GetLastError() != ERROR_BAD_LENGTH) {
                return std::nullopt;
            }
        }
        if (!snapshot) {
            return std::nullopt;
        }
        std::vector<LoadedModule> list;
        MODULEENTRY32W entry{};
        // Module32FirstW fails unless the structure size is filled in first, and the list would
        // then come out empty.
        entry.dwSize = sizeof(entry);
        for (BOOL more = Module32FirstW(snapshot.get(), &entry); more;
             more = Module32NextW(snapshot.get(), &entry)) {
            list.push_back({wide_to_utf8(entry.szExePath),
                            reinterpret_cast<std::uintptr_t>(entry.modBaseAddr),
                            entry.modBaseSize});
        }
        return list;
    }

    // Feeds the file to the hasher in 32 KiB pieces, so memory use does not grow with the file. A
    // read or hash error part way gives nullopt, never the digest of a partial file.
    std::optional<Sha256Digest> file_sha256(std::string_view path) override {
        const UniqueFileHandle file = open_for_reading(path);
        if (!file) {
            return std::nullopt;
        }
        auto hasher = Hasher::create(HashAlgorithm::sha256);
        if (!hasher) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> chunk(kHashChunk);
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file.get(), chunk.data(), kHashChunk, &got, nullptr)) {
                return std::nullopt;
            }
            // A successful read of zero bytes is how ReadFile reports the end of the file.
            if (got == 0) {
                break;
            }
            if (!hasher->update(ByteView(chunk.data(), got))) {
                return std::nullopt;
            }
        }
        const auto digest = hasher->finish();
        // The copy below writes into a fixed-size array, so the length has to be checked first; a
        // longer digest would run past its end.
        if (!digest || digest->size() != Sha256Digest{}.size()) {
            return std::nullopt;
        }
        Sha256Digest out{};
        std::copy(digest->begin(), digest->end(), out.begin());
        return out;
    }

    // Requests just enough rights to query basic facts and read memory. Null means the process is
    // gone or refuses that access.
    std::unique_ptr<ProcessMemory> open_process(std::uint32_t process_id) override {
        UniqueKernelHandle process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, process_id));
        if (!process) {
            return nullptr;
        }
        return std::make_unique<WinProcessMemory>(std::move(process));
    }

    std::optional<std::string> local_app_data() override {
        std::wstring value(MAX_PATH, L'\0');
        for (;;) {
            // The return value has two meanings: the length without the terminator when the value
            // fits, or the needed size with it when it does not. A 300-character value in the
            // first 260-character buffer returns 301; the buffer grows to 301 and the next call
            // returns 300, which is smaller, so it is accepted. Looping also copes with a value
            // that grows between calls.
            const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(),
                                                    static_cast<DWORD>(value.size()));
            // Zero covers a variable that is not set as well as one that is set but empty.
            if (n == 0) {
                return std::nullopt;
            }
            if (n < value.size()) {
                value.resize(n);
                return wide_to_utf8(value);
            }
            value.resize(n);
        }
    }

    // Reads the attributes without opening the file for its contents. A directory under that name
    // gives nullopt, like a missing file.
    std::optional<FileStamp> file_stamp(std::string_view path) override {
        const std::wstring wide = utf8_to_wide(path);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::nullopt;
        }
        FileStamp stamp;
        // Each high half is widened to 64 bits before the shift, because shifting a 32-bit value
        // by 32 is undefined.
        stamp.last_write = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
            data.ftLastWriteTime.dwLowDateTime);
        stamp.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return stamp;
    }

    std::optional<std::string> read_file(std::string_view path, std::uint64_t max_bytes) override {
        const UniqueFileHandle file = open_for_reading(path);
        LARGE_INTEGER size{};
        // The handle is tested before its size is asked for, and the size limit comes before the
        // reserve below, so an oversized file causes no large allocation.
        if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
            static_cast<std::uint64_t>(size.QuadPart) > max_bytes) {
            return std::nullopt;
        }
        std::string text;
        text.reserve(static_cast<std::size_t>(size.QuadPart));
        std::vector<char> chunk(64 * 1024);
        // The client may rewrite the file while it is read; a file that grew past the limit
        // meanwhile is refused like one that was too large from the start.
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got,
                          nullptr)) {
                return std::nullopt;
            }
            // The end of the file decides the length, not the size read earlier. An empty file
            // gives an empty string, which differs from the nullopt of a failure.
            if (got == 0) {
                return text;
            }
            if (text.size() + got > max_bytes) {
                return std::nullopt;
            }
            text.append(chunk.data(), got);
        }
    }

    // The thread owns the address, the sender and its own copy of the suffix, so it never touches
    // this object and may outlive it.
    void start_cover_job(std::string url, Sender<CoverResult> reply) override {
        // A thread that cannot start drops the sender with the body, which the reader takes
        // for a job that brought nothing: the dock goes on without this cover.
        start_detached_thread(
            [url = std::move(url), suffix = cover_host_suffix_,
             reply = std::move(reply)]() mutable {
                // Moving out of the captures is what requires the lambda to be mutable.
                album_art_job(std::move(url), std::move(suffix), std::move(reply));
            },
            "Vellora album art");
    }

  private:
    std::string cover_host_suffix_;
};

class WinNetEaseClient final : public MusicClient {
  public:
    // The suffix is copied for the port before the configuration is moved into the reader. That
    // order comes from the member declarations, not from this list, so swapping the members would
    // read a moved-from string.
    explicit WinNetEaseClient(NetEaseConfig config)
        : port_(config.cover_host_suffix), reader_(std::move(config), port_, system_clock()) {}

    NetEaseSample read_position(std::uint32_t process_id, std::string_view exe_path) override {
        return read_netease_position(reader_, process_id, exe_path);
    }
    std::optional<NetEaseTrack> read_track(std::uint32_t process_id,
                                           std::string_view exe_path) override {
        return read_netease_track(reader_, process_id, exe_path);
    }
    // The reader gives this answer, but send_ipc does not consult it; a caller that cares has to
    // ask first.
    bool ipc_capable() const override { return reader_.ipc_capable(); }
    std::optional<IpcMapping> send_ipc(std::uint32_t process_id,
                                       std::string_view command_url) override {
        return send_netease_ipc(process_id, command_url);
    }

  private:
    WinNetEasePort port_;  // before the reader, which keeps a reference to it
    NetEaseReader reader_;
};

}  // namespace

std::unique_ptr<NetEasePort> make_netease_port(std::string cover_host_suffix) {
    return std::make_unique<WinNetEasePort>(std::move(cover_host_suffix));
}

// Runs synchronously from the address check to the last byte, so it blocks the calling thread.
// Session, connection and request depend on each other in that order, and as locals they close in
// reverse.
SharedBytes fetch_album_art(std::string_view picture_url, std::string_view cover_host_suffix) {
    const auto request = check_cover_url(picture_url, cover_host_suffix);
    if (!request) {
        return nullptr;
    }
    const auto host = utf8_to_utf16(request->host);
    const auto object_path = utf8_to_utf16(request->object_path);
    if (!host || !object_path) {
        return nullptr;
    }
    const UniqueInternetHandle session(WinHttpOpen(L"Vellora", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                                   0));
    // These are milliseconds for resolving, connecting, sending and receiving. Each bounds a
    // single step, so the whole download can take longer than any one of them.
    if (!session || !WinHttpSetTimeouts(session.get(), 1000, 1000, 1000, 1200)) {
        return nullptr;
    }
    const UniqueInternetHandle connection(
        WinHttpConnect(session.get(), to_wide(*host).c_str(), INTERNET_DEFAULT_HTTPS_PORT, 0));
    if (!connection) {
        return nullptr;
    }
    // An "http" address is fetched over HTTPS too: the cover never travels in clear.
    const UniqueInternetHandle http_request(
        WinHttpOpenRequest(connection.get(), L"GET", to_wide(*object_path).c_str(), nullptr,
                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!http_request) {
        return nullptr;
    }
    // The host was checked for the original address only, and a redirect could lead elsewhere.
    // With redirects off, a 302 arrives as an ordinary status and fails the test for 200 below.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    if (!WinHttpSetOption(http_request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy,
                          sizeof(policy)) ||
        !WinHttpSendRequest(http_request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(http_request.get(), nullptr)) {
        return nullptr;
    }
    DWORD status = 0;
    DWORD status_size = sizeof(status);
    // The number flag makes WinHTTP store the status as a DWORD instead of text.
    if (!WinHttpQueryHeaders(
            http_request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
            WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX) ||
        status != 200) {
        return nullptr;
    }
    auto body = std::make_shared<std::vector<std::uint8_t>>();
    std::array<std::uint8_t, kCoverChunk> chunk{};
    for (;;) {
        DWORD got = 0;
        if (!WinHttpReadData(http_request.get(), chunk.data(), kCoverChunk, &got)) {
            return nullptr;
        }
        if (got == 0) {
            break;
        }
        // Tested before the append, so the buffer stays within 262,144 bytes: with 258,048 held,
        // 4,096 more fit exactly, while 4,097 discard the whole cover.
        if (body->size() + got > kMaxCoverBytes) {
            return nullptr;
        }
        body->insert(body->end(), chunk.begin(), chunk.begin() + got);
    }
    if (body->empty()) {
        return nullptr;
    }
    return body;
}

// Sends exactly one answer, whether the download worked or not; a failure travels as null.
void album_art_job(std::string picture_url, std::string cover_host_suffix,
                   Sender<CoverResult> reply) {
    // A reader that went away meanwhile simply never looks at the answer.
    reply.send(fetch_album_art(picture_url, cover_host_suffix));
}

std::optional<IpcMapping> send_netease_ipc(std::uint32_t process_id, std::string_view command_url) {
    // The low 32 bits of the tick repeat after about 49.7 days. That is harmless, as a name still
    // in use is skipped when the mapping is created.
    return send_netease_ipc(process_id, command_url, static_cast<std::uint32_t>(GetTickCount64()),
                            system_clock().now());
}

std::optional<IpcMapping> send_netease_ipc(std::uint32_t process_id, std::string_view command_url,
                                           std::uint32_t tick, Instant now) {
    const std::wstring pid_text = std::to_wstring(process_id);
    // HWND_MESSAGE limits the search to message-only windows, which ordinary enumeration does not
    // find. The window title must be the process id in decimal.
    const HWND window =
        FindWindowExW(HWND_MESSAGE, nullptr, L"orpheus_ipc_window", pid_text.c_str());
    if (window == nullptr) {
        return std::nullopt;
    }
    DWORD owner = 0;
    // Any process can create a window with this class and title, so the owner reported by the
    // system decides.
    if (GetWindowThreadProcessId(window, &owner) == 0 || owner != process_id) {
        return std::nullopt;
    }
    // Built before any mapping exists; its size limit is what keeps the memcpy below inside the
    // view.
    const auto payload = netease_ipc_payload(command_url);
    if (!payload) {
        return std::nullopt;
    }
    UniqueKernelHandle mapping;
    std::uint32_t used_tick = 0;
    for (const std::uint32_t candidate : netease_mapping_ticks(tick)) {
        const std::wstring name = utf8_to_wide(netease_mapping_name(process_id, candidate));
        // CreateFileMappingW also succeeds for a name that already exists and tells so only
        // through the last error. Clearing it first keeps an old value from being mistaken for
        // that.
        SetLastError(ERROR_SUCCESS);
        UniqueKernelHandle created(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                                      0, kIpcMappingBytes, name.c_str()));
        if (!created) {
            return std::nullopt;
        }
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            continue;  // someone else's message under this name: never write into it
        }
        mapping = std::move(created);
        used_tick = candidate;
        break;
    }
    if (!mapping) {
        return std::nullopt;
    }
    void* view = MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, kIpcMappingBytes);
    if (view == nullptr) {
        return std::nullopt;
    }
    std::memcpy(view, payload->data(), payload->size());
    // The view can go before the message is posted, because the open mapping handle keeps the
    // contents. The write itself must come first, or the client could read an unfinished command.
    UnmapViewOfFile(view);
    // Process id and tick are the two numbers in the mapping's name. Posting returns without
    // waiting for the client, so success here does not mean the command was read.
    if (!PostMessageW(window, kIpcMessage, static_cast<WPARAM>(process_id),
                      static_cast<LPARAM>(used_tick))) {
        return std::nullopt;
    }
    IpcMapping sent;
    // Ownership passes to the shared pointer, and the mapping closes with its last copy. Nothing
    // here enforces the deadline; the holder has to keep the pointer until then.
    sent.mapping = std::shared_ptr<void>(mapping.release(), [](void* h) { CloseHandle(h); });
    sent.deadline = now + kIpcMappingLife;
    return sent;
}

std::unique_ptr<MusicClient> make_netease_client(NetEaseConfig config) {
    return std::make_unique<WinNetEaseClient>(std::move(config));
}

}  // namespace vellora::media_control
