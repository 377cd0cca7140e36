#pragma once
// Windows.Devices.Radios.Radio: the machine's radios, read and switched. mingw-w64 has no header
// for it; each interface is declared up to the last method used, in its published order.

#include <windows.h>
#include <inspectable.h>
#include <winstring.h>

#include "platform/win/winrt_win.hpp"

namespace vellora::platform::radios_abi {

using winrt::IAsyncOperation;
using winrt::IVectorView;

inline constexpr wchar_t kRadioClass[] = L"Windows.Devices.Radios.Radio";

inline constexpr GUID IID_IRadioStatics{
    0x5FB6A12E, 0x67CB, 0x46AE, {0xAA, 0xE9, 0x65, 0x91, 0x9F, 0x86, 0xEF, 0xF4}};

// RadioState, RadioKind and RadioAccessStatus are i4 enumerations.
struct IRadio : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE SetStateAsync(INT32 state,
                                                    IAsyncOperation<INT32>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_StateChanged(IUnknown* handler, INT64* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_StateChanged(INT64 token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_State(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Kind(INT32* value) = 0;
};

struct IRadioStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE
    GetRadiosAsync(IAsyncOperation<IVectorView<IRadio*>*>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceSelector(HSTRING* selector) = 0;
    virtual HRESULT STDMETHODCALLTYPE FromIdAsync(HSTRING id, IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE RequestAccessAsync(IAsyncOperation<INT32>** operation) = 0;
};

}  // namespace vellora::platform::radios_abi
