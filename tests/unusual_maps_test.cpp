// Unusual but possible maps: every key and group is either moved or counted
// in the warning, never left behind silently.
#include <gtest/gtest.h>

#include "rewrite_helpers.h"

namespace {

// One row is one whole run: the text of a map, what it must become and the exact warning that goes
// with it. A row with an empty warning claims that nothing was left behind.
struct unusual_map {
    const char* name;
    const char* map;
    const char* moved; // by (8, -8, 16)
    // Compared as the full text, line number included, so adding a line above the kept item in
    // `map` changes this string too.
    const char* warning;
    // Defaults to off so that most rows can leave it out; the rows on faces at the end of the
    // table set it.
    bool texture_lock = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `unusual_map`. Without it a failure would print the row as raw bytes.
void PrintTo(const unusual_map& row, std::ostream* os) { *os << row.name; }

const char* const one_group_kept = "mapshift: warning: 1 group was not a point and was left unchanged (first on line 3)\n";
const char* const one_face_kept = "mapshift: warning: 1 face kept its texture offsets (first on line 1; --json lists every one in kept_faces)\n";

// Points add the offset: 1 2 3 becomes 9 -6 19. A group transform adds it to its 4th, 8th and 12th
// numbers. A plane's distance loses normal · offset: ( 0 0 1 -16 ) gives -16 - 16 = -32. In
// `ordinary_face_still_locks`, 0.5 - 8/1 = -7.5, and the second axis points along -y, so 0 -
// 8/(-0.1) = 80. With a scale of 1e-40 the same division gives 8e40, too large for a double to
// keep the fraction, so the face is kept and counted.
const unusual_map unusual_maps[] = {
    {"transform_after_origin",
     "\"origin\" \"1 2 3\" \"_tb_transformation\" \"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\"\n",
     "\"origin\" \" 9 -6 19 \" \"_tb_transformation\" \"1 0 0 8 0 1 0 -8 0 0 1 16 0 0 0 1\"\n", ""},
    {"transform_before_origin",
     "\"_tb_transformation\" \"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\" \"origin\" \"1 2 3\"\n",
     "\"_tb_transformation\" \"1 0 0 8 0 1 0 -8 0 0 1 16 0 0 0 1\" \"origin\" \" 9 -6 19 \"\n", ""},
    {"transform_before_a_point",
     "\"_tb_transformation\" \"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\" ( 1 2 3 )\n",
     "\"_tb_transformation\" \"1 0 0 8 0 1 0 -8 0 0 1 16 0 0 0 1\" ( 9 -6 19 )\n", ""},
    {"malformed_transform_before_a_point", "\"_tb_transformation\" \"1 0 0\" ( 1 2 3 )\n",
     "\"_tb_transformation\" \"1 0 0\" ( 9 -6 19 )\n",
     "mapshift: warning: 1 group transform was not a point and was left unchanged (first on line 1)\n"},
    {"origin_before_a_point_is_counted", "\"origin\" \"1 2 3\" ( 1 2 3 )\n", "\"origin\" \"1 2 3\" ( 9 -6 19 )\n",
     "mapshift: warning: 1 origin value was not a point and was left unchanged (first on line 1)\n"},

    {"origin_inside_brush_primitive", "brushDef\n{\n\"origin\" \"1 2 3\"\n}\n",
     "brushDef\n{\n\"origin\" \" 9 -6 19 \"\n}\n", ""},
    {"transform_inside_patch", "patchDef2\n{\n\"_tb_transformation\" \"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\"\n}\n",
     "patchDef2\n{\n\"_tb_transformation\" \"1 0 0 8 0 1 0 -8 0 0 1 16 0 0 0 1\"\n}\n", ""},
    {"origin_after_a_plane", "brushDef3\n{\n( 0 0 1 -16 ) \"origin\" \"1 2 3\"\n}\n",
     "brushDef3\n{\n( 0 0 1 -32 ) \"origin\" \" 9 -6 19 \"\n}\n", ""},
    {"malformed_origin_inside_patch", "patchDef3\n{\n\"origin\" \"1 2\"\n}\n", "patchDef3\n{\n\"origin\" \"1 2\"\n}\n",
     "mapshift: warning: 1 origin value was not a point and was left unchanged (first on line 3)\n"},

    {"patch_rows_after_a_nested_block",
     "patchDef2\n{\n( 3 3 0 0 0 )\n(\nbrushDef3\n{\n( 0 0 1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) x 0 0 0\n}\n"
     "( ( 0 0 0 0 0 ) )\n)\n}\n",
     "patchDef2\n{\n( 3 3 0 0 0 )\n(\nbrushDef3\n{\n( 0 0 1 -16 ) ( ( 1 0 0 ) ( 0 1 0 ) ) x 0 0 0\n}\n"
     "( ( 8 -8 16 0 0 ) )\n)\n}\n",
     ""},
    {"world_after_nested_blocks_close",
     "{\nbrushDef\n{\npatchDef2\n{\n}\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) x 0 0 0\n}\n}\n"
     "( ( 1 2 3 ) ( 4 5 6 ) )\n",
     "{\nbrushDef\n{\npatchDef2\n{\n}\n( 8 -8 16 ) ( 9 -8 16 ) ( 8 -7 16 ) ( ( 1 0 0 ) ( 0 1 0 ) ) x 0 0 0\n}\n}\n"
     "( ( 1 2 3 ) ( 4 5 6 ) )\n",
     "mapshift: warning: 1 group was not a point and was left unchanged (first on line 10)\n"},

    {"short_matrix_row_in_brush_primitive",
     "brushDef\n{\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) ( ( 1 0 ) ( 0 1 0 ) ) x 0 0 0\n}\n",
     "brushDef\n{\n( 8 -8 16 ) ( 9 -8 16 ) ( 8 -7 16 ) ( ( 1 0 ) ( 0 1 0 ) ) x 0 0 0\n}\n", one_group_kept},
    {"matrix_of_three_rows", "brushDef\n{\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ( 0 0 1 ) ) x\n}\n",
     "brushDef\n{\n( 8 -8 16 ) ( 9 -8 16 ) ( 8 -7 16 ) ( ( 1 0 0 ) ( 0 1 0 ) ( 0 0 1 ) ) x\n}\n", one_group_kept},
    {"unclosed_matrix_after_a_plane", "brushDef3\n{\n( 0 0 1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) x 0 0 0\n}\n",
     "brushDef3\n{\n( 0 0 1 -16 ) ( ( 1 0 0 ) ( 0 1 0 ) x 0 0 0\n}\n", one_group_kept},
    {"well_formed_matrix_is_silent", "brushDef3\n{\n( 0 0 1 0 ) ( ( 0.5 0 -2e1 ) ( 0 1 0 ) ) x 0 0 0\n}\n",
     "brushDef3\n{\n( 0 0 1 -16 ) ( ( 0.5 0 -2e1 ) ( 0 1 0 ) ) x 0 0 0\n}\n", ""},

    {"text_before_the_first_point", "x ( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 0 0 0 1 1\n",
     "x ( 8 -8 16 ) ( 8 -7 16 ) ( 9 -8 16 ) t 0 0 0 1 1\n", one_face_kept, true},
    {"offset_beyond_double_range", "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 1e1000 0 0 1 1\n",
     "( 8 -8 16 ) ( 8 -7 16 ) ( 9 -8 16 ) t 1e1000 0 0 1 1\n", one_face_kept, true},
    {"offset_beyond_double_precision", "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 99999999999999999999 0 0 1 1\n",
     "( 8 -8 16 ) ( 8 -7 16 ) ( 9 -8 16 ) t 99999999999999999999 0 0 1 1\n", one_face_kept, true},
    {"scale_that_a_double_makes_zero", "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 0 0 0 1e-400 1\n",
     "( 8 -8 16 ) ( 8 -7 16 ) ( 9 -8 16 ) t 0 0 0 1e-400 1\n", one_face_kept, true},
    {"scale_so_small_the_offset_leaves_precision", "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 0 0 0 1e-40 1\n",
     "( 8 -8 16 ) ( 8 -7 16 ) ( 9 -8 16 ) t 0 0 0 1e-40 1\n", one_face_kept, true},
    {"rotation_beyond_double_precision", "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 0 0 1e300 1 1\n",
     "( 8 -8 16 ) ( 8 -7 16 ) ( 9 -8 16 ) t 0 0 1e300 1 1\n", one_face_kept, true},
    {"axis_offset_beyond_double_range", "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 1 0 0 1e999 ] [ 0 -1 0 0 ] 0 1 1\n",
     "( 8 -8 16 ) ( 8 -7 16 ) ( 9 -8 16 ) t [ 1 0 0 1e999 ] [ 0 -1 0 0 ] 0 1 1\n", one_face_kept, true},
    {"ordinary_face_still_locks", "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 0.5 0 0 1 -1e-1\n",
     "( 8 -8 16 ) ( 8 -7 16 ) ( 9 -8 16 ) t -7.5 80 0 1 -1e-1\n", "", true},
};

class unusual : public testing::TestWithParam<unusual_map> {};

TEST_P(unusual, is_moved_or_counted)
{
    const unusual_map& row = GetParam();
    // The three offsets differ in size or sign, so a swapped axis or a lost minus shows in the
    // output. Each `moved` text in the table depends on these numbers.
    rewrite_settings settings{{{8, -8, 16}}};
    settings.texture_lock = row.texture_lock;
    const map_result r = rewrite_map(row.map, settings);
    // Compares the whole text, so spacing, quotes and the lower-cased material names are pinned
    // along with the numbers.
    EXPECT_EQ(r.output, row.moved);
    EXPECT_EQ(warning_message(r.warnings), row.warning);
    // Holds even for the rows with texture numbers such as 1e1000: those are reported as kept
    // faces and do not raise this flag.
    EXPECT_FALSE(r.out_of_range);
}

// The row's name becomes the end of the test's name, so it must be unique in the table and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(maps, unusual, testing::ValuesIn(unusual_maps),
                         [](const testing::TestParamInfo<unusual_map>& info) { return std::string(info.param.name); });

// In a patch that can be followed, a row of five numbers has its first three moved. Here the same
// row must stay as it is and be counted, and the closing braces must still be matched afterwards.
TEST(block_tracking, blocks_nested_too_deep_to_follow_are_kept_and_counted)
{
    std::string map, moved;
    for (int i = 0; i < 70; ++i) map += "patchDef2\n{\n";
    // The block openings hold no coordinates, so input and expected output share them; from here
    // on the two strings are built side by side.
    moved = map;
    map += "( ( 1 2 3 4 5 ) )\n";
    moved += "( ( 1 2 3 4 5 ) )\n";
    for (int i = 0; i < 70; ++i) map += "}\n", moved += "}\n";
    // Outside all the blocks a nested group of five numbers is not a point and is counted again,
    // while the plain point beside it moves. That shows that the 70 closing braces led back to the
    // top level.
    map += "( ( 1 2 3 4 5 ) )\n( 1 2 3 )\n";
    moved += "( ( 1 2 3 4 5 ) )\n( 9 -6 19 )\n";
    const map_result r = rewrite_map(map, rewrite_settings{{{8, -8, 16}}});
    EXPECT_EQ(r.output, moved);
    EXPECT_EQ(r.warnings.groups.count, 2);
    EXPECT_EQ(r.warnings.groups.first_line, 141);
}

} // namespace
