// Baking prefab entities (--bake), end to end: what a baked entity gets is
// its prefab as the tool's own --rotate, --mirror and offsets place it, with
// textures locked.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "tool_runner.h"

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

namespace {

// A box brush of each form from (x, y, z) to (x + s, y + s, z + s), with
// texture fields that are not all plain.
std::string brush(const std::string& form, int x, int y, int z, int s)
{
    auto point = [](int a, int b, int c) {
        return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
    };
    if (form == "planes") {
        std::string text = "{\nbrushDef3\n{\n";
        const char* normals[] = {"-1 0 0", "0 -1 0", "0 0 -1", "1 0 0", "0 1 0", "0 0 1"};
        const int d[] = {x, y, z, -(x + s), -(y + s), -(z + s)};
        for (int i = 0; i < 6; ++i)
            text += std::string("( ") + normals[i] + " " + std::to_string(d[i]) +
                    " ) ( ( 0.0625 0 8 ) ( 0 0.0625 4 ) ) \"textures/stone\" 0 0 0\n";
        return text + "}\n}\n";
    }
    const int X = x + s, Y = y + s, Z = z + s;
    const strings faces[] = {{point(x, y, z), point(x, y + 1, z), point(x, y, z + 1)},
                             {point(x, y, z), point(x, y, z + 1), point(x + 1, y, z)},
                             {point(x, y, z), point(x + 1, y, z), point(x, y + 1, z)},
                             {point(X, Y, Z), point(X, Y + 1, Z), point(X + 1, Y, Z)},
                             {point(X, Y, Z), point(X + 1, Y, Z), point(X, Y, Z + 1)},
                             {point(X, Y, Z), point(X, Y, Z + 1), point(X, Y + 1, Z)}};
    std::string text = form == "primitives" ? "{\nbrushDef\n{\n" : "{\n";
    for (const strings& f : faces) {
        text += "( " + f[0] + " ) ( " + f[1] + " ) ( " + f[2] + " ) ";
        if (form == "primitives") text += "( ( 0.0625 0 8 ) ( 0 0.0625 4 ) ) stone 0 0 0\n";
        else if (form == "axis") text += "stone [ 1 0 0 8 ] [ 0 -1 0 4 ] 0 0.5 0.5\n";
        else text += "stone 8 4 0 0.5 0.5 0 0 0\n";
    }
    return text + (form == "primitives" ? "}\n}\n" : "}\n");
}

std::string patch()
{
    return "{\npatchDef2\n{\nrock\n( 3 3 0 0 0 )\n(\n( ( 0 0 64 0 0 ) ( 16 0 64 0.5 0 ) ( 32 0 64 1 0 ) )\n"
           "( ( 0 16 72 0 0.5 ) ( 16 16 72 0.5 0.5 ) ( 32 16 72 1 0.5 ) )\n"
           "( ( 0 32 64 0 1 ) ( 16 32 64 0.5 1 ) ( 32 32 64 1 1 ) )\n)\n}\n}\n";
}

std::string header(const std::string& form) { return form == "planes" ? "Version 2\n" : ""; }

// A prefab: world brushes (and a patch where the form has them), a named
// light and a trigger that targets it, and a func_detail with a brush. A
// Version map also has a brush entity with an origin, whose brush is
// stored relative to it.
std::string prefab(const std::string& form)
{
    const std::string name = form == "planes" ? "name" : "targetname";
    std::string map = header(form) + "{\n\"classname\" \"worldspawn\"\n\"wad\" \"base.wad;props.wad\"\n";
    map += brush(form, 0, 0, 0, 32) + brush(form, 8, 8, 32, 16);
    if (form == "classic" || form == "primitives") map += patch();
    map += "}\n{\n\"classname\" \"light\"\n\"origin\" \"16 16 96\"\n\"" + name + "\" \"lamp\"\n\"angle\" \"90\"\n}\n";
    map += "{\n\"classname\" \"trigger_relay\"\n\"origin\" \"4 4 4\"\n\"target\" \"lamp\"\n}\n";
    map += "{\n\"classname\" \"func_detail\"\n" + brush(form, 0, 0, 48, 8) + "}\n";
    if (form == "planes")
        map += "{\n\"classname\" \"func_static\"\n\"name\" \"statue\"\n\"model\" \"statue\"\n"
               "\"origin\" \"8 8 8\"\n" + brush(form, -4, -4, 0, 8) + "}\n";
    return map;
}

// A base map whose entities after its world are given.
std::string base_map(const std::string& form, const std::string& entities)
{
    return header(form) + "{\n\"classname\" \"worldspawn\"\n\"wad\" \"base.wad\"\n" + brush(form, -64, -64, -16, 128) +
           "}\n" + entities;
}

std::string instance(const std::string& keys)
{
    return "{\n\"classname\" \"misc_external_map\"\n\"_external_map\" \"prefab.map\"\n" + keys + "}\n";
}

// A map's top-level entities, each as its lines.
std::vector<strings> entities_of(const std::string& map)
{
    std::vector<strings> entities;
    std::istringstream lines(map);
    std::string line;
    int depth = 0;
    while (std::getline(lines, line)) {
        if (line == "{" && depth++ == 0) entities.emplace_back();
        if (depth > 0) entities.back().push_back(line);
        if (line == "}") --depth;
    }
    return entities;
}

// The lines of an entity's brushes and patches, braces included.
strings pieces_of(const strings& entity)
{
    strings pieces;
    int depth = 0;
    for (const std::string& line : entity) {
        if (line == "{") ++depth;
        if (depth >= 2) pieces.push_back(line);
        if (line == "}") --depth;
    }
    return pieces;
}

// The entity's lines outside its pieces.
strings keys_of(const strings& entity)
{
    strings keys;
    int depth = 0;
    for (const std::string& line : entity) {
        const int before = depth;
        if (line == "{") ++depth;
        if (line == "}") --depth;
        if (before <= 1 && depth <= 1) keys.push_back(line);
    }
    return keys;
}

class bake : public testing::Test {
protected:
    std::string path(const std::string& name) const { return utf8(dir / name); }

    // The prefab placed as the tool places a map: every piece of its entities, in order.
    strings placed(const strings& options, const std::string& x, const std::string& y, const std::string& z)
    {
        strings args{"--texture-lock"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {path("prefab.map"), path("placed.map"), x, y, z});
        const tool_result r = run_tool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        strings pieces;
        for (const strings& entity : entities_of(read_file(path("placed.map")))) {
            const strings p = pieces_of(entity);
            pieces.insert(pieces.end(), p.begin(), p.end());
        }
        EXPECT_GT(pieces.size(), 20u);
        return pieces;
    }

    scratch_dir dir;
};

struct placement_case {
    std::string keys;      // the prefab entity's keys besides classname and _external_map
    strings options;       // the tool's own options that place a map the same way
    std::string x, y, z;   // and its offsets
};

TEST_F(bake, each_face_form_and_placement_gets_the_prefab_as_the_tool_places_it)
{
    const placement_case cases[] = {
        {"\"origin\" \"32 -16 8\"\n", {}, "32", "-16", "8"},
        {"\"_external_map_angles\" \"0 90 0\"\n\"origin\" \"32 -16 8\"\n", {"--rotate=z:90"}, "32", "-16", "8"},
        {"\"_external_map_angle\" \"180\"\n", {"--rotate=z:180"}, "0", "0", "0"},
        {"\"_external_map_angles\" \"0 -90 0\"\n", {"--rotate=z:270"}, "0", "0", "0"},
        {"\"_external_map_angles\" \"0 0 0\"\n\"_external_map_angle\" \"90\"\n", {"--rotate=z:90"}, "0", "0", "0"},
        {"\"_external_map_angles\" \"90 0 0\"\n", {"--rotate=y:90"}, "0", "0", "0"},
        {"\"_external_map_angles\" \"0 0 90\"\n\"origin\" \"0 0 -64\"\n", {"--rotate=x:90"}, "0", "0", "-64"},
        {"\"_external_map_angles\" \"90 270 180\"\n",
         {"--rotate=x:180", "--rotate=y:90", "--rotate=z:270"}, "0", "0", "0"},
        {"\"_external_map_scale\" \"-1\"\n", {"--mirror=x", "--mirror=y", "--mirror=z"}, "0", "0", "0"},
        {"\"_external_map_scale\" \"1 -1 1\"\n\"origin\" \"-8 8 0\"\n", {"--mirror=y"}, "-8", "8", "0"},
        {"\"_external_map_scale\" \"-1 1 1\"\n\"_external_map_angles\" \"0 90 0\"\n",
         {"--mirror=x", "--rotate=z:90"}, "0", "0", "0"},
        {"\"_external_map_scale\" \"0\"\n\"origin\" \"1 2 3\"\n", {}, "1", "2", "3"},
    };
    for (const std::string form : {"classic", "axis", "primitives", "planes"}) {
        write_file(path("prefab.map"), prefab(form));
        for (const placement_case& c : cases) {
            const std::string where = form + ": " + c.keys;
            write_file(path("base.map"), base_map(form, instance(c.keys)));
            const tool_result r = run_tool({"--bake", path("base.map"), path("out.map"), "0", "0", "0"});
            ASSERT_EQ(r.status, 0) << where << r.err;
            const std::vector<strings> out = entities_of(read_file(path("out.map")));
            // The world, the baked entity, the light, the trigger (and the statue).
            const bool planes = form == "planes";
            ASSERT_EQ(out.size(), planes ? 5u : 4u) << where;
            strings pieces = placed(c.options, c.x, c.y, c.z);
            const std::vector<strings> alone = entities_of(read_file(path("placed.map")));
            if (planes) pieces.resize(pieces.size() - pieces_of(alone[4]).size()); // the statue's stay its own
            EXPECT_EQ(pieces_of(out[1]), pieces) << where;
            // The point entities follow, placed as the tool places them, and
            // so does the statue, its brush relative to its origin.
            EXPECT_EQ(out[2], alone[1]) << where;
            EXPECT_EQ(out[3], alone[2]) << where;
            if (planes) {
                EXPECT_EQ(out[4], alone[4]) << where;
            }
            // The world's wad list gains the prefab's.
            EXPECT_EQ(out[0][2], "\"wad\" \"base.wad;props.wad\"") << where;
        }
    }
}

TEST_F(bake, the_entity_becomes_the_one_it_stands_for)
{
    write_file(path("prefab.map"), prefab("classic"));
    write_file(path("base.map"),
               base_map("classic", "{\n\"classname\" \"Misc_External_Map\"\n\"_external_map\" \"prefab.map\"\n"
                                   "\"_external_map_classname\" \"func_wall\"\n\"targetname\" \"wall\"\n"
                                   "\"origin\" \"64 0 0\"\n\"_external_map_angle\" \"90\"\n}\n"));
    const tool_result r = run_tool({"--bake", path("base.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<strings> out = entities_of(read_file(path("out.map")));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(keys_of(out[1]), (strings{"{", "\"classname\" \"func_wall\"", "\"targetname\" \"wall\"",
                                        "\"origin\" \" 0 0 0 \"", "}"}));
    EXPECT_NE(r.err.find("baked '" + path("prefab.map") + "' at line 13: 4 pieces, 2 entities"), std::string::npos)
        << r.err;
    // Without _external_map_classname the pieces form a func_group.
    write_file(path("base.map"), base_map("classic", instance("")));
    ASSERT_EQ(run_tool({"--bake", path("base.map"), path("out.map"), "0", "0", "0"}).status, 0);
    EXPECT_EQ(entities_of(read_file(path("out.map")))[1][1], "\"classname\" \"func_group\"");
}

TEST_F(bake, each_instance_keeps_its_own_names_and_references)
{
    write_file(path("prefab.map"), prefab("classic"));
    // The base map names a "lamp" of its own, and refers to it.
    const std::string own = "{\n\"classname\" \"light\"\n\"origin\" \"0 0 0\"\n\"targetname\" \"lamp\"\n}\n"
                            "{\n\"classname\" \"trigger_once\"\n\"target\" \"lamp\"\n}\n";
    write_file(path("base.map"), base_map("classic", own + instance("\"origin\" \"256 0 0\"\n") +
                                                         instance("\"origin\" \"512 0 0\"\n")));
    const tool_result r = run_tool({"--bake", "--json", path("base.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<strings> out = entities_of(read_file(path("out.map")));
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[1][3], "\"targetname\" \"lamp\"");
    EXPECT_EQ(out[2][2], "\"target\" \"lamp\"");
    // Each instance: its baked entity, then its light and the trigger that targets that light.
    EXPECT_EQ(out[4][3], "\"targetname\" \"lamp_2\"");
    EXPECT_EQ(out[5][3], "\"target\" \"lamp_2\"");
    EXPECT_EQ(out[7][3], "\"targetname\" \"lamp_3\"");
    EXPECT_EQ(out[8][3], "\"target\" \"lamp_3\"");
    EXPECT_NE(r.out.find("\"baked\":[{\"line\":" ), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"matrix\":[[1,0,0],[0,1,0],[0,0,1]],\"origin\":[512,0,0],\"scale\":[1,1,1],\"pieces\":4,"
                         "\"entities\":2,\"kept_faces\":0}]"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"entities\":9,"), std::string::npos) << r.out;
}

TEST_F(bake, prefabs_inside_prefabs_bake_as_the_prefab_baked_first)
{
    fs::create_directories(dir / "parts");
    write_file(dir / "parts" / "prefab.map", prefab("classic"));
    // The outer prefab names the inner one beside itself, turned.
    const std::string outer = base_map("classic", instance("\"origin\" \"0 0 128\"\n\"_external_map_angle\" \"90\"\n"));
    write_file(dir / "parts" / "outer.map", outer);
    const std::string outer_instance = "{\n\"classname\" \"misc_external_map\"\n\"_external_map\" \"parts/outer.map\"\n"
                                       "\"_external_map_angles\" \"0 0 90\"\n\"origin\" \"8 8 8\"\n}\n";
    write_file(path("base.map"), base_map("classic", outer_instance));
    const tool_result r = run_tool({"--bake", path("base.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The same as baking the outer prefab on its own, then the map with it.
    ASSERT_EQ(run_tool({"--bake", utf8(dir / "parts" / "outer.map"), utf8(dir / "parts" / "flat.map"), "0", "0", "0"})
                  .status,
              0);
    std::string flat = read_file(path("base.map"));
    flat.replace(flat.find("parts/outer.map"), 15, "parts/flat.map");
    write_file(path("flat_base.map"), flat);
    ASSERT_EQ(run_tool({"--bake", path("flat_base.map"), path("flat_out.map"), "0", "0", "0"}).status, 0);
    EXPECT_EQ(read_file(path("out.map")), read_file(path("flat_out.map")));
    EXPECT_EQ(entities_of(read_file(path("out.map"))).size(), 4u);
}

TEST_F(bake, bake_then_move_is_the_move_of_the_baked_map)
{
    write_file(path("prefab.map"), prefab("classic"));
    write_file(path("base.map"), base_map("classic", instance("\"origin\" \"32 0 0\"\n\"_external_map_angle\" \"90\"\n")));
    ASSERT_EQ(run_tool({"--bake", path("base.map"), path("baked.map"), "0", "0", "0"}).status, 0);
    const strings moves[] = {{"100", "-20", "4"}, {"--rotate=z:90", "--texture-lock", "8", "8", "0"},
                             {"--center", "0", "0", "0"}, {"--mirror=x", "--about=center", "0", "0", "0"}};
    for (const strings& move : moves) {
        strings both{"--bake"}, after;
        both.insert(both.end(), move.begin(), move.end() - 3);
        after.insert(after.end(), move.begin(), move.end() - 3);
        both.insert(both.end(), {path("base.map"), path("both.map")});
        after.insert(after.end(), {path("baked.map"), path("after.map")});
        both.insert(both.end(), move.end() - 3, move.end());
        after.insert(after.end(), move.end() - 3, move.end());
        const tool_result one = run_tool(both), two = run_tool(after);
        ASSERT_EQ(one.status, 0) << one.err;
        ASSERT_EQ(two.status, 0) << two.err;
        EXPECT_EQ(read_file(path("both.map")), read_file(path("after.map"))) << move[0];
        EXPECT_EQ(one.out, two.out) << move[0]; // the summary line
    }
}

TEST_F(bake, what_cannot_be_baked_exactly_is_refused_naming_the_line)
{
    write_file(path("prefab.map"), prefab("classic"));
    write_file(path("loop.map"), base_map("classic", "{\n\"classname\" \"misc_external_map\"\n"
                                                     "\"_external_map\" \"loop.map\"\n}\n"));
    write_file(path("axis.map"), prefab("axis"));
    struct refusal {
        std::string entity;
        std::string message;
    } cases[] = {
        {instance("\"_external_map_angles\" \"0 45 0\"\n"),
         "base.map:13: _external_map_angles \"0 45 0\" holds an angle that is not a multiple of 90 degrees"},
        {instance("\"_external_map_angle\" \"90.5\"\n"), "base.map:13: _external_map_angle \"90.5\" is not a multiple"},
        {instance("\"_external_map_scale\" \"1 x 1\"\n"), "base.map:13: _external_map_scale \"1 x 1\" is not one number"},
        {instance("\"_external_map_scale\" \"1 1\"\n"), "is not one number or three"},
        {instance("\"origin\" \"0.5 0 0\"\n"), "base.map:13: origin \"0.5 0 0\" is not three whole numbers"},
        {"{\n\"classname\" \"misc_external_map\"\n\"_external_map\" \"missing.map\"\n}\n",
         "base.map:13: cannot open prefab 'missing.map'"},
        {"{\n\"classname\" \"misc_external_map\"\n}\n", "base.map:13: the prefab entity names no map file"},
        {"{\n\"classname\" \"misc_external_map\"\n\"_external_map\" \"loop.map\"\n}\n",
         "is baked into itself"},
        {"{\n\"classname\" \"misc_external_map\"\n\"_external_map\" \"axis.map\"\n}\n",
         "cannot bake maps of different forms"},
    };
    for (const refusal& c : cases) {
        write_file(path("base.map"), base_map("classic", c.entity));
        write_file(path("out.map"), "kept\n");
        const tool_result r = run_tool({"--bake", path("base.map"), path("out.map"), "0", "0", "0"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(read_file(path("out.map")), "kept\n") << c.message;
    }
    // Standard input cannot be read twice.
    tool_options piped;
    piped.input = base_map("classic", instance(""));
    const tool_result r = run_tool({"--bake", "-", path("out.map"), "0", "0", "0"}, piped);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--bake reads the input twice"), std::string::npos) << r.err;
}

} // namespace

namespace {

TEST_F(bake, a_baked_map_merges_into_another_as_baked)
{
    write_file(path("prefab.map"), prefab("classic"));
    write_file(path("base.map"), base_map("classic", instance("\"origin\" \"32 0 0\"\n")));
    // The map merged into names a lamp of its own.
    write_file(path("other.map"), "{\n\"classname\" \"worldspawn\"\n\"wad\" \"other.wad\"\n" +
                                      brush("classic", 512, 512, 0, 64) +
                                      "}\n{\n\"classname\" \"light\"\n\"targetname\" \"lamp\"\n}\n");
    ASSERT_EQ(run_tool({"--bake", path("base.map"), path("baked.map"), "0", "0", "0"}).status, 0);
    const tool_result both = run_tool({"--bake", "--into=" + path("other.map"), path("base.map"), path("both.map"), "0", "0", "0"});
    const tool_result after = run_tool({"--into=" + path("other.map"), path("baked.map"), path("after.map"), "0", "0", "0"});
    ASSERT_EQ(both.status, 0) << both.err;
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(read_file(path("both.map")), read_file(path("after.map")));
    const std::string both_map = read_file(path("both.map"));
    EXPECT_NE(both_map.find("\"wad\" \"other.wad;base.wad;props.wad\""), std::string::npos);
    EXPECT_NE(both_map.find("\"targetname\" \"lamp_2\""), std::string::npos) << both_map;
    EXPECT_NE(both_map.find("\"target\" \"lamp_2\""), std::string::npos) << both_map;
}

} // namespace

namespace {

using vec3 = std::array<double, 3>;

double dot(const vec3& a, const vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A face line read as an editor reads it: its points, and the texture
// coordinates it gives a point, in the classic, axis and brush-primitive
// forms (axis-aligned faces, which are what the scaled prefab holds).
struct read_face {
    vec3 p[3];
    std::string form;
    vec3 u{}, v{};
    double numbers[6] = {}; // classic: offsets, rotation, scales; axis: offsets, scales; primitives: the matrix

    explicit read_face(const std::string& line, const std::string& face_form) : form(face_form)
    {
        std::istringstream in(line);
        std::string t;
        for (vec3& point : p) in >> t >> point[0] >> point[1] >> point[2] >> t;
        if (form == "primitives") {
            in >> t >> t >> numbers[0] >> numbers[1] >> numbers[2] >> t >> t >> numbers[3] >> numbers[4] >> numbers[5];
        } else if (form == "axis") {
            in >> t >> t >> u[0] >> u[1] >> u[2] >> numbers[0] >> t >> t >> v[0] >> v[1] >> v[2] >> numbers[1] >> t;
            in >> t >> numbers[2] >> numbers[3];
        } else {
            in >> t >> numbers[0] >> numbers[1] >> numbers[2] >> numbers[3] >> numbers[4];
        }
        EXPECT_FALSE(in.fail()) << line;
    }

    // The face's normal axis: the one its three points share.
    int normal_axis() const
    {
        for (int a = 0; a < 3; ++a)
            if (p[0][a] == p[1][a] && p[1][a] == p[2][a]) return a;
        return -1;
    }

    std::array<double, 2> texture_at(const vec3& q) const
    {
        const int n = normal_axis();
        if (form == "axis") return {dot(q, u) / numbers[2] + numbers[0], dot(q, v) / numbers[3] + numbers[1]};
        if (form == "primitives") {
            // The face's projection axes S = (-sin z, cos z, 0) and T = (-sin y cos z,
            // -sin y sin z, -cos y), from its normal's turn about z and tilt.
            const vec3 a{p[0][0] - p[1][0], p[0][1] - p[1][1], p[0][2] - p[1][2]};
            const vec3 b{p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
            vec3 normal{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const double length = std::sqrt(dot(normal, normal));
            for (double& c : normal) c /= length;
            const double horizontal = std::hypot(normal[0], normal[1]);
            const double cos_z = horizontal == 0 ? 1 : normal[0] / horizontal;
            const double sin_z = horizontal == 0 ? 0 : normal[1] / horizontal;
            const double cos_y = horizontal, sin_y = -normal[2];
            const vec3 s_axis{-sin_z, cos_z, 0}, t_axis{-sin_y * cos_z, -sin_y * sin_z, -cos_y};
            const double x = dot(q, s_axis), y = dot(q, t_axis);
            return {numbers[0] * x + numbers[1] * y + numbers[2], numbers[3] * x + numbers[4] * y + numbers[5]};
        }
        // Classic: axes x, -y (floors), y, -z (x walls), x, -z (y walls), turned by whole quarter turns here.
        const vec3 us[3] = {{0, 1, 0}, {1, 0, 0}, {1, 0, 0}};
        const vec3 vs[3] = {{0, 0, -1}, {0, 0, -1}, {0, -1, 0}};
        vec3 a = us[n], b = vs[n];
        for (int turns = static_cast<int>(numbers[2]) / 90 % 4; turns > 0; --turns) {
            const vec3 old_a = a;
            for (int i = 0; i < 3; ++i) {
                a[i] = -b[i];
                b[i] = old_a[i];
            }
        }
        return {dot(q, a) / numbers[3] + numbers[0], dot(q, b) / numbers[4] + numbers[1]};
    }
};

// The face lines of an entity's pieces, in order.
strings face_lines(const strings& entity)
{
    strings faces;
    for (const std::string& line : pieces_of(entity))
        if (line.starts_with("( ") && line.find(" ) ( ") != std::string::npos && line.find("( (") != 0 &&
            std::count(line.begin(), line.end(), '(') >= 3)
            faces.push_back(line);
    return faces;
}

TEST_F(bake, scales_keep_every_texture_coordinate_of_every_point)
{
    struct scale_case {
        std::string keys;
        vec3 size;  // the scale's sizes
        int mirror; // an axis mirrored, or -1
        int yaw;    // quarter turns about z
    } cases[] = {
        {"\"_external_map_scale\" \"2\"\n", {2, 2, 2}, -1, 0},
        {"\"_external_map_scale\" \"1 2 1\"\n", {1, 2, 1}, -1, 0},
        {"\"_external_map_scale\" \"0.5 1 4\"\n\"_external_map_angle\" \"90\"\n", {0.5, 1, 4}, -1, 1},
        {"\"_external_map_scale\" \"-1.25 1 1\"\n", {1.25, 1, 1}, 0, 0},
    };
    for (const std::string form : {"classic", "axis", "primitives"}) {
        // The prefab's world brushes only: a box and a smaller one above it.
        write_file(path("prefab.map"), "{\n\"classname\" \"worldspawn\"\n" + brush(form, 0, 0, 0, 32) +
                                           brush(form, 8, 8, 32, 16) + "}\n");
        for (const scale_case& c : cases) {
            const std::string where = form + ": " + c.keys;
            write_file(path("base.map"), base_map(form, instance(c.keys + "\"origin\" \"64 0 8\"\n")));
            const tool_result r = run_tool({"--bake", "--json", path("base.map"), path("out.map"), "0", "0", "0"});
            ASSERT_EQ(r.status, 0) << where << r.err;
            EXPECT_NE(r.out.find("\"kept_faces\":0}"), std::string::npos) << where << r.out;
            const strings before = face_lines(entities_of(read_file(path("prefab.map")))[0]);
            const strings after = face_lines(entities_of(read_file(path("out.map")))[1]);
            ASSERT_EQ(before.size(), 12u) << where;
            ASSERT_EQ(after.size(), before.size()) << where;
            for (std::size_t i = 0; i < before.size(); ++i) {
                const read_face old_face(before[i], form), new_face(after[i], form);
                for (const vec3& p : old_face.p) {
                    // Where the bake puts p: sized, mirrored, turned, moved.
                    vec3 q{p[0] * c.size[0], p[1] * c.size[1], p[2] * c.size[2]};
                    if (c.mirror >= 0) q[c.mirror] = -q[c.mirror];
                    for (int t = 0; t < c.yaw; ++t) q = {-q[1], q[0], q[2]};
                    q = {q[0] + 64, q[1], q[2] + 8};
                    const auto was = old_face.texture_at(p), is = new_face.texture_at(q);
                    EXPECT_NEAR(is[0], was[0], 1e-6) << where << before[i] << " -> " << after[i];
                    EXPECT_NEAR(is[1], was[1], 1e-6) << where << before[i] << " -> " << after[i];
                }
            }
        }
    }
}

TEST_F(bake, what_a_scale_cannot_keep_is_counted_or_refused)
{
    // A wedge: its slanted face cannot hold a classic texture under a scale
    // that differs between axes, nor can its face turned by other than
    // quarter turns (by far more than any number holds, here).
    const std::string wedge = "{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) t 0 0 1e300 1 1\n( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) t 0 0 0 1 1\n"
                              "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) t 0 0 0 1 1\n( 0 32 0 ) ( 1 32 0 ) ( 0 32 1 ) t 0 0 0 1 1\n"
                              "( 32 0 0 ) ( 0 0 32 ) ( 32 1 0 ) t 0 0 0 1 1\n}\n";
    write_file(path("prefab.map"), "{\n\"classname\" \"worldspawn\"\n" + wedge + "}\n");
    write_file(path("base.map"), base_map("classic", instance("\"_external_map_scale\" \"1 1 2\"\n")));
    tool_result r = run_tool({"--bake", "--json", path("base.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"scale\":[1,1,2],\"pieces\":1,\"entities\":0,\"kept_faces\":2}"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("2 faces kept their texture fields"), std::string::npos) << r.err;
    EXPECT_NE(read_file(path("out.map")).find("( 32 0 0 ) ( 0 0 64 ) ( 32 1 0 ) t 0 0 0 1 1"), std::string::npos);
    // A uniform scale keeps it too.
    write_file(path("base.map"), base_map("classic", instance("\"_external_map_scale\" \"3\"\n")));
    r = run_tool({"--bake", "--json", path("base.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(path("out.map")).find("( 96 0 0 ) ( 0 0 96 ) ( 96 3 0 ) t 0 0 0 3 3"), std::string::npos);
    // Plane brushes scale only alike on every axis: their normals must stay exact.
    write_file(path("prefab.map"), prefab("planes"));
    write_file(path("base.map"), base_map("planes", instance("\"_external_map_scale\" \"2 1 1\"\n")));
    write_file(path("out.map"), "kept\n");
    r = run_tool({"--bake", path("base.map"), path("out.map"), "0", "0", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("a scale that differs between axes cannot keep plane brushes exact"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(path("out.map")), "kept\n");
    write_file(path("base.map"), base_map("planes", instance("\"_external_map_scale\" \"2\"\n")));
    r = run_tool({"--bake", path("base.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(path("out.map")).find("( 1 0 0 -64 ) ( ( 0.03125 0 8 ) ( 0 0.03125 4 ) ) \"textures/stone\""),
              std::string::npos)
        << read_file(path("out.map"));
}

} // namespace

namespace {

TEST_F(bake, the_plan_draws_baked_pieces_in_their_own_colour)
{
    write_file(path("prefab.map"), prefab("classic"));
    write_file(path("base.map"), base_map("classic", instance("\"origin\" \"32 0 0\"\n")));
    ASSERT_EQ(run_tool({"--bake", "--dry-run", "--plan=" + path("baked.svg"), path("base.map"), path("o.map"), "0", "0", "0"})
                  .status,
              0);
    const std::string baked = read_file(path("baked.svg"));
    // The prefab's four pieces (three brushes and a patch) in one path of their own: four outlines in each view.
    const std::size_t at = baked.find("<path class=\"baked\" d=\"");
    ASSERT_NE(at, std::string::npos);
    const std::string d = baked.substr(at, baked.find('"', at + 23) - at);
    EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 4);
    EXPECT_NE(baked.find(">baked from prefab entities<"), std::string::npos);
    // Merged over a map whose brush holds every piece, they all overlap it:
    // drawn in red only, neither green nor blue.
    write_file(path("other.map"), "{\n\"classname\" \"worldspawn\"\n" + brush("classic", -512, -512, -512, 1024) + "}\n");
    ASSERT_EQ(run_tool({"--bake", "--dry-run", "--into=" + path("other.map"), "--plan=" + path("over.svg"), path("base.map"),
                        path("o.map"), "0", "0", "0"})
                  .status,
              0);
    const std::string over = read_file(path("over.svg"));
    EXPECT_EQ(over.find("class=\"baked\""), std::string::npos);
    const std::size_t after = over.find("<path class=\"after\" d=\"");
    ASSERT_NE(after, std::string::npos);
    const std::string plain = over.substr(after, over.find('"', after + 23) - after);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 'M'), 0) << plain; // every piece overlaps: red only
    // Without --bake the prefab entity is only a point, and nothing is green.
    ASSERT_EQ(run_tool({"--dry-run", "--plan=" + path("plain.svg"), path("base.map"), path("o.map"), "0", "0", "0"}).status, 0);
    EXPECT_EQ(read_file(path("plain.svg")).find("baked"), std::string::npos);
}

} // namespace
