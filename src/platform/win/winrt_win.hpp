#pragma once
// The little of the Windows Runtime the program calls without C++/WinRT: owned strings, runtime
// classes activated by name (the activation functions looked up at run time, so a system
// without them only loses the features that need them), and waits on asynchronous operations
// that always end: each polls its operation and gives up, cancelling it, after a time limit.

#include <windows.h>
#include <inspectable.h>
#include <winstring.h>

#include <chrono>
#include <string>
#include <string_view>

#include "base/com_win.hpp"
#include "base/error.hpp"
#include "base/guid.hpp"

namespace vellora::platform::winrt {

// An HSTRING owned by this object (deleted with it).
class Hstring {
  public:
    Hstring() = default;
    Hstring(const Hstring&) = delete;
    Hstring& operator=(const Hstring&) = delete;
    Hstring(Hstring&& other) noexcept : value_(other.value_) { other.value_ = nullptr; }
    Hstring& operator=(Hstring&& other) noexcept;
    ~Hstring() { reset(); }

    static Result<Hstring> from_wide(std::wstring_view text);
    static Result<Hstring> from_utf8(std::string_view text);

    HSTRING get() const noexcept { return value_; }
    // For out-parameters: releases the current string first.
    HSTRING* put() noexcept;
    void reset() noexcept;

    std::wstring_view view() const noexcept;
    std::string utf8() const;

  private:
    HSTRING value_ = nullptr;
};

GUID to_windows_guid(const Guid& id) noexcept;

// The activation factory of the named runtime class, asked for `iid`. Fails with the system's
// code (REGDB_E_CLASSNOTREG where the class does not exist, as under Wine) or when the
// activation functions are missing.
Result<ComPtr<IUnknown>> activation_factory(std::wstring_view class_name, const GUID& iid);

template <class T>
Result<ComPtr<T>> activation_factory_as(std::wstring_view class_name, const GUID& iid) {
    VELLORA_ASSIGN_OR_RETURN(ComPtr<IUnknown> factory, activation_factory(class_name, iid));
    return ComPtr<T>::attach(static_cast<T*>(static_cast<void*>(factory.detach())));
}

// A new instance of the named runtime class through its default constructor.
Result<ComPtr<IInspectable>> activate_instance(std::wstring_view class_name);

// Windows.Foundation.IAsyncInfo, which every asynchronous operation and action implements.
inline constexpr GUID IID_IAsyncInfo{
    0x00000036, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IAsyncInfo : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Status(INT32* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

// IAsyncOperation<T>: the completion handler is never set; callers wait with wait_for_async.
template <class T>
struct IAsyncOperation : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults(T* results) = 0;
};

// IAsyncAction: the same without a result.
struct IAsyncAction : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults() = 0;
};

template <class T>
struct IVectorView : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, T* item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
};

enum class AsyncOutcome {
    completed,
    failed,     // the operation ended with an error (see `error`), or its state cannot be read
    canceled,   // cancelled by someone else
    timed_out,  // still running at the limit; it has been cancelled
};

struct AsyncWait {
    AsyncOutcome outcome = AsyncOutcome::failed;
    HRESULT error = S_OK;
    bool completed() const noexcept { return outcome == AsyncOutcome::completed; }
};

// Polls the operation's status every `poll` until it ends or `limit` has passed.
AsyncWait wait_for_async(IUnknown* operation, std::chrono::milliseconds limit,
                         std::chrono::milliseconds poll = std::chrono::milliseconds(10));

}  // namespace vellora::platform::winrt
