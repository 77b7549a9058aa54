// A merge written a block of lines at a time: how the input falls into
// blocks never changes the merged map, its warnings or its counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "map/map_geometry.h"
#include "io/text_sink.h"
#include "merge/map_merge.h"
#include "platform/platform.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

struct merged {
    std::string map;
    merge_result result;
};

// BASE and IN merged, both read `block` bytes at a time.
merged merge_in_blocks(const fs::path& base_path, const fs::path& in_path, std::size_t block)
{
    platform::file base_file, in_file;
    std::string why;
    EXPECT_TRUE(platform::open_for_reading(utf8(base_path), base_file, why)) << why;
    EXPECT_TRUE(platform::open_for_reading(utf8(in_path), in_file, why)) << why;
    map_geometry base_geometry(false, true), in_geometry(false, true);
    merge_survey base, in;
    {
        line_reader reader(base_file, block);
        base = survey_for_merge(reader, &base_geometry, true);
    }
    {
        line_reader reader(in_file, block);
        in = survey_for_merge(reader, &in_geometry, false);
    }
    EXPECT_TRUE(base_file.rewind(why) && in_file.rewind(why)) << why;
    map_geometry geometry(false, true);
    text_sink sink;
    pass_settings settings;
    settings.rewrite.move.offsets = {8, -8, 16};
    settings.output = &sink;
    settings.geometry = &geometry;
    line_reader base_reader(base_file, block), in_reader(in_file, block);
    merged out;
    out.result = write_merge(base_reader, in_reader, base, in, decide_merge(base, in), settings);
    out.map = sink.text;
    return out;
}

void write_file(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A brush of whole-number faces: the lines the fast route takes.
std::string box(int x)
{
    const std::string a = std::to_string(x), b = std::to_string(x + 64);
    return "{\n( " + a + " 0 0 ) ( " + a + " 1 0 ) ( " + a + " 0 1 ) WALL 0 0 0 1 1\n( " + b + " 0 0 ) ( " + b +
           " 0 1 ) ( " + b + " 1 0 ) WALL 0 0 0 1 1\n( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) WALL 0 0 0 1 1\n"
           "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 ) WALL 0 0 0 1 1\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) WALL 0 0 0 1 1\n"
           "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) WALL 0 0 0 1 1\n}\n";
}

TEST(merge_blocks, the_merged_map_is_the_same_however_the_input_falls_into_blocks)
{
    const fs::path dir = fs::temp_directory_path() / ("mapshift-merge-blocks-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    // BASE: LF lines, a world with keys, a door, no line end at its end.
    std::string base = "// entity 0\n{\n\"classname\" \"worldspawn\"\n\"wad\" \"base.wad\"\n// brush 0\n" + box(0) +
                       "}\n// entity 1\n{\n\"classname\" \"func_door\"\n\"targetname\" \"door\"\n}";
    // IN: CR LF lines (taken alone, to get BASE's line ends), its own world
    // keys and brushes, names that clash, numbered comments, and enough
    // brushes that small blocks split runs of lines anywhere.
    std::string in = "// entity 0\n{\n\"classname\" \"worldspawn\"\n\"wad\" \"in.wad\"\n\"message\" \"in\"\n";
    for (int i = 0; i < 12; ++i) in += "// brush " + std::to_string(i) + "\n" + box(100 * i);
    in += "}\n// entity 1\n{\n\"classname\" \"func_door\"\n\"targetname\" \"door\"\n\"_tb_id\" \"1\"\n" + box(0) +
          "}\n// entity 2\n{\n\"classname\" \"trigger_once\"\n\"target\" \"door\"\n}\n";
    std::string crlf;
    for (std::size_t i = 0; i < in.size(); ++i) crlf += in[i] == '\n' && i % 3 == 0 ? std::string("\r\n") : std::string(1, in[i]);
    write_file(dir / "base.map", base);
    write_file(dir / "in.map", crlf);

    const merged whole = merge_in_blocks(dir / "base.map", dir / "in.map", std::size_t{1} << 20);
    ASSERT_TRUE(whole.result.complete);
    EXPECT_NE(whole.map.find("\"targetname\" \"door_2\""), std::string::npos) << whole.map;
    EXPECT_NE(whole.map.find("// brush 12"), std::string::npos) << whole.map; // IN's world brushes count on
    EXPECT_EQ(whole.map.find('\r'), std::string::npos) << "BASE's line ends are LF";
    for (const std::size_t block : {32, 64, 100, 257}) {
        const merged parts = merge_in_blocks(dir / "base.map", dir / "in.map", block);
        EXPECT_TRUE(parts.result.complete) << block;
        EXPECT_EQ(parts.map, whole.map) << block;
        EXPECT_EQ(parts.result.context.tally.faces, whole.result.context.tally.faces) << block;
        EXPECT_TRUE(parts.result.box == whole.result.box) << block;
        EXPECT_EQ(warning_entries(parts.result.warnings).size(), warning_entries(whole.result.warnings).size()) << block;
    }
    fs::remove_all(dir);
}

TEST(merge_blocks, an_input_whose_world_never_closes_is_followed_by_the_rest_of_the_base)
{
    const fs::path dir = fs::temp_directory_path() / ("mapshift-merge-open-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    write_file(dir / "base.map", "{\n\"classname\" \"worldspawn\"\n" + box(0) +
                                     "}\n{\n\"classname\" \"func_door\"\n\"targetname\" \"door\"\n}\n");
    write_file(dir / "in.map", "{\n\"classname\" \"worldspawn\"\n" + box(200));
    for (const std::size_t block : {std::size_t{64}, std::size_t{1} << 20}) {
        const merged out = merge_in_blocks(dir / "base.map", dir / "in.map", block);
        EXPECT_TRUE(out.result.complete) << block;
        // BASE's world, IN's brush inside it, then BASE's close and door.
        const std::string tail = "}\n{\n\"classname\" \"func_door\"\n\"targetname\" \"door\"\n}\n";
        ASSERT_GE(out.map.size(), tail.size()) << block;
        EXPECT_EQ(out.map.substr(out.map.size() - tail.size()), tail) << out.map;
        EXPECT_NE(out.map.find("( 208 -8 16 )"), std::string::npos) << out.map; // IN's brush, moved
    }
    fs::remove_all(dir);
}

} // namespace
