// Texture lock on brush primitive faces (brushDef and brushDef3 blocks), and
// the two rules by which compilers pick a classic face's texture axes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "rewrite_helpers.h"

namespace {

using vec3 = std::array<double, 3>;

double dot(const vec3& a, const vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A brush primitive face as a compiler reads it, parsed independently of the
// tool: its normal and its texture matrix.
struct primitive_face {
    // Not of unit length when it comes from three points; texture_at divides by the length.
    vec3 normal{};
    // One row for s and one for t, each with two factors and then an offset.
    double m[2][3]{};
};

// Reads token by token, so each parenthesis must have white space around it, in the table's faces
// as in the tool's output. `plane` says whether the face starts with a plane equation or with
// three points.
primitive_face parse_primitive(const std::string& line, bool plane)
{
    std::istringstream in(line);
    primitive_face f;
    std::string token;
    if (plane) {
        // Read only to get past it: the texture axes depend on the direction of the plane, not on
        // its distance.
        double d;
        in >> token >> f.normal[0] >> f.normal[1] >> f.normal[2] >> d >> token;
    } else {
        vec3 p[3];
        for (vec3& point : p) in >> token >> point[0] >> point[1] >> point[2] >> token;
        // The normal is the cross product of the edges from the second point to the first and to
        // the third. For ( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) they are (0, -64, 0) and (64, -64, 0),
        // which gives (0, 0, 4096), a face that looks up.
        const vec3 a{p[0][0] - p[1][0], p[0][1] - p[1][1], p[0][2] - p[1][2]};
        const vec3 b{p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
        f.normal = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    }
    in >> token;
    // The token taken just before is the outer parenthesis of the matrix; each row then brings a
    // pair of its own.
    for (auto& row : f.m) in >> token >> row[0] >> row[1] >> row[2] >> token;
    // A failed extraction makes the later ones fail too, so one check at the end covers the whole
    // line.
    EXPECT_FALSE(in.fail()) << line;
    return f;
}

// The (s, t) that the face's matrix gives a point, by the projection the
// compilers use: angles from the unit normal, then sines and cosines.
std::array<double, 2> texture_at(const primitive_face& f, const vec3& p)
{
    vec3 n = f.normal;
    const double length = std::sqrt(dot(n, n));
    for (double& c : n) {
        c /= length;
        // This has to come before the angles are taken, since atan2 looks only at the ratio of its
        // arguments. For the normal (0, 0.0000009, -1) a y left as it is would turn rot_z to 90
        // degrees instead of 0. It also turns -0 into 0, and atan2(0, -0) would be half a turn.
        if (std::fabs(c) < 1e-6) c = 0;
    }
    // For a face that looks up, (0, 0, 1), rot_y is -90 degrees and rot_z is 0, so the axes below
    // come out as S = (0, 1, 0) and T = (1, 0, 0), up to rounding.
    const double rot_y = -std::atan2(n[2], std::sqrt(n[0] * n[0] + n[1] * n[1]));
    const double rot_z = std::atan2(n[1], n[0]);
    const vec3 s_axis{-std::sin(rot_z), std::cos(rot_z), 0};
    const vec3 t_axis{-std::sin(rot_y) * std::cos(rot_z), -std::sin(rot_y) * std::sin(rot_z), -std::cos(rot_y)};
    const double x = dot(p, s_axis), y = dot(p, t_axis);
    return {f.m[0][0] * x + f.m[0][1] * y + f.m[0][2], f.m[1][0] * x + f.m[1][1] * y + f.m[1][2]};
}

// Wraps one face in a brush of the given kind and moves it by `t` with texture lock on. The
// enclosing entity has no keys, so no origin makes the face relative to it.
map_result lock_in_block(const std::string& keyword, const std::string& face, int_triple t,
                         axis_rule rule = axis_rule::largest)
{
    rewrite_settings settings{{t}};
    settings.texture_lock = true;
    settings.classic_axes = rule;
    return rewrite_map("{\n" + keyword + "\n{\n" + face + "\n}\n}\n", settings);
}

// The face line of a block rewritten by lock_in_block.
std::string face_line(const map_result& r)
{
    // The output starts with the entity's own "{" line, so the search begins after its two
    // characters and finds the brace of the block; the face is the line that follows.
    const std::size_t start = r.output.find("{\n", 2) + 2;
    return r.output.substr(start, r.output.find('\n', start) - start);
}

struct primitive_row {
    const char* keyword;
    const char* face;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// primitive_row. Without it, a failing case would be shown as raw bytes.
void PrintTo(const primitive_row& row, std::ostream* os) { *os << row.keyword << ": " << row.face; }

class primitive_invariant : public testing::TestWithParam<primitive_row> {};

TEST_P(primitive_invariant, moved_face_keeps_texture_coordinates_of_every_point)
{
    const primitive_row& row = GetParam();
    const bool plane = std::string(row.keyword) == "brushDef3";
    const primitive_face before = parse_primitive(row.face, plane);
    // The points need not lie on the face: the matrix gives every point of space a texture
    // position, so the comparison holds for them as well.
    const vec3 samples[] = {{0, 0, 0}, {64, -32, 16}, {-1000, 250, 4096}, {12.5, 7, -3}};
    for (const int_triple t : {int_triple{8, -8, 16}, int_triple{-13, 7, 100}, int_triple{1000, 0, -1},
                               int_triple{-65536, 131072, 4096}}) {
        const map_result r = lock_in_block(row.keyword, row.face, t);
        // An empty message means that the face was not counted as one whose texture could not be
        // locked.
        EXPECT_EQ(warning_message(r.warnings), "") << row.face;
        const primitive_face after = parse_primitive(face_line(r), plane);
        for (const vec3& p : samples) {
            // Texture lock means that a point carried along by the move finds the same (s, t)
            // under the new matrix as it had under the old one.
            const vec3 moved{p[0] + t.x, p[1] + t.y, p[2] + t.z};
            const auto was = texture_at(before, p);
            const auto now = texture_at(after, moved);
            // The tool writes offsets with eight digits after the point, which can be off by 5e-9;
            // the tolerance leaves as much again for the arithmetic here.
            EXPECT_NEAR(now[0], was[0], 1e-8) << face_line(r);
            EXPECT_NEAR(now[1], was[1], 1e-8) << face_line(r);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    faces, primitive_invariant,
    testing::Values(
        primitive_row{"brushDef", "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 0.015625 0 0.5 ) ( 0 0.015625 0.25 ) ) floor 0 0 0"},
        primitive_row{"brushDef", "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) top 0 0 0"},
        primitive_row{"brushDef", "( 0 0 0 ) ( 0 0 64 ) ( 0 64 0 ) ( ( 0.03125 0 -0.1 ) ( 0 0.03125 2 ) ) west 0 0 0"},
        primitive_row{"brushDef", "( 64 0 0 ) ( 64 64 0 ) ( 64 0 64 ) ( ( 0.03125 0 0 ) ( 0 0.03125 0 ) ) east 0 0 0"},
        primitive_row{"brushDef", "( 0 0 0 ) ( 64 0 0 ) ( 0 0 64 ) ( ( 0.015625 0 0 ) ( 0 -0.015625 0 ) ) south 0 0 0"},
        primitive_row{"brushDef", "( 0 64 0 ) ( 0 64 64 ) ( 64 64 0 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) north 0 0 0"},
        primitive_row{"brushDef", "( 0 0 0 ) ( 0 0 64 ) ( 64 -64 0 ) ( ( 0.011 0.011 0.3 ) ( -0.011 0.011 0 ) ) d45 0 0 0"},
        primitive_row{"brushDef", "( 0 0 0 ) ( 0 64 0 ) ( 64 0 -64 ) ( ( 0.02 0 0 ) ( 0 0.02 0 ) ) slope45 0 0 0"},
        primitive_row{"brushDef", "( 0 0 0 ) ( 64 -64 0 ) ( 0 64 -64 ) ( ( 0.004 -0.007 1.5 ) ( 0.007 0.004 -3 ) ) odd 0 0 0"},
        primitive_row{"brushDef3", "( 0 0 1 -16 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) floor 0 0 0"},
        primitive_row{"brushDef3", "( 0 0 -1 64 ) ( ( 0.0078125 0 0.5 ) ( 0 0.0078125 0.5 ) ) ceiling 0 0 0"},
        primitive_row{"brushDef3", "( 1 0 0 -64 ) ( ( 0.03125 0 0 ) ( 0 0.03125 0 ) ) wall 0 0 0"},
        primitive_row{"brushDef3", "( -1 0 0 0 ) ( ( 0.03125 0 0 ) ( 0 0.03125 0 ) ) wall 0 0 0"},
        primitive_row{"brushDef3", "( 0 1 0 8 ) ( ( 0.0625 0 0 ) ( 0 0.0625 0 ) ) wall 0 0 0"},
        primitive_row{"brushDef3", "( 0 -1 0 8 ) ( ( 0.0625 0 0 ) ( 0 0.0625 0 ) ) wall 0 0 0"},
        primitive_row{"brushDef3", "( 0.7071067812 0 0.7071067812 -40 ) ( ( 0.01 0 0 ) ( 0 0.01 0 ) ) ramp 0 0 0"},
        primitive_row{"brushDef3", "( 0.48 -0.6 0.64 -12.5 ) ( ( 0.006 -0.002 0.25 ) ( 0.002 0.006 0.75 ) ) tilt 0 0 0"},
        // A component below 1e-6 of the unit normal counts as 0.
        primitive_row{"brushDef3", "( 0.0000004 0 1 0 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) almost 0 0 0"},
        primitive_row{"brushDef3", "( 0 0.0000009 -1 0 ) ( ( 0.015625 0.003 0.1 ) ( 0 -0.015625 0 ) ) almost 0 0 0"}),
    [](const testing::TestParamInfo<primitive_row>& info) {
        // Test names may hold only letters, digits and underscores, which rules out the face's
        // text, and they must differ, which the index sees to.
        return std::string(info.param.keyword) + "_" + std::to_string(info.index);
    });

TEST(primitive_lock, worked_examples)
{
    // With dx and dy as the move along S and T, each row's offset loses its first factor times dx
    // plus its second factor times dy. In the fifth row, (-1, 8, 0) on a floor gives dx = 8 and dy
    // = -1, so the offsets become 0 - 0.3 * 8 = -2.4 and 0.056 + 0.007 = 0.063.
    struct row {
        const char* keyword;
        const char* face;
        int_triple t;
        const char* expected;
    } rows[] = {
        // Floor: S = (0, 1, 0), T = (1, 0, 0). Moved by (8, -8, 16): dx = -8,
        // dy = 8; m02 = 0.5 - 0.015625 * -8 = 0.625, m12 = 0.25 - 0.015625 * 8.
        {"brushDef", "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 0.015625 0 0.5 ) ( 0 0.015625 0.25 ) ) floor 0 0 0",
         {8, -8, 16}, "( 8 -8 16 ) ( 8 56 16 ) ( 72 -8 16 ) ( ( 0.015625 0 0.625 ) ( 0 0.015625 0.125 ) ) floor 0 0 0"},
        // Wall facing +x: S = (0, 1, 0), T = (0, 0, -1); dx = -8, dy = -16.
        {"brushDef3", "( 1 0 0 -64 ) ( ( 0.03125 0 0 ) ( 0 0.03125 0 ) ) wall 0 0 0", {8, -8, 16},
         "( 1 0 0 -72 ) ( ( 0.03125 0 0.25 ) ( 0 0.03125 0.5 ) ) wall 0 0 0"},
        // A floor moved only vertically keeps its matrix's text.
        {"brushDef", "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 0.015625 0 0.50 ) ( 0 0.015625 -0 ) ) floor 0 0 0",
         {0, 0, 16}, "( 0 0 16 ) ( 0 64 16 ) ( 64 0 16 ) ( ( 0.015625 0 0.50 ) ( 0 0.015625 -0 ) ) floor 0 0 0"},
        {"brushDef3", "( 0 0 1 -16 ) ( ( 0.0078125 0 1e-1 ) ( 0 0.0078125 0 ) ) floor 0 0 0", {0, 0, 16},
         "( 0 0 1 -32 ) ( ( 0.0078125 0 1e-1 ) ( 0 0.0078125 0 ) ) floor 0 0 0"},
        // Eight digits after the point, never "-0" or an exponent.
        {"brushDef3", "( 0 0 1 0 ) ( ( 0.3 0 0 ) ( 0 0.007 0.056 ) ) floor 0 0 0", {-1, 8, 0},
         "( 0 0 1 0 ) ( ( 0.3 0 -2.4 ) ( 0 0.007 0.063 ) ) floor 0 0 0"},
        {"brushDef3", "( 0 0 1 0 ) ( ( 0.3333333333 0 0 ) ( 0 1 0 ) ) floor 0 0 0", {0, 1, 0},
         "( 0 0 1 0 ) ( ( 0.3333333333 0 -0.33333333 ) ( 0 1 0 ) ) floor 0 0 0"},
    };
    for (const row& r : rows) {
        const map_result result = lock_in_block(r.keyword, r.face, r.t);
        // The whole line is compared as text, so numbers that did not have to change must keep
        // their spelling, such as 0.50 or 1e-1.
        EXPECT_EQ(face_line(result), r.expected);
        EXPECT_EQ(warning_message(result.warnings), "") << r.face;
    }
}

TEST(primitive_lock, faces_without_a_usable_matrix_are_counted)
{
    // In order: no matrix at all, rows of two numbers, a number too large for a double, a factor
    // too small for one, and a line that does not start with its plane.
    struct row {
        const char* keyword;
        const char* face;
    } rows[] = {
        {"brushDef", "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor 0 0 0 1 1"},
        {"brushDef", "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 1 0 ) ( 0 1 0 ) ) floor 0 0 0"},
        {"brushDef3", "( 0 0 1 0 ) ( ( 1 0 1e999 ) ( 0 1 0 ) ) floor 0 0 0"},
        {"brushDef3", "( 0 0 1 0 ) ( ( 1e-400 0 0 ) ( 0 1 0 ) ) floor 0 0 0"},
        {"brushDef3", "x ( 0 0 1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) floor 0 0 0"},
    };
    for (const row& r : rows) {
        const map_result result = lock_in_block(r.keyword, r.face, {8, -8, 16});
        EXPECT_EQ(result.warnings.faces.count, 1) << r.face;
        const std::string line = face_line(result);
        const std::string face = r.face;
        // Only the text from the texture name on is compared, because the points or plane before
        // it may have moved.
        EXPECT_EQ(line.substr(line.find("floor")), face.substr(face.find("floor"))) << line;
    }
}

TEST(primitive_lock, entity_relative_faces_keep_their_matrix)
{
    rewrite_settings settings{{{8, -8, 16}}};
    settings.texture_lock = true;
    // The origin key makes the planes of this entity relative to it, even though its value is all
    // zeros. The plane therefore keeps -16, where a moved one would read -32, and changing the
    // matrix would make the texture slide.
    const std::string map = "Version 2\n{\n\"origin\" \"0 0 0\"\n{\nbrushDef3\n{\n"
                            "( 0 0 1 -16 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) floor 0 0 0\n}\n}\n}\n";
    const map_result r = rewrite_map(map, settings);
    EXPECT_NE(r.output.find("( 0 0 1 -16 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) floor 0 0 0"), std::string::npos)
        << r.output;
    // Keeping the matrix is the right result here, so the face must not be counted as unlocked.
    EXPECT_EQ(warning_message(r.warnings), "");
}

TEST(axis_rule, the_rules_differ_only_near_a_tie)
{
    // The normal is (-0.7071513, 0, 0.7070623): X is larger by 8.9e-5, less
    // than the margin's 0.0001, so the margin rule keeps Z.
    const std::string face = "( 879.9989929199 -648 168 ) ( 864.0010070801 -648 152 ) "
                             "( 864.0010070801 -640 152 ) wall1 0 0 0 0.5 0.5 0 0 0\n";
    struct row {
        const char* face;
        axis_rule rule;
        const char* fields;
    } rows[] = {
        {face.c_str(), axis_rule::largest, "wall1 16 32 0 0.5 0.5 0 0 0\n"},  // X: u = (0, 1, 0), v = (0, 0, -1)
        {face.c_str(), axis_rule::margin, "wall1 -16 -16 0 0.5 0.5 0 0 0\n"}, // Z: u = (1, 0, 0), v = (0, -1, 0)
        // Exact ties go to Z before X, and X before Y, under both rules.
        {"( 0 0 0 ) ( 0 64 0 ) ( 64 0 -64 ) slope 0 0 0 1 1\n", axis_rule::largest, "slope -8 -8 0 1 1\n"},
        {"( 0 0 0 ) ( 0 64 0 ) ( 64 0 -64 ) slope 0 0 0 1 1\n", axis_rule::margin, "slope -8 -8 0 1 1\n"},
        {"( 0 0 0 ) ( 0 0 64 ) ( 64 -64 0 ) diagonal 0 0 0 1 1\n", axis_rule::largest, "diagonal 8 16 0 1 1\n"},
        {"( 0 0 0 ) ( 0 0 64 ) ( 64 -64 0 ) diagonal 0 0 0 1 1\n", axis_rule::margin, "diagonal 8 16 0 1 1\n"},
    };
    // Each offset loses the move along its axis divided by its scale. For the near tie under
    // `largest`, u = (0, 1, 0) gives -8 / 0.5 = -16, so 0 becomes 16; under `margin`, u = (1, 0,
    // 0) gives 8 / 0.5 = 16, so it becomes -16. The offsets thus show which axes were picked.
    for (const row& r : rows) {
        rewrite_settings settings{{{8, -8, 16}}};
        settings.texture_lock = true;
        settings.classic_axes = r.rule;
        bounds b = bounds_init();
        const std::string moved = rewrite(r.face, settings, b);
        // The first word of the expected fields is the texture name; searching for it skips the
        // moved points, which are not checked here.
        const std::string name = std::string(r.fields).substr(0, std::string(r.fields).find(' '));
        EXPECT_EQ(moved.substr(moved.find(name)), r.fields) << r.face;
    }
}

} // namespace
