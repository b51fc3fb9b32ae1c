// The files huespin-preview touches: the picture, opened read-only, read
// whole and never locked, and the GIF, which takes the place of its file
// only once it is written whole.
#ifndef HUESPIN_PREVIEW_FILES_H
#define HUESPIN_PREVIEW_FILES_H

#include <string>
#include <string_view>

struct FileRead {
    std::string bytes;
    std::string error; // empty unless the file could not be read
};

// The file at path, or, if it is larger than limit bytes, its first
// limit + 1 bytes, which show it is larger.
FileRead read_file_up_to(const std::string &path, std::size_t limit);

// Writes bytes as the file at path. A regular file (or a new one) is
// written beside it under another name and renamed over it, so that a
// failure leaves the old file as it was and no half-written one; a device
// or FIFO is written to directly. Returns why it failed, or empty.
std::string replace_file(const std::string &path, std::string_view bytes);

// Whether both paths exist and name the same file, through any link.
bool same_file(const std::string &a, const std::string &b);

// The name of the picture's file with its extension replaced by .gif.
std::string gif_name_for(const std::string &picture);

#endif
