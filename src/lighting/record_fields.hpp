#pragma once
// How the lighting records' fields are read: the shared field reader, with the texts the
// lighting files' errors have always had ("Device: \"Online\" is missing"). Fields are read in
// the order a record asks for them, and a "-0" is no unsigned integer here.

#include <string_view>

#include "base/error.hpp"
#include "base/json_fields.hpp"

namespace vellora::lighting {

// `record: "key" what`, the shape of every field error of the lighting files.
Error field_error(std::string_view record, std::string_view key, std::string_view what);

// The fields of the lighting record named `record`.
FieldReader record_fields(std::string_view record);

}  // namespace vellora::lighting
