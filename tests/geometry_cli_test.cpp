// Placing by the map's geometry from the command line: --center, --limit and
// the report follow brush corners, patches and origins, not the points that
// merely define planes; the picture never lands on a map; and turns find
// each entity's keys by reading the map ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "source_paths.h"
#include "tool_runner.h"

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

namespace {

// The three coordinates of "x y z".
std::vector<std::string> coordinates(const std::string& point)
{
    std::vector<std::string> v;
    std::size_t start = 0, end;
    while ((end = point.find(' ', start)) != std::string::npos) v.push_back(point.substr(start, end - start)), start = end + 1;
    v.push_back(point.substr(start));
    return v;
}

// A box brush from lo to hi whose face points lie `far` units out along
// the face's edges, as brush-primitive editors write them: the planes are
// the box's, the points are not.
std::string far_pointed_box(const std::string& lo, const std::string& hi, int far)
{
    // Each face: a corner on it, then that corner pushed along two of the
    // face's edges, in the order that keeps its normal pointing out.
    auto face = [far](const std::vector<std::string>& c, int first, int second) {
        auto pushed = [&](int axis) {
            std::vector<std::string> p = c;
            p[static_cast<std::size_t>(axis)] = std::to_string(std::stoi(c[static_cast<std::size_t>(axis)]) + 1 + far);
            return p[0] + " " + p[1] + " " + p[2];
        };
        return "( " + c[0] + " " + c[1] + " " + c[2] + " ) ( " + pushed(first) + " ) ( " + pushed(second) +
               " ) rock 0 0 0 1 1\n";
    };
    const auto l = coordinates(lo), h = coordinates(hi);
    return "{\n" + face(l, 1, 2) + face(l, 2, 0) + face(l, 0, 1) + face(h, 1, 0) + face(h, 0, 2) + face(h, 2, 1) +
           "}\n";
}

std::string world(const std::string& brushes)
{
    return "{\n\"classname\" \"worldspawn\"\n" + brushes + "}\n";
}

// The "bounds" of a --json report: {mins x y z, maxs x y z} before or after.
std::vector<double> report_bounds(const std::string& json, const std::string& which)
{
    const std::regex box("\"bounds\":\\{\"before\":(null|\\{[^}]*\\}),\"after\":(null|\\{[^}]*\\})");
    std::smatch m;
    if (!std::regex_search(json, m, box)) return {};
    const std::string part = m[which == "before" ? 1 : 2];
    std::vector<double> numbers;
    const std::regex number("-?[0-9.]+");
    for (auto it = std::sregex_iterator(part.begin(), part.end(), number); it != std::sregex_iterator(); ++it)
        numbers.push_back(std::stod(it->str()));
    return numbers;
}

class geometry_cli : public testing::Test {
protected:
    std::string path(const std::string& name) const { return utf8(dir / name); }
    scratch_dir dir;
};

TEST_F(geometry_cli, centre_and_limit_follow_the_brush_not_its_face_points)
{
    // The brush spans 0..64, 0..32, 0..16; its face points reach 1065.
    write_file(path("far.map"), world(far_pointed_box("0 0 0", "64 32 16", 1000)));
    const tool_result r = run_tool({"--center", "--limit=32", "--json", path("far.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("--center adds (-32, -16, -8)"), std::string::npos) << r.err;
    EXPECT_EQ(report_bounds(r.out, "before"), (std::vector<double>{0, 0, 0, 64, 32, 16})) << r.out;
    EXPECT_EQ(report_bounds(r.out, "after"), (std::vector<double>{-32, -16, -8, 32, 16, 8})) << r.out;
    EXPECT_NE(r.out.find("\"points_bounds\":{\"before\":{\"mins\":[0,0,0],\"maxs\":[1065,1033,1017]}"),
              std::string::npos)
            << r.out;
    // One unit further and the brush itself crosses the limit.
    const tool_result beyond = run_tool({"--limit=32", path("far.map"), path("out2.map"), "-31", "-16", "-8"});
    EXPECT_EQ(beyond.status, 3);
    EXPECT_NE(beyond.err.find("far.map:3: brush 0 of entity 0 lies beyond the limit: x reaches 33, outside -32..32"),
              std::string::npos)
            << beyond.err;
    EXPECT_FALSE(fs::exists(path("out2.map")));
}

TEST_F(geometry_cli, center_takes_the_exact_centre_of_fractional_bounds)
{
    write_file(path("thin.map"), world(far_pointed_box("0 0 0", "10.2 2 1.5", 0)));
    const tool_result r = run_tool({"--center", "--dry-run", path("thin.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Centre (5.1, 1, 0.75): -5, -1, -1 (rounding the bounds out first gave -6 on x).
    EXPECT_NE(r.err.find("--center adds (-5, -1, -1)"), std::string::npos) << r.err;
}

TEST_F(geometry_cli, a_corner_exactly_on_the_limit_is_inside_it)
{
    // A wedge cut by 3x + 4y = 192: its slanted corners, (64, 0) and
    // (0, 48), come from intersecting planes, not from written points.
    const std::string wedge = "{\n"
                              "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) a 0 0 0 1 1\n"
                              "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) a 0 0 0 1 1\n"
                              "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) a 0 0 0 1 1\n"
                              "( 0 0 16 ) ( 0 1 16 ) ( 1 0 16 ) a 0 0 0 1 1\n"
                              "( 4 45 0 ) ( 8 42 0 ) ( 4 45 1 ) a 0 0 0 1 1\n"
                              "}\n";
    write_file(path("wedge.map"), world(wedge));
    EXPECT_EQ(run_tool({"--limit=64", path("wedge.map"), path("a.map"), "0", "16", "0"}).status, 0);
    const tool_result beyond = run_tool({"--limit=64", path("wedge.map"), path("b.map"), "1", "0", "0"});
    EXPECT_EQ(beyond.status, 3);
    EXPECT_NE(beyond.err.find("x reaches 65, outside -64..64"), std::string::npos) << beyond.err;
    const tool_result up = run_tool({"--limit=64", path("wedge.map"), path("c.map"), "0", "17", "0"});
    EXPECT_EQ(up.status, 3);
    EXPECT_NE(up.err.find("y reaches 65,"), std::string::npos) << up.err;
}

TEST_F(geometry_cli, entities_and_patches_are_named_where_they_cross_the_limit)
{
    const std::string map = world("") + "{\n\"classname\" \"light\"\n\"origin\" \"0 0 40\"\n}\n" +
                            "{\n\"classname\" \"func_group\"\n{\npatchDef2\n{\nrock\n( 3 3 0 0 0 )\n(\n"
                            "( ( 0 0 0 0 0 ) ( 32 0 0 0 0 ) ( 64 0 0 0 0 ) )\n"
                            "( ( 0 32 8 0 0 ) ( 32 32 8 0 0 ) ( 70 48 8 0 0 ) )\n)\n}\n}\n}\n";
    write_file(path("in.map"), map);
    struct row {
        int limit;
        const char* named;
    } rows[] = {{39, ":6: the origin of entity 1 lies beyond the limit: z reaches 40"},
                {69, ":10: patch 0 of entity 2 lies beyond the limit: x reaches 70"}};
    for (const row& r : rows) {
        const tool_result t = run_tool({"--limit=" + std::to_string(r.limit), path("in.map"), "-", "0", "0", "0"});
        EXPECT_EQ(t.status, 3);
        EXPECT_EQ(t.out, "");
        EXPECT_NE(t.err.find(r.named), std::string::npos) << t.err;
    }
}

TEST_F(geometry_cli, a_version_entity_keeps_only_its_plane_brushes_relative_to_its_origin)
{
    const std::string map = "Version 2\n{\n\"classname\" \"worldspawn\"\n}\n"
                            "{\n\"classname\" \"func_static\"\n\"origin\" \"100 0 0\"\n"
                            "{\nbrushDef3\n{\n"
                            "( -1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
                            "( 0 -1 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
                            "( 0 0 -1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
                            "( 1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
                            "( 0 1 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
                            "( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
                            "}\n}\n"
                            "{\npatchDef2\n{\n\"a\"\n( 2 2 0 0 0 )\n(\n"
                            "( ( 200 0 0 0 0 ) ( 200 16 0 0 1 ) )\n( ( 216 0 0 1 0 ) ( 216 16 0 1 1 ) )\n)\n}\n}\n"
                            "{\n( 300 0 0 ) ( 300 1 0 ) ( 300 0 1 ) a 0 0 0 1 1\n}\n"
                            "}\n";
    write_file(path("v.map"), map);
    const tool_result r = run_tool({"--json", "--keep-case", path("v.map"), path("out.map"), "8", "0", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = read_file(path("out.map"));
    std::string expected = map;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"100 0 0\"", "\" 108 0 0 \""},
                                   {"( 200 0 0 0 0 ) ( 200 16 0", "( 208 0 0 0 0 ) ( 208 16 0"},
                                   {"( 216 0 0 1 0 ) ( 216 16 0", "( 224 0 0 1 0 ) ( 224 16 0"},
                                   {"( 300 0 0 ) ( 300 1 0 ) ( 300 0 1 )", "( 308 0 0 ) ( 308 1 0 ) ( 308 0 1 )"}})
        expected.replace(expected.find(from), from.size(), to);
    EXPECT_EQ(out, expected);
    // The plane brush stands at its origin: 92..108; the patch 200..216.
    const std::vector<double> before = report_bounds(r.out, "before");
    ASSERT_EQ(before.size(), 6u) << r.out;
    EXPECT_EQ(before[0], 92);
    EXPECT_EQ(before[3], 300);
    EXPECT_EQ(before[1], -8);
    EXPECT_EQ(before[4], 16);
}

TEST_F(geometry_cli, the_picture_is_never_written_over_a_map)
{
    const std::string map = world(far_pointed_box("0 0 0", "8 8 8", 0));
    write_file(path("in.map"), map);
    write_file(path("base.map"), map);
    write_file(path("out.map"), "yesterday's map\n");
    fs::create_hard_link(dir / "in.map", dir / "hard.map");
    std::error_code ec;
    fs::create_symlink(dir / "out.map", dir / "soft.map", ec);
    struct row {
        std::string plan;
        std::string output;
        const char* names;
    } rows[] = {{path("in.map"), path("out.map"), "names the input map"},
                {path("out.map"), path("out.map"), "names the output map"},
                {utf8(dir.path() / "." / "out.map"), path("out.map"), "names the output map"},
                {path("base.map"), path("out.map"), "names the base map"},
                {path("hard.map"), path("out.map"), "names the input map"},
                {path("new.map"), path("new.map"), "names the output map"}, // neither exists yet
                {"-", "-", "cannot both go to standard output"}};
    for (const row& r : rows) {
        const tool_result t =
                run_tool({"--plan=" + r.plan, "--into=" + path("base.map"), path("in.map"), r.output, "8", "0", "0"});
        EXPECT_EQ(t.status, 2) << r.plan;
        EXPECT_NE(t.err.find(r.names), std::string::npos) << r.plan << ": " << t.err;
        EXPECT_EQ(t.out, "");
        EXPECT_EQ(read_file(path("in.map")), map);
        EXPECT_EQ(read_file(path("base.map")), map);
        EXPECT_EQ(read_file(path("out.map")), "yesterday's map\n");
        EXPECT_FALSE(fs::exists(path("new.map")));
    }
    if (!ec) {
        const tool_result t = run_tool({"--plan=" + path("soft.map"), path("in.map"), path("out.map"), "8", "0", "0"});
        EXPECT_EQ(t.status, 2);
        EXPECT_EQ(read_file(path("out.map")), "yesterday's map\n");
    }
    // A picture of its own is written; so is one on standard output beside a map file.
    EXPECT_EQ(run_tool({"--plan=" + path("p.svg"), path("in.map"), path("out.map"), "8", "0", "0"}).status, 0);
    const tool_result piped = run_tool({"--plan=-", path("in.map"), path("out.map"), "8", "0", "0"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out.rfind("<svg", 0), 0u);
}

TEST_F(geometry_cli, key_values_lowered_for_their_parenthesis_are_counted)
{
    const std::string map = "{\n\"classname\" \"worldspawn\"\n\"message\" \"Swimming (Red Side)\"\n"
                            "\"wad\" \"C:/Program Files (x86)/Q/Base.wad\"\n\"note\" \"(all lower)\"\n}\n";
    write_file(path("in.map"), map);
    const tool_result r = run_tool({path("in.map"), path("out.map"), "0", "0", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning: 2 key values were lowercased because their line holds a '(' (first on line 3); "
                         "--keep-case keeps them"),
              std::string::npos)
            << r.err;
    EXPECT_NE(read_file(path("out.map")).find("\"message\" \"swimming (red side)\""), std::string::npos);
    const tool_result kept = run_tool({"--keep-case", path("in.map"), path("out.map"), "0", "0", "0"});
    EXPECT_EQ(kept.err.find("lowercased"), std::string::npos) << kept.err;
    EXPECT_EQ(read_file(path("out.map")), map);
}

TEST_F(geometry_cli, turn_options_are_read_in_order_and_bad_ones_refused)
{
    write_file(path("in.map"), world(far_pointed_box("0 0 0", "64 32 16", 0)));
    struct row {
        strings options;
        int status;
    } rows[] = {{{"--rotate=z:45"}, 2},         {{"--rotate=w:90"}, 2},          {{"--rotate=z"}, 2},
                {{"--mirror=q"}, 2},            {{"--about=1,2"}, 2},            {{"--about=1,2,3,4"}, 2},
                {{"--about=1,,3"}, 2},          {{"--about=1.5,2,3"}, 2},        {{"--rotate=z:-90"}, 0},
                {{"--rotate=x:90", "--rotate=x:90"}, 0}, {{"--mirror=x", "--mirror=y", "--about=-5,6,7"}, 0},
                {{"--rotate=z:-180"}, 0},       {{"--rotate=Z:-270"}, 0},        {{"--mirror=X"}, 0},
                {{"--rotate=z:360"}, 2},        {{"--rotate=z:-360"}, 2},        {{"--rotate=z:+90"}, 2},
                // --about alone would change nothing: refused, not ignored.
                {{"--about=1,2,3"}, 2},         {{"--about=center"}, 2}};
    for (const row& r : rows) {
        strings args = r.options;
        for (const std::string& a : {path("in.map"), path("out.map"), std::string("0"), std::string("0"), std::string("0")})
            args.push_back(a);
        const tool_result t = run_tool(args);
        EXPECT_EQ(t.status, r.status) << r.options[0] << t.err;
    }
    // z:90 then x:90 takes +x to +z: the box's 64 units of x stand up.
    const tool_result both = run_tool({"--rotate=z:90", "--rotate=x:90", "--json", "--dry-run", path("in.map"),
                                       path("out.map"), "0", "0", "0"});
    EXPECT_NE(both.out.find("\"transform\":{\"matrix\":[[0,-1,0],[0,0,-1],[1,0,0]],\"about\":[0,0,0],"
                            "\"translation\":[0,0,0]}"),
              std::string::npos)
            << both.out;
    EXPECT_EQ(report_bounds(both.out, "after"), (std::vector<double>{-32, -16, 0, 0, 0, 64})) << both.out;
}

TEST_F(geometry_cli, turns_go_about_a_point_and_center_then_places_the_turned_map)
{
    // The box spans 0..64, 0..32, 0..16; its centre is (32, 16, 8).
    write_file(path("in.map"), world(far_pointed_box("0 0 0", "64 32 16", 500)));
    const tool_result about = run_tool({"--rotate=z:90", "--about=center", "--json", "--dry-run", path("in.map"),
                                        path("out.map"), "0", "0", "100"});
    ASSERT_EQ(about.status, 0) << about.err;
    // Turned in place about its centre, then 100 up: the 64 units of x now
    // lie along y.
    EXPECT_EQ(report_bounds(about.out, "after"), (std::vector<double>{16, -16, 100, 48, 48, 116})) << about.out;
    const tool_result centred = run_tool({"--rotate=y:90", "--center=16", "--limit=32", "--json", "--dry-run",
                                          path("in.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(centred.status, 0) << centred.err;
    // y:90 takes the box to x 0..16, z -64..0; centred on a 16 grid (the
    // centre x = 8 is half a step: it rounds up, so the offset down).
    EXPECT_EQ(report_bounds(centred.out, "after"), (std::vector<double>{-16, -16, -32, 0, 16, 32})) << centred.out;
    const tool_result beyond = run_tool({"--rotate=y:90", "--limit=40", path("in.map"), path("out.map"), "0", "0", "0"});
    EXPECT_EQ(beyond.status, 3);
    EXPECT_NE(beyond.err.find("brush 0 of entity 0 lies beyond the limit: z reaches -64"), std::string::npos) << beyond.err;
    tool_options piped;
    piped.input = read_file(path("in.map"));
    const tool_result stdin_about = run_tool({"--rotate=z:90", "--about=center", "-", path("o.map"), "0", "0", "0"}, piped);
    EXPECT_EQ(stdin_about.status, 2);
    EXPECT_NE(stdin_about.err.find("--about=center reads the input twice"), std::string::npos) << stdin_about.err;
}

TEST_F(geometry_cli, center_brings_the_geometry_centre_within_half_a_grid_step_of_the_origin)
{
    std::vector<fs::path> maps;
    write_file(path("far.map"), world(far_pointed_box("-100 7 3", "64 32.5 16", 1000)));
    write_file(path("thin.map"), world(far_pointed_box("0 0 0", "10.2 2 1.5", 0)));
    maps = {dir / "far.map", dir / "thin.map"};
    const fs::path source(source_dir);
    for (const char* name : {"examples/courtyard.map", "examples/annex.map"})
        if (fs::exists(source / name)) maps.push_back(source / name);
    const std::size_t with_examples = maps.size();
    const fs::path shared = source / ".." / "shared" / "maps";
    if (fs::is_directory(shared))
        for (const auto& entry : fs::directory_iterator(shared))
            if (entry.path().extension() == ".map") maps.push_back(entry.path());
    for (const fs::path& map : maps) {
        for (int grid : {1, 16, 64}) {
            const tool_result r = run_tool({"--center=" + std::to_string(grid), "--json", "--dry-run", utf8(map),
                                            path("o.map"), "0", "0", "0"});
            ASSERT_EQ(r.status, 0) << map << r.err;
            const std::vector<double> after = report_bounds(r.out, "after");
            ASSERT_EQ(after.size(), 6u) << map << r.out;
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LE(std::fabs((after[axis] + after[axis + 3]) / 2), grid / 2.0) << map << " axis " << axis;
        }
    }
    if (with_examples == 2) GTEST_SKIP() << "the example maps are not at " << utf8(source) << ": only the fixtures were tried";
    if (maps.size() == 4) GTEST_SKIP() << "no editors' maps at " << utf8(shared) << ": the fixtures and examples were tried";
}

// A light's "angle" is its cone's width when a "target" or "mangle" comes
// later in the entity: the whole file is read first to know. The entities'
// braces may be written with CR LF or indented, and faces and comments may
// stand between the keys.
TEST_F(geometry_cli, keys_read_ahead_find_their_entity_whatever_the_line_ends)
{
    const std::string cone_light = "{\r\n\"classname\" \"light\"\r\n\"angle\" \"45\"\r\n// the target comes later\r\n"
                                   "\"origin\" \"0 0 0\"\r\n\"target\" \"t1\"\r\n}\r\n";
    const std::string spot = "  {\n\"classname\" \"light\"\n\"angle\" \"45\"\n\"origin\" \"8 0 0\"\n}\n";
    const std::string mover = "{\n\"classname\" \"func_door\"\n\"angle\" \"90\"\n{\n"
                              "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) a 0 0 0 1 1\n\"target\" \"x\"\n}\n}\n";
    // A spinner whose flags come after its brush: they are turned where they stand, none added.
    const std::string spinner = "{\n\"classname\" \"func_rotating\"\n{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) a 0 0 0 1 1\n}\n"
                                "\"spawnflags\" \"4\"\n}\n";
    write_file(path("lights.map"), world("") + cone_light + spot + mover + spinner);
    const tool_result r = run_tool({"--rotate=z:90", path("lights.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = read_file(path("out.map"));
    // The cone light's angle is a width and stays; the other light and the
    // door turn with the map (the door's "target" sits inside its brush,
    // which is no key of the entity).
    EXPECT_NE(out.find("\"angle\" \"45\"\r\n// the target comes later"), std::string::npos) << out;
    EXPECT_NE(out.find("\"classname\" \"light\"\n\"angle\" \"135\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"classname\" \"func_door\"\n\"angle\" \"180\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"classname\" \"func_rotating\"\n{"), std::string::npos) << out;
    EXPECT_NE(out.find("}\n\"spawnflags\" \"8\"\n}"), std::string::npos) << out;
    // Standard input cannot be read ahead, but each entity is held until it
    // closes: the same map, the same words.
    tool_options piped;
    piped.input = read_file(path("lights.map"));
    const tool_result from_pipe = run_tool({"--rotate=z:90", "-", path("piped.map"), "0", "0", "0"}, piped);
    ASSERT_EQ(from_pipe.status, 0) << from_pipe.err;
    EXPECT_EQ(read_file(path("piped.map")), out);
    EXPECT_EQ(from_pipe.err, r.err);
}

} // namespace
