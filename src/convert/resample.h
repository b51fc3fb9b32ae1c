// A picture resampled onto the startup picture's 320 x 400 pixels row by
// row, as its rows come from the decoder, so that only one row of the
// picture is held at a time. Colours are averaged over the area each
// pixel covers, in linear light; a picture whose palette indices are kept
// takes, for each pixel, the index of the picture's pixel under its centre.
#ifndef HUESPIN_CONVERT_RESAMPLE_H
#define HUESPIN_CONVERT_RESAMPLE_H

#include "convert/placement.h"
#include "decode/decode.h"

#include <cstdint>
#include <vector>

// Linear light, each colour channel multiplied by alpha: the colour laid
// over black. Alpha is how much of the pixel the picture covers, opaquely.
struct LinearPixel {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
};

// Which picture pixels, and how much of each, one pixel takes in a
// direction.
struct Contribution {
    int source = 0;
    int target = 0;
    double weight = 0;
};

struct AreaResampler {
    int width = 0; // the picture's
    std::vector<Contribution> across;
    std::vector<Contribution> down;  // sorted by source row
    std::vector<LinearPixel> linear; // one picture row, in linear light
    std::vector<LinearPixel> row;    // the same row, resampled across
    std::vector<LinearPixel> pixels; // the startup picture's, row by row
};

AreaResampler start_area_resampling(int width, int height, const Placement &placement);
void add_row(AreaResampler &resampler, int y, const Rgba *pixels);

struct IndexSampler {
    std::vector<int> column;           // the picture's column under each column's centre, or -1
    std::vector<int> row;              // the picture's row under each row's centre, or -1
    std::vector<std::uint8_t> indices; // the startup picture's, row by row
    std::vector<std::uint8_t> alpha;   // likewise; 0 where the picture does not reach
};

IndexSampler start_index_sampling(int width, int height, const Placement &placement);
void sample_row(IndexSampler &sampler, int y, const Rgba *pixels, const std::uint8_t *indices);

#endif
