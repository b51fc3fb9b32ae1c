// Exif data, as cameras record a picture's orientation, and the same
// data put into a PNG (an eXIf chunk) or a JPEG (an APP1 segment) that
// the libraries wrote, for the tests of pictures stored turned.
#ifndef HUESPIN_TESTS_SUPPORT_EXIF_FILES_H
#define HUESPIN_TESTS_SUPPORT_EXIF_FILES_H

#include <string>

// Exif data (a TIFF structure) holding orientation, 1 to 8 or any other
// number, in its first directory after another tag, in either byte order.
// The orientation's value lies at byte 30, the directory's offset at 4
// and its count of entries at 8.
std::string exif_data(int orientation, bool big_endian);

// png with an eXIf chunk of exif just after its header.
std::string png_with_exif(const std::string &png, const std::string &exif);

// jpeg with an APP1 segment of exif just after its start-of-picture marker.
std::string jpeg_with_exif(const std::string &jpeg, const std::string &exif);

#endif
