/*
 * Runs the Windows side of the NetEase code against real objects of the test process itself: a
 * message-only window, named file mappings, loaded modules and temporary files. The IPC tests send
 * to this process, then take the posted message off the thread's queue and read the text back from
 * the mapping named by that message's tick. They keep the result of a send in scope while reading,
 * because a named mapping vanishes with its last handle. The other tests hash files, list modules
 * and read memory, so no music client has to be installed.
 */
#include <windows.h>

#include "media_control/netease_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/crypto.hpp"
#include "base/module_path_win.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "media_control/netease_rules.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::media_control {
namespace {

using namespace std::chrono_literals;

// A stand-in for the client's IPC window, named after this process as the client names its own.
class IpcWindow {
  public:
    // HWND_MESSAGE makes a message-only window: it is not shown and EnumWindows does not list it,
    // so a sender has to look for it by class and title. The title is the process id in decimal.
    IpcWindow() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"orpheus_ipc_window";
        RegisterClassExW(&wc);
        const std::wstring name = std::to_wstring(GetCurrentProcessId());
        hwnd_ = CreateWindowExW(0, L"orpheus_ipc_window", name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    // The window has to go first, as a class cannot be unregistered while a window of it exists.
    ~IpcWindow() {
        DestroyWindow(hwnd_);
        UnregisterClassW(L"orpheus_ipc_window", GetModuleHandleW(nullptr));
    }
    HWND hwnd() const { return hwnd_; }

    // Takes one message without waiting. PeekMessageW sees only windows of the calling thread, so
    // this must run on the thread that built the object. An empty result means nothing was posted.
    std::optional<MSG> take_message() const {
        MSG msg{};
        if (!PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) {
            return std::nullopt;
        }
        return msg;
    }

  private:
    HWND hwnd_ = nullptr;
};

// Opens the mapping again by name, as a receiver would, and copies length bytes, zero bytes
// included; length must not exceed the mapped view. Failures come back as marker texts, so a
// comparison fails with a readable reason.
std::string mapping_text(std::uint32_t pid, std::uint32_t tick, std::size_t length) {
    const std::wstring name = utf8_to_wide(netease_mapping_name(pid, tick));
    const UniqueKernelHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
    if (!mapping) {
        return "<no mapping>";
    }
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) {
        return "<no view>";
    }
    std::string text(static_cast<const char*>(view), length);
    UnmapViewOfFile(view);
    return text;
}

const std::uint32_t kSelf = GetCurrentProcessId();

TEST(NetEaseIpc, WritesTheMessageIntoTheMappingAndPostsItsName) {
    IpcWindow window;
    ASSERT_NE(window.hwnd(), nullptr);
    const std::string url = netease_command_url("next");
    const Instant now = Instant{} + 5s;
    const auto sent = send_netease_ipc(kSelf, url, 777, now);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->deadline, now + 1100ms);
    const auto msg = window.take_message();
    ASSERT_TRUE(msg.has_value());
    EXPECT_EQ(msg->message, 0x8001u);
    EXPECT_EQ(msg->wParam, kSelf);
    EXPECT_EQ(msg->lParam, 777);
    const std::string json = netease_ipc_message(url);
    // Reads one byte more than the JSON to check the terminating zero too. The mapping still
    // exists because sent is in scope.
    EXPECT_EQ(mapping_text(kSelf, 777, json.size() + 1), json + std::string(1, '\0'));
    EXPECT_FALSE(window.take_message().has_value());
}

TEST(NetEaseIpc, TheJsonMustBeShorterThanTheMapping) {
    IpcWindow window;
    // The JSON around an empty URL gives the fixed part of the size. Each 'u' adds one byte, so
    // the text comes to 65,535 bytes and the terminating zero is byte 65,536.
    const std::size_t overhead = netease_ipc_message("").size();
    const std::string fits(65'535 - overhead, 'u');
    const auto sent = send_netease_ipc(kSelf, fits, 900, Instant{});
    ASSERT_TRUE(sent.has_value());
    ASSERT_TRUE(window.take_message().has_value());
    const std::string text = mapping_text(kSelf, 900, 65'536);
    EXPECT_EQ(text.substr(0, 65'535), netease_ipc_message(fits));
    EXPECT_EQ(text.back(), '\0');

    // One more character makes 65,536 bytes of JSON and leaves no room for the zero, so the send
    // is refused and no message is posted.
    EXPECT_FALSE(send_netease_ipc(kSelf, fits + "u", 950, Instant{}).has_value());
    EXPECT_FALSE(window.take_message().has_value());
}

TEST(NetEaseIpc, TakenNamesMoveToTheNextTickAndFourTakenFail) {
    IpcWindow window;
    const std::uint32_t start = 0xFFFF'FFFEu;
    const auto ticks = netease_mapping_ticks(start);
    struct Case {
        std::size_t taken;
        std::optional<std::uint32_t> used;
    };
    for (const Case c : {Case{1, ticks[1]}, Case{3, ticks[3]}, Case{4, std::nullopt}}) {
        SCOPED_TRACE(c.taken);
        std::vector<UniqueKernelHandle> taken;
        for (std::size_t i = 0; i < c.taken; ++i) {
            const std::wstring name = utf8_to_wide(netease_mapping_name(kSelf, ticks[i]));
            // An open mapping makes its name taken. With ticks[0] to ticks[2] taken the send has
            // to use ticks[3]; with all four taken it has no name left and posts nothing.
            taken.emplace_back(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                  4096, name.c_str()));
            ASSERT_TRUE(taken.back());
        }
        const auto sent = send_netease_ipc(kSelf, netease_command_url("pause"), start, Instant{});
        EXPECT_EQ(sent.has_value(), c.used.has_value());
        const auto msg = window.take_message();
        ASSERT_EQ(msg.has_value(), c.used.has_value());
        if (msg) {
            // LPARAM is signed and as wide as a pointer; the cast compares just the tick's 32
            // bits.
            EXPECT_EQ(static_cast<std::uint32_t>(msg->lParam), *c.used);
        }
    }
}

TEST(NetEaseIpc, NeedsTheClientsWindow) {
    EXPECT_FALSE(send_netease_ipc(kSelf, netease_command_url("next")).has_value());
    IpcWindow window;
    // A window of this class named after another process is not that process's.
    EXPECT_FALSE(send_netease_ipc(kSelf + 4, netease_command_url("next")).has_value());
    EXPECT_FALSE(window.take_message().has_value());
}

TEST(NetEaseClientWin, AProcessWithoutTheClientLibraryGivesNoSamples) {
    NetEaseConfig config;
    config.builds.push_back({std::string(64, 'a'), 16, 4096, 8, true});
    auto client = make_netease_client(config);
    const auto own = own_executable_path();
    ASSERT_TRUE(own.has_value());
    const std::string exe = wide_to_utf8(*own);
    EXPECT_FALSE(client->read_position(kSelf, exe).valid);
    EXPECT_FALSE(client->read_track(kSelf, exe).has_value());
    EXPECT_FALSE(client->ipc_capable());
}

TEST(NetEasePortWin, ListsModulesHashesFilesAndReadsMemoryExactly) {
    const auto port = make_netease_port("music.126.net");
    const auto modules = port->modules(kSelf);
    ASSERT_TRUE(modules.has_value());
    const auto self = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    const bool found = std::any_of(modules->begin(), modules->end(),
                                   [&](const LoadedModule& m) { return m.base == self; });
    EXPECT_TRUE(found);

    testing::TempDir dir;
    std::string content(100'000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        // 7 is odd, so the pattern runs through all 256 byte values before repeating. Zeros and
        // line ends among them would expose a read that stops early or converts text.
        content[i] = static_cast<char>(i * 7);
    }
    dir.write("blob.bin", content);
    const std::string path = utf8_from_path(dir / "blob.bin");
    const auto digest = port->file_sha256(path);
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(*digest, *sha256(content));
    EXPECT_FALSE(port->file_sha256(path + ".missing").has_value());

    const auto stamp = port->file_stamp(path);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->size, content.size());
    EXPECT_NE(stamp->last_write, 0);
    EXPECT_FALSE(port->file_stamp(utf8_from_path(dir.path())).has_value());
    // The limit is inclusive: all 100,000 bytes fit a limit of 100,000, while 99,999 gives nothing
    // rather than a shortened text.
    EXPECT_EQ(port->read_file(path, content.size()), content);
    EXPECT_FALSE(port->read_file(path, content.size() - 1).has_value());

    const auto memory = port->open_process(kSelf);
    ASSERT_TRUE(memory);
    const std::uint64_t secret = 0x0123'4567'89AB'CDEFull;
    std::array<std::uint8_t, 8> out{};
    ASSERT_TRUE(memory->read(reinterpret_cast<std::uintptr_t>(&secret), out));
    EXPECT_EQ(std::memcmp(out.data(), &secret, 8), 0);
    // Windows keeps the lowest 64 KB of a process's address space unmapped, so a read at 0x1000
    // must report failure.
    EXPECT_FALSE(memory->read(0x1000, out));
}

TEST(NetEaseCoverWin, RefusedAddressesAreNeverFetched) {
    // The first host ends in the same letters as the allowed domain, but not after a dot. The
    // others have an allowed host with another port, a user name, another scheme or a control
    // character.
    for (const char* url : {"https://evilmusic.126.net/a.jpg", "https://p1.music.126.net:81/a.jpg",
                            "https://u@p1.music.126.net/a.jpg", "file://p1.music.126.net/a",
                            "https://p1.music.126.net/a\x01.jpg"}) {
        EXPECT_FALSE(fetch_album_art(url, "music.126.net")) << url;
    }
    auto [sender, receiver] = make_channel<CoverResult>(1);
    album_art_job("https://example.com/x.jpg", "music.126.net", std::move(sender));
    // Starts non-null, so the last check proves that an empty result arrived and replaced it.
    // try_recv does not wait, so the job must have answered before returning.
    CoverResult result = std::make_shared<const std::vector<std::uint8_t>>(1, 1);
    EXPECT_EQ(receiver.try_recv(result), RecvStatus::Value);
    EXPECT_FALSE(result);
}

}  // namespace
}  // namespace vellora::media_control

namespace vellora::media_control {
namespace {

// A library named like the client's, loaded from this program's folder: the client is then
// identified through the real module walk, hash and process handle.
TEST(NetEaseClientWin, AKnownLibraryBesideTheExecutableIsIdentified) {
    const auto own = own_executable_path();
    ASSERT_TRUE(own.has_value());
    const std::wstring folder = own->substr(0, own->find_last_of(L"\\/"));
    const std::wstring copy = folder + L"\\cloudmusic.dll";
    wchar_t system[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
    // The system's version.dll serves as a loadable library under the client's file name. FALSE
    // allows overwriting a copy left by a run that was cut short.
    ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\version.dll").c_str(), copy.c_str(), FALSE));
    HMODULE library = LoadLibraryW(copy.c_str());
    ASSERT_NE(library, nullptr);

    {
        // The port and the clients live in this block so that they are gone before the library is
        // unloaded and its file deleted.
        const auto port = make_netease_port("music.126.net");
        const auto digest = port->file_sha256(wide_to_utf8(copy));
        ASSERT_TRUE(digest.has_value());
        NetEaseConfig config;
        config.builds.push_back({sha256_hex(*digest), 16, 64, 8, true});
        auto client = make_netease_client(config);
        // The library's header holds no track, so the sample stays invalid, but the build was
        // recognised and opened.
        EXPECT_FALSE(client->read_position(kSelf, wide_to_utf8(*own)).valid);
        // ipc_capable takes no process, so it speaks of what the read before it identified.
        EXPECT_TRUE(client->ipc_capable());
        // The same library seen from another folder is not the client's.
        auto elsewhere = make_netease_client(config);
        EXPECT_FALSE(elsewhere->read_position(kSelf, "C:\\elsewhere\\cloudmusic.exe").valid);
        EXPECT_FALSE(elsewhere->ipc_capable());
    }
    // Windows refuses to delete a library file while it is loaded, so the unload comes first.
    FreeLibrary(library);
    DeleteFileW(copy.c_str());
}

}  // namespace
}  // namespace vellora::media_control
