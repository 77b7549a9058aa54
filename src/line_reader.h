#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <cstdint>
#include <sys/stat.h>

// Opens the input map read-only ("-" is standard input). Returns the file
// descriptor, or -1 with `error` set to a full message. `before` receives
// what the file looked like when opened.
int open_map_input(const std::string& path, struct stat& before, std::string& error);

// True when a regular file no longer has the size and modification time it
// had when opened, or when `bytes_read` differs from that size.
bool input_changed(int fd, const struct stat& before, std::uint64_t bytes_read);

// Splits a file descriptor into lines, each with its LF if it has one. Reads
// in large blocks; memory grows only with the longest line.
class line_reader {
public:
    explicit line_reader(int fd, std::size_t block_size = std::size_t{1} << 20);

    // The next line, valid until the following call. False at the end of the
    // input or on a read error (see error()).
    bool next(std::string_view& line);

    // The errno of a failed read (EINTR when interrupted), or 0.
    int error() const { return error_; }
    std::uint64_t bytes_read() const { return bytes_read_; }

private:
    bool fill();

    int fd_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t scanned_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    int error_ = 0;
    std::uint64_t bytes_read_ = 0;
};
