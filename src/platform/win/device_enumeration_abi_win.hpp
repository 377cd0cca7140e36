#pragma once
// Windows.Devices.Enumeration.DeviceInformation and the few Windows.Foundation pieces a device
// query needs: the boxed property values of a device, the read-only map that holds them, and the
// list of extra property names handed to a query. mingw-w64 has no header for these; each
// interface is declared up to the last method used, in its published order. Objects returned by
// a method come as their class's default interface; only the statics, the second device
// interface and the property value are looked up by IID.

#include <windows.h>
#include <inspectable.h>
#include <winstring.h>

#include "platform/win/winrt_win.hpp"

namespace vellora::platform::devices_abi {

using winrt::IAsyncOperation;
using winrt::IVectorView;

inline constexpr wchar_t kDeviceInformationClass[] =
    L"Windows.Devices.Enumeration.DeviceInformation";

inline constexpr GUID IID_IDeviceInformationStatics{
    0xC17F100E, 0x3A46, 0x4A78, {0x80, 0x13, 0x76, 0x9D, 0xC9, 0xB9, 0x73, 0x90}};
inline constexpr GUID IID_IDeviceInformation2{
    0xF156A638, 0x7997, 0x48D9, {0xA1, 0x0C, 0x26, 0x9D, 0x46, 0x53, 0x3F, 0x48}};
inline constexpr GUID IID_IPropertyValue{
    0x4BD682DD, 0x7554, 0x40E9, {0x9A, 0x9B, 0x82, 0x65, 0x4E, 0xDE, 0x7E, 0x62}};
// IInspectable, spelled out: mingw-w64's import libraries do not define its id.
inline constexpr GUID IID_IInspectableIdentity{
    0xAF86E2E0, 0xB12D, 0x4C6A, {0x9C, 0x5A, 0xD7, 0xAA, 0x65, 0x10, 0x1E, 0x90}};
// IAgileObject: a list object handed to the system may be used from any thread.
inline constexpr GUID IID_IAgileObject{
    0x94EA2B94, 0xE9CC, 0x49E0, {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90}};

// E_BOUNDS (an iterator read past its end); mingw-w64 does not define it.
inline constexpr HRESULT kEBounds = static_cast<HRESULT>(0x8000000BL);

// Windows.Foundation.Collections.IIterator`1, the generic id of the iterator instantiations.
inline constexpr Guid kIteratorGeneric{
    0x6a79e863, 0x4300, 0x459a, {0x99, 0x66, 0xcb, 0xb6, 0x60, 0x96, 0x3e, 0xe1}};

// DevicePairingResultStatus is an i4 enumeration (the values that matter live with the rules).

struct IPropertyValue : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Type(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsNumericScalar(::boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUInt8(BYTE* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInt16(INT16* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUInt16(UINT16* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInt32(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUInt32(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInt64(INT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUInt64(UINT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSingle(FLOAT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDouble(DOUBLE* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChar16(WCHAR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoolean(::boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGuid(GUID* value) = 0;
};

// IMapView<String, Object>, as DeviceInformation.Properties returns it.
struct IPropertyMapView : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Lookup(HSTRING key, IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE HasKey(HSTRING key, ::boolean* found) = 0;
};

// IIterator<String> and IIterable<String>: the program implements these to hand over names.
struct IStringIterator : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Current(HSTRING* current) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HasCurrent(::boolean* has_current) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveNext(::boolean* has_current) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 capacity, HSTRING* items, UINT32* actual) = 0;
};

struct IStringIterable : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE First(IStringIterator** first) = 0;
};

struct IDevicePairingResult : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Status(INT32* status) = 0;
};

struct IDeviceInformationPairing : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_IsPaired(::boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanPair(::boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    PairAsync(IAsyncOperation<IDevicePairingResult*>** operation) = 0;
};

struct IDeviceInformation : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsEnabled(::boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsDefault(::boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_EnclosureLocation(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Properties(IPropertyMapView** value) = 0;
};

struct IDeviceInformation2 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Kind(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Pairing(IDeviceInformationPairing** value) = 0;
};

using IDeviceInformationCollection = IVectorView<IDeviceInformation*>;

struct IDeviceInformationStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateFromIdAsync(HSTRING id, IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFromIdAsyncAdditionalProperties(
        HSTRING id, IStringIterable* properties, IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllAsync(IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllAsyncDeviceClass(INT32 device_class,
                                                              IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllAsyncAqsFilter(HSTRING filter,
                                                            IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllAsyncAqsFilterAndAdditionalProperties(
        HSTRING filter, IStringIterable* properties,
        IAsyncOperation<IDeviceInformationCollection*>** operation) = 0;
};

}  // namespace vellora::platform::devices_abi
