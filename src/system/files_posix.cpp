// Files on POSIX systems: reading, the standard streams, and an output
// made whole inside its folder: a temporary synced, renamed over the
// target, and the folder synced. output_open_posix.cpp opens outputs.
#include "system/files_posix.h"

#include "system/temporaries_posix.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

std::string error_text(int error)
{
    return std::strerror(error);
}

FileIdentity identity_of(const struct stat &status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            true};
}

FileIdentity identity_of_descriptor(int fd)
{
    struct stat status = {};
    if (fstat(fd, &status) != 0)
        return {};
    return identity_of(status);
}

void close_if_open(int &fd)
{
    if (fd != -1)
        (void)close(fd);
    fd = -1;
}

OutputStatus fail(OutputState &output, int error)
{
    output.error = error_text(error);
    return OutputStatus::failed;
}

namespace
{

// Puts the temporary in its target's place unless the name has been taken
// meanwhile: by a rename that replaces nothing or, on a file system that
// has none, by a link, which fails where the name is taken, the
// temporary's own name then dropped. FAT, where LOGO.SYS lives, has the
// first and not the second.
OutputStatus put_in_free_place(OutputState &output)
{
    const int folder = output.folder_fd;
    const char *const temporary = output.temporary.c_str();
    const char *const target = output.target.c_str();
#ifdef RENAME_NOREPLACE
    if (renameat2(folder, temporary, folder, target, RENAME_NOREPLACE) == 0)
        return OutputStatus::ok;
    if (errno != EINVAL && errno != ENOSYS)
        return errno == EEXIST ? OutputStatus::exists : fail(output, errno);
#endif
    if (linkat(folder, temporary, folder, target, 0) != 0)
        return errno == EEXIST ? OutputStatus::exists : fail(output, errno);
    (void)unlinkat(folder, temporary, 0);
    return OutputStatus::ok;
}

OutputStatus put_in_place(OutputState &output)
{
    struct stat status = {};
    const bool exists = fstatat(output.folder_fd, output.target.c_str(), &status, 0) == 0;
    if (exists && lands_on_kept(output, identity_of(status)))
        return OutputStatus::is_kept_file;
    if (output.rules.keep_existing)
        return put_in_free_place(output);
    if (renameat(output.folder_fd, output.temporary.c_str(), output.folder_fd,
                 output.target.c_str()) != 0)
        return fail(output, errno);
    return OutputStatus::ok;
}

} // namespace

int open_for_reading(const std::string &path, FileRead &file)
{
    // O_NOCTTY: a terminal named as a file must not become the controlling one.
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd == -1) {
        file.error = error_text(errno);
        return fd;
    }
    struct stat status = {};
    if (fstat(fd, &status) == 0) {
        file.identity = identity_of(status);
        file.size_hint = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    }
    return fd;
}

long read_some(int fd, char *buffer, std::size_t size, FileRead &file)
{
    for (;;) {
        const ssize_t count = read(fd, buffer, size);
        if (count >= 0 || errno != EINTR) {
            if (count < 0)
                file.error = error_text(errno);
            return static_cast<long>(count);
        }
    }
}

void close_after_reading(int fd)
{
    (void)close(fd);
}

FileIdentity standard_output_identity()
{
    return identity_of_descriptor(STDOUT_FILENO);
}

FileIdentity standard_error_identity()
{
    return identity_of_descriptor(STDERR_FILENO);
}

int standard_output_descriptor()
{
    return STDOUT_FILENO;
}

bool same_place(const OutputState &a, const OutputState &b)
{
    // Only an output that replaces a name has a folder.
    return a.folder_fd != -1 && b.folder_fd != -1 && a.target == b.target &&
           same_file(identity_of_descriptor(a.folder_fd), identity_of_descriptor(b.folder_fd));
}

bool write_fully(OutputState &output, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = write(output.fd, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
            output.written += static_cast<std::uint64_t>(count);
        } else if (count == 0) {
            output.error = error_text(EIO);
            return false;
        } else if (errno != EINTR) {
            output.error = error_text(errno);
            return false;
        }
    }
    return true;
}

OutputStatus finish_file(OutputState &output)
{
    if (output.temporary.empty()) {
        output.identity = identity_of_descriptor(output.fd);
        const bool closed = close(output.fd) == 0;
        output.fd = -1;
        return closed ? OutputStatus::ok : fail(output, errno);
    }
    OutputStatus status = OutputStatus::ok;
    output.identity = identity_of_descriptor(output.fd);
    if (fsync(output.fd) != 0)
        status = fail(output, errno);
    if (close(output.fd) != 0 && status == OutputStatus::ok)
        status = fail(output, errno);
    output.fd = -1;
    if (status == OutputStatus::ok)
        status = put_in_place(output);
    {
        const SignalsHeld held;
        if (status != OutputStatus::ok)
            (void)unlinkat(output.folder_fd, output.temporary.c_str(), 0);
        unguard_temporary(output.slot);
        output.slot = -1;
        output.temporary.clear();
    }
    // The folder is synced so that the new name survives a crash too;
    // file systems that cannot sync a folder say EINVAL.
    if (status == OutputStatus::ok && fsync(output.folder_fd) != 0 && errno != EINVAL)
        status = fail(output, errno);
    close_if_open(output.folder_fd);
    return status;
}

void abandon_output(OutputState &output)
{
    output.pending.clear();
    if (!output.is_standard_output)
        close_if_open(output.fd);
    if (!output.temporary.empty()) {
        const SignalsHeld held;
        (void)unlinkat(output.folder_fd, output.temporary.c_str(), 0);
        unguard_temporary(output.slot);
        output.slot = -1;
        output.temporary.clear();
    }
    close_if_open(output.folder_fd);
}
