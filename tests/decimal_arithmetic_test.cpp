// Exact products and quotients of decimals as maps write them.
#include <gtest/gtest.h>

#include "text/decimal_arithmetic.h"

namespace {

struct row {
    const char* a;
    const char* b;
    const char* result; // nullptr: refused
};

// Failed parsing is recorded without stopping, so the operation still runs. The text comes back
// even when ok is false, letting the quotient test print what a refused division left behind.
std::string run(bool product, const row& r, bool& ok)
{
    map_number a, b;
    EXPECT_TRUE(read_number(r.a, a) && read_number(r.b, b)) << r.a << " " << r.b;
    std::string out;
    ok = product ? decimal_product(a, b, out) : decimal_quotient(a, b, out);
    return out;
}

TEST(decimal_arithmetic, products_are_exact_and_plainly_written)
{
    // Results carry no padding: -1.25 * 2 is -250 hundredths, written as -2.5 and not -2.50. The
    // twenty-digit factors give forty digits, far beyond any 64-bit or double arithmetic.
    const row rows[] = {
        {"16", "2", "32"},           {"-1.25", "2", "-2.5"},       {"0.5", "2", "1"},
        {"-0", "3", "0"},            {"0.0078125", "1.5", "0.01171875"},
        {"123456789.123456789", "1000", "123456789123.456789"},
        {"1e2", "0.25", "25"},       {"-3", "-0.1", "0.3"},        {"007.50", "1", "7.5"},
        {"99999999999999999999", "99999999999999999999", "9999999999999999999800000000000000000001"},
        {"1e-40", "1e-40", nullptr}, // 80 digits after the point
    };
    for (const row& r : rows) {
        bool ok = false;
        const std::string out = run(true, r, ok);
        EXPECT_EQ(ok, r.result != nullptr) << r.a << " * " << r.b;
        // For a refused row the text is compared with itself, so nothing is demanded of it.
        EXPECT_EQ(out, r.result ? r.result : out) << r.a << " * " << r.b;
    }
}

TEST(decimal_arithmetic, quotients_are_exact_or_refused)
{
    // A quotient needs a finite decimal form: 1 / 0.3 is 10 / 3, which never ends, so it is
    // refused just as 1 / 3 is.
    const row rows[] = {
        {"1", "2", "0.5"},        {"0.0625", "2", "0.03125"}, {"-3", "1.5", "-2"},  {"1", "0.25", "4"},
        {"10", "4", "2.5"},       {"0", "7", "0"},            {"7", "0.001", "7000"}, {"1.5", "-0.5", "-3"},
        {"1", "3", nullptr},      {"2", "0", nullptr},        {"1", "0.3", nullptr},
        {"1", "1234567890123456789", nullptr}, // a divisor of more than 18 digits
    };
    for (const row& r : rows) {
        bool ok = false;
        const std::string out = run(false, r, ok);
        EXPECT_EQ(ok, r.result != nullptr) << r.a << " / " << r.b << " gave " << out;
        EXPECT_EQ(out, r.result ? r.result : out) << r.a << " / " << r.b;
    }
}

} // namespace
