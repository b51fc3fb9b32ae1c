// The disk image on POSIX systems: pread and pwrite in loops, an fcntl
// lock and a flock lock on the whole file, fdatasync.
#include "system/files_posix.h"
#include "system/image_file.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

int descriptor(const ImageFile &file)
{
    return static_cast<int>(file.handle);
}

bool failed_with(std::string &error, int number)
{
    error = error_text(number);
    return false;
}

// A flock(2) lock besides, which some emulators and scripts take and
// which fcntl locks do not see. A file system without flock has none to
// hold against.
ImageOpen flock_whole_file(int fd, std::string &error)
{
    while (flock(fd, LOCK_EX | LOCK_NB) == -1) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return ImageOpen::locked;
        if (errno == ENOLCK || errno == EOPNOTSUPP)
            return ImageOpen::ok;
        error = error_text(errno);
        return ImageOpen::failed;
    }
    return ImageOpen::ok;
}

// An fcntl (process-associated) lock, as QEMU's open file description
// locks conflict with it; flock(2) locks would not see theirs.
ImageOpen lock_whole_file(int fd, std::string &error)
{
    struct flock lock {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however far the file grows
    while (fcntl(fd, F_SETLK, &lock) == -1) {
        if (errno == EINTR)
            continue;
        if (errno == EACCES || errno == EAGAIN)
            return ImageOpen::locked;
        error = error_text(errno);
        return ImageOpen::failed;
    }
    return flock_whole_file(fd, error);
}

ImageOpen opened(int fd, ImageAccess access, ImageFile &file, std::string &error)
{
    struct stat status {
    };
    if (fstat(fd, &status) == -1) {
        error = error_text(errno);
        return ImageOpen::failed;
    }
    if (!S_ISREG(status.st_mode))
        return ImageOpen::not_a_file;
    if (access == ImageAccess::read_write) {
        if (const ImageOpen lock = lock_whole_file(fd, error); lock != ImageOpen::ok)
            return lock;
    }
    file.size = static_cast<std::uint64_t>(status.st_size);
    file.writable = access == ImageAccess::read_write;
    return ImageOpen::ok;
}

} // namespace

ImageFile::~ImageFile()
{
    if (handle != -1)
        (void)close(descriptor(*this));
}

ImageFile::ImageFile(ImageFile &&other) noexcept
    : handle(std::exchange(other.handle, -1)), size(other.size), writable(other.writable)
{
}

ImageFile &ImageFile::operator=(ImageFile &&other) noexcept
{
    if (this != &other) {
        if (handle != -1)
            (void)close(descriptor(*this));
        handle = std::exchange(other.handle, -1);
        size = other.size;
        writable = other.writable;
    }
    return *this;
}

ImageOpen open_image(const std::string &path, ImageAccess access, ImageFile &file,
                     std::string &error)
{
    const int flags = access == ImageAccess::read_write ? O_RDWR : O_RDONLY;
    // O_NONBLOCK: a FIFO named as the image must not hang the open; it is
    // refused as not a file just after.
    const int fd = open(path.c_str(), flags | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd == -1) {
        error = error_text(errno);
        return ImageOpen::failed;
    }
    ImageFile opening;
    opening.handle = fd;
    const ImageOpen status = opened(fd, access, opening, error);
    if (status == ImageOpen::ok)
        file = std::move(opening);
    return status;
}

bool read_image(const ImageFile &file, std::uint64_t offset, char *buffer, std::size_t size,
                std::string &error)
{
    while (size > 0) {
        const ssize_t got = pread(descriptor(file), buffer, size, static_cast<off_t>(offset));
        if (got == -1 && errno == EINTR)
            continue;
        if (got == -1)
            return failed_with(error, errno);
        if (got == 0) {
            error = image_ends_early;
            return false;
        }
        const auto count = static_cast<std::size_t>(got);
        buffer += count;
        size -= count;
        offset += count;
    }
    return true;
}

bool write_image(ImageFile &file, std::uint64_t offset, const char *bytes, std::size_t size,
                 std::string &error)
{
    while (size > 0) {
        const ssize_t put = pwrite(descriptor(file), bytes, size, static_cast<off_t>(offset));
        if (put == -1 && errno == EINTR)
            continue;
        if (put <= 0)
            return failed_with(error, put == 0 ? EIO : errno);
        const auto count = static_cast<std::size_t>(put);
        bytes += count;
        size -= count;
        offset += count;
    }
    return true;
}

bool image_held_elsewhere(const ImageFile &file)
{
    const int fd = descriptor(file);
    struct flock probe {
    };
    probe.l_type = F_WRLCK; // conflicts with a read lock as well
    probe.l_whence = SEEK_SET;
    // F_OFD_GETLK sees the locks of every other description, this
    // program's own included; older kernels have only F_GETLK.
    int got = fcntl(fd, F_OFD_GETLK, &probe);
    if (got == -1 && errno == EINVAL) {
        probe = {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        got = fcntl(fd, F_GETLK, &probe);
    }
    if (got == 0 && probe.l_type != F_UNLCK)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) == -1)
        return errno == EWOULDBLOCK;
    (void)flock(fd, LOCK_UN);
    return false;
}

bool sync_image(ImageFile &file, std::string &error)
{
    while (fdatasync(descriptor(file)) == -1) {
        if (errno != EINTR)
            return failed_with(error, errno);
    }
    return true;
}

bool close_image(ImageFile &file, std::string &error)
{
    const int fd = descriptor(file);
    file.handle = -1;
    // A close interrupted on Linux has closed the descriptor all the same.
    if (close(fd) == -1 && errno != EINTR)
        return failed_with(error, errno);
    return true;
}
