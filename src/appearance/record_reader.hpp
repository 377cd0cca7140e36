#pragma once
// Shared reading rules of the settings records: the object form matches keys exactly (plus an
// optional alias), skips unknown keys and refuses a field given twice; the array form takes the
// fields in declared order. Missing fields keep the record's defaults unless they are required.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"

namespace vellora::appearance::record_reader {

// ERROR_INVALID_DATA as an HRESULT: the text is JSON but not the record expected.
inline constexpr HResult kInvalidData = static_cast<HResult>(0x8007000Du);

inline Error read_error(std::string message) {
    return Error(kInvalidData, std::move(message));
}

struct FieldKey {
    std::string_view key;
    std::string_view alias = {};
};

template <typename Record>
struct RecordSpec {
    std::string_view name;
    std::span<const FieldKey> fields;      // declared order
    std::uint32_t required_in_object = 0;  // bit i: field i has no default in the object form
    std::uint32_t required_in_array = 0;   // bit i: field i has no default in the array form
    bool array_form = true;
    Result<void> (*read_field)(std::size_t index, const json::Value& value,
                               Record& record) = nullptr;
};

template <typename Record>
Result<Record> read_record(const json::Value& v, const RecordSpec<Record>& spec,
                           Record record = Record{}) {
    const std::size_t n = spec.fields.size();
    if (v.is_object()) {
        std::uint32_t seen = 0;
        for (const auto& [key, value] : v.members()) {
            std::size_t index = n;
            for (std::size_t i = 0; i < n; ++i) {
                const FieldKey& f = spec.fields[i];
                if (key == f.key || (!f.alias.empty() && key == f.alias)) {
                    index = i;
                    break;
                }
            }
            if (index == n) {
                continue;  // unknown key: already valid JSON, nothing more to check
            }
            const std::uint32_t bit = 1u << index;
            if (seen & bit) {
                return read_error("duplicate field `" + std::string(spec.fields[index].key) +
                                  "` in " + std::string(spec.name));
            }
            seen |= bit;
            VELLORA_TRY(spec.read_field(index, value, record));
        }
        for (std::size_t i = 0; i < n; ++i) {
            if ((spec.required_in_object & (1u << i)) && !(seen & (1u << i))) {
                return read_error("missing field `" + std::string(spec.fields[i].key) + "` in " +
                                  std::string(spec.name));
            }
        }
        return record;
    }
    if (v.is_array() && spec.array_form) {
        const auto& items = v.items();
        if (items.size() > n) {
            return read_error("invalid length " + std::to_string(items.size()) + ", expected " +
                              std::string(spec.name) + " with " + std::to_string(n) + " elements");
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (i < items.size()) {
                VELLORA_TRY(spec.read_field(i, items[i], record));
            } else if (spec.required_in_array & (1u << i)) {
                return read_error("invalid length " + std::to_string(items.size()) + ", expected " +
                                  std::string(spec.name) + " with more elements");
            }
        }
        return record;
    }
    return read_error("invalid type, expected " + std::string(spec.name));
}

inline Result<void> expected(std::string_view what, std::string_view field) {
    return read_error("invalid value for `" + std::string(field) + "`, expected " +
                      std::string(what));
}

inline Result<void> read_bool(const json::Value& v, std::string_view field, bool& out) {
    const auto b = v.as_bool();
    if (!b) {
        return expected("a boolean", field);
    }
    out = *b;
    return {};
}

inline Result<void> read_optional_bool(const json::Value& v, std::string_view field,
                                       std::optional<bool>& out) {
    if (v.is_null()) {
        out.reset();
        return {};
    }
    bool b = false;
    VELLORA_TRY(read_bool(v, field, b));
    out = b;
    return {};
}

// Integers only (no fraction or exponent), exactly within the field's width.
template <typename T>
Result<void> read_uint(const json::Value& v, std::string_view field, T& out) {
    const auto n = v.as_int<T>();
    if (!n) {
        return expected("an integer within " + std::to_string(sizeof(T) * 8) + " unsigned bits",
                        field);
    }
    out = *n;
    return {};
}

// Integers and decimals alike; a number too large for a double is refused.
inline Result<void> read_number(const json::Value& v, std::string_view field, double& out) {
    const auto d = v.as_f64();
    if (!d || !std::isfinite(*d)) {
        return expected("a finite number", field);
    }
    out = *d;
    return {};
}

inline Result<void> read_text(const json::Value& v, std::string_view field, std::string& out) {
    const std::string* s = v.as_string();
    if (!s) {
        return expected("a string", field);
    }
    out = *s;
    return {};
}

inline Result<void> read_optional_text(const json::Value& v, std::string_view field,
                                       std::optional<std::string>& out) {
    if (v.is_null()) {
        out.reset();
        return {};
    }
    std::string s;
    VELLORA_TRY(read_text(v, field, s));
    out = std::move(s);
    return {};
}

}  // namespace vellora::appearance::record_reader
