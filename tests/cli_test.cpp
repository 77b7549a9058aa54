/*
 * Runs the tool on small maps and judges each run by its exit status, its two output streams and
 * the files left in a scratch directory. A typical test writes in.map, calls run_tool and compares
 * out.map byte for byte. Status 0 means the map was written, 1 that the run failed, and 2 that the
 * arguments were refused. Failure tests first put a known text in out.map, so that a partial or
 * early write shows. Tests that lean on something the system may lack ask for it first and skip
 * with a reason.
 */
#include <gtest/gtest.h>

#include "tool_runner.h"

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

namespace {

const std::string small_map = "// sample\n{\n( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) BRICK 0 0 0 1 1\n}\n";
// The sample moved by the default offsets 8, -8, 16: ( 64 0 0 ) becomes ( 72 -8 16 ). The texture
// name is in lower case because that is what a run without --keep-case writes.
const std::string small_map_moved = "// sample\n{\n( 8 -8 16 ) ( 72 -8 16 ) ( 8 56 16 ) brick 0 0 0 1 1\n}\n";
// Bounds are those of the moved points: x runs from 8 to 72, y from -8 to 56, and z is 16
// throughout.
const std::string small_map_summary = "Mins (8 , -8 , 16)     Maxs (72 , 56 , 16)\n";
const std::string untouched = "an earlier map that must survive\n";

// GoogleTest builds a new fixture object for each test, so each has its own scratch_dir member and
// the exact lists compared with dir.entries() hold only what that test made.
class cli : public testing::Test {
protected:
    std::string in() const { return utf8(dir / "in.map"); }
    std::string out() const { return utf8(dir / "out.map"); }
    strings args(const std::string& x = "8", const std::string& y = "-8", const std::string& z = "16") const
    {
        return {in(), out(), x, y, z};
    }

    scratch_dir dir;
};

TEST_F(cli, moves_map_and_prints_exact_summary)
{
    write_file(in(), small_map);
    const tool_result r = run_tool(args());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, small_map_summary);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(out()), small_map_moved);
    // An exact list of entries also proves that no temporary file stays behind after a good run.
    EXPECT_EQ(dir.entries(), (strings{"in.map", "out.map"}));
}

TEST_F(cli, wrong_argument_count_prints_usage_and_touches_nothing)
{
    write_file(in(), small_map);
    // One argument too few and one too many, around the five that are needed.
    for (const strings& a : {strings{in(), out(), "1", "2"}, strings{in(), out(), "1", "2", "3", "4"}}) {
        tool_options options;
        options.program_name = "mapshift-as-invoked";
        const tool_result r = run_tool(a, options);
        EXPECT_EQ(r.status, 2);
        // The usage text takes the name the program was called by, and the space in "<x offset >"
        // is part of the expected output.
        EXPECT_EQ(r.out, "usage: mapshift-as-invoked <infile.map> <outfile.map> <x offset > <y offset> <z offset>\n");
        EXPECT_FALSE(fs::exists(out()));
    }
}

TEST_F(cli, offsets_read_like_percent_d)
{
    write_file(in(), "( 0 0 0 )\n");
    // A leading plus is accepted, and reading stops at the first character that is not a digit, so
    // "7abc" counts as 7.
    const tool_result r = run_tool(args("+5", "-3", "7abc"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(out()), "( 5 -3 7 )\n");
}

TEST_F(cli, bad_offsets_are_refused_before_any_file_is_touched)
{
    write_file(in(), small_map);
    write_file(out(), untouched);
    // 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits; it has to be refused
    // instead.
    for (const strings& a : {args("8", "up", "16"), args("8", "-8", "4294967296")}) {
        const tool_result r = run_tool(a);
        EXPECT_EQ(r.status, 2);
        // One check serves both rows. If the y message is absent, the position of the z message is
        // used, otherwise 0, so the value is npos only when neither message was printed.
        EXPECT_NE(r.err.find("y offset 'up'") == std::string::npos ? r.err.find("z offset '4294967296'") : 0,
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(out()), untouched);
    }
}

TEST_F(cli, empty_input_gives_empty_output_and_starting_bounds)
{
    write_file(in(), "");
    const tool_result r = run_tool(args());
    EXPECT_EQ(r.status, 0);
    // With no points included, the summary shows the starting values, which differ in size from
    // axis to axis.
    EXPECT_EQ(r.out, "Mins (999999 , 9999999 , 9999999)     Maxs (-999999 , -999999 , -9999999)\n");
    EXPECT_EQ(read_file(out()), "");
}

TEST_F(cli, last_line_without_line_end_stays_so_unless_origin)
{
    // An ordinary last line gains no line end, though its point and texture name are still
    // rewritten.
    write_file(in(), "( 0 0 0 ) A");
    EXPECT_EQ(run_tool(args()).status, 0);
    EXPECT_EQ(read_file(out()), "( 8 -8 16 ) a");

    // A rewritten origin line does gain a line end, and its value is written with a space inside
    // each quote.
    write_file(in(), "{\n\"origin\" \"0 0 0\"");
    EXPECT_EQ(run_tool(args()).status, 0);
    EXPECT_EQ(read_file(out()), "{\n\"origin\" \" 8 -8 16 \"\n");
}

TEST_F(cli, lines_longer_than_any_buffer_survive)
{
    // 3 << 20 is 3 MiB of filler in front of the point, all on one line. The two lines end
    // differently, so the test also shows that each keeps its own line end.
    std::string line(3 << 20, 'x');
    line += " ( 1 2 3 )\r\n";
    write_file(in(), line + "( 0 0 0 )\n");
    EXPECT_EQ(run_tool(args()).status, 0);
    EXPECT_EQ(read_file(out()), std::string(3 << 20, 'x') + " ( 9 -6 19 )\r\n( 8 -8 16 )\n");
}

TEST_F(cli, warns_about_kept_groups_and_still_succeeds)
{
    // Of ( 1 2 ), ( a b c ) and ( 1 2 3 4 ), only two count as groups that were not points. The
    // short origin value has a count of its own, and the line reported is that of the first one
    // kept.
    write_file(in(), "( 0 0 0 )\n( 1 2 )\n( a b c )\n\"origin\" \"1 2\"\n( 1 2 3 4 )\n");
    const tool_result r = run_tool(args());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "mapshift: warning: 2 groups and 1 origin value were not points and were left unchanged "
                     "(first on line 2)\n");
}

TEST_F(cli, failures_leave_existing_output_untouched)
{
    write_file(in(), "( 0 0 0 )\n( 2147483647 0 0 )\n");
    struct row {
        const char* name;
        strings args;
        const char* message;
    } rows[] = {
        {"missing input", {utf8(dir / "missing.map"), out(), "1", "2", "3"}, "cannot open input"},
        {"input is a directory", {utf8(dir.path()), out(), "1", "2", "3"}, "Is a directory"},
        {"coordinate out of range", args(), "in.map:2: a moved coordinate is outside the signed 32-bit range"},
    };
    for (const row& r : rows) {
        // Written anew for each row, so that damage done by one row cannot hide or cause a failure
        // in the next.
        write_file(out(), untouched);
        const tool_result result = run_tool(r.args);
        EXPECT_EQ(result.status, 1) << r.name;
        EXPECT_NE(result.err.find(r.message), std::string::npos) << r.name << ": " << result.err;
        EXPECT_EQ(result.out, "") << r.name;
        EXPECT_EQ(read_file(out()), untouched) << r.name;
        EXPECT_EQ(dir.entries(), (strings{"in.map", "out.map"})) << r.name;
    }
}

// Here out.map does not exist beforehand, so the failed run must leave neither an output nor a
// temporary file.
TEST_F(cli, out_of_range_writes_no_new_output)
{
    write_file(in(), "( 2147483647 0 0 )\n");
    EXPECT_EQ(run_tool(args()).status, 1);
    EXPECT_EQ(dir.entries(), strings{"in.map"});
}

TEST_F(cli, output_into_missing_directory_fails)
{
    write_file(in(), small_map);
    const tool_result r = run_tool({in(), utf8(dir / "nowhere" / "out.map"), "1", "2", "3"});
    EXPECT_EQ(r.status, 1);
    // The output is first built in a temporary file in the same directory, so a missing directory
    // shows up when that file is created.
    EXPECT_NE(r.err.find("cannot create a temporary file beside"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(missing_directory_text()), std::string::npos) << r.err;
}

TEST_F(cli, write_failing_part_way_keeps_old_output_and_leaves_no_temporary)
{
    std::string big;
    while (big.size() < (4 << 20)) big += "( 1 2 3 ) ( 4 5 6 ) ( 7 8 9 ) WALL 0 0 0 1 1\n";
    write_file(in(), big);
    write_file(out(), untouched);
    // Asked before the run, because without a working limit the write would succeed and the test
    // would prove nothing.
    if (const std::string why = cannot_limit_file_size(); !why.empty()) GTEST_SKIP() << why;
    tool_options options;
    options.file_size_limit = 1 << 20;
    const tool_result r = run_tool(args(), options);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write output '" + out() + "'"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(out()), untouched);
    EXPECT_EQ(dir.entries(), (strings{"in.map", "out.map"}));
}

TEST_F(cli, full_device_fails_the_run)
{
    write_file(in(), small_map);
    if (full_device().empty()) GTEST_SKIP() << "this system has no device that is always full";
    const tool_result r = run_tool({in(), full_device(), "1", "2", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    // The summary must not be printed for a map that could not be stored.
    EXPECT_EQ(r.out, "");
}

TEST_F(cli, same_path_rewrites_in_place)
{
    write_file(in(), small_map);
    // The input has to stay readable until the new map is complete. Emptying the output path first
    // would destroy the map being read.
    const tool_result r = run_tool({in(), in(), "8", "-8", "16"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(in()), small_map_moved);
    EXPECT_EQ(dir.entries(), strings{"in.map"});
}

TEST_F(cli, read_only_input_is_read)
{
    write_file(in(), small_map);
    if (const std::string why = make_unwritable(in()); !why.empty()) GTEST_SKIP() << why;
    const tool_result r = run_tool(args());
    // Undone right after the run and before the checks, so the file is not left write-protected
    // whatever they find.
    make_writable(in());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(out()), small_map_moved);
}

TEST_F(cli, standard_streams_keep_the_map_clean)
{
    tool_options options;
    options.input = small_map;
    const tool_result r = run_tool({"-", "-", "8", "-8", "16"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, small_map_moved);
    // When the map itself goes to standard output, the summary moves to standard error. Mixed into
    // one stream, it would become part of the map for the next program in a pipe.
    EXPECT_EQ(r.err, small_map_summary);
}

TEST_F(cli, symbolic_link_output_replaces_its_target)
{
    write_file(in(), small_map);
    write_file(dir / "real.map", untouched);
    std::error_code ec;
    // The target is relative, so it is resolved from the directory of the link and not from the
    // working directory.
    fs::create_symlink("real.map", dir / "link.map", ec);
    if (ec) GTEST_SKIP() << "cannot make a symbolic link here: " << ec.message();
    EXPECT_EQ(run_tool({in(), utf8(dir / "link.map"), "8", "-8", "16"}).status, 0);
    // is_symlink looks at the link itself and does not follow it. Renaming a new file onto the
    // link's own path would replace the link and leave real.map with its old text.
    EXPECT_TRUE(fs::is_symlink(dir / "link.map"));
    EXPECT_EQ(read_file(dir / "real.map"), small_map_moved);
}

TEST_F(cli, existing_output_keeps_its_permission_bits)
{
    write_file(in(), small_map);
    write_file(out(), untouched);
    if (const std::string why = cannot_keep_permission_bits(); !why.empty()) GTEST_SKIP() << why;
    // These bits are 0640 in octal. A newly created file takes its bits from the process defaults,
    // so an output replaced by a new file keeps 0640 only if the bits are carried over.
    const fs::perms bits = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(out(), bits);
    EXPECT_EQ(run_tool(args()).status, 0);
    EXPECT_EQ(fs::status(out()).permissions(), bits);
}

TEST_F(cli, non_ascii_file_names)
{
    // A path made from a u8 literal is converted from UTF-8 to the system's own form, so the file
    // gets the intended name whatever the local encoding is.
    const fs::path in_path = dir.path() / fs::path(u8"k\u00e4ll\u00e4re \u5730\u56fe.map");
    const fs::path out_path = dir.path() / fs::path(u8"\u00fcber \u0434\u0432\u043e\u0440.map");
    write_file(in_path, small_map);
    const tool_result r = run_tool({utf8(in_path), utf8(out_path), "8", "-8", "16"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(out_path), small_map_moved);

    // The name has to come back intact in the error message as well, not just open the right file.
    const tool_result missing = run_tool({utf8(dir.path() / fs::path(u8"\u00e9t\u00e9.map")), out(), "1", "2", "3"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot open input '" + utf8(dir.path() / fs::path(u8"\u00e9t\u00e9.map")) + "'"),
              std::string::npos)
        << missing.err;
}

TEST_F(cli, null_device_output_is_written_directly)
{
    write_file(in(), small_map);
    const tool_result r = run_tool({in(), null_device(), "8", "-8", "16"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only "-" sends the summary to standard error. A device named by its path leaves it on
    // standard output.
    EXPECT_EQ(r.out, small_map_summary);
    EXPECT_EQ(dir.entries(), strings{"in.map"});
}

TEST_F(cli, line_ends_pass_through_standard_streams_unchanged)
{
    tool_options options;
    // Both kinds of line end are mixed on purpose: a stream that translated them would change
    // either the \r\n lines or the lone \n after the brace. The origin line shows that a rewritten
    // line keeps its \r\n too.
    options.input = "{\r\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) A 0 0 0 1 1\r\n}\n\"origin\" \"1 2 3\"\r\n";
    const tool_result r = run_tool({"-", "-", "8", "-8", "16"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\r\n( 8 -8 16 ) ( 9 -8 16 ) ( 8 -7 16 ) a 0 0 0 1 1\r\n}\n\"origin\" \" 9 -6 19 \"\r\n");
}

TEST_F(cli, options)
{
    const tool_result help = run_tool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("<infile.map> <outfile.map> <x offset > <y offset> <z offset>"), std::string::npos);
    EXPECT_NE(help.out.find("--keep-case"), std::string::npos);

    const tool_result version = run_tool({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the start, so this tests that the text begins with
    // "mapshift ".
    EXPECT_EQ(version.out.rfind("mapshift ", 0), 0u);

    const tool_result unknown = run_tool({"--shiny", "a", "b", "1", "2", "3"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option '--shiny'"), std::string::npos);

    write_file(in(), small_map);
    // The "--" ends the options, and what follows it is taken as plain arguments.
    const tool_result keep = run_tool({"--keep-case", in(), out(), "--", "8", "-8", "16"});
    EXPECT_EQ(keep.status, 0) << keep.err;
    EXPECT_NE(read_file(out()).find("BRICK"), std::string::npos);
}

TEST_F(cli, texture_lock_and_keep_case_combine_anywhere)
{
    write_file(in(), "{\n( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) Stone/Floor 0 0 0 1 1\n"
                     "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) Odd 0 0 0\n}\n");
    // Options may stand between the paths and offsets, and "-8" is still read as an offset
    // although it begins with a hyphen.
    const tool_result r = run_tool({in(), "--texture-lock", out(), "8", "--keep-case", "-8", "16"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The first face lies flat in z = 0, so only the moves in x and y change its texture offsets
    // and the 16 in z leaves no trace. The second face, with its matrix in parentheses, has its
    // points moved but its texture values kept, which is what the warning reports.
    EXPECT_EQ(read_file(out()), "{\n( 8 -8 16 ) ( 8 56 16 ) ( 72 -8 16 ) Stone/Floor -8 -8 0 1 1\n"
                                "( 8 -8 16 ) ( 8 56 16 ) ( 72 -8 16 ) ( ( 1 0 0 ) ( 0 1 0 ) ) Odd 0 0 0\n}\n");
    EXPECT_NE(r.err.find("mapshift: warning: 1 face kept its texture offsets (first on line 3; --json lists every one "
                         "in kept_faces)\n"),
              std::string::npos)
        << r.err;
    // The report lists every kept face by its line.
    write_file(in(), "{\n( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) a 0 0 0\n( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) a 0 0 0 1 1\n"
                     "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) b 0 0 0\n}\n");
    const tool_result report = run_tool({"--texture-lock", "--json", in(), out(), "8", "-8", "16"});
    EXPECT_NE(report.out.find("\"kept_faces\":[2,4]"), std::string::npos) << report.out;
}

TEST_F(cli, texture_axes_follow_the_family_of_the_map)
{
    // This face's normal is within 0.0001 of a tie between X and Z: the two
    // axis rules give different offsets.
    const std::string face = "( 879.9989929199 -648 168 ) ( 864.0010070801 -648 152 ) "
                             "( 864.0010070801 -640 152 ) wall1 0 0 0 0.5 0.5 0 0 0\n";
    // Seen along X, the face takes its offsets from the moves in y and z: 8 / 0.5 = 16 and 16 /
    // 0.5 = 32.
    const std::string by_largest = "wall1 16 32 0 0.5 0.5 0 0 0\n";
    // Seen along Z, it takes them from x and y instead: both moves are 8 in size, which at scale
    // 0.5 gives 16, here with a minus sign.
    const std::string by_margin = "wall1 -16 -16 0 0.5 0.5 0 0 0\n";
    // Placed after the face in the rows below, so the rule for the face depends on text that comes
    // later in the map.
    const std::string patch_further_down = "{\npatchDef2\n{\nrock\n( 1 1 0 0 0 )\n(\n( ( 0 0 0 0 0 ) )\n)\n}\n}\n";
    // Cuts out the text from the texture name through the line end, leaving the moved points
    // aside. If the name is absent, substr throws std::out_of_range and the test fails.
    const auto fields = [](const std::string& map) {
        const std::size_t start = map.find("wall1");
        return map.substr(start, map.find('\n', start) + 1 - start);
    };
    struct row {
        const char* name;
        std::string map;
        strings options;
        bool standard_input;
        std::string expected;
    } rows[] = {
        {"map without patches", "{\n" + face + "}\n", {}, false, by_largest},
        {"patch further down", "{\n" + face + "}\n" + patch_further_down, {}, false, by_margin},
        {"standard input keeps the default", "{\n" + face + "}\n" + patch_further_down, {}, true, by_largest},
        {"forced margin on standard input", "{\n" + face + "}\n", {"--axis-rule=margin"}, true, by_margin},
        {"forced largest", "{\n" + face + "}\n" + patch_further_down, {"--axis-rule=largest"}, false, by_largest},
    };
    for (const row& r : rows) {
        write_file(in(), r.map);
        strings a{"--texture-lock"};
        a.insert(a.end(), r.options.begin(), r.options.end());
        tool_options options;
        if (r.standard_input) options.input = r.map;
        // Only the input switches to "-" for standard input. The output is a file in each row, so
        // the check below can read it the same way.
        for (const std::string& arg : strings{r.standard_input ? "-" : in(), out(), "8", "-8", "16"}) a.push_back(arg);
        const tool_result result = run_tool(a, options);
        EXPECT_EQ(result.status, 0) << r.name << ": " << result.err;
        EXPECT_EQ(fields(read_file(out())), r.expected) << r.name;
    }
    EXPECT_EQ(run_tool({"--axis-rule=nearest", in(), out(), "1", "2", "3"}).status, 2);
}

} // namespace
