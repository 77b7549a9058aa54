#include "cut/brush_clip.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "map/brush_corners.h"
#include "map/exact_brush.h"
#include "text/map_chars.h"
#include "text/map_syntax.h"
#include "text/parsed_line.h"

namespace {

// A face line of the brush: its plane (in world coordinates) and the text
// around its points or plane.
struct face_line {
    half_space plane;
    std::string_view indent; // before its first group
    std::string_view tail;   // after its points or plane, without the line end
    std::string_view eol;
    bool plane_form = false; // "( a b c d )" rather than three points
    map_number written[9];   // its three points' numbers, or the plane's four
};

struct brush_lines {
    std::vector<std::string_view> lines; // every line, line ends included
    std::vector<face_line> faces;
    std::size_t after_faces = 0; // the line new faces go before
    clip_request where;    // for plane brushes stored relative to an origin
    bool readable = true;  // every face's numbers can be held exactly
    // The faces' planes exactly, worked out when first asked for.
    mutable std::vector<exact_plane> exact;
};

constexpr std::size_t most_exact_faces = 64;

std::string_view line_end(std::string_view line)
{
    std::size_t n = 0;
    while (n < line.size() && (line[line.size() - 1 - n] == '\n' || line[line.size() - 1 - n] == '\r')) ++n;
    return line.substr(line.size() - n);
}

double to_units(micro m) { return static_cast<double>(m) / static_cast<double>(micro_per_unit); }

std::optional<face_line> read_face(std::string_view line, const clip_request& request, parsed_line& parsed)
{
    const std::string_view eol = line_end(line);
    const std::string_view content = line.substr(0, line.size() - eol.size());
    parse_line(content.data(), content.data() + content.size(), parsed);
    if (parsed.groups.empty()) return std::nullopt;
    face_line f;
    f.eol = eol;
    f.indent = content.substr(0, static_cast<std::size_t>(parsed.groups[0].open - content.data()));
    int points[3];
    if (const char* after = parsed.face_points(parsed.begin, points)) {
        vec3d p[3];
        for (int i = 0; i < 3; ++i) {
            const map_number* n = parsed.numbers_of(parsed.groups[static_cast<std::size_t>(points[i])]);
            p[i] = {number_value(n[0]), number_value(n[1]), number_value(n[2])};
        }
        f.plane = plane_from_points(p[0], p[1], p[2]);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                f.written[3 * i + k] = parsed.numbers_of(parsed.groups[static_cast<std::size_t>(points[i])])[k];
        f.tail = std::string_view(after, static_cast<std::size_t>(parsed.end - after));
        return f;
    }
    if (!parsed.holds(parsed.groups[0], 4)) return std::nullopt;
    // a x + b y + c z + d = 0, the normal outward; relative planes stand at the origin.
    const map_number* n = parsed.numbers_of(parsed.groups[0]);
    f.plane.n = {number_value(n[0]), number_value(n[1]), number_value(n[2])};
    f.plane.d = -number_value(n[3]);
    if (request.relative)
        for (std::size_t a = 0; a < 3; ++a) f.plane.d += f.plane.n[a] * to_units(request.origin[a]);
    for (int i = 0; i < 4; ++i) f.written[i] = n[i];
    f.plane_form = true;
    f.tail = std::string_view(parsed.groups[0].after, static_cast<std::size_t>(parsed.end - parsed.groups[0].after));
    return f;
}

brush_lines read_brush(std::string_view brush, const clip_request& request)
{
    brush_lines b;
    parsed_line parsed;
    for (std::size_t at = 0; at < brush.size();) {
        const std::size_t nl = brush.find('\n', at);
        const std::size_t next = nl == std::string_view::npos ? brush.size() : nl + 1;
        const std::string_view line = brush.substr(at, next - at);
        at = next;
        b.lines.push_back(line);
        if (trim_line(line).starts_with("(")) {
            if (std::optional<face_line> f = read_face(line, request, parsed)) {
                b.faces.push_back(*f);
                b.after_faces = b.lines.size();
            }
        }
    }
    // Exact corners cost the cube of the faces: beyond what any brush an
    // editor makes has, floating point decides alone.
    b.readable = b.faces.size() <= most_exact_faces;
    b.where = request;
    return b;
}

// The brush's planes exactly; nothing when a number cannot be held so.
const std::vector<exact_plane>* exact_of(const brush_lines& b)
{
    if (!b.readable) return nullptr;
    if (!b.exact.empty()) return &b.exact;
    for (const face_line& f : b.faces) {
        std::optional<exact_plane> plane;
        if (f.plane_form) {
            const map_number numbers[4] = {f.written[0], f.written[1], f.written[2], f.written[3]};
            plane = exact_plane_of(numbers, b.where.origin, b.where.relative);
        } else {
            map_number points[3][3];
            for (std::size_t i = 0; i < 9; ++i) points[i / 3][i % 3] = f.written[i];
            plane = exact_plane_through(points);
        }
        if (!plane) {
            b.exact.clear();
            return nullptr;
        }
        b.exact.push_back(std::move(*plane));
    }
    return &b.exact;
}

// One of the box's planes: axis, side (+1: x_a <= v, -1: x_a >= v) and where.
struct box_plane {
    int axis;
    int side;
    micro at;
    half_space half() const
    {
        vec3d n{0, 0, 0};
        n[static_cast<std::size_t>(axis)] = side;
        return {n, side * to_units(at)};
    }
    exact_plane exact() const { return box_side(static_cast<std::size_t>(axis), side, at); }
};

// How far past the plane the corners reach (positive: some lie beyond it).
double reach(const std::vector<vec3d>& corners, const half_space& h)
{
    double most = -INFINITY;
    for (const vec3d& c : corners) most = std::max(most, dot(h.n, c) - h.d);
    return most;
}

// The planes of the brush and of the box that a piece adds, as measured.
std::vector<half_space> measured_planes(const brush_lines& b, const std::vector<box_plane>& added)
{
    std::vector<half_space> planes;
    for (const face_line& f : b.faces) planes.push_back(f.plane);
    for (const box_plane& p : added) planes.push_back(p.half());
    return planes;
}

// The planes of the brush and of the box that a piece adds, exactly.
std::vector<exact_plane> exact_planes(const std::vector<exact_plane>& brush, const std::vector<box_plane>& added)
{
    std::vector<exact_plane> planes = brush;
    for (const box_plane& p : added) planes.push_back(p.exact());
    return planes;
}

std::string point_text(const micro_point& p)
{
    return "( " + micro_text(p[0]) + " " + micro_text(p[1]) + " " + micro_text(p[2]) + " )";
}

// The texture name in a face's tail, after a texture matrix if there is one.
std::pair<std::size_t, std::size_t> name_span(std::string_view tail)
{
    std::size_t i = 0;
    while (i < tail.size() && is_blank(tail[i])) ++i;
    if (i < tail.size() && tail[i] == '(') {
        int depth = 0;
        for (; i < tail.size(); ++i) {
            if (tail[i] == '(') ++depth;
            if (tail[i] == ')' && --depth == 0) {
                ++i;
                break;
            }
        }
        while (i < tail.size() && is_blank(tail[i])) ++i;
    }
    std::size_t end = i;
    if (end < tail.size() && tail[end] == '"') {
        const std::size_t close = tail.find('"', end + 1);
        end = close == std::string_view::npos ? tail.size() : close + 1;
    } else {
        while (end < tail.size() && !is_blank(tail[end])) ++end;
    }
    return {i, end};
}

// The tail of a new face on a plane with normal axis `axis`: the nearest
// face's, its name the one asked for, and in the axis form the texture
// axes of that plane (offsets and rotation 0).
std::string new_tail(const face_line& like, int axis, const std::string& texture)
{
    std::string tail(like.tail);
    const auto [from, to] = name_span(tail);
    if (!texture.empty()) {
        const bool quoted = from < tail.size() && tail[from] == '"';
        tail.replace(from, to - from, quoted ? "\"" + texture + "\"" : texture);
    }
    const std::size_t open = tail.find('[', from);
    if (like.plane_form || open == std::string::npos) return tail;
    const std::size_t second = tail.find(']', tail.find('[', tail.find(']', open)));
    if (second == std::string::npos) return tail;
    static const char* const axes[3] = {"[ 0 1 0 0 ] [ 0 0 -1 0 ]", "[ 1 0 0 0 ] [ 0 0 -1 0 ]", "[ 1 0 0 0 ] [ 0 -1 0 0 ]"};
    tail.replace(open, second + 1 - open, axes[axis]);
    // The rotation, the number after the axes.
    std::size_t r = open + std::string_view(axes[axis]).size();
    while (r < tail.size() && is_blank(tail[r])) ++r;
    std::size_t r_end = r;
    while (r_end < tail.size() && !is_blank(tail[r_end])) ++r_end;
    if (r_end > r) tail.replace(r, r_end - r, "0");
    return tail;
}

// A face line on one of the box's planes, written as the brush writes its faces.
std::string new_face(const brush_lines& b, const box_plane& p, const clip_request& request)
{
    const std::size_t a = static_cast<std::size_t>(p.axis);
    // The face whose normal is nearest the new one's, the first on a tie.
    const face_line* like = &b.faces.front();
    double best = -INFINITY;
    for (const face_line& f : b.faces) {
        const double length = std::sqrt(dot(f.plane.n, f.plane.n));
        const double cosine = length > 0 ? p.side * f.plane.n[a] / length : -INFINITY;
        if (cosine > best) {
            best = cosine;
            like = &f;
        }
    }
    std::string line(like->indent);
    if (like->plane_form) {
        // n · x + d = 0 where it stands: relative to the origin when the brush is.
        const micro local = p.at - (request.relative ? request.origin[a] : 0);
        line += "(";
        for (std::size_t i = 0; i < 3; ++i) line += i == a ? (p.side > 0 ? " 1" : " -1") : " 0";
        line.push_back(' ');
        line.append(micro_text(-p.side * local));
        line.append(" )", 2);
    } else {
        // Three corners of the box on the plane, wound so that the normal points out.
        const std::size_t b1 = (a + 1) % 3, c1 = (a + 2) % 3;
        micro_point base = request.box.mins;
        base[a] = p.at;
        micro_point along_b = base, along_c = base;
        along_b[b1] = request.box.maxs[b1];
        along_c[c1] = request.box.maxs[c1];
        const micro_point& first = p.side > 0 ? along_b : along_c;
        const micro_point& third = p.side > 0 ? along_c : along_b;
        line += point_text(first) + " " + point_text(base) + " " + point_text(third);
    }
    return line + new_tail(*like, p.axis, request.texture) + std::string(like->eol);
}

// The least extent of the corners along an axis.
double thickness(const std::vector<vec3d>& corners)
{
    double least = INFINITY;
    for (std::size_t a = 0; a < 3; ++a) {
        double lo = INFINITY, hi = -INFINITY;
        for (const vec3d& c : corners) lo = std::min(lo, c[a]), hi = std::max(hi, c[a]);
        least = std::min(least, hi - lo);
    }
    return least;
}

// A piece: the brush's planes and those added; nothing when it holds no
// solid, `thin` counted when it holds too little.
std::optional<std::vector<vec3d>> piece_corners(const brush_lines& b, const std::vector<box_plane>& added,
                                                std::int64_t& thin)
{
    std::vector<vec3d> corners = brush_corners(measured_planes(b, added));
    if (!corners.empty() && thickness(corners) >= least_thickness) return corners;
    // Too thin to keep: whether there is a solid at all, exactly.
    const std::vector<exact_plane>* exact = exact_of(b);
    if (exact ? !spans_volume(exact_corners(exact_planes(*exact, added))) : corners.empty()) return std::nullopt;
    ++thin;
    return std::nullopt;
}

void add_piece(const brush_lines& b, const std::vector<box_plane>& added, const std::vector<vec3d>& corners,
               const clip_request& request, clip_result& result)
{
    for (std::size_t i = 0; i < b.lines.size(); ++i) {
        if (i == b.after_faces)
            for (const box_plane& p : added) result.text += new_face(b, p, request);
        result.text.append(b.lines[i].data(), b.lines[i].size());
    }
    geometry_bounds box;
    for (const vec3d& c : corners) box.include(micro_point{to_micro(c[0]), to_micro(c[1]), to_micro(c[2])});
    result.pieces.push_back(box);
}

// Whether the plane passes through the solid of the brush within the planes
// added: some of it lies beyond the plane.
bool through(const brush_lines& b, const std::vector<box_plane>& added, const box_plane& p)
{
    const std::vector<vec3d> corners = brush_corners(measured_planes(b, added));
    const double most = reach(corners, p.half());
    const bool measured = !corners.empty() && std::fabs(most) > exact_doubt;
    const std::vector<exact_plane>* exact_brush = measured ? nullptr : exact_of(b);
    if (!exact_brush) return !corners.empty() && most > exact_doubt;
    const std::vector<exact_corner> exact = exact_corners(exact_planes(*exact_brush, added));
    const exact_plane plane = p.exact();
    return spans_volume(exact) &&
           std::any_of(exact.begin(), exact.end(), [&](const exact_corner& c) { return beyond(c, plane); });
}

// Planes added to a piece only where they pass through what it holds so far.
void add_if_through(const brush_lines& b, std::vector<box_plane>& added, const box_plane& p)
{
    if (through(b, added, p)) added.push_back(p);
}

// Whether some of the brush's solid lies within the box (the planes of it
// that pass through the brush added): measured, or where the measure is
// too thin to tell, exactly.
bool crosses(const brush_lines& b, const std::vector<box_plane>& inside, const geometry_bounds& box)
{
    const std::vector<vec3d> corners = brush_corners(measured_planes(b, inside));
    const std::vector<exact_plane>* exact = !corners.empty() && thickness(corners) > exact_doubt ? nullptr : exact_of(b);
    if (!exact) return !corners.empty();
    return exact_place(*exact, box) == box_place::crossing;
}

} // namespace

std::optional<box_place> place_brush(std::string_view brush, const clip_request& request)
{
    const brush_lines b = read_brush(brush, request);
    const std::vector<exact_plane>* exact = b.faces.size() < 4 ? nullptr : exact_of(b);
    if (!exact) return std::nullopt;
    return exact_place(*exact, request.box);
}

clip_result clip_brush(std::string_view brush, const clip_request& request)
{
    clip_result result;
    const brush_lines b = read_brush(brush, request);
    if (b.faces.size() < 4) return result;
    // The box's six planes, each keeping its inside.
    std::vector<box_plane> sides;
    for (int a = 0; a < 3; ++a) {
        sides.push_back({a, -1, request.box.mins[static_cast<std::size_t>(a)]});
        sides.push_back({a, 1, request.box.maxs[static_cast<std::size_t>(a)]});
    }
    // What the brush holds inside the box: it crosses the box when some of
    // its solid lies inside and some outside.
    std::vector<box_plane> inside;
    for (const box_plane& p : sides) add_if_through(b, inside, p);
    result.crosses = !inside.empty() && crosses(b, inside, request.box);
    if (!result.crosses) return result;
    if (request.keep_inside) {
        if (const auto held = piece_corners(b, inside, result.thin)) add_piece(b, inside, *held, request, result);
        return result;
    }
    // Outside: beyond each plane in turn, within those before it. What is
    // left of a brush that crosses the box always reaches into it, so the
    // plane is a face of each piece beyond it.
    std::vector<box_plane> within;
    for (const box_plane& p : sides) {
        if (!through(b, within, p)) continue;
        std::vector<box_plane> added = within;
        added.push_back({p.axis, -p.side, p.at});
        if (const auto piece = piece_corners(b, added, result.thin)) add_piece(b, added, *piece, request, result);
        within.push_back(p);
    }
    return result;
}
