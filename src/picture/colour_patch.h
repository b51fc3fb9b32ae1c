// The one change huespin makes to a Windows 95 startup picture (LOGO.SYS):
// the first animated palette colour, stored at a fixed offset in its header.
#ifndef HUESPIN_PICTURE_COLOUR_PATCH_H
#define HUESPIN_PICTURE_COLOUR_PATCH_H

#include <cstdint>

enum class PatchOutcome {
    opened,       // the file was opened, the byte written, on the storage, and the file closed
    open_failed,  // the file could not be opened; nothing was written
    write_failed, // the file opened, but writing, storing or closing failed
};

// Overwrites the byte at colour_index_offset of the existing file at path
// with colour_index, and returns once it is on the storage. The file is
// opened for reading and writing, as it is updated in place, but never
// created and never truncated, and no lock is taken on it. Nothing else in
// it is read or changed; a file shorter than the offset grows to just past
// it. Only a file on disk is patched: a device or pipe opened by the name
// gets no byte and is reported as write_failed.
PatchOutcome patch_startup_picture(const char *path, std::uint8_t colour_index);

#endif
