/*
 * Cuts an input into whole lines held in one growing buffer, and helps tell whether that input is
 * text and stayed unchanged. Bytes from begin_ to end_ are read but not yet handed out, and those
 * of them before scanned_ are known to hold no LF. next() and next_lines() search the rest, give
 * lines out through hand_out(), and call fill() when they find no LF. The views point into the
 * buffer, so a later call may overwrite them.
 */
#include "io/line_reader.h"

#include <cstring>

bool open_map_input(const std::string& path, std::string_view role, platform::file& input,
                    platform::file_state& before, std::string& error)
{
    before = {};
    if (path == "-") {
        input = platform::file::standard_input();
        platform::describe(input, before);
        return true;
    }
    std::string why;
    if (!platform::open_for_reading(path, input, why)) {
        error = "cannot open " + std::string(role) + " '" + path + "': " + why;
        return false;
    }
    if (platform::describe(input, before) && before.directory) {
        error = "cannot read " + std::string(role) + " '" + path + "': Is a directory";
        return false;
    }
    return true;
}

bool input_changed(const platform::file& input, const platform::file_state& before, std::uint64_t bytes_read)
{
    // A pipe or terminal has no fixed size to compare, so only regular files are checked.
    if (!before.regular) return false;
    platform::file_state after;
    if (!platform::describe(input, after)) return true;
    return after.size != before.size || after.modified != before.modified || bytes_read != before.size;
}

line_reader::line_reader(platform::file& input, std::size_t block_size)
    : input_(input), capacity_(block_size), buffer_(new char[block_size + read_padding])
{
}

std::string_view line_reader::hand_out(std::size_t stop)
{
    const std::string_view taken(buffer_.get() + begin_, stop - begin_);
    begin_ = scanned_ = stop;
    return taken;
}

bool line_reader::next(std::string_view& line)
{
    for (;;) {
        const void* nl = std::memchr(buffer_.get() + scanned_, '\n', end_ - scanned_);
        if (nl) {
            line = hand_out(static_cast<std::size_t>(static_cast<const char*>(nl) - buffer_.get()) + 1);
            return true;
        }
        scanned_ = end_;
        if (at_end_ || !fill()) {
            // A failed read withholds the unfinished line; a plain end of input hands it out
            // without an LF.
            if (failed_ || begin_ == end_) return false;
            line = hand_out(end_);
            return true;
        }
    }
}

std::optional<padded_lines> line_reader::next_lines()
{
    for (;;) {
        // The last LF read so far ends the run; lines are short, so look back.
        for (std::size_t i = end_; i > scanned_; --i) {
            // With "ab", an LF and "cd" buffered, the first two go out and "cd" stays for a later
            // call.
            if (buffer_[i - 1] == '\n') return padded_lines(hand_out(i));
        }
        scanned_ = end_;
        if (at_end_ || !fill()) {
            if (failed_ || begin_ == end_) return std::nullopt;
            return padded_lines(hand_out(end_));
        }
    }
}

// Reads more input after the unfinished line, moving it to the front of the
// buffer and growing the buffer when the line fills it. False at the end.
bool line_reader::fill()
{
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        scanned_ -= begin_;
        begin_ = 0;
    }
    // The move above left begin_ at 0, so a full buffer is one unfinished line; without growing,
    // the read below would have no room.
    if (end_ == capacity_) {
        std::unique_ptr<char[]> bigger(new char[capacity_ * 2 + read_padding]);
        std::memcpy(bigger.get(), buffer_.get(), end_);
        std::memset(bigger.get() + end_, 0, read_padding);
        buffer_ = std::move(bigger);
        capacity_ *= 2;
    }
    const std::ptrdiff_t n = input_.read(buffer_.get() + end_, capacity_ - end_, error_);
    if (n > 0) {
        end_ += static_cast<std::size_t>(n);
        bytes_read_ += static_cast<std::uint64_t>(n);
        std::memset(buffer_.get() + end_, 0, read_padding); // what may be read past the lines is defined
        return true;
    }
    // Zero bytes mean the end and a negative count a failure; both set at_end_, so nothing more is
    // read.
    failed_ = n < 0;
    at_end_ = true;
    return false;
}

bool nul_near_start(std::string_view text, std::uint64_t& checked)
{
    constexpr std::uint64_t near_start = std::uint64_t{64} << 10;
    if (checked >= near_start) return false;
    // With 65000 bytes checked, only 536 of the text are looked at; the return above keeps the
    // subtraction from wrapping below zero.
    text = text.substr(0, static_cast<std::size_t>(near_start - checked));
    checked += text.size();
    return text.find('\0') != std::string_view::npos;
}
