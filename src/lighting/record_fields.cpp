#include "lighting/record_fields.hpp"

#include <string>
#include <utility>

namespace vellora::lighting {
namespace {

std::string_view expected_value(FieldKind kind) {
    switch (kind) {
        case FieldKind::Flag:
            return "is not true or false";
        case FieldKind::Text:
            return "is not a string";
        case FieldKind::Unsigned:
            return "is not an unsigned integer of the field's width";
        case FieldKind::Number:
            return "is not a finite number";
        case FieldKind::Array:
            return "is not an array";
        default:
            return "is not a JSON object";
    }
}

constexpr FieldWording kLightingWording{
    .not_a_record =
        [](std::string_view record) {
            return Error::message_only(std::string(record) + ": not a JSON object");
        },
    .wrong_kind = [](std::string_view record, std::string_view key, FieldKind kind,
                     std::size_t) { return field_error(record, key, expected_value(kind)); },
    .given_twice = [](std::string_view record,
                      std::string_view key) { return field_error(record, key, "is given twice"); },
    .missing = [](std::string_view record,
                  std::string_view key) { return field_error(record, key, "is missing"); },
    .negative_zero_is_unsigned = false,
};

}  // namespace

Error field_error(std::string_view record, std::string_view key, std::string_view what) {
    std::string text(record);
    text += ": \"";
    text += key;
    text += "\" ";
    text += what;
    return Error::message_only(std::move(text));
}

FieldReader record_fields(std::string_view record) {
    return FieldReader(kLightingWording, record);
}

}  // namespace vellora::lighting
