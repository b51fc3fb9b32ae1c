// A JPEG's colour profile and Exif orientation, both taken from the
// application markers libjpeg keeps while it reads the header: libjpeg's
// own reading of the markers is the only one.
#ifndef HUESPIN_DECODE_JPEG_MARKERS_H
#define HUESPIN_DECODE_JPEG_MARKERS_H

#include "decode/colour_profile.h"

#include <cstdio> // jpeglib.h needs FILE declared first.

#include <jpeglib.h>

// Asks libjpeg to keep the APP1 and APP2 markers, before it reads the
// header.
void keep_markers(jpeg_decompress_struct &decompress);

// The profile, for samples in CMYK when cmyk, else in the picture's grey
// or colour.
ProfileChoice jpeg_profile_of(const jpeg_decompress_struct &decompress, bool cmyk);

// The orientation in the first APP1 Exif marker before the first scan;
// as_stored where there is none.
Orientation jpeg_orientation_of(const jpeg_decompress_struct &decompress);

#endif
