// The median cut that gives the first guess at a picture's colours: its
// pixels gathered into bins by the nearest colour the screen shows, and
// the bins split into boxes, each time the box with the most error.
#ifndef HUESPIN_CONVERT_MEDIAN_CUT_H
#define HUESPIN_CONVERT_MEDIAN_CUT_H

#include "convert/palette.h"

#include <cstddef>
#include <vector>

// The pixels gathered by the colour the screen shows nearest to them: each
// bin keeps its pixels' exact weighted sums, so its mean is theirs.
struct Bin {
    int cell = 0;
    double weight = 0;
    Colour sum;         // of weight * colour
    double squares = 0; // of weight * squared length of colour
};

Colour mean_of(const Bin &bin);

// One bin for each cell that pixels fall in, in the order the pixels
// first fall in them.
std::vector<Bin> binned(const std::vector<WeightedColour> &pixels);

// A box of the median cut: the bins order[begin] to order[end - 1].
struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
    double weight = 0;
    Colour sum;
    double squares = 0;
    bool can_split = false; // more than one bin, and a cut found between them
};

// Up to count boxes, each time splitting the one with the most error;
// box_of_bin tells which box holds each bin.
std::vector<Box> median_cut(const std::vector<Bin> &bins, std::size_t count,
                            std::vector<std::size_t> &box_of_bin);

#endif
