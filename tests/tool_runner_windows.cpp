// Starts the tool with CreateProcessW.
#include "platform/windows_api.h"

#include "tool_runner.h"

#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using windows_api::wide;

namespace {

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring quoted(const std::wstring& arg)
{
    // An empty argument has to be quoted too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote, so the run is held back until the next
        // character is known. One backslash then a quote gives 1 * 2 + 1 = 3 backslashes and the
        // quote; one backslash then a letter stays one.
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    // A trailing run meets the closing quote, so it is doubled to keep that quote from being
    // escaped.
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

// A pipe whose `child_end` (0 read, 1 write) the child inherits.
void make_pipe(HANDLE (&ends)[2], int child_end)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&ends[0], &ends[1], &inherit, 0)) throw std::runtime_error("CreatePipe failed");
    // Both ends were created inheritable. If the child also held the parent's end of its input
    // pipe, it would never see end of input.
    SetHandleInformation(ends[1 - child_end], HANDLE_FLAG_INHERIT, 0);
}

// Takes ownership of the handle and reads until every write end is closed, when ReadFile fails.
void drain(HANDLE from, std::string& into)
{
    char chunk[65536];
    DWORD n = 0;
    while (ReadFile(from, chunk, sizeof chunk, &n, nullptr) && n > 0) into.append(chunk, n);
    CloseHandle(from);
}

// Owns its handle as well. A failed write, as when the child exits without reading, just ends the
// loop; the close gives the child its end of input.
void feed(HANDLE to, const std::string& input)
{
    std::size_t written = 0;
    DWORD n = 0;
    while (written < input.size() &&
           WriteFile(to, input.data() + written, static_cast<DWORD>(input.size() - written), &n, nullptr))
        written += n;
    CloseHandle(to);
}

} // namespace

tool_result run_tool(const std::vector<std::string>& args, const tool_options& options)
{
    const fs::path binary = options.binary.empty() ? tool_path() : options.binary;
    const std::wstring application = binary.wstring();
    std::wstring command = quoted(options.program_name.empty() ? application : wide(options.program_name));
    for (const std::string& a : args) command += L" " + quoted(wide(a));

    HANDLE in[2], out[2], err[2];
    make_pipe(in, 0);
    make_pipe(out, 1);
    make_pipe(err, 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in[0];
    startup.hStdOutput = out[1];
    startup.hStdError = err[1];
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    const BOOL started = CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The parent must drop its copies of the child's ends, or the reads in drain would never end.
    CloseHandle(in[0]);
    CloseHandle(out[1]);
    CloseHandle(err[1]);
    tool_result result;
    if (!started) {
        CloseHandle(in[1]);
        CloseHandle(out[0]);
        CloseHandle(err[0]);
        throw std::runtime_error("cannot start " + utf8(binary));
    }
    // All three pipes are served at once, since a child blocked on one full pipe would stop
    // serving the others.
    std::thread writer(feed, in[1], std::cref(options.input));
    std::thread error_reader(drain, err[0], std::ref(result.err));
    drain(out[0], result.out);
    writer.join();
    error_reader.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Codes above INT_MAX turn negative: 0xC0000005 becomes -1073741819.
    result.status = static_cast<int>(status);
    return result;
}

std::string cannot_limit_file_size() { return "Windows has no per-process file size limit"; }
std::string cannot_keep_permission_bits() { return "Windows files have no permission bits"; }

// Returns the reason for a failure, or an empty string on success.
std::string make_unwritable(const fs::path& path)
{
    const std::wstring name = path.wstring();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_READONLY))
        return "cannot set the read-only attribute";
    return "";
}

void make_writable(const fs::path& path)
{
    const std::wstring name = path.wstring();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // Clears just the read-only bit; a path whose attributes cannot be read is skipped silently.
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

std::string null_device() { return "NUL"; }
std::string full_device() { return ""; }

std::string missing_directory_text() { return windows_api::error_text(ERROR_PATH_NOT_FOUND); }
