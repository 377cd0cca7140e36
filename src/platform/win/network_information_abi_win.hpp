#pragma once
// Windows.Networking.Connectivity: the few members of the network information classes that the
// dock's status read calls. mingw-w64 has no header for them; the interfaces are declared up to
// the last method used, in their published order, with their published IIDs.

#include <windows.h>
#include <inspectable.h>
#include <winstring.h>

namespace vellora::platform::network_abi {

inline constexpr GUID IID_INetworkInformationStatics{
    0x5074F851, 0x950D, 0x4165, {0x9C, 0x15, 0x36, 0x56, 0x19, 0x48, 0x1E, 0xEA}};
inline constexpr GUID IID_IConnectionProfile{
    0x71BA143C, 0x598E, 0x49D0, {0x84, 0xEB, 0x8F, 0xEB, 0xAE, 0xDC, 0xC1, 0x95}};
inline constexpr GUID IID_IConnectionProfile2{
    0xE2045145, 0x4C9F, 0x400C, {0x91, 0x50, 0x7E, 0xC7, 0xD6, 0xE2, 0x88, 0x8A}};

constexpr int kConnectivityNone = 0;

struct IConnectionProfile : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_ProfileName(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNetworkConnectivityLevel(int* value) = 0;
};

struct IConnectionProfile2 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_IsWwanConnectionProfile(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsWlanConnectionProfile(boolean* value) = 0;
};

// IVectorView of connection profiles; its elements are handed out as IConnectionProfile.
struct IProfileVectorView : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, IConnectionProfile** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
};

struct INetworkInformationStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetConnectionProfiles(IProfileVectorView** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInternetConnectionProfile(IConnectionProfile** value) = 0;
};

}  // namespace vellora::platform::network_abi
