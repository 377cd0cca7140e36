#include "shell/tray_discovery_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::shell {
namespace {

constexpr wchar_t kSettingsKey[] = L"Control Panel\\NotifyIconSettings";

// Subkeys of the notification-area settings written for one test and deleted after it, with
// LOCALAPPDATA pointing at the test's folder meanwhile.
class NotifySettingsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, root_.put(), nullptr),
                  ERROR_SUCCESS);
        saved_local_ = read_env(L"LOCALAPPDATA");
        SetEnvironmentVariableW(L"LOCALAPPDATA", dir_.path().wstring().c_str());
        dir_.write("app.exe", "MZ");
        dir_.write("other.exe", "MZ");
    }
    void TearDown() override {
        for (const std::wstring& name : written_) {
            RegDeleteTreeW(root_.get(), name.c_str());
        }
        SetEnvironmentVariableW(L"LOCALAPPDATA", saved_local_ ? saved_local_->c_str() : nullptr);
    }

    static std::optional<std::wstring> read_env(const wchar_t* name) {
        wchar_t buffer[1024];
        const DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
        if (n == 0 || n >= 1024) {
            return std::nullopt;
        }
        return std::wstring(buffer, n);
    }

    // A subkey with string values; an empty name list writes no value.
    HKEY subkey(const std::wstring& name) {
        const std::wstring full = L"VelloraTest " + name;
        written_.push_back(full);
        UniqueRegistryKey key;
        EXPECT_EQ(RegCreateKeyExW(root_.get(), full.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.put(), nullptr),
                  ERROR_SUCCESS);
        keys_.push_back(std::move(key));
        return keys_.back().get();
    }
    static void set(HKEY key, const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    std::string in_dir(std::string_view name) const { return utf8_from_path(dir_ / name); }

    // Our entries among whatever the prefix has registered.
    std::vector<NotifyIconEntry> our_entries() const {
        std::vector<NotifyIconEntry> ours;
        const std::string base = utf8_from_path(dir_.path());
        for (NotifyIconEntry& e : read_notify_icon_settings()) {
            if (e.executable_path.starts_with(base)) {
                ours.push_back(std::move(e));
            }
        }
        return ours;
    }

    vellora::testing::TempDir dir_;
    UniqueRegistryKey root_;
    std::vector<UniqueRegistryKey> keys_;
    std::vector<std::wstring> written_;
    std::optional<std::wstring> saved_local_;
};

TEST_F(NotifySettingsFixture, ReadRegString) {
    HKEY key = subkey(L"values");
    set(key, L"Padded", L" \t Chat App\u3000 ");
    set(key, L"Blank", L"   ");
    set(key, L"Fits", std::wstring(511, L'x'));
    set(key, L"TooLong", std::wstring(512, L'x'));
    set(key, L"Expand", L"%SystemRoot%\\x.exe", REG_EXPAND_SZ);
    const DWORD number = 7;
    ASSERT_EQ(RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof(number)),
              ERROR_SUCCESS);
    // Data without a terminating NUL is still read up to its end.
    const wchar_t raw[] = {L'a', L'b'};
    ASSERT_EQ(RegSetValueExW(key, L"Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw),
                             sizeof(raw)),
              ERROR_SUCCESS);
    const BYTE odd = 'a';
    ASSERT_EQ(RegSetValueExW(key, L"OneByte", 0, REG_SZ, &odd, 1), ERROR_SUCCESS);

    struct Case {
        const wchar_t* name;
        std::optional<std::string> text;
    } cases[] = {
        {L"Padded", "Chat App"},    {L"Blank", std::nullopt},   {L"Fits", std::string(511, 'x')},
        {L"TooLong", std::nullopt}, {L"Expand", std::nullopt},  {L"Number", std::nullopt},
        {L"Unterminated", "ab"},    {L"OneByte", std::nullopt}, {L"Missing", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_reg_string(key, c.name), c.text) << wide_to_utf8(c.name);
    }
}

TEST_F(NotifySettingsFixture, ReadNotifyIconSettings) {
    // Known-folder path, resolved through LOCALAPPDATA, tooltip trimmed.
    HKEY a = subkey(L"a known folder");
    set(a, L"ExecutablePath", L"{f1b32785-6fba-4fcf-9d55-7b8e7f157091}\\app.exe");
    set(a, L"InitialTooltip", L"  Chat App  ");
    // A file that does not exist.
    HKEY b = subkey(L"b missing file");
    set(b, L"ExecutablePath", utf8_to_wide(in_dir("gone.exe")));
    set(b, L"InitialTooltip", L"Gone");
    // A tooltip but no path.
    HKEY c = subkey(L"c no path");
    set(c, L"InitialTooltip", L"Orphan");
    // A path too long for the value buffer (trimmed, it would name an existing file).
    HKEY d = subkey(L"d too long");
    set(d, L"ExecutablePath", utf8_to_wide(in_dir("app.exe")) + std::wstring(520, L' '));
    // A path of the expandable type.
    HKEY e = subkey(L"e expandable");
    set(e, L"ExecutablePath", utf8_to_wide(in_dir("app.exe")), REG_EXPAND_SZ);
    // A plain path with a tooltip too long to read: the entry stays, without a tooltip.
    HKEY f = subkey(L"f long tooltip");
    set(f, L"ExecutablePath", utf8_to_wide(in_dir("other.exe")));
    set(f, L"InitialTooltip", std::wstring(600, L'y'));

    auto entries = our_entries();
    std::sort(entries.begin(), entries.end(),
              [](const auto& x, const auto& y) { return x.executable_path < y.executable_path; });
    EXPECT_EQ(entries, (std::vector<NotifyIconEntry>{{"Chat App", in_dir("app.exe")},
                                                     {"", in_dir("other.exe")}}));

    // The catalogue knows every registered program; without UI Automation none is present.
    const TrayCatalogEntries catalog = list_tray_catalog_entries();
    EXPECT_TRUE(catalog.registered.contains(*normalize_exe_path(in_dir("app.exe"))));
    EXPECT_TRUE(catalog.registered.contains(*normalize_exe_path(in_dir("other.exe"))));
    EXPECT_FALSE(catalog.registered.contains(*normalize_exe_path(in_dir("gone.exe"))));
}

TEST(TrayDiscoveryWin, WithoutUiAutomationNothingIsListed) {
    // Wine cannot make the automation object: absent, not an empty list.
    EXPECT_EQ(TrayAutomation().get(), nullptr);
    EXPECT_EQ(list_tray_items({}, DockIdentitySets{}), std::nullopt);
    EXPECT_TRUE(list_tray_icon_names(nullptr, false).empty());
    EXPECT_TRUE(list_tray_catalog_entries().present.empty());
}

}  // namespace
}  // namespace vellora::shell
