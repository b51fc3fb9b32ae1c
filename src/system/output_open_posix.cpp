// Opening an output on POSIX systems. An output is resolved by the
// system itself, one open folder at a time; a file is replaced from a
// temporary created beside it, in the folder where the system finds it.
#include "system/files_posix.h"

#include "system/temporaries_posix.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace
{

// Links followed in one resolution before giving up, as the system does.
constexpr int most_links = 40;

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
OutputStatus open_existing(const std::string &path, const struct stat &status, OutputState &output)
{
    const FileIdentity existing = identity_of(status);
    if (lands_on_kept(output, existing))
        return OutputStatus::is_kept_file;
    if (output.rules.keep_existing)
        return OutputStatus::exists;
    if (same_file(existing, standard_output_identity())) {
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
        if (lands_on_kept(output, identity_of_descriptor(output.fd)))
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
OutputStatus open_new(std::string path, OutputState &output)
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
OutputStatus create_temporary(const struct stat *replaced, OutputState &output)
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

} // namespace

OutputStatus open_file_output(const std::string &path, OutputState &output)
{
    struct stat status = {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return fail(output, errno);
    OutputStatus opened = exists ? open_existing(path, status, output) : open_new(path, output);
    if (opened == OutputStatus::ok && output.folder_fd != -1)
        opened = create_temporary(exists ? &status : nullptr, output);
    return opened;
}
