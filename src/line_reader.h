#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Opens the input map read-only ("-" is standard input). Returns the file
// descriptor, or -1 with `error` set to a full message.
int open_map_input(const std::string& path, std::string& error);

// Splits a file descriptor into lines, each with its LF if it has one. Reads
// in large blocks; memory grows only with the longest line.
class line_reader {
public:
    explicit line_reader(int fd, std::size_t block_size = std::size_t{1} << 20);

    // The next line, valid until the following call. False at the end of the
    // input or on a read error (see error()).
    bool next(std::string_view& line);

    // The errno of a failed read, or 0.
    int error() const { return error_; }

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
};
