#pragma once
// Reading records out of parsed JSON, field by field. Every value is checked for its JSON type,
// an integer also for the exact width of the member it goes into, and a field given twice is
// refused. The error texts come from the caller's wording, so each family of stored files keeps
// the texts its logs and notices have always shown.
//
// Two ways of walking a record: by key (`FieldReader::required` and `optional`, in the order
// the reader asks for the fields), and by layout (`read_record`, in the order of the document's
// members, with an optional positional array form and a second spelling per key).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"
#include "base/secret_buffer.hpp"

namespace vellora {

// What a field's value should have been, for the error that names it.
enum class FieldKind { Flag, Text, Unsigned, Number, Array, Object };

// The error texts of one family of records. `record` is a record's name as the family spells
// it, `key` the key of one of its fields.
struct FieldWording {
    Error (*not_a_record)(std::string_view record);
    // `bits` is the width of an unsigned field, 0 for the other kinds.
    Error (*wrong_kind)(std::string_view record, std::string_view key, FieldKind expected,
                        std::size_t bits);
    Error (*given_twice)(std::string_view record, std::string_view key);
    Error (*missing)(std::string_view record, std::string_view key);
    // Needed only by records with a positional array form: `count` items where `fields` are
    // declared, either too many or too few to fill the required ones.
    Error (*wrong_length)(std::string_view record, std::size_t count, std::size_t fields) = nullptr;
    // JSON's grammar makes "-0" an integer; a family whose files never carry a sign on an
    // unsigned field refuses it.
    bool negative_zero_is_unsigned = true;
};

// Every item of `array`, each read by `read_item` (a json::Value to Result<T>); the first
// failure ends the reading.
template <typename T, typename F>
Result<std::vector<T>> read_each_item(const json::Value& array, F&& read_item) {
    std::vector<T> out;
    out.reserve(array.items().size());
    for (const auto& item : array.items()) {
        VELLORA_ASSIGN_OR_RETURN(T value, read_item(item));
        out.push_back(std::move(value));
    }
    return out;
}

// The fields of one record, read with its family's wording. Each `read` overload takes the
// value its output's type calls for and leaves the output as it was when the value is refused.
class FieldReader {
  public:
    constexpr FieldReader(const FieldWording& wording, std::string_view record) noexcept
        : wording_(&wording), record_(record) {}

    std::string_view record() const noexcept { return record_; }
    Error wrong_kind(std::string_view key, FieldKind expected, std::size_t bits = 0) const {
        return wording_->wrong_kind(record_, key, expected, bits);
    }

    Result<void> read(const json::Value& v, std::string_view key, bool& out) const;
    Result<void> read(const json::Value& v, std::string_view key, std::string& out) const;
    // Read straight into the buffer, so no plain string copy of the secret is left behind.
    Result<void> read(const json::Value& v, std::string_view key, SecretBuffer& out) const;
    // Integers and decimals alike; a number too large for a double is refused.
    Result<void> read(const json::Value& v, std::string_view key, double& out) const;

    // A plain integer (no fraction or exponent), exactly within the field's width.
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) Result<void> read(const json::Value& v, std::string_view key,
                                                       T& out)
    const {
        const std::string& text = v.number_text();
        const bool signed_zero =
            !wording_->negative_zero_is_unsigned && !text.empty() && text[0] == '-';
        const auto n = signed_zero ? std::nullopt : v.as_int<T>();
        if (!n) {
            return wrong_kind(key, FieldKind::Unsigned, sizeof(T) * 8);
        }
        out = *n;
        return {};
    }

    // null empties the field; anything else is read as T.
    template <typename T>
    Result<void> read(const json::Value& v, std::string_view key, std::optional<T>& out) const {
        if (v.is_null()) {
            out.reset();
            return {};
        }
        T value{};
        VELLORA_TRY(read(v, key, value));
        out = std::move(value);
        return {};
    }

    // An array whose items are each read as T, their errors naming the array's key.
    template <typename T>
    Result<void> read(const json::Value& v, std::string_view key, std::vector<T>& out) const {
        if (!v.is_array()) {
            return wrong_kind(key, FieldKind::Array);
        }
        VELLORA_ASSIGN_OR_RETURN(out,
                                 read_each_item<T>(v, [&](const json::Value& item) -> Result<T> {
                                     T value{};
                                     VELLORA_TRY(read(item, key, value));
                                     return value;
                                 }));
        return {};
    }

    // --- Reading by key -------------------------------------------------------------------

    Result<void> require_object(const json::Value& v) const;
    // The member under `key`: an error when it is given twice or missing.
    Result<const json::Value*> member(const json::Value& obj, std::string_view key) const;
    // The same, with nullptr when the member is missing.
    Result<const json::Value*> optional_member(const json::Value& obj, std::string_view key) const;

    template <typename T>
    Result<void> required(const json::Value& obj, std::string_view key, T& out) const {
        VELLORA_ASSIGN_OR_RETURN(const json::Value* m, member(obj, key));
        return read(*m, key, out);
    }

    // A missing member leaves `out` as it is (the record's default).
    template <typename T>
    Result<void> optional(const json::Value& obj, std::string_view key, T& out) const {
        VELLORA_ASSIGN_OR_RETURN(const json::Value* m, optional_member(obj, key));
        if (m == nullptr) {
            return {};
        }
        return read(*m, key, out);
    }

    // A required member holding an array of records, each read by `read_item`.
    template <typename T, typename F>
    Result<void> required_records(const json::Value& obj, std::string_view key, std::vector<T>& out,
                                  F&& read_item) const {
        VELLORA_ASSIGN_OR_RETURN(const json::Value* m, member(obj, key));
        if (!m->is_array()) {
            return wrong_kind(key, FieldKind::Array);
        }
        VELLORA_ASSIGN_OR_RETURN(out, read_each_item<T>(*m, read_item));
        return {};
    }

    // A map (an object from names to values): every member handed to `f(name, value)` in the
    // document's order, so a name given twice is handed over twice.
    template <typename F>
    Result<void> for_each_entry(const json::Value& map, std::string_view key, F&& f) const {
        if (!map.is_object()) {
            return wrong_kind(key, FieldKind::Object);
        }
        for (const auto& [name, value] : map.members()) {
            VELLORA_TRY(f(name, value));
        }
        return {};
    }

  private:
    const FieldWording* wording_;
    std::string_view record_;
};

// --- Reading by layout ------------------------------------------------------------------------

struct FieldKey {
    std::string_view key;
    std::string_view alias = {};  // a second spelling older files used
};

// A record whose object form matches keys exactly (or their alias), skips unknown keys and
// refuses a field given twice, and whose array form takes the fields in declared order.
// Missing fields keep the record's defaults unless they are required.
template <typename Record>
struct RecordLayout {
    const FieldWording* wording = nullptr;
    std::string_view name;
    std::span<const FieldKey> fields;      // declared order
    std::uint32_t required_in_object = 0;  // bit i: field i has no default in the object form
    std::uint32_t required_in_array = 0;   // bit i: field i has no default in the array form
    bool array_form = true;
    Result<void> (*read_field)(const FieldReader& reader, std::size_t index,
                               const json::Value& value, Record& record) = nullptr;
};

// The first fault in the document's order is the one reported; missing fields come after.
template <typename Record>
Result<Record> read_record(const json::Value& v, const RecordLayout<Record>& layout,
                           Record record = Record{}) {
    const FieldWording& wording = *layout.wording;
    const FieldReader reader(wording, layout.name);
    const std::size_t n = layout.fields.size();
    if (v.is_object()) {
        std::uint32_t seen = 0;
        for (const auto& [key, value] : v.members()) {
            std::size_t index = n;
            for (std::size_t i = 0; i < n; ++i) {
                const FieldKey& f = layout.fields[i];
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
                return wording.given_twice(layout.name, layout.fields[index].key);
            }
            seen |= bit;
            VELLORA_TRY(layout.read_field(reader, index, value, record));
        }
        for (std::size_t i = 0; i < n; ++i) {
            if ((layout.required_in_object & (1u << i)) && !(seen & (1u << i))) {
                return wording.missing(layout.name, layout.fields[i].key);
            }
        }
        return record;
    }
    if (v.is_array() && layout.array_form) {
        const auto& items = v.items();
        if (items.size() > n) {
            return wording.wrong_length(layout.name, items.size(), n);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (i < items.size()) {
                VELLORA_TRY(layout.read_field(reader, i, items[i], record));
            } else if (layout.required_in_array & (1u << i)) {
                return wording.wrong_length(layout.name, items.size(), n);
            }
        }
        return record;
    }
    return wording.not_a_record(layout.name);
}

}  // namespace vellora
