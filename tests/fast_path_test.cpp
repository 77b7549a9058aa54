/*
 * Compares different routes through the line rewriter and requires the same text, bounds and
 * counts from them. One test rewrites each sample line alone, once with an LF in a read block and
 * once without through rewrite_line. The other joins the samples into a map and cuts it at many
 * lengths, comparing rewrite_map with rewrite_map_in_blocks. Both run under several settings, so a
 * new sample line is covered in all of them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rewrite_helpers.h"

namespace {

// A line ended by LF in a read block may take the fast route; rewrite_line
// always takes the general one. Both must agree byte for byte.
struct outcome {
    std::string text;
    bounds box = bounds_init();
    line_report report;
    std::int64_t locked_faces = 0;
};

// Rewrites one line as the second line of a map and gathers everything the routes must agree on.
outcome rewrite_after_first_line(const std::string& line, const rewrite_settings& settings, bool in_block)
{
    outcome o;
    rewrite_context context;
    byte_buffer out;
    // An opening brace goes first, so the line under test is not treated as the first line of a
    // map. The same context and bounds carry on to the next call, and clearing the buffer keeps
    // the brace out of the compared text.
    rewrite_line("{\n", settings, context, {o.box}, out);
    out.clear();
    o.report = in_block ? rewrite_in_block(line, settings, context, o.box, out)
                        : rewrite_line(line, settings, context, {o.box}, out);
    o.text = std::string(out.view());
    o.locked_faces = context.tally.locked_faces;
    return o;
}

// The samples sit at the edges of what a shortcut might handle: digit counts from 1 to 23, signs,
// missing spaces, broken groups, quotes, comments and bytes outside ASCII. Under the first
// settings, 2147483639 + 8 and -2147483640 - 8 land exactly on the 32-bit limits, while 2147483647
// + 8 goes beyond them.
const char* const lines[] = {
        "( 3374 -477 4004 ) ( 230 2138 985 ) ( 1106 3904 4046 ) rock/Cliff_Mossy 0 0 0 1 1",
        "(0 0 0)(1 1 1)",
        "( -0 +5 007 ) X",
        "(1-2+3)",
        "( 12345678 1 2 )",
        "( 123456789 1 2 )",
        "( 1234567890123456789 1 2 )",
        "( 22222222222222222222222 1 2 )",
        "( 2147483647 0 0 )",
        "( 2147483639 -2147483640 0 )",
        "( 0.5 -0.25 2816.000 ) Mixed",
        "( -0.000 0.001 -7.5 )",
        "( 58.753141626913774 1e2 4.76837e-007 )",
        "( 1 2 ) ( 1 2 3 4 ) ( a b c ) (x86)",
        "( 1 2 3 ( 4 5 6 ) )",
        "( 1 2 3",
        "( 5. 1 2 ) ( .5 1 2 ) ( 1e 2 3 )",
        "\t( 1 2 3 )\t\v\f",
        "text \"with (1 2 3)\" quotes ( 1 2 3 )",
        "\"origin\" \"1 2 3\" ( 1 2 3 )",
        "( 1 2 3 ) \"origin\" \"1 2 3\"",
        "// ( 1 2 3 ) Comment",
        "( 0 0 0 ) \xC3\x84\xFF\x01 NAME",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{ ( 1 2 3 ) abcdefghijklmnopqrstuvwxyz",
        "x",
        "",
        "( 1234567 -7654321 0 ) ( 9999999 -1 1 )",
        "( 1 2 3 )  ( 4 5 6 )( 7 8 9 ) ( -0 0 -0 )",
        "( 1 2 3 ) )( 4 5 6 ) \"",
        "( 1 2 3 ) Tail With \"Quote\" ( 4 5 6 )",
        "( 1 2 3x) A",
        "{",
        "}",
        "// a comment Without groups",
        "//",
        "\"classname\" \"Light\"",
        "\"target\" \"origin\"",
        "\"_tb_transformation\" \"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\"",
        "( 5x 1 2 ) ( 1 2 3 x)",
        "( 1 2 3 )",
        // Faces texture lock works on, in each of its forms, and ones it keeps.
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) Base/FLOOR 4 -8 0 0.5 0.5",
        "( 0.5 0 0 ) ( 0.5 64 0 ) ( 64.25 0 0 ) floor 0.75 1 90 1 -1\r",
        "( 0.753141626913774123 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor 0 0 0 1 1",
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 16 ) Tilted [ 0.8 0.6 0 13.5 ] [ 0 0.6 -0.8 -2 ] 0 0.5 0.5",
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) Big [ 1 0 0 1111111111111111111111113.5 ] [ 0 1 0 0 ] 0 1 1",
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) floor 0 0 0 1",
        "( 0 0 0 )  ( 0 64 0 ) ( 64 0 0 ) floor 0 0 0 1 1",
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( 1 2 3 ) 0 0 0 1 1",
        "( 0 0 0 ) ( 0 0 0 ) ( 0 0 0 ) floor 0 0 0 1 1",
};

// Offers the same offset with and without a quarter turn, so the texture lock samples are tried in
// both cases.
rewrite_settings locked(int quarter_turns)
{
    rewrite_settings settings{{{8, -8, 16}}, false, true};
    settings.move.turn.rotate(2, quarter_turns);
    return settings;
}

// The second entry makes small coordinates overflow: a y of 1 becomes 2147483648, whereas 0 still
// fits. This checks that both routes refuse the same lines.
const rewrite_settings settings_to_try[] = {rewrite_settings{{{8, -8, 16}}},
                                            rewrite_settings{{{-2147483647, 2147483647, 0}}},
                                            rewrite_settings{{{1, 2, 3}}, true}, locked(0), locked(1)};

TEST(fast_path, agrees_with_general_path)
{
    for (const rewrite_settings& settings : settings_to_try) {
        for (const char* line : lines) {
            const outcome with_lf = rewrite_after_first_line(std::string(line) + "\n", settings, true);
            const outcome without = rewrite_after_first_line(line, settings, false);
            EXPECT_EQ(with_lf.report.out_of_range, without.report.out_of_range) << line;
            // After a refusal there is no finished line to compare, so agreeing on the refusal is
            // enough.
            if (with_lf.report.out_of_range) continue;
            // The general route may end its text with an LF even though the input had none.
            // Appending another one then would report a difference that is not there.
            const bool origin_added_lf = !without.text.empty() && without.text.back() == '\n';
            EXPECT_EQ(with_lf.text, origin_added_lf ? without.text : without.text + "\n") << line;
            EXPECT_EQ(with_lf.box, without.box) << line;
            EXPECT_EQ(with_lf.report.kept_groups, without.report.kept_groups) << line;
            EXPECT_EQ(with_lf.report.kept_faces, without.report.kept_faces) << line;
            EXPECT_EQ(with_lf.locked_faces, without.locked_faces) << line;
        }
    }
}

// A read block is rewritten line after line with bytes readable past its
// end; it must give what rewriting each line on its own gives, wherever a
// line falls in the block.
TEST(fast_path, blocks_agree_with_single_lines)
{
    for (const rewrite_settings& settings : settings_to_try) {
        for (const char* eol : {"\n", "\r\n"}) {
            // Lines that fall out of range would stop both runs early.
            // Lines too long for the fast path: a huge fraction, and many
            // groups written as the tool writes them.
            std::string many;
            for (int i = 0; i < 500; ++i) many += "( 1 2 3 ) ";
            std::vector<std::string> all{"( 0." + std::string(5000, '1') + " 0 0 ) x", many};
            all.insert(all.end(), std::begin(lines), std::end(lines));
            std::string map = "{\n";
            for (const std::string& line : all)
                if (!rewrite_after_first_line(line + "\n", settings, false).report.out_of_range) map += line + eol;
            // When both long lines are kept, they and the brace take 2 + 5013 + 5001 = 10016 bytes
            // with LF endings. The cuts start a little beyond that and grow by one byte, so the
            // part ends at each position in the short lines, including inside a number and between
            // CR and LF.
            for (std::size_t cut = 10100; cut <= map.size(); ++cut) {
                const std::string_view part(map.data(), cut);
                const map_result single = rewrite_map(part, settings);
                // The bytes behind the block differ between the two runs, and the expected result
                // does not: nothing past the end may leak into the output.
                for (std::string_view fill : {std::string_view(), lookalike_padding}) {
                    const map_result block = rewrite_map_in_blocks(part, settings, {}, fill);
                    ASSERT_FALSE(single.out_of_range);
                    ASSERT_FALSE(block.out_of_range);
                    EXPECT_EQ(block.output, single.output) << cut;
                    EXPECT_EQ(block.box, single.box) << cut;
                    EXPECT_EQ(warning_message(block.warnings), warning_message(single.warnings)) << cut;
                }
            }
        }
    }
}

} // namespace
