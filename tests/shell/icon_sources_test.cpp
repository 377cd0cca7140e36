/*
 * Checks the decisions made before any icon is loaded: what kind of file a path names, whether it
 * is remote, which logo files a package may offer, whether bytes form a valid item id list, and in
 * which order an item's icon sources are tried. The inputs are strings, byte arrays and hand-built
 * DockItem values, so nothing on disk is needed. The source tests compare whole lists, because
 * both the order and the absence of extra steps matter.
 */
#include "shell/icon_sources.hpp"

#include <gtest/gtest.h>

namespace vellora::shell {
namespace {

using Kind = IconSource::Kind;

// The extension is compared without regard to letter case and must match entirely, so ".pngx" is
// not a PNG.
TEST(IconFiles, KindByThreeLetterExtension) {
    EXPECT_EQ(icon_file_kind("C:\\x\\App.LNK"), IconFileKind::Shortcut);
    EXPECT_EQ(icon_file_kind("C:\\x\\site.url"), IconFileKind::InternetShortcut);
    EXPECT_EQ(icon_file_kind("C:\\x\\logo.Png"), IconFileKind::Png);
    EXPECT_EQ(icon_file_kind("C:\\x\\logo.pngx"), IconFileKind::Other);
    EXPECT_EQ(icon_file_kind("C:\\x\\app.exe"), IconFileKind::Other);
    EXPECT_EQ(icon_file_kind("C:\\x\\.lnk"), IconFileKind::Other);  // a name, no extension
    EXPECT_EQ(icon_file_kind("shell:AppsFolder\\x"), IconFileKind::Other);

    // The signature takes the first eight bytes; the ninth shows that longer data is accepted.
    // Cutting the span to seven leaves the signature incomplete, which must fail without reading
    // further.
    const std::uint8_t png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0};
    EXPECT_TRUE(has_png_signature(png));
    EXPECT_FALSE(has_png_signature(std::span(png, 7)));
    const std::uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0};
    EXPECT_FALSE(has_png_signature(gif));
}

TEST(IconFiles, RemotePathsAreNeverOpened) {
    // Covers both slash directions, device prefixes that can lead to the network, a file address
    // with a host, and leading blanks that must not hide the two backslashes.
    const char* remote[] = {
        "\\\\server\\share\\icon.png",
        "//server/share/app.exe",
        "\\\\?\\UNC\\server\\share\\x.ico",
        "\\\\.\\pipe\\x",
        "\\\\?\\GLOBALROOT\\Device\\Mup\\server\\x.png",
        "file://server/share/x.png",
        "  \\\\server\\share\\x.png",
    };
    for (const char* p : remote) EXPECT_TRUE(is_remote_path(p)) << p;
    const char* local[] = {
        "C:\\Program Files\\App\\app.exe",
        "\\\\?\\C:\\x\\y.png",
        "file:///C:/x.png",
        "shell:AppsFolder\\Microsoft.WindowsCalculator_8wekyb3d8bbwe!App",
        "relative\\x.ico",
        "::{645FF040-5081-101B-9F08-00AA002F954E}",
    };
    for (const char* p : local) EXPECT_FALSE(is_remote_path(p)) << p;
}

TEST(PackageLogo, CandidatesInQualifierOrder) {
    const auto c = package_logo_candidates("c:\\program files\\windowsapps\\app_1.0_x64__abc",
                                           "Assets\\Square44x44Logo.png");
    // Five qualified names come before the plain file at index 5 and three after it, at 6 to 8.
    // The qualifier is put between the file's stem and its extension.
    ASSERT_EQ(c.size(), 9u);
    const std::string folder = "c:\\program files\\windowsapps\\app_1.0_x64__abc\\Assets\\";
    EXPECT_EQ(c[0], folder + "Square44x44Logo.targetsize-64_altform-unplated.png");
    EXPECT_EQ(c[4], folder + "Square44x44Logo.scale-200.png");
    EXPECT_EQ(c[5], folder + "Square44x44Logo.png");  // the unqualified file
    EXPECT_EQ(c[6], folder + "Square44x44Logo.scale-100.png");
    EXPECT_EQ(c[8], folder + "Square44x44Logo.scale-150.png");

    // A logo path must stay inside the package folder. Refused are parent and current-folder
    // steps, drive and rooted paths, an empty segment, an empty path, and "C:x.png", which is
    // relative to a drive's current folder.
    const char* refused[] = {"..\\outside.png",
                             "Assets\\..\\..\\x.png",
                             "C:\\abs.png",
                             "\\rooted.png",
                             ".\\Assets\\x.png",
                             "Assets\\\\x.png",
                             "",
                             "C:x.png"};
    for (const char* r : refused) {
        EXPECT_TRUE(package_logo_candidates("c:\\apps\\x", r).empty()) << r;
    }
    // A file directly in the package folder is fine; a subfolder is not required.
    EXPECT_EQ(package_logo_candidates("c:\\apps\\x", "logo.png").size(), 9u);
}

// Each entry opens with a two-byte little-endian size that counts itself, and a size of 0 ends the
// list. In the "two entries" row the walk goes from 0 to 4, then by 3 to 7, where the zero size
// sits in the last two of the 9 bytes. The terminator must end the data exactly.
TEST(ItemIdList, WalkBySizeFieldsToTheTerminator) {
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
    };
    const Row rows[] = {
        {"empty list", {0, 0}, true},
        {"two entries", {4, 0, 1, 2, 3, 0, 9, 0, 0}, true},
        {"trailing bytes after the terminator", {4, 0, 1, 2, 0, 0, 7}, false},
        {"no terminator", {4, 0, 1, 2}, false},
        {"entry runs past the end", {9, 0, 1, 2, 0, 0}, false},
        {"size of one", {1, 0, 0, 0}, false},
        {"a single byte", {0}, false},
        {"nothing", {}, false},
        {"large entry",
         [] {
             // An entry of 0x0102 = 258 bytes, stored low byte first. A walk that used only the
             // low byte would step by 2, land in the 0xAB filler and fail, so this row proves both
             // size bytes are read.
             std::vector<std::uint8_t> v(0x0102, 0xAB);
             v[0] = 0x02;
             v[1] = 0x01;
             v.push_back(0);
             v.push_back(0);
             return v;
         }(),
         true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(is_item_id_list(r.bytes), r.ok) << r.name;
    }
}

// Leaving out image gives no ImagePath, which differs from passing an empty string as the tray
// test does.
DockItem item(std::string id, std::string launch, std::optional<std::string> image = {}) {
    DockItem i;
    i.Id = std::move(id);
    i.LaunchItem = std::move(launch);
    i.ImagePath = std::move(image);
    return i;
}

WindowEntry window(std::optional<std::string> program, std::optional<std::string> image) {
    WindowEntry w;
    w.title = "w";
    w.program_path = std::move(program);
    w.process_image_path = std::move(image);
    return w;
}

TEST(ItemIconSources, OrderOfSources) {
    EXPECT_EQ(item_icon_sources(item("vellora:recycle-bin", "shell:RecycleBinFolder")),
              (std::vector<IconSource>{{Kind::RecycleBin, "", "", false}}));

    const std::string calc = "shell:AppsFolder\\Microsoft.WindowsCalculator_8wekyb3d8bbwe!App";
    DockItem packaged = item("Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", calc);
    // The first window has both paths and its program path wins over the process image; the second
    // has only the image; the third has neither and adds no path of its own. The launch target is
    // expected both before and after the window paths, and the window's own icon comes last.
    packaged.windows.push_back(window("C:\\p\\prog.exe", "C:\\p\\host.exe"));
    packaged.windows.push_back(window(std::nullopt, "C:\\p\\other.exe"));
    packaged.windows.push_back(window(std::nullopt, std::nullopt));
    EXPECT_EQ(item_icon_sources(packaged),
              (std::vector<IconSource>{{Kind::AppsFolderItem, calc, "", true},
                                       {Kind::ParsingName, calc, "", false},
                                       {Kind::ParsingName, "C:\\p\\prog.exe", "", false},
                                       {Kind::ParsingName, "C:\\p\\other.exe", "", false},
                                       {Kind::ParsingName, calc, "", false},
                                       {Kind::WindowIcon, "", "", false}}));

    // A desktop program in the Applications folder: no packaged parsing-name step.
    const std::string editor = "shell:AppsFolder\\{6D809377}\\Editor\\editor.exe";
    // The image path appears twice: as the second string of the apps-folder source and as a
    // parsing name of its own at the end. With no windows there is no WindowIcon step.
    EXPECT_EQ(
        item_icon_sources(item("editor", editor, "C:\\Editor\\editor.exe")),
        (std::vector<IconSource>{{Kind::AppsFolderItem, editor, "C:\\Editor\\editor.exe", false},
                                 {Kind::ParsingName, editor, "", false},
                                 {Kind::ParsingName, "C:\\Editor\\editor.exe", "", false}}));

    // Another letter case is no apps-folder item.
    EXPECT_EQ(item_icon_sources(item("x", "shell:appsfolder\\App!x")).front().kind,
              Kind::ParsingName);
}

// A tray item's launch string names nothing the shell could open, so neither it nor the empty
// image path may become a source.
TEST(ItemIconSources, TrayItemsFallBackToTheirWindow) {
    DockItem tray = item("vellora:tray:qq", "vellora:tray:qq", std::string());
    EXPECT_TRUE(item_icon_sources(tray).empty());  // no window: no icon
    tray.windows.push_back(window(std::nullopt, "C:\\QQ\\qq.exe"));
    EXPECT_EQ(item_icon_sources(tray),
              (std::vector<IconSource>{{Kind::WindowIcon, "", "", false}}));
    // A packaged id needs an underscore before the exclamation mark. The second id has its
    // underscore only after the mark, and the third has no mark.
    EXPECT_TRUE(is_packaged_app_id("Microsoft.Paint_8wekyb3d8bbwe!App"));
    EXPECT_FALSE(is_packaged_app_id("MicrosoftPaint!App_x"));
    EXPECT_FALSE(is_packaged_app_id("Microsoft_Paint"));
}

}  // namespace
}  // namespace vellora::shell
