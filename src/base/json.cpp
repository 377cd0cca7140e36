#include "base/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "base/utf.hpp"

namespace vellora::json {

Value Value::boolean(bool b) {
    Value v;
    v.kind_ = Kind::Bool;
    v.bool_ = b;
    return v;
}

Value Value::string(std::string s) {
    Value v;
    v.kind_ = Kind::String;
    v.text_ = std::move(s);
    return v;
}

Value Value::number_i64(std::int64_t n) {
    return number_raw(std::to_string(n));
}
Value Value::number_u64(std::uint64_t n) {
    return number_raw(std::to_string(n));
}

Value Value::number_f64(double d) {
    if (!std::isfinite(d)) {
        return Value();
    }
    return number_raw(format_f64(d));
}

Value Value::number_raw(std::string text) {
    Value v;
    v.kind_ = Kind::Number;
    v.text_ = std::move(text);
    return v;
}

Value Value::array(std::vector<Value> items) {
    Value v;
    v.kind_ = Kind::Array;
    v.items_ = std::move(items);
    return v;
}

Value Value::object(std::vector<Member> members) {
    Value v;
    v.kind_ = Kind::Object;
    v.members_ = std::move(members);
    return v;
}

std::optional<bool> Value::as_bool() const {
    if (kind_ != Kind::Bool) {
        return std::nullopt;
    }
    return bool_;
}

const std::string* Value::as_string() const {
    return kind_ == Kind::String ? &text_ : nullptr;
}

bool Value::is_integer_text() const {
    return kind_ == Kind::Number && text_.find_first_of(".eE") == std::string::npos;
}

std::optional<std::int64_t> Value::as_i64() const {
    if (!is_integer_text()) {
        return std::nullopt;
    }
    std::int64_t out = 0;
    const char* end = text_.data() + text_.size();
    const auto r = std::from_chars(text_.data(), end, out);
    if (r.ec != std::errc() || r.ptr != end) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::uint64_t> Value::as_u64() const {
    if (!is_integer_text() || text_.empty() || text_[0] == '-') {
        // "-0" is an integer too, and fits every unsigned width.
        if (text_ == "-0") {
            return 0;
        }
        return std::nullopt;
    }
    std::uint64_t out = 0;
    const char* end = text_.data() + text_.size();
    const auto r = std::from_chars(text_.data(), end, out);
    if (r.ec != std::errc() || r.ptr != end) {
        return std::nullopt;
    }
    return out;
}

namespace {

// Whether number text is below 1 in magnitude without being zero: the power of ten of its first
// significant digit, exponent included, is negative. Only the sign of that power matters, so an
// exponent too long for any integer saturates.
bool below_one(std::string_view text) {
    const std::size_t mantissa_end = std::min(text.find_first_of("eE"), text.size());
    const std::string_view mantissa = text.substr(0, mantissa_end);
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) {
        return false;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::int64_t lead = first < point ? static_cast<std::int64_t>(point - first) - 1
                                            : -static_cast<std::int64_t>(first - point);
    std::int64_t exponent = 0;
    std::string_view rest = text.substr(std::min(mantissa_end + 1, text.size()));
    const bool negative = rest.starts_with('-');
    if (rest.starts_with('-') || rest.starts_with('+')) {
        rest.remove_prefix(1);
    }
    constexpr std::int64_t kSaturated = std::int64_t{1} << 40;
    for (const char c : rest) {
        exponent = std::min(exponent * 10 + (c - '0'), kSaturated);
    }
    return lead + (negative ? -exponent : exponent) < 0;
}

}  // namespace

std::optional<double> Value::as_f64() const {
    if (kind_ != Kind::Number) {
        return std::nullopt;
    }
    double out = 0;
    const char* end = text_.data() + text_.size();
    const auto r = std::from_chars(text_.data(), end, out);
    if (r.ptr != end) {
        return std::nullopt;
    }
    if (r.ec == std::errc::result_out_of_range) {
        // Out of double's range: overflow to infinity as other readers do, underflow to zero
        // (the nearest double, since subnormals do not report a range error).
        const bool negative = !text_.empty() && text_[0] == '-';
        if (below_one(text_)) {
            return negative ? -0.0 : 0.0;
        }
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (r.ec != std::errc()) {
        return std::nullopt;
    }
    return out;
}

const Value* Value::find(std::string_view key) const {
    if (kind_ != Kind::Object) {
        return nullptr;
    }
    for (const auto& [k, v] : members_) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

Value* Value::find(std::string_view key) {
    return const_cast<Value*>(static_cast<const Value*>(this)->find(key));
}

std::size_t Value::count(std::string_view key) const {
    return static_cast<std::size_t>(std::count_if(members_.begin(), members_.end(),
                                                  [&](const Member& m) { return m.first == key; }));
}

bool Value::has_duplicate_keys() const {
    for (std::size_t i = 0; i < members_.size(); ++i) {
        for (std::size_t j = i + 1; j < members_.size(); ++j) {
            if (members_[i].first == members_[j].first) {
                return true;
            }
        }
    }
    return false;
}

Value& Value::set(std::string_view key, Value v) {
    if (kind_ != Kind::Object) {
        *this = object();
    }
    if (Value* existing = find(key)) {
        *existing = std::move(v);
        return *existing;
    }
    members_.emplace_back(std::string(key), std::move(v));
    return members_.back().second;
}

bool Value::erase(std::string_view key) {
    const auto before = members_.size();
    std::erase_if(members_, [&](const Member& m) { return m.first == key; });
    return members_.size() != before;
}

std::size_t Value::size() const noexcept {
    switch (kind_) {
        case Kind::Array:
            return items_.size();
        case Kind::Object:
            return members_.size();
        default:
            return 0;
    }
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind_ != b.kind_) {
        return false;
    }
    switch (a.kind_) {
        case Kind::Null:
            return true;
        case Kind::Bool:
            return a.bool_ == b.bool_;
        case Kind::Number:
            if (a.text_ == b.text_) {
                return true;
            }
            return a.as_f64() == b.as_f64();
        case Kind::String:
            return a.text_ == b.text_;
        case Kind::Array:
            return a.items_ == b.items_;
        case Kind::Object:
            return a.members_ == b.members_;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reading: nlohmann's SAX parser checks the grammar; this handler builds order-keeping values.

namespace {

// Finds the raw text of every number token, in document order, so numbers keep their exact
// spelling (nlohmann reports integers only as converted values).
std::vector<std::string> number_tokens(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            ++i;
            while (i < text.size() && text[i] != '"') {
                i += text[i] == '\\' ? 2 : 1;
            }
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t start = i;
            while (i < text.size() && (std::strchr("+-.eE", text[i]) != nullptr ||
                                       (text[i] >= '0' && text[i] <= '9'))) {
                ++i;
            }
            out.emplace_back(text.substr(start, i - start));
        } else {
            ++i;
        }
    }
    return out;
}

class Builder final : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit Builder(std::vector<std::string> numbers) : numbers_(std::move(numbers)) {}

    Value result;
    std::string error;

    bool null() override { return put(Value()); }
    bool boolean(bool val) override { return put(Value::boolean(val)); }
    bool number_integer(number_integer_t) override { return number(); }
    bool number_unsigned(number_unsigned_t) override { return number(); }
    bool number_float(number_float_t, const string_t&) override { return number(); }
    bool string(string_t& val) override { return put(Value::string(std::move(val))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Value::object()); }
    bool key(string_t& val) override {
        keys_.push_back(std::move(val));
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error = ex.what();
        return false;
    }

  private:
    bool number() {
        if (next_number_ >= numbers_.size()) {
            return false;
        }
        return put(Value::number_raw(std::move(numbers_[next_number_++])));
    }
    bool put(Value v) {
        if (stack_.empty()) {
            result = std::move(v);
            return true;
        }
        Value& top = stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
        } else {
            top.members().emplace_back(std::move(keys_.back()), std::move(v));
            keys_.pop_back();
        }
        return true;
    }
    bool open(Value container) {
        if (stack_.size() >= kMaxDepth) {
            error = "JSON text nests deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        stack_.push_back(std::move(container));
        return true;
    }
    bool close() {
        Value done = std::move(stack_.back());
        stack_.pop_back();
        return put(std::move(done));
    }

    std::vector<std::string> numbers_;
    std::size_t next_number_ = 0;
    std::vector<Value> stack_;
    std::vector<std::string> keys_;
};

}  // namespace

Result<Value> parse(std::string_view text) {
    // Every U+FEFF at the start is skipped, not just one.
    while (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
           static_cast<unsigned char>(text[1]) == 0xBB &&
           static_cast<unsigned char>(text[2]) == 0xBF) {
        text.remove_prefix(3);
    }
    // nlohmann stops at a NUL byte as if the text ended there; a raw NUL is never valid JSON.
    if (text.find('\0') != std::string_view::npos) {
        return Error::message_only("JSON text contains a NUL byte");
    }
    if (!is_valid_utf8(text)) {
        return Error::message_only("JSON text is not valid UTF-8");
    }
    Builder handler(number_tokens(text));
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &handler,
                                       nlohmann::json::input_format_t::json, true, false);
    } catch (const std::exception& ex) {
        return Error::message_only(ex.what());
    }
    if (!ok) {
        return Error::message_only(handler.error.empty() ? "invalid JSON" : handler.error);
    }
    return std::move(handler.result);
}

// ---------------------------------------------------------------------------------------------
// Writing.

namespace {

// Where the writer puts its text: a plain string, or a wiping buffer for secrets.
struct StringOut {
    std::string& text;
    void put(std::string_view piece) { text.append(piece); }
    void put(char c) { text.push_back(c); }
};

struct SecretOut {
    SecretBuffer& bytes;
    void put(std::string_view piece) { bytes.append(piece); }
    void put(char c) { bytes.append(&c, 1); }
};

template <typename Out>
void quote_into(Out& out, std::string_view s) {
    out.put('"');
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out.put("\\\"");
                break;
            case '\\':
                out.put("\\\\");
                break;
            case '\b':
                out.put("\\b");
                break;
            case '\f':
                out.put("\\f");
                break;
            case '\n':
                out.put("\\n");
                break;
            case '\r':
                out.put("\\r");
                break;
            case '\t':
                out.put("\\t");
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out.put(std::string_view(buf));
                } else {
                    out.put(ch);
                }
        }
    }
    out.put('"');
}

}  // namespace

std::string quote(std::string_view s) {
    std::string text;
    text.reserve(s.size() + 2);
    StringOut out{text};
    quote_into(out, s);
    return text;
}

std::string format_f64(double d) {
    if (!std::isfinite(d)) {
        return "null";
    }
    if (d == 0) {
        return std::signbit(d) ? "-0.0" : "0.0";
    }
    // Shortest round-trip digits, then laid out as ryu-style text: plain decimals for
    // exponents in a moderate range, "1e20" / "1.5e-7" outside it.
    char sci[64];
    const auto r = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
    std::string s(sci, r.ptr);
    std::string sign;
    if (s[0] == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    const auto epos = s.find('e');
    const int exp10 = std::stoi(s.substr(epos + 1));
    std::string digits;
    for (std::size_t i = 0; i < epos; ++i) {
        if (s[i] != '.') {
            digits.push_back(s[i]);
        }
    }
    const int n = static_cast<int>(digits.size());
    const int k = exp10 - (n - 1);  // value = digits * 10^k
    const int kk = n + k;           // position of the decimal point
    std::string out = sign;
    if (k >= 0 && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else if (n == 1) {
        out += digits;
        out += 'e';
        out += std::to_string(kk - 1);
    } else {
        out += digits.substr(0, 1);
        out += '.';
        out += digits.substr(1);
        out += 'e';
        out += std::to_string(kk - 1);
    }
    return out;
}

namespace {

std::vector<const Member*> ordered(const Value& v, KeyOrder order) {
    std::vector<const Member*> out;
    out.reserve(v.members().size());
    for (const auto& m : v.members()) {
        out.push_back(&m);
    }
    if (order == KeyOrder::Sorted) {
        std::stable_sort(out.begin(), out.end(),
                         [](const Member* a, const Member* b) { return a->first < b->first; });
    }
    return out;
}

template <typename Out>
void write(Out& out, const Value& v, KeyOrder order, int indent, int depth) {
    const bool pretty = indent > 0;
    auto newline = [&](int level) {
        if (pretty) {
            out.put('\n');
            for (int i = 0; i < indent * level; ++i) {
                out.put(' ');
            }
        }
    };
    switch (v.kind()) {
        case Kind::Null:
            out.put("null");
            break;
        case Kind::Bool:
            out.put(*v.as_bool() ? "true" : "false");
            break;
        case Kind::Number:
            out.put(v.number_text());
            break;
        case Kind::String:
            quote_into(out, *v.as_string());
            break;
        case Kind::Array: {
            out.put('[');
            bool first = true;
            for (const auto& item : v.items()) {
                if (!first) {
                    out.put(',');
                }
                first = false;
                newline(depth + 1);
                write(out, item, order, indent, depth + 1);
            }
            if (!v.items().empty()) {
                newline(depth);
            }
            out.put(']');
            break;
        }
        case Kind::Object: {
            out.put('{');
            bool first = true;
            for (const Member* m : ordered(v, order)) {
                if (!first) {
                    out.put(',');
                }
                first = false;
                newline(depth + 1);
                quote_into(out, m->first);
                out.put(pretty ? ": " : ":");
                write(out, m->second, order, indent, depth + 1);
            }
            if (!v.members().empty()) {
                newline(depth);
            }
            out.put('}');
            break;
        }
    }
}

}  // namespace

std::string to_compact(const Value& v, KeyOrder order) {
    std::string text;
    StringOut out{text};
    write(out, v, order, 0, 0);
    return text;
}

SecretBuffer to_compact_secret(const Value& v, KeyOrder order) {
    SecretBuffer bytes;
    bytes.reserve(128);
    SecretOut out{bytes};
    write(out, v, order, 0, 0);
    return bytes;
}

std::string to_pretty(const Value& v, KeyOrder order, int indent) {
    std::string text;
    StringOut out{text};
    write(out, v, order, indent < 1 ? 1 : indent, 0);
    return text;
}

}  // namespace vellora::json
