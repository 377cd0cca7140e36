#pragma once
// The shell's internal destination-list interface, which Windows does not document. Only its
// method order is relied on (slot 4 sets the app id, 6 counts the categories, 7 reads one
// category, 9 enumerates a category's objects) and the category kinds 0 (named) and 2 (tasks);
// the slots in between keep their places with loose parameter types and are never called.

#include <windows.h>
#include <unknwn.h>

namespace vellora::platform::shell_internal {

// {507101CD-F6AD-46C8-8E20-EEB9E6BAC47F}
inline constexpr IID kIidDestinationList = {
    0x507101cd, 0xf6ad, 0x46c8, {0x8e, 0x20, 0xee, 0xb9, 0xe6, 0xba, 0xc4, 0x7f}};

inline constexpr int kCategoryNamed = 0;
inline constexpr int kCategoryTasks = 2;

// What reading one category fills in: the kind, then (for a named category) its name as a
// task-allocated string. The rest is the callee's; room is left for it.
struct DestinationCategoryRecord {
    int kind;
    wchar_t* name;
    int count;
    int reserved[13];
};

struct IDestinationList : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Slot3(UINT) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetApplicationId(LPCWSTR app_id) = 0;
    virtual HRESULT STDMETHODCALLTYPE Slot5(UINT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCategoryCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCategory(UINT index, int flags,
                                                  DestinationCategoryRecord* category) = 0;
    virtual HRESULT STDMETHODCALLTYPE Slot8(UINT, BOOL) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumerateCategoryObjects(UINT index, REFIID iid,
                                                               void** objects) = 0;
};

}  // namespace vellora::platform::shell_internal
