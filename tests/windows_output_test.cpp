// What only Windows has: file attributes, and files that other programs
// hold open.
#include "platform/windows_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tool_runner.h"

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

namespace {

// The Windows line endings are part of the check: they must come through the run unchanged.
const std::string small_map = "{\r\n( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) BRICK 0 0 0 1 1\r\n}\r\n";
const std::string small_map_moved = "{\r\n( 8 -8 16 ) ( 72 -8 16 ) ( 8 56 16 ) brick 0 0 0 1 1\r\n}\r\n";
const std::string old_output = "the map from yesterday, which must survive\n";

class windows_output : public testing::Test {
protected:
    // The output exists before every test, so a run that writes to `out` has to replace a file,
    // not just create one.
    void SetUp() override
    {
        write_file(in, small_map);
        write_file(out, old_output);
    }
    // Windows refuses to delete a read-only file. TearDown runs before the members are destroyed,
    // so the attribute is gone by the time `dir` is.
    void TearDown() override { SetFileAttributesW(out.wstring().c_str(), FILE_ATTRIBUTE_NORMAL); }
    strings args() const { return {utf8(in), utf8(out), "8", "-8", "16"}; }
    // On failure this is INVALID_FILE_ATTRIBUTES, which has every bit set, so the tests pair it
    // with a check of the file's contents.
    DWORD attributes() const { return GetFileAttributesW(out.wstring().c_str()); }

    // Must stay above `in` and `out`: members are initialised in order of declaration, and both
    // paths are built from it.
    scratch_dir dir;
    fs::path in = dir / "in.map";
    fs::path out = dir / "out.map";
};

TEST_F(windows_output, read_only_output_is_refused_not_silently_replaced)
{
    ASSERT_TRUE(SetFileAttributesW(out.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    const tool_result r = run_tool(args());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open output '" + utf8(out) + "': the file is read-only"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(out), old_output);
    EXPECT_NE(attributes() & FILE_ATTRIBUTE_READONLY, 0u);
    // Exactly these two names: a refused run may leave no temporary file behind.
    EXPECT_EQ(dir.entries(), (strings{"in.map", "out.map"}));
}

TEST_F(windows_output, replaced_output_keeps_its_attributes)
{
    ASSERT_TRUE(SetFileAttributesW(out.wstring().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const tool_result r = run_tool(args());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(out), small_map_moved);
    EXPECT_NE(attributes() & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// Opens the output the way an editor or a scanner might: others may read it
// but not delete or replace it.
HANDLE hold_open(const fs::path& path)
{
    // Leaving out FILE_SHARE_DELETE is what blocks the replacement. Failure gives
    // INVALID_HANDLE_VALUE, not null, and the caller must close the handle.
    return CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST_F(windows_output, output_held_open_fails_clearly_and_keeps_the_old_map)
{
    const HANDLE holder = hold_open(out);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const tool_result r = run_tool(args());
    // Closed before the checks, so the handle is gone whichever of them fail.
    CloseHandle(holder);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot replace output '" + utf8(out) + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("another program may hold it open"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(out), old_output);
    EXPECT_EQ(dir.entries(), (strings{"in.map", "out.map"}));
}

TEST_F(windows_output, output_released_while_waiting_is_replaced)
{
    const HANDLE holder = hold_open(out);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The run starts while the file is still held and succeeds only if it keeps trying until the
    // handle closes, about 300 ms later.
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(holder);
    });
    const tool_result r = run_tool(args());
    // Joined before the checks, because destroying a thread that is still joinable ends the whole
    // test program.
    release.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(out), small_map_moved);
    EXPECT_EQ(dir.entries(), (strings{"in.map", "out.map"}));
}

TEST_F(windows_output, backslashes_and_slashes_both_separate)
{
    fs::create_directory(dir / "sub");
    std::string mixed = utf8(dir / "sub");
    for (char& c : mixed)
        if (c == '\\') c = '/';
    // The folder part has only forward slashes and the last separator is a backslash, so splitting
    // at `/` alone would take `sub\moved.map` for the file name.
    const tool_result r = run_tool({utf8(in), mixed + "\\moved.map", "8", "-8", "16"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "sub" / "moved.map"), small_map_moved);
    EXPECT_EQ(fs::directory_iterator(dir / "sub")->path().filename(), "moved.map");
}

} // namespace
