#pragma once
// Seasonal particle effects drawn over the dock in a click-through layered window: which season's
// particles run, how they move frame by frame, and how they are painted.
//
// The module's code lands here as it is built; this header names its namespace.

namespace vellora::seasonal {}  // namespace vellora::seasonal
