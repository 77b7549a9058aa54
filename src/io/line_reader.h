#pragma once

// The io layer (src/io/): reading a map in blocks of whole lines, and
// writing outputs so that a failed run never harms an existing file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "text/padded_lines.h"

// Opens an input map read-only ("-" is standard input). False with `error`
// set to a full message naming the map by its `role` ("input", "base map").
// `before` receives what the file looked like when opened.
bool open_map_input(const std::string& path, std::string_view role, platform::file& input,
                    platform::file_state& before, std::string& error);

// True when a regular file no longer has the size and modification time it
// had when opened, or when `bytes_read` differs from that size.
bool input_changed(const platform::file& input, const platform::file_state& before, std::uint64_t bytes_read);

// Whether `text`, which follows the `checked` bytes of the input already
// looked at, holds a NUL byte within the input's first 64 KiB (a map is
// text: a NUL there says the input is none). Adds what it looked at to
// `checked`.
bool nul_near_start(std::string_view text, std::uint64_t& checked);

// What follows a reading of a map without being the reader: it is given
// whole lines in order, each with its line end (the map's last may lack one).
class line_listener {
public:
    virtual void lines_read(std::string_view lines) = 0;

protected:
    ~line_listener() = default;
};

// Splits a file into lines, each with its LF if it has one. Reads in large
// blocks; memory grows only with the longest line.
class line_reader {
public:
    explicit line_reader(platform::file& input, std::size_t block_size = std::size_t{1} << 20);

    // The next line, valid until the following call. False at the end of the
    // input, on a read error (see error()) or on a stop request.
    bool next(std::string_view& line);
    // As next(), but as many whole lines as the buffer holds at once (only
    // the map's last line may lack its LF), with read_padding bytes after
    // them that hold defined (if meaningless) values.
    std::optional<padded_lines> next_lines();

    // The system's text for a failed read, or empty.
    const std::string& error() const { return error_; }
    std::uint64_t bytes_read() const { return bytes_read_; }

private:
    bool fill();
    // Hands out [begin_, stop) and moves past it.
    std::string_view hand_out(std::size_t stop);

    platform::file& input_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t scanned_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    bool failed_ = false;
    std::string error_;
    std::uint64_t bytes_read_ = 0;
};
