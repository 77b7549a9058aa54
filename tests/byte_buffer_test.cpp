#include <gtest/gtest.h>

#include "text/build_checks.h"
#include "text/byte_buffer.h"

namespace {

TEST(byte_buffer, keeps_what_was_committed_across_growth)
{
    byte_buffer b;
    b.append("head ");
    for (int i = 0; i < 1000; ++i) b.push(static_cast<char>('a' + i % 26));
    char* p = b.room(3);
    p[0] = '1', p[1] = '2', p[2] = '3';
    b.commit(2);
    EXPECT_EQ(b.size(), 1007u);
    EXPECT_EQ(b.view().substr(0, 8), "head abc");
    EXPECT_EQ(b.view().substr(1003), "kl12");
}

// The fast route writes whole words into the room it asked for and commits
// fewer bytes; these make sure a writer that goes past its room is caught
// where the build can tell.
TEST(byte_buffer, commit_beyond_the_room_fails_in_checked_builds)
{
    if (!checked_build) GTEST_SKIP() << "commits are checked in debug and sanitizer builds only";
    EXPECT_DEATH(
            {
                byte_buffer b;
                b.room(4);
                b.commit(5);
            },
            "");
}

TEST(byte_buffer, write_beyond_the_room_is_caught_under_address_sanitizer)
{
    if (!address_sanitizer_build) GTEST_SKIP() << "needs AddressSanitizer";
    EXPECT_DEATH(
            {
                byte_buffer b;
                b.reserve(64); // spare capacity that would hide the write
                volatile char* p = b.room(4);
                p[4] = 'x';
            },
            "use-after-poison");
}

} // namespace
