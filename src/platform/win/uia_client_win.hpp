#pragma once
// A minimal UI Automation client: the interfaces the program calls, declared from the
// documented IDL (UIAutomationClient.idl) in vtable order. mingw-w64 v10 ships no usable
// C++ declarations. Slots the program never calls keep their place with loose parameter types.

#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>

namespace vellora::platform::uia {

using PropertyId = int;
using PatternId = int;

enum TreeScope : int {
    TreeScope_Element = 0x1,
    TreeScope_Children = 0x2,
    TreeScope_Descendants = 0x4,
    TreeScope_Subtree = 0x7,
};

inline constexpr PatternId kInvokePatternId = 10000;
inline constexpr PropertyId kControlTypePropertyId = 30003;
inline constexpr PropertyId kNamePropertyId = 30005;
inline constexpr PropertyId kAutomationIdPropertyId = 30011;
inline constexpr int kButtonControlTypeId = 50000;

// {FF48DBA4-60EF-4201-AA87-54103EEF594E}
inline constexpr CLSID kClsidCUIAutomation = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
// {E22AD333-B25F-460C-83D0-0581107395C9}
inline constexpr CLSID kClsidCUIAutomation8 = {
    0xe22ad333, 0xb25f, 0x460c, {0x83, 0xd0, 0x05, 0x81, 0x10, 0x73, 0x95, 0xc9}};
// {30CBE57D-D9D0-452A-AB13-7AC5AC4825EE}
inline constexpr IID kIidIUIAutomation = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
// {34723AFF-0C9D-49D0-9896-7AB52DF8CD8A}
inline constexpr IID kIidIUIAutomation2 = {
    0x34723aff, 0x0c9d, 0x49d0, {0x98, 0x96, 0x7a, 0xb5, 0x2d, 0xf8, 0xcd, 0x8a}};
// {D22108AA-8AC5-49A5-837B-37BBB3D7591E}
inline constexpr IID kIidIUIAutomationElement = {
    0xd22108aa, 0x8ac5, 0x49a5, {0x83, 0x7b, 0x37, 0xbb, 0xb3, 0xd7, 0x59, 0x1e}};
// {14314595-B4BC-4055-95F2-58F2E42C9855}
inline constexpr IID kIidIUIAutomationElementArray = {
    0x14314595, 0xb4bc, 0x4055, {0x95, 0xf2, 0x58, 0xf2, 0xe4, 0x2c, 0x98, 0x55}};
// {352FFBA8-0973-437C-A61F-F64CAFD81DF9}
inline constexpr IID kIidIUIAutomationCondition = {
    0x352ffba8, 0x0973, 0x437c, {0xa6, 0x1f, 0xf6, 0x4c, 0xaf, 0xd8, 0x1d, 0xf9}};
// {FB377FBE-8EA6-46D5-9C73-6499642D3059}
inline constexpr IID kIidIUIAutomationInvokePattern = {
    0xfb377fbe, 0x8ea6, 0x46d5, {0x9c, 0x73, 0x64, 0x99, 0x64, 0x2d, 0x30, 0x59}};

struct IUIAutomationElementArray;

struct IUIAutomationCondition : IUnknown {};

struct IUIAutomationInvokePattern : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

struct IUIAutomationElement : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** runtime_id) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirst(TreeScope scope, IUIAutomationCondition* condition,
                                                IUIAutomationElement** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll(TreeScope scope, IUIAutomationCondition* condition,
                                              IUIAutomationElementArray** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache(TreeScope, IUIAutomationCondition*,
                                                          IUnknown*, IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache(TreeScope, IUIAutomationCondition*,
                                                        IUnknown*, IUIAutomationElementArray**) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache(IUnknown*, IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PropertyId id, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(PropertyId, BOOL, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(PropertyId, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx(PropertyId, BOOL, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(PatternId pattern, REFIID iid,
                                                          void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPatternAs(PatternId, REFIID, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPattern(PatternId, IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPattern(PatternId, IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedParent(IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedChildren(IUIAutomationElementArray**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentProcessId(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentControlType(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentLocalizedControlType(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentName(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentAcceleratorKey(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentAccessKey(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentHasKeyboardFocus(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsKeyboardFocusable(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsEnabled(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentAutomationId(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentClassName(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentHelpText(BSTR* value) = 0;
    // Further Current*/Cached* getters and GetClickablePoint follow; never called here.
};

struct IUIAutomationElementArray : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Length(int* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetElement(int index, IUIAutomationElement** element) = 0;
};

struct IUIAutomation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CompareElements(IUIAutomationElement*, IUIAutomationElement*,
                                                      BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds(SAFEARRAY*, SAFEARRAY*, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement(IUIAutomationElement** root) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND window,
                                                        IUIAutomationElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT, IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement(IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache(IUnknown*,
                                                               IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache(HWND, IUnknown*,
                                                                  IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache(POINT, IUnknown*,
                                                                 IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache(IUnknown*,
                                                                  IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker(IUIAutomationCondition*, IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker(IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewWalker(IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewWalker(IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewCondition(IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewCondition(IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewCondition(IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCacheRequest(IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition(IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFalseCondition(IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePropertyCondition(PropertyId id, VARIANT value,
                                                              IUIAutomationCondition** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePropertyConditionEx(PropertyId, VARIANT, int,
                                                                IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateAndCondition(IUIAutomationCondition* a,
                                                         IUIAutomationCondition* b,
                                                         IUIAutomationCondition** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateAndConditionFromArray(SAFEARRAY*,
                                                                  IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    CreateAndConditionFromNativeArray(IUIAutomationCondition**, int, IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateOrCondition(IUIAutomationCondition*,
                                                        IUIAutomationCondition*,
                                                        IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateOrConditionFromArray(SAFEARRAY*,
                                                                 IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    CreateOrConditionFromNativeArray(IUIAutomationCondition**, int, IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateNotCondition(IUIAutomationCondition*,
                                                         IUIAutomationCondition**) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddAutomationEventHandler(int, IUIAutomationElement*,
                                                                TreeScope, IUnknown*,
                                                                IUnknown*) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAutomationEventHandler(int, IUIAutomationElement*,
                                                                   IUnknown*) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandlerNativeArray(
        IUIAutomationElement*, TreeScope, IUnknown*, IUnknown*, PropertyId*, int) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandler(IUIAutomationElement*,
                                                                     TreeScope, IUnknown*,
                                                                     IUnknown*, SAFEARRAY*) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemovePropertyChangedEventHandler(IUIAutomationElement*,
                                                                        IUnknown*) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddStructureChangedEventHandler(IUIAutomationElement*,
                                                                      TreeScope, IUnknown*,
                                                                      IUnknown*) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveStructureChangedEventHandler(IUIAutomationElement*,
                                                                         IUnknown*) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddFocusChangedEventHandler(IUnknown*, IUnknown*) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFocusChangedEventHandler(IUnknown*) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAllEventHandlers() = 0;
    virtual HRESULT STDMETHODCALLTYPE IntNativeArrayToSafeArray(int*, int, SAFEARRAY**) = 0;
    virtual HRESULT STDMETHODCALLTYPE IntSafeArrayToNativeArray(SAFEARRAY*, int**, int*) = 0;
    virtual HRESULT STDMETHODCALLTYPE RectToVariant(RECT, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE VariantToRect(VARIANT, RECT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE SafeArrayToRectNativeArray(SAFEARRAY*, RECT**, int*) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateProxyFactoryEntry(IUnknown*, IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ProxyFactoryMapping(IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropertyProgrammaticName(PropertyId, BSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPatternProgrammaticName(PatternId, BSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE PollForPotentialSupportedPatterns(IUIAutomationElement*,
                                                                        SAFEARRAY**,
                                                                        SAFEARRAY**) = 0;
    virtual HRESULT STDMETHODCALLTYPE PollForPotentialSupportedProperties(IUIAutomationElement*,
                                                                          SAFEARRAY**,
                                                                          SAFEARRAY**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckNotSupported(VARIANT, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ReservedNotSupportedValue(IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ReservedMixedAttributeValue(IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromIAccessible(IUnknown*, int,
                                                             IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromIAccessibleBuildCache(IUnknown*, int, IUnknown*,
                                                                       IUIAutomationElement**) = 0;
};

struct IUIAutomation2 : IUIAutomation {
    virtual HRESULT STDMETHODCALLTYPE get_AutoSetFocus(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AutoSetFocus(BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ConnectionTimeout(DWORD* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ConnectionTimeout(DWORD value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TransactionTimeout(DWORD* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TransactionTimeout(DWORD value) = 0;
};

}  // namespace vellora::platform::uia
