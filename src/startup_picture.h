// The one change huespin makes to a Windows 95 startup picture (LOGO.SYS):
// the first animated palette colour, stored at a fixed offset in its header.
#ifndef HUESPIN_STARTUP_PICTURE_H
#define HUESPIN_STARTUP_PICTURE_H

#include <cstdint>

// The lowest byte of biClrImportant, the last field of the BITMAPINFOHEADER
// that follows the 14-byte file header.
constexpr unsigned startup_picture_colour_offset = 50;

enum class PatchOutcome {
    opened,       // the file was opened and the byte written and closed
    open_failed,  // the file could not be opened; nothing was written
    write_failed, // the file opened, but positioning, writing or closing failed
};

// Overwrites the byte at startup_picture_colour_offset of the existing file at
// path with colour_index. The file is opened for reading and writing, as it
// is updated in place, but never created and never truncated, and no lock
// is taken on it. Nothing else in it is read or changed; a file shorter than
// the offset grows to just past it.
PatchOutcome patch_startup_picture(const char *path, std::uint8_t colour_index);

#endif
