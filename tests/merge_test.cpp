// Merging a moved map into another (--into), end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "tool_runner.h"

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

namespace {

// A box brush of each form, from (0, 0, 0) to (s, s, s).
std::string brush(const std::string& form, int s)
{
    // `m` lies one unit past `n`, to give the faces at the far corner their second and third
    // points.
    const std::string n = std::to_string(s), m = std::to_string(s + 1);
    // The first three faces pass through (0, 0, 0), the last three through (s, s, s). Parallel
    // faces list their points in opposite turning order, so they face opposite ways: z = 0 steps
    // along x and then y, z = s along y and then x.
    const strings faces[] = {{"0 0 0", "0 1 0", "0 0 1"}, {"0 0 0", "0 0 1", "1 0 0"}, {"0 0 0", "1 0 0", "0 1 0"},
                             {n + " " + n + " " + n, n + " " + m + " " + n, m + " " + n + " " + n},
                             {n + " " + n + " " + n, m + " " + n + " " + n, n + " " + n + " " + m},
                             {n + " " + n + " " + n, n + " " + n + " " + m, n + " " + m + " " + n}};
    std::string text = "{\n";
    if (form == "primitives") text += "brushDef\n{\n";
    // Planes are written as a normal and a distance instead of three points, so this form is
    // finished here and returns before the loop over `faces`.
    if (form == "planes") {
        text += "brushDef3\n{\n";
        for (const char* plane : {"-1 0 0 0", "0 -1 0 0", "0 0 -1 0"})
            text += std::string("( ") + plane + " ) ( ( 1 0 0 ) ( 0 1 0 ) ) T 0 0 0\n";
        // The distance is the negated size: for s = 64 the line starts ( 1 0 0 -64 ), which x = 64
        // satisfies, since 64 - 64 = 0.
        for (const char* normal : {"1 0 0", "0 1 0", "0 0 1"})
            text += std::string("( ") + normal + " -" + n + " ) ( ( 1 0 0 ) ( 0 1 0 ) ) T 0 0 0\n";
        return text + "}\n}\n";
    }
    // The forms left differ in what follows the three points. Any form name other than
    // "primitives" and "axis" gets the classic ending.
    for (const strings& f : faces) {
        text += "( " + f[0] + " ) ( " + f[1] + " ) ( " + f[2] + " ) ";
        if (form == "primitives") text += "( ( 1 0 0 ) ( 0 1 0 ) ) T 0 0 0\n";
        else if (form == "axis") text += "T [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1\n";
        else text += "T 0 0 0 1 1\n";
    }
    // The primitives form opened a brushDef block inside the brush, so it has two braces to close.
    return text + (form == "primitives" ? "}\n}\n" : "}\n");
}

// A small map: a world with keys and a brush, a group, a door named
// `door`, and a trigger that targets it.
std::string small_map(const std::string& form, const std::string& message, int size, int group)
{
    // The plane form needs a Version line at the top, and its entities are named by "name" instead
    // of "targetname".
    const bool planes = form == "planes";
    std::string map = planes ? "Version 2\n" : "";
    map += "// entity 0\n{\n\"classname\" \"worldspawn\"\n\"message\" \"" + message + "\"\n";
    // Both worlds then share the name "world", yet the merge is expected to report 1 renamed name,
    // the door's. A world's name is thus no clash.
    if (planes) map += "\"name\" \"world\"\n";
    map += "// brush 0\n" + brush(form, size) + "}\n";
    // The same number is the group's "_tb_id" and the door's "_tb_group" below, so a merge that
    // shifts one without the other breaks the link and shows up in the tests.
    map += "// entity 1\n{\n\"classname\" \"func_group\"\n\"_tb_id\" \"" + std::to_string(group) + "\"\n}\n";
    map += "// entity 2\n{\n\"classname\" \"func_door\"\n\"" + std::string(planes ? "name" : "targetname") +
           "\" \"door\"\n\"_tb_group\" \"" + std::to_string(group) + "\"\n}\n";
    map += "// entity 3\n{\n\"classname\" \"trigger_once\"\n\"target\" \"door\"\n}\n";
    return map;
}

// A map's top-level entities, each as its lines.
std::vector<strings> entities_of(const std::string& map)
{
    // Braces are recognised only when they are alone on their line. Lines outside an entity, such
    // as "// entity 1" or the Version line, are dropped, so comparing these lists says nothing
    // about them; "// brush" comments inside the world are kept.
    std::vector<strings> entities;
    std::istringstream lines(map);
    std::string line;
    int depth = 0;
    while (std::getline(lines, line)) {
        // Dropping the CR lets maps with CR LF and LF line ends compare equal, so line ends need a
        // check of their own.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // `depth++` runs just for a "{" line. At depth 0 it starts a new entity; deeper ones, of a
        // brush or a brushDef, stay within the current entity.
        if (line == "{" && depth++ == 0) entities.emplace_back();
        if (depth > 0) entities.back().push_back(line);
        // Lowered after the line is stored, so that an entity's own closing brace is its last
        // element. The tests rely on that when they cut it off with end() - 1.
        if (line == "}") --depth;
    }
    return entities;
}

// gtest builds a new fixture object for each test, so `dir` is made anew and tests can reuse names
// such as base.map.
class merge : public testing::Test {
protected:
    std::string path(const std::string& name) const { return utf8(dir / name); }
    scratch_dir dir;
};

TEST_F(merge, each_form_merges_with_names_ids_keys_and_comments_kept_apart)
{
    for (const std::string form : {"classic", "axis", "primitives", "planes"}) {
        write_file(path("base.map"), small_map(form, "Base", 64, 3));
        write_file(path("in.map"), small_map(form, "Room", 16, 1));
        // The offset applies to IN; BASE's text must come through unmoved.
        const tool_result r = run_tool({"--into=" + path("base.map"), path("in.map"), path("out.map"), "128", "0", "0"});
        ASSERT_EQ(r.status, 0) << form << r.err;
        const std::string out = read_file(path("out.map"));
        const auto entities = entities_of(out);
        ASSERT_EQ(entities.size(), 7u) << form << out; // BASE's 4, then IN's 3 besides its world
        // BASE's text comes first, as it was.
        const std::string base = read_file(path("base.map"));
        // The + 2 keeps the first of the two braces, since IN's brushes go in before the world's
        // closing one. In the classic and axis forms that first brace closes the brush; in the
        // other two it closes the brushDef block, so the compared text ends one brace earlier.
        const std::string base_world_end = base.substr(0, base.find("}\n}\n") + 2);
        EXPECT_EQ(out.substr(0, base_world_end.size()), base_world_end) << form;
        // IN's world brush joins BASE's world, moved, with the next brush number.
        EXPECT_NE(out.find("// brush 1\n{\n"), std::string::npos) << form;
        // BASE's world, then "// brush 1" and IN's brush, moved, then the world's end.
        ASSERT_EQ(run_tool({path("in.map"), path("plain.map"), "128", "0", "0"}).status, 0);
        // plain.map is IN moved alone by the same offset, so its lines serve as the expected text
        // and no moved coordinate has to be worked out here.
        const strings plain_world = entities_of(read_file(path("plain.map")))[0];
        const strings base_world = entities_of(base)[0];
        // Leaves out the closing brace of BASE's world; the one at the end of `plain_world` takes
        // its place below.
        strings expected(base_world.begin(), base_world.end() - 1);
        expected.push_back("// brush 1");
        // The + 1 steps over the "// brush 0" comment, which the renumbered "// brush 1" replaces.
        const auto brush_start = std::find(plain_world.begin(), plain_world.end(), "// brush 0") + 1;
        expected.insert(expected.end(), brush_start, plain_world.end());
        EXPECT_EQ(entities[0], expected) << form << out;
        // IN's door is renamed with everything that refers to it; its group
        // id goes above BASE's highest.
        const std::string name_key = form == "planes" ? "name" : "targetname";
        // BASE's highest id is 3, so IN's 1 becomes 3 + 1 = 4, both here and in the door's
        // "_tb_group". The entity comments go on from BASE's last number, 3: IN's 1, 2 and 3
        // become 4, 5 and 6.
        EXPECT_NE(out.find("// entity 4\n{\n\"classname\" \"func_group\"\n\"_tb_id\" \"4\"\n}\n"), std::string::npos) << form;
        EXPECT_NE(out.find("// entity 5\n{\n\"classname\" \"func_door\"\n\"" + name_key + "\" \"door_2\"\n\"_tb_group\" \"4\""),
                  std::string::npos) << form << out;
        EXPECT_NE(out.find("// entity 6\n{\n\"classname\" \"trigger_once\"\n\"target\" \"door_2\"\n}\n"), std::string::npos)
                << form;
        // A rename or a differing world key is a warning: the status stays 0 and BASE's "message"
        // is the one kept, as `expected` showed.
        EXPECT_NE(r.err.find("1 name the base map uses too was renamed: door to door_2"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the world key 'message' differs"), std::string::npos) << r.err;
    }
}

TEST_F(merge, maps_of_different_forms_are_refused)
{
    write_file(path("base.map"), small_map("classic", "Base", 64, 3));
    write_file(path("in.map"), small_map("axis", "Room", 16, 1));
    const tool_result r = run_tool({"--into=" + path("base.map"), path("in.map"), path("out.map"), "0", "0", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is axis form (line 7)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("is classic (line 7)"), std::string::npos) << r.err;
    // A refused merge must leave no output file behind.
    EXPECT_FALSE(fs::exists(path("out.map")));
}

TEST_F(merge, texture_collections_are_united_and_missing_world_keys_added)
{
    write_file(path("base.map"), "{\n\"classname\" \"worldspawn\"\n\"wad\" \"a.wad;common.wad\"\n}\n");
    write_file(path("in.map"), "{\n\"classname\" \"worldspawn\"\n\"wad\" \"common.wad;b.wad\"\n\"sky\" \"night\"\n}\n");
    ASSERT_EQ(run_tool({"--into=" + path("base.map"), path("in.map"), path("out.map"), "0", "0", "0"}).status, 0);
    // BASE's files come first in their order, then those it lacked, so common.wad appears once. A
    // key that BASE's world lacks goes after its own keys.
    EXPECT_EQ(read_file(path("out.map")),
              "{\n\"classname\" \"worldspawn\"\n\"wad\" \"a.wad;common.wad;b.wad\"\n\"sky\" \"night\"\n}\n");
}

TEST_F(merge, lines_take_the_base_maps_line_ends_and_in_place_replaces_the_base)
{
    std::string base = small_map("classic", "Base", 64, 3), crlf;
    // Turns each LF into CR LF for BASE, while IN is written with plain LF, so the merge has to
    // convert IN's lines.
    for (char c : base) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    write_file(path("base.map"), crlf);
    write_file(path("in.map"), small_map("classic", "Room", 16, 1));
    const tool_result r =
            run_tool({"--into=" + path("base.map"), path("in.map"), path("base.map"), "0", "0", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = read_file(path("base.map"));
    // Compares the text up to the end of the first brush. The output path is BASE's own, so this
    // also shows that BASE was read properly although the result replaces it.
    EXPECT_EQ(out.substr(0, crlf.find("}\r\n}\r\n")), crlf.substr(0, crlf.find("}\r\n}\r\n")));
    std::size_t lf = 0, crlf_count = 0;
    // The conditional picks which counter to raise, by whether a CR stands before the LF. The i >
    // 0 test keeps out[i - 1] from reading before the start.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] == '\n') (i > 0 && out[i - 1] == '\r' ? crlf_count : lf) += 1;
    EXPECT_EQ(lf, 0u);
    // BASE alone has 30 lines, so more than 40 proves that IN's lines are in the file too.
    EXPECT_GT(crlf_count, 40u);
    // No temporary file may remain next to the replaced map.
    EXPECT_EQ(dir.entries(), (strings{"base.map", "in.map"}));
}

TEST_F(merge, into_an_empty_world_is_the_plain_move_but_for_the_worlds_keys)
{
    const std::string in = small_map("classic", "Room", 16, 1);
    write_file(path("in.map"), in);
    // This world has no names, ids or brushes, so nothing in IN has to be renamed, shifted or
    // renumbered.
    write_file(path("base.map"), "{\n\"classname\" \"worldspawn\"\n}\n");
    ASSERT_EQ(run_tool({"--into=" + path("base.map"), path("in.map"), path("merged.map"), "8", "-8", "16"}).status, 0);
    ASSERT_EQ(run_tool({path("in.map"), path("plain.map"), "8", "-8", "16"}).status, 0);
    auto merged = entities_of(read_file(path("merged.map")));
    auto plain = entities_of(read_file(path("plain.map")));
    ASSERT_EQ(merged.size(), plain.size());
    // The world: the base's keys, then IN's it lacked; the brushes as moved.
    const strings world_keys{"{", "\"classname\" \"worldspawn\"", "\"message\" \"Room\""};
    EXPECT_EQ(strings(merged[0].begin(), merged[0].begin() + 3), world_keys);
    // Both worlds start with three lines, the brace, "classname" and "message", so from index 3 on
    // they hold the brushes, including the "// brush 0" comment.
    EXPECT_EQ(strings(merged[0].begin() + 3, merged[0].end()), strings(plain[0].begin() + 3, plain[0].end()));
    for (std::size_t i = 1; i < plain.size(); ++i) EXPECT_EQ(merged[i], plain[i]);
}

TEST_F(merge, entities_are_the_bases_then_ins_moved_and_renamed)
{
    const std::string base = small_map("classic", "Base", 64, 3), in = small_map("classic", "Room", 16, 1);
    write_file(path("base.map"), base);
    write_file(path("in.map"), in);
    ASSERT_EQ(run_tool({"--into=" + path("base.map"), path("in.map"), path("merged.map"), "8", "-8", "16"}).status, 0);
    ASSERT_EQ(run_tool({path("in.map"), path("plain.map"), "8", "-8", "16"}).status, 0);
    const auto merged = entities_of(read_file(path("merged.map")));
    const auto base_entities = entities_of(base);
    // Taken from IN moved alone, so the coordinates are already right and just names and ids are
    // left to adjust.
    auto in_entities = entities_of(read_file(path("plain.map")));
    // IN's, renamed as the report says, ids shifted by BASE's highest.
    const std::map<std::string, std::string> renamed{{"\"targetname\" \"door\"", "\"targetname\" \"door_2\""},
                                                     {"\"target\" \"door\"", "\"target\" \"door_2\""},
                                                     {"\"_tb_id\" \"1\"", "\"_tb_id\" \"4\""},
                                                     {"\"_tb_group\" \"1\"", "\"_tb_group\" \"4\""}};
    // Whole lines are swapped, so a line matches only if key, value and spacing are exactly those
    // in `renamed`.
    for (strings& entity : in_entities)
        for (std::string& line : entity)
            if (renamed.count(line)) line = renamed.at(line);
    // IN's world is folded into BASE's, hence one entity less: 4 + 4 - 1 = 7.
    ASSERT_EQ(merged.size(), base_entities.size() + in_entities.size() - 1);
    for (std::size_t i = 1; i < base_entities.size(); ++i) EXPECT_EQ(merged[i], base_entities[i]);
    // Skipping IN's world shifts the index by one: its entity 1 is at 4 + 1 - 1 = 4, right after
    // BASE's last. The joined world at index 0 is not compared here.
    for (std::size_t i = 1; i < in_entities.size(); ++i) EXPECT_EQ(merged[base_entities.size() + i - 1], in_entities[i]);
}

TEST_F(merge, what_cannot_be_read_twice_is_refused)
{
    write_file(path("base.map"), small_map("classic", "Base", 64, 3));
    tool_options piped;
    // "-" stands for standard input, which a pipe cannot rewind for the second pass. The refusal
    // has status 2, unlike the 1 for maps of different forms.
    piped.input = small_map("classic", "Room", 16, 1);
    const tool_result r = run_tool({"--into=" + path("base.map"), "-", path("out.map"), "0", "0", "0"}, piped);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--into reads the map to merge twice"), std::string::npos) << r.err;
}

} // namespace

// Every key that names an entity follows a rename, in the forms that use it.
TEST_F(merge, every_key_that_names_an_entity_follows_a_rename)
{
    struct row {
        const char* key;
        bool version; // a plane-brush (Version) map, where "name" names entities
    } rows[] = {{"target", false},      {"target0", false},     {"target7", false},    {"killtarget", false},
                {"pathtarget", false},  {"deathtarget", false}, {"combattarget", false}, {"bind", false},
                {"team", false},        {"target", true},       {"target1", true},     {"bind", true},
                {"model", true}};
    for (const row& r : rows) {
        const std::string header = r.version ? "Version 2\n" : "";
        const std::string names = r.version ? "name" : "targetname";
        const std::string base = header + "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"func_door\"\n\"" +
                                 names + "\" \"door\"\n}\n";
        // IN's door, and an entity whose key names it ("model" names the
        // entity's own brushes, so it stands in the door itself).
        const std::string user = std::string("\"") + r.key + "\" \"door\"\n";
        // For "model" the line goes into the door and the trigger gets no key; for the other keys
        // it is the other way round.
        const std::string in = header + "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"func_door\"\n\"" +
                               names + "\" \"door\"\n" + (std::string(r.key) == "model" ? user : "") + "}\n{\n" +
                               "\"classname\" \"trigger\"\n" + (std::string(r.key) == "model" ? "" : user) + "}\n";
        write_file(path("base.map"), base);
        write_file(path("in.map"), in);
        const tool_result t = run_tool({"--into=" + path("base.map"), path("in.map"), path("out.map"), "0", "0", "0"});
        ASSERT_EQ(t.status, 0) << r.key << t.err;
        const std::string out = read_file(path("out.map"));
        EXPECT_NE(out.find(std::string("\"") + r.key + "\" \"door_2\"\n"), std::string::npos) << r.key << "\n" << out;
        // The old value must be gone as well. Searching with the key in front keeps BASE's own
        // door, whose name rightly stays "door", from matching.
        EXPECT_EQ(out.find(std::string("\"") + r.key + "\" \"door\"\n"), std::string::npos) << r.key << "\n" << out;
    }
}

TEST_F(merge, a_model_that_is_a_file_stays)
{
    const std::string base = "Version 2\n{\n\"classname\" \"worldspawn\"\n}\n{\n\"name\" \"door\"\n}\n";
    // The value contains "door" but is not equal to it, so the rename of the entity must pass it
    // by.
    const std::string in = "Version 2\n{\n\"classname\" \"worldspawn\"\n}\n{\n\"name\" \"door\"\n"
                           "\"model\" \"models/door.lwo\"\n}\n";
    write_file(path("base.map"), base);
    write_file(path("in.map"), in);
    ASSERT_EQ(run_tool({"--into=" + path("base.map"), path("in.map"), path("out.map"), "0", "0", "0"}).status, 0);
    EXPECT_NE(read_file(path("out.map")).find("\"name\" \"door_2\"\n\"model\" \"models/door.lwo\"\n"),
              std::string::npos);
}

TEST_F(merge, world_keys_added_or_joined_are_named_with_their_values_and_files)
{
    write_file(path("base.map"), "{\n\"classname\" \"worldspawn\"\n\"sky\" \"day\"\n\"wad\" \"a.wad;b.wad\"\n}\n");
    write_file(path("in.map"), "{\n\"classname\" \"worldspawn\"\n\"worldtype\" \"2\"\n\"_ambient\" \"10\"\n"
                               "\"wad\" \"b.wad;c.wad\"\n}\n");
    const tool_result r = run_tool({"--into=" + path("base.map"), path("in.map"), path("out.map"), "0", "0", "0"});
    ASSERT_EQ(r.status, 0);
    // Added keys share one warning, in IN's order. "sky" is missing from it because BASE alone has
    // it, and "wad" because both maps have it and its values are joined instead.
    EXPECT_NE(r.err.find("warning: the world keys 'worldtype' '2', '_ambient' '10' of '" + path("in.map") +
                         "' were added to the world of the base map '" + path("base.map") + "'\n"),
              std::string::npos)
            << r.err;
    EXPECT_NE(r.err.find("warning: the texture collections of both maps were joined in the world key 'wad' "
                         "'a.wad;b.wad;c.wad'\n"),
              std::string::npos)
            << r.err;
    EXPECT_NE(read_file(path("out.map")).find("\"wad\" \"a.wad;b.wad;c.wad\"\n"), std::string::npos);
    // A base map that cannot be opened is named as the base map.
    const tool_result missing =
            run_tool({"--into=" + path("missing.map"), path("in.map"), path("out.map"), "0", "0", "0"});
    // in.map exists, so the failure can come only from the base map, and the message has to say
    // so.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot open base map '" + path("missing.map") + "'"), std::string::npos) << missing.err;
}

TEST_F(merge, a_base_that_is_no_map_text_is_warned_about)
{
    // The length 2 is needed: without it the string would end at the leading NUL byte and BASE
    // would be ordinary map text.
    write_file(path("base.map"), "{\n\"classname\" \"worldspawn\"\n}\n" + std::string("\0\x01", 2));
    write_file(path("in.map"), "{\n\"classname\" \"worldspawn\"\n}\n");
    const tool_result r = run_tool({"--into=" + path("base.map"), path("in.map"), path("out.map"), "0", "0", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("'" + path("base.map") + "' does not look like map text"), std::string::npos) << r.err;
    // The warning must name the map it is about, so IN, which is plain text, must not appear in
    // one.
    EXPECT_EQ(r.err.find("'" + path("in.map") + "' does not look"), std::string::npos) << r.err;
}
