/*
 * Checks how a number's text is scanned, moved by a whole offset in decimal, and turned into a
 * double. Where a whole text must be a number, the end that scan_number returns is asserted first,
 * and the map_number it filled then goes to write_moved_number or number_value. The moves come
 * from a table of parameters. The values are compared with strtod over fixed and pseudo-random
 * texts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "text/decimal.h"
#include "text/map_syntax.h"

namespace {

// The bounds are compared only when a result is expected, so refused cases leave them at zero.
struct move_case {
    const char* input;
    std::int32_t offset;
    const char* output; // nullptr: outside the 32-bit range
    std::int32_t floor = 0;
    std::int32_t ceil = 0;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// move_case; without it a failing case would be shown as raw bytes.
void PrintTo(const move_case& c, std::ostream* os) { *os << c.input << " + " << c.offset; }

class exact_move : public testing::TestWithParam<move_case> {};

TEST_P(exact_move, adds_offset_in_decimal)
{
    const move_case& c = GetParam();
    const std::string text = c.input;
    map_number n;
    // A scan that stopped early would leave n describing a mere prefix, and the checks below would
    // then judge the wrong number.
    ASSERT_EQ(scan_number(text.data(), text.data() + text.size(), n), text.data() + text.size());
    byte_buffer out;
    moved_value value;
    const bool moved = write_moved_number(n, c.offset, out, value);
    if (!c.output) {
        EXPECT_FALSE(moved);
        return;
    }
    ASSERT_TRUE(moved);
    EXPECT_EQ(out.view(), c.output);
    // The two integers enclose the exact result: 7.75 gives 7 and 8, -0.5 gives -1 and 0, and a
    // whole result gives the same integer twice.
    EXPECT_EQ(value.floor, c.floor);
    EXPECT_EQ(value.ceil, c.ceil);
}

// The range applies to the enclosing integers, not just the whole part: 2147483646.5 + 1 would
// need 2147483648 above it and is refused, while -2147483647.5 still fits because its floor is
// INT32_MIN. Fraction digits survive, as in -2.50 + 3 = 0.50, exponents are written out, and zero
// loses its minus sign.
INSTANTIATE_TEST_SUITE_P(
    numbers, exact_move,
    testing::Values(move_case{"2816.000", 8, "2824.000", 2824, 2824}, move_case{"-0.25", 8, "7.75", 7, 8},
                    move_case{"0.5", -8, "-7.5", -8, -7}, move_case{"-0.000", 0, "0.000", 0, 0},
                    move_case{"-0", 0, "0", 0, 0}, move_case{"+5", 0, "5", 5, 5},
                    move_case{"-1.5", 1, "-0.5", -1, 0}, move_case{"1.5", -2, "-0.5", -1, 0},
                    move_case{"-2.50", 3, "0.50", 0, 1}, move_case{"0.001", -1, "-0.999", -1, 0},
                    move_case{"-0.0100", 1, "0.9900", 0, 1}, move_case{"-7.000", 7, "0.000", 0, 0},
                    move_case{"4.76837e-007", 8, "8.000000476837", 8, 9}, move_case{"1.5e3", 8, "1508", 1508, 1508},
                    move_case{"-1.25E+1", 0, "-12.5", -13, -12}, move_case{"0e999", 3, "3", 3, 3},
                    move_case{"000000000000000000000042", 0, "42", 42, 42},
                    move_case{"0.1234567890123456789012345678901234567890", -1,
                              "-0.8765432109876543210987654321098765432110", -1, 0},
                    move_case{"2147483647", 0, "2147483647", 2147483647, 2147483647},
                    move_case{"-2147483648", 0, "-2147483648", INT32_MIN, INT32_MIN},
                    move_case{"-2147483647.5", 0, "-2147483647.5", INT32_MIN, -2147483647},
                    move_case{"2147483647", 1, nullptr}, move_case{"-2147483648", -1, nullptr},
                    move_case{"2147483646.5", 1, nullptr}, move_case{"-2147483648.5", 0, nullptr},
                    move_case{"1e10", 0, nullptr}, move_case{"12345678901234567890", 0, nullptr}));

TEST(scan_number, stops_at_first_character_outside_the_grammar)
{
    struct row {
        const char* text;
        std::size_t length; // 0: no number
    } rows[] = {{"12)", 2}, {"-3 4", 2}, {"5.", 1}, {"5.x", 1}, {".5", 0}, {"-", 0},
                {"1e", 1},  {"1e+", 1}, {"1e-2-3", 4}, {"0x10", 1}, {"nan", 0}, {"1e1001", 0}};
    for (const row& r : rows) {
        const std::string text = r.text;
        map_number n;
        const char* end = scan_number(text.data(), text.data() + text.size(), n);
        // A null end means no number and is counted as length 0. An incomplete tail is left
        // unread: "1e+" yields just the 1, while "1e-2-3" yields the four characters of 1e-2.
        const std::size_t length = end ? static_cast<std::size_t>(end - text.data()) : 0;
        EXPECT_EQ(length, r.length) << r.text;
    }
}

// A number's value is the double strtod gives, whichever way it is
// computed: the geometry's bounds depend on it.
TEST(number_value, equals_strtod_for_every_form)
{
    // The fixed texts include long digit strings, a subnormal (1e-320) and an overflow (-1e400),
    // for which strtod gives minus infinity.
    std::vector<std::string> texts = {"0", "-0", "-0.0", "0.1", "0.3", "1686.5", "-3160.25", "123456789012345",
                                      "12345678901234.5", "1234567890123456", "0.000000000000001", "9.999999999999999",
                                      "1e3", "-2.5e-3", "00012.50", "4503599627370497.5", "0.1000000000000000055",
                                      "+1.5e308", "1e-320", "-1e400", "+0.000000000000000000000000000012"};
    // The constant seed produces the same texts on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int int_digits = static_cast<int>(random() % 9), frac_digits = static_cast<int>(random() % 10);
        std::string text = random() % 2 ? "-" : "";
        // Taking int_digits + 1 characters leaves at least one digit before the point, which the
        // grammar needs: ".5" is no number. The point is added only with digits behind it, because
        // a scan of "5." stops before the point.
        text += std::to_string(random() % 1000000000).substr(0, static_cast<std::size_t>(int_digits + 1));
        if (frac_digits) {
            text += '.';
            text += std::to_string(random()).substr(0, static_cast<std::size_t>(frac_digits));
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        map_number n;
        ASSERT_EQ(scan_number(text.data(), text.data() + text.size(), n), text.data() + text.size()) << text;
        const double expected = std::strtod(text.c_str(), nullptr), got = number_value(n);
        // Compared without tolerance, since a difference in the last bit is already a failure
        // here.
        EXPECT_EQ(got, expected) << text;
    }
}

} // namespace
