// Quarter turns and mirrors in the rewriter: exact on the text of the
// numbers, and every form stays the same solid, facing out.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <regex>

#include "map/map_geometry.h"
#include "map/turn_matrix.h"
#include "rewrite_helpers.h"

namespace {

turn_matrix turned(std::initializer_list<std::pair<char, int>> steps)
{
    turn_matrix m;
    for (const auto& [what, value] : steps) {
        if (what == 'm') m.mirror(value);
        else m.rotate(what - 'x', value);
    }
    return m;
}

TEST(turn_matrix, quarter_turns_go_counterclockwise_and_compose_in_order)
{
    const micro_point x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    EXPECT_EQ(turned({{'z', 1}}).apply(x), y);
    EXPECT_EQ(turned({{'x', 1}}).apply(y), z);
    EXPECT_EQ(turned({{'y', 1}}).apply(z), x);
    EXPECT_EQ(turned({{'z', 3}}).apply(y), x);
    // z then x: +x goes to +y, then to +z.
    EXPECT_EQ(turned({{'z', 1}, {'x', 1}}).apply(x), z);
    EXPECT_TRUE(turned({{'z', 1}, {'z', 1}, {'z', 2}}).identity());
    EXPECT_TRUE(turned({{'m', 0}, {'m', 0}}).identity());
    for (const turn_matrix& m : {turned({{'z', 1}, {'x', 1}}), turned({{'y', 3}, {'m', 2}})}) {
        EXPECT_EQ(m.inverse().apply(m.apply(micro_point{1, 2, 3})), (micro_point{1, 2, 3})) << matrix_json(m);
    }
    struct row {
        turn_matrix m;
        bool mirrors;
    } rows[] = {{turned({{'z', 1}}), false}, {turned({{'m', 1}}), true}, {turned({{'x', 1}, {'m', 2}}), true},
                {turned({{'m', 0}, {'m', 1}}), false}, {turned({{'y', 2}, {'m', 0}, {'z', 1}}), true}};
    for (const row& r : rows) EXPECT_EQ(r.m.mirrors(), r.mirrors) << matrix_json(r.m);
}

// A box from (0, 0, 0) to (64, 32, 16), in each face form.
std::string box(const std::string& form)
{
    if (form == "planes")
        return "Version 2\n{\n{\nbrushDef3\n{\n"
               "( -1 0 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n( 0 -1 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n"
               "( 0 0 -1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n( 1 0 0 -64 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n"
               "( 0 1 0 -32 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n( 0 0 1 -16.5 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n"
               "}\n}\n}\n";
    const char* faces[] = {"( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 )",        "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 )",
                           "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 )",        "( 64 32 16.5 ) ( 64 33 16.5 ) ( 65 32 16.5 )",
                           "( 64 32 16.5 ) ( 65 32 16.5 ) ( 64 32 17.5 )", "( 64 32 16.5 ) ( 64 32 17.5 ) ( 64 33 16.5 )"};
    std::string text = "{\n{\n";
    if (form == "primitives") text += "brushDef\n{\n";
    for (const char* f : faces) {
        text += f;
        if (form == "primitives") text += " ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n";
        else if (form == "axis") text += " a [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n";
        else text += " a 0 0 0 1 1\n";
    }
    return text + (form == "primitives" ? "}\n}\n}\n" : "}\n}\n");
}

const std::string patch_map = "{\n{\npatchDef2\n{\nrock\n( 3 2 0 0 0 )\n(\n"
                              "( ( 0 0 0 0 0 ) ( 0 32 0 0 1 ) )\n"
                              "( ( 32 0 8 0.5 0 ) ( 32 32 8 0.5 1 ) )\n"
                              "( ( 64 0 0 1 0 ) ( 64 32 0.25 1 1 ) )\n"
                              ")\n}\n}\n}\n";

geometry_bounds geometry_of(const std::string& map, std::int64_t* empty = nullptr)
{
    map_geometry g;
    g.note_lines(map);
    g.finish();
    if (empty) *empty = g.empty_brushes();
    return g.bounds();
}

const turn_matrix transforms[] = {turned({{'x', 1}}), turned({{'y', 1}}), turned({{'z', 1}}), turned({{'z', 2}}),
                                  turned({{'y', 3}}), turned({{'m', 0}}), turned({{'m', 1}}), turned({{'m', 2}}),
                                  turned({{'z', 1}, {'m', 0}}), turned({{'x', 1}, {'y', 1}, {'m', 2}})};

TEST(turn, every_form_stays_the_same_solid_where_the_turn_takes_it)
{
    const int_triple offsets{8, -8, 16};
    for (const std::string form : {"classic", "axis", "primitives", "planes", "patch"}) {
        const std::string map = form == "patch" ? patch_map : box(form);
        const geometry_bounds before = geometry_of(map);
        ASSERT_FALSE(before.empty()) << form;
        for (const turn_matrix& m : transforms) {
            rewrite_settings settings{{offsets}};
            settings.move.turn = m;
            const map_result r = rewrite_map(map, settings);
            std::int64_t empty = 0;
            // Corners computed from the turned planes: the box turned, and
            // every brush still encloses a volume (its faces face out).
            EXPECT_EQ(geometry_of(r.output, &empty), m.apply(before).moved(offsets)) << form << matrix_json(m) << r.output;
            EXPECT_EQ(empty, 0) << form << matrix_json(m) << r.output;
            EXPECT_EQ(warning_message(r.warnings), "") << form;
            // No exponent and no negative zero.
            EXPECT_FALSE(std::regex_search(r.output, std::regex("[0-9][eE][-+]?[0-9]|(^|[ (])-0([ )]|$)")))
                    << form << matrix_json(m) << r.output;
        }
    }
}

TEST(turn, four_quarter_turns_and_two_mirrors_give_the_map_back)
{
    for (const std::string form : {"classic", "axis", "primitives", "planes", "patch"}) {
        const std::string map = form == "patch" ? patch_map : box(form);
        const std::string still = rewrite_map(map, rewrite_settings{{{0, 0, 0}}}).output;
        for (const turn_matrix& step : {turned({{'x', 1}}), turned({{'y', 1}}), turned({{'z', 1}}), turned({{'m', 0}})}) {
            std::string text = map;
            const int times = step.mirrors() ? 2 : 4;
            for (int i = 0; i < times; ++i) {
                rewrite_settings settings{{{0, 0, 0}}};
                settings.move.turn = step;
                text = rewrite_map(text, settings).output;
            }
            EXPECT_EQ(text, still) << form << matrix_json(step);
        }
    }
}

// The normals of a patch's surface at its control points: the cross
// product of the directions along a row and across rows.
std::array<double, 3> patch_normal(const std::string& map)
{
    std::vector<std::array<double, 3>> points;
    std::vector<std::size_t> row_sizes;
    const std::regex point(R"(\( (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) -?[0-9.]+ -?[0-9.]+ \))");
    std::size_t line_start = 0;
    while (line_start < map.size()) {
        const std::size_t nl = map.find('\n', line_start);
        const std::string line = map.substr(line_start, nl - line_start);
        line_start = nl + 1;
        if (!line.starts_with("( (")) continue; // rows only, not the dimensions
        std::size_t found = 0;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), point); it != std::sregex_iterator(); ++it, ++found)
            points.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
        if (found > 0) row_sizes.push_back(found);
    }
    const std::size_t columns = row_sizes.at(0);
    const auto& p = points;
    const std::array<double, 3> along{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const std::array<double, 3> across{p[columns][0] - p[0][0], p[columns][1] - p[0][1], p[columns][2] - p[0][2]};
    return {along[1] * across[2] - along[2] * across[1], along[2] * across[0] - along[0] * across[2],
            along[0] * across[1] - along[1] * across[0]};
}

TEST(turn, a_patch_faces_where_the_turn_takes_its_face)
{
    const std::array<double, 3> n = patch_normal(patch_map);
    for (const turn_matrix& m : transforms) {
        rewrite_settings settings{{{0, 0, 0}}};
        settings.move.turn = m;
        const std::string out = rewrite_map(patch_map, settings).output;
        const std::array<double, 3> after = patch_normal(out);
        double agreement = 0;
        for (std::size_t i = 0; i < 3; ++i) agreement += after[i] * m.sign[i] * n[static_cast<std::size_t>(m.from[i])];
        EXPECT_GT(agreement, 0) << matrix_json(m) << out;
        // Texture coordinates stay with their points.
        EXPECT_NE(out.find(" 0.5 0 )"), std::string::npos) << out;
    }
}

TEST(turn, numbers_keep_their_digits_and_group_transforms_compose)
{
    rewrite_settings settings{{{8, -8, 16}}};
    settings.move.turn = turned({{'z', 1}});
    const map_result r = rewrite_map("{\n\"_tb_transformation\" \"0 -1 0 128.5 1 0 0 -64 0 0 1 0 0 0 0 1\"\n"
                                     "\"origin\" \"2816.000 -0.03125 4.76837e-007\"\n}\n",
                                     settings);
    EXPECT_EQ(r.output, "{\n\"_tb_transformation\" \"-1 0 0 72 0 -1 0 120.5 0 0 1 16 0 0 0 1\"\n"
                        "\"origin\" \" 8.03125 2808.000 16.000000476837 \"\n}\n");
    // A transform whose last row is not 0 0 0 1 cannot be composed: kept.
    const map_result kept = rewrite_map("{\n\"_tb_transformation\" \"1 0 0 0 0 1 0 0 0 0 1 0 0 0 1 1\"\n}\n", settings);
    EXPECT_NE(kept.output.find("\"1 0 0 0 0 1 0 0 0 0 1 0 0 0 1 1\""), std::string::npos);
    EXPECT_EQ(kept.warnings.transforms.count, 1);
}

TEST(turn, plane_brushes_of_an_entity_with_an_origin_turn_about_it)
{
    rewrite_settings settings{{{8, 0, 0}}};
    settings.move.turn = turned({{'z', 1}});
    const map_result r = rewrite_map("Version 2\n{\n\"origin\" \"100 0 0\"\n{\nbrushDef3\n{\n"
                                     "( 1 0 0 -8.50 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n}\n}\n}\n",
                                     settings);
    EXPECT_EQ(r.output, "Version 2\n{\n\"origin\" \" 8 100 0 \"\n{\nbrushDef3\n{\n"
                        "( 0 1 0 -8.50 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n}\n}\n}\n");
}

TEST(turn, what_a_turn_cannot_carry_is_said)
{
    rewrite_settings settings{{{0, 0, 0}}};
    settings.move.turn = turned({{'m', 0}});
    settings.texture_lock = true;
    // A vector that is no numbers cannot turn, nor a matrix of eight numbers.
    const map_result r = rewrite_map("{\n\"classname\" \"light\"\n\"light_target\" \"far\"\n"
                                     "\"rotation\" \"1 0 0 0 1 0 0 0\"\n}\n" + box("classic"),
                                     settings);
    EXPECT_EQ(r.warnings.kept_directions.count, 1);
    EXPECT_EQ(r.warnings.kept_directions.first_line, 4);
    // Without the entity known, what light_target means is not known either.
    EXPECT_EQ(r.warnings.unread_directions.count, 1);
    EXPECT_EQ(r.warnings.unread_directions.first_line, 3);
    EXPECT_EQ(r.warnings.faces.count, 0);
    // A classic face whose normal ties in all three components needs a
    // shear when a turn changes its base axes: no classic fields say it.
    settings.move.turn = turned({{'x', 1}});
    const map_result tie = rewrite_map("{\n{\n( 0 0 0 ) ( 1 -1 0 ) ( 1 0 -1 ) a 0 0 0 1 1\n}\n}\n", settings);
    EXPECT_EQ(tie.warnings.faces.count, 1) << tie.output;
    // Without a turn, the same keys say nothing.
    EXPECT_EQ(rewrite_map("{\n\"angle\" \"90\"\n}\n", rewrite_settings{{{1, 2, 3}}}).warnings.kept_directions.count, 0);
}

} // namespace

namespace {

// What the test entities are.
entity_facts plain_entity() { return {}; }
entity_facts cone_light() { return {"light", true, true, false, false}; }
entity_facts light_with_axes() { return {"light", true, false, true, false}; }
entity_facts parallel_light() { return {"light", true, false, true, true}; }
entity_facts mover(const char* classname) { return {classname, false, false, false, false}; }

// The value a key line gets in an entity under a turn.
std::string turned_key(const std::string& key_line, const turn_matrix& m, const entity_facts& entity = {})
{
    const std::vector<entity_facts> entities{entity};
    rewrite_settings settings{{{0, 0, 0}}};
    settings.move.turn = m;
    settings.entities = &entities;
    const map_result r = rewrite_map("{\n" + key_line + "\n}\n", settings);
    const std::size_t start = 2, end = r.output.find('\n', start);
    return r.output.substr(start, end - start) + (r.warnings.kept_directions.count ? " (kept)" : "") +
           (r.warnings.upright_yaws.count ? " (kept upright)" : "");
}

TEST(direction_keys, turn_with_the_map)
{
    const turn_matrix z90 = turned({{'z', 1}}), x90 = turned({{'x', 1}}), y90 = turned({{'y', 1}}),
                      mx = turned({{'m', 0}}), my = turned({{'m', 1}}), mz = turned({{'m', 2}});
    const entity_facts no = plain_entity(), cone = cone_light();
    struct row {
        const char* line;
        turn_matrix m;
        entity_facts entity;
        const char* expected;
    } rows[] = {
        {"\"angle\" \"90\"", z90, no, "\"angle\" \"180\""},
        {"\"angle\" \"270\"", z90, no, "\"angle\" \"0\""},
        {"\"angle\" \"22.5\"", z90, no, "\"angle\" \"112.5\""},
        {"\"angle\" \"30\"", mx, no, "\"angle\" \"150\""},           // mirror x: 180 - a
        {"\"angle\" \"30\"", my, no, "\"angle\" \"330\""},           // mirror y: -a
        {"\"angle\" \"30\"", mz, no, "\"angle\" \"30\""},
        {"\"angle\" \"-1\"", mz, no, "\"angle\" \"-2\""},            // up becomes down
        {"\"angle\" \"-1\"", z90, no, "\"angle\" \"-1\""},
        {"\"angle\" \"90\"", x90, mover("func_door"), "\"angle\" \"-1\""}, // north turns up
        // Only movers read -1 as up: a player start would read a yaw of -1 degree.
        {"\"angle\" \"90\"", x90, mover("info_player_start"), "\"angle\" \"90\" (kept upright)"},
        {"\"angle\" \"-2\"", x90, no, "\"angle\" \"90\""},           // down turns north
        {"\"angle\" \"0\"", x90, no, "\"angle\" \"0\""},             // along the axis: stays
        {"\"angle\" \"45\"", x90, no, "\"angle\" \"45\" (kept)"},    // a pitch: angle cannot say it
        {"\"angle\" \"45\"", z90, cone, "\"angle\" \"45\""},            // a light's cone width
        {"\"movedir\" \"90\"", y90, no, "\"movedir\" \"90\""},
        {"\"angles\" \"0 90 0\"", z90, no, "\"angles\" \"0 180 0\""},
        {"\"angles\" \"0 90 0\"", x90, no, "\"angles\" \"-90 90 0\""}, // looking up
        {"\"angles\" \"30 0 0\"", my, no, "\"angles\" \"30 0 0\""},
        {"\"mangle\" \"90 -45 0\"", z90, cone, "\"mangle\" \"180 -45 0\""}, // a light: yaw pitch roll
        {"\"mangle\" \"90 -45 0\"", x90, cone, "\"mangle\" \"90 45 0\""},
        // Straight down: the turn goes into the yaw, the direction stays.
        {"\"_sunlight_mangle\" \"0 -90 0\"", z90, no, "\"_sunlight_mangle\" \"90 -90 0\""},
        // Not a light: pitch yaw roll. Mirrored in z, it looks down and stands
        // upside down, as the mirror takes its up.
        {"\"mangle\" \"-45 90 0\"", mz, no, "\"mangle\" \"45 90 180\""},
        // Rows of a Doom 3 axis matrix turn; a mirror makes no rotation.
        {"\"rotation\" \"1 0 0 0 1 0 0 0 1\"", z90, no, "\"rotation\" \"0 1 0 -1 0 0 0 0 1\""},
        // Under a mirror forward and up are mirrored, and left turns the
        // other way: the model faces the mirrored way, still a rotation.
        {"\"rotation\" \"1 0 0 0 1 0 0 0 1\"", mx, no, "\"rotation\" \"-1 0 0 0 -1 0 0 0 1\""},
        {"\"rotation\" \"0.6 0.8 0 -0.8 0.6 0 0 0 1\"", my, no, "\"rotation\" \"0.6 -0.8 0 0.8 0.6 0 0 0 1\""},
        // Light vectors: turned where the light has no axis of its own.
        {"\"light_target\" \"0 0 -256\"", x90, no, "\"light_target\" \"0 256 0\""},
        {"\"light_target\" \"0 0 -256\"", x90, light_with_axes(), "\"light_target\" \"0 0 -256\""},
        {"\"light_radius\" \"64 32 16\"", z90, no, "\"light_radius\" \"32 64 16\""},
        {"\"light_center\" \"1 0 0\"", z90, parallel_light(), "\"light_center\" \"0 1 0\""},
        // The axis a mover spins about: x goes to y under a z turn.
        {"\"spawnflags\" \"4\"", z90, mover("func_rotating"), "\"spawnflags\" \"8\""},
        {"\"spawnflags\" \"65\"", y90, mover("func_door_rotating"), "\"spawnflags\" \"1\""}, // x goes to z
        {"\"spawnflags\" \"1\"", y90, mover("func_bobbing"), "\"spawnflags\" \"0\""},
        {"\"spawnflags\" \"12\"", z90, mover("func_rotating"), "\"spawnflags\" \"12\" (kept)"},
        {"\"spawnflags\" \"4\"", z90, mover("func_door"), "\"spawnflags\" \"4\""},
        {"\"angle\" \"north\"", z90, no, "\"angle\" \"north\" (kept)"},
        // Exact: the input's own digits plus quarter turns, never rounded;
        // what the turn leaves as it was keeps its text.
        {"\"angle\" \"2.50448e-006\"", z90, no, "\"angle\" \"90.00000250448\""},
        {"\"angle\" \"2.50448e-006\"", my, no, "\"angle\" \"359.99999749552\""},
        {"\"angle\" \"+90.0\"", mz, no, "\"angle\" \"+90.0\""},
        {"\"angles\" \"0.0078125 -90 0.50\"", z90, no, "\"angles\" \"0.0078125 0 0.50\""},
        {"\"angles\" \"0.0078125 -90 0.50\"", x90, no, "\"angles\" \"89.9921875 90 -179.50\""},
        {"\"mangle\" \"22.5 -45.25 0\"", turned({{'y', 2}}), cone, "\"mangle\" \"157.5 45.25 180\""},
    };
    for (const row& r : rows) EXPECT_EQ(turned_key(r.line, r.m, r.entity), r.expected) << r.line << matrix_json(r.m);
}

// A spinning or bobbing mover without "spawnflags" goes about z: when the
// turn takes z elsewhere, the flag is added after its classname line, with
// that line's indentation and line end.
TEST(direction_keys, a_mover_without_axis_flags_gets_them_when_its_axis_turns)
{
    const turn_matrix x90 = turned({{'x', 1}}), y90 = turned({{'y', 1}}), z90 = turned({{'z', 1}});
    entity_facts flagged = mover("func_rotating");
    flagged.spawnflags = true;
    struct row {
        const char* map;
        turn_matrix m;
        entity_facts entity;
        const char* expected;
    } rows[] = {
        {"{\n  \"classname\" \"func_rotating\"\n}\n", x90, mover("func_rotating"),
         "{\n  \"classname\" \"func_rotating\"\n  \"spawnflags\" \"8\"\n}\n"},
        {"{\r\n\"classname\" \"func_bobbing\"\r\n}\r\n", y90, mover("func_bobbing"),
         "{\r\n\"classname\" \"func_bobbing\"\r\n\"spawnflags\" \"1\"\r\n}\r\n"},
        {"{\n\"classname\" \"func_door_rotating\"\n}\n", y90, mover("func_door_rotating"),
         "{\n\"classname\" \"func_door_rotating\"\n\"spawnflags\" \"64\"\n}\n"},
        // About z still: nothing to say.
        {"{\n\"classname\" \"func_rotating\"\n}\n", z90, mover("func_rotating"),
         "{\n\"classname\" \"func_rotating\"\n}\n"},
        // The key is there (later in the entity): it is turned where it stands.
        {"{\n\"classname\" \"func_rotating\"\n}\n", x90, flagged, "{\n\"classname\" \"func_rotating\"\n}\n"},
        {"{\n\"classname\" \"func_door\"\n}\n", x90, mover("func_door"), "{\n\"classname\" \"func_door\"\n}\n"},
    };
    for (const row& r : rows) {
        const std::vector<entity_facts> entities{r.entity};
        rewrite_settings settings{{{0, 0, 0}}};
        settings.move.turn = r.m;
        settings.entities = &entities;
        const map_result out = rewrite_map(r.map, settings);
        EXPECT_EQ(out.output, r.expected) << r.map;
        EXPECT_EQ(out.warnings.kept_directions.count, 0) << r.map;
    }
}

TEST(direction_keys, keys_whose_meaning_depends_on_their_entity_are_kept_when_it_is_unknown)
{
    // Standard input cannot be read ahead: a light's "angle" may be its cone.
    rewrite_settings settings{{{0, 0, 0}}};
    settings.move.turn = turned({{'z', 1}});
    const map_result r = rewrite_map("{\n\"angle\" \"90\"\n\"angles\" \"0 90 0\"\n\"spawnflags\" \"4\"\n}\n", settings);
    EXPECT_EQ(r.output, "{\n\"angle\" \"90\"\n\"angles\" \"0 180 0\"\n\"spawnflags\" \"4\"\n}\n");
    EXPECT_EQ(r.warnings.unread_directions.count, 2);
    EXPECT_EQ(r.warnings.kept_directions.count, 0);
    EXPECT_NE(warning_message(r.warnings).find("standard input cannot be read ahead"), std::string::npos);
}

TEST(direction_keys, four_quarter_turns_give_them_back)
{
    for (const char* line : {"\"angle\" \"33\"", "\"angles\" \"10 20 30\"", "\"mangle\" \"-30 200 0\""}) {
        for (const turn_matrix& step : {turned({{'x', 1}}), turned({{'y', 1}}), turned({{'z', 1}})}) {
            std::string text = line;
            bool kept = false;
            for (int i = 0; i < 4 && !kept; ++i) {
                text = turned_key(text, step);
                kept = text.ends_with(" (kept)");
            }
            if (!kept) {
                EXPECT_EQ(text, line) << matrix_json(step);
            }
        }
    }
}

} // namespace

namespace {

// Every transform with texture lock: each point of each face keeps the
// texture coordinates it had, read back by `read` (a face form's reader).
template <class Read>
void expect_textures_kept(const std::string& map, Read read, double tolerance)
{
    const int_triple offsets{8, -8, 16};
    const auto before = read(map);
    ASSERT_EQ(before.size(), 6u);
    for (const turn_matrix& m : transforms) {
        rewrite_settings settings{{offsets}};
        settings.move.turn = m;
        settings.texture_lock = true;
        const map_result r = rewrite_map(map, settings);
        EXPECT_EQ(r.warnings.faces.count, 0) << matrix_json(m) << r.output;
        const auto after = read(r.output);
        ASSERT_EQ(after.size(), 6u) << r.output;
        for (std::size_t f = 0; f < 6; ++f) {
            for (const auto& p : before[f].points) {
                std::array<double, 3> q;
                for (std::size_t i = 0; i < 3; ++i)
                    q[i] = m.sign[i] * p[static_cast<std::size_t>(m.from[i])] + offsets.at(static_cast<int>(i));
                const auto s = before[f].texture_at(p), t = after[f].texture_at(q);
                EXPECT_NEAR(s[0], t[0], tolerance) << matrix_json(m) << " face " << f << "\n" << r.output;
                EXPECT_NEAR(s[1], t[1], tolerance) << matrix_json(m) << " face " << f;
            }
        }
    }
}

// An axis-form face line read back: its three points and its two texture
// axes with their offsets, and the scales.
struct axis_face {
    std::array<std::array<double, 3>, 3> points;
    std::array<double, 4> u, v;
    double u_scale, v_scale;

    std::array<double, 2> texture_at(const std::array<double, 3>& p) const
    {
        return {(p[0] * u[0] + p[1] * u[1] + p[2] * u[2]) / u_scale + u[3],
                (p[0] * v[0] + p[1] * v[1] + p[2] * v[2]) / v_scale + v[3]};
    }
};

std::vector<axis_face> axis_faces(const std::string& map)
{
    const std::regex face(R"(\( (\S+) (\S+) (\S+) \) \( (\S+) (\S+) (\S+) \) \( (\S+) (\S+) (\S+) \) \S+ )"
                          R"(\[ (\S+) (\S+) (\S+) (\S+) \] \[ (\S+) (\S+) (\S+) (\S+) \] \S+ (\S+) (\S+))");
    std::vector<axis_face> faces;
    for (auto it = std::sregex_iterator(map.begin(), map.end(), face); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        axis_face f{};
        for (int i = 0; i < 9; ++i) f.points[static_cast<std::size_t>(i / 3)][static_cast<std::size_t>(i % 3)] = std::stod(m[i + 1]);
        for (int i = 0; i < 4; ++i) {
            f.u[static_cast<std::size_t>(i)] = std::stod(m[10 + i]);
            f.v[static_cast<std::size_t>(i)] = std::stod(m[14 + i]);
        }
        f.u_scale = std::stod(m[18]);
        f.v_scale = std::stod(m[19]);
        faces.push_back(f);
    }
    return faces;
}

// A turn that only negates a field, or adds quarter turns to its rotation,
// keeps every digit the field was written with.
TEST(turn, texture_lock_keeps_the_digits_of_fields_it_only_negates_or_turns)
{
    rewrite_settings settings{{{0, 0, 0}}};
    settings.move.turn = turned({{'z', 1}});
    settings.texture_lock = true;
    const map_result r = rewrite_map("{\n( -384 384 1024 ) ( -384 -384 1056 ) ( -384 -384 1024 ) caulk 20 24 0.0078125 "
                                     "0.4999999702 -0.0833333358 0 0 0\n}\n",
                                     settings);
    EXPECT_EQ(r.output, "{\n( -384 -384 1024 ) ( 384 -384 1056 ) ( 384 -384 1024 ) caulk 20 24 179.9921875 "
                        "0.4999999702 0.0833333358 0 0 0\n}\n");
    EXPECT_EQ(r.warnings.faces.count, 0);
}

TEST(turn, texture_lock_keeps_every_point_of_an_axis_form_face_on_its_texture)
{
    std::string map = box("axis");
    // Scales and offsets that are not 1 and 0.
    map = std::regex_replace(map, std::regex(R"(\[ 1 0 0 0 \] \[ 0 -1 0 0 \] 0 1 1)"), "[ 1 0 0 12.5 ] [ 0 -1 0 -3 ] 0 0.5 2");
    expect_textures_kept(map, axis_faces, 1e-6);
}

} // namespace

namespace {

// A classic face read back, and the texture coordinates it gives a point:
// base axes by the normal's largest component, turned by the rotation.
struct classic_face {
    std::array<std::array<double, 3>, 3> points;
    double x_offset, y_offset, rotation, x_scale, y_scale;

    std::array<double, 2> texture_at(const std::array<double, 3>& p) const
    {
        const auto& a = points[0];
        const auto& b = points[1];
        const auto& c = points[2];
        const std::array<double, 3> d1{a[0] - b[0], a[1] - b[1], a[2] - b[2]}, d2{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
        const std::array<double, 3> n{d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                                      d1[0] * d2[1] - d1[1] * d2[0]};
        const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        std::array<double, 3> u, v;
        std::size_t si, ri;
        if (az >= ax && az >= ay) u = {1, 0, 0}, v = {0, -1, 0}, si = 0, ri = 1;
        else if (ax >= ay) u = {0, 1, 0}, v = {0, 0, -1}, si = 1, ri = 2;
        else u = {1, 0, 0}, v = {0, 0, -1}, si = 0, ri = 2;
        const double r = rotation * 3.14159265358979323846 / 180, cs = std::cos(r), sn = std::sin(r);
        for (auto* w : {&u, &v}) {
            const double ws = (*w)[si], wr = (*w)[ri];
            (*w)[si] = cs * ws - sn * wr;
            (*w)[ri] = sn * ws + cs * wr;
        }
        return {(p[0] * u[0] + p[1] * u[1] + p[2] * u[2]) / x_scale + x_offset,
                (p[0] * v[0] + p[1] * v[1] + p[2] * v[2]) / y_scale + y_offset};
    }
};

std::vector<classic_face> classic_faces(const std::string& map)
{
    const std::regex face(R"(\( (\S+) (\S+) (\S+) \) \( (\S+) (\S+) (\S+) \) \( (\S+) (\S+) (\S+) \) \S+ )"
                          R"((\S+) (\S+) (\S+) (\S+) (\S+))");
    std::vector<classic_face> faces;
    for (auto it = std::sregex_iterator(map.begin(), map.end(), face); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        classic_face f{};
        for (int i = 0; i < 9; ++i) f.points[static_cast<std::size_t>(i / 3)][static_cast<std::size_t>(i % 3)] = std::stod(m[i + 1]);
        f.x_offset = std::stod(m[10]);
        f.y_offset = std::stod(m[11]);
        f.rotation = std::stod(m[12]);
        f.x_scale = std::stod(m[13]);
        f.y_scale = std::stod(m[14]);
        faces.push_back(f);
    }
    return faces;
}

TEST(turn, texture_lock_keeps_every_point_of_a_classic_face_on_its_texture)
{
    std::string map = box("classic");
    // Rotations, scales and offsets that are not 0 and 1.
    map = std::regex_replace(map, std::regex(" a 0 0 0 1 1"), " a 12.5 -3 30 0.5 -2");
    expect_textures_kept(map, classic_faces, 1e-4);
}

// Walls at 45 degrees: their normals tie between x and y, so a turn takes
// them to base axes the turn did not take the old ones to; the fields are
// solved for, and every point keeps its texture all the same.
TEST(turn, texture_lock_keeps_walls_whose_normals_tie_on_their_texture)
{
    const std::string diamond = "{\n{\n"
                                "( 64 0 0 ) ( 0 64 0 ) ( 64 0 32 ) a 12.5 -3 30 0.5 -2\n"
                                "( -64 0 0 ) ( 0 64 32 ) ( 0 64 0 ) a 4 7 0 1 1\n"
                                "( 0 -64 0 ) ( -64 0 0 ) ( 0 -64 32 ) a 0 0 15 2 2\n"
                                "( 64 0 0 ) ( 0 -64 32 ) ( 0 -64 0 ) a 400 16 270 0.25 1\n"
                                "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) a 12.5 -3 30 0.5 -2\n"
                                "( 0 0 32 ) ( 0 1 32 ) ( 1 0 32 ) a 0 0 0 1 1\n"
                                "}\n}\n";
    expect_textures_kept(diamond, classic_faces, 1e-4);
    // The wall of the 45-degree example, exactly: offsets, rotation and
    // scales as the compiler would have them.
    rewrite_settings settings{{{0, 0, 0}}};
    settings.move.turn = turned({{'z', 1}});
    settings.texture_lock = true;
    const map_result wall =
            rewrite_map("{\n{\n( 400 704 0 ) ( 384 688 0 ) ( 400 704 16 ) a 0 0 0 1 1\n}\n}\n", settings);
    EXPECT_EQ(wall.output, "{\n{\n( -704 400 0 ) ( -688 384 0 ) ( -704 400 16 ) a 304 0 0 1 1\n}\n}\n");
    EXPECT_EQ(wall.warnings.faces.count, 0);
}

} // namespace

namespace {

// A brush primitive face read back: its points and texture matrix, and the
// texture coordinates it gives a point (projected on the face's own axes).
struct primitive_face {
    std::array<std::array<double, 3>, 3> points;
    double m[2][3];

    std::array<double, 2> texture_at(const std::array<double, 3>& p) const
    {
        const auto& a = points[0];
        const auto& b = points[1];
        const auto& c = points[2];
        const std::array<double, 3> d1{a[0] - b[0], a[1] - b[1], a[2] - b[2]}, d2{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
        std::array<double, 3> n{d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
        const double unit = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& x : n) x /= unit;
        const double h = std::hypot(n[0], n[1]);
        const double cz = h == 0 ? 1 : n[0] / h, sz = h == 0 ? 0 : n[1] / h;
        const double len = std::hypot(h, n[2]);
        const double cy = h / len, sy = -n[2] / len;
        const std::array<double, 3> s{-sz, cz, 0}, t{-sy * cz, -sy * sz, -cy};
        const double x = p[0] * s[0] + p[1] * s[1] + p[2] * s[2], y = p[0] * t[0] + p[1] * t[1] + p[2] * t[2];
        return {m[0][0] * x + m[0][1] * y + m[0][2], m[1][0] * x + m[1][1] * y + m[1][2]};
    }
};

std::vector<primitive_face> primitive_faces(const std::string& map)
{
    const std::regex face(R"(\( (\S+) (\S+) (\S+) \) \( (\S+) (\S+) (\S+) \) \( (\S+) (\S+) (\S+) \) )"
                          R"(\( \( (\S+) (\S+) (\S+) \) \( (\S+) (\S+) (\S+) \) \))");
    std::vector<primitive_face> faces;
    for (auto it = std::sregex_iterator(map.begin(), map.end(), face); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        primitive_face f{};
        for (int i = 0; i < 9; ++i) f.points[static_cast<std::size_t>(i / 3)][static_cast<std::size_t>(i % 3)] = std::stod(m[i + 1]);
        for (int i = 0; i < 6; ++i) f.m[i / 3][i % 3] = std::stod(m[10 + i]);
        faces.push_back(f);
    }
    return faces;
}

TEST(turn, texture_lock_keeps_every_point_of_a_brush_primitive_on_its_texture)
{
    std::string map = box("primitives");
    map = std::regex_replace(map, std::regex(R"(\( \( 1 0 0 \) \( 0 1 0 \) \))"),
                             "( ( 0.015625 0.0078125 0.5 ) ( -0.0078125 0.015625 0.25 ) )");
    expect_textures_kept(map, primitive_faces, 1e-6);
}

} // namespace
