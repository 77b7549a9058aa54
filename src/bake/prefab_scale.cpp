#include "bake/prefab_scale.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "map/map_context.h"
#include "map/prefab_placement.h"
#include "text/decimal_arithmetic.h"
#include "text/map_syntax.h"
#include "text/parsed_line.h"

namespace {

// A number of the line and what takes its place.
struct edit {
    std::string_view number;
    std::string text;
};

bool same_value(const map_number& a, const map_number& b) { return plain_decimal(a) == plain_decimal(b); }

bool is_one(const map_number& n) { return plain_decimal(n) == "1"; }

// One line's scaling, its edits gathered; its faces' textures follow.
class line_scaler {
public:
    line_scaler(const std::array<map_number, 3>& f, scale_outcome& outcome) : f_(f), outcome_(outcome)
    {
        uniform_ = same_value(f[0], f[1]) && same_value(f[1], f[2]);
    }

    // The line's numbers scaled as where it stands says; false when it cannot be.
    bool scale(std::string_view content, const map_context& context, std::vector<edit>& edits)
    {
        edits_ = &edits;
        line_number_ = context.lines;
        if (context.depth == 1) return origin(content);
        if (context.depth < 2) return true;
        parse_line(content.data(), content.data() + content.size(), line_);
        switch (context.mode()) {
        case line_mode::world: return context.in_brush() ? face(false) : true;
        case line_mode::brush_def: return face(true);
        case line_mode::plane_brush:
        case line_mode::relative: return plane();
        case line_mode::patch: return patch();
        case line_mode::untracked: return true;
        }
        return true;
    }

private:
    // n times the factor of `axis`, in place; false when too long.
    bool times(const map_number& n, int axis) { return times(n, f_[static_cast<std::size_t>(axis)]); }
    bool times(const map_number& n, const map_number& factor) { return scaled_field(n, factor, *edits_); }
    // n divided by the factor; false when it has no short decimal form.
    bool over(const map_number& n, const map_number& factor, std::vector<edit>& out)
    {
        if (is_one(factor)) return true;
        std::string text;
        if (!decimal_quotient(n, factor, text)) return false;
        out.push_back({n.text, std::move(text)});
        return true;
    }
    bool origin(std::string_view content)
    {
        const std::optional<key_value_line> kv = read_key_value(trim_line(content));
        if (!kv || kv->key != "origin") return true;
        map_number n[3];
        const char* end = kv->value.data() + kv->value.size();
        const char* p = kv->value.data();
        while (p < end && is_blank(*p)) ++p;
        if (scan_numbers(p, end, n, 3) != end) return true; // not three numbers: kept as the turn keeps it
        for (int axis = 0; axis < 3; ++axis)
            if (!times(n[axis], axis)) return false;
        return true;
    }

    // The axis all three points share a coordinate on (the face's normal),
    // or -1 for a slanted face.
    int normal_axis(const map_number* const (&points)[3]) const
    {
        for (int axis = 0; axis < 3; ++axis)
            if (same_value(points[0][axis], points[1][axis]) && same_value(points[1][axis], points[2][axis]))
                return axis;
        return -1;
    }

    bool face(bool primitive)
    {
        int groups[3];
        const char* after = line_.face_points(line_.begin, groups);
        if (!after) return true;
        const map_number* points[3];
        for (int i = 0; i < 3; ++i) {
            points[i] = line_.numbers_of(line_.groups[static_cast<std::size_t>(groups[i])]);
            for (int axis = 0; axis < 3; ++axis)
                if (!times(points[i][axis], axis)) return false;
        }
        const int normal = normal_axis(points);
        std::vector<edit> texture;
        const bool locked = primitive ? matrix(after, normal, texture) : fields(after, normal, texture);
        if (!locked) {
            outcome_.kept_faces.push_back(line_number_);
            return true;
        }
        edits_->insert(edits_->end(), texture.begin(), texture.end());
        return true;
    }

    // The factors along a face's two texture axes, or false for a slanted
    // face under a scale that is not uniform. Classic faces project on
    // (s, t) = (y, z), (x, z), (x, y) for normals x, y, z; brush primitives
    // on (y, z), (x, z), (y, x).
    bool in_plane(int normal, bool primitive, const map_number*& s, const map_number*& t) const
    {
        if (uniform_) {
            s = t = &f_[0];
            return true;
        }
        if (normal < 0) return false;
        static constexpr int classic[3][2] = {{1, 2}, {0, 2}, {0, 1}};
        static constexpr int primitives[3][2] = {{1, 2}, {0, 2}, {1, 0}};
        const int(&axes)[2] = (primitive ? primitives : classic)[normal];
        s = &f_[static_cast<std::size_t>(axes[0])];
        t = &f_[static_cast<std::size_t>(axes[1])];
        return true;
    }

    bool fields(const char* after, int normal, std::vector<edit>& out)
    {
        face_fields f;
        if (!read_face_fields(after, line_.end, f)) return false;
        const map_number *s = nullptr, *t = nullptr;
        if (f.axis_form) return axis_fields(f, out);
        if (!in_plane(normal, false, s, t)) return false;
        // A rotation of a quarter turn swaps which axis each scale runs along.
        if (!same_value(*s, *t)) {
            int quarters = 0;
            if (!quarter_turns_of(f.values[2].text, quarters)) return false;
            if (quarters % 2) std::swap(s, t);
        }
        return scaled_field(f.values[3], *s, out) && scaled_field(f.values[4], *t, out);
    }

    // n times the factor, its edit in `out`; false when too long.
    bool scaled_field(const map_number& n, const map_number& factor, std::vector<edit>& out)
    {
        if (is_one(factor)) return true;
        std::string text;
        if (!decimal_product(n, factor, text)) return false;
        out.push_back({n.text, std::move(text)});
        return true;
    }

    // s = p·u / scale_u + offset keeps its value at S·p when u becomes
    // P·S⁻¹u and scale_u becomes P·scale_u, P the product of the factors:
    // u is kept and its scale multiplied by a factor where u lies along one
    // axis or the scale is uniform.
    bool axis_fields(const face_fields& f, std::vector<edit>& out)
    {
        const map_number* axes[2] = {f.u_axis, f.v_axis};
        for (int a = 0; a < 2; ++a) {
            const map_number* u = axes[a];
            const map_number& scale = f.values[1 + a];
            int along = -1, nonzero = 0;
            for (int i = 0; i < 3; ++i)
                if (number_value(u[i]) != 0) {
                    along = i;
                    ++nonzero;
                }
            if (uniform_ || nonzero <= 1) {
                if (!scaled_field(scale, f_[static_cast<std::size_t>(uniform_ || along < 0 ? 0 : along)], out))
                    return false;
                continue;
            }
            // P·S⁻¹u: each component times the other two factors.
            for (int i = 0; i < 3; ++i) {
                std::string first, both;
                map_number partial;
                if (!decimal_product(u[i], f_[static_cast<std::size_t>((i + 1) % 3)], first) ||
                    !read_number(first, partial) ||
                    !decimal_product(partial, f_[static_cast<std::size_t>((i + 2) % 3)], both))
                    return false;
                out.push_back({u[i].text, std::move(both)});
            }
            std::string xy, xyz;
            map_number partial, product;
            if (!decimal_product(f_[0], f_[1], xy) || !read_number(xy, partial) ||
                !decimal_product(partial, f_[2], xyz) || !read_number(xyz, product) ||
                !scaled_field(scale, product, out))
                return false;
        }
        return true;
    }

    // A brush primitive's matrix: its columns for S and T divided by the
    // factors along them.
    bool matrix(const char* after_points, int normal, std::vector<edit>& out)
    {
        const int group = line_.group_at(after_points);
        if (group < 0 || !line_.is_texture_matrix(group)) return false;
        const map_number *s = nullptr, *t = nullptr;
        if (!in_plane(normal, true, s, t)) return false;
        const int first = line_.first_child(group);
        const int rows[2] = {first, line_.next_sibling(first)};
        for (const int row : rows) {
            const map_number* m = line_.numbers_of(line_.groups[static_cast<std::size_t>(row)]);
            if (!over(m[0], *s, out) || !over(m[1], *t, out)) return false;
        }
        return true;
    }

    // "( a b c d )": a uniform scale k keeps the normal and makes d d·k;
    // the texture matrix as a brush primitive's.
    bool plane()
    {
        if (line_.groups.empty() || !line_.holds(line_.groups[0], 4)) return true;
        if (!uniform_) {
            outcome_.plane_line = -1; // the caller knows the line
            return false;
        }
        if (!times(line_.numbers_of(line_.groups[0])[3], f_[0])) return false;
        std::vector<edit> texture;
        if (!matrix(line_.groups[0].after, 2, texture)) {
            outcome_.kept_faces.push_back(line_number_);
            return true;
        }
        edits_->insert(edits_->end(), texture.begin(), texture.end());
        return true;
    }

    // Control points ( x y z u v ): the position scaled, the texture kept.
    bool patch()
    {
        for (const line_group& g : line_.groups) {
            // Rows of control points stand in a group; the patch's size line does not.
            if (g.parent < 0 || !line_.holds(g, 5)) continue;
            const map_number* n = line_.numbers_of(g);
            for (int axis = 0; axis < 3; ++axis)
                if (!times(n[axis], axis)) return false;
        }
        return true;
    }

    const std::array<map_number, 3>& f_;
    scale_outcome& outcome_;
    bool uniform_ = false;
    parsed_line line_;
    std::vector<edit>* edits_ = nullptr;
    std::int64_t line_number_ = 0;
};

std::string_view without_line_end(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

} // namespace

scale_outcome scale_prefab(std::string_view text, const std::array<map_number, 3>& factors, std::string& scaled)
{
    scale_outcome outcome;
    line_scaler scaler(factors, outcome);
    map_context context;
    std::vector<edit> edits;
    scaled.clear();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t nl = text.find('\n', at);
        const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        const std::string_view line = text.substr(at, next - at);
        at = next;
        const std::string_view content = without_line_end(line);
        ++context.lines;
        edits.clear();
        if (!context.observe(trim_line(content)) && !scaler.scale(content, context, edits)) {
            if (outcome.plane_line) outcome.plane_line = context.lines;
            else outcome.long_line = context.lines;
            return outcome;
        }
        // Copied around the edits, in the line's order.
        std::sort(edits.begin(), edits.end(),
                  [](const edit& a, const edit& b) { return a.number.data() < b.number.data(); });
        const char* p = line.data();
        for (const edit& e : edits) {
            scaled.append(p, static_cast<std::size_t>(e.number.data() - p));
            scaled += e.text;
            p = e.number.data() + e.number.size();
        }
        scaled.append(p, static_cast<std::size_t>(line.data() + line.size() - p));
    }
    return outcome;
}
