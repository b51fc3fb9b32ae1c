// The disk image on Windows: CreateFileW sharing reads alone while it
// writes, LockFileEx over the whole file, ReadFile and WriteFile at an
// OVERLAPPED offset in loops, FlushFileBuffers.
#include "system/image_file.h"

#include "system/wide_text.h"
#include "system/windows_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <windows.h>

namespace
{

// Each call moves at most this much, well inside a DWORD.
constexpr std::size_t largest_call = std::size_t{1} << 30;

HANDLE handle_of(const ImageFile &file)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the handle is kept as an integer.
    return reinterpret_cast<HANDLE>(file.handle);
}

// The errors a user meets on every system read as they do on POSIX ones.
std::string text_of(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
        return std::strerror(EACCES);
    default:
        return system_error_text(error);
    }
}

bool failed_with(std::string &error, DWORD number)
{
    error = text_of(number);
    return false;
}

OVERLAPPED at(std::uint64_t offset)
{
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset & 0xffffffffU);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return where;
}

// Every byte there is and may ever be: an emulator's lock on any byte
// of the file conflicts with it.
constexpr DWORD whole_low = 0xffffffffU;
constexpr DWORD whole_high = 0xffffffffU;

ImageOpen lock_whole_file(HANDLE file, std::string &error)
{
    OVERLAPPED from_start = at(0);
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, whole_low,
                   whole_high, &from_start) != 0)
        return ImageOpen::ok;
    const DWORD reason = GetLastError();
    if (reason == ERROR_LOCK_VIOLATION)
        return ImageOpen::locked;
    error = text_of(reason);
    return ImageOpen::failed;
}

// A lock left to the close is dropped only when the system gets to it,
// and might still refuse the next program.
void drop_lock(const ImageFile &file)
{
    if (!file.writable)
        return;
    OVERLAPPED from_start = at(0);
    (void)UnlockFileEx(handle_of(file), 0, whole_low, whole_high, &from_start);
}

void unlock_and_close(ImageFile &file)
{
    drop_lock(file);
    (void)CloseHandle(handle_of(file));
    file.handle = -1;
}

bool is_regular_file(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileType(file) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(file, &information) != 0 &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

ImageOpen opened(ImageAccess access, ImageFile &file, std::string &error)
{
    const HANDLE handle = handle_of(file);
    if (!is_regular_file(handle))
        return ImageOpen::not_a_file;
    if (access == ImageAccess::read_write) {
        if (const ImageOpen lock = lock_whole_file(handle, error); lock != ImageOpen::ok)
            return lock;
        file.writable = true;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle, &size) == 0) {
        error = text_of(GetLastError());
        return ImageOpen::failed;
    }
    file.size = static_cast<std::uint64_t>(size.QuadPart);
    return ImageOpen::ok;
}

} // namespace

ImageFile::~ImageFile()
{
    if (handle != -1)
        unlock_and_close(*this);
}

ImageFile::ImageFile(ImageFile &&other) noexcept
    : handle(std::exchange(other.handle, -1)), size(other.size), writable(other.writable)
{
}

ImageFile &ImageFile::operator=(ImageFile &&other) noexcept
{
    if (this != &other) {
        if (handle != -1)
            unlock_and_close(*this);
        handle = std::exchange(other.handle, -1);
        size = other.size;
        writable = other.writable;
    }
    return *this;
}

ImageOpen open_image(const std::string &path, ImageAccess access, ImageFile &file,
                     std::string &error)
{
    const bool writing = access == ImageAccess::read_write;
    // While it writes, others may read but not write; while it reads, anyone
    // may. A program that has the image open to write, or will not share it,
    // is running it.
    const HANDLE handle = CreateFileW(
        wide_from_utf8(path).c_str(), writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
        writing ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        if (reason == ERROR_SHARING_VIOLATION || reason == ERROR_LOCK_VIOLATION)
            return ImageOpen::locked;
        error = text_of(reason);
        return ImageOpen::failed;
    }
    ImageFile opening;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the handle is kept as an integer.
    opening.handle = reinterpret_cast<std::intptr_t>(handle);
    const ImageOpen status = opened(access, opening, error);
    if (status == ImageOpen::ok)
        file = std::move(opening);
    return status;
}

bool read_image(const ImageFile &file, std::uint64_t offset, char *buffer, std::size_t size,
                std::string &error)
{
    while (size > 0) {
        OVERLAPPED where = at(offset);
        DWORD got = 0;
        const auto asked = static_cast<DWORD>(std::min(size, largest_call));
        if (ReadFile(handle_of(file), buffer, asked, &got, &where) == 0 &&
            GetLastError() != ERROR_HANDLE_EOF)
            return failed_with(error, GetLastError());
        if (got == 0) {
            error = image_ends_early;
            return false;
        }
        buffer += got;
        size -= got;
        offset += got;
    }
    return true;
}

bool write_image(ImageFile &file, std::uint64_t offset, const char *bytes, std::size_t size,
                 std::string &error)
{
    while (size > 0) {
        OVERLAPPED where = at(offset);
        DWORD put = 0;
        const auto asked = static_cast<DWORD>(std::min(size, largest_call));
        if (WriteFile(handle_of(file), bytes, asked, &put, &where) == 0)
            return failed_with(error, GetLastError());
        if (put == 0) {
            error = std::strerror(EIO);
            return false;
        }
        bytes += put;
        size -= put;
        offset += put;
    }
    return true;
}

// Whether another program locks any byte: an exclusive lock conflicts
// with any other, shared or not. This program's own lock, held for a
// write, is no one else's.
bool image_held_elsewhere(const ImageFile &file)
{
    if (file.writable)
        return false;
    OVERLAPPED from_start = at(0);
    if (LockFileEx(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   whole_low, whole_high, &from_start) == 0)
        return GetLastError() == ERROR_LOCK_VIOLATION;
    from_start = at(0);
    (void)UnlockFileEx(handle_of(file), 0, whole_low, whole_high, &from_start);
    return false;
}

bool sync_image(ImageFile &file, std::string &error)
{
    if (FlushFileBuffers(handle_of(file)) == 0)
        return failed_with(error, GetLastError());
    return true;
}

bool close_image(ImageFile &file, std::string &error)
{
    drop_lock(file);
    const HANDLE handle = handle_of(file);
    file.handle = -1;
    if (CloseHandle(handle) == 0)
        return failed_with(error, GetLastError());
    return true;
}
