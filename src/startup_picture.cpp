// Patches the startup picture with one positioned write: the rest of the
// file is never read, so nothing in it can be misread or rewritten.
#include "startup_picture.h"

#ifdef _WIN32
#include "wide_text.h"

#include <windows.h>

PatchOutcome patch_startup_picture(const char *path, std::uint8_t colour_index)
{
    // Shared for every kind of access, as huespin locks no one out.
    const HANDLE file = CreateFileW(wide_from_utf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return PatchOutcome::open_failed;
    OVERLAPPED position{};
    position.Offset = startup_picture_colour_offset;
    DWORD count = 0;
    const bool written = WriteFile(file, &colour_index, 1, &count, &position) != 0 && count == 1;
    const bool closed = CloseHandle(file) != 0;
    return written && closed ? PatchOutcome::opened : PatchOutcome::write_failed;
}
#else
#include <fcntl.h>
#include <unistd.h>

PatchOutcome patch_startup_picture(const char *path, std::uint8_t colour_index)
{
    const int fd = open(path, O_RDWR);
    if (fd == -1)
        return PatchOutcome::open_failed;
    const bool written = pwrite(fd, &colour_index, 1, startup_picture_colour_offset) == 1;
    // A close can report a write that failed late (on NFS, say), so it counts too.
    const bool closed = close(fd) == 0;
    return written && closed ? PatchOutcome::opened : PatchOutcome::write_failed;
}
#endif
