// Reading and writing whole files with plain descriptors, on POSIX systems
// and Windows; paths are UTF-8 throughout.
#include "preview_files.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include "wide_text.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace
{

#ifdef _WIN32
// Shared for reading and writing, as nothing is locked.
int open_to_read(const std::string &path)
{
    int fd = -1;
    (void)_wsopen_s(&fd, wide_from_utf8(path).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0);
    return fd;
}

int create_new(const std::string &path)
{
    int fd = -1;
    (void)_wsopen_s(&fd, wide_from_utf8(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                    _SH_DENYNO, _S_IREAD | _S_IWRITE);
    return fd;
}

int open_to_overwrite(const std::string &path)
{
    int fd = -1;
    (void)_wsopen_s(&fd, wide_from_utf8(path).c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY, _SH_DENYNO,
                    0);
    return fd;
}

long read_some(int fd, char *buffer, std::size_t size)
{
    return _read(fd, buffer, static_cast<unsigned>(size));
}

long write_some(int fd, const char *bytes, std::size_t size)
{
    return _write(fd, bytes, static_cast<unsigned>(size));
}

int close_file(int fd)
{
    return _close(fd);
}

bool rename_over(const std::string &from, const std::string &to)
{
    // MOVEFILE_REPLACE_EXISTING lets the move replace an existing target, as rename does on POSIX.
    return MoveFileExW(wide_from_utf8(from).c_str(), wide_from_utf8(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
}
#else
// O_NOCTTY: a terminal named as a file must not become the controlling one.
int open_to_read(const std::string &path)
{
    // O_CLOEXEC keeps the descriptor out of any program started later.
    return open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
}

int create_new(const std::string &path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
}

int open_to_overwrite(const std::string &path)
{
    return open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
}

long read_some(int fd, char *buffer, std::size_t size)
{
    return read(fd, buffer, size);
}

long write_some(int fd, const char *bytes, std::size_t size)
{
    return write(fd, bytes, size);
}

int close_file(int fd)
{
    return close(fd);
}

bool rename_over(const std::string &from, const std::string &to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}
#endif

std::string system_error_text()
{
    return std::strerror(errno);
}

// Writes all of bytes to fd, then closes it; returns why it failed, or empty.
std::string write_and_close(int fd, std::string_view bytes)
{
    std::string error;
    // A short write advances past what was written and goes on. EINTR retries. A zero return ends
    // the loop as an error, since retrying it could loop forever.
    while (!bytes.empty() && error.empty()) {
        const long written = write_some(fd, bytes.data(), bytes.size());
        if (written > 0)
            bytes.remove_prefix(static_cast<std::size_t>(written));
        else if (written == 0 || errno != EINTR)
            error = written == 0 ? "nothing written" : system_error_text();
    }
    // The descriptor is closed in every case; a close failure is reported only when writing
    // succeeded, so the first error wins.
    if (close_file(fd) != 0 && error.empty())
        error = system_error_text();
    return error;
}

// The file path names, through any symbolic link: what is replaced.
fs::path file_named(const std::string &path)
{
    std::error_code error;
    // Links are resolved so that the rename replaces the file the link points to, not the link; if
    // resolving fails, the path is used as given.
    const fs::path resolved = fs::weakly_canonical(fs::u8path(path), error);
    return error ? fs::u8path(path) : resolved;
}

// A new, empty file beside path, for the bytes that will replace it.
int create_beside(const fs::path &path, std::string &created)
{
    // Tries path.tmp0 up to path.tmp99, for example LOGO.gif.tmp0. It stops at the first free name
    // or at any error other than EEXIST, and gives -1 once all 100 are taken.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = path;
        candidate += ".tmp" + std::to_string(attempt);
        created = candidate.u8string();
        const int fd = create_new(created);
        if (fd != -1 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

FileRead read_file_up_to(const std::string &path, std::size_t limit)
{
    FileRead file;
    const int fd = open_to_read(path);
    if (fd == -1) {
        file.error = system_error_text();
        return file;
    }
    std::array<char, 1 << 16> buffer{};
    // Reading stops once more than limit bytes are held, so up to limit plus one buffer may be
    // read. With limit 100 and a 200-byte file, one read gives 200 bytes, the loop ends, and the
    // bytes are cut to 101.
    while (file.bytes.size() <= limit) {
        const long count = read_some(fd, buffer.data(), buffer.size());
        if (count > 0) {
            file.bytes.append(buffer.data(), static_cast<std::size_t>(count));
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            // Bytes read before the error are kept alongside it.
            file.error = system_error_text();
            break;
        }
    }
    if (file.bytes.size() > limit)
        file.bytes.resize(limit + 1);
    (void)close_file(fd);
    return file;
}

std::string replace_file(const std::string &path, std::string_view bytes)
{
    const fs::path target = file_named(path);
    std::error_code ignored;
    const fs::file_status status = fs::status(target, ignored);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or FIFO cannot be renamed over, so it is written in place; without a create
        // flag, it must already exist.
        const int fd = open_to_overwrite(path);
        return fd == -1 ? system_error_text() : write_and_close(fd, bytes);
    }
    std::string temporary;
    const int fd = create_beside(target, temporary);
    if (fd == -1)
        return system_error_text();
    std::string error = write_and_close(fd, bytes);
    // Rename only after every byte is written and the file closed, so the target never holds a
    // partial file.
    if (error.empty() && !rename_over(temporary, target.u8string()))
        error = system_error_text();
    if (!error.empty())
        (void)fs::remove(fs::u8path(temporary), ignored);
    return error;
}

bool same_file(const std::string &a, const std::string &b)
{
    std::error_code error;
    // The error_code overload does not throw; a missing path sets error, which makes the answer
    // false.
    return fs::equivalent(fs::u8path(a), fs::u8path(b), error) && !error;
}

std::string gif_name_for(const std::string &picture)
{
    // Folders are dropped, so "pics/LOGO.SYS" gives "LOGO.gif"; a name with no extension gets
    // ".gif" added.
    fs::path name = fs::u8path(picture).filename();
    name.replace_extension(".gif");
    return name.u8string();
}
