#pragma once
// Error values that carry an HRESULT, and the Result<T> every fallible operation returns.
// No exception crosses a module boundary; callers branch on the value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace vellora {

using HResult = std::int32_t;

// The value reported when a call failed without giving an error code of its own.
inline constexpr HResult kFailureHresult = 0x535F4F4B;
inline constexpr HResult kSOk = 0;
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kEPointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057u);
inline constexpr HResult kENotImpl = static_cast<HResult>(0x80004001u);
inline constexpr HResult kEOutOfMemory = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult kEAbort = static_cast<HResult>(0x80004004u);

// Win32 error code c -> HRESULT: 0x80070000 | (c & 0xFFFF) when c > 0, c itself when c is already
// negative (an HRESULT), and the fixed failure value when the call left no code.
constexpr HResult hresult_from_win32(std::int64_t code) noexcept {
    if (code > 0) {
        return static_cast<HResult>(0x80070000u | (static_cast<std::uint32_t>(code) & 0xFFFFu));
    }
    if (code < 0) {
        return static_cast<HResult>(static_cast<std::uint32_t>(code));
    }
    return kFailureHresult;
}

constexpr bool hresult_failed(HResult hr) noexcept {
    return hr < 0;
}

class Error {
  public:
    Error() = default;
    explicit Error(HResult hr, std::string message = {}) : hr_(hr), message_(std::move(message)) {}

    static Error from_win32(std::int64_t code, std::string message = {}) {
        return Error(hresult_from_win32(code), std::move(message));
    }
    // A failure the program detected itself (bad data, a mode not available): E_FAIL with text.
    static Error message_only(std::string message) { return Error(kEFail, std::move(message)); }

    HResult hresult() const noexcept { return hr_; }
    const std::string& message() const noexcept { return message_; }

    // "message (0xXXXXXXXX)", or the HRESULT alone when there is no message.
    std::string text() const;

    // The same error with what was being done put in front of its message, so that a failure
    // travelling up names its step: "creating the dock window: Invalid parameter.".
    [[nodiscard]] Error with_context(std::string_view step) const&;
    [[nodiscard]] Error with_context(std::string_view step) &&;

    friend bool operator==(const Error&, const Error&) = default;

  private:
    HResult hr_ = kEFail;
    std::string message_;
};

std::string format_hresult(HResult hr);

template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}      // NOLINT(implicit)
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT(implicit)

    bool ok() const noexcept { return v_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &std::get<0>(v_); }
    const T* operator->() const { return &std::get<0>(v_); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const& { return std::get<1>(v_); }
    Error&& error() && { return std::get<1>(std::move(v_)); }

    T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }

  private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}  // NOLINT(implicit)

    bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    const Error& error() const& { return *error_; }
    Error&& error() && { return std::move(*error_); }

  private:
    std::optional<Error> error_;
};

inline Result<void> ok_result() {
    return {};
}

// The result unchanged when it holds a value; its error with the step in front otherwise.
template <typename T>
Result<T> with_context(Result<T> result, std::string_view step) {
    if (result.ok()) {
        return result;
    }
    return std::move(result).error().with_context(step);
}

}  // namespace vellora

// Early return of a failed Result from the enclosing function.
#define VELLORA_TRY(expr)                             \
    do {                                              \
        auto&& vellora_try_r_ = (expr);               \
        if (!vellora_try_r_.ok()) {                   \
            return std::move(vellora_try_r_).error(); \
        }                                             \
    } while (false)

// The same, with the step the failure happened in put in front of the error's message.
#define VELLORA_TRY_STEP(step, expr)                                     \
    do {                                                                 \
        auto&& vellora_try_r_ = (expr);                                  \
        if (!vellora_try_r_.ok()) {                                      \
            return std::move(vellora_try_r_).error().with_context(step); \
        }                                                                \
    } while (false)

// Early return of a failed Result, else its value moved into `lhs`, which may declare a new
// variable (`auto x`, `const auto& x`) or name an existing one. Expands to several statements,
// so it cannot be the lone body of an unbraced if or loop. The expression may hold commas.
#define VELLORA_ASSIGN_OR_RETURN(lhs, ...)                                                     \
    VELLORA_ASSIGN_OR_RETURN_IMPL_(VELLORA_ERROR_CONCAT_(vellora_assign_r_, __COUNTER__), lhs, \
                                   __VA_ARGS__)

#define VELLORA_ERROR_CONCAT_INNER_(a, b) a##b
#define VELLORA_ERROR_CONCAT_(a, b) VELLORA_ERROR_CONCAT_INNER_(a, b)
#define VELLORA_ASSIGN_OR_RETURN_IMPL_(tmp, lhs, ...) \
    auto tmp = (__VA_ARGS__);                         \
    if (!tmp.ok()) {                                  \
        return std::move(tmp).error();                \
    }                                                 \
    lhs = std::move(tmp).value()
