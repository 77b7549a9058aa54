// Starts the tool with fork and exec.
#include "background_tool.h"
#include "tool_runner.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs in the forked child: only async-signal-safe work until exec.
[[noreturn]] void exec_child(const std::string& binary, std::vector<char*>& argv, const tool_options& options, int in,
                             int out, int err)
{
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    if (options.as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(126);
    if (options.file_size_limit >= 0) {
        ::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails instead of killing
        // Sets the soft and hard limits alike. Limits survive execv, so the tool starts with this
        // one.
        const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
}

// The argument vector for execv; `name` and `args` must outlive it.
std::vector<char*> tool_argv(std::string& name, const std::vector<std::string>& args)
{
    std::vector<char*> argv{name.data()};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

void make_pipe(int (&ends)[2])
{
    if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
    // dup2 clears this flag on its copies, so the tool keeps only descriptors 0 to 2. If it
    // inherited the write end of its own input pipe, it would never see the end of that input.
    for (int fd : ends) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// The exit status, or 128 + the signal number, as a shell reports it.
int wait_status(int pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A tool killed by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Feeds standard input and drains both output pipes without deadlocking.
void pump(int in, const std::string& input, int out, int err, tool_result& result)
{
    std::size_t written = 0;
    // Closing at once lets the tool read end of file. From here on, -1 marks a closed descriptor.
    if (input.empty()) ::close(in), in = -1;
    while (out >= 0 || err >= 0) {
        // poll skips negative descriptors, so closed ends can keep their places in the array.
        pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
        ::poll(fds, 3, -1);
        char chunk[65536];
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? out : err;
            // A hangup counts as readable, because data may still be waiting in the pipe. The read
            // that returns 0 is what ends the stream.
            if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) ::close(fd), fd = -1;
            else (i == 0 ? result.out : result.err).append(chunk, static_cast<std::size_t>(n));
        }
        if (in >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(in, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // A failed write means the tool has stopped reading. With SIGPIPE ignored in run_tool
            // it arrives here as an error, and the rest of the input is dropped.
            if (n <= 0 || written == input.size()) ::close(in), in = -1;
        }
    }
    // Still open when the tool closed both outputs before taking all its input.
    if (in >= 0) ::close(in);
}

} // namespace

tool_result run_tool(const std::vector<std::string>& args, const tool_options& options)
{
    int in[2], out[2], err[2];
    make_pipe(in);
    make_pipe(out);
    make_pipe(err);
    const std::string binary = options.binary.empty() ? tool_path().string() : options.binary.string();
    // A named variable, since argv points into its characters up to execv. The file that runs is
    // still `binary`, whatever argv[0] says.
    std::string name = options.program_name.empty() ? binary : options.program_name;
    std::vector<char*> argv = tool_argv(name, args);

    ::signal(SIGPIPE, SIG_IGN);
    const pid_t pid = ::fork();
    // The parent closes its copies of these three ends below. While it held a write end, the
    // output pipes would never report their end and pump would not return.
    if (pid == 0) exec_child(binary, argv, options, in[0], out[1], err[1]);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    tool_result result;
    // Runs before the wait, because a tool blocked on a full output pipe would never exit.
    pump(in[1], options.input, out[0], err[0], result);
    result.status = wait_status(pid);
    return result;
}

// Output goes to files, so nobody has to drain pipes while the tool runs. The file names are
// fixed: a second tool started in the same directory would truncate the first one's output.
spawned_tool spawn_tool(const std::vector<std::string>& args, const fs::path& output_dir)
{
    spawned_tool tool;
    tool.out_file = output_dir / "spawned.out";
    tool.err_file = output_dir / "spawned.err";
    std::string binary = tool_path().string();
    std::vector<char*> argv = tool_argv(binary, args);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(tool.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(tool.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    tool.pid = ::fork();
    if (tool.pid == 0) exec_child(binary, argv, tool_options{}, in, out, err);
    ::close(in);
    ::close(out);
    ::close(err);
    return tool;
}

tool_result wait_tool(const spawned_tool& tool)
{
    tool_result result;
    // Waiting first means the files hold all the tool wrote. It also reaps the process, so call
    // this once for each spawned tool.
    result.status = wait_status(tool.pid);
    result.out = read_file(tool.out_file);
    result.err = read_file(tool.err_file);
    return result;
}

std::string cannot_limit_file_size() { return ""; }
std::string cannot_keep_permission_bits() { return ""; }

// The flag blocks deletion too, so call make_writable before the scratch_dir goes away: its
// destructor ignores the failure and would leave the file behind.
std::string make_unwritable(const fs::path& path)
{
    // Root ignores permission bits; the immutable flag refuses writes even to root.
    if (std::system(("chattr +i '" + path.string() + "' 2>/dev/null").c_str()) != 0)
        return "chattr +i is not supported on this file system";
    return "";
}

void make_writable(const fs::path& path)
{
    std::system(("chattr -i '" + path.string() + "' 2>/dev/null").c_str());
}

std::string null_device() { return "/dev/null"; }

std::string full_device() { return ::access("/dev/full", W_OK) == 0 ? "/dev/full" : ""; }

std::string missing_directory_text() { return std::strerror(ENOENT); }
