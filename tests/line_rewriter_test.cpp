/*
 * Feeds single lines of map text to rewrite and checks the text, report and bounds that come back.
 * Table rows go through the one body of rewrite_table, which moves them by sample_offsets and
 * compares text and counts. Separate tests hold what a row cannot: a line built in a loop, bounds
 * gathered over several calls, coordinates at the 32-bit limits and the keep_case setting.
 */
#include <gtest/gtest.h>

#include "rewrite_helpers.h"

using namespace std::string_literals;

namespace {

// Three different values, one negative, so that a swapped axis or a lost sign shows in the
// expected text.
constexpr int_triple sample_offsets{8, -8, 16};

// `name` becomes part of the gtest test name, so it must be unique in its table and hold just
// letters, digits and underscores. A row without counts expects both to be 0.
struct rewrite_case {
    const char* name;
    std::string input;
    std::string output;
    int kept_groups = 0;
    int kept_origins = 0;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of rewrite_case.
void PrintTo(const rewrite_case& c, std::ostream* os) { *os << c.name; }

class rewrite_table : public testing::TestWithParam<rewrite_case> {};

TEST_P(rewrite_table, rewrites_line)
{
    const rewrite_case& c = GetParam();
    line_report report;
    EXPECT_EQ(rewrite(c.input, sample_offsets, &report), c.output);
    EXPECT_EQ(report.kept_groups, c.kept_groups);
    EXPECT_EQ(report.kept_origins, c.kept_origins);
    EXPECT_FALSE(report.out_of_range);
}

// The s suffix keeps the full length of the nul_bytes_kept strings; a plain literal would end at
// the NUL byte. In (1-2+3) a sign starts the next number, so 1, -2, 3 become 9, -10, 19.
const rewrite_case classic_rows[] = {
    {"face_line", "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) BRICK 0 0 0 1 1\n",
     "( 8 -8 16 ) ( 72 -8 16 ) ( 8 56 16 ) brick 0 0 0 1 1\n"},
    {"tight_group", "(0 0 0)\n", "( 8 -8 16 )\n"},
    {"comment_lowercased_not_moved", "// ( 1 2 3 ) Some Note\n", "// ( 1 2 3 ) some note\n"},
    {"indented_comment_is_no_comment", "  // ( 1 2 3 )\n", "  // ( 9 -6 19 )\n"},
    {"brace", "{\n", "{\n"},
    {"key_without_paren_keeps_case", "\"classname\" \"Light\"\n", "\"classname\" \"Light\"\n"},
    {"wide_spacing_and_tabs", "(\t1   2\t3  )\n", "( 9 -6 19 )\n"},
    {"touching_signed_numbers", "(1-2+3)\n", "( 9 -10 19 )\n"},
    {"bytes_above_127_kept", "( 0 0 0 ) \xC3\x84Wall\n", "( 8 -8 16 ) \xC3\x84wall\n"},
    {"nul_bytes_kept", "( 0 0 0 ) A\0B\n"s, "( 8 -8 16 ) a\0b\n"s},
};
INSTANTIATE_TEST_SUITE_P(classic, rewrite_table, testing::ValuesIn(classic_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// Expected digits are exact decimal sums with trailing zeros kept: 4.76837e-007 is 0.000000476837,
// so adding 8 gives 8.000000476837.
const rewrite_case number_rows[] = {
    {"fractions_exact", "( 2816.000 -0.25 0.5 )\n", "( 2824.000 -8.25 16.5 )\n"},
    {"fraction_crosses_zero", "( -0.25 0.5 -16.125 )\n", "( 7.75 -7.5 -0.125 )\n"},
    {"long_fraction", "( 58.753141626913774 0 0 )\n", "( 66.753141626913774 -8 16 )\n"},
    {"exponent_to_plain", "( 4.76837e-007 0 0 )\n", "( 8.000000476837 -8 16 )\n"},
    {"capital_exponent", "( 1E2 0 0 )\n", "( 108 -8 16 )\n"},
    {"signed_and_zero_padded_integers", "( +5 -0 007 )\n", "( 13 -8 23 )\n"},
};
INSTANTIATE_TEST_SUITE_P(numbers, rewrite_table, testing::ValuesIn(number_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A kept group counts when it holds a digit and stands outside quotes. The nested row counts 1,
// for the outer group, not one for each group inside.
const rewrite_case kept_group_rows[] = {
    {"two_numbers", "( 1 2 ) x\n", "( 1 2 ) x\n", 1},
    {"four_numbers", "( 1 2 3 4 )\n", "( 1 2 3 4 )\n", 1},
    {"nested_group_kept_through_its_close", "( ( 1 2 3 ) ( 4 5 6 ) ) ( 0 0 0 )\n",
     "( ( 1 2 3 ) ( 4 5 6 ) ) ( 8 -8 16 )\n", 1},
    {"unclosed_group", "( 1 2 3\n", "( 1 2 3\n", 1},
    {"not_numbers", "( .5 5. nan )\n", "( .5 5. nan )\n", 1},
    {"hex_is_no_number", "( 0x10 0 0 )\n", "( 0x10 0 0 )\n", 1},
    {"text_group_without_digits_is_silent", "( Some Words ) ( 0 0 0 )\n", "( some words ) ( 8 -8 16 )\n", 0},
    {"group_inside_quoted_value_is_silent", "\"path\" \"C:\\Program Files (x86)\\3\"\n",
     "\"path\" \"c:\\program files (x86)\\3\"\n", 0},
    {"group_with_digit_outside_quotes_warns", "(x86)\n", "(x86)\n", 1},
    {"earlier_groups_leave_no_trace", "( 1 2 3 ) ( 4 x 6 )\n", "( 9 -6 19 ) ( 4 x 6 )\n", 1},
};
INSTANTIATE_TEST_SUITE_P(kept_groups, rewrite_table, testing::ValuesIn(kept_group_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// Fields are filled by position, so a row with a kept origin must write the 0 for kept_groups
// first. "ORIGIN" matches after a moved group because the rest of that line is lowercased;
// "Origin" on a line without a parenthesis keeps its case and is no match.
const rewrite_case origin_rows[] = {
    {"indented_origin_drops_indent", "\t\"origin\" \"-64 32 0\"\n", "\"origin\" \" -56 24 16 \"\n"},
    {"origin_without_line_end_gains_one", "\"origin\" \"0 0 0\"", "\"origin\" \" 8 -8 16 \"\n"},
    {"origin_keeps_crlf", "\"origin\" \"0 0 0\"\r\n", "\"origin\" \" 8 -8 16 \"\r\n"},
    {"origin_keeps_text_before_and_after", "{ \"origin\" \"1 2 3\" \"angle\" \"90\" }\n",
     "{ \"origin\" \" 9 -6 19 \" \"angle\" \"90\" }\n"},
    {"origin_after_group", "( 0 0 0 ) \"origin\" \"1 2 3\"\n", "( 8 -8 16 ) \"origin\" \" 9 -6 19 \"\n"},
    {"origin_fraction", "\"origin\" \"0.5 -0.5 1e1\"\n", "\"origin\" \" 8.5 -8.5 26 \"\n"},
    {"origin_as_value_unchanged", "\"target\" \"origin\"\n", "\"target\" \"origin\"\n"},
    {"origin_in_comment_unchanged", "// \"origin\" \"1 2 3\"\n", "// \"origin\" \"1 2 3\"\n"},
    {"origin_key_case_sensitive", "\"Origin\" \"1 2 3\"\n", "\"Origin\" \"1 2 3\"\n"},
    {"origin_matched_after_lowercasing", "( 0 0 0 ) \"ORIGIN\" \"1 2 3\"\n", "( 8 -8 16 ) \"origin\" \" 9 -6 19 \"\n"},
    {"origin_two_numbers_kept", "\"origin\" \"1 2\"\n", "\"origin\" \"1 2\"\n", 0, 1},
    {"origin_unclosed_value_kept", "\"origin\" \"1 2 3\n", "\"origin\" \"1 2 3\n", 0, 1},
};
INSTANTIATE_TEST_SUITE_P(origins, rewrite_table, testing::ValuesIn(origin_rows),
                         [](const auto& info) { return std::string(info.param.name); });

const rewrite_case line_end_rows[] = {
    {"crlf_kept", "( 0 0 0 ) A\r\n", "( 8 -8 16 ) a\r\n"},
    {"no_line_end_kept", "( 0 0 0 ) A", "( 8 -8 16 ) a"},
    {"lone_cr_is_white_space", "( 0 0 0\r)\n", "( 8 -8 16 )\n"},
};
INSTANTIATE_TEST_SUITE_P(line_ends, rewrite_table, testing::ValuesIn(line_end_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(rewrite_line, long_line_is_rewritten_whole)
{
    std::string input, expected;
    for (int i = 0; i < 100; ++i) {
        input += "( " + std::to_string(i) + " 0 0 ) ";
        expected += "( " + std::to_string(i + 8) + " -8 16 ) ";
    }
    input += "// NOT A COMMENT\n";
    expected += "// not a comment\n";
    // The groups alone take 10 * 10 + 90 * 11 = 1090 characters.
    ASSERT_GT(input.size(), 1000u);
    EXPECT_EQ(rewrite(input, sample_offsets), expected);
}

TEST(rewrite_line, bounds_follow_moved_points_only)
{
    bounds b = bounds_init();
    const rewrite_settings settings{{sample_offsets}};
    rewrite("( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) BRICK 0 0 0 1 1\n", settings, b);
    EXPECT_EQ(b.mins, (int_triple{8, -8, 16}));
    EXPECT_EQ(b.maxs, (int_triple{72, 56, 16}));

    // Had the comment or the two kept groups counted, -1000 would have pulled the minimums down.
    rewrite("// ( -1000 -1000 -1000 )\n", settings, b);
    rewrite("( 1 2 ) ( -1000 x -1000 )\n", settings, b);
    EXPECT_EQ(b.mins, (int_triple{8, -8, 16}));
    EXPECT_EQ(b.maxs, (int_triple{72, 56, 16}));

    // An origin counts like a face point: -100 + 8 = -92.
    rewrite("\"origin\" \"-100 0 0\"\n", settings, b);
    EXPECT_EQ(b.mins.x, -92);
}

TEST(rewrite_line, fractional_points_widen_bounds_to_enclosing_integers)
{
    bounds b = bounds_init();
    rewrite("( 0.25 -0.25 1.5 )\n", rewrite_settings{{{0, 0, 0}}}, b);
    // Minimums round down and maximums up, also below zero: -0.25 gives -1 and 0.
    EXPECT_EQ(b.mins, (int_triple{0, -1, 1}));
    EXPECT_EQ(b.maxs, (int_triple{1, 0, 2}));
}

TEST(rewrite_line, coordinate_outside_32_bits_is_reported)
{
    // With these offsets 2147483640 + 8 is one above the largest 32-bit value. The last number
    // does not fit 64 bits even before the move.
    for (const char* line : {"( 2147483640 0 0 )\n", "( 0 0 -2147483647 )\n", "\"origin\" \"2147483647.5 0 0\"\n",
                             "( 99999999999999999999 0 0 )\n"}) {
        line_report report;
        rewrite(line, {8, 0, -8}, &report);
        EXPECT_TRUE(report.out_of_range) << line;
    }
    // The limits themselves are still in range: 2147483639 + 8 and -2147483640 - 8 land exactly on
    // them.
    line_report report;
    EXPECT_EQ(rewrite("( 2147483639 -2147483640 0 )\n", {8, -8, 0}, &report), "( 2147483647 -2147483648 0 )\n");
    EXPECT_FALSE(report.out_of_range);
}

TEST(rewrite_line, keep_case_leaves_letters_as_written)
{
    bounds b = bounds_init();
    rewrite_settings settings{{sample_offsets}};
    settings.keep_case = true;
    // With its case kept, "ORIGIN" is not the key "origin", so its value stays unmoved.
    EXPECT_EQ(rewrite("( 0 0 0 ) BRICK \"ORIGIN\" \"1 2 3\"\n", settings, b), "( 8 -8 16 ) BRICK \"ORIGIN\" \"1 2 3\"\n");
}

} // namespace
