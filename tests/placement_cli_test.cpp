// Placing maps from the command line: --center, --limit, --dry-run, --json,
// --plan, and the rough edges around them.
#include <gtest/gtest.h>

#include "tool_runner.h"

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

namespace {

// Points from (-10, 0, 5) to (30, 20, 15).
const std::string small_map = "{\n( -10 0 5 ) ( 30 20 15 ) ( 0 0 5 ) A 0 0 0 1 1\n}\n";

class placement : public testing::Test {
protected:
    // Each test gets its own fixture object, and SetUp writes small_map to in() before the test
    // body runs. Nothing creates out() until a run does, so the tests take its existence as the
    // sign that a map was written.
    std::string in() const { return utf8(dir / "in.map"); }
    std::string out() const { return utf8(dir / "out.map"); }
    void SetUp() override { write_file(in(), small_map); }

    scratch_dir dir;
};

TEST_F(placement, center_adds_the_offset_that_centres_the_map)
{
    const tool_result r = run_tool({"--center=4", in(), out(), "0", "0", "100"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Centre (10, 10, 10): on a grid of 4, (-12, -12, -12), then z + 100.
    EXPECT_EQ(r.err, "mapshift: --center adds (-12, -12, -12); moving by (-12, -12, 88)\n");
    // The summary gives the bounds after the move: mins (-10 - 12, 0 - 12, 5 + 88) and maxs (30 -
    // 12, 20 - 12, 15 + 88). The 12 comes from 10 / 4 = 2.5, which rounds up to 3 grid steps.
    EXPECT_EQ(r.out, "Mins (-22 , -12 , 93)     Maxs (18 , 8 , 103)\n");
}

TEST_F(placement, center_refuses_what_can_be_read_only_once)
{
    tool_options options;
    // The input "-" stands for standard input, which is gone once read, while centring needs one
    // pass for the bounds and another for the move.
    options.input = small_map;
    const tool_result r = run_tool({"--center", "-", out(), "0", "0", "0"}, options);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--center reads the input twice"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(placement, center_refuses_a_total_beyond_32_bits)
{
    // The centre lies at z = 10, so centring adds a negative z offset, and the lowest 32-bit value
    // has no room below it.
    const tool_result r = run_tool({"--center", in(), out(), "0", "0", "-2147483648"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("outside the signed 32-bit range"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(placement, limit_holds_up_to_n_and_fails_one_beyond_on_any_axis)
{
    struct row {
        strings offsets;
        int status;
        std::string named; // what the message names
    } rows[] = {
        {{"0", "0", "0"}, 0, ""},
        {{"10", "20", "25"}, 0, ""},       // max x 40, y 40, z 40: exactly at the limit
        {{"11", "0", "0"}, 3, "x reaches 41"},  // one beyond
        {{"-31", "0", "0"}, 3, "x reaches -41"},
        {{"0", "21", "0"}, 3, "y reaches 41"},
        {{"0", "-41", "0"}, 3, "y reaches -41"},
        {{"0", "0", "26"}, 3, "z reaches 41"},
        {{"0", "0", "-46"}, 3, "z reaches -41"},
    };
    // Each failing row pushes one axis one unit too far in one direction, for example 30 + 11 = 41
    // or 5 - 46 = -41, so a mixed-up axis or sign shows in the message.
    for (const row& r : rows) {
        const tool_result t = run_tool({"--limit=40", in(), out(), r.offsets[0], r.offsets[1], r.offsets[2]});
        EXPECT_EQ(t.status, r.status) << r.offsets[0] << r.offsets[1] << r.offsets[2] << t.err;
        if (r.status == 3) {
            // The 2 is the line of the face in small_map, whose first line is the opening brace.
            EXPECT_NE(t.err.find(":2: a point group lies beyond the limit: " + r.named + ", outside -40..40"),
                      std::string::npos)
                    << t.err;
            EXPECT_FALSE(fs::exists(out()));
        }
        // A map written by a row that passes must not be there when a later failing row checks
        // that none was written.
        fs::remove(out());
    }
}

TEST_F(placement, limit_leaves_a_map_moved_in_place_unchanged)
{
    const tool_result r = run_tool({"--limit=20", in(), in(), "0", "0", "0"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(read_file(in()), small_map);
    // The directory lists nothing but the input, so the refused run leaves no temporary file
    // behind either.
    EXPECT_EQ(dir.entries(), strings{"in.map"});
}

TEST_F(placement, limit_is_checked_before_the_map_goes_to_standard_output)
{
    const tool_result r = run_tool({"--limit=20", in(), "-", "0", "0", "0"});
    EXPECT_EQ(r.status, 3);
    // Text sent to standard output cannot be taken back, so a map that fails the limit must not be
    // printed even in part.
    EXPECT_EQ(r.out, "");
    const tool_result held = run_tool({"--limit=40", in(), "-", "0", "0", "0"});
    EXPECT_EQ(held.status, 0);
    // Standard output holds the map alone, without the summary line, and the texture name comes
    // out in lower case.
    EXPECT_EQ(held.out, "{\n( -10 0 5 ) ( 30 20 15 ) ( 0 0 5 ) a 0 0 0 1 1\n}\n");
    tool_options piped;
    piped.input = small_map;
    // This map would pass a limit of 40, yet the run is refused with status 2 for the combination
    // of options, not with the 3 of a map beyond its limit.
    const tool_result refused = run_tool({"--limit=40", "-", "-", "0", "0", "0"}, piped);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
}

TEST_F(placement, dry_run_writes_nothing_and_says_what_a_run_would)
{
    const std::string nowhere = utf8(dir / "missing" / "out.map");
    const tool_result dry = run_tool({"--dry-run", in(), nowhere, "1", "2", "3"});
    const tool_result real = run_tool({in(), out(), "1", "2", "3"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    // The two runs are given different output paths, so equal text also means that neither stream
    // mentions the path.
    EXPECT_EQ(dry.out, real.out);
    EXPECT_EQ(dry.err, real.err);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    const tool_result beyond = run_tool({"--dry-run", "--limit=5", in(), nowhere, "1", "2", "3"});
    EXPECT_EQ(beyond.status, 3);
}

TEST_F(placement, json_replaces_the_summary_line)
{
    const tool_result r = run_tool({"--json", in(), out(), "1", "2", "3"});
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.front(), '{');
    // The first newline is also the last character.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1); // one line
    EXPECT_NE(r.out.find("\"after\":{\"mins\":[-9,2,8],\"maxs\":[31,22,18]}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"exit_status\":0"), std::string::npos);
}

TEST_F(placement, plan_is_written_and_the_same_map_gives_the_same_bytes)
{
    const std::string plan = utf8(dir / "plan.svg");
    ASSERT_EQ(run_tool({"--plan=" + plan, in(), out(), "8", "8", "0"}).status, 0);
    const std::string first = read_file(plan);
    // rfind with position 0 can match only at the very start, which makes it a test for a prefix.
    EXPECT_EQ(first.rfind("<svg", 0), 0u);
    ASSERT_EQ(run_tool({"--dry-run", "--plan=" + plan, in(), out(), "8", "8", "0"}).status, 0);
    EXPECT_EQ(read_file(plan), first);
    // Both files go, so that the checks below see only what the run beyond the limit writes.
    fs::remove(plan);
    fs::remove(out());
    // Beyond the limit, the picture is still drawn; the map is not written.
    EXPECT_EQ(run_tool({"--limit=1", "--plan=" + plan, in(), out(), "8", "8", "0"}).status, 3);
    EXPECT_EQ(read_file(plan).rfind("<svg", 0), 0u);
    EXPECT_FALSE(fs::exists(out()));
    // A picture that cannot be written fails the run before the map is replaced.
    const tool_result r = run_tool({"--plan=" + utf8(dir / "missing" / "plan.svg"), in(), in(), "8", "8", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(in()), small_map);
}

TEST_F(placement, rough_edges)
{
    const tool_result dash = run_tool({"-v", in(), out(), "1", "2", "3"});
    EXPECT_EQ(dash.status, 2);
    EXPECT_EQ(dash.err, "mapshift: unknown option '-v' (see --help)\n");
    const tool_result twice = run_tool({"--limit=5", "--limit=6", in(), out(), "1", "2", "3"});
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("given twice with different values"), std::string::npos);
    // The same value given twice is accepted: the run gets as far as the map and fails there with
    // 3, not 2.
    EXPECT_EQ(run_tool({"--limit=5", "--limit=5", in(), out(), "1", "2", "3"}).status, 3);
    // The leading whole number of an offset is used and the rest dropped, with a warning for each
    // such offset; 0 gives none.
    const tool_result fraction = run_tool({in(), out(), "5.9", "0", "7abc"});
    EXPECT_EQ(fraction.status, 0);
    EXPECT_EQ(fraction.err, "mapshift: warning: x offset '5.9' read as 5\nmapshift: warning: z offset '7abc' read as 7\n");

    write_file(in(), "");
    EXPECT_EQ(run_tool({in(), out(), "1", "2", "3"}).err, "mapshift: warning: no points were found in the map\n");
    // Plane brushes hold no points, but they moved: the warning must not say nothing did.
    write_file(in(), "Version 2\n{\n\"classname\" \"worldspawn\"\n{\nbrushDef3\n{\n"
                     "( 0 0 1 -64 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n( 0 0 -1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\" 0 0 0\n"
                     "}\n}\n}\n");
    const tool_result planes = run_tool({in(), out(), "1", "2", "3"});
    EXPECT_EQ(planes.status, 0);
    EXPECT_EQ(planes.err, "mapshift: warning: no points were found in the map, only 2 planes, which moved with the map; "
                          "the summary line counts points only\n");
    // The plane moves by minus its normal dotted with the offsets: -64 - 1 * 3 = -67.
    EXPECT_NE(read_file(out()).find("( 0 0 1 -67 )"), std::string::npos);
    // The length 7 keeps the null bytes, at which a plain string constructor would stop. The
    // literal is split because E is a hexadecimal digit and would otherwise join the \x7f escape.
    write_file(in(), std::string("\x7f" "ELF\0\0\0", 7) + "( 1 2 3 )\n");
    const tool_result binary = run_tool({in(), out(), "1", "2", "3"});
    EXPECT_EQ(binary.status, 0);
    EXPECT_NE(binary.err.find("does not look like map text"), std::string::npos) << binary.err;
}

} // namespace
