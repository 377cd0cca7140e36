#include <windows.h>

#include "base/unique_handle_win.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vellora {
namespace {

// A handle value the process no longer holds is refused by every kernel call.
bool handle_open(HANDLE h) {
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != FALSE;
}

HANDLE new_event() {
    return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

TEST(UniqueHandle, KernelHandleIsClosedByEveryWayOfLettingGo) {
    HANDLE dropped = new_event();
    ASSERT_NE(dropped, nullptr);
    { UniqueKernelHandle owner(dropped); }
    EXPECT_FALSE(handle_open(dropped)) << "destruction";

    HANDLE first = new_event();
    HANDLE second = new_event();
    UniqueKernelHandle owner(first);
    owner.reset(second);
    EXPECT_FALSE(handle_open(first)) << "reset to another handle";
    EXPECT_TRUE(handle_open(second));
    owner.reset();
    EXPECT_FALSE(handle_open(second)) << "reset to nothing";
    EXPECT_FALSE(owner);

    HANDLE target = new_event();
    HANDLE source = new_event();
    UniqueKernelHandle assigned(target);
    UniqueKernelHandle moved(source);
    assigned = std::move(moved);
    EXPECT_FALSE(handle_open(target)) << "move assignment releases what it held";
    EXPECT_TRUE(handle_open(source));
    EXPECT_EQ(assigned.get(), source);
    EXPECT_FALSE(moved);  // NOLINT(bugprone-use-after-move): moved-from is empty

    UniqueKernelHandle constructed(std::move(assigned));
    EXPECT_EQ(constructed.get(), source);
    EXPECT_FALSE(assigned);  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(handle_open(source)) << "a move hands over without closing";
    // Self-assignment through a reference must not close the handle it keeps.
    UniqueKernelHandle& same = constructed;
    constructed = std::move(same);
    EXPECT_TRUE(handle_open(source));
    EXPECT_EQ(WaitForSingleObject(constructed.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    HANDLE kept = constructed.release();
    EXPECT_FALSE(constructed);
    EXPECT_TRUE(handle_open(kept)) << "release gives the handle back unclosed";
    CloseHandle(kept);
}

TEST(UniqueHandle, EmptyValueFollowsTheCreatingApi) {
    // CreateFile and toolhelp report failure with INVALID_HANDLE_VALUE, not null.
    const UniqueFileHandle missing(CreateFileW(L"Z:\\vellora\\no\\such\\file", GENERIC_READ, 0,
                                               nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(UniqueFileHandle());
    EXPECT_FALSE(UniqueKernelHandle());
    EXPECT_EQ(UniqueKernelHandle().get(), nullptr);

    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring path = std::wstring(folder) + L"vellora_unique_handle_test.tmp";
    HANDLE raw = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(raw, INVALID_HANDLE_VALUE);
    { const UniqueFileHandle file(raw); }
    EXPECT_FALSE(handle_open(raw));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES)
        << "the delete-on-close file goes when its only handle is closed";
}

TEST(UniqueHandle, RegistryKeyAndLocalMemoryAreReleased) {
    HKEY raw = nullptr;
    {
        UniqueRegistryKey key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.put()),
                  ERROR_SUCCESS);
        raw = key.get();
        DWORD subkeys = 0;
        EXPECT_EQ(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
    }
    EXPECT_NE(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);

    HLOCAL memory = LocalAlloc(LMEM_FIXED, 64);
    ASSERT_NE(memory, nullptr);
    { const UniqueLocalMemory<void> owned(memory); }
    EXPECT_EQ(LocalSize(memory), 0u);
}

TEST(UniqueHandle, MemoryDcSelectsItsOldBitmapBackBeforeItGoes) {
    HDC screen_compatible = CreateCompatibleDC(nullptr);
    ASSERT_NE(screen_compatible, nullptr);
    HGDIOBJ stock = GetCurrentObject(screen_compatible, OBJ_BITMAP);
    UniqueBitmap bitmap(CreateBitmap(4, 4, 1, 32, nullptr));
    ASSERT_TRUE(bitmap);
    HGDIOBJ previous = SelectObject(screen_compatible, bitmap.get());
    ASSERT_EQ(previous, stock);
    {
        const UniqueMemoryDc dc(MemoryDc{screen_compatible, previous});
        EXPECT_EQ(GetCurrentObject(dc.get().dc, OBJ_BITMAP), bitmap.get());
    }
    EXPECT_EQ(GetObjectType(screen_compatible), 0u) << "the DC is deleted";
    // Deleting a bitmap still selected into a DC fails; this one was selected out first.
    HBITMAP raw = bitmap.release();
    EXPECT_TRUE(DeleteObject(raw));
    EXPECT_EQ(GetObjectType(raw), 0u);
}

TEST(UniqueHandle, WindowAndIconOwnersDestroyThem) {
    HWND raw_window = CreateWindowExW(0, L"STATIC", L"unique handle test", WS_POPUP, 0, 0, 1, 1,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(raw_window, nullptr);
    UniqueWindow window(raw_window);
    UniqueWindow other(std::move(window));
    EXPECT_TRUE(IsWindow(raw_window));
    other.reset();
    EXPECT_FALSE(IsWindow(raw_window));

    HICON raw_icon = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
    ASSERT_NE(raw_icon, nullptr);
    { const UniqueIcon icon(raw_icon); }
    ICONINFO info{};
    EXPECT_FALSE(GetIconInfo(raw_icon, &info));
}

}  // namespace
}  // namespace vellora
