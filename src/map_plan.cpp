#include "map_plan.h"

#include <cmath>

#include "map_syntax.h"

namespace {

// Coordinates this far out cannot be moved (they are beyond 32 bits), and
// would only wreck the picture's scale.
constexpr double largest_drawn = 1e10;

// Point groups at p, after white space, each of `count` numbers; as many
// as there are, up to `most`. Returns how many were read.
int read_groups(const char* p, const char* end, int count, vec3d* points, double* fourth, int most)
{
    int read = 0;
    for (; read < most; ++read) {
        p = skip_space(p, end);
        if (p == end || *p != '(') break;
        map_number numbers[5];
        const char* close = numbers_group(p, end, numbers, count);
        if (!close) break;
        for (int i = 0; i < 3; ++i) points[read][static_cast<std::size_t>(i)] = number_value(numbers[i]);
        if (fourth && count >= 4) fourth[read] = number_value(numbers[3]);
        for (int i = 0; i < (count >= 4 && fourth ? 4 : 3); ++i) {
            const double v = i < 3 ? points[read][static_cast<std::size_t>(i)] : fourth[read];
            if (!(std::fabs(v) <= largest_drawn)) return read; // also NaN
        }
        p = close + 1;
    }
    return read;
}

} // namespace

void map_plan::take(std::string_view lines)
{
    while (!lines.empty()) {
        const std::size_t nl = lines.find('\n');
        const std::size_t length = nl == std::string_view::npos ? lines.size() : nl + 1;
        take_line(lines.substr(0, length));
        lines.remove_prefix(length);
    }
}

void map_plan::take_line(std::string_view line)
{
    ++context_.lines;
    const std::string_view content = trim_line(line);
    const int depth_before = context_.depth;
    if (context_.observe(content)) {
        if (context_.depth < depth_before) {
            if (depth_before == 2) close_brush();
            if (depth_before == 1) close_entity();
        } else if (context_.depth > depth_before && context_.depth == 2) {
            planes_.clear();
            brush_points_.clear();
            in_patch_ = false;
        }
        return;
    }
    if (content.starts_with("//")) return;
    if (context_.depth == 1 && content.starts_with("\"origin\"")) {
        const char* open = find_char(content.data() + 8, content.data() + content.size(), '"');
        map_number numbers[3];
        const char* end = content.data() + content.size();
        if (open != end && scan_numbers(open + 1, end, numbers, 3)) {
            const vec3d origin{number_value(numbers[0]), number_value(numbers[1]), number_value(numbers[2])};
            if (std::fabs(origin[0]) <= largest_drawn && std::fabs(origin[1]) <= largest_drawn &&
                std::fabs(origin[2]) <= largest_drawn) {
                entity_has_origin_ = true;
                entity_origin_ = origin;
            }
        }
        return;
    }
    if (context_.depth >= 2 && !content.empty() && content.front() == '(') face_line(content);
}

void map_plan::face_line(std::string_view content)
{
    const char* p = content.data();
    const char* end = p + content.size();
    switch (context_.mode()) {
    case line_mode::plane_brush: {
        vec3d normal[1];
        double d[1];
        if (read_groups(p, end, 4, normal, d, 1) == 1) planes_.push_back({normal[0], -d[0]});
        return;
    }
    case line_mode::patch: {
        in_patch_ = true;
        // Rows hold control points ( x y z u v ) inside an outer group.
        for (const char* q = find_char(p + 1, end, '('); q < end; q = find_char(q + 1, end, '(')) {
            vec3d point[1];
            if (read_groups(q, end, 5, point, nullptr, 1) == 1) brush_points_.push_back({point[0][0], point[0][1]});
        }
        return;
    }
    case line_mode::untracked: return;
    default: {
        vec3d points[3];
        if (read_groups(p, end, 3, points, nullptr, 3) != 3) return;
        planes_.push_back(plane_from_points(points[0], points[1], points[2]));
        for (const vec3d& q : points) brush_points_.push_back({q[0], q[1]});
    }
    }
}

void map_plan::close_brush()
{
    entity_has_brush_ = true;
    std::vector<point2> outline;
    if (!in_patch_) outline = footprint(planes_);
    if (outline.empty()) {
        if (!in_patch_ && !planes_.empty()) {
            if (empty_brushes_++ == 0) first_empty_line_ = context_.lines;
        }
        outline = convex_hull(brush_points_);
    }
    // Brushes of entities whose primitives are stored relative to their
    // origin stand at that origin.
    if (context_.versioned && entity_has_origin_)
        for (point2& q : outline) q = {q.x + entity_origin_[0], q.y + entity_origin_[1]};
    // Copied to a vector of its own size: the hull's working room is twice
    // the points, and a large map holds hundreds of thousands of these.
    if (!outline.empty()) outlines_.emplace_back(outline.begin(), outline.end());
}

void map_plan::close_entity()
{
    if (entity_has_origin_ && !entity_has_brush_) dots_.push_back({entity_origin_[0], entity_origin_[1]});
    entity_has_brush_ = false;
    entity_has_origin_ = false;
}
