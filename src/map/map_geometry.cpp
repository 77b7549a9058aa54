#include "map/map_geometry.h"

#include <algorithm>
#include <cmath>

#include "text/map_syntax.h"
#include "text/parsed_line.h"
#include "text/written_point.h"

namespace {

// Coordinates this far out cannot be moved (they are beyond 32 bits), and
// would only wreck the bounds and the picture's scale.
constexpr double largest_counted = 1e10;

bool counted(double v) { return std::fabs(v) <= largest_counted; } // also false for NaN

// The values of a group's first three numbers (and its fourth, when
// asked); false when one lies beyond what is counted.
bool group_values(const parsed_line& line, const line_group& g, vec3d& point, double* fourth = nullptr)
{
    const map_number* numbers = line.numbers_of(g);
    for (std::size_t i = 0; i < 3; ++i)
        if (!counted(point[i] = number_value(numbers[i]))) return false;
    return !fourth || counted(*fourth = number_value(numbers[3]));
}

} // namespace

void map_geometry::set_move(const turn_matrix& turn, const int_triple& offsets)
{
    turn_ = turn;
    offsets_ = offsets;
}

void map_geometry::note_lines(std::string_view lines)
{
    while (!lines.empty()) {
        const std::size_t nl = lines.find('\n');
        const std::size_t length = nl == std::string_view::npos ? lines.size() : nl + 1;
        note_line(lines.substr(0, length));
        lines.remove_prefix(length);
    }
}

void map_geometry::note_lines(const padded_lines& lines)
{
    const char* p = lines.text().data();
    const char* const end = p + lines.text().size();
    // The last line without its LF goes the general way, which knows its end.
    const char* terminated = end;
    while (terminated > p && terminated[-1] != '\n') --terminated;
    while (p < terminated) {
        if (const char* next = quick_line(p, terminated)) {
            p = next;
            continue;
        }
        const char* nl = find_char(p, end, '\n');
        const char* stop = nl == end ? end : nl + 1;
        note_line(std::string_view(p, static_cast<std::size_t>(stop - p)));
        p = stop;
    }
    if (p < end) note_line(std::string_view(p, static_cast<std::size_t>(end - p)));
}

// A brace line, a comment, or a brush face of three points written as
// whole numbers with single spaces, read at once: just past its LF, or
// nullptr for the general reading. Its LF lies ahead, and stops every scan.
const char* map_geometry::quick_line(const char* p, const char* end)
{
    if (!context_.seen_content) return nullptr;
    const line_start start = start_of(p);
    if (start == line_start::brace) {
        note_brace(p[0]);
        return p + 2;
    }
    if (start != line_start::comment) {
        if (start != line_start::groups || context_.depth < 2 || context_.mode() != line_mode::world) return nullptr;
        std::int64_t xyz[3][3];
        const char* q = p;
        for (int i = 0; i < 3; ++i) {
            if (i > 0 && *q++ != ' ') return nullptr;
            if (*q != '(' || !(q = read_written_point(q, xyz[i]))) return nullptr;
            ++q;
        }
        vec3d points[3];
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t a = 0; a < 3; ++a) points[i][a] = static_cast<double>(xyz[i][a]);
        note_face(points);
        p = q;
    } else {
        note_comment();
    }
    return find_char(p, end, '\n') + 1;
}

void map_geometry::finish()
{
    if (primitive_open_) close_primitive();
    if (entity_open_) close_entity();
}

void map_geometry::note_line(std::string_view line, const parsed_line* parsed)
{
    ++context_.lines;
    const std::string_view content = trim_line(line);
    const int depth_before = context_.depth;
    if (context_.observe(content)) {
        after_structure(depth_before);
        return;
    }
    if (content.starts_with("//") || content.empty()) return;
    if (context_.depth == 1 && content.starts_with("\"origin\"")) {
        const char* end = content.data() + content.size();
        const char* open = find_char(content.data() + 8, end, '"');
        map_number numbers[3];
        if (open != end && scan_numbers(open + 1, end, numbers, 3)) {
            const vec3d origin{number_value(numbers[0]), number_value(numbers[1]), number_value(numbers[2])};
            if (counted(origin[0]) && counted(origin[1]) && counted(origin[2])) {
                entity_has_origin_ = true;
                entity_origin_ = origin;
                context_.origin_seen();
                geometry_bounds ignored;
                add_piece({origin}, context_.lines, {"origin", 0}, ignored);
            }
        }
        return;
    }
    if (content.front() != '(') return;
    if (!parsed) {
        parse_line(content.data(), content.data() + content.size(), parsed_);
        parsed = &parsed_;
    }
    if (context_.depth >= 2) face_line(*parsed, content.data());
    else loose_points(*parsed);
}

// A brace or keyword line took the depth from `depth_before` to where it is.
void map_geometry::after_structure(int depth_before)
{
    if (context_.depth < depth_before) {
        if (depth_before == 2 && primitive_open_) close_primitive();
        if (depth_before == 1 && entity_open_) close_entity();
    } else if (context_.depth > depth_before) {
        if (context_.depth == 1) {
            ++entity_;
            primitive_ = -1;
            entity_open_ = true;
        }
        if (context_.depth == 2) open_primitive();
    }
}

void map_geometry::open_primitive()
{
    ++primitive_;
    primitive_open_ = true;
    primitive_line_ = context_.lines;
    faces_.clear();
    planes_.clear();
    points_.clear();
    in_patch_ = false;
    relative_planes_ = false;
}

void map_geometry::face_line(const parsed_line& line, const char* first)
{
    switch (context_.mode()) {
    case line_mode::relative:
    case line_mode::plane_brush: {
        // Plane brushes of an entity with an origin in a Version map are
        // stored relative to that origin; everything else stands where it is.
        relative_planes_ = context_.mode() == line_mode::relative;
        const int group = line.group_at(first);
        vec3d normal;
        double d;
        if (group >= 0 && line.holds(line.groups[static_cast<std::size_t>(group)], 4) &&
            group_values(line, line.groups[static_cast<std::size_t>(group)], normal, &d))
            planes_.push_back({normal, -d});
        return;
    }
    case line_mode::patch: {
        in_patch_ = true;
        // Rows hold control points ( x y z u v ) inside an outer group.
        for (std::size_t g = 1; g < line.groups.size(); ++g) {
            vec3d point;
            if (line.holds(line.groups[g], 5) && group_values(line, line.groups[g], point)) points_.push_back(point);
        }
        return;
    }
    case line_mode::untracked: return;
    default: {
        int groups[3];
        if (!line.face_points(first, groups)) return;
        vec3d points[3];
        for (std::size_t i = 0; i < 3; ++i)
            if (!group_values(line, line.groups[static_cast<std::size_t>(groups[i])], points[i])) return;
        add_face(points);
    }
    }
}

// Groups outside any brush, as in a map of bare faces: their points count.
void map_geometry::loose_points(const parsed_line& line)
{
    std::vector<vec3d> points;
    for (const line_group& g : line.groups) {
        vec3d point;
        if (line.holds(g, 3) && group_values(line, g, point)) points.push_back(point);
    }
    geometry_bounds ignored;
    if (!points.empty()) add_piece(points, context_.lines, {"points", 0}, ignored);
}

std::string map_geometry::piece_name::text() const
{
    const std::string_view k = kind;
    if (k == "points") return "a point group";
    std::string text = k == "origin" ? std::string("the origin") : std::string(k).append(" ").append(std::to_string(primitive));
    return text.append(" of entity ").append(std::to_string(entity));
}

void map_geometry::close_primitive()
{
    primitive_open_ = false;
    if (!in_patch_ && faces_.empty() && planes_.empty()) return; // no face: nothing there
    entity_has_brush_ = true;
    // A box square to the axes needs no corners, unless drawn.
    vec3d lo, hi;
    const bool square = !in_patch_ && !keep_outlines_ &&
                        (faces_.empty() ? square_box(planes_, lo, hi) : square_box(faces_, lo, hi));
    if (square && solid_box(lo, hi)) {
        if (relative_planes_)
            for (std::size_t a = 0; a < 3; ++a) lo[a] += entity_origin_[a], hi[a] += entity_origin_[a];
        geometry_bounds box;
        box.include(micro_point{to_micro(lo[0]), to_micro(lo[1]), to_micro(lo[2])});
        box.include(micro_point{to_micro(hi[0]), to_micro(hi[1]), to_micro(hi[2])});
        const bool beyond = add_box(box, primitive_line_, {"brush", primitive_});
        if (keep_pieces_) {
            pieces_.push_back({box, primitive_line_});
            marked_.push_back(beyond);
        }
        return;
    }
    std::vector<vec3d> corners;
    if (!in_patch_) {
        // A brush of point faces: their planes, and their points should
        // the planes enclose nothing.
        for (const point_face& f : faces_) {
            planes_.push_back(f.plane);
            points_.insert(points_.end(), std::begin(f.points), std::end(f.points));
        }
        corners = brush_corners(planes_);
        if (corners.empty() && !planes_.empty() && empty_brushes_++ == 0) first_empty_line_ = context_.lines;
        if (relative_planes_)
            for (vec3d& c : corners)
                for (std::size_t a = 0; a < 3; ++a) c[a] += entity_origin_[a];
    }
    const std::vector<vec3d>& points = corners.empty() ? points_ : corners;
    if (points.empty()) return;
    geometry_bounds box;
    const bool beyond = add_piece(points, primitive_line_, {in_patch_ ? "patch" : "brush", primitive_}, box);
    if (!keep_pieces_) return;
    pieces_.push_back({box, primitive_line_});
    marked_.push_back(beyond);
    if (keep_outlines_) keep_outline(points);
}

namespace {

// The points seen in a view: (x, y) from above, (x, z) from the side;
// turned first when a turn is given.
point2 seen(const vec3d& p, view v, const turn_matrix* turn)
{
    const std::size_t second = v == view::top ? 1 : 2;
    const vec3d q = turn ? turn->apply(p) : p;
    return {q[0], q[second]};
}

// Whether the points are the eight corners of a box square to the axes,
// whose outline in any view is its rectangle.
bool is_box(const std::vector<vec3d>& points, vec3d& lo, vec3d& hi)
{
    if (points.size() != 8) return false;
    lo = hi = points[0];
    for (const vec3d& p : points)
        for (std::size_t a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    for (const vec3d& p : points)
        for (std::size_t a = 0; a < 3; ++a)
            if (p[a] != lo[a] && p[a] != hi[a]) return false;
    return true;
}

} // namespace

// The outline in both views, before the move and, with a turn, after it.
// Every piece gets one, so that outlines and pieces share their indexes.
void map_geometry::keep_outline(const std::vector<vec3d>& points)
{
    vec3d lo, hi;
    const bool box = is_box(points, lo, hi);
    for (const view v : {view::top, view::side}) {
        for (const bool turned : {false, true}) {
            if (turned && turn_.identity()) continue;
            auto& outlines = (turned ? turned_ : before_)[static_cast<std::size_t>(v)].outlines;
            if (box) {
                // Its rectangle, counterclockwise, as the hull would give it.
                const point2 a = seen(lo, v, turned ? &turn_ : nullptr), b = seen(hi, v, turned ? &turn_ : nullptr);
                const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y),
                             y1 = std::max(a.y, b.y);
                outlines.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
                continue;
            }
            std::vector<point2> projected;
            for (const vec3d& c : points) projected.push_back(seen(c, v, turned ? &turn_ : nullptr));
            const std::vector<point2> outline = convex_hull(std::move(projected));
            // Copied to a vector of its own size: the hull's working room is
            // twice the points, and a large map holds hundreds of thousands.
            outlines.emplace_back(outline.begin(), outline.end());
        }
    }
}

void map_geometry::keep_dot(const vec3d& point)
{
    for (const view v : {view::top, view::side}) {
        before_[static_cast<std::size_t>(v)].dots.push_back(seen(point, v, nullptr));
        if (!turn_.identity()) turned_[static_cast<std::size_t>(v)].dots.push_back(seen(point, v, &turn_));
    }
}

void map_geometry::close_entity()
{
    if (entity_has_origin_ && !entity_has_brush_ && keep_outlines_) keep_dot(entity_origin_);
    entity_open_ = false;
    entity_has_brush_ = false;
    entity_has_origin_ = false;
}

bool map_geometry::add_piece(const std::vector<vec3d>& points, std::int64_t line, piece_name name,
                             geometry_bounds& piece)
{
    for (const vec3d& p : points) piece.include(micro_point{to_micro(p[0]), to_micro(p[1]), to_micro(p[2])});
    return add_box(piece, line, name);
}

bool map_geometry::add_box(const geometry_bounds& piece, std::int64_t line, piece_name name)
{
    name.entity = entity_;
    bounds_.include(piece);
    if (!limit_) return false;
    micro value = 0;
    const int axis = axis_beyond(turn_.apply(piece).moved(offsets_), *limit_, value);
    if (axis >= 0 && !breach_) breach_ = limit_breach{line, name.text(), static_cast<char>('x' + axis), value};
    return axis >= 0;
}
