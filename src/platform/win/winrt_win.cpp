/*
 * Wraps the raw Windows Runtime calls so that strings and interface pointers have owners and
 * failures come back as results. Both activation functions take the same path: find the export in
 * combase.dll, turn the class name into an Hstring, make the call, and reject a failure code or an
 * empty pointer. wait_for_async stands apart and blocks the calling thread while it polls an
 * operation's status.
 */
#include "platform/win/winrt_win.hpp"

#include <roapi.h>

#include <algorithm>

#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "platform/win/dynamic_library_win.hpp"

namespace vellora::platform::winrt {
namespace {

using GetActivationFactoryFn = HRESULT WINAPI(HSTRING, REFIID, void**);
using ActivateInstanceFn = HRESULT WINAPI(HSTRING, IInspectable**);

// combase.dll is present on every supported Windows; the lookup keeps a system (or Wine
// build) without these exports from refusing to start the program.
const DynamicLibrary& combase() {
    // Loaded on the first call and shared by later ones; a function-local static is set up once
    // even when threads race.
    static const DynamicLibrary library(L"combase.dll");
    return library;
}

// AsyncStatus.
constexpr INT32 kStarted = 0;
constexpr INT32 kCompleted = 1;
constexpr INT32 kCanceled = 2;

}  // namespace

Hstring& Hstring::operator=(Hstring&& other) noexcept {
    // Without this test a self-assignment would delete the string before taking it over, leaving
    // the object empty.
    if (this != &other) {
        reset();
        value_ = std::exchange(other.value_, nullptr);
    }
    return *this;
}

Result<Hstring> Hstring::from_wide(std::wstring_view text) {
    Hstring s;
    const HRESULT hr =
        WindowsCreateString(text.data(), static_cast<UINT32>(text.size()), &s.value_);
    if (FAILED(hr)) {
        return error_from_hresult(hr).with_context("making a Windows Runtime string");
    }
    return s;
}

Result<Hstring> Hstring::from_utf8(std::string_view text) {
    return from_wide(utf8_to_wide(text));
}

HSTRING* Hstring::put() noexcept {
    reset();
    return &value_;
}

void Hstring::reset() noexcept {
    if (value_ != nullptr) {
        WindowsDeleteString(value_);
        value_ = nullptr;
    }
}

std::wstring_view Hstring::view() const noexcept {
    UINT32 length = 0;
    // The view points into the string's own buffer, so it must not outlive this object or a later
    // reset, put or assignment.
    const wchar_t* raw = WindowsGetStringRawBuffer(value_, &length);
    return raw == nullptr ? std::wstring_view() : std::wstring_view(raw, length);
}

std::string Hstring::utf8() const {
    return wide_to_utf8(view());
}

GUID to_windows_guid(const Guid& id) noexcept {
    GUID g{};
    g.Data1 = id.data1;
    g.Data2 = id.data2;
    g.Data3 = id.data3;
    std::copy(id.data4.begin(), id.data4.end(), g.Data4);
    return g;
}

Result<ComPtr<IUnknown>> activation_factory(std::wstring_view class_name, const GUID& iid) {
    auto* get_factory = combase().find<GetActivationFactoryFn>("RoGetActivationFactory");
    if (get_factory == nullptr) {
        return Error::message_only("the Windows Runtime is not available");
    }
    VELLORA_ASSIGN_OR_RETURN(const Hstring name, Hstring::from_wide(class_name));
    ComPtr<IUnknown> factory;
    const HRESULT hr = get_factory(name.get(), iid, factory.put_void());
    if (FAILED(hr) || !factory) {
        // A success code with no pointer would otherwise pass for success, so E_NOINTERFACE takes
        // its place.
        return error_from_hresult(FAILED(hr) ? hr : E_NOINTERFACE)
            .with_context("looking up " + wide_to_utf8(class_name));
    }
    return factory;
}

Result<ComPtr<IInspectable>> activate_instance(std::wstring_view class_name) {
    auto* activate = combase().find<ActivateInstanceFn>("RoActivateInstance");
    if (activate == nullptr) {
        return Error::message_only("the Windows Runtime is not available");
    }
    VELLORA_ASSIGN_OR_RETURN(const Hstring name, Hstring::from_wide(class_name));
    ComPtr<IInspectable> instance;
    const HRESULT hr = activate(name.get(), instance.put());
    if (FAILED(hr) || !instance) {
        return error_from_hresult(FAILED(hr) ? hr : E_NOINTERFACE)
            .with_context("making " + wide_to_utf8(class_name));
    }
    return instance;
}

AsyncWait wait_for_async(IUnknown* operation, std::chrono::milliseconds limit,
                         std::chrono::milliseconds poll) {
    ComPtr<IAsyncInfo> info;
    if (operation == nullptr ||
        FAILED(operation->QueryInterface(IID_IAsyncInfo, info.put_void())) || !info) {
        return {AsyncOutcome::failed, E_NOINTERFACE};
    }
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(limit.count());
    // At least 1 ms, because Sleep(0) does not wait and the loop would spin.
    const DWORD step =
        static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(poll.count(), 1));
    for (;;) {
        INT32 status = kStarted;
        // The status is read before the clock, so even a zero limit sees an operation that has
        // already ended. With a limit of 25 and a poll of 10 the reads come at about 0, 10, 20 and
        // 30 ms, and the last one gives up.
        if (const HRESULT hr = info->get_Status(&status); FAILED(hr)) {
            return {AsyncOutcome::failed, hr};
        }
        switch (status) {
            case kStarted:
                break;
            case kCompleted:
                return {AsyncOutcome::completed, S_OK};
            case kCanceled:
                // The error stays S_OK here, so callers must judge by the outcome and not by the
                // error code.
                return {AsyncOutcome::canceled, S_OK};
            default: {
                HRESULT code = E_FAIL;
                // A failed operation must carry a failing code: E_FAIL stands in when the code
                // cannot be read or claims success.
                if (FAILED(info->get_ErrorCode(&code)) || SUCCEEDED(code)) {
                    code = E_FAIL;
                }
                return {AsyncOutcome::failed, code};
            }
        }
        if (GetTickCount64() >= deadline) {
            info->Cancel();
            return {AsyncOutcome::timed_out, HRESULT_FROM_WIN32(ERROR_TIMEOUT)};
        }
        Sleep(step);
    }
}

}  // namespace vellora::platform::winrt
