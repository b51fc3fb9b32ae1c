// One positioned write, synced: the rest of the file is never read, so
// nothing in it can be misread or rewritten, and no backup is kept, so the
// byte must be on the storage before success is told.
#include "system/in_place_write.h"

#include <fcntl.h>
#include <unistd.h>

InPlaceWrite write_byte_in_place(const char *path, std::size_t offset, std::uint8_t value)
{
    // O_NOCTTY: a terminal named as the file must not become the
    // controlling terminal, to be hung up for others when the program exits.
    const int fd = open(path, O_RDWR | O_NOCTTY);
    if (fd == -1)
        return InPlaceWrite::open_failed;
    const bool written = pwrite(fd, &value, 1, static_cast<off_t>(offset)) == 1;
    // Storage that fails at write-back (a full thin-provisioned volume, a
    // disk error) accepts the write into the page cache, then loses it.
    const bool stored = written && fdatasync(fd) == 0;
    // A close can report a write that failed late (on NFS, say), so it counts too.
    const bool closed = close(fd) == 0;
    return stored && closed ? InPlaceWrite::written : InPlaceWrite::write_failed;
}
