#pragma once
// The JSON layer. Reading keeps member order, duplicate keys (so record readers can refuse
// them) and the raw text of every number (so integer widths can be checked exactly).
// Writing is compact or pretty, with members in their own order or sorted by key bytes.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/secret_buffer.hpp"

namespace vellora::json {

enum class Kind { Null, Bool, Number, String, Array, Object };

class Value;
using Member = std::pair<std::string, Value>;

class Value {
  public:
    Value() = default;  // null
    static Value null() { return Value(); }
    static Value boolean(bool b);
    static Value string(std::string s);
    static Value number_i64(std::int64_t n);
    static Value number_u64(std::uint64_t n);
    // Non-finite numbers become null; finite ones are written in the shortest form that reads
    // back to the same double, with ".0" on whole numbers ("32.0", "1.1", "1e20").
    static Value number_f64(double d);
    // Trusted number text (as read); not validated.
    static Value number_raw(std::string text);
    static Value array(std::vector<Value> items = {});
    static Value object(std::vector<Member> members = {});

    Kind kind() const noexcept { return kind_; }
    bool is_null() const noexcept { return kind_ == Kind::Null; }
    bool is_bool() const noexcept { return kind_ == Kind::Bool; }
    bool is_number() const noexcept { return kind_ == Kind::Number; }
    bool is_string() const noexcept { return kind_ == Kind::String; }
    bool is_array() const noexcept { return kind_ == Kind::Array; }
    bool is_object() const noexcept { return kind_ == Kind::Object; }

    // Typed views; nullopt when the kind differs or the number does not fit exactly.
    std::optional<bool> as_bool() const;
    const std::string* as_string() const;  // nullptr unless a string
    // The number as written: integers only (no fraction or exponent), exactly within range.
    std::optional<std::int64_t> as_i64() const;
    std::optional<std::uint64_t> as_u64() const;
    template <typename T>
    std::optional<T> as_int() const;
    std::optional<double> as_f64() const;  // any number
    const std::string& number_text() const noexcept { return text_; }
    // True when the number was written without fraction or exponent.
    bool is_integer_text() const;

    // Arrays.
    const std::vector<Value>& items() const noexcept { return items_; }
    std::vector<Value>& items() noexcept { return items_; }
    void push_back(Value v) { items_.push_back(std::move(v)); }

    // Objects: members keep their order and any duplicates.
    const std::vector<Member>& members() const noexcept { return members_; }
    std::vector<Member>& members() noexcept { return members_; }
    const Value* find(std::string_view key) const;  // first member with that key
    Value* find(std::string_view key);
    std::size_t count(std::string_view key) const;
    bool has_duplicate_keys() const;
    // Replaces the first member with that key, or appends one.
    Value& set(std::string_view key, Value v);
    bool erase(std::string_view key);  // removes every member with that key

    std::size_t size() const noexcept;

    friend bool operator==(const Value& a, const Value& b);

  private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    std::string text_;  // string contents, or number text
    std::vector<Value> items_;
    std::vector<Member> members_;
};

template <typename T>
std::optional<T> Value::as_int() const {
    static_assert(std::is_integral_v<T>);
    if constexpr (std::is_signed_v<T>) {
        const auto v = as_i64();
        if (!v || *v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            *v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
            return std::nullopt;
        }
        return static_cast<T>(*v);
    } else {
        const auto v = as_u64();
        if (!v || *v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            return std::nullopt;
        }
        return static_cast<T>(*v);
    }
}

// How deeply arrays and objects may nest in parsed text. Values are copied, compared, written
// and destroyed recursively, so this bounds the stack those take; real files stay far below it.
inline constexpr std::size_t kMaxDepth = 512;

// Parses UTF-8 JSON text. Every U+FEFF at the start is skipped; only white space may follow
// the value; invalid UTF-8 and nesting deeper than kMaxDepth fail. The error's message
// describes what went wrong.
Result<Value> parse(std::string_view text);

enum class KeyOrder { AsStored, Sorted };

std::string to_compact(const Value& v, KeyOrder order = KeyOrder::AsStored);
// The compact form of a value that holds secrets, written straight into a wiping buffer (no
// text of it is left in a released temporary).
SecretBuffer to_compact_secret(const Value& v, KeyOrder order = KeyOrder::AsStored);
// Pretty form: indent spaces per level, ": " between key and value, one member per line.
std::string to_pretty(const Value& v, KeyOrder order = KeyOrder::AsStored, int indent = 2);

// The number forms used by every writer.
std::string format_f64(double d);          // shortest round-trip with ".0" on whole numbers
std::string quote(std::string_view utf8);  // a JSON string literal

}  // namespace vellora::json
