#include <windows.h>
#include <gtest/gtest.h>

#include "base/com_win.hpp"
#include "platform/win/app_model_win.hpp"
#include "platform/win/dynamic_library_win.hpp"
#include "platform/win/optional_api_win.hpp"
#include "platform/win/uia_client_win.hpp"
#include "platform/win/wine_compat_win.hpp"

namespace vellora::platform {
namespace {

TEST(DynamicLibrary, LoadsFromSystemFolderAndResolves) {
    DynamicLibrary kernel(L"kernel32.dll");
    ASSERT_TRUE(kernel.loaded());
    EXPECT_NE(kernel.find<DWORD WINAPI()>("GetTickCount"), nullptr);
    EXPECT_EQ(kernel.find<void()>("NoSuchExportOfKernel32"), nullptr);

    DynamicLibrary missing(L"vellora_no_such_library.dll");
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.find<void()>("Anything"), nullptr);

    DynamicLibrary moved = std::move(kernel);
    EXPECT_TRUE(moved.loaded());
    EXPECT_FALSE(kernel.loaded());  // NOLINT(bugprone-use-after-move): moved-from is empty

    EXPECT_NE(find_loaded_export<DWORD WINAPI()>(L"kernel32.dll", "GetTickCount"), nullptr);
    EXPECT_EQ(find_loaded_export<void()>(L"vellora_not_loaded.dll", "X"), nullptr);
}

// Functions that both Windows 10 1809 and Wine 8 have: a wrong library or export name in the
// optional-API list leaves the caller on its fallback for good, which this catches.
TEST(OptionalApi, FunctionsEverySupportedSystemHasResolve) {
    EXPECT_NE(platform::set_thread_dpi_awareness_context(), nullptr);
    EXPECT_NE(platform::set_suspend_state(), nullptr);
    EXPECT_NE(platform::sfc_is_file_protected(), nullptr);
    EXPECT_NE(platform::activate_audio_interface_async(), nullptr);
    // The system's own, not a look-alike of the same name elsewhere.
    EXPECT_EQ(reinterpret_cast<void*>(platform::set_thread_dpi_awareness_context()),
              reinterpret_cast<void*>(
                  GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
}

TEST(WineCompat, AppModelCallsAreGuarded) {
    // Under Wine these calls must answer "nothing" instead of letting Wine abort the process
    // (reaching the next line is the test); on Windows a desktop test program has no app user
    // model id and the package does not exist, so the answer is the same.
    EXPECT_EQ(running_under_wine(),
              GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr);
    EXPECT_FALSE(application_user_model_id(GetCurrentProcess()));
    EXPECT_FALSE(staged_package_path(L"Vendor.App_1.0.0.0_x64__8wekyb3d8bbwe"));
}

LRESULT CALLBACK plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

// Exercises the hand-written UI Automation declarations against the system's implementation:
// a wrong slot would call another method and fail or crash here.
TEST(UiaClient, DeclarationsReachTheRightMethods) {
    CoInitScope com(COINIT_MULTITHREADED);
    ComPtr<uia::IUIAutomation> automation;
    HRESULT hr = CoCreateInstance(uia::kClsidCUIAutomation8, nullptr, CLSCTX_INPROC_SERVER,
                                  uia::kIidIUIAutomation, automation.put_void());
    if (FAILED(hr)) {
        hr = CoCreateInstance(uia::kClsidCUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                              uia::kIidIUIAutomation, automation.put_void());
    }
    if (FAILED(hr) || !automation) {
        GTEST_SKIP() << "no UI Automation on this system";
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelloraUiaProbe";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Uia Probe", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                  100, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    ComPtr<uia::IUIAutomationElement> element;
    hr = automation->ElementFromHandle(window, element.put());
    if (SUCCEEDED(hr) && element) {
        UniqueBstr name;
        if (SUCCEEDED(element->get_CurrentName(name.put())) && name.get()) {
            EXPECT_STREQ(name.get(), L"Uia Probe");
        }
        int pid = 0;
        if (SUCCEEDED(element->get_CurrentProcessId(&pid))) {
            EXPECT_EQ(static_cast<DWORD>(pid), GetCurrentProcessId());
        }
        UniqueVariant value;
        ASSERT_TRUE(value.set_bstr(L"NoSuchAutomationId"));
        ComPtr<uia::IUIAutomationCondition> condition;
        if (SUCCEEDED(automation->CreatePropertyCondition(uia::kAutomationIdPropertyId,
                                                          value.value(), condition.put())) &&
            condition) {
            ComPtr<uia::IUIAutomationElementArray> found;
            if (SUCCEEDED(
                    element->FindAll(uia::TreeScope_Descendants, condition.get(), found.put())) &&
                found) {
                int length = -1;
                EXPECT_TRUE(SUCCEEDED(found->get_Length(&length)));
                EXPECT_EQ(length, 0);
            }
        }
    }
    if (auto a2 = automation.query<uia::IUIAutomation2>(uia::kIidIUIAutomation2)) {
        if (SUCCEEDED((*a2)->put_ConnectionTimeout(200))) {
            DWORD t = 0;
            EXPECT_TRUE(SUCCEEDED((*a2)->get_ConnectionTimeout(&t)));
            EXPECT_EQ(t, 200u);
        }
    }
    DestroyWindow(window);
}

}  // namespace
}  // namespace vellora::platform
