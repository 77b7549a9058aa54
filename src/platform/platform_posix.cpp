// Linux, macOS and other POSIX systems.
#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Bounds the walk in resolve_links, so that links pointing at each other in a circle end it too.
constexpr int max_link_depth = 40;

// A signal handler can only hand its news over through a flag like this one.
volatile std::sig_atomic_t caught_signal = 0;

extern "C" void note_signal(int signal_number)
{
    caught_signal = signal_number;
}

int fd_of(const file& f) { return static_cast<int>(f.handle()); }

bool fail_with(int err, std::string& why)
{
    why = std::strerror(err);
    return false;
}

// Nanoseconds of the modification time, wherever this system keeps them.
template <class stat_record>
std::int64_t modified_ns(const stat_record& st)
{
    // The requires tests work only because the record is a template parameter: outside a template
    // a missing member would be a compile error. Seconds are widened to 64 bits before the
    // multiplication, which a 32-bit time_t would overflow. 2 s and 5 ns give 2000000005.
    if constexpr (requires { st.st_mtim; })
        return std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    else if constexpr (requires { st.st_mtimespec; })
        return std::int64_t{st.st_mtimespec.tv_sec} * 1000000000 + st.st_mtimespec.tv_nsec;
    else
        return std::int64_t{st.st_mtime} * 1000000000;
}

// Keeps the trailing slash, so that a name can be appended directly: "/tmp/out.map" gives "/tmp/",
// and a bare "out.map" gives an empty string.
std::string directory_part(const std::string& path)
{
    const std::size_t start = file_name_start(path);
    return start == 0 ? "" : path.substr(0, start);
}

} // namespace

std::ptrdiff_t file::read(char* to, std::size_t size, std::string& why)
{
    for (;;) {
        // Checked on every round, so a read broken off by EINTR comes back here and sees the
        // signal that caused it. A stop returns -1 with `why` left as it was, unlike a real error;
        // 0 is the end of the input.
        if (stop_request()) return -1;
        const ssize_t n = ::read(fd_of(*this), to, size);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        why = std::strerror(errno);
        return -1;
    }
}

bool file::write_all(const char* data, std::size_t size, std::string& why)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_of(*this), data, size);
        if (n < 0) {
            // An interrupted write is repeated unless a stop was asked for; then it fails with the
            // text for EINTR. stop_request only reads a flag, so errno is still the one from the
            // write.
            if (errno == EINTR && !stop_request()) continue;
            return fail_with(errno, why);
        }
        // A write may take only part of the data: with 100 bytes given and 60 taken, the next
        // round offers the remaining 40.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool file::rewind(std::string& why)
{
    return ::lseek(fd_of(*this), 0, SEEK_SET) == 0 || fail_with(errno, why);
}

// Only a hint to begin writing the range out early. The result is ignored and nothing is promised
// to be on disk afterwards; that takes flush_to_disk.
void file::start_writeback(std::uint64_t offset, std::size_t size)
{
#if defined(__linux__)
    ::sync_file_range(fd_of(*this), static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)size;
#endif
}

bool file::flush_to_disk(std::string& why)
{
    return ::fsync(fd_of(*this)) == 0 || fail_with(errno, why);
}

bool file::close(std::string& why)
{
    const int fd = fd_of(*this);
    const bool owned = owned_;
    // Forgotten before the descriptor is closed, whatever the outcome: a second try after a failed
    // close could hit a descriptor number already reused for something else.
    handle_ = closed_handle;
    if (fd < 0 || !owned) return true;
    return ::close(fd) == 0 || fail_with(errno, why);
}

// Not owned, so closing this object leaves the process's own descriptor open.
file file::standard_input() { return file(STDIN_FILENO, false); }
file file::standard_output() { return file(STDOUT_FILENO, false); }

bool describe(const file& f, file_state& state)
{
    struct stat st {};
    if (::fstat(fd_of(f), &st) != 0) return false;
    state.regular = S_ISREG(st.st_mode);
    state.directory = S_ISDIR(st.st_mode);
    state.size = static_cast<std::uint64_t>(st.st_size);
    state.modified = modified_ns(st);
    return true;
}

bool open_for_reading(const std::string& path, file& f, std::string& why)
{
    // A directory opens here without an error too; describe is what tells it from a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail_with(errno, why);
    f = file::owning(fd);
    return true;
}

bool inspect_output(const std::string& path, output_target& target, file& f, std::string& why)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // stat follows links, so a link whose target is absent also counts as missing. Other
        // errors, such as a directory that may not be searched, are failures.
        if (errno != ENOENT) return fail_with(errno, why);
        target = {output_kind::missing, 0};
        return true;
    }
    if (S_ISREG(st.st_mode)) {
        // The file would be replaced, not written: check as cp would.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return fail_with(errno, why);
        // The mask keeps the permission, set-id and sticky bits and drops the file type: 0100644
        // becomes 0644. keep_attributes later takes these values.
        target = {output_kind::regular, static_cast<std::uint32_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
        return true;
    }
    // Devices and pipes cannot be replaced by a rename without losing them, so they are opened now
    // and handed back in `f`. A directory fails here, since it cannot be opened for writing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return fail_with(errno, why);
    f = file::owning(fd);
    target = {output_kind::direct, 0};
    return true;
}

std::string resolve_links(const std::string& path)
{
    std::string current = path;
    for (int depth = 0; depth < max_link_depth; ++depth) {
        struct stat st {};
        // Also ends the walk at a name that does not exist, so a dangling link resolves to the
        // absent file it points at.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
        if (n <= 0) return current;
        std::string next(target, static_cast<std::size_t>(n));
        // A relative target counts from the directory of the link, not from the working directory:
        // "/a/link" holding "../b/x" becomes "/a/../b/x".
        current = next.front() == '/' ? next : directory_part(current) + next;
    }
    return current;
}

std::size_t file_name_start(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

create_result create_new(const std::string& path, file& f, std::string& why)
{
    // O_EXCL makes the check and the creation one step, so two processes cannot both create the
    // name. An existing name, even a dangling link, is reported as `exists` with `why` untouched.
    // The umask still narrows 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        f = file::owning(fd);
        return create_result::created;
    }
    if (errno == EEXIST) return create_result::exists;
    why = std::strerror(errno);
    return create_result::failed;
}

bool keep_attributes(file& f, const output_target& target, std::string& why)
{
    // Owner first: a change of owner may clear the set-id bits. Where the
    // system refuses the owner (not root), the group alone may still do.
    if (target.owner >= 0 && ::fchown(fd_of(f), static_cast<uid_t>(target.owner), static_cast<gid_t>(target.group)) != 0)
        (void)::fchown(fd_of(f), static_cast<uid_t>(-1), static_cast<gid_t>(target.group));
    // Only this step decides the result; a refused owner or group is let pass.
    return ::fchmod(fd_of(f), static_cast<mode_t>(target.attributes)) == 0 || fail_with(errno, why);
}

bool same_file(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    const bool a_exists = ::stat(a.c_str(), &sa) == 0, b_exists = ::stat(b.c_str(), &sb) == 0;
    // If just one exists they differ. Two existing names match by device and inode, which sees
    // through hard and symbolic links; anything but a regular file, such as a device named twice,
    // never counts as the same.
    if (a_exists || b_exists)
        return a_exists && b_exists && S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Neither is there yet: the same name in the same directory.
    const std::string ra = resolve_links(a), rb = resolve_links(b);
    if (ra.substr(file_name_start(ra)) != rb.substr(file_name_start(rb))) return false;
    const std::string da = directory_part(ra), db = directory_part(rb);
    // Directories are compared by identity, not by spelling, so "out" and "./out" match. An empty
    // directory part means the working directory.
    return ::stat(da.empty() ? "." : da.c_str(), &sa) == 0 && ::stat(db.empty() ? "." : db.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool replace_file(const std::string& from, const std::string& to, std::string& why)
{
    // rename swaps the name in one step: whoever opens `to` gets either the old file or the new
    // one. Both paths must lie on the same file system.
    return ::rename(from.c_str(), to.c_str()) == 0 || fail_with(errno, why);
}

void remove_file(const std::string& path)
{
    ::unlink(path.c_str());
}

// Once this has run, these signals no longer end the process by themselves; long work has to ask
// stop_request, as read and write_all do.
void catch_stop_requests()
{
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: blocking reads and writes return EINTR
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

int stop_request()
{
    return caught_signal;
}

std::string stop_request_name(int signal_number)
{
    switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal_number);
    }
}

std::vector<std::string> arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void use_binary_standard_streams() {}

} // namespace platform
