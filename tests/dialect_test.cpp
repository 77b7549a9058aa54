/*
 * Runs small maps through rewrite_map and compares text, bounds and warnings for constructs beyond
 * plain brush points: patches, plane equations, texture matrices, entity origins, group transforms
 * and nested blocks. Most tests share one offset and state the expected text literally, so spacing
 * and kept numbers are checked too. For plane brushes the output is also parsed back and its
 * corners are computed, which proves the geometry independently of how the numbers are written.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "rewrite_helpers.h"

namespace {

// Adds 8 to x, -8 to y and 16 to z; the expected texts below follow from these three numbers.
const rewrite_settings move_8_m8_16{{{8, -8, 16}}};

TEST(patch, control_points_move_and_texture_coordinates_stay)
{
    // A control point has five numbers, of which the first three move. The line ( 3 3 0 0 0 ) has
    // five as well but must stay as written, since it is not nested inside a row.
    const std::string map = "{\n"
                            "patchDef2\n"
                            "{\n"
                            "textures/Common/Caulk\n"
                            "( 3 3 0 0 0 )\n"
                            "(\n"
                            "( ( -64 -64 0 0 0 ) ( -64 0 0.5 0 0.5 ) ( -64 64 0 0 1 ) )\n"
                            "( ( 0 -64 0 0.5 0 ) ( 0 0 12.25 0.5 0.5 ) ( 0 64 0 0.5 1 ) )\n"
                            "( ( 64 -64 0 1 0 ) ( 64 0 -0.75 1 0.5 ) ( 64 64 0 1 1 ) )\n"
                            ")\n"
                            "}\n"
                            "}\n";
    const std::string expected = "{\n"
                                 "patchDef2\n"
                                 "{\n"
                                 "textures/Common/Caulk\n"
                                 "( 3 3 0 0 0 )\n"
                                 "(\n"
                                 "( ( -56 -72 16 0 0 ) ( -56 -8 16.5 0 0.5 ) ( -56 56 16 0 1 ) )\n"
                                 "( ( 8 -72 16 0.5 0 ) ( 8 -8 28.25 0.5 0.5 ) ( 8 56 16 0.5 1 ) )\n"
                                 "( ( 72 -72 16 1 0 ) ( 72 -8 15.25 1 0.5 ) ( 72 56 16 1 1 ) )\n"
                                 ")\n"
                                 "}\n"
                                 "}\n";
    const map_result r = rewrite_map(map, move_8_m8_16);
    EXPECT_EQ(r.output, expected);
    EXPECT_EQ(warning_message(r.warnings), "");
    // The bounds are whole numbers around the moved points: the lowest z is -0.75 + 16 = 15.25,
    // giving 15, and the highest is 12.25 + 16 = 28.25, giving 29.
    EXPECT_EQ(r.box.mins, (int_triple{-56, -72, 15}));
    EXPECT_EQ(r.box.maxs, (int_triple{72, 56, 29}));
}

TEST(patch, unknown_groups_in_a_patch_are_kept_and_counted)
{
    // The three-number group is left alone and counted once, yet its neighbour in the same row
    // still moves: 1 + 8, 2 - 8 and 3 + 16 give 9 -6 19, and the 4 5 behind them stays.
    const map_result r = rewrite_map("patchDef3\n{\n( ( 1 2 3 ) ( 1 2 3 4 5 ) )\n}\n", move_8_m8_16);
    EXPECT_EQ(r.output, "patchDef3\n{\n( ( 1 2 3 ) ( 9 -6 19 4 5 ) )\n}\n");
    EXPECT_EQ(r.warnings.groups.count, 1);
}

// Solves three planes a·p + d = 0 for their common point.
std::array<double, 3> vertex(const std::array<std::array<double, 4>, 3>& planes)
{
    // Determinant of a 3 by 3 matrix, expanded along its first row.
    auto det = [](const std::array<std::array<double, 3>, 3>& m) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    std::array<std::array<double, 3>, 3> m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = planes[i][j];
    // Cramer's rule divides by this determinant, so the three normals must be linearly
    // independent; two parallel planes would make it zero. Callers pick one plane from each pair
    // of opposite faces.
    const double whole = det(m);
    std::array<double, 3> p;
    for (int axis = 0; axis < 3; ++axis) {
        auto replaced = m;
        // The equations read a·p = -d, so the column for this axis is replaced by the negated
        // fourth numbers.
        for (int i = 0; i < 3; ++i) replaced[i][axis] = -planes[i][3];
        p[axis] = det(replaced) / whole;
    }
    return p;
}

// Collects the planes in line order, which lets the caller pair those before and after a rewrite
// by index.
std::vector<std::array<double, 4>> planes_of(const std::string& map)
{
    std::vector<std::array<double, 4>> planes;
    std::istringstream lines(map);
    std::string line;
    while (std::getline(lines, line)) {
        std::array<double, 4> plane;
        // sscanf returns how many numbers it converted, so braces, keywords and other lines give
        // fewer than four and are skipped.
        if (std::sscanf(line.c_str(), " ( %lf %lf %lf %lf )", &plane[0], &plane[1], &plane[2], &plane[3]) == 4)
            planes.push_back(plane);
    }
    return planes;
}

TEST(plane_brush, moved_planes_enclose_the_moved_box)
{
    // A box turned about z: 0.6x + 0.8y within ±10, 0.8x - 0.6y within ±5, z within ±32.
    const std::string map = "{\n"
                            " brushDef3\n"
                            " {\n"
                            "  ( 0.6 0.8 0 -10 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/Base/Wall\" 0 0 0\n"
                            "  ( -0.6 -0.8 0 -10 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/Base/Wall\" 0 0 0\n"
                            "  ( 0.8 -0.6 0 -5 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/Base/Wall\" 0 0 0\n"
                            "  ( -0.8 0.6 0 -5 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/Base/Wall\" 0 0 0\n"
                            "  ( 0 0 1 -32 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/Base/Wall\" 0 0 0\n"
                            "  ( 0 0 -1 -32 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/Base/Wall\" 0 0 0\n"
                            " }\n"
                            "}\n";
    const map_result r = rewrite_map(map, move_8_m8_16);
    EXPECT_EQ(warning_message(r.warnings), "");
    // The fourth number becomes d - n·offset: -10 - (0.6 * 8 + 0.8 * -8) = -10 + 1.6 = -8.4. The
    // texture name comes out in lower case.
    EXPECT_NE(r.output.find("  ( 0.6 0.8 0 -8.4 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/base/wall\" 0 0 0\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.box, bounds_init()) << "planes are not points";

    const auto before = planes_of(map);
    const auto after = planes_of(r.output);
    // Stops the test here on a wrong count, because the loops and corners below index six planes.
    ASSERT_EQ(after.size(), 6u);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(after[i][j], before[i][j]) << "normals stay as written";

    // Before the move these faces meet at (10, 5, 32): 0.6 * 10 + 0.8 * 5 = 10 and 0.8 * 10 - 0.6
    // * 5 = 5. The offset is added to that corner.
    const auto corner = vertex({after[0], after[2], after[4]});
    EXPECT_NEAR(corner[0], 10 + 8, 1e-9);
    EXPECT_NEAR(corner[1], 5 - 8, 1e-9);
    EXPECT_NEAR(corner[2], 32 + 16, 1e-9);

    // Every moved corner of the box lies on or inside every moved plane.
    for (int a : {0, 1})
        for (int c : {2, 3})
            for (int e : {4, 5}) {
                const auto p = vertex({after[a], after[c], after[e]});
                // A point is inside when a·p + d is at most zero; the small allowance covers
                // rounding in the computed corners.
                for (const auto& plane : after)
                    EXPECT_LE(plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3], 1e-9);
            }
}

TEST(brush_primitive, points_move_and_texture_matrix_stays_silently)
{
    // The three points of the face move, whereas the nested matrix behind them is recognised
    // inside brushDef and raises no warning.
    const std::string map = "{\n{\nbrushDef\n{\n"
                            "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) Base/Floor 0 0 0\n"
                            "}\n}\n}\n";
    const map_result r = rewrite_map(map, move_8_m8_16);
    EXPECT_NE(r.output.find("( 8 -8 16 ) ( 72 -8 16 ) ( 8 56 16 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) base/floor 0 0 0\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(warning_message(r.warnings), "");

    // Outside brushDef a nested group is unknown and is counted.
    EXPECT_EQ(rewrite_map("( ( 0.015625 0 0 ) ( 0 0.015625 0 ) )\n", move_8_m8_16).warnings.groups.count, 1);
}

// Two entities hold the same plane, x = 8, but only the first has an origin. A plane that stays
// ends in -8 and one that moves ends in -16, so the output shows how each entity was treated.
const char* const relative_entities = "{\n"
                                      "\"classname\" \"func_door\"\n"
                                      "\"origin\" \"100 0 0\"\n"
                                      "{\n"
                                      "brushDef3\n"
                                      "{\n"
                                      "( 1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
                                      "}\n"
                                      "}\n"
                                      "}\n"
                                      "{\n"
                                      "\"classname\" \"func_static\"\n"
                                      "{\n"
                                      "brushDef3\n"
                                      "{\n"
                                      "( 1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
                                      "}\n"
                                      "}\n"
                                      "}\n";

TEST(entity_relative, versioned_map_keeps_primitives_of_entities_with_an_origin)
{
    // The door's origin moves from 100 0 0 to 108 -8 16, and its planes stay because they are
    // relative to that origin; moving both would shift the door twice. The static entity has no
    // origin, so its plane becomes -8 - 8 = -16. The origin's value is rewritten with a space
    // inside each quote.
    const map_result r = rewrite_map(std::string("Version 2\n// entity 0\n") + relative_entities, move_8_m8_16);
    const std::string expected = "Version 2\n// entity 0\n{\n"
                                 "\"classname\" \"func_door\"\n"
                                 "\"origin\" \" 108 -8 16 \"\n"
                                 "{\nbrushDef3\n{\n( 1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n}\n}\n}\n"
                                 "{\n"
                                 "\"classname\" \"func_static\"\n"
                                 "{\nbrushDef3\n{\n( 1 0 0 -16 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n}\n}\n}\n";
    EXPECT_EQ(r.output, expected);
    EXPECT_EQ(warning_message(r.warnings), "");
}

TEST(entity_relative, version_counts_only_as_the_first_line)
{
    const map_result r = rewrite_map(std::string("{\n}\nVersion 2\n") + relative_entities, move_8_m8_16);
    // The closing braces followed by another opening one tie the match to the first entity, the
    // one with an origin, so its plane has moved although a version line stands further down.
    EXPECT_NE(r.output.find("( 1 0 0 -16 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n}\n}\n}\n{"), std::string::npos)
        << r.output;
}

TEST(entity_relative, map_without_version_line_moves_every_primitive)
{
    const map_result r = rewrite_map(relative_entities, move_8_m8_16);
    // The moved origin contains "-8 16", so "-8 )" could only come from a plane left where it was.
    EXPECT_EQ(r.output.find("-8 )"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("( 1 0 0 -16 )"), std::string::npos);
}

TEST(group_transform, translation_column_moves_exactly)
{
    // The sixteen numbers are a matrix in rows, with the translation at the end of the first
    // three: 128.5 + 8, -64 - 8 and 0 + 16. The rotation part is kept as written.
    const map_result r = rewrite_map(
        "{\n\"_tb_transformation\" \"0 -1 0 128.5 1 0 0 -64 0 0 1 0 0 0 0 1\"\n\"_tb_id\" \"3\"\n}\n", move_8_m8_16);
    EXPECT_EQ(r.output, "{\n\"_tb_transformation\" \"0 -1 0 136.5 1 0 0 -72 0 0 1 16 0 0 0 1\"\n\"_tb_id\" \"3\"\n}\n");
    EXPECT_EQ(r.box, bounds_init()) << "a transform is not a point";

    // Four numbers instead of sixteen are no matrix, so the line is kept as it is and counted.
    const map_result bad = rewrite_map("\"_tb_transformation\" \"1 0 0 0\"\n", move_8_m8_16);
    EXPECT_EQ(bad.output, "\"_tb_transformation\" \"1 0 0 0\"\n");
    EXPECT_EQ(bad.warnings.transforms.count, 1);
}

TEST(in_place_moves, numbers_touching_through_a_sign_stay_apart)
{
    // A minus sign may be all that separates two numbers. Here -8 becomes -8 + 100 = 92, and
    // without an added space "0-8" would turn into "092". The same happens in a patch, where 1-2-3
    // becomes -99 6 5, and in a transform, where -7 + 8 is 1.
    const rewrite_settings settings{{{-100, 8, 8}}};
    EXPECT_EQ(rewrite_map("brushDef3\n{\n( 1 0 0-8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n}\n", settings).output,
              "brushDef3\n{\n( 1 0 0 92 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n}\n");
    EXPECT_EQ(rewrite_map("patchDef2\n{\n( ( 1-2-3 0 0 ) )\n}\n", settings).output,
              "patchDef2\n{\n( ( -99 6 5 0 0 ) )\n}\n");
    EXPECT_EQ(rewrite_map("\"_tb_transformation\" \"1 0 0 0 0 1 0-7 0 0 1 0 0 0 0 1\"\n", settings).output,
              "\"_tb_transformation\" \"1 0 0 -100 0 1 0 1 0 0 1 8 0 0 0 1\"\n");
}

TEST(block_tracking, braces_inside_other_lines_do_not_count)
{
    // Texture names such as {trigger and {water, and a quoted value with braces, must not change
    // the block depth. The brush after the patch moves only if the patch's blocks were closed
    // correctly, and the empty warning text shows that the count came back to zero.
    const std::string map = "{\n"
                            "\"message\" \"{ welcome }\"\n"
                            "{\n"
                            "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) {trigger 0 0 0 1 1\n"
                            "}\n"
                            "{\n"
                            "patchDef2\n"
                            "{\n"
                            "{water\n"
                            "( 3 3 0 0 0 )\n"
                            "(\n( ( 0 0 0 0 0 ) )\n)\n"
                            "}\n"
                            "}\n"
                            "}\n"
                            "{\n( 1 1 1 ) ( 2 2 2 ) ( 3 3 3 ) {x 0 0 0 1 1\n}\n";
    const map_result r = rewrite_map(map, move_8_m8_16);
    EXPECT_NE(r.output.find("( 8 -8 16 ) ( 72 -8 16 ) ( 8 56 16 ) {trigger"), std::string::npos);
    EXPECT_NE(r.output.find("( ( 8 -8 16 0 0 ) )"), std::string::npos);
    EXPECT_NE(r.output.find("( 9 -7 17 ) ( 10 -6 18 ) ( 11 -5 19 ) {x"), std::string::npos) << r.output;
    EXPECT_EQ(warning_message(r.warnings), "");
}

TEST(block_tracking, truncated_map_is_copied_with_a_warning)
{
    // The text breaks off inside a row, without a line end. The control point that is complete
    // still moves, and the three open braces are those of the entity, the patch and patchDef2.
    const std::string map = "{\n\"classname\" \"worldspawn\"\n{\npatchDef2\n{\nrock\n( 3 3 0 0 0 )\n(\n( ( 0 0 0 0 0 )";
    const map_result r = rewrite_map(map, move_8_m8_16);
    EXPECT_EQ(r.output, "{\n\"classname\" \"worldspawn\"\n{\npatchDef2\n{\nrock\n( 3 3 0 0 0 )\n(\n( ( 8 -8 16 0 0 )");
    EXPECT_EQ(warning_message(r.warnings),
              "mapshift: warning: the map ends inside 3 open braces (the outermost opened on line 1)\n");
}

} // namespace
