// Placing one map beside another (--beside), the overlap of merged maps,
// and the plan picture that explains itself.
#include <gtest/gtest.h>

#include <regex>

#include "map/map_geometry.h"
#include "merge/overlap.h"
#include "place/placement.h"
#include "tool_runner.h"

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

namespace {

// Builds bounds from two opposite corners given in plain map units. The corners are doubles that
// go through to_micro, so fractional edges such as 0.25 or 10.5 can be tested beside whole ones.
geometry_bounds units(double x0, double y0, double z0, double x1, double y1, double z1)
{
    geometry_bounds b;
    b.include(micro_point{to_micro(x0), to_micro(y0), to_micro(z0)});
    b.include(micro_point{to_micro(x1), to_micro(y1), to_micro(z1)});
    return b;
}

TEST(beside_offsets, put_the_map_against_each_side_with_centres_and_floors_lined_up)
{
    // BASE spans -256..256, -256..256, -16..128; IN 0..128, 0..64, 0..32.
    const geometry_bounds base = units(-256, -256, -16, 256, 256, 128), in = units(0, 0, 0, 128, 64, 32);
    // Axis 0, 1, 2 is x, y, z, and side 1 or -1 picks the far or near face of the base. The
    // expected offsets are whole map units, while the bounds are held in micro units. On -x with
    // no gap, IN's max x of 128 must land on -256, giving -256 - 128 = -384; below, its top at 32
    // must land on -16, giving -48.
    struct row {
        int axis, side, gap, grid;
        offset64 expected;
    } rows[] = {
        {0, 1, 0, 1, {256, -32, -16}},    // +x: IN's min x at 256, y centred, floors level
        {0, 1, 64, 1, {320, -32, -16}},   // a gap of 64
        {0, 1, -16, 1, {240, -32, -16}},  // an overlap on purpose
        {0, -1, 0, 1, {-384, -32, -16}},  // -x: IN's max x at -256
        {1, 1, 0, 1, {-64, 256, -16}},    // +y
        {1, -1, 64, 1, {-64, -384, -16}}, // -y, 64 apart
        {2, 1, 0, 1, {-64, -32, 128}},    // on top: x and y centred
        {2, -1, 0, 1, {-64, -32, -48}},   // below
        {0, 1, 0, 64, {256, 0, -16}},     // centres on a 64 grid: -32 rounds to 0
    };
    for (const row& r : rows)
        EXPECT_EQ(beside_offsets(in, base, r.axis, r.side, r.gap, r.grid), r.expected)
                << r.axis << " " << r.side << " " << r.gap << " " << r.grid;
    // Fractional bounds: never closer than the gap; floors to the nearest unit.
    const geometry_bounds frac = units(0.25, 0, 0.5, 10.5, 8, 4);
    // The x offset must be at least 256 - 0.25 = 255.75, so it goes up to the next whole unit.
    const offset64 o = beside_offsets(frac, base, 0, 1, 0, 1);
    EXPECT_EQ(o[0], 256); // 0.25 + 256 = 256.25 >= 256
    EXPECT_EQ(o[2], -16); // floor 0.5 - 16.5 rounds half up to -16
    // On the negative side the rounding must go the other way. The exact offset is -256 - 10.5 =
    // -266.5; rounding it half up, as the floor is, would give -266 and leave the map's edge at
    // -255.5, half a unit inside the base.
    const offset64 below = beside_offsets(frac, base, 0, -1, 0, 1);
    EXPECT_EQ(below[0], -267); // 10.5 - 267 = -256.5 <= -256
}

// Turns bounds into pieces with made-up source lines. The line grows by 10 before it is stored, so
// the pieces get 20, 30 and so on in list order, and each call starts again at 20.
std::vector<piece_box> boxes(std::initializer_list<geometry_bounds> list)
{
    std::vector<piece_box> pieces;
    std::int64_t line = 10;
    for (const geometry_bounds& b : list) pieces.push_back({b, line += 10});
    return pieces;
}

TEST(overlap, counts_what_shares_volume_and_not_what_touches)
{
    // The two base boxes leave a gap from x = 64 to x = 100. The "touching a face" row fills that
    // gap exactly and shares a face with both boxes, yet must count 0, so sharing a boundary is
    // not enough: the common part needs extent on all three axes.
    const auto base = boxes({units(0, 0, 0, 64, 64, 64), units(100, 0, 0, 200, 64, 64)});
    struct row {
        const char* what;
        geometry_bounds moved;
        std::int64_t count;
    } rows[] = {
        {"apart", units(300, 0, 0, 400, 64, 64), 0},
        {"touching a face", units(64, 0, 0, 100, 64, 64), 0},
        {"touching an edge", units(64, 64, 0, 100, 100, 64), 0},
        {"overlapping one", units(32, 32, 32, 80, 80, 80), 1},
        {"inside one", units(10, 10, 10, 20, 20, 20), 1},
        {"across both", units(50, 10, 10, 150, 20, 20), 1},
    };
    for (const row& r : rows) {
        const overlap o = find_overlap(boxes({r.moved}), base);
        EXPECT_EQ(o.count, r.count) << r.what;
        // The box must be empty exactly when nothing overlaps, so the two results cannot disagree.
        EXPECT_EQ(o.box.empty(), r.count == 0) << r.what;
    }
    // The first moved piece meets both base boxes and the second meets only the first box. That
    // makes three overlapping pairs but a count of 2, because moved pieces are counted, not pairs.
    const overlap both = find_overlap(boxes({units(50, 10, 10, 150, 20, 20), units(32, 32, 32, 80, 80, 80)}), base);
    EXPECT_EQ(both.count, 2);
    EXPECT_EQ(both.first_line, 20);
    // The box is the union of the shared volumes, not of the pieces. The long piece shares x
    // 50..64 and 100..150 at y and z 10..20, the cube shares 32..64 on each axis, and together
    // they span 32..150 by 10..64 by 10..64.
    EXPECT_EQ(both.box, units(32, 10, 10, 150, 64, 64));
    // One flag for each base piece, in the order the base was given.
    EXPECT_EQ(both.base_overlapping, (std::vector<bool>{true, true}));
}

// A world of box brushes, each "x0 y0 z0 x1 y1 z1".
std::string boxes_map(std::initializer_list<std::array<int, 6>> list)
{
    std::string map = "{\n\"classname\" \"worldspawn\"\n";
    for (const auto& b : list) {
        auto p = [](int x, int y, int z) {
            return "( " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " )";
        };
        const int x0 = b[0], y0 = b[1], z0 = b[2], x1 = b[3], y1 = b[4], z1 = b[5];
        // Three faces pass through the low corner and three through the high one. Each adds two
        // points one unit away along different axes, so the three are never in a line. Their order
        // sets which way the plane faces: swapping two points of a face would turn it inside out.
        // The low corner must be below the high one on every axis.
        map += "{\n" + p(x0, y0, z0) + " " + p(x0, y0 + 1, z0) + " " + p(x0, y0, z0 + 1) + " a 0 0 0 1 1\n" +
               p(x0, y0, z0) + " " + p(x0, y0, z0 + 1) + " " + p(x0 + 1, y0, z0) + " a 0 0 0 1 1\n" + p(x0, y0, z0) +
               " " + p(x0 + 1, y0, z0) + " " + p(x0, y0 + 1, z0) + " a 0 0 0 1 1\n" + p(x1, y1, z1) + " " +
               p(x1, y1 + 1, z1) + " " + p(x1 + 1, y1, z1) + " a 0 0 0 1 1\n" + p(x1, y1, z1) + " " +
               p(x1 + 1, y1, z1) + " " + p(x1, y1, z1 + 1) + " a 0 0 0 1 1\n" + p(x1, y1, z1) + " " +
               p(x1, y1, z1 + 1) + " " + p(x1, y1 + 1, z1) + " a 0 0 0 1 1\n}\n";
    }
    return map + "}\n";
}

class beside_cli : public testing::Test {
protected:
    std::string path(const std::string& name) const { return utf8(dir / name); }
    // GoogleTest builds a new fixture for each test, so tests do not share this object.
    scratch_dir dir;
};

TEST_F(beside_cli, places_the_merged_map_and_adds_the_offsets_given)
{
    // The slab and the wall together span -256..256, -256..256, -16..128, the same bounds as the
    // base in the offsets test. The expected (320, -32, -16) is that table's row with a gap of 64,
    // and the typed 0 128 0 is added on top.
    write_file(path("base.map"), boxes_map({{-256, -256, -16, 256, 256, 0}, {-256, 240, 0, 256, 256, 128}}));
    write_file(path("in.map"), boxes_map({{0, 0, 0, 128, 64, 32}}));
    const tool_result r = run_tool({"--into=" + path("base.map"), "--beside=+x:64", "--json", "--dry-run",
                                    path("in.map"), path("out.map"), "0", "128", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("--beside adds (320, -32, -16); moving by (320, 96, -16)"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"beside\":[320,-32,-16],\"applied\":[320,96,-16]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"overlap\":{\"count\":0,\"box\":null}"), std::string::npos) << r.out;
    // After a quarter turn the turned map is placed: 64 wide along x now.
    const tool_result turned = run_tool({"--into=" + path("base.map"), "--beside=-x", "--rotate=z:90", "--json",
                                         "--dry-run", path("in.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(turned.status, 0) << turned.err;
    EXPECT_NE(turned.out.find("\"after\":{\"mins\":[-320,-64,-16],\"maxs\":[-256,64,16]}"), std::string::npos)
            << turned.out;
    // Without a base map there is nothing to stand beside.
    const tool_result alone = run_tool({"--beside=+x", path("in.map"), path("out.map"), "0", "0", "0"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("--into"), std::string::npos);
    // In turn: no sign, an unknown axis, an empty gap, a fractional gap and a gap that is not a
    // number. Each must end with status 2, like the missing base map above.
    for (const char* bad : {"--beside=x", "--beside=+w", "--beside=+x:", "--beside=+x:1.5", "--beside=+x:a"})
        EXPECT_EQ(run_tool({"--into=" + path("base.map"), bad, path("in.map"), path("out.map"), "0", "0", "0"}).status,
                  2)
                << bad;
}

TEST_F(beside_cli, an_overlap_is_warned_about_reported_and_drawn_in_red)
{
    write_file(path("base.map"), boxes_map({{0, 0, 0, 64, 64, 64}, {100, 0, 0, 200, 64, 64}}));
    write_file(path("in.map"), boxes_map({{0, 0, 0, 10, 10, 10}, {300, 0, 0, 310, 10, 10}}));
    // The typed move puts the first box at 32..42 on each axis, wholly inside the first base box,
    // and the second at x 332..342, clear of both. So one of two brushes overlaps, and the
    // reported box is that whole brush. An overlap only warns: the status stays 0.
    const tool_result r = run_tool({"--into=" + path("base.map"), "--json", "--plan=" + path("p.svg"), "--dry-run",
                                    path("in.map"), path("out.map"), "32", "32", "32"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: 1 brush or patch of '" + path("in.map") + "' overlaps those of the base map '" +
                         path("base.map") + "' (first on line 3 of '" + path("in.map") + "', line 3 of '" +
                         path("base.map") + "')"),
              std::string::npos)
            << r.err;
    EXPECT_NE(r.out.find("\"overlap\":{\"count\":1,\"box\":{\"mins\":[32,32,32],\"maxs\":[42,42,42]}}"),
              std::string::npos)
            << r.out;
    // The plan is written even with --dry-run.
    const std::string svg = read_file(path("p.svg"));
    EXPECT_NE(svg.find("<path class=\"warning\""), std::string::npos);
    EXPECT_NE(svg.find("overlapping the other map"), std::string::npos);
    // Beside, GAP >= 0: never an overlap.
    const tool_result placed = run_tool({"--into=" + path("base.map"), "--beside=+y", path("in.map"),
                                         path("out.map"), "0", "0", "0"});
    EXPECT_EQ(placed.err.find("overlap"), std::string::npos) << placed.err;
}

TEST_F(beside_cli, the_picture_names_files_shows_the_side_and_marks_what_breaks_the_limit)
{
    // The second box reaches z = 300, past the limit of 256, while the first stays within it.
    write_file(path("in.map"), boxes_map({{0, 0, 0, 64, 64, 64}, {0, 0, 100, 32, 32, 300}}));
    // Without --dry-run, a missing out.map shows that breaking the limit stops the write.
    const tool_result r = run_tool({"--limit=256", "--plan=" + path("p.svg"), path("in.map"), path("out.map"), "0",
                                    "0", "0"});
    EXPECT_EQ(r.status, 3);
    EXPECT_FALSE(fs::exists(path("out.map")));
    const std::string svg = read_file(path("p.svg"));
    EXPECT_NE(svg.find("<g id=\"top-view\">"), std::string::npos);
    EXPECT_NE(svg.find("<g id=\"side-view\">"), std::string::npos);
    EXPECT_NE(svg.find("<g id=\"legend\">"), std::string::npos);
    EXPECT_NE(svg.find("before: " + path("in.map")), std::string::npos);
    EXPECT_NE(svg.find("after: " + path("in.map") + ": "), std::string::npos);
    EXPECT_NE(svg.find(">moved by (0, 0, 0)</text>"), std::string::npos);
    EXPECT_NE(svg.find("<text class=\"breach\""), std::string::npos);
    EXPECT_NE(svg.find("brush 1 of entity 0, line 11"), std::string::npos) << svg;
    // One red outline in each view: the tall brush only.
    const std::regex warning("<path class=\"warning\" d=\"M[^Z]*Z\"");
    EXPECT_EQ(std::distance(std::sregex_iterator(svg.begin(), svg.end(), warning), std::sregex_iterator()), 2);
    // Grid coordinates are written, a few of them.
    EXPECT_NE(svg.find("<g class=\"coordinates\""), std::string::npos);
    // The bracket before the number ties the match to a whole label, so 1256 would not pass.
    EXPECT_NE(svg.find(">256</text>"), std::string::npos);
}

} // namespace

namespace {

class plan_cli : public testing::Test {
protected:
    std::string path(const std::string& name) const { return utf8(dir / name); }
    scratch_dir dir;
};

// A map far from the origin, beyond its limit: the views fit the map and say
// where the origin lies; a piece as large as the view is outlined, not
// filled; the first breach is ringed and named inside the picture.
TEST_F(plan_cli, the_plan_fits_the_map_and_marks_the_breach_inside_the_picture)
{
    // Both boxes pass the limit of 3585, at x = 3600 and x = 3590. The second is 690 units wide in
    // a map 700 wide, so it is the one to be outlined; the first, 20 by 16, is small enough to
    // fill.
    write_file(path("in.map"), boxes_map({{3580, 3000, 900, 3600, 3016, 916}, {2900, 2900, 900, 3590, 3590, 1000}}));
    const tool_result r = run_tool({"--limit=3585", "--plan=" + path("p.svg"), path("in.map"), path("out.map"), "0",
                                    "0", "0"});
    EXPECT_EQ(r.status, 3) << r.err;
    const std::string svg = read_file(path("p.svg"));
    EXPECT_NE(svg.find("the origin lies off the views, toward -x, -y, -z"), std::string::npos) << svg;
    EXPECT_NE(svg.find("class=\"warning\" d=\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"none\" stroke=\"#d62728\" stroke-width=\"1.5\" stroke-dasharray"), std::string::npos)
            << "the hull is outlined";
    EXPECT_NE(svg.find("fill=\"#d62728\" fill-opacity=\"0.25\""), std::string::npos) << "the small piece is filled";
    EXPECT_NE(svg.find("<circle class=\"breach\""), std::string::npos);
    // Its label would run off the right edge: it stands left of the point.
    EXPECT_NE(svg.find("text-anchor=\"end\" fill=\"#d62728\">brush 0 of entity 0, line 3</text>"), std::string::npos)
            << svg;

    // The legend says the turn as it was typed.
    ASSERT_EQ(run_tool({"--rotate=z:-90", "--mirror=Y", "--plan=" + path("t.svg"), "--dry-run", path("in.map"),
                        path("out.map"), "0", "0", "0"})
                      .status,
              0);
    // Without --limit the same far-off map succeeds. The text must keep the -90 and the capital Y
    // as given, not an equivalent such as 270.
    EXPECT_NE(read_file(path("t.svg")).find("--rotate=z:-90 --mirror=Y about (0, 0, 0), then moved by (0, 0, 0)"),
              std::string::npos);
}

} // namespace
