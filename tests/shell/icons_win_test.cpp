/*
 * Loads real icons through the shell and GDI from files each test writes to a temporary folder,
 * from notepad.exe in the system folder, and from a live window. The helpers build a PNG, a
 * minimal .ico and shortcuts, which need COM, so the fixture sets it up first. Most cases pair a
 * source that works with one that is missing, damaged, oversized or remote, to show when a
 * fallback is used. The last test runs the reader job on its own thread and checks its replies
 * through channels.
 */
#include "shell/icons_win.hpp"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <thread>

#include "base/com_win.hpp"
#include "base/utf.hpp"
#include "fixtures/probe_logo_png.hpp"
#include "graphics/wic_image_win.hpp"
#include "shell/app_window_fixture_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::shell {
namespace {

using testing::TempDir;

std::string system_program(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return wide_to_utf8(std::wstring(folder) + L"\\" + name);
}

std::string utf8(const std::filesystem::path& p) {
    return wide_to_utf8(p.wstring());
}

std::string png_bytes() {
    return std::string(testing::kProbeLogoPng.begin(), testing::kProbeLogoPng.end());
}

// A 16 x 16 32-bit icon file.
std::string ico_bytes() {
    std::string b;
    // Icon files store numbers low byte first. u32 writes its lower half and then its upper half,
    // so 22 becomes 16 00 00 00 in hex.
    auto u16 = [&](std::uint16_t v) {
        b.push_back(char(v & 0xFF));
        b.push_back(char(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u16(0);
    u16(1);
    u16(1);  // ICONDIR
    b.push_back(16);
    b.push_back(16);
    b.push_back(0);
    b.push_back(0);
    u16(1);
    u16(32);
    // The image size: 40 header bytes, 16 * 16 * 4 = 1024 colour bytes and 16 * 4 = 64 mask bytes,
    // 1128 in all. It must agree with what is appended below.
    u32(40 + 16 * 16 * 4 + 16 * 4);
    // The image starts at byte 22, right after the 6-byte directory and its single 16-byte entry.
    u32(22);  // ICONDIRENTRY
    u32(40);
    u32(16);
    // Twice the real height, because the header counts the colour rows and the mask rows together.
    u32(32);
    u16(1);
    u16(32);
    u32(0);
    u32(0);  // BITMAPINFOHEADER
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    for (int i = 0; i < 16 * 16; ++i) {
        b.push_back(char(0x20));
        b.push_back(char(0x80));
        b.push_back(char(0xE0));
        // The fourth byte is alpha; 0xFF makes every pixel opaque.
        b.push_back(char(0xFF));
    }
    // One bit per pixel gives 2 bytes a row, padded to 4, for 16 rows. All zero means no pixel is
    // masked out.
    b.append(16 * 4, '\0');  // AND mask
    return b;
}

// Needs COM initialized on the calling thread. An empty icon_file leaves the shortcut without an
// icon location; false means the link object could not be created or saved.
bool write_shortcut(const std::filesystem::path& link, const std::string& target,
                    const std::string& icon_file, int icon_index) {
    ComPtr<IShellLinkW> shell_link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                shell_link.put_void()))) {
        return false;
    }
    shell_link->SetPath(utf8_to_wide(target).c_str());
    if (!icon_file.empty())
        shell_link->SetIconLocation(utf8_to_wide(icon_file).c_str(), icon_index);
    auto file = shell_link.query<IPersistFile>(IID_IPersistFile);
    return file && SUCCEEDED(file.value()->Save(link.wstring().c_str(), TRUE));
}

class IconsOnWine : public ::testing::Test {
  protected:
    // Declared before dir, so COM is ready before a test body runs and is released after the
    // temporary folder object is gone.
    CoInitScope com{COINIT_APARTMENTTHREADED};
    TempDir dir;
};

TEST_F(IconsOnWine, ProgramFilesGiveTheirIcons) {
    const std::string notepad = system_program(L"notepad.exe");
    EXPECT_TRUE(extract_icon(notepad, 0));
    EXPECT_TRUE(keep_readable_icon(load_icon_file(notepad, 0)));
    // An index far beyond the program's icons must give an empty handle, not some other icon.
    EXPECT_FALSE(extract_icon(notepad, 5000));
    EXPECT_FALSE(load_icon_file("notepad.exe", 0));     // not absolute
    EXPECT_FALSE(load_icon_file(utf8(dir.path()), 0));  // a folder
    EXPECT_TRUE(icon_from_parsing_name(notepad));
    EXPECT_FALSE(icon_from_parsing_name("   "));

    dir.write("app.ico", ico_bytes());
    UniqueIcon ico = load_icon_file(utf8(dir / "app.ico"), 0);
    ASSERT_TRUE(ico);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(ico.get(), &info));
    BITMAP bm{};
    // A monochrome icon has no colour bitmap, so the mask is measured in that case.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 64);  // loaded at 64 x 64
    // GetIconInfo hands out copies of both bitmaps that the caller must delete. The icon itself
    // stays owned by ico.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST_F(IconsOnWine, ShortcutsUseTheirIconLocation) {
    const std::string notepad = system_program(L"notepad.exe");
    ASSERT_TRUE(write_shortcut(dir / "Editor.lnk", notepad, notepad, 0));
    EXPECT_TRUE(file_icon(utf8(dir / "Editor.lnk"), "", std::nullopt));
    // An icon location naming a missing file falls back to the shell's icon of the shortcut.
    ASSERT_TRUE(write_shortcut(dir / "Gone.lnk", notepad, utf8(dir / "missing.ico"), 0));
    EXPECT_TRUE(file_icon(utf8(dir / "Gone.lnk"), "", std::nullopt));
}

// The second argument is a fallback path. Each bad file is given one that works, so an icon then
// shows that the fallback was used.
TEST_F(IconsOnWine, PngFilesSmallHugeAndDamaged) {
    const std::string notepad = system_program(L"notepad.exe");
    dir.write("logo.png", png_bytes());
    EXPECT_TRUE(file_icon(utf8(dir / "logo.png"), "", std::nullopt));

    // The same picture followed by 9 MiB: refused unread, so only a fallback can help.
    std::string huge = png_bytes();
    huge.append(9u * 1024 * 1024, '\0');
    dir.write("huge.png", huge);
    EXPECT_FALSE(file_icon(utf8(dir / "huge.png"), "", std::nullopt));
    EXPECT_TRUE(file_icon(utf8(dir / "huge.png"), notepad, std::nullopt));

    // The first 40 bytes keep the PNG signature and the header chunk, 8 + 25 = 33 bytes, so the
    // file looks like a PNG at first and fails only when its picture data is decoded.
    std::string damaged = png_bytes().substr(0, 40);
    damaged.append(200, '\x5A');
    dir.write("damaged.png", damaged);
    EXPECT_FALSE(file_icon(utf8(dir / "damaged.png"), "", std::nullopt));
    EXPECT_TRUE(file_icon(utf8(dir / "damaged.png"), notepad, std::nullopt));

    // Here the name says PNG but the content does not, so the signature check has to reject it.
    dir.write("fake.png", "GIF89a not a png at all");
    EXPECT_TRUE(file_icon(utf8(dir / "fake.png"), notepad, std::nullopt));
    EXPECT_FALSE(file_icon(utf8(dir / "empty.png"), "", std::nullopt));  // missing file
}

TEST_F(IconsOnWine, InternetShortcuts) {
    const std::string notepad = system_program(L"notepad.exe");
    dir.write("with.url", "[InternetShortcut]\r\nURL=https://example.com/\r\nIconFile=" + notepad +
                              "\r\nIconIndex=0\r\n");
    EXPECT_TRUE(file_icon(utf8(dir / "with.url"), "", std::nullopt));
    std::vector<wchar_t> buffer;
    // Compares a UTF-16 length with a UTF-8 byte count; they agree because the path to notepad.exe
    // is plain ASCII.
    EXPECT_EQ(read_url_icon_file((dir / "with.url").wstring(), buffer), notepad.size());

    dir.write("bare.url", "[InternetShortcut]\r\nURL=https://example.com/\r\n");
    // Neither the file nor the first fallback is tried: no icon.
    EXPECT_FALSE(file_icon(utf8(dir / "bare.url"), notepad, std::nullopt));
    // The third argument is a separate, last fallback, and it is the only one that a .url file
    // without IconFile reaches.
    EXPECT_TRUE(file_icon(utf8(dir / "bare.url"), "", std::string_view(notepad)));
}

// Every loading function is given a UNC path directly, since each can be called without going
// through file_icon.
TEST_F(IconsOnWine, RemoteSharesAreNotContacted) {
    EXPECT_FALSE(file_icon("\\\\vellora-no-such-host\\share\\logo.png", "", std::nullopt));
    EXPECT_FALSE(file_icon("\\\\vellora-no-such-host\\share\\app.lnk", "", std::nullopt));
    EXPECT_FALSE(icon_from_parsing_name("\\\\vellora-no-such-host\\share\\app.exe"));
    EXPECT_FALSE(load_icon_file("\\\\vellora-no-such-host\\share\\app.ico", 0));
    EXPECT_FALSE(extract_icon("\\\\vellora-no-such-host\\share\\app.exe", 0));
}

TEST_F(IconsOnWine, ItemIcons) {
    DockItem bin;
    bin.Id = "vellora:recycle-bin";
    bin.LaunchItem = "shell:RecycleBinFolder";
    // The stock recycle-bin icons are the only source, and Wine may lack them.
    auto stock_available = [](SHSTOCKICONID id) {
        SHSTOCKICONINFO stock{};
        stock.cbSize = sizeof(stock);
        const bool ok = SUCCEEDED(SHGetStockIconInfo(id, SHGSI_ICON, &stock)) && stock.hIcon;
        if (stock.hIcon) DestroyIcon(stock.hIcon);
        return ok;
    };
    // Both the empty and the full icon must exist, as the state of the bin on this machine is not
    // known.
    if (stock_available(SIID_RECYCLER) && stock_available(SIID_RECYCLERFULL)) {
        EXPECT_TRUE(item_icon(bin));
    }

    DockItem program;
    program.Id = "notepad";
    program.LaunchItem = system_program(L"notepad.exe");
    EXPECT_TRUE(item_icon(program));

    testing::AppWindowFixture app(L"Tray main");
    ASSERT_TRUE(app.started());
    DockItem tray;
    tray.Id = "vellora:tray:fixture";
    tray.LaunchItem = "vellora:tray:fixture";
    tray.ImagePath = std::string();
    // Without a window a tray item has no source at all. Adding the fixture's window below is the
    // only change before the second, successful try, so the icon must come from it.
    EXPECT_FALSE(item_icon(tray));
    WindowEntry w;
    w.title = "Tray main";
    // The handle must belong to a living window, so app has to stay in scope until the icon has
    // been read.
    w.window = reinterpret_cast<WindowHandle>(app.window());
    w.process_id = app.pid();
    tray.windows.push_back(w);
    EXPECT_TRUE(item_icon(tray));
}

TEST_F(IconsOnWine, IconReaderAnswersEveryRequestInOrder) {
    dir.write("logo.png", png_bytes());
    auto [request_tx, request_rx] = make_channel<IconReadRequest>(kIconReaderCapacity);
    auto [reply_tx, reply_rx] = make_channel<IconReadReply>(kIconReaderCapacity);
    // The thread takes over the request receiver and the reply sender. When it ends its sender
    // goes too, which is what later turns the empty reply channel into Disconnected.
    std::thread reader(icon_read_job, std::move(request_rx), std::move(reply_tx));
    request_tx.send({utf8(dir / "logo.png"), "", std::nullopt});
    // A file that does not exist still has to get a reply, or whoever asked would wait for it
    // without end.
    request_tx.send({utf8(dir / "missing.png"), "", std::nullopt});
    request_tx.reset();  // the settings window closes: the reader ends after the two replies
    // Joining before the reset would hang, since the reader waits for more requests while the
    // sender exists. Both replies stay in the channel until they are taken below.
    reader.join();
    IconReadReply first, second, none;
    ASSERT_EQ(reply_rx.try_recv(first), RecvStatus::Value);
    ASSERT_EQ(reply_rx.try_recv(second), RecvStatus::Value);
    EXPECT_EQ(reply_rx.try_recv(none), RecvStatus::Disconnected);
    // The key repeats the requested path, which lets a receiver match a reply to its request. The
    // failed one carries its key with an empty icon.
    EXPECT_EQ(first.key, utf8(dir / "logo.png"));
    EXPECT_TRUE(first.icon);
    EXPECT_EQ(second.key, utf8(dir / "missing.png"));
    EXPECT_FALSE(second.icon);
}

}  // namespace
}  // namespace vellora::shell
