// Overwriting one byte of an existing file where it lies, durably: the
// system's part of huespin's patch.
#ifndef HUESPIN_SYSTEM_IN_PLACE_WRITE_H
#define HUESPIN_SYSTEM_IN_PLACE_WRITE_H

#include <cstddef>
#include <cstdint>

enum class InPlaceWrite {
    written,      // the byte is on the storage and the file closed
    open_failed,  // the file could not be opened; nothing was written
    write_failed, // the file opened, but writing, storing or closing failed
};

// Writes value at offset of the existing file at path (UTF-8 on Windows)
// and returns once it is on the storage. The file is opened for reading
// and writing, but never created or truncated, and no lock is taken on it;
// nothing else in it is read or changed, and a file shorter than offset
// grows to just past it. Only a file on disk is written: a device or pipe
// opened by the name gets no byte, and write_failed.
InPlaceWrite write_byte_in_place(const char *path, std::size_t offset, std::uint8_t value);

#endif
