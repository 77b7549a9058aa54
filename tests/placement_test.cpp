/*
 * Checks the arithmetic that places a map and the outlines drawn of it from above. The first tests
 * give bounds to center_offsets, whose 64-bit result add_offsets then adds to the offsets asked
 * for, refusing a total that does not fit 32 bits. The others pass map text to map_geometry
 * through note_lines and compare the outlines and dots that drawn returns. Outlines are sorted
 * first, so the expected corners need not follow the order in which an outline is walked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "map/brush_corners.h"
#include "map/map_geometry.h"
#include "place/placement.h"

namespace {

// Bounds in whole units, held as micro values. Each coordinate is converted before it is
// multiplied, because the tests go up to INT32_MIN and INT32_MAX, whose products would not fit 32
// bits.
geometry_bounds box(int_triple mins, int_triple maxs)
{
    geometry_bounds b;
    for (const int_triple& p : {mins, maxs})
        b.include(micro_point{micro{p.x} * micro_per_unit, micro{p.y} * micro_per_unit, micro{p.z} * micro_per_unit});
    return b;
}

TEST(center_offsets, rounds_the_centre_to_the_grid)
{
    // The expected offset is -grid * floor(centre / grid + 1/2) on each axis. For y in the "grid
    // 16" row the centre is -950: -950 / 16 + 1/2 = -58.875, the floor is -59, and the offset is
    // 59 * 16 = 944.
    struct row {
        const char* what;
        int_triple mins, maxs;
        std::int32_t grid;
        int_triple expected;
    } rows[] = {
        {"example map", {-256, -256, -16}, {257, 257, 129}, 1, {-1, -1, -57}},
        {"example map on 64", {-256, -256, -16}, {257, 257, 129}, 64, {0, 0, -64}},
        {"even spans", {0, 10, -30}, {100, 20, -10}, 1, {-50, -15, 20}},
        // Odd spans put the centre on a half: it rounds up, so the offset down.
        {"odd spans, halves", {0, -1, -3}, {1, 0, 0}, 1, {-1, 0, 1}},
        {"negative bounds", {-500, -300, -101}, {-100, -200, -1}, 1, {300, 250, 51}},
        {"grid 16", {1000, -1000, 7}, {1100, -900, 9}, 16, {-1056, 944, -16}},
        // Exactly half a grid step: floor(x + 1/2) takes the upper step.
        {"exact half step", {8, -8, 24}, {8, -8, 24}, 16, {-16, 0, -32}},
        {"grid 64", {3000, 3000, 3000}, {3100, 3100, 3100}, 64, {-3072, -3072, -3072}},
    };
    for (const row& r : rows) {
        const offset64 center = center_offsets(box(r.mins, r.maxs), r.grid);
        EXPECT_EQ(center, (offset64{r.expected.x, r.expected.y, r.expected.z})) << r.what;
    }
}

TEST(center_offsets, may_not_fit_32_bits_and_then_no_total_does_unless_the_offsets_given_make_up)
{
    // In x the centre is -0.5, which rounds up to 0. In y it is INT32_MIN, whose negation,
    // 2147483648, is one more than 32 bits can hold; that is why the centring offset is kept in 64
    // bits until it has been added.
    const offset64 center = center_offsets(box({INT32_MIN, INT32_MIN, 0}, {INT32_MAX, INT32_MIN, 0}), 1);
    EXPECT_EQ(center, (offset64{0, std::int64_t{1} << 31, 0}));
    int_triple total;
    EXPECT_FALSE(add_offsets({0, 0, 0}, center, total));
    // The -1 brings the y total down to 2147483647: the sum has to fit, not its parts.
    EXPECT_TRUE(add_offsets({0, -1, 0}, center, total));
    EXPECT_EQ(total, (int_triple{0, INT32_MAX, 0}));
}

TEST(center_offsets, a_map_without_points_is_not_moved)
{
    // Bounds that took in no point have no centre, so the answer is zero whatever the grid.
    EXPECT_EQ(center_offsets(geometry_bounds(), 64), (offset64{0, 0, 0}));
}

TEST(center_offsets, takes_the_exact_centre_of_fractional_bounds)
{
    // The x axis tells the exact centre from a rounded one: 5.1 goes to 5, while 5.5 would go up
    // to 6 and give -6.
    geometry_bounds b;
    b.include(micro_point{0, to_micro(-10.5), to_micro(-0.75)});
    b.include(micro_point{to_micro(10.2), to_micro(30.25), to_micro(0.25)});
    // Centres 5.1, 9.875 and -0.25; rounding the bounds out first would
    // give 5.5, 10 and 0.
    EXPECT_EQ(center_offsets(b, 1), (offset64{-5, -10, 0}));
}

TEST(add_offsets, refuses_sums_beyond_32_bits)
{
    int_triple sum;
    // Sums that land exactly on INT32_MAX and INT32_MIN still fit; the two calls further down go
    // one past each end.
    EXPECT_TRUE(add_offsets({INT32_MAX - 1, 0, INT32_MIN + 1}, offset64{1, 5, -1}, sum));
    EXPECT_EQ(sum, (int_triple{INT32_MAX, 5, INT32_MIN}));
    EXPECT_FALSE(add_offsets({INT32_MAX, 0, 0}, offset64{1, 0, 0}, sum));
    EXPECT_FALSE(add_offsets({0, 0, INT32_MIN}, offset64{0, 0, -1}, sum));
}

std::vector<point2> sorted(std::vector<point2> points)
{
    std::sort(points.begin(), points.end(), [](const point2& a, const point2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    return points;
}

// Face lines of a box from (0, 0, 0) to (64, 32, 16), wound as map editors
// write them.
const char* const box_brush = "{\n"
                              "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) a 0 0 0 1 1\n"
                              "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) a 0 0 0 1 1\n"
                              "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) a 0 0 0 1 1\n"
                              "( 64 32 16 ) ( 64 33 16 ) ( 65 32 16 ) a 0 0 0 1 1\n"
                              "( 64 32 16 ) ( 65 32 16 ) ( 64 32 17 ) a 0 0 0 1 1\n"
                              "( 64 32 16 ) ( 64 32 17 ) ( 64 33 16 ) a 0 0 0 1 1\n"
                              "}\n";

// The top view keeps x and y and drops z, so the outline of a brush is its footprint.
std::vector<std::vector<point2>> outlines_of(const std::string& map)
{
    map_geometry plan(true);
    plan.note_lines(map);
    plan.finish();
    return plan.drawn(view::top, false).outlines;
}

TEST(plan, a_box_brush_gives_its_rectangle)
{
    const auto outlines = outlines_of(std::string("{\n\"classname\" \"worldspawn\"\n") + box_brush + "}\n");
    ASSERT_EQ(outlines.size(), 1u);
    // The eight corners of the box fall on four points once z is dropped, and each is listed once.
    EXPECT_EQ(sorted(outlines[0]), (std::vector<point2>{{0, 0}, {0, 32}, {64, 0}, {64, 32}}));
}

TEST(plan, a_wedge_gives_its_triangle)
{
    // The box cut by the plane x + 2y = 64 (normal (1, 2, 0) outward).
    const std::string wedge = std::string("{\n") +
                              "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) a 0 0 0 1 1\n"
                              "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) a 0 0 0 1 1\n"
                              "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) a 0 0 0 1 1\n"
                              "( 64 32 16 ) ( 64 33 16 ) ( 65 32 16 ) a 0 0 0 1 1\n"
                              "( 64 0 0 ) ( 64 0 1 ) ( 0 32 0 ) a 0 0 0 1 1\n"
                              "}\n";
    const auto outlines = outlines_of("{\n" + wedge + "}\n");
    ASSERT_EQ(outlines.size(), 1u);
    // The slanted plane runs through (64, 0) and (0, 32). The corner (64, 32) gives 64 + 2 * 32 =
    // 128, which is beyond 64, so it is cut away.
    EXPECT_EQ(sorted(outlines[0]), (std::vector<point2>{{0, 0}, {0, 32}, {64, 0}}));
}

TEST(plan, plane_equations_give_the_footprint_points_give)
{
    // The same box as planes a x + b y + c z + d = 0 with outward normals.
    const std::string planes = "{\nbrushDef3\n{\n"
                               "( -1 0 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n"
                               "( 0 -1 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n"
                               "( 0 0 -1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n"
                               "( 1 0 0 -64 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n"
                               "( 0 1 0 -32 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n"
                               "( 0 0 1 -16 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n"
                               "}\n}\n";
    // In this form ( 1 0 0 -64 ) is the plane x = 64, and ( -1 0 0 0 ) is x = 0 facing the other
    // way.
    const auto from_planes = outlines_of("Version 2\n{\n" + planes + "}\n");
    const auto from_points = outlines_of(std::string("{\n") + box_brush + "}\n");
    ASSERT_EQ(from_planes.size(), 1u);
    ASSERT_EQ(from_points.size(), 1u);
    EXPECT_EQ(sorted(from_planes[0]), sorted(from_points[0]));
}

TEST(plan, a_brush_without_volume_is_drawn_from_its_points_and_counted)
{
    // Two faces facing the same way enclose nothing bounded.
    map_geometry plan(true);
    plan.note_lines("{\n{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) a 0 0 0 1 1\n( 8 0 0 ) ( 8 1 0 ) ( 8 0 1 ) a 0 0 0 1 1\n}\n}\n");
    EXPECT_EQ(plan.empty_brushes(), 1);
    EXPECT_EQ(plan.first_empty_line(), 5);
    ASSERT_EQ(plan.drawn(view::top, false).outlines.size(), 1u);
    // Each face has two points that differ only in z, so six points leave four corners.
    EXPECT_EQ(sorted(plan.drawn(view::top, false).outlines[0]), (std::vector<point2>{{0, 0}, {0, 1}, {8, 0}, {8, 1}})); // the face points
}

TEST(plan, patches_and_point_entities)
{
    map_geometry plan(true);
    plan.note_lines("{\n{\npatchDef2\n{\nrock\n( 3 3 0 0 0 )\n(\n"
              "( ( 0 0 0 0 0 ) ( 32 0 0 0 0 ) ( 64 0 0 0 0 ) )\n"
              "( ( 0 32 8 0 0 ) ( 32 32 8 0 0 ) ( 64 48 8 0 0 ) )\n"
              ")\n}\n}\n}\n"
              "{\n\"classname\" \"light\"\n\"origin\" \"100 -50 8\"\n}\n");
    ASSERT_EQ(plan.drawn(view::top, false).outlines.size(), 1u);
    // The outline is the convex hull of the control points. (32, 0) lies on an edge, and (32, 32)
    // lies inside, since the edge from (0, 32) to (64, 48) passes x = 32 at y = 40.
    EXPECT_EQ(sorted(plan.drawn(view::top, false).outlines[0]), (std::vector<point2>{{0, 0}, {0, 32}, {64, 0}, {64, 48}}));
    // The light has no brush, so it is drawn as a dot at its origin, again without z.
    EXPECT_EQ(plan.drawn(view::top, false).dots, (std::vector<point2>{{100, -50}}));
}

} // namespace
