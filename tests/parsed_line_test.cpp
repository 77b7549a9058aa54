/*
 * Checks how one line of map text is split into parenthesised groups and numbers, how the texture
 * fields behind a face's points are read, and how quoted key and value pairs are told from other
 * lines. Hand-written tables pin the answers for chosen lines. The group table and 20000 generated
 * lines are also put to reference::disagreement, where an empty string means that the two readings
 * agree. A parsed line holds pointers into its text, so the text has to stay alive while a test
 * looks at the result.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "reference_reading.h"
#include "text/map_syntax.h"
#include "text/parsed_line.h"

namespace {

// The line points into `text`, which must outlive it.
parsed_line parsed(std::string_view text)
{
    parsed_line line;
    parse_line(text.data(), text.data() + text.size(), line);
    return line;
}

// `after` is one past the closing parenthesis, so the third point of the classic line comes back
// as "( 7 8e2 +9 )". `g` has to be a real index: the -1 that next_sibling gives for no group would
// become a huge one in the cast.
std::string group_text(const parsed_line& line, int g)
{
    const line_group& group = line.groups[static_cast<std::size_t>(g)];
    return std::string(group.open, group.after);
}

TEST(parsed_line, reads_each_face_form)
{
    // Classic, brush primitive, plane and patch lines: what each rule asks.
    const std::string classic = "( 1 2 3 ) ( -4 5.5 6 ) ( 7 8e2 +9 ) TEX 0 0 0 1 1";
    const parsed_line face = parsed(classic);
    int points[3];
    ASSERT_NE(face.face_points(face.begin, points), nullptr);
    EXPECT_EQ(group_text(face, points[2]), "( 7 8e2 +9 )");
    EXPECT_EQ(face.numbers_of(face.groups[1])[1].text, "5.5");
    // The pointer returned stands just behind the third point. Reading from it up to a null works
    // because `classic` is a std::string, which ends in one.
    EXPECT_EQ(std::string(face.face_points(face.begin, points)), " TEX 0 0 0 1 1");

    const std::string primitive = "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) ( ( 0.5 0 1 ) ( 0 0.5 2 ) ) tex 0 0 0";
    const parsed_line p = parsed(primitive);
    // Groups are numbered in the order they open, a parent before its children: the points are 0
    // to 2, the matrix 3 and its rows 4 and 5.
    ASSERT_EQ(p.groups.size(), 6u);
    EXPECT_TRUE(p.is_texture_matrix(3));
    EXPECT_EQ(p.next_sibling(3), -1);
    EXPECT_EQ(p.first_child(3), 4);
    EXPECT_EQ(p.next_sibling(4), 5);
    // The matrix does not hold three numbers, although each of its rows does.
    EXPECT_FALSE(p.holds(p.groups[3], 3));

    const parsed_line plane = parsed(" ( 0 0 1 -64 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"tex\" 0 0 0");
    EXPECT_TRUE(plane.holds(plane.groups[0], 4));
    EXPECT_EQ(plane.group_at(plane.begin), 0);

    const parsed_line row = parsed("( ( 0 0 0 0 0 ) ( 64 0 0 1 0 )( 128 0 8 2 0 ) )");
    EXPECT_EQ(row.groups[0].child_count, 3);
    EXPECT_TRUE(row.groups[0].only_groups);
    EXPECT_TRUE(row.holds(row.groups[3], 5));
}

TEST(parsed_line, tells_groups_that_are_not_numbers)
{
    struct shape {
        const char* text;
        int numbers; // of the first group, -1 when not only numbers
        bool closed;
    };
    // A sign starts a new number, so 1-2-3 reads as three, while 1.5.5 and 3x spoil the group. A
    // missing last parenthesis keeps the count, 2 for "( 1 2", and clears `closed`; a surplus one
    // leaves the first group as it is.
    const shape shapes[] = {
            {"( 1 2 3 )", 3, true},     {"(1 2 3)", 3, true},         {"( 1-2-3 )", 3, true},
            {"( 1 2 3x )", -1, true},   {"( 1 2", 2, false},          {"( )", 0, true},
            {"( 1.5.5 )", -1, true},    {"( ( 1 ) 2 )", -1, true},    {"( 1 ( 2 ) )", -1, true},
            {"( \"a (b\" )", -1, false}, {"( 1e99999 )", -1, true},   {"( 1 2 3 ) )", 3, true},
    };
    for (const shape& s : shapes) {
        const parsed_line line = parsed(s.text);
        ASSERT_FALSE(line.groups.empty()) << s.text;
        EXPECT_EQ(line.groups[0].number_count, s.numbers) << s.text;
        EXPECT_EQ(line.groups[0].closed, s.closed) << s.text;
        EXPECT_EQ(reference::disagreement(s.text), "") << s.text;
    }
}

TEST(parsed_line, reads_a_face_s_texture_fields_in_both_forms)
{
    struct fields_case {
        const char* tail; // after the third point
        bool read;
        bool axis_form;
        const char* last; // the last number read
    };
    const fields_case cases[] = {
            {" BRICK 0 0 0 1 1", true, false, "1"},
            {" BRICK 16 -8 45 0.5 0.5 0 0 0", true, false, "0.5"}, // flags after the five are not fields
            {" tex [ 1 0 0 16 ] [ 0 -1 0 8 ] 0 1 1", true, true, "1"},
            {" tex [1 0 0 16] [0 -1 0 8] 90 0.25 0.25", true, true, "0.25"},
            {" BRICK 0 0 0 1", false, false, ""},          // four fields
            {" BRICK 0 0 0 1 1x", false, false, ""},       // a number that does not stand alone
            {" ( ( 1 0 0 ) ( 0 1 0 ) ) tex", false, false, ""}, // a texture matrix: no name here
            {" tex [ 1 0 0 ] [ 0 1 0 8 ] 0 1 1", false, true, ""},
            {"", false, false, ""},
    };
    for (const fields_case& c : cases) {
        const std::string_view tail = c.tail;
        face_fields f;
        ASSERT_EQ(read_face_fields(tail.data(), tail.data() + tail.size(), f), c.read) << c.tail;
        // The axis_form and last columns count only for tails that are read; after a refusal
        // nothing in `f` is looked at.
        if (!c.read) continue;
        EXPECT_EQ(f.axis_form, c.axis_form) << c.tail;
        // The axis form has three values after its brackets, so the last is values[2]; the plain
        // form has five, so it is values[4].
        EXPECT_EQ(f.values[c.axis_form ? 2 : 4].text, c.last) << c.tail;
        if (c.axis_form) {
            EXPECT_EQ(f.v_axis[3].text, "8") << c.tail;
        }
    }
}

TEST(parsed_line, agrees_with_a_plain_reading_on_random_lines)
{
    // Lines made of the pieces that decide a reading: parentheses, signs,
    // digits, points, exponents, brackets, quotes and white space.
    const std::string pieces[] = {"(", ")", " ", "  ", "\t", "1", "-2", "+3", "0.5", ".", "e5", "7e", "x",
                                  "[", "]", "\"", "( 1 2 3 )", "( ( 1 2 3 ) ( 4 5 6 ) )", "12345678901"};
    // The fixed seed repeats the same lines from run to run with one standard library; another
    // library's distribution may pick other pieces.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1), length(0, 24);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (std::size_t n = length(random); n > 0; --n) text += pieces[piece(random)];
        ASSERT_EQ(reference::disagreement(text), "") << '"' << text << '"';
    }
}

} // namespace

namespace {

// One reader of key lines: a plain pair, and a pair with text after it
// (which only the entity survey accepts, to learn what the entity is).
TEST(key_value, reads_plain_pairs_and_pairs_followed_by_text)
{
    struct row {
        const char* line;
        bool leading;  // read_leading_key_value finds a pair
        bool plain;    // read_key_value finds one
        const char* key;
        const char* value;
    };
    const row rows[] = {
            {"\"classname\" \"light\"", true, true, "classname", "light"},
            {"\t\"origin\"\t\"1 2 3\"  \r", true, true, "origin", "1 2 3"},
            {"\"classname\" \"light\" // a lamp", true, false, "classname", "light"},
            {"\"a\"\"b\"", true, true, "a", "b"},
            {"\"\" \"\"", true, true, "", ""},
            {"\"classname\" light", false, false, "", ""},
            {"\"classname\" x \"light\"", false, false, "", ""},
            {"\"unclosed", false, false, "", ""},
            {"( 0 0 0 ) \"a\" \"b\"", false, false, "", ""},
            {"", false, false, "", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const std::optional<key_value_line> leading = read_leading_key_value(r.line);
        const std::optional<key_value_line> plain = read_key_value(r.line);
        // Asserted, because the checks below read through `leading`, which must not be empty
        // there.
        ASSERT_EQ(leading.has_value(), r.leading);
        EXPECT_EQ(plain.has_value(), r.plain);
        if (!leading) continue;
        EXPECT_EQ(leading->key, r.key);
        EXPECT_EQ(leading->value, r.value);
        if (plain) {
            EXPECT_EQ(plain->value, leading->value);
        }
    }
}

} // namespace
