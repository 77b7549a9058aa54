// Integers of any size, and written numbers held exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "text/big_integer.h"
#include "text/decimal_arithmetic.h"

namespace {

TEST(big_integer, agrees_with_machine_integers_where_they_hold_the_result)
{
    // The fixed seed gives the same sequence on each run of one build, so a failing pair comes
    // back when the test is run again.
    std::mt19937_64 random(7);
    // Both ends are included, so a product reaches at most 2^31 * 2^31 = 2^62. That keeps a * b, a
    // + b and a - b inside 64 bits, and the machine results are exact. A wider range would make
    // the expected values overflow.
    std::uniform_int_distribution<std::int64_t> any(-(std::int64_t{1} << 31), std::int64_t{1} << 31);
    for (int i = 0; i < 2000; ++i) {
        // Two independent draws would hardly ever be equal, so every seventh round reuses a. This
        // covers a difference of zero and the equal case of the comparison.
        const std::int64_t a = any(random), b = i % 7 == 0 ? a : any(random);
        EXPECT_EQ(big_integer{a} * big_integer{b}, big_integer{a * b}) << a << " * " << b;
        EXPECT_EQ(big_integer{a} + big_integer{b}, big_integer{a + b}) << a << " + " << b;
        EXPECT_EQ(big_integer{a} - big_integer{b}, big_integer{a - b}) << a << " - " << b;
        EXPECT_EQ(big_integer{a} < big_integer{b}, a < b) << a << " < " << b;
        EXPECT_EQ((big_integer{a} - big_integer{b}).sign(), (a > b) - (a < b)) << a << " - " << b;
    }
}

TEST(big_integer, carries_and_borrows_across_limbs)
{
    const big_integer ten18 = big_integer::power_of_ten(18);
    // (10^18 + 1)^2 = 10^36 + 2·10^18 + 1.
    EXPECT_EQ((ten18 + 1) * (ten18 + 1), big_integer::power_of_ten(36) + ten18 * 2 + 1);
    // 4294967295 is 2^32 - 1, with its low 32 bits all set, so adding 1 carries out of them. The
    // product 2^16 * 2^16 reaches the same 2^32 by another route.
    EXPECT_EQ(big_integer{4294967295} + 1, big_integer{65536} * big_integer{65536});
    EXPECT_EQ(big_integer::power_of_ten(40) - 1 + 1, big_integer::power_of_ten(40));
    EXPECT_LT(big_integer::power_of_ten(40) - 1, big_integer::power_of_ten(40));
    EXPECT_LT(-big_integer::power_of_ten(40), -(big_integer::power_of_ten(40) - 1));
    // The magnitude of INT64_MIN is 2^63, one more than INT64_MAX, so it cannot be had by negating
    // within 64 bits.
    EXPECT_EQ(big_integer{INT64_MIN}, -(big_integer{INT64_MAX} + 1));
    // INT64_MIN squared is 2^126 = (2^42)^3, positive.
    const big_integer two_42{4398046511104};
    EXPECT_EQ(big_integer{INT64_MIN} * big_integer{INT64_MIN}, two_42 * two_42 * two_42);
    EXPECT_EQ((big_integer{5} - 5).sign(), 0);
    EXPECT_EQ(-big_integer{0}, big_integer{0});
}

TEST(big_integer, written_numbers_are_held_exactly)
{
    struct row {
        const char* text;
        std::int64_t mantissa;
        int exponent;
    } rows[] = {{"64", 64, 0}, {"-12.5", -125, -1}, {"0.000001", 1, -6}, {"1.5e3", 15, 2}, {"-0", 0, 0}, {"007.50", 750, -2}};
    // The mantissa keeps each written digit after the leading zeros, trailing ones too: 007.50 is
    // 750 with exponent -2, not 75 with -1. A written exponent is lowered by the number of
    // fraction digits, so 1.5e3 is 15 with 3 - 1 = 2.
    for (const row& r : rows) {
        map_number n;
        ASSERT_TRUE(read_number(r.text, n)) << r.text;
        const std::optional<exact_decimal> d = exact_value(n);
        ASSERT_TRUE(d) << r.text;
        EXPECT_EQ(d->mantissa, big_integer{r.mantissa}) << r.text;
        EXPECT_EQ(d->exponent, r.exponent) << r.text;
    }
    // Twenty-five digits, beyond any machine integer.
    map_number n;
    ASSERT_TRUE(read_number("1234567890123.456789012345", n));
    const std::optional<exact_decimal> d = exact_value(n);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->exponent, -12);
    // The expected mantissa is joined from two parts that each fit 64 bits: the 13 whole digits
    // moved up by 10^12, plus the 12 fraction digits.
    EXPECT_EQ(d->mantissa, big_integer{1234567890123} * big_integer::power_of_ten(12) + big_integer{456789012345});
    // Going from exponent -12 to -14 needs two more digits, hence the factor of 100.
    EXPECT_EQ(scaled_to(*d, -14), d->mantissa * 100);
    // Beyond any map's reach: not held.
    ASSERT_TRUE(read_number("1e300", n));
    EXPECT_FALSE(exact_value(n));
}

} // namespace
