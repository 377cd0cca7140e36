#pragma once
// The audio policy-configuration object Windows' own sound settings use to change the default
// endpoint. The SDK does not declare it; only SetDefaultEndpoint is called, the methods before it
// hold their vtable places.

#include <windows.h>
#include <mmdeviceapi.h>
#include <unknwn.h>

namespace vellora::platform::policy_config {

// {870AF99C-171D-4F9E-AF0D-E63DF40C2BC9}
inline constexpr CLSID kPolicyConfigClient = {
    0x870AF99C, 0x171D, 0x4F9E, {0xAF, 0x0D, 0xE6, 0x3D, 0xF4, 0x0C, 0x2B, 0xC9}};
// {F8679F50-850A-41CF-9C72-430F290290C8}
inline constexpr IID kIidPolicyConfig = {
    0xF8679F50, 0x850A, 0x41CF, {0x9C, 0x72, 0x43, 0x0F, 0x29, 0x02, 0x90, 0xC8}};

struct IPolicyConfig : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE unused_3() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_4() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_5() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_6() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_7() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_8() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_9() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_10() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_11() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_12() = 0;
    // Makes the endpoint the default for the role.
    virtual HRESULT STDMETHODCALLTYPE SetDefaultEndpoint(LPCWSTR device_id, ERole role) = 0;
};

}  // namespace vellora::platform::policy_config
