#pragma once
// SVG path data -> PathData. The reader accepts the whole SVG path grammar (relative forms,
// smooth curves, implicit repeats, compact numbers such as "1.5.5" or "1e-3"); elliptical arcs
// come out as cubic Béziers because the system's own arc call cannot be relied on everywhere
// the program runs.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "graphics/path_data.hpp"

namespace vellora::graphics {

// One path segment as the reader saw it: the command letter (as written, so callers can tell
// relative and smooth forms apart) and its arguments. Implicit repeats are separate segments
// carrying the letter they stand for (after "M" that is "L", after "m" it is "l").
struct SvgSegment {
    char command = 0;
    std::vector<double> args;
};

// Asked about each command letter as the reader meets it; an error refuses the command and ends
// the reading with that error, before anything after it is looked at.
using SvgCommandFilter = std::function<std::optional<Error>(char command)>;

// Reads the whole text. A syntax error fails with E_INVALIDARG and a description that names the
// character offset; empty or all-blank text is an empty path.
Result<std::vector<SvgSegment>> read_svg_segments(std::string_view text,
                                                  const SvgCommandFilter& filter = {});

// Relative coordinates are resolved, H/V become lines, S/T reflect the previous control point,
// arcs become cubic Béziers. After Z the current point is the closed figure's start (as SVG
// prescribes), and a drawing command there begins a new figure at that point.
PathData path_from_svg_segments(const std::vector<SvgSegment>& segments);

// read_svg_segments + path_from_svg_segments.
Result<PathData> parse_svg_path(std::string_view text);

struct SvgPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const SvgPoint&, const SvgPoint&) = default;
};

// Endpoint arc (SVG parameters) -> cubic Béziers of at most a quarter turn each, appended to the
// path's open figure. Radii of 0 give a line; equal endpoints give nothing; radii too small to
// reach the end point are scaled up until they do. An arc whose centre or curves do not fit the
// double range (a subnormal or huge radius, a far end point) is a line as well.
void append_svg_arc(PathData& path, SvgPoint from, double rx, double ry, double rotation_degrees,
                    bool large_arc, bool sweep, SvgPoint to);

}  // namespace vellora::graphics
