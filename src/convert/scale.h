// The slow half of a conversion: a picture decoded and laid onto the
// screen as a fill mode lays it, which the web page keeps while only the
// other settings change.
#ifndef HUESPIN_CONVERT_SCALE_H
#define HUESPIN_CONVERT_SCALE_H

#include "convert/palette.h"
#include "convert/placement.h"
#include "convert/resample.h"
#include "decode/decode.h"

#include <string_view>

struct ScaledPicture {
    DecodeResult decoded;           // its status says whether the rest holds anything
    FillMode mode = FillMode::fill; // as laid onto the screen
    Placement placement;
    int width = 0; // as stored
    int height = 0;
    AreaResampler colours;
    IndexSampler indices; // for an indexed layer
};

// Decodes picture (a whole file's bytes) onto the screen as mode lays it.
// A layer without an alpha channel is opaque wherever it is not black, and
// an indexed layer keeps its indices too.
ScaledPicture scale_picture(std::string_view picture, FillMode mode, bool is_layer);

// A scaled pixel's colour, in sRGB, as it shows laid over the black screen.
Colour over_black(const LinearPixel &pixel);

#endif
