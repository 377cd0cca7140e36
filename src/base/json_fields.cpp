/*
 * Looks up members of a JSON object by key and converts single values into flags, text, secrets or
 * finite doubles. A lookup yields a pointer into the caller's object, which must outlive it, and
 * that pointer's value then goes to a read. Failures return as errors worded by the record's
 * family.
 */
#include "base/json_fields.hpp"

#include <cmath>

namespace vellora {

Result<void> FieldReader::read(const json::Value& v, std::string_view key, bool& out) const {
    const auto b = v.as_bool();
    if (!b) {
        return wrong_kind(key, FieldKind::Flag);
    }
    out = *b;
    return {};
}

Result<void> FieldReader::read(const json::Value& v, std::string_view key, std::string& out) const {
    const std::string* s = v.as_string();
    if (!s) {
        return wrong_kind(key, FieldKind::Text);
    }
    out = *s;
    return {};
}

Result<void> FieldReader::read(const json::Value& v, std::string_view key,
                               SecretBuffer& out) const {
    const std::string* s = v.as_string();
    if (!s) {
        return wrong_kind(key, FieldKind::Text);
    }
    out = SecretBuffer(std::string_view(*s));
    return {};
}

Result<void> FieldReader::read(const json::Value& v, std::string_view key, double& out) const {
    const auto d = v.as_f64();
    // A number such as 1e999 is refused whether the conversion gives nothing or infinity.
    if (!d || !std::isfinite(*d)) {
        return wrong_kind(key, FieldKind::Number);
    }
    out = *d;
    return {};
}

// Call this before the lookups, which don't test the kind themselves.
Result<void> FieldReader::require_object(const json::Value& v) const {
    if (!v.is_object()) {
        return wording_->not_a_record(record_);
    }
    return {};
}

Result<const json::Value*> FieldReader::member(const json::Value& obj, std::string_view key) const {
    VELLORA_ASSIGN_OR_RETURN(const json::Value* m, optional_member(obj, key));
    if (m == nullptr) {
        return wording_->missing(record_, key);
    }
    return m;
}

Result<const json::Value*> FieldReader::optional_member(const json::Value& obj,
                                                        std::string_view key) const {
    // Counting comes first because find alone would quietly take 1 from {"a":1,"a":2}.
    const std::size_t n = obj.count(key);
    if (n > 1) {
        return wording_->given_twice(record_, key);
    }
    if (n == 0) {
        // Absence is a success holding null, which member turns into an error.
        return static_cast<const json::Value*>(nullptr);
    }
    return obj.find(key);
}

}  // namespace vellora
