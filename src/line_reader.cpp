/*
 * Opens the input, splits it into lines and tells whether it changed meanwhile. The reader keeps
 * begin_ <= scanned_ <= end_ in one buffer: the unfinished line starts at begin_, no LF stands
 * between begin_ and scanned_, and read bytes stop at end_. next() hands out views into that
 * buffer and calls fill() when no whole line is left. After next() returns false, error() tells a
 * failure from the end.
 */
#include "line_reader.h"

#include "interrupts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_map_input(const std::string& path, struct stat& before, std::string& error)
{
    // If fstat fails on standard input, the zero mode counts as not regular and input_changed()
    // returns false.
    before = {};
    if (path == "-") {
        ::fstat(STDIN_FILENO, &before);
        return STDIN_FILENO;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open input '" + path + "': " + std::strerror(errno);
        return -1;
    }
    struct stat& st = before;
    // A directory can be opened read-only, and only reading it would fail, so it is refused here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = "cannot read input '" + path + "': " + std::strerror(EISDIR);
        return -1;
    }
    return fd;
}

bool input_changed(int fd, const struct stat& before, std::uint64_t bytes_read)
{
    if (!S_ISREG(before.st_mode)) return false;
    struct stat after {};
    // A file that can no longer be examined counts as changed.
    if (::fstat(fd, &after) != 0) return true;
    return after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
           after.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
           bytes_read != static_cast<std::uint64_t>(before.st_size);
}

// block_size must not be zero: doubling would keep it zero, and a read of no bytes looks like the
// end of input.
line_reader::line_reader(int fd, std::size_t block_size)
    : fd_(fd), capacity_(block_size), buffer_(std::make_unique_for_overwrite<char[]>(block_size))
{
}

bool line_reader::next(std::string_view& line)
{
    for (;;) {
        // Starting at scanned_ avoids searching a long line again after each fill.
        const void* nl = std::memchr(buffer_.get() + scanned_, '\n', end_ - scanned_);
        if (nl) {
            const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer_.get()) + 1;
            line = std::string_view(buffer_.get() + begin_, stop - begin_);
            begin_ = scanned_ = stop;
            return true;
        }
        scanned_ = end_;
        if (at_end_ || !fill()) {
            // After a read error the partial line is dropped; at a normal end, "cd" left from
            // "ab\ncd" is returned once without an LF.
            if (error_ || begin_ == end_) return false;
            line = std::string_view(buffer_.get() + begin_, end_ - begin_);
            begin_ = scanned_ = end_;
            return true;
        }
    }
}

// Reads more input after the unfinished line, moving it to the front of the
// buffer and growing the buffer when the line fills it. False at the end.
bool line_reader::fill()
{
    if (begin_ > 0) {
        // This overwrites the bytes behind the previous view. With begin_ 6 and end_ 10, four
        // bytes move and end_ becomes 4.
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        scanned_ -= begin_;
        begin_ = 0;
    }
    if (end_ == capacity_) {
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
        std::memcpy(bigger.get(), buffer_.get(), end_);
        buffer_ = std::move(bigger);
        capacity_ *= 2;
    }
    for (;;) {
        // Checked before every read, so a read broken off by a signal is retried only if no
        // interrupt was requested.
        if (interrupted()) {
            error_ = EINTR;
            at_end_ = true;
            return false;
        }
        const ssize_t n = ::read(fd_, buffer_.get() + end_, capacity_ - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            bytes_read_ += static_cast<std::uint64_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = errno;
        at_end_ = true;
        return false;
    }
}
