/*
 * Checks that moving a face with texture_lock on leaves the texture where it was on the surface.
 * The parameterized test parses a face line, moves it through lock(), parses the result and
 * compares texture_at() for each point before the move with the shifted point after it. That
 * parser and projection are written here, apart from the rewriter, so a mistake in its arithmetic
 * is not repeated in the check. The other tests pin exact output text, faces that keep their text
 * and are counted in kept_faces, and the default of leaving offsets alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "rewrite_helpers.h"

namespace {

using vec3 = std::array<double, 3>;

// A face as a map editor reads it, parsed independently of the tool.
struct face {
    // Points in file order. The order decides only the sign of the normal, which texture_at()
    // drops by comparing magnitudes.
    vec3 p[3];
    // True when the line spells out its axes in brackets. Otherwise u_axis and v_axis stay zero
    // and texture_at() derives the axes from the points.
    bool axis_form = false;
    vec3 u_axis{}, v_axis{};
    double u_offset = 0, v_offset = 0, rotation = 0, x_scale = 1, y_scale = 1;
};

// Reads by white space, so brackets must stand apart from numbers and the texture name must be a
// single word. Fields after the y scale are ignored.
face parse_face(const std::string& line)
{
    std::istringstream in(line);
    face f;
    std::string token, name;
    for (vec3& point : f.p) in >> token >> point[0] >> point[1] >> point[2] >> token;
    in >> name >> token;
    // The token after the name tells the two forms apart: "[" opens the first axis, anything else
    // is already the u offset.
    if (token == "[") {
        f.axis_form = true;
        in >> f.u_axis[0] >> f.u_axis[1] >> f.u_axis[2] >> f.u_offset >> token >> token;
        in >> f.v_axis[0] >> f.v_axis[1] >> f.v_axis[2] >> f.v_offset >> token;
    } else {
        f.u_offset = std::stod(token);
        in >> f.v_offset;
    }
    in >> f.rotation >> f.x_scale >> f.y_scale;
    // Does not stop the test: the face is still returned, with whatever fields were read.
    EXPECT_FALSE(in.fail()) << line;
    // A scale of 0 counts as 1, which also keeps texture_at() from dividing by zero.
    if (f.x_scale == 0) f.x_scale = 1;
    if (f.y_scale == 0) f.y_scale = 1;
    return f;
}

double dot(const vec3& a, const vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The texture coordinates that a face gives a point on it.
std::array<double, 2> texture_at(const face& f, const vec3& point)
{
    vec3 u = f.u_axis, v = f.v_axis;
    // Without written axes, the texture is projected along the coordinate axis nearest the normal.
    // With them, the rotation field plays no part in the result.
    if (!f.axis_form) {
        const vec3 a{f.p[0][0] - f.p[1][0], f.p[0][1] - f.p[1][1], f.p[0][2] - f.p[1][2]};
        const vec3 b{f.p[2][0] - f.p[1][0], f.p[2][1] - f.p[1][1], f.p[2][2] - f.p[1][2]};
        // Cross product of the two edges leaving p[1]. It is not normalized, since only the
        // relative sizes of its components matter.
        const vec3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        int s, r;
        // The >= signs settle ties: z wins over x and y, and x wins over y. A normal of (4096, 0,
        // 4096) therefore projects along z. s and r are the two coordinates left in the
        // projection, in which the rotation below turns both axes.
        if (az >= ax && az >= ay) u = {1, 0, 0}, v = {0, -1, 0}, s = 0, r = 1;
        else if (ax >= ay) u = {0, 1, 0}, v = {0, 0, -1}, s = 1, r = 2;
        else u = {1, 0, 0}, v = {0, 0, -1}, s = 0, r = 2;
        const double angle = f.rotation * std::acos(-1.0) / 180.0;
        for (vec3* w : {&u, &v}) {
            // Both old components are saved first, because the first assignment would otherwise
            // feed a changed value into the second.
            const double ws = (*w)[s], wr = (*w)[r];
            (*w)[s] = std::cos(angle) * ws - std::sin(angle) * wr;
            (*w)[r] = std::sin(angle) * ws + std::cos(angle) * wr;
        }
    }
    // Moving by t adds dot(t, u) / x_scale to the first coordinate, so the offset has to drop by
    // that amount for the texture to stay put.
    return {dot(point, u) / f.x_scale + f.u_offset, dot(point, v) / f.y_scale + f.v_offset};
}

std::string lock(const std::string& line, int_triple t, line_report* report = nullptr)
{
    bounds b = bounds_init();
    rewrite_settings settings{{t}};
    settings.texture_lock = true;
    return rewrite(line, settings, b, report);
}

class texture_invariant : public testing::TestWithParam<const char*> {};

TEST_P(texture_invariant, moved_face_keeps_texture_coordinates_of_its_points)
{
    const std::string line = GetParam();
    const face before = parse_face(line);
    // The moves mix signs and sizes, with a zero in the last one, so that a swapped axis or lost
    // sign shows up.
    for (const int_triple t : {int_triple{8, -8, 16}, int_triple{-13, 7, 100}, int_triple{1000, 0, -1}}) {
        line_report report;
        const std::string moved = lock(line + "\n", t, &report);
        // A face kept as it was would have moved without its texture, so a line of this suite must
        // not be counted.
        EXPECT_EQ(report.kept_faces, 0);
        const face after = parse_face(moved);
        const vec3 shift{double(t.x), double(t.y), double(t.z)};
        std::vector<vec3> points(before.p, before.p + 3);
        vec3 inside;
        for (int i = 0; i < 3; ++i)
            inside[i] = before.p[0][i] + 0.3 * (before.p[1][i] - before.p[0][i]) + 0.7 * (before.p[2][i] - before.p[0][i]);
        points.push_back(inside);
        for (const vec3& p : points) {
            const vec3 q{p[0] + shift[0], p[1] + shift[1], p[2] + shift[2]};
            const auto was = texture_at(before, p);
            const auto now = texture_at(after, q);
            // Coordinates are compared as they are, not modulo a texture size, so an offset
            // wrapped by whole textures would fail. The tolerance leaves room for offsets rounded
            // to six decimals, which are off by at most 0.0000005.
            EXPECT_NEAR(now[0], was[0], 1e-6) << moved;
            EXPECT_NEAR(now[1], was[1], 1e-6) << moved;
        }
    }
}

// Covers each projection axis, the ties between them, negative and zero scales, and rotations
// below 0 and above 360. The last two lines give their axes in brackets.
INSTANTIATE_TEST_SUITE_P(
    faces, texture_invariant,
    testing::Values(
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor 0 0 0 1 1",          // normal down
        "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ceiling 3 -5 0 1 1",     // normal up
        "( 0 0 0 ) ( 0 0 64 ) ( 0 64 0 ) west 0 0 0 0.5 0.5",        // normal along x
        "( 64 0 0 ) ( 64 64 0 ) ( 64 0 64 ) east 16 16 90 1 1",
        "( 0 0 0 ) ( 64 0 0 ) ( 0 0 64 ) south 0 0 180 -1 1",        // normal along y
        "( 0 64 0 ) ( 0 64 64 ) ( 64 64 0 ) north 1.5 -2.25 270 1 -1",
        "( 0 0 0 ) ( 0 0 64 ) ( 64 -64 0 ) diagonal 0 0 30 1 1",      // x and y tie: X
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 -64 ) slope 0 0 45 0 0",         // x and z tie: Z
        "( 0 0 0 ) ( 64 0 0 ) ( 0 64 -64 ) ramp 7 7 -30 0.25 2",      // y and z tie: Z
        "( 0 0 0 ) ( 64 -64 0 ) ( 0 64 -64 ) corner 0 0 0 1 1",       // all three tie: Z
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor -6.93889e-18 -0 390 1 1",
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) tilted [ 0.8 0.6 0 3.5 ] [ 0 0.6 -0.8 -2 ] 0 0.5 0.5",
        "( 0 0 0 ) ( 0 0 64 ) ( 0 64 0 ) wall [ 0 0.7071067811865476 0.7071067811865476 0 ] "
        "[ 0.5773502691896258 -0.5773502691896258 0.5773502691896258 0 ] 0 -1 0"));

TEST(texture_lock, exact_offsets)
{
    // In the third row, u moves by 1 at scale 3, so 1e-7 - 1/3 is written as -0.333333. Its v axis
    // is (0, -1, 0), so moving y by 4 turns the offset 4 into 8.
    struct row {
        const char* line;
        int_triple t;
        const char* expected;
    } rows[] = {
        // The floor moved by (8, -8, 16): both offsets go down by 8.
        {"( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor 0 0 0 1 1\n", {8, -8, 16},
         "( 8 -8 16 ) ( 8 56 16 ) ( 72 -8 16 ) floor -8 -8 0 1 1\n"},
        // Offsets the move does not change keep their text; extra fields stay.
        {"( 0 0 0 ) ( 0 0 64 ) ( 0 64 0 ) wall 0.50 -0 0 1 1 0 134217728 0\n", {8, 0, 0},
         "( 8 0 0 ) ( 8 0 64 ) ( 8 64 0 ) wall 0.50 -0 0 1 1 0 134217728 0\n"},
        // Changed offsets are plain decimals of at most six digits, never "-0".
        {"( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor 1e-7 4 0 3 1\n", {1, 4, 0},
         "( 1 4 0 ) ( 1 68 0 ) ( 65 4 0 ) floor -0.333333 8 0 3 1\n"},
        {"( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor 4 0 0 1 1\n", {4, 0, 0},
         "( 4 0 0 ) ( 4 64 0 ) ( 68 0 0 ) floor 0 0 0 1 1\n"},
    };
    for (const row& r : rows) EXPECT_EQ(lock(r.line, r.t), r.expected);
}

TEST(texture_lock, faces_of_other_forms_keep_their_text_and_are_counted)
{
    // In order: a matrix before the name, no rotation or scales, and a single bracketed axis.
    for (const char* line : {"( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) floor 0 0 0\n",
                             "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor 0 0\n",
                             "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor [ 1 0 0 0 ] 0 1 1\n",
                             // An offset too large to write in plain decimal is left alone.
                             "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor 1e300 0 0 1 1\n"}) {
        line_report report;
        const std::string moved = lock(line, {8, 8, 8}, &report);
        EXPECT_EQ(report.kept_faces, 1) << line;
        // Compares everything from the ")" of the third point on. It stands at index 30 in both
        // texts, and each search starts past the second point's ")" at 19.
        EXPECT_EQ(moved.substr(moved.find(')', 30)), std::string(line).substr(std::string(line).find(')', 24)))
            << moved;
    }
    // Two groups do not make a face, so nothing is counted as kept.
    line_report report;
    lock("( 1 2 3 ) ( 4 5 6 ) just two groups\n", {8, 8, 8}, &report);
    EXPECT_EQ(report.kept_faces, 0);
}

TEST(texture_lock, off_by_default)
{
    // With the lock on, the first row of exact_offsets turns these same offsets into -8 -8.
    EXPECT_EQ(rewrite("( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor 0 0 0 1 1\n", {8, -8, 16}),
              "( 8 -8 16 ) ( 8 56 16 ) ( 72 -8 16 ) floor 0 0 0 1 1\n");
}

TEST(texture_lock, plane_faces_without_a_matrix_are_counted_as_kept)
{
    rewrite_settings settings{{{8, 0, 0}}};
    settings.texture_lock = true;
    const map_result r = rewrite_map("brushDef3\n{\n( 1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
                                     "( 1 0 0 -8 ) \"a\" 0 0 0\n}\n",
                                     settings);
    EXPECT_EQ(r.warnings.faces.count, 1);
    EXPECT_EQ(r.warnings.faces.first_line, 4);
}

} // namespace
