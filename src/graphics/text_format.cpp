#include "graphics/text_format.hpp"

namespace vellora::graphics {

TextFormat simple_text_format(float size, std::uint16_t weight) {
    TextFormat f;
    f.size = size;
    f.weight = weight;
    return f;
}

TextFormat text_format(float size_dip, double scale, std::uint16_t weight) {
    TextFormat f;
    f.size = static_cast<float>(size_dip * scale);
    f.weight = weight;
    f.paragraph = ParagraphAlign::Center;
    f.trimming = TextTrimming::CharacterEllipsis;
    return f;
}

TextFormat title_text_format() {
    return simple_text_format(16, 600);
}
TextFormat body_text_format() {
    return simple_text_format(12, 400);
}

}  // namespace vellora::graphics
