/*
 * Runs the catalog code against the machine's own shell, registry and processes and checks what it
 * returns. The tests describe apps as `App` pins, then build a catalog, filter entries by what is
 * running, judge one pin's target or read a job's reply from its channel. A catalog reflects the
 * state of the machine when it is built, so the registry key, desktop link and probe process have
 * to exist before `build_app_catalog` is called. The jobs are called directly on the test's
 * thread, so their replies are already waiting when `try_recv` looks.
 */
#include "shell/pin_catalog/catalog_win.hpp"

#include <gtest/gtest.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>

#include "base/com_win.hpp"
#include "base/utf.hpp"
#include "platform/win/shell_property_keys_win.hpp"
#include "shell/app_window_fixture_win.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

class CatalogOnWine : public ::testing::Test {
  protected:
    // A fixture member outlives the locals of the test body, so COM is still initialised when a
    // `ComPtr` there releases its object.
    CoInitScope com{COINIT_MULTITHREADED};
};

App pin(std::string id, std::string launch, std::optional<std::string> image = {}) {
    App a;
    a.Id = std::move(id);
    a.Name = a.Id;
    a.LaunchItem = std::move(launch);
    a.ImagePath = std::move(image);
    return a;
}

// Asks Windows for the directory instead of assuming a drive, because the tests need the path of a
// program that exists.
std::string system_program(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return wide_to_utf8(std::wstring(folder) + L"\\" + name);
}

// A registered notification-area program and a desktop shortcut to it, removed afterwards.
class TrayShortcut {
  public:
    // A step that fails is skipped without a report, so the test has to check that `link()` exists
    // before it relies on the shortcut.
    TrayShortcut(const std::wstring& exe, const std::wstring& link_name) {
        const std::wstring key = L"Control Panel\\NotifyIconSettings\\VelloraCatalogTest";
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key_, nullptr) == ERROR_SUCCESS) {
            // The registry counts bytes and the text must include its terminating null: a path of
            // 20 characters is stored as 21 * 2 = 42 bytes.
            RegSetValueExW(key_, L"ExecutablePath", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(exe.c_str()),
                           static_cast<DWORD>((exe.size() + 1) * sizeof(wchar_t)));
        }
        UniqueCoTaskString desktop;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, desktop.put()))) {
            link_ = std::filesystem::path(desktop.get()) / link_name;
            ComPtr<IShellLinkW> link;
            if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, link.put_void()))) {
                link->SetPath(exe.c_str());
                // `SetPath` changes only the link object in memory; the .lnk file appears on disk
                // when `IPersistFile` saves it.
                if (auto file = link.query<IPersistFile>(IID_IPersistFile)) {
                    file.value()->Save(link_.wstring().c_str(), TRUE);
                }
            }
        }
    }
    ~TrayShortcut() {
        if (key_) {
            RegCloseKey(key_);
            RegDeleteTreeW(HKEY_CURRENT_USER,
                           L"Control Panel\\NotifyIconSettings\\VelloraCatalogTest");
        }
        // The overload with an error code keeps the destructor from throwing when the link was
        // never written or is already gone.
        std::error_code ec;
        std::filesystem::remove(link_, ec);
    }
    const std::filesystem::path& link() const { return link_; }

  private:
    HKEY key_ = nullptr;
    std::filesystem::path link_;
};

TEST_F(CatalogOnWine, BuildsWithoutAnApplicationsFolderAndMarksSystemPins) {
    const std::vector<App> pins = {
        pin("Microsoft.WindowsCalculator_8wekyb3d8bbwe!App",
            "shell:AppsFolder\\Microsoft.WindowsCalculator_8wekyb3d8bbwe!App")};
    const AppCatalog catalog = build_app_catalog(pins);
    // The pin's id has capitals but the set holds it in lower case, so a look-up has to fold the
    // id first.
    EXPECT_TRUE(catalog.system_ids.contains("microsoft.windowscalculator_8wekyb3d8bbwe!app"));
    for (const App& a : catalog.apps) {
        EXPECT_FALSE(a.Id.empty());
        EXPECT_FALSE(a.Name.empty());
    }
}

TEST_F(CatalogOnWine, DesktopShortcutOfANotificationAreaProgram) {
    testing::AppWindowFixture probe(L"Catalog probe", true);
    ASSERT_TRUE(probe.started());
    const std::wstring exe = probe.exe();
    // One path serves as both the registered program and the link's target, so the two describe
    // the same executable.
    TrayShortcut shortcut(exe, L"Vellora Catalog Probe.lnk");
    ASSERT_TRUE(std::filesystem::exists(shortcut.link()));

    // Whether this shell reads a shortcut's target as a property decides what can be found.
    ComPtr<IShellItem2> item;
    // Stays empty both when the shell item cannot be made and when it has no such property; either
    // way the branch for a missing target is taken.
    std::optional<std::string> target;
    if (SUCCEEDED(SHCreateItemFromParsingName(shortcut.link().wstring().c_str(), nullptr,
                                              IID_IShellItem2, item.put_void()))) {
        target = pwstr_to_string(item.get(), platform::shell_keys::kLinkTargetParsingPath);
    }
    const AppCatalog catalog = build_app_catalog({});
    const auto found = std::find_if(catalog.apps.begin(), catalog.apps.end(), [&](const App& a) {
        return a.Name == "Vellora Catalog Probe";
    });
    // Without a target the shortcut must be left out of the catalog. That is checked before the
    // skip, which returns from the test, so the lines after this block run only with a target.
    if (!target) {
        EXPECT_EQ(found, catalog.apps.end());
        GTEST_SKIP() << "the shell here gives no link target property";
    }
    ASSERT_NE(found, catalog.apps.end());
    EXPECT_TRUE(found->Background);
    // Compared with the property as the shell gives it, not with `exe`, so a different spelling of
    // the same path does not matter. The launch item is the .lnk file itself, not its target.
    EXPECT_EQ(found->ImagePath, target);
    EXPECT_EQ(found->LaunchItem, wide_to_utf8(shortcut.link().wstring()));
}

TEST_F(CatalogOnWine, RunningAppsAreTheWindowlessOnes) {
    testing::AppWindowFixture hidden(L"Background probe", true);
    ASSERT_TRUE(hidden.started());
    const std::string exe = wide_to_utf8(hidden.exe());
    const std::vector<App> entries = {
        pin("probe", "shell:AppsFolder\\probe", exe),
        pin("notepad", system_program(L"notepad.exe"), system_program(L"notepad.exe"))};
    const auto running = catalog_running_apps(entries);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].Id, "probe");
    // Ended before the next probe starts, so that no windowless process of this test is left when
    // the entries are checked again.
    hidden.end();

    testing::AppWindowFixture visible(L"Foreground probe");
    ASSERT_TRUE(visible.started());
    EXPECT_TRUE(catalog_running_apps(entries).empty());
}

TEST_F(CatalogOnWine, PinTargets) {
    const std::string notepad = system_program(L"notepad.exe");
    EXPECT_TRUE(parse_apps_folder_item(pin("a", notepad)));
    EXPECT_FALSE(parse_apps_folder_item(pin("b", "C:\\vellora\\no\\such\\program.exe")));
    // The image path is missing too, yet the pin is kept: a launch item of this form is not judged
    // by its image.
    EXPECT_TRUE(parse_apps_folder_item(pin("c", "vellora:tray:x", "C:\\gone.exe")));
    // A look-up that fails for another reason than absence keeps the pin.
    EXPECT_TRUE(parse_apps_folder_item(pin("e", "C:\\Apps\\tool?.exe")));
    // Only a drive that does not exist makes the look-up fail differently from a missing file.
    // Where Q: is present, the path would be an ordinary absence, so the check is left out.
    if (GetFileAttributesW(L"Q:\\") == INVALID_FILE_ATTRIBUTES) {
        EXPECT_TRUE(parse_apps_folder_item(pin("d", "Q:\\Apps\\tool.exe")));
    }
}

TEST_F(CatalogOnWine, JobsReplyOnce) {
    auto [catalog_tx, catalog_rx] = make_channel<AppCatalog>(1);
    catalog_job({}, std::move(catalog_tx));
    AppCatalog catalog;
    EXPECT_EQ(catalog_rx.try_recv(catalog), RecvStatus::Value);

    auto [running_tx, running_rx] = make_channel<RunningCatalogReply>(1);
    catalog_with_running_job(7, std::move(running_tx));
    RunningCatalogReply running;
    ASSERT_EQ(running_rx.try_recv(running), RecvStatus::Value);
    // The tag passed in comes back unchanged, which lets a receiver match the reply to its
    // request.
    EXPECT_EQ(running.tag, 7);

    auto [pins_tx, pins_rx] = make_channel<std::vector<std::string>>(1);
    resolve_pins_job({pin("here", system_program(L"notepad.exe")),
                      pin("gone", "C:\\vellora\\no\\such\\program.exe")},
                     std::move(pins_tx));
    std::vector<std::string> gone;
    ASSERT_EQ(pins_rx.try_recv(gone), RecvStatus::Value);
    // The reply lists the ids of pins whose target is missing, not of those that resolved, so
    // "here" does not appear.
    EXPECT_EQ(gone, std::vector<std::string>{"gone"});
}

}  // namespace
}  // namespace vellora::shell
