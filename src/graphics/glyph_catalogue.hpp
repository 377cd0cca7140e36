#pragma once
// The built-in glyph catalogue: one read-only text of declarations of the form
//   Geometry <Name> = Parse("<path data>")
// or, for longer glyphs, with the path data in a block between two runs of three double quotes.
// Glyphs are drawn in a 24 x 24 unit box, origin top left; most are meant to be stroked.

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace vellora::graphics {

// The catalogue built into the program.
std::string_view glyph_catalogue_text();

// The path data declared for the glyph, trimmed of white space. Fails with E_INVALIDARG and
// "Missing Dock glyph <name>" when there is no declaration, or "Invalid Dock glyph <name>"
// when the declaration holds no quoted literal or block.
Result<std::string> find_glyph_path_text(std::string_view catalogue, std::string_view name);

}  // namespace vellora::graphics
