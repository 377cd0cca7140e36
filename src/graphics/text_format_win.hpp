#pragma once
// DirectWrite text formats: "Segoe UI", locale "zh-CN", as every window makes them.

#include <windows.h>
#include <dwrite.h>

#include "base/com_win.hpp"
#include "base/error.hpp"
#include "graphics/text_format.hpp"

namespace vellora::graphics {

// A shared DirectWrite factory (DWRITE_FACTORY_TYPE_SHARED).
Result<ComPtr<IDWriteFactory>> create_dwrite_factory() noexcept;

// Size in pixels, no wrapping, leading / top alignment.
Result<ComPtr<IDWriteTextFormat>> create_simple_text_format(IDWriteFactory* factory, float size,
                                                            DWRITE_FONT_WEIGHT weight) noexcept;

// size_dip x scale, centred vertically, no wrapping, cut with an ellipsis at a character.
Result<ComPtr<IDWriteTextFormat>> create_text_format(float size_dip, double scale,
                                                     DWRITE_FONT_WEIGHT weight) noexcept;

// Any text-format record as a DirectWrite format.
Result<ComPtr<IDWriteTextFormat>> create_text_format_from(IDWriteFactory* factory,
                                                          const TextFormat& format) noexcept;

}  // namespace vellora::graphics
