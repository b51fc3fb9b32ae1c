// Patches the startup picture with one positioned write: the rest of the
// file is never read, so nothing in it can be misread or rewritten.
#include "startup_picture.h"

#include <fcntl.h>
#include <unistd.h>

PatchOutcome patch_startup_picture(const char *path, std::uint8_t colour_index)
{
    // Read and write, as the picture is meant to be updated in place; never
    // create a file the user did not have, never truncate the one they have.
    const int fd = open(path, O_RDWR);
    if (fd == -1)
        return PatchOutcome::open_failed;
    const bool written = pwrite(fd, &colour_index, 1, startup_picture_colour_offset) == 1;
    // A close can report a write that failed late (on NFS, say), so it counts too.
    const bool closed = close(fd) == 0;
    return written && closed ? PatchOutcome::opened : PatchOutcome::write_failed;
}
