// Where a brush stands against a box, decided exactly.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "map/exact_brush.h"
#include "text/decimal_arithmetic.h"

namespace {

using points = std::array<std::array<const char*, 3>, 3>;

// Turns three decimal points into a plane. Their order picks the side: for the faces used here,
// (p1 - p0) x (p2 - p0) points into the brush, as (0,1,0) x (0,0,1) = (1,0,0) does for x >= 0.
// Swapping two points turns the face round.
exact_plane through(const points& p)
{
    map_number n[3][3];
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(read_number(p[i][k], n[i][k])) << p[i][k];
    const std::optional<exact_plane> plane = exact_plane_through(n);
    EXPECT_TRUE(plane);
    // A failure has been recorded by now; the default plane merely lets the function return.
    return plane ? *plane : exact_plane{};
}

// Takes two opposite corners in millionths, lowest first. Whole coordinates therefore need a
// factor of unit, while a bare + 1 means one millionth.
geometry_bounds box_of(micro x, micro y, micro z, micro X, micro Y, micro Z)
{
    geometry_bounds b;
    b.include(micro_point{x, y, z});
    b.include(micro_point{X, Y, Z});
    return b;
}

constexpr micro unit = micro_per_unit;

// A thin wedge on the floor: 0 <= x, y, z; z <= 64; and a slanted face
// through (0, 1) and (384000001, -2999999), which meets y = 0 at
// x = 128 + 1/3000000: a third of a millionth beyond 128, where a corner
// rounded to millionths lands on 128 itself.
std::vector<exact_plane> wedge(const char* slant_x = "384000001")
{
    // Along the slant y falls by 3000000 while x grows by 384000001, so from (0, 1) it reaches y =
    // 0 after 384000001 / 3000000 = 128.000000333.
    return {through({{{"0", "0", "0"}, {"0", "1", "0"}, {"0", "0", "1"}}}),
            through({{{"0", "0", "0"}, {"0", "0", "1"}, {"1", "0", "0"}}}),
            through({{{"0", "0", "0"}, {"1", "0", "0"}, {"0", "1", "0"}}}),
            through({{{"64", "64", "64"}, {"64", "65", "64"}, {"65", "64", "64"}}}),
            through({{{"0", "1", "1"}, {"0", "1", "0"}, {slant_x, "-2999999", "0"}}})};
}

TEST(exact_brush, a_corner_a_hair_beyond_a_plane_of_the_box_is_beyond_it)
{
    // Sharing a boundary is not crossing: a brush that touches the box from within is inside, and
    // one that touches from without is outside. In the last row the slant is down to about y = 0.5
    // at x = 64, so it stays clear of a box starting at y = 1.
    struct row {
        const char* why;
        geometry_bounds box;
        box_place place;
    } rows[] = {
        {"a third of a millionth beyond x = 128", box_of(0, 0, 0, 128 * unit, 64 * unit, 64 * unit), box_place::crossing},
        {"a millionth more room", box_of(0, 0, 0, 128 * unit + 1, 64 * unit, 64 * unit), box_place::inside},
        {"touching y = 1 from inside", box_of(0, 0, 0, 129 * unit, 1 * unit, 64 * unit), box_place::inside},
        {"touching x = 0 from outside", box_of(-64 * unit, 0, 0, 0, 64 * unit, 64 * unit), box_place::outside},
        {"past its tip alone", box_of(128 * unit, 0, 0, 129 * unit, 64 * unit, 64 * unit), box_place::crossing},
        {"beside its slanted face", box_of(64 * unit, unit, 0, 128 * unit, 64 * unit, 64 * unit), box_place::outside},
    };
    const std::vector<exact_plane> planes = wedge();
    for (const row& r : rows) EXPECT_EQ(exact_place(planes, r.box), r.place) << r.why;
    // With (384000000, -2999999) its tip lies on x = 128 exactly: touching from inside.
    EXPECT_EQ(exact_place(wedge("384000000"), box_of(0, 0, 0, 128 * unit, 64 * unit, 64 * unit)), box_place::inside);
}

TEST(exact_brush, decimal_points_and_planes_relative_to_an_origin)
{
    // A box 0.1 .. 0.3 on every axis, given by decimal points.
    const std::vector<exact_plane> small = {
        through({{{"0.1", "0.1", "0.1"}, {"0.1", "1.1", "0.1"}, {"0.1", "0.1", "1.1"}}}),
        through({{{"0.1", "0.1", "0.1"}, {"0.1", "0.1", "1.1"}, {"1.1", "0.1", "0.1"}}}),
        through({{{"0.1", "0.1", "0.1"}, {"1.1", "0.1", "0.1"}, {"0.1", "1.1", "0.1"}}}),
        through({{{"0.3", "0.3", "0.3"}, {"0.3", "1.3", "0.3"}, {"1.3", "0.3", "0.3"}}}),
        through({{{"0.3", "0.3", "0.3"}, {"1.3", "0.3", "0.3"}, {"0.3", "0.3", "1.3"}}}),
        through({{{"0.3", "0.3", "0.3"}, {"0.3", "0.3", "1.3"}, {"0.3", "1.3", "0.3"}}})};
    // The box has exactly the brush's size. 0.1 and 0.3 have no finite binary form, so calling
    // this inside depends on keeping the decimals exact; taking one millionth off a side makes it
    // crossing.
    EXPECT_EQ(exact_place(small, box_of(100000, 100000, 100000, 300000, 300000, 300000)), box_place::inside);
    EXPECT_EQ(exact_place(small, box_of(100000, 100000, 100000, 299999, 300000, 300000)), box_place::crossing);
    // Only the corner at 0.3 is shared, which counts as outside.
    EXPECT_EQ(exact_place(small, box_of(300000, 0, 0, 400000, 400000, 400000)), box_place::outside);
    // The cube -8 .. 8 as planes "( a b c d )", standing relative to the origin (1000.5, 0, 0).
    std::vector<exact_plane> planes;
    // Here a point is inside where a·p + d <= 0, so 1 0 0 -8 means x <= 8.
    const char* rows[6][4] = {{"1", "0", "0", "-8"}, {"-1", "0", "0", "-8"}, {"0", "1", "0", "-8"},
                              {"0", "-1", "0", "-8"}, {"0", "0", "1", "-8"}, {"0", "0", "-1", "-8"}};
    for (const auto& row : rows) {
        map_number n[4];
        for (std::size_t i = 0; i < 4; ++i) ASSERT_TRUE(read_number(row[i], n[i]));
        // The origin is given in millionths, so 1000500000 is 1000.5 and the cube spans 992.5 to
        // 1008.5 in x.
        const std::optional<exact_plane> p = exact_plane_of(n, {1000500000, 0, 0}, true);
        ASSERT_TRUE(p);
        planes.push_back(*p);
    }
    EXPECT_EQ(exact_place(planes, box_of(992500000, -8 * unit, -8 * unit, 1008500000, 8 * unit, 8 * unit)),
              box_place::inside);
    EXPECT_EQ(exact_place(planes, box_of(992500001, -8 * unit, -8 * unit, 1008500000, 8 * unit, 8 * unit)),
              box_place::crossing);
    // This is where the cube would stand if its origin were ignored.
    EXPECT_EQ(exact_place(planes, box_of(-8 * unit, -8 * unit, -8 * unit, 8 * unit, 8 * unit, 8 * unit)),
              box_place::outside);
}

TEST(exact_brush, planes_that_enclose_no_volume_have_no_place)
{
    std::vector<exact_plane> flat = wedge();
    // z <= 0 as well: the wedge flattened to its floor.
    flat.push_back(through({{{"0", "0", "0"}, {"0", "1", "0"}, {"1", "0", "0"}}}));
    // With z >= 0 and z <= 0 together just a flat area remains. The answer is an empty optional,
    // distinct from box_place::outside, and having no planes at all gives the same.
    EXPECT_FALSE(exact_place(flat, box_of(0, 0, 0, unit, unit, unit)));
    EXPECT_FALSE(exact_place({}, box_of(0, 0, 0, unit, unit, unit)));
}

} // namespace
