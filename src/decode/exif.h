// The orientation a camera records in a picture's Exif data: how the
// stored rows are to be turned and mirrored to show the picture upright.
// Read from a JPEG's APP1 marker (which jpeg_markers.h finds) or a PNG's
// eXIf chunk; any fault in the data leaves the picture as stored.
#ifndef HUESPIN_DECODE_EXIF_H
#define HUESPIN_DECODE_EXIF_H

#include "decode/decode.h"

#include <png.h>

#include <string_view>

// What begins the Exif data of a JPEG's APP1 marker (and, now and then, of
// a PNG's eXIf chunk).
constexpr std::string_view exif_header{"Exif\0\0", 6};

// The orientation in Exif data, a TIFF structure (which may follow
// exif_header); as_stored where it holds none, or none that is valid.
Orientation exif_orientation(std::string_view exif);

// Has libpng keep a PNG's eXIf chunk, which it otherwise skips.
void keep_exif_chunk(png_structp png);

// The orientation in a PNG's eXIf chunk before its pixels, once libpng
// has read them; as_stored where there is none.
Orientation png_orientation(png_structp png, png_infop info);

#endif
