#pragma once
// The UI Automation tree walker and the property ids the menu placement reads; declared from
// the documented IDL (UIAutomationClient.idl) in vtable order, beside the client interfaces.

#include "platform/win/uia_client_win.hpp"

namespace vellora::platform::uia {

inline constexpr PropertyId kBoundingRectanglePropertyId = 30001;

// {4042C624-389C-4AFC-A630-9DF854A541FC}
inline constexpr IID kIidIUIAutomationTreeWalker = {
    0x4042c624, 0x389c, 0x4afc, {0xa6, 0x30, 0x9d, 0xf8, 0x54, 0xa5, 0x41, 0xfc}};

struct IUIAutomationTreeWalker : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetParentElement(IUIAutomationElement* element,
                                                       IUIAutomationElement** parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFirstChildElement(IUIAutomationElement*,
                                                           IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastChildElement(IUIAutomationElement*,
                                                          IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNextSiblingElement(IUIAutomationElement*,
                                                            IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPreviousSiblingElement(IUIAutomationElement*,
                                                                IUIAutomationElement**) = 0;
    // Normalising and the cache-building forms follow; never called here.
};

}  // namespace vellora::platform::uia
