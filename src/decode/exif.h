// The orientation a camera records in a picture's Exif data: how the
// stored rows are to be turned and mirrored to show the picture upright.
// Read from a JPEG's APP1 segment or a PNG's eXIf chunk; any fault in the
// data leaves the picture as stored.
#ifndef HUESPIN_DECODE_EXIF_H
#define HUESPIN_DECODE_EXIF_H

#include "decode/decode.h"

#include <png.h>

#include <string_view>

// The orientation in Exif data, a TIFF structure (which may follow
// "Exif\0\0"); as_stored where it holds none, or none that is valid.
Orientation exif_orientation(std::string_view exif);

// The orientation in a JPEG's first APP1 Exif segment before its first
// scan; as_stored where there is none.
Orientation jpeg_orientation(std::string_view jpeg);

// Has libpng keep a PNG's eXIf chunk, which it otherwise skips.
void keep_exif_chunk(png_structp png);

// The orientation in a PNG's eXIf chunk before its pixels, once libpng
// has read them; as_stored where there is none.
Orientation png_orientation(png_structp png, png_infop info);

#endif
