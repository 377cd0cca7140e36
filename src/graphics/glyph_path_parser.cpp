#include "graphics/glyph_path_parser.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace vellora::graphics {
namespace {

bool is_wsp(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool starts_number(char c) {
    return is_digit(c) || c == '+' || c == '-' || c == '.';
}

// Number of arguments one repeat of each command takes; 0 for closepath, -1 for no command.
int argument_count(char command) {
    switch (command) {
        case 'M':
        case 'm':
        case 'L':
        case 'l':
        case 'T':
        case 't':
            return 2;
        case 'H':
        case 'h':
        case 'V':
        case 'v':
            return 1;
        case 'C':
        case 'c':
            return 6;
        case 'S':
        case 's':
        case 'Q':
        case 'q':
            return 4;
        case 'A':
        case 'a':
            return 7;
        case 'Z':
        case 'z':
            return 0;
        default:
            return -1;
    }
}

class Reader {
  public:
    Reader(std::string_view text, const SvgCommandFilter& filter) : text_(text), filter_(filter) {}

    Result<std::vector<SvgSegment>> read() {
        std::vector<SvgSegment> out;
        skip_wsp();
        if (at_end()) {
            return out;
        }
        if (peek() != 'M' && peek() != 'm') {
            return fail("path data must begin with a move command");
        }
        while (true) {
            skip_wsp();
            if (at_end()) {
                return out;
            }
            const char command = peek();
            const int count = argument_count(command);
            if (count < 0) {
                return fail(std::string("unexpected character '") + command + "'");
            }
            if (filter_) {
                if (auto refused = filter_(command)) {
                    return std::move(*refused);
                }
            }
            ++pos_;
            if (count == 0) {
                out.push_back({command, {}});
                continue;
            }
            char repeat = command;
            if (command == 'M') repeat = 'L';
            if (command == 'm') repeat = 'l';
            skip_wsp();
            bool first = true;
            while (true) {
                SvgSegment segment{first ? command : repeat, {}};
                segment.args.reserve(static_cast<std::size_t>(count));
                for (int i = 0; i < count; ++i) {
                    if (i > 0) {
                        skip_comma_wsp();
                    }
                    const bool is_flag = (command == 'A' || command == 'a') && (i == 3 || i == 4);
                    auto value = is_flag ? read_flag() : read_number();
                    if (!value.ok()) {
                        return std::move(value).error();
                    }
                    segment.args.push_back(*value);
                }
                out.push_back(std::move(segment));
                first = false;
                // A further set of arguments repeats the command; a comma promises one.
                const bool had_comma = skip_comma_wsp();
                if (at_end() || !starts_number(peek())) {
                    if (had_comma) {
                        return fail("expected a number after ','");
                    }
                    break;
                }
            }
        }
    }

  private:
    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }

    void skip_wsp() {
        while (!at_end() && is_wsp(peek())) ++pos_;
    }

    // comma-wsp: wsp* (',' wsp*)?; true when a comma was consumed.
    bool skip_comma_wsp() {
        skip_wsp();
        if (!at_end() && peek() == ',') {
            ++pos_;
            skip_wsp();
            return true;
        }
        return false;
    }

    Error fail(const std::string& what) const {
        return Error(kEInvalidArg, "SVG path data: " + what + " at offset " + std::to_string(pos_));
    }

    Result<double> read_flag() {
        if (at_end() || (peek() != '0' && peek() != '1')) {
            return fail("expected an arc flag (0 or 1)");
        }
        return peek() == '1' ? (++pos_, 1.0) : (++pos_, 0.0);
    }

    // number ::= sign? (digits ('.' digits?)? | '.' digits) exponent?
    Result<double> read_number() {
        const std::size_t start = pos_;
        std::size_t p = pos_;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) {
            negative = text_[p] == '-';
            ++p;
        }
        const std::size_t body = p;
        std::size_t int_digits = 0;
        while (p < text_.size() && is_digit(text_[p])) ++p, ++int_digits;
        std::size_t frac_digits = 0;
        if (p < text_.size() && text_[p] == '.') {
            std::size_t q = p + 1;
            while (q < text_.size() && is_digit(text_[q])) ++q, ++frac_digits;
            if (int_digits > 0 || frac_digits > 0) p = q;
        }
        if (int_digits == 0 && frac_digits == 0) {
            return fail("expected a number");
        }
        // The exponent belongs to the number only when digits follow it.
        if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
            std::size_t q = p + 1;
            if (q < text_.size() && (text_[q] == '+' || text_[q] == '-')) ++q;
            if (q < text_.size() && is_digit(text_[q])) {
                while (q < text_.size() && is_digit(text_[q])) ++q;
                p = q;
            }
        }
        double value = 0;
        const char* first = text_.data() + body;
        const char* last = text_.data() + p;
        std::string copy;
        if (*first == '.') {
            // from_chars wants a digit before the point.
            copy = "0" + std::string(first, last);
            first = copy.data();
            last = copy.data() + copy.size();
        }
        const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
        if (ec != std::errc() || end != last || !std::isfinite(value)) {
            pos_ = start;
            return fail("number out of range");
        }
        pos_ = p;
        return negative ? -value : value;
    }

    std::string_view text_;
    const SvgCommandFilter& filter_;
    std::size_t pos_ = 0;
};

// Positions are held inside the double range: relative steps or reflected controls could
// otherwise sum to infinity, and a later infinity minus infinity is NaN.
SvgPoint held(double x, double y) {
    constexpr double limit = std::numeric_limits<double>::max();
    return {std::clamp(x, -limit, limit), std::clamp(y, -limit, limit)};
}

SvgPoint add(SvgPoint a, SvgPoint b) {
    return held(a.x + b.x, a.y + b.y);
}

SvgPoint reflect(SvgPoint point, SvgPoint around) {
    return held(2 * around.x - point.x, 2 * around.y - point.y);
}

// Coordinates past the float range are held at its edge: converting them as they are would be
// undefined, and a finite point keeps every later sum and product over the path finite too.
float to_float(double v) {
    constexpr double limit = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -limit, limit));
}

PointF to_point(SvgPoint p) {
    return PointF{to_float(p.x), to_float(p.y)};
}

bool finite(SvgPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

Result<std::vector<SvgSegment>> read_svg_segments(std::string_view text,
                                                  const SvgCommandFilter& filter) {
    return Reader(text, filter).read();
}

void append_svg_arc(PathData& path, SvgPoint from, double rx, double ry, double rotation_degrees,
                    bool large_arc, bool sweep, SvgPoint to) {
    if (from == to) {
        return;
    }
    rx = std::abs(rx);
    ry = std::abs(ry);
    // Extreme radii or end points overflow or underflow on the way to the centre (a subnormal
    // radius squares to zero, a huge one to infinity). Such an arc is drawn as the straight line
    // it is indistinguishable from, never as geometry made of NaN.
    const auto line = [&] { path.line_to(to_point(to)); };
    if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry) || !finite(from) ||
        !finite(to) || !std::isfinite(rotation_degrees)) {
        line();
        return;
    }
    const double pi = std::numbers::pi;
    const double phi = std::fmod(rotation_degrees, 360.0) * pi / 180.0;
    const double cos_phi = std::cos(phi);
    const double sin_phi = std::sin(phi);
    // Endpoint to centre parameterisation, in the ellipse's own axes.
    const double dx2 = (from.x - to.x) / 2;
    const double dy2 = (from.y - to.y) / 2;
    const double x1 = cos_phi * dx2 + sin_phi * dy2;
    const double y1 = -sin_phi * dx2 + cos_phi * dy2;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        const double grow = std::sqrt(lambda);
        rx *= grow;
        ry *= grow;
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    const double num = rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1;
    const double den = rx2 * y1 * y1 + ry2 * x1 * x1;
    double coef = den > 0 ? std::sqrt(std::max(num, 0.0) / den) : 0.0;
    if (large_arc == sweep) {
        coef = -coef;
    }
    const double cxp = coef * rx * y1 / ry;
    const double cyp = -coef * ry * x1 / rx;
    const double cx = cos_phi * cxp - sin_phi * cyp + (from.x + to.x) / 2;
    const double cy = sin_phi * cxp + cos_phi * cyp + (from.y + to.y) / 2;

    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double ux = (x1 - cxp) / rx;
    const double uy = (y1 - cyp) / ry;
    const double vx = (-x1 - cxp) / rx;
    const double vy = (-y1 - cyp) / ry;
    const double theta1 = angle(1, 0, ux, uy);
    double dtheta = angle(ux, uy, vx, vy);
    if (!sweep && dtheta > 0) {
        dtheta -= 2 * pi;
    } else if (sweep && dtheta < 0) {
        dtheta += 2 * pi;
    }

    if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(cx) || !std::isfinite(cy) ||
        !std::isfinite(theta1) || !std::isfinite(dtheta)) {
        line();
        return;
    }

    // |dtheta| is at most a full turn, so at most four pieces.
    const int pieces =
        std::clamp(static_cast<int>(std::ceil(std::abs(dtheta) / (pi / 2) - 1e-9)), 1, 4);
    const double delta = dtheta / pieces;
    const double t = 4.0 / 3.0 * std::tan(delta / 4);
    auto map = [&](double x, double y) {
        return SvgPoint{cx + rx * cos_phi * x - ry * sin_phi * y,
                        cy + rx * sin_phi * x + ry * cos_phi * y};
    };
    std::array<std::array<SvgPoint, 3>, 4> curves;
    for (int i = 0; i < pieces; ++i) {
        const double a1 = theta1 + i * delta;
        const double a2 = a1 + delta;
        const SvgPoint c1 = map(std::cos(a1) - t * std::sin(a1), std::sin(a1) + t * std::cos(a1));
        const SvgPoint c2 = map(std::cos(a2) + t * std::sin(a2), std::sin(a2) - t * std::cos(a2));
        // The last piece ends exactly on the requested point, whatever the rounding on the way.
        const SvgPoint end = i + 1 == pieces ? to : map(std::cos(a2), std::sin(a2));
        // Radii near the largest double can still overflow once scaled around the centre.
        if (!finite(c1) || !finite(c2) || !finite(end)) {
            line();
            return;
        }
        curves[static_cast<std::size_t>(i)] = {c1, c2, end};
    }
    for (int i = 0; i < pieces; ++i) {
        const auto& c = curves[static_cast<std::size_t>(i)];
        path.cubic_to(to_point(c[0]), to_point(c[1]), to_point(c[2]));
    }
}

PathData path_from_svg_segments(const std::vector<SvgSegment>& segments) {
    PathData path;
    SvgPoint cur;
    SvgPoint start;
    bool open = false;
    // Control points for the smooth forms: the last cubic's second and the last quad's control.
    SvgPoint last_cubic_control;
    SvgPoint last_quad_control;
    char previous = 0;

    for (const SvgSegment& s : segments) {
        const bool rel = s.command >= 'a' && s.command <= 'z';
        const char upper = static_cast<char>(rel ? s.command - ('a' - 'A') : s.command);
        const SvgPoint base = rel ? cur : SvgPoint{};
        auto pt = [&](std::size_t i) { return add(base, SvgPoint{s.args[i], s.args[i + 1]}); };
        if (upper == 'M') {
            cur = start = pt(0);
            path.move_to(to_point(cur));
            open = true;
            previous = 'M';
            continue;
        }
        if (upper == 'Z') {
            if (open) {
                path.close();
            }
            open = false;
            cur = start;
            previous = 'Z';
            continue;
        }
        if (!open) {
            path.move_to(to_point(cur));
            start = cur;
            open = true;
        }
        switch (upper) {
            case 'L':
                cur = pt(0);
                path.line_to(to_point(cur));
                break;
            case 'H':
                cur = {base.x + s.args[0], cur.y};
                path.line_to(to_point(cur));
                break;
            case 'V':
                cur = {cur.x, base.y + s.args[0]};
                path.line_to(to_point(cur));
                break;
            case 'C':
            case 'S': {
                const bool smooth = upper == 'S';
                const SvgPoint c1 = !smooth ? pt(0)
                                    : (previous == 'C' || previous == 'S')
                                        ? reflect(last_cubic_control, cur)
                                        : cur;
                const SvgPoint c2 = pt(smooth ? 0 : 2);
                const SvgPoint end = pt(smooth ? 2 : 4);
                path.cubic_to(to_point(c1), to_point(c2), to_point(end));
                last_cubic_control = c2;
                cur = end;
                break;
            }
            case 'Q':
            case 'T': {
                const bool smooth = upper == 'T';
                const SvgPoint q = !smooth ? pt(0)
                                   : (previous == 'Q' || previous == 'T')
                                       ? reflect(last_quad_control, cur)
                                       : cur;
                const SvgPoint end = pt(smooth ? 0 : 2);
                path.quad_to(to_point(q), to_point(end));
                last_quad_control = q;
                cur = end;
                break;
            }
            case 'A': {
                const SvgPoint end = pt(5);
                append_svg_arc(path, cur, s.args[0], s.args[1], s.args[2], s.args[3] != 0,
                               s.args[4] != 0, end);
                cur = end;
                break;
            }
            default:
                break;
        }
        previous = upper;
    }
    return path;
}

Result<PathData> parse_svg_path(std::string_view text) {
    auto segments = read_svg_segments(text);
    if (!segments.ok()) {
        return std::move(segments).error();
    }
    return path_from_svg_segments(*segments);
}

}  // namespace vellora::graphics
