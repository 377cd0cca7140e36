#pragma once
// PathData as a Direct2D path geometry (figures begin filled; the fill mode is Direct2D's
// default, alternate).

#include <windows.h>
#include <d2d1.h>

#include "base/com_win.hpp"
#include "base/error.hpp"
#include "graphics/path_data.hpp"

namespace vellora::graphics {

Result<ComPtr<ID2D1PathGeometry>> build_path_geometry(ID2D1Factory* factory,
                                                      const PathData& path) noexcept;

}  // namespace vellora::graphics
