#pragma once
// The input-method indicator in the dock's system area: which keyboard layout and conversion
// mode the foreground window uses, and switching it when the indicator is clicked.
//
// The module's code lands here as it is built; this header names its namespace.

namespace vellora::input_method {}  // namespace vellora::input_method
