#pragma once
// How a canvas lays text out in its box. Sizes are pixels (callers multiply their DIP sizes by
// the window's scale; the render target runs at 96 DPI).

#include <cstdint>
#include <string>

namespace vellora::graphics {

enum class TextAlign : std::uint8_t { Leading, Center, Trailing };
enum class ParagraphAlign : std::uint8_t { Top, Center, Bottom };
enum class TextTrimming : std::uint8_t { None, CharacterEllipsis };
enum class TextWrapping : std::uint8_t { NoWrap, Wrap };

inline constexpr const char* kDefaultFontFamily = "Segoe UI";
inline constexpr const char* kDefaultTextLocale = "zh-CN";

struct TextFormat {
    std::string family = kDefaultFontFamily;
    float size = 12;
    std::uint16_t weight = 400;
    TextAlign align = TextAlign::Leading;
    ParagraphAlign paragraph = ParagraphAlign::Top;
    TextTrimming trimming = TextTrimming::None;
    TextWrapping wrapping = TextWrapping::NoWrap;
    std::string locale = kDefaultTextLocale;

    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

// Leading, top-aligned, no wrapping, no trimming: the render target's own two formats.
TextFormat simple_text_format(float size, std::uint16_t weight);

// The format every popup, menu, caption, panel and view uses: size_dip x scale, centred
// vertically in its box, no wrapping, cut with an ellipsis at a character.
TextFormat text_format(float size_dip, double scale, std::uint16_t weight);

// Text format index 0 (16 px, weight 600) and index 1 (12 px, weight 400) of a render target;
// not scaled with the DPI.
TextFormat title_text_format();
TextFormat body_text_format();

}  // namespace vellora::graphics
