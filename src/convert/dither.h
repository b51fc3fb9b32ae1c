// Mapping a picture's pixels to palette entries, each to its nearest
// colour or by error diffusion that keeps smooth areas smooth.
//
// Like the palette, the same result to the bit on every system: only
// additions, multiplications, divisions and square roots of doubles, in a
// fixed order.
#ifndef HUESPIN_CONVERT_DITHER_H
#define HUESPIN_CONVERT_DITHER_H

#include "convert/palette.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Maps the pixels marked in use to entries first_entry + i of palette[i]:
// each to its nearest colour, or, with dither, by Floyd-Steinberg error
// diffusion in serpentine order. The error is passed only to other pixels
// in use, only as far as the screen's levels can show it, and less of it
// where the picture changes sharply, whose detail hides the grain it would
// add. pixels, use and entries each hold width * height, row by row;
// pixels not in use keep their entries as they are.
void map_to_palette(const std::vector<Colour> &pixels, const std::vector<bool> &use, int width,
                    const std::vector<Rgb> &palette, std::size_t first_entry, bool dither,
                    std::vector<std::uint8_t> &entries);

#endif
