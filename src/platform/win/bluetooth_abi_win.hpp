/*
 * Describes WinRT Bluetooth objects as raw vtables, so method order and parameter sizes are a
 * binary contract: moving or removing a method makes later calls land in the wrong slot. The types
 * form a chain: a statics interface turns an id into an asynchronous operation, whose result is
 * the device with its connection status. For Low Energy, IBluetoothLEDevice4 supplies the id
 * object that IGattSessionStatics needs to open a session.
 */
#pragma once
// Windows.Devices.Bluetooth: the classic and Low Energy device classes and the GATT session that
// keeps a Low Energy connection up. mingw-w64 has no header for them; each interface is declared
// up to the last method used, in its published order.

#include <windows.h>
#include <inspectable.h>
#include <winstring.h>

#include "platform/win/winrt_win.hpp"

namespace vellora::platform::bluetooth_abi {

using winrt::IAsyncOperation;

// Runtime class names, under which the activation factories carrying the statics interfaces are
// requested.
inline constexpr wchar_t kBluetoothDeviceClass[] = L"Windows.Devices.Bluetooth.BluetoothDevice";
inline constexpr wchar_t kBluetoothLEDeviceClass[] = L"Windows.Devices.Bluetooth.BluetoothLEDevice";
inline constexpr wchar_t kGattSessionClass[] =
    L"Windows.Devices.Bluetooth.GenericAttributeProfile.GattSession";

// An interface id stands for one exact vtable, so each of these belongs with the struct of the
// same name below and must change together with it.
inline constexpr GUID IID_IBluetoothDeviceStatics{
    0x0991DF51, 0x57DB, 0x4725, {0xBB, 0xD7, 0x84, 0xF6, 0x43, 0x27, 0xEC, 0x2C}};
inline constexpr GUID IID_IBluetoothLEDeviceStatics{
    0xC8CF1A19, 0xF0B6, 0x4BF0, {0x86, 0x89, 0x41, 0x30, 0x3D, 0xE2, 0xD9, 0xF4}};
// Asked of a Low Energy device already at hand; the base device interface needs no id here because
// FromIdAsync returns it typed.
inline constexpr GUID IID_IBluetoothLEDevice4{
    0x2B605031, 0x2248, 0x4B2F, {0xAC, 0xF0, 0x7C, 0xEE, 0x36, 0xFC, 0x58, 0x70}};
inline constexpr GUID IID_IGattSessionStatics{
    0x2E65B95C, 0x539F, 0x4DB7, {0x82, 0xA8, 0x73, 0xBD, 0xBB, 0xF7, 0x3E, 0xBF}};
inline constexpr GUID IID_IClosable{
    0x30D5A829, 0x7FA4, 0x4026, {0x83, 0xBB, 0xD7, 0x5B, 0xAE, 0x4E, 0xA9, 0x9E}};

// BluetoothConnectionStatus.Connected and GattSessionStatus.Active.
constexpr INT32 kConnectionConnected = 1;
// Equal to the value above but from another enumeration: this one is for get_SessionStatus, the
// other for get_ConnectionStatus.
constexpr INT32 kSessionActive = 1;

// IInspectable takes slots 0 to 5, so get_DeviceId is slot 6 and get_ConnectionStatus slot 12. The
// methods between hold those places; object results are typed as plain IInspectable where their
// own interface is not declared.
struct IBluetoothDevice : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_DeviceId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HostName(IInspectable** value) = 0;
    // The caller owns the returned HSTRING and frees it with WindowsDeleteString.
    virtual HRESULT STDMETHODCALLTYPE get_Name(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ClassOfDevice(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SdpRecords(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RfcommServices(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ConnectionStatus(INT32* value) = 0;
};

struct IBluetoothDeviceStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE
    FromIdAsync(HSTRING id, IAsyncOperation<IBluetoothDevice*>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE FromHostNameAsync(IInspectable* host,
                                                        IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE FromBluetoothAddressAsync(UINT64 address,
                                                                IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceSelector(HSTRING* selector) = 0;
};

// The id as an object; a GATT session is opened with this, not with the string that a device's
// get_DeviceId returns.
struct IBluetoothDeviceId : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(HSTRING* value) = 0;
};

// The connection status sits in slot 9 here, not 12 as in the classic device, so the two
// interfaces cannot stand in for each other.
struct IBluetoothLEDevice : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_DeviceId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GattServices(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ConnectionStatus(INT32* value) = 0;
};

// Another interface of the same device object, reached by QueryInterface and released separately.
struct IBluetoothLEDevice4 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_BluetoothDeviceId(IBluetoothDeviceId** value) = 0;
};

// There is no host name method here, so FromBluetoothAddressAsync is in slot 7, one earlier than
// in the classic statics.
struct IBluetoothLEDeviceStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE
    FromIdAsync(HSTRING id, IAsyncOperation<IBluetoothLEDevice*>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE FromBluetoothAddressAsync(UINT64 address,
                                                                IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceSelector(HSTRING* selector) = 0;
};

struct IGattSession : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_DeviceId(IBluetoothDeviceId** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMaintainConnection(::boolean* value) = 0;
    // The setter comes before the getter in the vtable; swapping them would pass a flag where a
    // pointer is expected.
    virtual HRESULT STDMETHODCALLTYPE put_MaintainConnection(::boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MaintainConnection(::boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MaxPduSize(UINT16* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SessionStatus(INT32* value) = 0;
};

struct IGattSessionStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE
    FromDeviceIdAsync(IBluetoothDeviceId* id, IAsyncOperation<IGattSession*>** operation) = 0;
};

// Close ends the object's work at once, without waiting for the last reference; the reference
// itself must still be released.
struct IClosable : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

}  // namespace vellora::platform::bluetooth_abi
