#pragma once

// A line of map text read once: every group in it (nested ones too), the
// numbers of each group that holds only numbers, and the questions every
// rule asks of them (is it a point, a plane, a texture matrix; where do a
// face's points stand). The rewriter, the texture lock and the geometry
// all work from this one reading.

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/decimal.h"

// A group "( … )" of a line.
struct line_group {
    const char* open;  // its '('
    const char* after; // just past its matching ')', or the line's end when it never closes
    int parent;        // the group it stands in, or -1
    int first_number;  // its numbers, in parsed_line::numbers, when it holds only numbers
    int number_count;  // how many: -1 when it holds anything else (a group, text)
    int child_count;   // groups directly inside it
    bool closed;       // its ')' is on the line
    bool only_groups;  // nothing but white space and groups inside it
};

class parsed_line {
public:
    const char* begin = nullptr;
    const char* end = nullptr;
    std::vector<line_group> groups; // in the order they open
    std::vector<map_number> numbers;

    // Whether the group closes and holds exactly `count` numbers, separated
    // by white space (or touching where the next starts with a sign).
    bool holds(const line_group& g, int count) const { return g.closed && g.number_count == count; }
    const map_number* numbers_of(const line_group& g) const { return numbers.data() + g.first_number; }

    // A brush primitive's texture matrix, "( ( m00 m01 m02 ) ( m10 m11 m12 ) )"
    // exactly, white space aside.
    bool is_texture_matrix(int group) const;

    // The group that opens at `p`, white space skipped first, or -1.
    int group_at(const char* p) const;
    // The next group after `group` at the same depth (the next child of
    // its parent), or -1.
    int next_sibling(int group) const;
    // The first group inside `group`, or -1.
    int first_child(int group) const;

    // The three groups of three numbers that a face starts with, from `from`
    // on, with only white space before and between them: their indexes in
    // `points`, and just past the third; nullptr when there are none.
    const char* face_points(const char* from, int (&points)[3]) const;
};

// Reads [begin, end) into `line`, whose buffers are kept for the next line.
void parse_line(const char* begin, const char* end, parsed_line& line);

// The texture fields after a face's three points: the texture's name, then
// five classic fields "xoff yoff rotation xscale yscale", or the axis form's
// "[ ux uy uz uoff ] [ vx vy vz voff ] rotation xscale yscale". Each number
// stands alone: white space, the line's end (or, in an axis, ']') after it.
struct face_fields {
    std::string_view name;
    bool axis_form = false;
    map_number u_axis[4];
    map_number v_axis[4];
    map_number values[5]; // classic: all five; axis form: rotation, xscale, yscale
};

// Reads them from `from`, just past a face's third point, to `end`; false
// when they are not there in either form.
bool read_face_fields(const char* from, const char* end, face_fields& fields);
