#pragma once
// The one form in which a lamp's values are kept and written, so equal values compare and
// write equal whatever order their source gave the keys in.

#include "base/json.hpp"

namespace vellora::lighting {

// A value as it is kept and written: every nested object's members sorted by key bytes, a key
// given twice keeping its last value.
json::Value canonical_json(const json::Value& v);

}  // namespace vellora::lighting
