// Files on Windows. Paths are UTF-8 until they reach the system, which
// takes them in UTF-16 and resolves them itself (".." included) into the
// full path that every step then uses.
#include "system/files.h"

#include "system/files_platform.h"
#include "system/windows_errors.h"
#include "system/windows_path.h"

#include "system/wide_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

namespace
{

std::string error_text(int error)
{
    return std::strerror(error);
}

// Volume serial number plus a 64-bit file index built from its two halves, so high 1 and low 5
// give 0x100000005. If the handle cannot be queried, it returns a value-initialized identity.
FileIdentity identity_of_handle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0)
        return {};
    const std::uint64_t index =
        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    return {information.dwVolumeSerialNumber, index, true};
}

// Maps a C runtime descriptor to the system handle that the Win32 calls below take.
HANDLE handle_of(int fd)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime keeps handles as integers.
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

OutputStatus fail(OutputState &output, DWORD error)
{
    output.error = system_error_text(error);
    return OutputStatus::failed;
}

OutputStatus fail_errno(OutputState &output, int error)
{
    output.error = error_text(error);
    return OutputStatus::failed;
}

// What look_at found. When the path could not be opened, exists stays false and error holds
// GetLastError.
struct Existing {
    bool exists = false;
    bool on_disk = false;
    bool is_folder = false;
    FileIdentity identity;
    DWORD error = ERROR_SUCCESS;
};

Existing look_at(const std::wstring &path)
{
    Existing existing;
    // Attributes only, full sharing and OPEN_EXISTING, so nothing is created and no other user is
    // blocked. Backup semantics let folders open too.
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        existing.error = GetLastError();
        return existing;
    }
    existing.exists = true;
    // False for consoles, pipes and other devices, which open_file_output writes in place.
    existing.on_disk = GetFileType(file) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION information{};
    // Treated as not a folder when the information query fails.
    existing.is_folder = GetFileInformationByHandle(file, &information) != 0 &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    existing.identity = identity_of_handle(file);
    CloseHandle(file);
    return existing;
}

int open_wide(const std::wstring &path, int flags)
{
    int fd = -1;
    (void)_wsopen_s(&fd, path.c_str(), flags | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    return fd;
}

// Whether the program could write the existing file in place, as the
// system decides when it opens the file for writing: a read-only one, or
// one its user may not write, is refused.
DWORD writable(const std::wstring &path)
{
    // Opening for write with OPEN_EXISTING tests the permission without truncating, so a refusal
    // shows before any temporary exists.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

OutputStatus create_temporary(const std::wstring &target, OutputState &output)
{
    // Keeps everything up to and including the last backslash, so "C:\out\a.png" gives "C:\out\".
    // The temporary then sits beside the target for the later MoveFileExW.
    const std::wstring folder = target.substr(0, target.find_last_of(L'\\') + 1);
    // _O_EXCL fails with EEXIST on a taken name, so the next attempt number is tried. Any other
    // error stops the loop at once. After 1000 taken names it fails with EEXIST.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::wstring name = folder + L".huespin-" + std::to_wstring(GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(attempt);
        output.fd = open_wide(name, _O_WRONLY | _O_CREAT | _O_EXCL);
        if (output.fd != -1 || errno != EEXIST) {
            if (output.fd != -1)
                output.temporary = utf8_from_wide(name);
            break;
        }
    }
    return output.fd == -1 ? fail_errno(output, errno) : OutputStatus::ok;
}

} // namespace

// The 512-character buffer bounds the message.
std::string system_error_text(unsigned long error)
{
    std::array<wchar_t, 512> text{};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::wstring message(text.data(), length);
    // Trailing line ends, dots and spaces go, so "Access is denied.\r\n" becomes "Access is
    // denied".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    // With no text, as when FormatMessageW fails and returns 0, code 5 reads "error 5".
    return message.empty() ? "error " + std::to_string(error) : utf8_from_wide(message);
}

int open_for_reading(const std::string &path, FileRead &file)
{
    const int fd = open_wide(wide_from_utf8(path), _O_RDONLY);
    if (fd == -1) {
        file.error = error_text(errno);
        return fd;
    }
    file.identity = identity_of_handle(handle_of(fd));
    LARGE_INTEGER size{};
    // Only disk files get a size hint; a pipe's size says nothing about what it will deliver.
    if (GetFileType(handle_of(fd)) == FILE_TYPE_DISK && GetFileSizeEx(handle_of(fd), &size) != 0)
        file.size_hint = static_cast<std::uint64_t>(size.QuadPart);
    return fd;
}

long read_some(int fd, char *buffer, std::size_t size, FileRead &file)
{
    // A count of 0 means the end; a negative count also sets file.error.
    const int count = _read(fd, buffer, static_cast<unsigned>(size));
    if (count < 0)
        file.error = error_text(errno);
    return count;
}

void close_after_reading(int fd)
{
    (void)_close(fd);
}

FileIdentity standard_output_identity()
{
    return identity_of_handle(GetStdHandle(STD_OUTPUT_HANDLE));
}

FileIdentity standard_error_identity()
{
    return identity_of_handle(GetStdHandle(STD_ERROR_HANDLE));
}

OutputStatus open_file_output(const std::string &path, OutputState &output)
{
    // The order matters. The kept-file check comes before the folder and keep_existing checks. A
    // temporary is made only after every refusal has been ruled out.
    const std::wstring target = full_path(wide_from_utf8(path));
    const Existing existing = look_at(target);
    // A missing file is the usual case for a new output; any other lookup failure ends here.
    if (!existing.exists && existing.error != ERROR_FILE_NOT_FOUND)
        return fail(output, existing.error);
    output.target = utf8_from_wide(target);
    if (lands_on_kept(output, existing.identity))
        return OutputStatus::is_kept_file;
    if (existing.is_folder)
        return fail_errno(output, EISDIR);
    if (existing.exists && output.rules.keep_existing)
        return OutputStatus::exists;
    if (existing.exists && !existing.on_disk) {
        // With no target, same_place never matches this output, and finish_file skips the rename
        // because no temporary is set.
        output.target.clear();
        output.fd = open_wide(target, _O_WRONLY);
        return output.fd == -1 ? fail_errno(output, errno) : OutputStatus::ok;
    }
    if (existing.exists) {
        if (const DWORD error = writable(target); error != ERROR_SUCCESS)
            return fail(output, error);
    }
    return create_temporary(target, output);
}

namespace
{

// Full paths name the same file whatever the case of their ASCII letters;
// other letters are left to the check when the output is finished.
bool same_path(std::string_view a, std::string_view b)
{
    // Subtracting 32 maps 'a' (97) to 'A' (65). Bytes of non-ASCII UTF-8 letters pass unchanged.
    const auto folded = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&folded](char x, char y) { return folded(x) == folded(y); });
}

} // namespace

bool same_place(const OutputState &a, const OutputState &b)
{
    // An output without a target, such as a device, shares a place with nothing.
    return !a.target.empty() && same_path(a.target, b.target);
}

int standard_output_descriptor()
{
    return _fileno(stdout);
}

bool write_fully(OutputState &output, std::string_view bytes)
{
    while (!bytes.empty()) {
        // Each call moves at most 1 MiB, so the count fits an unsigned. A 3 MiB buffer takes at
        // least three calls.
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1 << 20));
        const int count = _write(output.fd, bytes.data(), chunk);
        // A zero count is reported as EIO instead of looping forever.
        if (count <= 0) {
            output.error = error_text(count == 0 ? EIO : errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
        output.written += static_cast<std::uint64_t>(count);
    }
    return true;
}

OutputStatus finish_file(OutputState &output)
{
    // Read before _close, while the handle is still valid.
    output.identity = identity_of_handle(handle_of(output.fd));
    OutputStatus status = OutputStatus::ok;
    // Only a temporary is flushed before its rename; in-place device writes are not.
    if (!output.temporary.empty() && FlushFileBuffers(handle_of(output.fd)) == 0)
        status = fail(output, GetLastError());
    // A close failure is recorded only if nothing failed earlier, so the first error is the one
    // kept.
    if (_close(output.fd) != 0 && status == OutputStatus::ok)
        status = fail_errno(output, errno);
    output.fd = -1;
    if (output.temporary.empty())
        return status;
    const std::wstring temporary = wide_from_utf8(output.temporary);
    const std::wstring target = wide_from_utf8(output.target);
    // The target is looked at again, since a kept file may have come to sit there while the output
    // was written.
    if (status == OutputStatus::ok && lands_on_kept(output, look_at(target).identity))
        status = OutputStatus::is_kept_file;
    // Without REPLACE_EXISTING, a target that appeared meanwhile makes the move fail with
    // ERROR_ALREADY_EXISTS, reported as exists.
    const DWORD replace = output.rules.keep_existing ? 0 : MOVEFILE_REPLACE_EXISTING;
    if (status == OutputStatus::ok &&
        MoveFileExW(temporary.c_str(), target.c_str(), replace | MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD error = GetLastError();
        status = error == ERROR_ALREADY_EXISTS && output.rules.keep_existing ? OutputStatus::exists
                                                                             : fail(output, error);
    }
    // On any failure the temporary is removed, so no partial file stays beside the target.
    if (status != OutputStatus::ok)
        (void)DeleteFileW(temporary.c_str());
    output.temporary.clear();
    return status;
}

void abandon_output(OutputState &output)
{
    output.pending.clear();
    // Standard output's descriptor is never closed here.
    if (!output.is_standard_output && output.fd != -1)
        (void)_close(output.fd);
    output.fd = -1;
    if (!output.temporary.empty())
        (void)DeleteFileW(wide_from_utf8(output.temporary).c_str());
    output.temporary.clear();
}
