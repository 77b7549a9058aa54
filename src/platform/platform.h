#pragma once

// The platform layer (src/platform/): the one place where systems differ.

// Everything that differs between operating systems. platform_posix.cpp and
// platform_windows.cpp implement it; the rest of the tool uses only this.
// Paths are UTF-8 everywhere; every `why` receives the system's own text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// An open file: a descriptor or a handle. Closed when destroyed, unless it
// is one of the standard streams, which belong to the process.
class file {
public:
    file() = default;
    file(file&& other) noexcept : handle_(other.handle_), owned_(other.owned_) { other.handle_ = closed_handle; }
    file& operator=(file&& other) noexcept
    {
        if (this != &other) {
            std::string ignored;
            close(ignored);
            handle_ = std::exchange(other.handle_, closed_handle);
            owned_ = other.owned_;
        }
        return *this;
    }
    file(const file&) = delete;
    file& operator=(const file&) = delete;
    ~file()
    {
        std::string ignored;
        close(ignored);
    }

    bool is_open() const { return handle_ != closed_handle; }

    // Bytes read, 0 at the end, -1 on failure (or on a stop request).
    std::ptrdiff_t read(char* to, std::size_t size, std::string& why);
    // False on failure, or when a stop request cut the write short.
    bool write_all(const char* data, std::size_t size, std::string& why);
    // Back to the first byte, for a second pass over a regular file.
    bool rewind(std::string& why);
    // Starts writing what was written at [offset, offset + size) to disk,
    // without waiting, so that the flush at the end has less left to do.
    // Does nothing where the system has no such call.
    void start_writeback(std::uint64_t offset, std::size_t size);
    // Makes what was written survive a power cut.
    bool flush_to_disk(std::string& why);
    bool close(std::string& why);

    static file standard_input();
    static file standard_output();
    // Takes over a descriptor or handle that the platform layer opened.
    static file owning(std::intptr_t handle) { return file(handle, true); }
    std::intptr_t handle() const { return handle_; }

private:
    static constexpr std::intptr_t closed_handle = -1;
    file(std::intptr_t handle, bool owned) : handle_(handle), owned_(owned) {}

    std::intptr_t handle_ = closed_handle;
    bool owned_ = false;
};

// What is needed to notice that a file changed while it was read.
struct file_state {
    bool regular = false;
    bool directory = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // in the system's own unit; only compared
};

bool describe(const file& f, file_state& state);

// Opens an existing file for reading, in binary mode, without stopping
// another program (or this one) from replacing it meanwhile.
bool open_for_reading(const std::string& path, file& f, std::string& why);

enum class output_kind {
    missing,   // nothing there yet: create it
    regular,   // a file: replace it
    direct,    // a device or a pipe: written directly, opened in `f`
};

// What the output path names; for a direct output, `f` is opened for writing.
// `attributes` are what a replacement must keep (mode bits, or the
// Windows file attributes). Fails on outputs that cannot be replaced safely,
// and on files the user may not write (as cp does).
struct output_target {
    output_kind kind = output_kind::missing;
    std::uint32_t attributes = 0;
    std::int64_t owner = -1; // POSIX: the user and group a replacement keeps, where the system lets it
    std::int64_t group = -1;
};
bool inspect_output(const std::string& path, output_target& target, file& f, std::string& why);

// The file a symbolic link points to, followed to its end; `path` when it is
// not a link.
std::string resolve_links(const std::string& path);

// Where the last path component of `path` starts.
std::size_t file_name_start(const std::string& path);

enum class create_result { created, exists, failed };
// Creates `path` for writing only if nothing is there yet.
create_result create_new(const std::string& path, file& f, std::string& why);

// Gives a new file what the output it replaces had (see output_target).
bool keep_attributes(file& f, const output_target& target, std::string& why);

// Whether two paths name the same regular file: the same file on disk when
// both exist (links and other spellings of a path included), else the same
// name in the same directory. Devices and pipes are never the same file.
bool same_file(const std::string& a, const std::string& b);

// Puts `from` in the place of `to` in one step, flushed through to disk.
bool replace_file(const std::string& from, const std::string& to, std::string& why);
void remove_file(const std::string& path);

// Stop requests: SIGINT, SIGTERM and SIGHUP, or on Windows Ctrl+C,
// Ctrl+Break and closing the console. After catch_stop_requests() they no
// longer end the process; reads and writes under way return early and the
// run asks stop_request() before going on.
void catch_stop_requests();
// The signal number of a stop request (SIGHUP 1, SIGINT 2, SIGTERM 15), or 0.
int stop_request();
// "SIGINT" and so on.
std::string stop_request_name(int signal_number);

// `value` with exactly `digits` digits after the point, correctly rounded,
// at [text, end); returns the end of what was written, or nullptr when it
// does not fit. (Standard libraries differ in whether they can do this.)
char* format_fixed(double value, int digits, char* text, char* end);

// The double nearest the decimal number at [text, end) (an optional sign,
// digits, an optional point and digits, an optional exponent), exactly as
// strtod gives it in the C locale. (Standard libraries differ in whether
// they can do this without strtod.)
double parse_double(const char* text, const char* end);

// The command line as UTF-8 strings, program name first.
std::vector<std::string> arguments(int argc, char** argv);

// Standard streams carry bytes exactly as written.
void use_binary_standard_streams();

} // namespace platform
