// Windows: wide-character file API with UTF-8 paths, binary streams,
// console control events in place of signals.
#include "platform/windows_api.h"

#include <shellapi.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "platform/platform.h"

namespace windows_api {

std::wstring wide(const std::string& utf8)
{
    // The conversion call rejects a length of zero, so an empty string is answered here. Otherwise
    // the first call only measures and the second fills the buffer; since the length is passed
    // explicitly, no terminating zero is counted.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
    return text;
}

std::string narrow(const wchar_t* text, std::size_t size)
{
    if (size == 0) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::string error_text(DWORD code)
{
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, which is why it goes back through LocalFree. Inserts are
    // ignored because some messages contain placeholders such as %1, for which there are no
    // arguments here.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = n ? narrow(buffer, n) : "system error " + std::to_string(code);
    LocalFree(buffer);
    // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
    // is denied", ready to stand inside a longer message.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

} // namespace windows_api

namespace platform {

using windows_api::error_text;
using windows_api::narrow;
using windows_api::wide;

namespace {

// The usual POSIX numbers, so that stop_request means the same on both systems.
constexpr int signal_hup = 1;
constexpr int signal_int = 2;
constexpr int signal_term = 15;

// How long a replace waits for another program (an indexer, a virus
// scanner, an editor) to let go of the output before giving up.
constexpr int replace_attempts = 40;
// 40 attempts with 50 ms after each make a wait of about 2 s in all.
constexpr DWORD replace_pause_ms = 50;

// How long the console-close handler keeps the process alive while the run
// removes its temporary file; Windows ends the process after about 5 s.
constexpr DWORD close_grace_ms = 4000;

// ReadFile and WriteFile count in 32 bits, so larger sizes are cut into pieces of at most 1 GiB; a
// plain cast would drop the upper bits. A write of 5 GiB takes at least five rounds.
constexpr DWORD max_chunk = 1u << 30;

// A control handler can only hand its news over through a flag like this one.
volatile LONG caught_signal = 0;

HANDLE handle_of(const file& f) { return reinterpret_cast<HANDLE>(f.handle()); }

bool fail_with(DWORD code, std::string& why)
{
    why = error_text(code);
    return false;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Access denied is included because Windows also reports it when the file to be replaced is open
// elsewhere. The price is that a lasting refusal is retried for the full time as well.
bool is_sharing_conflict(DWORD code)
{
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED;
}

// Lets other programs read, write, rename or delete the file while it is open here.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows calls this on a thread of its own, while the run goes on in parallel. TRUE marks the
// event as handled, which keeps the default handler from ending the process at once.
BOOL WINAPI note_control(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        InterlockedExchange(&caught_signal, signal_int);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends as soon as this returns: give the run time to
        // remove its temporary file and exit on its own.
        InterlockedExchange(&caught_signal, signal_hup);
        // The flag has to be set before this sleep, since the run does its cleaning up during it.
        Sleep(close_grace_ms);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

std::ptrdiff_t file::read(char* to, std::size_t size, std::string& why)
{
    // As on POSIX, a stop returns -1 and leaves `why` alone. A read may return less than was asked
    // for, at most max_chunk bytes.
    if (stop_request()) return -1;
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(size < max_chunk ? size : max_chunk);
    if (ReadFile(handle_of(*this), to, wanted, &got, nullptr)) return static_cast<std::ptrdiff_t>(got);
    const DWORD code = GetLastError();
    // A pipe whose writer has gone is reported as an error here, but to a reader it is simply the
    // end of the input.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0; // the writer closed its end
    why = error_text(code);
    return -1;
}

bool file::write_all(const char* data, std::size_t size, std::string& why)
{
    while (size > 0) {
        // Asked before every chunk. The code only supplies a message text; no system call has
        // failed at this point.
        if (stop_request()) return fail_with(ERROR_OPERATION_ABORTED, why);
        DWORD put = 0;
        const DWORD chunk = static_cast<DWORD>(size < max_chunk ? size : max_chunk);
        if (!WriteFile(handle_of(*this), data, chunk, &put, nullptr)) return fail_with(GetLastError(), why);
        data += put;
        size -= put;
    }
    return true;
}

bool file::rewind(std::string& why)
{
    LARGE_INTEGER start{};
    return SetFilePointerEx(handle_of(*this), start, nullptr, FILE_BEGIN) || fail_with(GetLastError(), why);
}

void file::start_writeback(std::uint64_t, std::size_t)
{
    // Windows has no call that starts writing back without waiting for it.
}

bool file::flush_to_disk(std::string& why)
{
    return FlushFileBuffers(handle_of(*this)) || fail_with(GetLastError(), why);
}

bool file::close(std::string& why)
{
    const HANDLE h = handle_of(*this);
    const bool owned = owned_;
    // Cleared before closing, so a second close does nothing and cannot touch a handle value that
    // has been given out again.
    handle_ = closed_handle;
    if (h == INVALID_HANDLE_VALUE || !owned) return true;
    return CloseHandle(h) || fail_with(GetLastError(), why);
}

file file::standard_input()
{
    return file(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE)), false);
}

file file::standard_output()
{
    // What was printed through stdout may still sit in the C library's buffer. Writes through the
    // raw handle bypass that buffer and would otherwise overtake it.
    std::fflush(stdout);
    return file(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)), false);
}

bool describe(const file& f, file_state& state)
{
    state = {};
    // A pipe or console is no failure: the result is true, with the state left at its defaults.
    if (GetFileType(handle_of(f)) != FILE_TYPE_DISK) return true;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle_of(f), &info)) return false;
    state.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    state.regular = !state.directory;
    // Two 32-bit halves joined: high 1 and low 5 give 4294967301.
    state.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    // Counts 100 ns steps since 1601, not nanoseconds since 1970 as on POSIX, so such times can
    // only be compared with others from this system.
    state.modified = static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                               info.ftLastWriteTime.dwLowDateTime);
    return true;
}

bool open_for_reading(const std::string& path, file& f, std::string& why)
{
    // Backup semantics let a directory open too, so that it is named as one.
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail_with(GetLastError(), why);
    f = file::owning(reinterpret_cast<std::intptr_t>(h));
    return true;
}

bool inspect_output(const std::string& path, output_target& target, file& f, std::string& why)
{
    const std::wstring name = wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            why = "Is a directory";
            return false;
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            // Replacing it would silently drop the read-only mark its owner set.
            why = "the file is read-only; clear its read-only attribute to replace it";
            return false;
        }
    }
    // Devices (NUL, CON) and pipes open here; files are only looked at.
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // A missing directory is reported as a missing file here; creating something in it will
        // then fail.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            target = {output_kind::missing, 0};
            return true;
        }
        if (is_sharing_conflict(code) && attributes != INVALID_FILE_ATTRIBUTES) {
            // Held open by another program: try the replace, which waits for it.
            target = {output_kind::regular, attributes};
            return true;
        }
        return fail_with(code, why);
    }
    if (GetFileType(h) == FILE_TYPE_DISK) {
        // The handle was only needed for the test. For a device or pipe it is kept instead and
        // handed back in `f`, ready for writing.
        CloseHandle(h);
        target = {output_kind::regular, attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes};
        return true;
    }
    f = file::owning(reinterpret_cast<std::intptr_t>(h));
    target = {output_kind::direct, 0};
    return true;
}

std::string resolve_links(const std::string& path)
{
    const std::wstring name = wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    // No access rights are asked for, as only the name is wanted. The opening follows the whole
    // chain of links at once, so no loop is needed; a link to nothing, or to a directory, does not
    // open, and the path comes back unchanged.
    const HANDLE h = CreateFileW(name.c_str(), 0, share_all, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path;
    wchar_t final_path[32768];
    const DWORD n = GetFinalPathNameByHandleW(h, final_path, 32768, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    // On success n is the length; when the buffer is too small it is the size needed, hence the
    // upper bound.
    return n > 0 && n < 32768 ? narrow(final_path, n) : path;
}

std::size_t file_name_start(const std::string& path)
{
    std::size_t start = 0;
    // The last match wins: "C:\maps\out.map" gives 8. A colon counts only as the second character,
    // so "C:out.map", relative to the drive's current directory, gives 2.
    for (std::size_t i = 0; i < path.size(); ++i)
        if (is_separator(path[i]) || (i == 1 && path[i] == ':')) start = i + 1;
    return start;
}

create_result create_new(const std::string& path, file& f, std::string& why)
{
    // Share mode 0 keeps other programs from opening the new file until it is closed. CREATE_NEW
    // refuses an existing name in the same step, as O_EXCL does on POSIX.
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        f = file::owning(reinterpret_cast<std::intptr_t>(h));
        return create_result::created;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return create_result::exists;
    why = error_text(code);
    return create_result::failed;
}

bool keep_attributes(file& f, const output_target& target, std::string& why)
{
    const DWORD attributes = target.attributes;
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO info{};
    // Zero would mean "leave the attributes as they are", so a file with none of the kept marks is
    // set to normal. The times in `info` stay zero, which leaves them unchanged.
    info.FileAttributes = (attributes & kept) ? (attributes & kept) : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle_of(f), FileBasicInfo, &info, sizeof info) ||
           fail_with(GetLastError(), why);
}

namespace {

// The volume and index of an existing file on disk, by which two names of
// it compare equal.
bool disk_file_id(const std::wstring& name, BY_HANDLE_FILE_INFORMATION& info, bool& on_disk)
{
    const HANDLE h = CreateFileW(name.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                 nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The return value says only that the name exists; `on_disk` says whether `info` can be
    // compared. A device therefore exists but never matches.
    on_disk = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    return true;
}

std::wstring full_path(const std::wstring& name)
{
    std::vector<wchar_t> full(32768);
    const DWORD n = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    return n > 0 && n < full.size() ? std::wstring(full.data(), n) : name;
}

} // namespace

bool same_file(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    bool a_on_disk = false, b_on_disk = false;
    const bool a_exists = disk_file_id(wide(a), ia, a_on_disk), b_exists = disk_file_id(wide(b), ib, b_on_disk);
    // When only one exists, the other's on-disk flag is still false, so the answer is false.
    if (a_exists || b_exists)
        return a_on_disk && b_on_disk && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
               ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    // Neither is there yet: the same full path, without regard to case.
    const std::wstring fa = full_path(wide(a)), fb = full_path(wide(b));
    return CompareStringOrdinal(fa.c_str(), static_cast<int>(fa.size()), fb.c_str(), static_cast<int>(fb.size()),
                                TRUE) == CSTR_EQUAL;
}

bool replace_file(const std::string& from, const std::string& to, std::string& why)
{
    const std::wstring source = wide(from), target = wide(to);
    DWORD code = 0;
    for (int attempt = 0; attempt < replace_attempts; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        // Fetched right after the failure, before another call can overwrite it. Only a sharing
        // conflict is worth another try; any other error ends the loop at once.
        code = GetLastError();
        if (!is_sharing_conflict(code)) break;
        Sleep(replace_pause_ms);
    }
    why = error_text(code);
    if (is_sharing_conflict(code)) why += " (another program may hold it open)";
    return false;
}

void remove_file(const std::string& path)
{
    DeleteFileW(wide(path).c_str());
}

void catch_stop_requests()
{
    SetConsoleCtrlHandler(note_control, TRUE);
}

int stop_request()
{
    return static_cast<int>(caught_signal);
}

std::string stop_request_name(int signal_number)
{
    switch (signal_number) {
    case signal_int: return "SIGINT";
    case signal_term: return "SIGTERM";
    case signal_hup: return "SIGHUP";
    default: return "signal " + std::to_string(signal_number);
    }
}

std::vector<std::string> arguments(int, char**)
{
    // The narrow argv is in the ANSI code page and loses other characters.
    int count = 0;
    // The array and its strings are one allocated block, so a single LocalFree releases them all.
    // If the call fails, the pointer is null and the result is an empty list.
    wchar_t** wide_args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; wide_args && i < count; ++i) args.push_back(narrow(wide_args[i], wcslen(wide_args[i])));
    LocalFree(wide_args);
    return args;
}

void use_binary_standard_streams()
{
    // In text mode the C library would write each "\n" as "\r\n" and turn it back on reading, so
    // bytes would not pass through unchanged.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

} // namespace platform
