#pragma once

// A map's geometry, gathered from its lines as they are read: the corners
// of every brush (computed from its planes, whatever the face form), the
// control points of every patch, and the origin of every entity that has
// one. It gives the bounds that placing a map uses (--center, --limit, the
// report, the picture's legend), the first piece beyond a limit, and, for
// the plan picture, each piece's outline seen from above.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/brush_corners.h"
#include "map/geometry_bounds.h"
#include "map/map_context.h"
#include "map/turn_matrix.h"
#include "text/int_triple.h"
#include "text/padded_lines.h"
#include "text/parsed_line.h"

// The first piece of the map that lies beyond the limit once moved.
struct limit_breach {
    std::int64_t line = 0; // where the piece starts
    std::string what;      // "brush 3 of entity 1", "patch 0 of entity 4", "the origin of entity 2"
    char axis = 'x';
    micro value = 0;       // the moved coordinate beyond the limit
};

// What the plan picture draws of a map in one view: the outline of every
// brush and patch, and a dot for every point entity.
struct drawing {
    std::vector<std::vector<point2>> outlines; // the same index as the map's pieces
    std::vector<point2> dots;
};

// The picture's two views: from above (x, y), and from the side (x, z).
enum class view { top, side };

// A brush or patch: its box where it stands in the file, and its first line.
struct piece_box {
    geometry_bounds box;
    std::int64_t line = 0;
};

class map_geometry {
public:
    // `keep_outlines`: also keep what the plan picture draws; `keep_pieces`:
    // the box of every brush and patch (outlines keep them too).
    explicit map_geometry(bool keep_outlines = false, bool keep_pieces = false)
        : keep_outlines_(keep_outlines), keep_pieces_(keep_outlines || keep_pieces)
    {
    }

    // The move the map gets, p -> turn·p + offsets: pieces are checked
    // against a limit where they land, and outlines kept where they land too.
    void set_move(const turn_matrix& turn, const int_triple& offsets);
    // Checks every piece, once moved, against -limit..limit.
    void watch_limit(std::int32_t limit) { limit_ = limit; }

    // Takes note of whole lines of the map, in order.
    void note_lines(std::string_view lines);
    // The same, for lines with read_padding readable bytes after them: the
    // lines most maps are made of (braces, comments, faces of whole-number
    // points) are then read without the general reading.
    void note_lines(const padded_lines& lines);
    // One line at a time, for a reader that has already told what the line
    // is: a "{" or "}" line, a comment, a brush face given by its three
    // points, or any line at all.
    // Inline: every brush opens and closes here.
    void note_brace(char brace)
    {
        ++context_.lines;
        const int depth_before = context_.depth;
        context_.observe_brace(brace);
        after_structure(depth_before);
    }
    void note_comment() { ++context_.lines; }
    [[gnu::always_inline]] void note_face(const vec3d (&points)[3])
    {
        ++context_.lines;
        add_face(points);
    }
    void note_line(std::string_view line, const parsed_line* parsed = nullptr);
    // The map ended: brushes and entities still open count as they stand.
    void finish();

    // Bounds of the geometry where it stands in the file (before a move).
    const geometry_bounds& bounds() const { return bounds_; }
    const std::optional<limit_breach>& breach() const { return breach_; }

    // The map drawn before the move, or after its turn (before its offsets;
    // the same as before when there is no turn).
    const drawing& drawn(view v, bool turned) const
    {
        const auto i = static_cast<std::size_t>(v);
        return turned && !turn_.identity() ? turned_[i] : before_[i];
    }
    // Brushes and patches, in the order of the outlines; and those marked
    // (beyond the limit, or overlapping another map), drawn in warning colour.
    const std::vector<piece_box>& pieces() const { return pieces_; }
    const std::vector<bool>& marked() const { return marked_; }
    void mark(std::size_t piece) { marked_[piece] = true; }
    // Brushes whose planes enclose no volume (counted by their points), and
    // the line that closes the first.
    std::int64_t empty_brushes() const { return empty_brushes_; }
    std::int64_t first_empty_line() const { return first_empty_line_; }

private:
    const char* quick_line(const char* p, const char* end);
    void after_structure(int depth_before);
    // Inline: every face of a followed map comes here.
    [[gnu::always_inline]] void add_face(const vec3d (&points)[3])
    {
        faces_.push_back({plane_from_points(points[0], points[1], points[2]), {points[0], points[1], points[2]}});
    }
    void face_line(const parsed_line& line, const char* first);
    void loose_points(const parsed_line& line);
    void open_primitive();
    void close_primitive();
    void close_entity();
    // What a piece is, for messages: a brush or patch of an entity, an
    // entity's origin, or loose points.
    struct piece_name {
        const char* kind; // "brush", "patch", "origin" or "points"
        std::int64_t primitive;
        std::int64_t entity = 0;
        std::string text() const;
    };
    void keep_outline(const std::vector<vec3d>& points);
    void keep_dot(const vec3d& point);
    // A piece of geometry: its points, where it starts and what it is; `box`
    // receives its bounds. Returns whether it lies beyond the limit, once moved.
    bool add_piece(const std::vector<vec3d>& points, std::int64_t line, piece_name name, geometry_bounds& box);
    // The same for a piece whose bounds are known.
    bool add_box(const geometry_bounds& box, std::int64_t line, piece_name name);

    bool keep_outlines_;
    bool keep_pieces_;
    std::optional<std::int32_t> limit_;
    turn_matrix turn_;
    int_triple offsets_;
    map_context context_;
    // The brush being read: its faces given by points, or its planes; or
    // the patch's control points.
    std::vector<point_face> faces_;
    std::vector<half_space> planes_;
    std::vector<vec3d> points_;
    parsed_line parsed_;             // a line read here, when it comes unread
    bool in_patch_ = false;
    bool relative_planes_ = false;   // plane brush stored relative to its entity's origin
    bool primitive_open_ = false;
    std::int64_t primitive_line_ = 0;
    std::int64_t entity_ = -1;       // index of the entity being read
    std::int64_t primitive_ = -1;    // index of its primitive being read
    bool entity_open_ = false;
    bool entity_has_brush_ = false;
    bool entity_has_origin_ = false;
    vec3d entity_origin_{};
    geometry_bounds bounds_;
    std::optional<limit_breach> breach_;
    drawing before_[2];
    drawing turned_[2];
    std::vector<piece_box> pieces_;
    std::vector<bool> marked_;
    std::int64_t empty_brushes_ = 0;
    std::int64_t first_empty_line_ = 0;
};
