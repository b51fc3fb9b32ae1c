// The nearest colour of a set to a colour, found without looking at every
// one: the search that choosing a palette and mapping pixels to it share.
// Its answer is the one a search of every colour gives, to the bit: the
// least squared distance, ties to the lowest id.
#ifndef HUESPIN_CONVERT_NEAREST_COLOUR_H
#define HUESPIN_CONVERT_NEAREST_COLOUR_H

#include "convert/palette.h"

#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

// Colours sorted along one channel, so that the nearest to a colour is
// found by looking outwards from its place, stopping once that channel
// alone puts the rest further than the best found. The result is the one a
// search of every colour gives: the least distance, ties to the lowest id.
struct SortedColours {
    int axis = 0;
    std::vector<double> keys; // the axis channel, ascending
    std::vector<Colour> colours;
    std::vector<std::size_t> ids;
    // Below this squared distance from a colour, no other can be as near:
    // a quarter of the squared distance to its nearest neighbour, shrunk a
    // little so that rounding cannot make it claim too much.
    std::vector<double> clear;
    // Each colour's nearest neighbours, nearest first: squared distance
    // and slot, neighbour_count of them a slot.
    std::vector<std::pair<double, std::size_t>> neighbours;
    std::size_t neighbour_count = 0;
};

// Bounds that rounding must not be allowed to stretch are kept this much
// on the safe side.
constexpr double margin = 1e-9;

// No distance yet: further than any.
constexpr double no_distance = std::numeric_limits<double>::infinity();

constexpr std::size_t no_slot = std::numeric_limits<std::size_t>::max();

struct Nearest {
    std::size_t slot = no_slot;
    double distance = no_distance;
    // No colour but the nearest is nearer than this squared distance.
    double others = no_distance;
};

// colours, each known by the id of the same place in ids, sorted for
// searching.
SortedColours sorted_colours(const std::vector<Colour> &colours,
                             const std::vector<std::size_t> &ids);

// The colour nearest to colour; hint, a slot or no_slot, is where the
// search expects it, which only makes it faster.
Nearest nearest_in(const SortedColours &sorted, const Colour &colour, std::size_t hint);

// A palette searched for pixel after pixel: each search starts from the
// entry last found for the same coarse cell of colours (8 values a
// channel), most often the answer.
struct PaletteSearcher {
    SortedColours sorted;
    std::vector<std::size_t> hint_of_cell;
};

PaletteSearcher palette_searcher(const std::vector<Rgb> &palette);

// The palette index nearest to a colour whose channels lie in 0 to 255.
std::size_t nearest_entry(PaletteSearcher &searcher, const Colour &colour);

#endif
