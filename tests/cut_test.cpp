// Cutting a map (--only, --except, --only-layer, --only-class), end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "source_paths.h"
#include "tool_runner.h"

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

namespace {

// A box brush from (x, y, z) to (X, Y, Z), its faces textured `name`.
std::string box(int x, int y, int z, int X, int Y, int Z, const std::string& name)
{
    auto p = [](int a, int b, int c) { return "( " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " )"; };
    const std::string faces[6][3] = {{p(x, y, z), p(x, y + 1, z), p(x, y, z + 1)}, {p(x, y, z), p(x, y, z + 1), p(x + 1, y, z)},
                                     {p(x, y, z), p(x + 1, y, z), p(x, y + 1, z)}, {p(X, Y, Z), p(X, Y + 1, Z), p(X + 1, Y, Z)},
                                     {p(X, Y, Z), p(X + 1, Y, Z), p(X, Y, Z + 1)}, {p(X, Y, Z), p(X, Y, Z + 1), p(X, Y + 1, Z)}};
    std::string text = "{\n";
    for (const auto& f : faces) text += f[0] + " " + f[1] + " " + f[2] + " " + name + " 0 0 0 1 1\n";
    return text + "}\n";
}

std::string entity(const std::string& keys, const std::string& pieces = "")
{
    return "{\n" + keys + pieces + "}\n";
}

// The test map: world brushes inside, outside and across the box
// (0 0 0)-(128 128 128); a door with a piece inside and one outside; a wall
// outside; lights in and out; an entity with neither pieces nor origin; an
// editor group whose only member stands inside.
std::string cut_map()
{
    return entity("\"classname\" \"worldspawn\"\n\"message\" \"cut me\"\n",
                  box(0, 0, 0, 64, 64, 64, "w_in") + box(200, 0, 0, 264, 64, 64, "w_out") +
                      box(32, 0, 0, 160, 64, 64, "w_across") + box(64, 64, 64, 128, 128, 128, "w_touching")) +
           entity("\"classname\" \"func_door\"\n\"targetname\" \"door\"\n",
                  box(8, 8, 8, 16, 16, 16, "door_in") + box(300, 0, 0, 310, 10, 10, "door_out")) +
           entity("\"classname\" \"func_wall\"\n", box(300, 300, 0, 310, 310, 10, "wall_out")) +
           entity("\"classname\" \"light\"\n\"origin\" \"32 32 32\"\n\"targetname\" \"in\"\n") +
           entity("\"classname\" \"light\"\n\"origin\" \"500 32 32\"\n\"targetname\" \"out\"\n") +
           entity("\"classname\" \"info_null\"\n\"targetname\" \"nowhere\"\n") +
           entity("\"classname\" \"func_group\"\n\"_tb_type\" \"_tb_group\"\n\"_tb_name\" \"g\"\n\"_tb_id\" \"7\"\n") +
           entity("\"classname\" \"info_player_start\"\n\"origin\" \"10 10 10\"\n\"_tb_group\" \"7\"\n");
}

// The textures of the pieces a map holds, and the names of its entities
// (their targetname, or classname), in order.
strings pieces_in(const std::string& map)
{
    strings names;
    std::istringstream lines(map);
    std::string line, last;
    while (std::getline(lines, line))
        if (line.starts_with("( ")) {
            const std::size_t at = line.rfind(") ") + 2;
            const std::string name = line.substr(at, line.find(' ', at) - at);
            if (name != last) names.push_back(name);
            last = name;
        }
    return names;
}

strings entities_in(const std::string& map)
{
    strings names;
    std::istringstream lines(map);
    std::string line, name;
    int depth = 0;
    while (std::getline(lines, line)) {
        if (line == "{" && depth++ == 0) name.clear();
        if (depth == 1 && line.starts_with("\"classname\"") && name.empty()) name = line.substr(13, line.size() - 14);
        if (depth == 1 && line.starts_with("\"targetname\"")) name = line.substr(14, line.size() - 15);
        if (line == "}" && --depth == 0) names.push_back(name);
    }
    return names;
}

class cut : public testing::Test {
protected:
    std::string path(const std::string& name) const { return utf8(dir / name); }
    tool_result run(const strings& options, const std::string& map = "in.map")
    {
        strings args = options;
        args.insert(args.end(), {path(map), path("out.map"), "0", "0", "0"});
        return run_tool(args);
    }
    // Runs the cut and checks what it kept: its pieces' textures and its entities' names, in order.
    tool_result expect_kept(const std::string& option, const strings& pieces, const strings& entities)
    {
        const tool_result result = run({option});
        EXPECT_EQ(result.status, 0) << option << result.err;
        const std::string out = read_file(path("out.map"));
        EXPECT_EQ(pieces_in(out), pieces) << option;
        EXPECT_EQ(entities_in(out), entities) << option;
        return result;
    }
    scratch_dir dir;
};

TEST_F(cut, a_box_keeps_what_lies_wholly_inside_and_except_keeps_the_rest)
{
    write_file(path("in.map"), cut_map());
    struct row {
        std::string option;
        strings pieces, entities;
    } rows[] = {
        {"--only=0,0,0,128,128,128", {"w_in", "w_touching", "door_in"},
         {"worldspawn", "door", "in", "nowhere", "func_group", "info_player_start"}},
        // Corners in any order, decimals: the same box.
        {"--only=128,0,128.0,0,128,0.000000", {"w_in", "w_touching", "door_in"},
         {"worldspawn", "door", "in", "nowhere", "func_group", "info_player_start"}},
        {"--except=0,0,0,128,128,128", {"w_out", "w_across", "door_out", "wall_out"},
         {"worldspawn", "door", "func_wall", "out", "nowhere"}},
        // A box a hair smaller no longer holds what touched it.
        {"--only=0,0,0,127.999999,128,128", {"w_in", "door_in"},
         {"worldspawn", "door", "in", "nowhere", "func_group", "info_player_start"}},
    };
    for (const row& r : rows) {
        const tool_result result = expect_kept(r.option, r.pieces, r.entities);
        // The world keeps its keys.
        EXPECT_NE(read_file(path("out.map")).find("\"message\" \"cut me\""), std::string::npos) << r.option;
        EXPECT_NE(result.err.find("1 entity with neither brushes, patches nor an origin was kept by the cut (first on line 78)"),
                  std::string::npos)
            << r.option << result.err;
    }
    // Together, --only and --except keep every piece once.
    ASSERT_EQ(run({"--only=0,0,0,128,128,128"}).status, 0);
    strings both = pieces_in(read_file(path("out.map")));
    ASSERT_EQ(run({"--except=0,0,0,128,128,128"}).status, 0);
    for (const std::string& p : pieces_in(read_file(path("out.map")))) both.push_back(p);
    strings all = pieces_in(cut_map());
    std::sort(both.begin(), both.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(both, all);
}

TEST_F(cut, what_is_kept_is_then_placed_turned_and_reported)
{
    write_file(path("in.map"), cut_map());
    // --center centres what is kept: the box's pieces span 0..128.
    tool_result r = run({"--only=0,0,0,128,128,128", "--center", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("--center adds (-64, -64, -64)"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"cut\":{\"kind\":\"only\",\"box\":{\"mins\":[0,0,0],\"maxs\":[128,128,128]},\"name\":null,"
                         "\"kept\":{\"pieces\":3,\"entities\":6},\"left_out\":{\"pieces\":4,\"entities\":2},\"unplaced\":1,\"clip\":null}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"entities\":6,"), std::string::npos) << r.out;
    // A cut and then a turn: the same as the turn of the cut map.
    ASSERT_EQ(run({"--only=0,0,0,128,128,128"}).status, 0);
    fs::rename(dir / "out.map", dir / "kept.map");
    ASSERT_EQ(run({"--only=0,0,0,128,128,128", "--rotate=z:90", "--texture-lock"}).status, 0);
    const std::string both = read_file(path("out.map"));
    ASSERT_EQ(run({"--rotate=z:90", "--texture-lock"}, "kept.map").status, 0);
    EXPECT_EQ(both, read_file(path("out.map")));
    // Merged into another map: as the cut map merges.
    write_file(path("base.map"), entity("\"classname\" \"worldspawn\"\n", box(-512, -512, -64, -256, -256, 0, "base")));
    ASSERT_EQ(run({"--only=0,0,0,128,128,128", "--into=" + path("base.map")}).status, 0);
    const std::string merged = read_file(path("out.map"));
    ASSERT_EQ(run({"--into=" + path("base.map")}, "kept.map").status, 0);
    EXPECT_EQ(merged, read_file(path("out.map")));
    // A limit is checked on what is kept, the map going to standard output too.
    for (const std::string& output : {path("out.map"), std::string("-")}) {
        EXPECT_EQ(run_tool({"--limit=400", path("in.map"), output, "0", "0", "0"}).status, 3) << output;
        EXPECT_EQ(run_tool({"--limit=400", "--only=0,0,0,128,128,128", path("in.map"), output, "0", "0", "0"}).status, 0)
            << output;
    }
    // Nothing inside: the world's keys alone (and what stands nowhere), with a warning.
    r = run({"--only=1000,1000,1000,2000,2000,2000"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the cut kept nothing but the world's keys"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(path("out.map")), "{\n\"classname\" \"worldspawn\"\n\"message\" \"cut me\"\n}\n"
                                          "{\n\"classname\" \"info_null\"\n\"targetname\" \"nowhere\"\n}\n");
}

TEST_F(cut, bad_boxes_and_cuts_that_cannot_be_are_refused_before_anything_is_written)
{
    write_file(path("in.map"), cut_map());
    const std::pair<strings, const char*> rows[] = {
        {{"--only=0,0,0,1,1"}, "a box is six numbers, X1,Y1,Z1,X2,Y2,Z2 (two opposite corners), not 5"},
        {{"--except=0,0,0,1,1,1,1"}, "not 7"},
        {{"--only=0,0,zero,1,1,1"}, "'zero' is not a number of units"},
        {{"--only=0,0,0,0.0000001,1,1"}, "'0.0000001' is not a number of units"},
        {{"--only=0,5,0,1,5,1"}, "the box has no extent along y"},
        {{"--only=0,0,0,1,1,1", "--except=0,0,0,1,1,1"}, "two cuts; give one"},
        {{"--only-layer="}, "takes a name"},
        {{"--bake", "--only-class=light"}, "--bake and --only-class cannot be combined yet"},
    };
    for (const auto& [options, message] : rows) {
        write_file(path("out.map"), "kept\n");
        const tool_result r = run(options);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(read_file(path("out.map")), "kept\n") << message;
    }
    tool_options piped;
    piped.input = cut_map();
    const tool_result r = run_tool({"--only=0,0,0,1,1,1", "-", path("out.map"), "0", "0", "0"}, piped);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("a cut reads the input twice"), std::string::npos) << r.err;
}

TEST_F(cut, a_layer_or_a_class_keeps_its_own)
{
    // Two layers as an editor writes them, a group in one of them, and what
    // is in no layer (the default layer).
    const std::string map =
        entity("\"classname\" \"worldspawn\"\n", box(0, 0, 0, 8, 8, 8, "default_world")) +
        entity("\"classname\" \"func_group\"\n\"_tb_type\" \"_tb_layer\"\n\"_tb_name\" \"Props\"\n\"_tb_id\" \"1\"\n",
               box(16, 0, 0, 24, 8, 8, "props_layer")) +
        entity("\"classname\" \"func_group\"\n\"_tb_type\" \"_tb_layer\"\n\"_tb_name\" \"Lights\"\n\"_tb_id\" \"2\"\n") +
        entity("\"classname\" \"light\"\n\"origin\" \"0 0 64\"\n\"targetname\" \"lamp\"\n\"_tb_layer\" \"2\"\n") +
        entity("\"classname\" \"func_group\"\n\"_tb_type\" \"_tb_group\"\n\"_tb_name\" \"crates\"\n\"_tb_id\" \"3\"\n"
               "\"_tb_layer\" \"1\"\n",
               box(32, 0, 0, 40, 8, 8, "crate_group")) +
        entity("\"classname\" \"func_detail\"\n\"targetname\" \"crate\"\n\"_tb_group\" \"3\"\n", box(48, 0, 0, 56, 8, 8, "crate")) +
        entity("\"classname\" \"info_player_start\"\n\"origin\" \"0 0 16\"\n");
    write_file(path("in.map"), map);
    struct row {
        std::string option;
        strings pieces, entities;
    } rows[] = {
        {"--only-layer=Props", {"props_layer", "crate_group", "crate"}, {"worldspawn", "func_group", "func_group", "crate"}},
        {"--only-layer=Lights", {}, {"worldspawn", "func_group", "lamp"}},
        {"--only-layer=Default Layer", {"default_world"}, {"worldspawn", "info_player_start"}},
        {"--only-layer=Nothing", {}, {"worldspawn"}},
        {"--only-class=LIGHT", {}, {"worldspawn", "lamp"}},
        {"--only-class=func_[dg]*", {"props_layer", "crate_group", "crate"},
         {"worldspawn", "func_group", "func_group", "func_group", "crate"}},
        {"--only-class=world*", {"default_world"}, {"worldspawn"}},
    };
    for (const row& r : rows) expect_kept(r.option, r.pieces, r.entities);
}

TEST_F(cut, brushes_stored_relative_to_their_origin_are_judged_where_they_stand)
{
    // In a Version map, a brush entity's plane brushes stand relative to its origin.
    const std::string planes = "{\nbrushDef3\n{\n( -1 0 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n"
                               "( 0 -1 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n( 0 0 -1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n"
                               "( 1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n( 0 1 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n"
                               "( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n}\n}\n";
    write_file(path("in.map"), "Version 2\n" + entity("\"classname\" \"worldspawn\"\n") +
                                   entity("\"classname\" \"func_static\"\n\"name\" \"far\"\n\"origin\" \"1000 0 0\"\n", planes) +
                                   entity("\"classname\" \"func_static\"\n\"name\" \"near\"\n\"origin\" \"0 0 0\"\n", planes));
    ASSERT_EQ(run({"--only=-16,-16,-16,16,16,16"}).status, 0);
    const std::string out = read_file(path("out.map"));
    EXPECT_EQ(out.find("\"far\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"near\""), std::string::npos) << out;
}

TEST_F(cut, a_brush_a_hair_beyond_the_box_is_judged_exactly)
{
    // A thin wedge whose tip lies a third of a millionth beyond x = 128 (its
    // slanted face meets y = 0 at 128 + 1/3000000), where corners rounded to
    // millionths would put it on the box's face; and one whose tip lies on
    // x = 128 exactly.
    auto wedge = [](const std::string& far_x, const std::string& name) {
        return "{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) " + name + " 0 0 0 1 1\n( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) " + name +
               " 0 0 0 1 1\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) " + name + " 0 0 0 1 1\n( 64 64 64 ) ( 64 65 64 ) ( 65 64 64 ) " +
               name + " 0 0 0 1 1\n( 0 1 1 ) ( 0 1 0 ) ( " + far_x + " -2999999 0 ) " + name + " 0 0 0 1 1\n}\n";
    };
    write_file(path("in.map"), entity("\"classname\" \"worldspawn\"\n", wedge("384000001", "beyond") + wedge("384000000", "on")));
    struct row {
        strings options;
        strings pieces;
        const char* clip; // the JSON report's clip counts
    } rows[] = {
        {{"--only=0,0,0,128,64,64"}, {"on"}, "\"clip\":null"},
        {{"--except=0,0,0,128,64,64"}, {"beyond"}, "\"clip\":null"},
        // The part inside, a face on x = 128 added; outside, a sliver too thin to keep.
        {{"--only=0,0,0,128,64,64", "--clip"}, {"beyond", "on"}, "\"clip\":{\"cut\":1,\"thin\":0,\"patches\":0}"},
        {{"--except=0,0,0,128,64,64", "--clip"}, {}, "\"clip\":{\"cut\":1,\"thin\":1,\"patches\":0}"},
    };
    for (const row& r : rows) {
        strings options = r.options;
        options.push_back("--json");
        const tool_result result = run(options);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string out = read_file(path("out.map"));
        EXPECT_EQ(pieces_in(out), r.pieces) << r.options[0] << out;
        EXPECT_NE(result.out.find(r.clip), std::string::npos) << r.options[0] << result.out;
    }
    ASSERT_EQ(run({"--only=0,0,0,128,64,64", "--clip"}).status, 0);
    EXPECT_NE(read_file(path("out.map")).find("( 128 64 0 ) ( 128 0 0 ) ( 128 0 64 ) beyond 0 0 0 1 1\n}"), std::string::npos);
}

} // namespace

#include "map/brush_corners.h"

namespace {

// A brush of the form from its planes' points: faces given as three points each.
std::string brush_of(const std::string& form, const std::vector<std::array<std::array<int, 3>, 3>>& faces)
{
    auto point = [](const std::array<int, 3>& p) {
        return "( " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " )";
    };
    std::string text = form == "primitives" ? "{\nbrushDef\n{\n" : form == "planes" ? "{\nbrushDef3\n{\n" : "{\n";
    for (const auto& f : faces) {
        if (form == "planes") {
            // The plane through the points, its normal outward: n · x + d = 0.
            const std::array<int, 3> a{f[0][0] - f[1][0], f[0][1] - f[1][1], f[0][2] - f[1][2]};
            const std::array<int, 3> b{f[2][0] - f[1][0], f[2][1] - f[1][1], f[2][2] - f[1][2]};
            const std::array<int, 3> n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const int d = -(n[0] * f[0][0] + n[1] * f[0][1] + n[2] * f[0][2]);
            text += "( " + std::to_string(n[0]) + " " + std::to_string(n[1]) + " " + std::to_string(n[2]) + " " +
                    std::to_string(d) + " ) ( ( 0.0625 0 0 ) ( 0 0.0625 0 ) ) \"t/wall\" 0 0 0\n";
            continue;
        }
        text += point(f[0]) + " " + point(f[1]) + " " + point(f[2]);
        if (form == "primitives") text += " ( ( 0.0625 0 0 ) ( 0 0.0625 0 ) ) t/wall 0 0 0\n";
        else if (form == "axis") text += " t/wall [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n";
        else text += " t/wall 0 0 0 1 1\n";
    }
    return text + (form == "classic" || form == "axis" ? "}\n" : "}\n}\n");
}

using face_points = std::vector<std::array<std::array<int, 3>, 3>>;

// An axis-aligned box's faces, and a wedge: a box with one edge cut off by
// a slanted face.
face_points box_faces(int x, int y, int z, int X, int Y, int Z)
{
    return {{{{x, y, z}, {x, y + 1, z}, {x, y, z + 1}}}, {{{x, y, z}, {x, y, z + 1}, {x + 1, y, z}}},
            {{{x, y, z}, {x + 1, y, z}, {x, y + 1, z}}}, {{{X, Y, Z}, {X, Y + 1, Z}, {X + 1, Y, Z}}},
            {{{X, Y, Z}, {X + 1, Y, Z}, {X, Y, Z + 1}}}, {{{X, Y, Z}, {X, Y, Z + 1}, {X, Y + 1, Z}}}};
}

face_points wedge_faces()
{
    face_points f = box_faces(40, 40, -16, 96, 96, 48);
    f.pop_back(); // the +x face gives way to a slanted one, x + y <= 112
    f.push_back({{{40, 72, 0}, {72, 40, 0}, {72, 40, 1}}});
    return f;
}

// The planes of every brush of a map's text, where they stand (in a Version
// map, plane brushes of an entity with an origin shifted by it); patches
// hold no volume and are passed by.
std::vector<std::vector<half_space>> brushes_in(const std::string& map)
{
    std::vector<std::vector<half_space>> brushes;
    std::istringstream lines(map);
    std::string line;
    int depth = 0;
    bool patch = false;
    const bool versioned = map.starts_with("Version");
    vec3d origin{0, 0, 0};
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "{" && ++depth == 2) brushes.emplace_back();
        if (line == "}" && depth-- == 1) origin = {0, 0, 0};
        if (depth == 2 && line.find("patchDef") != std::string::npos) {
            patch = true;
            brushes.pop_back();
        }
        if (depth < 2) patch = false;
        if (depth == 1 && versioned && line.starts_with("\"origin\"")) {
            std::istringstream o(line.substr(line.find(" \"") + 2));
            o >> origin[0] >> origin[1] >> origin[2];
        }
        if (depth < 2 || patch || !line.starts_with("( ")) continue;
        std::istringstream in(line);
        std::string t;
        double v[9];
        in >> t >> v[0] >> v[1] >> v[2] >> v[3] >> t;
        if (t == ")") { // a plane: a b c d
            half_space h{{v[0], v[1], v[2]}, -v[3]};
            h.d += h.n[0] * origin[0] + h.n[1] * origin[1] + h.n[2] * origin[2];
            brushes.back().push_back(h);
            continue;
        }
        std::istringstream points(line);
        vec3d p[3];
        for (vec3d& q : p) points >> t >> q[0] >> q[1] >> q[2] >> t;
        brushes.back().push_back(plane_from_points(p[0], p[1], p[2]));
    }
    return brushes;
}

// The volume the planes enclose: a pyramid from a point inside to each face.
double volume(const std::vector<half_space>& planes)
{
    const std::vector<vec3d> corners = brush_corners(planes);
    if (corners.empty()) return 0;
    vec3d centre{0, 0, 0};
    for (const vec3d& c : corners)
        for (std::size_t a = 0; a < 3; ++a) centre[a] += c[a] / static_cast<double>(corners.size());
    double total = 0;
    for (const half_space& h : planes) {
        const double length = std::sqrt(dot(h.n, h.n));
        const vec3d n{h.n[0] / length, h.n[1] / length, h.n[2] / length};
        std::vector<vec3d> face;
        for (const vec3d& c : corners)
            if (std::fabs(dot(n, c) - h.d / length) < 1e-6) face.push_back(c);
        if (face.size() < 3) continue;
        vec3d mid{0, 0, 0};
        for (const vec3d& c : face)
            for (std::size_t a = 0; a < 3; ++a) mid[a] += c[a] / static_cast<double>(face.size());
        // Around the face's middle, by angle in its plane.
        const vec3d u = [&] { vec3d d{face[0][0] - mid[0], face[0][1] - mid[1], face[0][2] - mid[2]}; return d; }();
        const vec3d w = cross(n, u);
        std::sort(face.begin(), face.end(), [&](const vec3d& a, const vec3d& b) {
            const vec3d da{a[0] - mid[0], a[1] - mid[1], a[2] - mid[2]}, db{b[0] - mid[0], b[1] - mid[1], b[2] - mid[2]};
            return std::atan2(dot(da, w), dot(da, u)) < std::atan2(dot(db, w), dot(db, u));
        });
        double area = 0;
        for (std::size_t i = 0; i < face.size(); ++i) {
            const vec3d& a = face[i];
            const vec3d& b = face[(i + 1) % face.size()];
            const vec3d c = cross({a[0] - mid[0], a[1] - mid[1], a[2] - mid[2]}, {b[0] - mid[0], b[1] - mid[1], b[2] - mid[2]});
            area += std::sqrt(dot(c, c)) / 2;
        }
        total += area * (h.d / length - dot(n, centre)) / 3;
    }
    return total;
}

double total_volume(const std::string& map)
{
    double total = 0;
    for (const auto& planes : brushes_in(map)) total += volume(planes);
    return total;
}

// The number after the first `key` in a JSON report.
std::int64_t counted(const std::string& report, const std::string& key)
{
    const std::size_t at = report.find(key);
    return at == std::string::npos ? -1 : std::stoll(report.substr(at + key.size()));
}

// The brushes and patches of a map's text.
std::size_t pieces_of(const std::string& map)
{
    std::istringstream lines(map);
    std::string line;
    std::size_t pieces = 0;
    int depth = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "{" && ++depth == 2) ++pieces;
        if (line == "}") --depth;
    }
    return pieces;
}

TEST_F(cut, clipped_brushes_add_up_to_the_original_solid_in_every_face_form)
{
    const std::string box = "0,0,0,64,64,64";
    for (const std::string form : {"classic", "axis", "primitives", "planes"}) {
        const std::string header = form == "planes" ? "Version 2\n" : "";
        // Across a corner of the box, across an edge with a slanted face, inside, outside; and (plane brushes)
        // one stored relative to its entity's origin.
        std::string map = header + entity("\"classname\" \"worldspawn\"\n",
                                          brush_of(form, box_faces(-32, -32, -32, 32, 32, 32)) + brush_of(form, wedge_faces()) +
                                              brush_of(form, box_faces(8, 8, 8, 16, 16, 16)) +
                                              brush_of(form, box_faces(200, 0, 0, 210, 10, 10)));
        if (form == "planes")
            map += entity("\"classname\" \"func_static\"\n\"name\" \"moved\"\n\"origin\" \"64 0 0\"\n",
                          brush_of(form, box_faces(-16, 8, 8, 16, 24, 24)));
        write_file(path("in.map"), map);
        const double whole = total_volume(map);
        tool_result r = run({"--only=" + box, "--clip", "--json"});
        ASSERT_EQ(r.status, 0) << form << r.err;
        const std::string inside = read_file(path("out.map"));
        r = run({"--except=" + box, "--clip", "--clip-texture=t/cut"});
        ASSERT_EQ(r.status, 0) << form << r.err;
        const std::string outside = read_file(path("out.map"));
        // Inside: the corner's 32³, the wedge's 24 x 24 less the corner its slanted face cuts off, 48 high,
        // the small box, the moved box's half.
        EXPECT_NEAR(total_volume(inside), 32.0 * 32 * 32 + (24.0 * 24 - 16.0 * 16 / 2) * 48 + 8.0 * 8 * 8 +
                                              (form == "planes" ? 16.0 * 16 * 16 : 0),
                    1e-6)
            << form << inside;
        EXPECT_NEAR(total_volume(inside) + total_volume(outside), whole, 1e-6) << form;
        // Outside: three pieces of the corner box, three of the wedge, the far box (and one of the moved box).
        EXPECT_EQ(brushes_in(outside).size(), form == "planes" ? 8u : 7u) << form << outside;
        // New faces stand on the box's planes, at its corners; they take the texture asked for.
        std::istringstream lines(outside);
        std::string line;
        int cut_faces = 0;
        while (std::getline(lines, line)) {
            if (line.find("t/cut") == std::string::npos) continue;
            ++cut_faces;
            if (form == "planes") {
                EXPECT_TRUE(line.starts_with("( 1 0 0 ") || line.starts_with("( -1 0 0 ") || line.starts_with("( 0 1 0 ") ||
                            line.starts_with("( 0 -1 0 ") || line.starts_with("( 0 0 1 ") || line.starts_with("( 0 0 -1 "))
                    << line;
                continue;
            }
            std::istringstream in(line);
            std::string t;
            for (int i = 0; i < 3; ++i) {
                in >> t;
                for (int k = 0; k < 3; ++k) {
                    in >> t;
                    EXPECT_TRUE(t == "0" || t == "64") << form << ": " << line;
                }
                in >> t;
            }
        }
        EXPECT_GE(cut_faces, 6) << form;
    }
}

// Cut at boxes that cross an editor's map (and the examples): what --only
// keeps and what --except keeps share its pieces out, and clipped, their
// solids add up to the map's.
TEST_F(cut, editors_maps_cut_in_two_add_up_to_the_whole)
{
    std::vector<fs::path> maps;
    const fs::path source(source_dir);
    for (const char* name : {"examples/courtyard.map", "examples/annex.map"}) maps.push_back(source / name);
    const fs::path shared = source / ".." / "shared" / "maps";
    if (fs::is_directory(shared))
        for (const auto& entry : fs::directory_iterator(shared))
            if (entry.path().extension() == ".map") maps.push_back(entry.path());
    const char* boxes[] = {"-384,-384,-16,384,384,1024", "-100,-60.5,-100,300,200,150", "0,0,0,2000,2000,2000",
                           "500,500,1000,1000,1000,1200"};
    for (const fs::path& map : maps) {
        const std::string whole_text = read_file(utf8(map));
        const double whole = total_volume(whole_text);
        for (const char* box : boxes) {
            double volumes[2];
            std::int64_t pieces[2], thin = 0;
            for (int except = 0; except < 2; ++except) {
                const std::string option = std::string(except ? "--except=" : "--only=") + box;
                tool_result r = run_tool({option, "--json", utf8(map), path("plain.map"), "0", "0", "0"});
                ASSERT_EQ(r.status, 0) << map << option << r.err;
                pieces[except] = counted(r.out, "\"kept\":{\"pieces\":");
                r = run_tool({option, "--clip", "--json", utf8(map), path("clipped.map"), "0", "0", "0"});
                ASSERT_EQ(r.status, 0) << map << option << r.err;
                thin += counted(r.out, "\"thin\":");
                volumes[except] = total_volume(read_file(path("clipped.map")));
            }
            EXPECT_EQ(pieces[0] + pieces[1], static_cast<std::int64_t>(pieces_of(whole_text))) << map << " " << box;
            // Pieces too thin to keep are the only solid a cut may drop.
            EXPECT_NEAR(volumes[0] + volumes[1], whole, 1e-9 * whole + 0.01 * static_cast<double>(thin)) << map << " " << box;
        }
    }
    if (maps.size() == 2) GTEST_SKIP() << "no editors' maps at " << utf8(shared) << ": the examples were tried";
}

} // namespace

namespace {

TEST_F(cut, the_plan_draws_the_box_and_the_whole_map_before_it)
{
    write_file(path("in.map"), cut_map());
    ASSERT_EQ(run({"--only=0,0,0,128,128,128", "--clip", "--plan=" + path("cut.svg"), "--dry-run"}).status, 0);
    const std::string svg = read_file(path("cut.svg"));
    // The box in both views, dashed, and named in the legend.
    std::size_t boxes = 0;
    for (std::size_t at = svg.find("class=\"cut-box\""); at != std::string::npos; at = svg.find("class=\"cut-box\"", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 2u);
    EXPECT_NE(svg.find("--only=0,0,0,128,128,128 --clip (dashed); grey alone: what it left out"), std::string::npos);
    // Before: the whole map (its seven pieces in the top view's grey path); after: what is kept.
    const std::size_t before = svg.find("<path class=\"before\" d=\"");
    ASSERT_NE(before, std::string::npos);
    const std::string grey = svg.substr(before, svg.find('"', before + 24) - before);
    EXPECT_EQ(std::count(grey.begin(), grey.end(), 'M'), 7) << grey;
    EXPECT_NE(svg.find("before: " + path("in.map") + ": (0, 0, 0) .. (500, 310, 128)"), std::string::npos);
    EXPECT_EQ(svg.find("class=\"baked\""), std::string::npos);
}

} // namespace
