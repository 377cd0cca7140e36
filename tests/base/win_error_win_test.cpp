#include "base/win_error_win.hpp"

#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#include <string>

namespace vellora {
namespace {

void expect_clean_message(const std::string& message) {
    EXPECT_FALSE(message.empty());
    if (!message.empty()) {
        const char last = message.back();
        EXPECT_TRUE(last != '\r' && last != '\n' && last != ' ') << "[" << message << "]";
    }
}

TEST(WinErrorTest, LastErrorOfAFailedCallCarriesHresultAndSystemText) {
    const HANDLE file = CreateFileW(L"C:\\no-such-folder-here\\missing.txt", GENERIC_READ, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_EQ(file, INVALID_HANDLE_VALUE);
    const Error path_error = last_error();
    EXPECT_EQ(path_error.hresult(), static_cast<HResult>(0x80070003u));  // ERROR_PATH_NOT_FOUND
    expect_clean_message(path_error.message());

    SetLastError(ERROR_FILE_NOT_FOUND);
    const Error e = last_error();
    EXPECT_EQ(e.hresult(), static_cast<HResult>(0x80070002u));
    expect_clean_message(e.message());
    EXPECT_NE(e.message(), path_error.message());
}

TEST(WinErrorTest, LastErrorWithoutACodeUsesTheFixedFailureValue) {
    SetLastError(0);
    const Error e = last_error();
    EXPECT_EQ(e.hresult(), kFailureHresult);
    EXPECT_FALSE(e.message().empty());
}

TEST(WinErrorTest, Win32CodesAndHresultsMapToTheSameText) {
    const Error from_code = error_from_win32(ERROR_ACCESS_DENIED);
    EXPECT_EQ(from_code.hresult(), static_cast<HResult>(0x80070005u));
    expect_clean_message(from_code.message());

    const Error from_hr = error_from_hresult(static_cast<HResult>(E_ACCESSDENIED));
    EXPECT_EQ(from_hr.hresult(), static_cast<HResult>(0x80070005u));
    EXPECT_EQ(from_hr.message(), from_code.message());

    const Error invalid_arg = error_from_hresult(static_cast<HResult>(E_INVALIDARG));
    EXPECT_EQ(invalid_arg.hresult(), kEInvalidArg);
    expect_clean_message(invalid_arg.message());
}

TEST(WinErrorTest, UnknownHresultKeepsTheCodeWithoutText) {
    const auto hr = static_cast<HResult>(0xA0F71234u);
    const Error e = error_from_hresult(hr);
    EXPECT_EQ(e.hresult(), hr);
    EXPECT_TRUE(e.message().empty()) << e.message();
    EXPECT_EQ(e.text(), "0xA0F71234");
}

class ComErrorInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        initialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }
    void TearDown() override {
        SetErrorInfo(0, nullptr);
        if (initialized_) CoUninitialize();
    }

    static void set_thread_error_description(const wchar_t* text) {
        ICreateErrorInfo* create = nullptr;
        ASSERT_EQ(CreateErrorInfo(&create), S_OK);
        ASSERT_EQ(create->SetDescription(const_cast<wchar_t*>(text)), S_OK);
        IErrorInfo* info = nullptr;
        ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
        EXPECT_EQ(SetErrorInfo(0, info), S_OK);
        info->Release();
        create->Release();
    }

    bool initialized_ = false;
};

TEST_F(ComErrorInfoTest, ThreadErrorDescriptionWinsOnceThenSystemTextReturns) {
    set_thread_error_description(L"Le fichier est verrouill\u00e9 \r\n");
    const Error first = error_from_hresult(kEFail);
    EXPECT_EQ(first.hresult(), kEFail);
    EXPECT_EQ(first.message(), "Le fichier est verrouill\xC3\xA9");

    // The description was handed over with the first error; it must not stick to the next one.
    const Error second = error_from_hresult(kEFail);
    EXPECT_NE(second.message(), first.message());
}

TEST_F(ComErrorInfoTest, Win32ErrorIgnoresAPendingComDescription) {
    set_thread_error_description(L"unrelated COM failure");
    const Error e = error_from_win32(ERROR_FILE_NOT_FOUND);
    EXPECT_NE(e.message(), "unrelated COM failure");
    expect_clean_message(e.message());
}

}  // namespace
}  // namespace vellora
