#pragma once
// COM ownership helpers: a smart pointer, apartment scopes, and owners for PROPVARIANT,
// VARIANT, BSTR and CoTaskMem strings. Release failures are ignored.

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <propidl.h>

#include <optional>
#include <string>
#include <utility>

#include "base/error.hpp"

namespace vellora {

template <typename T>
class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}  // NOLINT(implicit)
    // Takes over a reference the caller already owns.
    static ComPtr attach(T* p) noexcept {
        ComPtr c;
        c.p_ = p;
        return c;
    }
    ComPtr(const ComPtr& o) noexcept : p_(o.p_) {
        if (p_) {
            p_->AddRef();
        }
    }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() noexcept {
        if (p_) {
            std::exchange(p_, nullptr)->Release();
        }
    }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // For out-parameters: releases the current object first.
    T** put() noexcept {
        reset();
        return &p_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
    T* detach() noexcept { return std::exchange(p_, nullptr); }

    // QueryInterface for U with the given IID; E_POINTER when it succeeds without an object.
    template <typename U>
    Result<ComPtr<U>> query(REFIID iid) const {
        if (!p_) {
            return Error(kEPointer);
        }
        ComPtr<U> out;
        const HRESULT hr = p_->QueryInterface(iid, out.put_void());
        if (FAILED(hr)) {
            return Error(static_cast<HResult>(hr));
        }
        if (!out) {
            return Error(kEPointer);
        }
        return out;
    }

  private:
    T* p_ = nullptr;
};

// CoInitializeEx for the scope; CoUninitialize only when the call succeeded (S_OK or S_FALSE).
class CoInitScope {
  public:
    explicit CoInitScope(DWORD model) noexcept : hr_(CoInitializeEx(nullptr, model)) {}
    ~CoInitScope() {
        if (SUCCEEDED(hr_)) {
            CoUninitialize();
        }
    }
    CoInitScope(const CoInitScope&) = delete;
    CoInitScope& operator=(const CoInitScope&) = delete;
    bool ok() const noexcept { return SUCCEEDED(hr_); }
    HRESULT hresult() const noexcept { return hr_; }

  private:
    HRESULT hr_;
};

// RoInitialize for the scope (single- or multithreaded); RoUninitialize only after success.
class RoInitScope {
  public:
    explicit RoInitScope(bool single_threaded) noexcept;
    ~RoInitScope();
    RoInitScope(const RoInitScope&) = delete;
    RoInitScope& operator=(const RoInitScope&) = delete;
    bool ok() const noexcept { return SUCCEEDED(hr_); }
    HRESULT hresult() const noexcept { return hr_; }

  private:
    HRESULT hr_;
};

class UniquePropVariant {
  public:
    UniquePropVariant() noexcept { PropVariantInit(&v_); }
    ~UniquePropVariant() { PropVariantClear(&v_); }
    UniquePropVariant(const UniquePropVariant&) = delete;
    UniquePropVariant& operator=(const UniquePropVariant&) = delete;
    PROPVARIANT* put() noexcept {
        PropVariantClear(&v_);
        return &v_;
    }
    const PROPVARIANT& get() const noexcept { return v_; }

  private:
    PROPVARIANT v_;
};

class UniqueVariant {
  public:
    UniqueVariant() noexcept { VariantInit(&v_); }
    ~UniqueVariant() { VariantClear(&v_); }
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;
    VARIANT* get() noexcept { return &v_; }
    const VARIANT& value() const noexcept { return v_; }
    // A VT_BSTR variant holding text (an empty text stays an empty BSTR); false when out of
    // memory.
    bool set_bstr(const std::wstring& text) noexcept;
    void set_i4(LONG value) noexcept;

  private:
    VARIANT v_;
};

class UniqueBstr {
  public:
    UniqueBstr() = default;
    explicit UniqueBstr(const std::wstring& text) noexcept
        : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~UniqueBstr() { SysFreeString(b_); }
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;
    BSTR get() const noexcept { return b_; }
    BSTR* put() noexcept {
        SysFreeString(std::exchange(b_, nullptr));
        return &b_;
    }

  private:
    BSTR b_ = nullptr;
};

// A string the callee allocated with CoTaskMemAlloc.
class UniqueCoTaskString {
  public:
    UniqueCoTaskString() = default;
    ~UniqueCoTaskString() { CoTaskMemFree(s_); }
    UniqueCoTaskString(const UniqueCoTaskString&) = delete;
    UniqueCoTaskString& operator=(const UniqueCoTaskString&) = delete;
    LPWSTR* put() noexcept {
        CoTaskMemFree(std::exchange(s_, nullptr));
        return &s_;
    }
    const wchar_t* get() const noexcept { return s_; }

  private:
    LPWSTR s_ = nullptr;
};

// PropVariantToString into a buffer of `capacity` units; the text up to the first NUL, none
// when the conversion fails.
std::optional<std::wstring> propvariant_to_text(const PROPVARIANT& value, unsigned capacity);

// The HRESULT of a failed call, or `fallback` when the call "succeeded" without an object.
inline Error com_error(HRESULT hr, HResult fallback = kFailureHresult) {
    return Error(FAILED(hr) ? static_cast<HResult>(hr) : fallback);
}

}  // namespace vellora
