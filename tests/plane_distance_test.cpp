/*
 * Checks the fourth number of a plane after a move: d minus the normal dotted with the offsets,
 * worked out in decimal digits and not rounded to a double.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/plane_distance.h"

namespace {

std::string moved_distance(const std::string& plane_text, int_triple offsets)
{
    map_number plane[4];
    const char* p = plane_text.data();
    const char* end = p + plane_text.size();
    for (map_number& n : plane) {
        while (p < end && *p == ' ') ++p;
        p = scan_number(p, end, n);
        // scan_number returns null when no number starts at `p`, and this text then fails the
        // comparison.
        if (!p) return "no number";
    }
    byte_buffer out;
    plane_scratch scratch;
    write_moved_plane_distance(plane, offsets, out, scratch);
    return std::string(out.view());
}

TEST(plane_distance, only_d_changes_by_the_normal_dotted_with_the_move)
{
    // For "0.6 0.8 0 -10" the dot product is 0.6 * 8 - 0.8 * 8 = -1.6, so d becomes -10 + 1.6 =
    // -8.4. Digits after the point stay even when they are zero, as in "-8.0".
    struct row {
        const char* plane;
        int_triple offsets;
        const char* d;
    } rows[] = {
        {"1 0 0 -64", {8, -8, 16}, "-72"},
        {"-1 0 0 -64", {8, -8, 16}, "-56"},
        {"0 0 1 0", {0, 0, -5}, "5"},
        {"0.6 0.8 0 -10", {8, -8, 16}, "-8.4"},
        {"0.7071067691 0.7071067691 0 -181.0193328857", {64, 0, 0}, "-226.2741661081"},
        {"0 0 1 -64", {0, 0, 64}, "-128"},
        {"0 0 -1 64", {0, 0, 64}, "128"},
        {"0.5 0 0 -4", {8, 0, 0}, "-8.0"},
        {"0.5 0 0 4", {8, 0, 0}, "0.0"},
        {"-6.93889e-18 0 1 -64", {1, 0, 0}, "-63.99999999999999999306111"},
        {"1 0 0 -64", {0, 0, 0}, "-64"},
        {"1 1 1 0", {2147483647, 2147483647, 2147483647}, "-6442450941"},
        {"0.123456789012345678901234567890 0 0 0", {-1000000000, 0, 0},
         "123456789.012345678901234567890000000000"},
    };
    for (const row& r : rows) EXPECT_EQ(moved_distance(r.plane, r.offsets), r.d) << r.plane;
}

} // namespace
