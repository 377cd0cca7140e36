#include "shell_actions/shell_actions_win.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/utf.hpp"

namespace vellora::shell_actions {
namespace {

std::optional<std::wstring> clipboard_text() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = std::wstring(p);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

TEST(ShellActionsOnWine, CopyPathRoundTrip) {
    const std::string path = "C:\\文档\\报告 2024.docx";
    ASSERT_TRUE(copy_text_to_clipboard(nullptr, path).ok());
    EXPECT_EQ(clipboard_text(), utf8_to_wide(path));

    ASSERT_TRUE(copy_text_to_clipboard(nullptr, "").ok());
    EXPECT_EQ(clipboard_text(), std::wstring());
}

TEST(ShellActionsOnWine, SendKeysInsertsEveryEvent) {
    // F24 has no binding anywhere, so the events change nothing on the desktop.
    const std::uint16_t keys[] = {0x87};
    EXPECT_TRUE(send_keys(keys));
}

}  // namespace
}  // namespace vellora::shell_actions
