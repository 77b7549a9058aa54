/*
 * Runs the real tool against failing conditions and checks that the output file keeps its former
 * content: a full disk, missing permissions, a locked directory, signals, and an input that
 * changes. The fixture writes a known old output before each test, and most tests then check the
 * exit status, the message, the output file and the temporary files left beside it. Tests that act
 * in the middle of a run start it on a large map and wait until its temporary file has content.
 * Where the system lacks a needed right or feature, a test skips itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "background_tool.h"
#include "tool_runner.h"

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

namespace {

const std::string old_output = "the map from yesterday, which must survive\n";

// Repeats whole lines until the size is reached, so the map is at least that many mebibytes and at
// most one line longer.
std::string big_map(std::size_t megabytes)
{
    const std::string face = "( 3374 -477 4004 ) ( 230 2138 985 ) ( 1106 3904 4046 ) Rock/Cliff 0 0 0 1 1\n";
    std::string map;
    map.reserve(megabytes << 20);
    while (map.size() < (megabytes << 20)) map += face;
    return map;
}

// Temporary files the tool leaves in a directory.
strings temporaries(const fs::path& dir)
{
    strings found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".mapshift-") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

// Waits until the run has created its temporary file and written into it.
bool wait_for_partial_output(const fs::path& dir, int pid)
{
    // Gives up after 5000 rounds of at least a millisecond each, so a stuck run cannot hang the
    // test.
    for (int i = 0; i < 5000; ++i) {
        for (const std::string& name : temporaries(dir)) {
            // The file may be renamed or removed between listing and measuring it. The error code
            // turns that into another round, where the throwing form would end the test.
            std::error_code ec;
            if (fs::file_size(dir / name, ec) > 0 && !ec) return true;
        }
        // Signal 0 delivers nothing; it asks whether the process still exists.
        if (::kill(pid, 0) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// googletest builds a new fixture for every test, so each one starts with its own directory and a
// fresh old output.
class faults : public testing::Test {
protected:
    void SetUp() override
    {
        in = dir / "in.map";
        out = dir / "out.map";
        write_file(out, old_output);
    }
    strings args() const { return {in.string(), out.string(), "8", "-8", "16"}; }

    // Starts a run over a large map and waits until it has written part of
    // its output; false (the run reaped) when it finished first.
    bool start_large_run(spawned_tool& tool)
    {
        // The map must be large enough for the test to act before the run ends; a smaller one
        // would lead to more skipped tests.
        write_file(in, big_map(60));
        tool = spawn_tool(args(), dir.path());
        if (wait_for_partial_output(dir.path(), tool.pid)) return true;
        wait_tool(tool);
        return false;
    }

    scratch_dir dir;
    fs::path in, out;
};

// Runs as nobody a copy of the tool in the scratch directory: the build
// tree may sit where nobody cannot reach (a 0700 home).
tool_options as_nobody_in(const scratch_dir& dir)
{
    // Permission checks mean little for root, so the tests that need a refusal run the tool under
    // another user. The copy gets mode 0755 so that this user can execute it, and the directory is
    // opened so that it can create files there.
    tool_options options;
    options.as_nobody = true;
    options.binary = dir / "mapshift-copy";
    fs::copy_file(tool_path(), options.binary);
    fs::permissions(options.binary, fs::perms::owner_all | fs::perms::group_exec | fs::perms::group_read |
                                        fs::perms::others_exec | fs::perms::others_read);
    ::chmod(dir.path().c_str(), 0777);
    return options;
}

TEST_F(faults, disk_filling_up_keeps_the_old_output)
{
    const fs::path small = dir / "small";
    fs::create_directory(small);
    // Mounting normally takes root rights. The 2 MiB map cannot fit into 256 KiB, so writing must
    // fail partway, while the short old output fits.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    write_file(small / "out.map", old_output);
    write_file(in, big_map(2));
    const tool_result r = run_tool({in.string(), (small / "out.map").string(), "8", "-8", "16"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(small / "out.map"), old_output);
    // Checked before unmounting, which would take the directory's content away.
    EXPECT_EQ(temporaries(small), strings{});
    ::umount(small.c_str());
}

TEST_F(faults, unreadable_input_is_refused)
{
    write_file(in, big_map(1));
    tool_options options;
    // As nobody, the tool gets a writable output and directory, leaving the input as the one thing
    // that can be refused.
    if (::geteuid() == 0) {
        // Root reads anything; nobody cannot read a 0600 file of root's.
        options = as_nobody_in(dir);
        ::chmod(out.c_str(), 0666);
    }
    ::chmod(in.c_str(), 0600);
    // Mode 0600 would still let the owner read the file, so an ordinary user's test takes away
    // that right too.
    if (::geteuid() != 0) ::chmod(in.c_str(), 0);
    const tool_result r = run_tool(args(), options);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open input '" + in.string() + "': Permission denied"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(out), old_output);
    EXPECT_EQ(temporaries(dir.path()), strings{});
}

TEST_F(faults, output_the_user_may_not_write_is_refused_as_cp_does)
{
    write_file(in, "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) a\n");
    tool_options options;
    // The directory is writable in both cases, so renaming a new file over the output would
    // succeed despite the file's mode. The tool therefore has to respect the permissions of the
    // output file itself.
    if (::geteuid() == 0) {
        // Root may replace anything: nobody may not.
        options = as_nobody_in(dir);
        ::chmod(in.c_str(), 0644);
        ::chmod(out.c_str(), 0644); // root's: nobody may read it, not write it
    } else {
        ::chmod(out.c_str(), 0444);
    }
    const tool_result r = run_tool(args(), options);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open output '" + out.string() + "': Permission denied"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(out), old_output);
    EXPECT_EQ(temporaries(dir.path()), strings{});
}

TEST_F(faults, replaced_output_keeps_its_owner_and_group)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    write_file(in, "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) a\n");
    // A file newly created by root would normally belong to root, so finding these ids afterwards
    // shows that they were carried over to the replacement.
    ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0) << std::strerror(errno);
    ::chmod(out.c_str(), 0640);
    const tool_result r = run_tool(args());
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(read_file(out), "( 8 -8 16 ) ( 9 -8 16 ) ( 8 -7 16 ) a\n");
}

TEST_F(faults, output_directory_that_refuses_new_files)
{
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    write_file(locked / "out.map", old_output);
    write_file(in, big_map(1));
    // The immutable flag refuses new entries even to root.
    if (std::system(("chattr +i '" + locked.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr +i is not supported on this file system";
    // The result is kept and the flag removed before anything is checked, because entries of an
    // immutable directory cannot be deleted during cleanup.
    const tool_result r = run_tool({in.string(), (locked / "out.map").string(), "1", "2", "3"});
    std::system(("chattr -i '" + locked.string() + "'").c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot create a temporary file beside '" + (locked / "out.map").string() + "'"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(locked / "out.map"), old_output);
    EXPECT_EQ(temporaries(locked), strings{});
}

TEST_F(faults, interrupted_runs_remove_their_temporary_and_keep_the_old_output)
{
    // Each signal gets a run of its own. The output needs no resetting in between, since an
    // interrupted run must leave it unchanged.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        spawned_tool tool;
        if (!start_large_run(tool)) GTEST_SKIP() << "the run finished before it could be interrupted";
        ::kill(tool.pid, signal_number);
        const tool_result r = wait_tool(tool);
        // The status follows the shell's convention: 130 for SIGINT, 143 for SIGTERM and 129 for
        // SIGHUP.
        EXPECT_EQ(r.status, 128 + signal_number) << r.err;
        EXPECT_NE(r.err.find("mapshift: interrupted by SIG"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("no output file was changed"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(out), old_output);
        EXPECT_EQ(temporaries(dir.path()), strings{});
    }
}

TEST_F(faults, killed_run_keeps_the_old_output_and_may_leave_its_temporary)
{
    spawned_tool tool;
    if (!start_large_run(tool)) GTEST_SKIP() << "the run finished before it could be killed";
    ::kill(tool.pid, SIGKILL);
    EXPECT_EQ(wait_tool(tool).status, 128 + SIGKILL);
    EXPECT_EQ(read_file(out), old_output);
    // Nothing can clean up after SIGKILL: the partial map stays under its
    // temporary name, beside the output, and never under the output's name.
    const strings left = temporaries(dir.path());
    // Stops on any other count, as the next check reads the first entry.
    ASSERT_EQ(left.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(left[0].rfind(".out.map.mapshift-", 0), 0u) << left[0];
}

TEST_F(faults, input_changing_while_read_fails_the_run)
{
    spawned_tool tool;
    if (!start_large_run(tool)) GTEST_SKIP() << "the run finished before the input could be changed";
    ::kill(tool.pid, SIGSTOP);
    // With the process stopped, a temporary file that is still there shows that the output has not
    // been replaced yet. Otherwise the run is resumed before waiting, because a stopped process
    // would never exit.
    if (temporaries(dir.path()).empty()) {
        ::kill(tool.pid, SIGCONT);
        wait_tool(tool);
        GTEST_SKIP() << "the run finished before the input could be changed";
    }
    {
        // The inner block closes the stream, so the added line has reached the file before the
        // tool continues.
        std::ofstream grow(in, std::ios::app);
        grow << "( 1 2 3 ) appended 0 0 0 1 1\n";
    }
    ::kill(tool.pid, SIGCONT);
    const tool_result r = wait_tool(tool);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("input '" + in.string() + "' changed while it was read"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(out), old_output);
    EXPECT_EQ(temporaries(dir.path()), strings{});
}

} // namespace
