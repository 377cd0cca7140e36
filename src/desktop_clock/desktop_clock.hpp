#pragma once
// The desktop clock: a large dot-matrix time with a date line on the desktop layer, sized and
// placed from the user's clock settings on a 0..1000 scale of the work area. The settings
// window's preview draws with the same geometry and painter.

#include "desktop_clock/clock_face.hpp"      // IWYU pragma: export
#include "desktop_clock/clock_geometry.hpp"  // IWYU pragma: export
