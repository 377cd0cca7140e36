/*
 * Tests autostart against the real Run value of the current user. Because set_autostart accepts
 * only a process named vellora.exe, the writing case copies the probe program under that name and
 * runs it, while the other cases call the functions in this process and expect refusal, removal or
 * a plain reading. The raw helpers bypass the code under test, so they can plant values and check
 * the stored bytes independently.
 */
#include <windows.h>

#include "app_runtime/autostart_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <string>

#include "app_runtime/probe_process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::app_runtime {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValue[] = L"VelloraDock";

// Keeps the type with the data, so that a value that is not text can be put back as it was.
struct RawValue {
    DWORD type = 0;
    std::wstring bytes;  // raw data, as wide units
};

std::optional<RawValue> read_raw() {
    DWORD type = 0;
    DWORD size = 0;
    // The first call asks only for type and size. RRF_NOEXPAND keeps environment variables in a
    // REG_EXPAND_SZ value unexpanded, so the restored text equals the original.
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kValue, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    RawValue v;
    v.type = type;
    // Bytes are rounded up to whole wide units: 4 bytes need 2 units, 5 bytes need 3.
    v.bytes.resize((size + 1) / 2);
    RegGetValueW(HKEY_CURRENT_USER, kRunKey, kValue, RRF_RT_ANY | RRF_NOEXPAND, &type,
                 v.bytes.data(), &size);
    return v;
}

// A failed ASSERT leaves only this helper, not the test that called it; the failure is still
// recorded.
void write_raw(DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, kValue, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void write_text(const std::wstring& text) {
    // The size is in bytes and counts the NUL, so an empty text stores 2 bytes and "x" stores 4.
    write_raw(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void delete_raw() {
    // A missing value is no concern here, so the result is ignored.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kValue);
}

std::wstring lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towlower(c); });
    return s;
}

// The Run value belongs to the Wine prefix every test shares: whatever was there is put back.
class AutostartTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = read_raw(); }
    void TearDown() override {
        // Undone first, in case a test stopped early while HKCU was redirected; otherwise the
        // restore below would go to the wrong key.
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        // Needed even without a saved value, so that a value written by the test does not stay
        // behind.
        delete_raw();
        if (saved_) {
            write_raw(saved_->type, saved_->bytes.data(),
                      static_cast<DWORD>(saved_->bytes.size() * sizeof(wchar_t)));
        }
    }
    std::optional<RawValue> saved_;
};

TEST_F(AutostartTest, VelloraExeWritesItsQuotedPathAndRemovesIt) {
    delete_raw();
    testing::TempDir dir;
    // The copy's file name is what makes set_autostart accept the process.
    const auto copy = dir.path() / L"vellora.exe";
    std::filesystem::copy_file(testing::instance_probe_path(), copy);
    const auto result = dir.path() / L"result.json";

    {
        testing::ProbeProcess on(copy, {L"--result", result.wstring(), L"--set-autostart", L"on"});
        // Waiting for the exit ensures that the result file and the registry value are complete
        // before they are read.
        EXPECT_EQ(on.wait(), 0u);
    }
    EXPECT_EQ(testing::read_text(result), R"({"ok":true})");
    EXPECT_TRUE(autostart_enabled());
    const auto written = read_raw();
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->type, static_cast<DWORD>(REG_SZ));
    // The stored data ends with its NUL; the path is the one the process was started from.
    const std::wstring text(written->bytes.c_str());
    EXPECT_EQ(written->bytes.size(), text.size() + 1);
    // Case is levelled because the path Windows reports for a process may differ in case from the
    // one used to start it.
    EXPECT_EQ(lower(text), lower(L"\"" + copy.wstring() + L"\" --background"));

    {
        testing::ProbeProcess off(copy,
                                  {L"--result", result.wstring(), L"--set-autostart", L"off"});
        EXPECT_EQ(off.wait(), 0u);
    }
    EXPECT_FALSE(autostart_enabled());
    EXPECT_FALSE(read_raw().has_value());
}

TEST_F(AutostartTest, OtherExecutablesNeverTouchTheValue) {
    write_text(L"\"C:\\Somewhere\\vellora.exe\" --background");
    // This test program is not vellora.exe.
    EXPECT_FALSE(set_autostart(true));
    const auto kept = read_raw();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(std::wstring(kept->bytes.c_str()), L"\"C:\\Somewhere\\vellora.exe\" --background");

    delete_raw();
    EXPECT_FALSE(set_autostart(true));
    EXPECT_FALSE(read_raw().has_value());
}

TEST_F(AutostartTest, EnabledOnlyForATextWithACharacter) {
    write_text(L"x");
    EXPECT_TRUE(autostart_enabled());
    // Only the terminator is stored, which must count as disabled although the value exists.
    write_text(L"");
    EXPECT_FALSE(autostart_enabled());
    const DWORD number = 1;
    // A number has 4 bytes, as many as the text "x", so the type has to decide here, not the size.
    write_raw(REG_DWORD, &number, sizeof(number));
    EXPECT_FALSE(autostart_enabled());
    delete_raw();
    EXPECT_FALSE(autostart_enabled());
}

TEST_F(AutostartTest, DisablingWhatIsMissingSucceeds) {
    write_text(L"\"C:\\Somewhere\\vellora.exe\" --background");
    EXPECT_TRUE(set_autostart(false));
    EXPECT_FALSE(read_raw().has_value());
    EXPECT_TRUE(set_autostart(false));  // the value is gone already

    // A user hive without a Run key at all: this process's HKCU is pointed at an empty key.
    HKEY empty = nullptr;
    // Volatile, so the key is held in memory and not written to disk.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\VelloraTests\\EmptyHive", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &empty, nullptr),
              ERROR_SUCCESS);
    // From here every HKCU access in this process lands in the empty key, until the override is
    // lifted.
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, empty), ERROR_SUCCESS);
    EXPECT_TRUE(set_autostart(false));
    EXPECT_FALSE(autostart_enabled());
    HKEY probe = nullptr;
    // The open must fail, which shows that disabling did not create the Run key on the way.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &probe), ERROR_SUCCESS);
    // Lifted before the cleanup, because the tree to delete lies in the real hive and would not be
    // found through the override.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(empty);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelloraTests");
}

}  // namespace
}  // namespace vellora::app_runtime
