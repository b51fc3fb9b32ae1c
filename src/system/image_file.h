// A disk image as huespin-disk uses it: a file opened for reading, or for
// reading and writing under an exclusive lock taken before anything is
// read, then read and written at offsets, and synced before a write is
// told. One implementation per system: image_file_posix.cpp and
// image_file_windows.cpp.
#ifndef HUESPIN_SYSTEM_IMAGE_FILE_H
#define HUESPIN_SYSTEM_IMAGE_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class ImageAccess { read, read_write };

enum class ImageOpen {
    ok,
    failed, // the file could not be opened or looked at; the error says why
    locked, // another program holds a lock on it (a running virtual machine)
    not_a_file,
};

// An open image. Move-only; closes itself, unchecked, if not closed.
struct ImageFile {
    ImageFile() = default;
    ~ImageFile();
    ImageFile(const ImageFile &) = delete;
    ImageFile &operator=(const ImageFile &) = delete;
    ImageFile(ImageFile &&other) noexcept;
    ImageFile &operator=(ImageFile &&other) noexcept;

    std::intptr_t handle = -1; // a descriptor on POSIX; a HANDLE on Windows
    std::uint64_t size = 0;    // the file's size when opened
    bool writable = false;
};

// Opens the regular file at path. For read_write the whole file is locked
// against other writers and readers that lock (POSIX: an fcntl write lock,
// which QEMU's locks conflict with; Windows: LockFileEx, exclusive, fail
// immediately), and refused as locked when another program holds any lock.
ImageOpen open_image(const std::string &path, ImageAccess access, ImageFile &file,
                     std::string &error);

// Reads or writes exactly size bytes at offset, retrying short counts and
// interruptions; false, with error set, if that fails or the file ends
// first.
bool read_image(const ImageFile &file, std::uint64_t offset, char *buffer, std::size_t size,
                std::string &error);
bool write_image(ImageFile &file, std::uint64_t offset, const char *bytes, std::size_t size,
                 std::string &error);

// Why a read stopped short: the file ended before the bytes asked for.
inline constexpr std::string_view image_ends_early = "the image ends early";

// Whether another program holds a lock on any part of the open file (a
// running virtual machine), found without taking one: POSIX tests for a
// conflicting fcntl lock and tries a flock(2) lock it drops at once;
// Windows tries LockFileEx(LOCKFILE_FAIL_IMMEDIATELY) and UnlockFileEx.
// False when nothing is held or the system cannot tell.
bool image_held_elsewhere(const ImageFile &file);

// Puts everything written on the storage.
bool sync_image(ImageFile &file, std::string &error);

// Closes the file, which drops the lock; a late write error counts.
bool close_image(ImageFile &file, std::string &error);

#endif
