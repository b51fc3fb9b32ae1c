// A picture resampled onto the startup picture's 320 x 400 pixels row by
// row, as its rows come from the decoder, so that only one row of the
// picture is held at a time. Colours are averaged over the area each
// pixel covers, in linear light; a picture whose palette indices are kept
// takes, for each pixel, the index of the picture's pixel under its centre.
// A picture stored turned or mirrored is laid as it is shown: each stored
// row lands on a row or a column of the screen, either way round.
#ifndef HUESPIN_CONVERT_RESAMPLE_H
#define HUESPIN_CONVERT_RESAMPLE_H

#include "convert/placement.h"
#include "decode/decode.h"

#include <cstddef>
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

// Which picture pixel, and how much of it, one pixel takes in a direction.
struct Contribution {
    int source = 0;
    int target = 0;
    double weight = 0;
};

// Where the stored picture's rows go: each is a line of the startup
// picture (one of its rows, or for a picture turned a quarter, one of its
// columns), and its pixels lie along that line.
struct LineLayout {
    int rows = 0;               // the stored picture's
    bool rows_reversed = false; // the last stored row lands first
    double scale = 1;           // a stored row's position on the screen's axis
    double offset = 0;          // is row * scale + offset
    int lines = 0;              // the startup picture's lines across that axis
    std::size_t line_step = 0;  // from one line to the next, in pixels
    std::size_t along_step = 0; // from one pixel of a line to the next
};

struct AreaResampler {
    LineLayout layout;
    std::vector<Contribution> across; // stored columns to pixels along a line
    int first_column = 0;             // the first and last stored columns used
    int last_column = -1;
    int first_along = 0; // the first and last pixels along a line that they reach
    int last_along = -1;
    std::vector<LinearPixel> linear; // the used part of one stored row, in linear light
    std::vector<LinearPixel> row;    // the same row, resampled along a line
    // Where many narrow rows make each line, they are gathered, weighted,
    // into open_line before it is resampled along once, so that a row
    // costs its own width and not the line's.
    bool gathering = false;
    int open_line = -1;
    std::vector<LinearPixel> gathered;
    std::vector<LinearPixel> pixels; // the startup picture's, row by row
};

// width and height as stored (or as delivered, for a JPEG decoded
// smaller); placement made for the picture as shown.
AreaResampler start_area_resampling(int width, int height, Orientation orientation,
                                    const Placement &placement);
void add_row(AreaResampler &resampler, int y, const Rgba *pixels);
// Adds what is still gathered, once the last row has been added.
void finish_rows(AreaResampler &resampler);

struct IndexSampler {
    LineLayout layout;
    std::vector<int> along;            // the stored column under each pixel's centre, or -1
    std::vector<int> lines;            // the row position under each line's centre, -1 to rows
    std::vector<std::uint8_t> indices; // the startup picture's, row by row
    std::vector<std::uint8_t> alpha;   // likewise; 0 where the picture does not reach
};

IndexSampler start_index_sampling(int width, int height, Orientation orientation,
                                  const Placement &placement);
void sample_row(IndexSampler &sampler, int y, const Rgba *pixels, const std::uint8_t *indices);

#endif
