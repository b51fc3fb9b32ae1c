// Files on POSIX systems. An output is resolved by the system itself, one
// open folder at a time, and made whole inside that folder: a temporary
// created there, synced, renamed over the target, and the folder synced.
#include "system/files.h"

#include "system/files_platform.h"
#include "system/temporaries_posix.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Links followed in one resolution before giving up, as the system does.
constexpr int most_links = 40;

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

OutputStatus fail(OutputFile &output, int error)
{
    output.error = error_text(error);
    return OutputStatus::failed;
}

// The folder part of path as written ("." when there is none) and the
// name after its last slash.
void split_path(const std::string &path, std::string &folder, std::string &name)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
        return;
    }
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
}

// An existing file: refused when it is to be kept, or when existing files
// are; written to directly when it is not a regular one (a device, a
// FIFO); else replaced from beside it, in the folder where the system
// finds it. Standard output, by any name, is written as standard output.
OutputStatus open_existing(const std::string &path, const struct stat &status, OutputFile &output)
{
    output.existing = identity_of(status);
    if (lands_on_kept(output, output.existing))
        return OutputStatus::is_kept_file;
    if (output.rules.keep_existing)
        return OutputStatus::exists;
    if (same_file(output.existing, standard_output_identity())) {
        // A name of standard output itself, such as /dev/stdout: a file or
        // pipe is written where standard output writes (a file opened to
        // append keeps what it holds), not replaced or opened anew. A
        // closed one, which holds /dev/null opened for reading, takes
        // nothing; so, then, does /dev/null by its own name.
        if ((fcntl(STDOUT_FILENO, F_GETFL) & O_ACCMODE) == O_RDONLY)
            return fail(output, EBADF);
        if (!S_ISCHR(status.st_mode)) {
            output.fd = STDOUT_FILENO;
            output.is_standard_output = true;
            return OutputStatus::ok;
        }
    }
    if (!S_ISREG(status.st_mode)) {
        output.fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (output.fd == -1)
            return fail(output, errno);
        // A name like /dev/fd/3 is checked as what was opened, too.
        output.existing = identity_of_descriptor(output.fd);
        if (lands_on_kept(output, output.existing))
            return OutputStatus::is_kept_file;
        return OutputStatus::ok;
    }
    // A file is replaced only where the program could write it in place,
    // as the system decides when it opens the file for writing (as it does
    // for huespin): root may, a user is refused a read-only file.
    const int probe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe == -1)
        return fail(output, errno);
    (void)close(probe);
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real)
        return fail(output, errno);
    std::string folder;
    split_path(real.get(), folder, output.target);
    output.folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return output.folder_fd == -1 ? fail(output, errno) : OutputStatus::ok;
}

// A name that is not taken yet, in a folder that must exist as the system
// resolves it; a dangling link is followed to where it points, unless
// existing names are kept, when the link itself is one.
OutputStatus open_new(std::string path, OutputFile &output)
{
    for (int links = 0;; ++links) {
        std::string folder;
        split_path(path, folder, output.target);
        if (output.target.empty() || output.target == "." || output.target == "..")
            return fail(output, EISDIR);
        output.folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (output.folder_fd == -1)
            return fail(output, errno);
        struct stat status = {};
        if (fstatat(output.folder_fd, output.target.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? OutputStatus::ok : fail(output, errno);
        if (!S_ISLNK(status.st_mode))
            return fail(output, EEXIST);
        // A link is a name taken, even one that leads nowhere.
        if (output.rules.keep_existing)
            return OutputStatus::exists;
        if (links == most_links)
            return fail(output, ELOOP);
        std::array<char, PATH_MAX> link{};
        const ssize_t length =
            readlinkat(output.folder_fd, output.target.c_str(), link.data(), link.size() - 1);
        if (length < 0)
            return fail(output, errno);
        if (static_cast<std::size_t>(length) == link.size() - 1)
            return fail(output, ENAMETOOLONG);
        close_if_open(output.folder_fd);
        // A relative link leads on from the folder it stands in.
        if (link.front() != '/')
            path = folder.append("/");
        else
            path.clear();
        path.append(link.data(), static_cast<std::size_t>(length));
    }
}

// Creates the temporary beside the target, with the mode of the file it
// replaces or, for a new one, 0666 less the umask. The owner and group of
// the file replaced are kept where the system lets them be given (to root,
// say), as they would be by a write in place.
OutputStatus create_temporary(const struct stat *replaced, OutputFile &output)
{
    const SignalsHeld held;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        output.temporary = ".huespin-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        output.fd = openat(output.folder_fd, output.temporary.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (output.fd != -1 || errno != EEXIST)
            break;
    }
    if (output.fd == -1) {
        output.temporary.clear();
        return fail(output, errno);
    }
    output.slot = guard_temporary(output.folder_fd, output.temporary);
    if (replaced == nullptr)
        return OutputStatus::ok;
    if (fchown(output.fd, replaced->st_uid, replaced->st_gid) != 0 && errno != EPERM)
        return fail(output, errno);
    if (fchmod(output.fd, replaced->st_mode & 07777) != 0)
        return fail(output, errno);
    return OutputStatus::ok;
}

// Puts the temporary in its target's place unless the name has been taken
// meanwhile: by a rename that replaces nothing or, on a file system that
// has none, by a link, which fails where the name is taken, the
// temporary's own name then dropped. FAT, where LOGO.SYS lives, has the
// first and not the second.
OutputStatus put_in_free_place(OutputFile &output)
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

OutputStatus put_in_place(OutputFile &output)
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

OutputStatus open_output(const std::string &path, const OutputRules &rules, OutputFile &output)
{
    output = OutputFile{};
    output.rules = rules;
    struct stat status = {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return fail(output, errno);
    OutputStatus opened = exists ? open_existing(path, status, output) : open_new(path, output);
    if (opened == OutputStatus::ok && output.folder_fd != -1)
        opened = create_temporary(exists ? &status : nullptr, output);
    if (opened != OutputStatus::ok)
        abandon_output(output);
    return opened;
}

bool same_target(const OutputFile &a, const OutputFile &b)
{
    if (a.is_standard_output && b.is_standard_output)
        return true;
    // A device is written to as it is, and a second name for a file keeps
    // its own: only the same name in the same folder is one target.
    return a.folder_fd != -1 && b.folder_fd != -1 && a.target == b.target &&
           same_file(identity_of_descriptor(a.folder_fd), identity_of_descriptor(b.folder_fd));
}

OutputStatus open_standard_output(const OutputRules &rules, OutputFile &output)
{
    output = OutputFile{};
    output.rules = rules;
    output.existing = standard_output_identity();
    if (lands_on_kept(output, output.existing))
        return OutputStatus::is_kept_file;
    output.fd = STDOUT_FILENO;
    output.is_standard_output = true;
    return OutputStatus::ok;
}

bool write_fully(OutputFile &output, std::string_view bytes)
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

OutputStatus finish_file(OutputFile &output)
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

void abandon_output(OutputFile &output)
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
