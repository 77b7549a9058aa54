// The platform layer of the browser build: no file system, no signals. Its
// files are memory streams (platform_web.h); everything that would touch a
// real file fails with a message saying so.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform_web.h"

namespace platform {

namespace {

memory_stream* stream_of(std::intptr_t handle) { return reinterpret_cast<memory_stream*>(handle); }

constexpr const char* no_files = "the browser page has no files";

} // namespace

// The handle is the stream's address, which stream_of turns back into a pointer. Opening always
// starts from the first byte, even if the stream was read before.
file open_memory(memory_stream& stream)
{
    stream.position = 0;
    return file::owning(reinterpret_cast<std::intptr_t>(&stream));
}

std::ptrdiff_t file::read(char* to, std::size_t size, std::string& why)
{
    if (!is_open()) {
        why = no_files;
        return -1;
    }
    memory_stream& s = *stream_of(handle_);
    // Reads stop at the end of the data: with 10 bytes, position 8 and size 4 this gives 2, and
    // the next read gives 0. The position must never pass the data's size, or the unsigned
    // subtraction would wrap around.
    const std::size_t n = std::min(size, s.data.size() - s.position);
    std::memcpy(to, s.data.data() + s.position, n);
    s.position += n;
    // Called after the position has moved, and also for the empty read at the end.
    if (s.on_read) s.on_read(s, s.context);
    return static_cast<std::ptrdiff_t>(n);
}

bool file::write_all(const char*, std::size_t, std::string& why)
{
    why = no_files;
    return false;
}

bool file::rewind(std::string& why)
{
    if (!is_open()) {
        why = no_files;
        return false;
    }
    stream_of(handle_)->position = 0;
    return true;
}

void file::start_writeback(std::uint64_t, std::size_t) {}

bool file::flush_to_disk(std::string&) { return true; }

bool file::close(std::string&)
{
    handle_ = closed_handle; // the stream belongs to whoever opened it
    return true;
}

file file::standard_input() { return {}; }
file file::standard_output() { return {}; }

bool describe(const file& f, file_state& state)
{
    // Cleared first, so a closed file leaves no old values behind, and an open one keeps the
    // default modification time.
    state = {};
    if (!f.is_open()) return false;
    state.regular = true;
    state.size = stream_of(f.handle())->data.size();
    return true;
}

bool open_for_reading(const std::string&, file&, std::string& why)
{
    why = no_files;
    return false;
}

bool inspect_output(const std::string&, output_target&, file&, std::string& why)
{
    why = no_files;
    return false;
}

std::string resolve_links(const std::string& path) { return path; }

std::size_t file_name_start(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

create_result create_new(const std::string&, file&, std::string& why)
{
    why = no_files;
    return create_result::failed;
}

bool keep_attributes(file&, const output_target&, std::string&) { return true; }

// With no files to look up, only the spelling counts: "a" and "./a" differ.
bool same_file(const std::string& a, const std::string& b) { return a == b; }

bool replace_file(const std::string&, const std::string&, std::string& why)
{
    why = no_files;
    return false;
}

void remove_file(const std::string&) {}

void catch_stop_requests() {}
int stop_request() { return 0; }
std::string stop_request_name(int) { return {}; }

// No string can be made from a char**, so the braces choose the constructor that takes a pair of
// iterators, not a list of two strings.
std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

void use_binary_standard_streams() {}

// The browser build's library has no from_chars for doubles.
double parse_double(const char* text, const char* end)
{
    // strtod stops only at a character it cannot use or at a terminating zero, so it gets a copy
    // that ends where the number does instead of reading on past `end`.
    const std::string terminated(text, end);
    return std::strtod(terminated.c_str(), nullptr);
}

// The C library of the browser build formats doubles exactly.
char* format_fixed(double value, int digits, char* text, char* end)
{
    const int n = std::snprintf(text, static_cast<std::size_t>(end - text), "%.*f", digits, value);
    // snprintf returns the length without the terminating zero, which needs room too: 1.5 with two
    // digits is "1.50", so n is 4 and the buffer must hold at least 5. A cut-off text gives null;
    // otherwise the result points just behind the last digit.
    return n >= 0 && n < end - text ? text + n : nullptr;
}

} // namespace platform
