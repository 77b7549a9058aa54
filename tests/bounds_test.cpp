#include <gtest/gtest.h>

#include "bounds.h"

TEST(bounds, fresh_record_prints_the_uneven_starting_values)
{
    EXPECT_EQ(bounds_summary(bounds_init()),
              "Mins (999999 , 9999999 , 9999999)     Maxs (-999999 , -999999 , -9999999)\n");
}
