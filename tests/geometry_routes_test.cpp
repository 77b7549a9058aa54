// The geometry is read three ways: line by line, quickly from read blocks
// (braces, comments and whole-number faces at once), and following the
// rewrite, which hands it the points its fast route has read. All three
// must find the same bounds, pieces, empty brushes and first piece beyond
// a limit.
#include <gtest/gtest.h>

#include <string>

#include "map/map_geometry.h"
#include "rewrite/map_rewriter.h"
#include "rewrite_helpers.h"
#include "text/padded_lines.h"

namespace {

struct reading {
    geometry_bounds bounds;
    std::vector<piece_box> pieces;
    std::int64_t empty_brushes = 0;
    std::int64_t first_empty_line = 0;
    std::string breach; // "line what axis value", or empty
};

void watch(map_geometry& g, const rewrite_settings& settings, std::int32_t limit)
{
    g.set_move(settings.move.turn, settings.move.offsets);
    g.watch_limit(limit);
}

reading result_of(map_geometry& g)
{
    g.finish();
    reading r{g.bounds(), g.pieces(), g.empty_brushes(), g.first_empty_line(), {}};
    if (const auto& b = g.breach())
        r.breach = std::to_string(b->line) + " " + b->what + " " + b->axis + " " + std::to_string(b->value);
    return r;
}

void expect_same(const reading& a, const reading& b, const std::string& how)
{
    EXPECT_EQ(a.bounds, b.bounds) << how << ": " << geometry_text(a.bounds) << " against " << geometry_text(b.bounds);
    ASSERT_EQ(a.pieces.size(), b.pieces.size()) << how;
    for (std::size_t i = 0; i < a.pieces.size(); ++i) {
        EXPECT_EQ(a.pieces[i].box, b.pieces[i].box) << how << ": piece " << i;
        EXPECT_EQ(a.pieces[i].line, b.pieces[i].line) << how << ": piece " << i;
    }
    EXPECT_EQ(a.empty_brushes, b.empty_brushes) << how;
    EXPECT_EQ(a.first_empty_line, b.first_empty_line) << how;
    EXPECT_EQ(a.breach, b.breach) << how;
}

struct map_case {
    const char* name;
    std::string map;
};

const map_case maps[] = {
    {"whole-number boxes",
     "// comment\n{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) a 0 0 0 1 1\n"
     "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) a 0 0 0 1 1\n( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) a 0 0 0 1 1\n"
     "( 0 32 0 ) ( 1 32 0 ) ( 0 32 1 ) a 0 0 0 1 1\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) a 0 0 0 1 1\n"
     "( 0 0 16 ) ( 0 1 16 ) ( 1 0 16 ) a 0 0 0 1 1\n}\n// brush 1\n{\n"
     "( 5000 0 0 ) ( 5000 1 0 ) ( 5000 0 1 ) a 0 0 0 1 1\n( 5064 0 0 ) ( 5064 0 1 ) ( 5064 1 0 ) a 0 0 0 1 1\n"
     "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) a 0 0 0 1 1\n( 0 32 0 ) ( 1 32 0 ) ( 0 32 1 ) a 0 0 0 1 1\n"
     "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) a 0 0 0 1 1\n( 0 0 16 ) ( 0 1 16 ) ( 1 0 16 ) a 0 0 0 1 1\n}\n}\n"},
    {"fractions short and long, spacing, signs",
     "{\n{\n( 0.5 0 0 ) ( 0.5 1 0 ) ( 0.5 0 1 ) a 0 0 0 1 1\n"
     "(  64.753141626913774 0 0 ) ( 64.753141626913774 0 1 ) ( 64.753141626913774 1 0 ) a 0 0 0 1 1\n"
     "( 0 -0.25 0 ) ( 0 -0.25 1 ) ( 1 -0.25 0 ) a 0 0 0 1 1\n( 0 +32 0 ) ( 1 32 0 ) ( 0 32 1 ) a 0 0 0 1 1\n"
     "( 0 0 -1e1 ) ( 1 0 -1e1 ) ( 0 1 -1e1 ) a 0 0 0 1 1\n( 0 0 16 ) ( 0 1 16 ) ( 1 0 16 ) a 0 0 0 1 1\n}\n}\n"},
    {"slanted brush, CR LF, a face of four points",
     "{\r\n{\r\n( 0 0 0 ) ( 0 64 0 ) ( 64 0 64 ) a 0 0 0 1 1\r\n( 64 0 0 ) ( 64 0 64 ) ( 64 64 0 ) a 0 0 0 1 1\r\n"
     "( 0 0 0 ) ( 0 0 64 ) ( 64 0 0 ) a 0 0 0 1 1 ( 9 9 9 )\r\n( 0 64 0 ) ( 64 64 0 ) ( 0 64 64 ) a 0 0 0 1 1\r\n"
     "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) a 0 0 0 1 1\r\n}\r\n}\r\n"},
    {"empty brush, loose points, origins, patch",
     "{\n( 1 2 3 ) ( 4 5 6 ) ( 7 8 9 )\n{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) a 0 0 0 1 1\n"
     "( 8 0 0 ) ( 8 1 0 ) ( 8 0 1 ) a 0 0 0 1 1\n}\n{\npatchDef2\n{\nrock\n( 3 3 0 0 0 )\n(\n"
     "( ( 0 0 0 0 0 ) ( 32 0 0 0 0 ) ( 64 0 0 0 0 ) )\n( ( 0 32 8 0 0 ) ( 32 32 8.5 0 0 ) ( 64 48 8 0 0 ) )\n)\n}\n}\n}\n"
     "{\n\"classname\" \"light\"\n\"origin\" \"100 -50 8\"\n}\n"},
    {"Version map: plane brushes at their entity's origin, faces where they are",
     "Version 2\n{\n\"classname\" \"func_static\"\n\"origin\" \"100 0 0\"\n{\nbrushDef3\n{\n"
     "( 1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n( -1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
     "( 0 1 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n( 0 -1 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
     "( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n( 0 0 -1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n}\n}\n}\n"},
    {"text between a face's points", "{\n{\n( 0 0 0 ) x ( 0 1 0 ) ( 0 0 1 ) a\n( 9 0 0 )  ( 9 0 1 ) ( 9 1 0 ) a\n}\n}\n"},
    {"no LF at the end", "{\n{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) a\n( 9 0 0 ) ( 9 0 1 ) ( 9 1 0 ) a\n}\n}"},
};

TEST(geometry_routes, every_reading_finds_the_same_geometry)
{
    rewrite_settings plain{{{8, -8, 16}}};
    rewrite_settings turned = plain;
    turned.move.turn.rotate(2, 1);
    turned.move.turn.mirror(0);
    rewrite_settings locked = plain;
    locked.texture_lock = true; // faces take the general route
    for (const map_case& c : maps) {
        for (const rewrite_settings* settings : {&plain, &turned, &locked}) {
            for (const std::int32_t limit : {4096, 60, 8}) {
                const std::string how = std::string(c.name) + ", limit " + std::to_string(limit) +
                                        (settings == &turned ? ", turned" : settings == &locked ? ", locked" : "");
                map_geometry by_lines(false, true), quick(false, true), followed(false, true);
                for (map_geometry* g : {&by_lines, &quick, &followed}) watch(*g, *settings, limit);
                by_lines.note_lines(std::string_view(c.map));
                const padded_copy padded(c.map, lookalike_padding);
                quick.note_lines(padded.lines());
                const map_result moved = rewrite_map_in_blocks(c.map, *settings, {.geometry = &followed});
                ASSERT_FALSE(moved.out_of_range) << how;
                const reading expected = result_of(by_lines);
                expect_same(result_of(quick), expected, how + ", quick");
                expect_same(result_of(followed), expected, how + ", following the rewrite");
                // Following the geometry changes nothing written.
                if (expected.breach.empty()) {
                    EXPECT_EQ(moved.output, rewrite_map_in_blocks(c.map, *settings).output) << how;
                }
            }
        }
    }
}

// The rewrite stops at the line that takes the map beyond its limit: the
// brush that closes there, not a line later.
TEST(geometry_routes, the_rewrite_stops_where_the_limit_is_broken)
{
    const std::string map = maps[0].map;
    map_geometry followed;
    rewrite_settings settings{{{0, 0, 0}}};
    followed.watch_limit(4096);
    const padded_copy padded(map, lookalike_padding);
    rewrite_context context;
    bounds box = bounds_init();
    byte_buffer out;
    line_report report;
    const std::size_t taken = rewrite_block(padded.lines(), settings, context, {box, nullptr, &followed}, out, report);
    ASSERT_TRUE(followed.breach());
    EXPECT_EQ(followed.breach()->line, 13); // brush 1 opens there
    EXPECT_EQ(context.lines, 20);           // and closes there
    EXPECT_EQ(map.substr(0, taken).back(), '\n');
    EXPECT_EQ(map.substr(taken), "}\n");
}

} // namespace
