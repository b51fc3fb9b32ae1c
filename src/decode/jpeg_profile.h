// The colour profile of a JPEG, from the APP2 markers libjpeg kept while
// it read the header.
#ifndef HUESPIN_DECODE_JPEG_PROFILE_H
#define HUESPIN_DECODE_JPEG_PROFILE_H

#include "decode/colour_profile.h"

#include <cstdio> // jpeglib.h needs FILE declared first.

#include <jpeglib.h>

// Asks libjpeg to keep the APP2 markers, before it reads the header.
void keep_profile_markers(jpeg_decompress_struct &decompress);

// The profile, for samples in CMYK when cmyk, else in the picture's grey
// or colour.
ProfileChoice jpeg_profile_of(const jpeg_decompress_struct &decompress, bool cmyk);

#endif
