/*
 * Writes output so that a regular file is replaced whole or stays as it was: data goes to a
 * temporary file beside the target, and commit flushes it, closes it and renames it into place.
 * open picks the route and records it in kind_: standard output for "-", direct writing for an
 * existing path that is no regular file, a temporary file otherwise. The order is open, any number
 * of writes, then commit. Failures go through fail, which abandons the output, as the destructor
 * does when commit was not reached.
 */
#include "safe_output.h"

#include "interrupts.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int max_link_depth = 40;
constexpr int temp_name_attempts = 100;

std::string directory_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_name_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links, so that the file a link points to is replaced and
// the link itself stays. Works for links whose target does not exist yet.
std::string follow_links(std::string path)
{
    for (int depth = 0; depth < max_link_depth; ++depth) {
        struct stat st {};
        // A path that does not exist ends the walk as well, which is how a link to a missing file
        // resolves to the name to create.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char target[PATH_MAX];
        // readlink writes no terminator, so the string below is built from the returned length.
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) return path;
        std::string next(target, static_cast<std::size_t>(n));
        // A relative target counts from the link's own directory: /a/link pointing to ../b becomes
        // /a/../b.
        path = next.front() == '/' ? next : directory_of(path) + "/" + next;
    }
    return path;
}

std::string random_suffix()
{
    std::random_device random;
    // Two 32-bit values as eight hex digits each, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

bool write_all(int fd, const char* data, std::size_t size, int& err)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal that did not ask the program to stop only restarts the write; once
            // interrupted() holds, EINTR is reported as a failure so that the output is abandoned.
            if (errno == EINTR && !interrupted()) continue;
            err = errno;
            return false;
        }
        // write may take fewer bytes than offered, so the loop goes on with the rest.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

safe_output::~safe_output()
{
    abandon();
}

bool safe_output::open(const std::string& path, std::string& error)
{
    path_ = path;
    if (path == "-") {
        kind_ = kind::standard_output;
        fd_ = STDOUT_FILENO;
        return true;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            // A device or pipe is written in place, since a rename would put a regular file where
            // it was.
            fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd_ < 0) return fail("cannot open output", errno, error);
            kind_ = kind::direct;
            return true;
        }
        return open_temporary(st.st_mode & 07777, true, error);
    }
    if (errno != ENOENT) return fail("cannot open output", errno, error);
    return open_temporary(0, false, error);
}

bool safe_output::open_temporary(mode_t keep_mode, bool keep, std::string& error)
{
    // The temporary file sits in the target's directory because rename works only within one file
    // system.
    target_ = follow_links(path_);
    const std::string prefix = directory_of(target_) + "/." + base_name_of(target_) + ".mapshift-";
    for (int attempt = 0; attempt < temp_name_attempts; ++attempt) {
        std::string candidate = prefix + random_suffix();
        // O_EXCL makes an existing name fail with EEXIST, and the loop then tries another suffix.
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_ = std::move(candidate);
            kind_ = kind::replace;
            // fchmod ignores the umask, so the old mode is carried over exactly. temp_ is already
            // set, so a failure here also removes the file.
            if (keep && ::fchmod(fd_, keep_mode) != 0) return fail("cannot set the mode of output", errno, error);
            return true;
        }
        if (errno != EEXIST) return fail("cannot create output", errno, error);
    }
    return fail("cannot create output", EEXIST, error);
}

bool safe_output::write(std::string_view data, std::string& error)
{
    int err = 0;
    if (write_all(fd_, data.data(), data.size(), err)) return true;
    return fail("cannot write output", err, error);
}

bool safe_output::commit(std::string& error)
{
    if (kind_ == kind::standard_output) {
        kind_ = kind::closed;
        return true;
    }
    // Flushed before the rename, so that a crash cannot leave the target's name on a file whose
    // data never reached the disk.
    if (kind_ == kind::replace && ::fsync(fd_) != 0) return fail("cannot flush output", errno, error);
    const int fd = fd_;
    // Given up before closing, so that abandon does not close the same descriptor again if close
    // fails.
    fd_ = -1;
    if (::close(fd) != 0) return fail("cannot close output", errno, error);
    if (kind_ == kind::replace && ::rename(temp_.c_str(), target_.c_str()) != 0)
        return fail("cannot replace output", errno, error);
    temp_.clear();
    kind_ = kind::closed;
    return true;
}

void safe_output::abandon()
{
    if (fd_ >= 0 && kind_ != kind::standard_output) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    kind_ = kind::closed;
}

bool safe_output::fail(const char* what, int err, std::string& error)
{
    // The caller passes errno by value because the calls in abandon may change it.
    error = std::string(what) + " '" + path_ + "': " + std::strerror(err);
    abandon();
    return false;
}
