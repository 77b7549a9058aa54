/*
 * Checks how a box grows from bounds_init as points are included, and how its stored corners
 * differ from the clamped ones that bounds_clamped returns.
 */
#include <gtest/gtest.h>

#include "map/bounds.h"

TEST(bounds, fresh_record_prints_the_uneven_starting_values)
{
    EXPECT_EQ(bounds_summary(bounds_init()),
              "Mins (999999 , 9999999 , 9999999)     Maxs (-999999 , -999999 , -9999999)\n");
}

TEST(bounds, one_point_sets_both_corners)
{
    bounds b = bounds_init();
    bounds_include(b, {8, -8, 16});
    EXPECT_EQ(bounds_summary(b), "Mins (8 , -8 , 16)     Maxs (8 , -8 , 16)\n");
}

TEST(bounds, starting_values_survive_points_beyond_them)
{
    bounds b = bounds_init();
    bounds_include(b, {2000000, -2000000, 20000000});
    bounds_include(b, {3000000, -3000000, 30000000});
    // The smaller of the starting value and the lowest point wins on each axis: 999999 stays
    // against 2000000, while -3000000 replaces its starting value.
    EXPECT_EQ(bounds_clamped(b).mins, (int_triple{999999, -3000000, 9999999}));
    EXPECT_EQ(bounds_clamped(b).maxs, (int_triple{3000000, -999999, 30000000}));
    // The exact bounds keep what the summary clamps.
    EXPECT_EQ(b.mins, (int_triple{2000000, -3000000, 20000000}));
    EXPECT_EQ(b.maxs, (int_triple{3000000, -2000000, 30000000}));
}

TEST(bounds, each_axis_widens_on_its_own)
{
    bounds b = bounds_init();
    bounds_include(b, {0, 0, 0});
    bounds_include(b, {5, -5, 0});
    // With two corners given, the first is above the old minimum except on x, and the second
    // raises only y and z.
    bounds_include(b, {-1, 1, 2}, {1, 3, 4});
    EXPECT_EQ(b.mins, (int_triple{-1, -5, 0}));
    EXPECT_EQ(b.maxs, (int_triple{5, 3, 4}));
}
