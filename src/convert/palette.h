// The startup picture's colours: the screen's VGA palette, which shows 64
// levels a channel; choosing the colours for a picture at those levels;
// and laying colours around the hue circle. Mapping pixels to them is
// dither.h's. The screen's colour cells are vga_cells.cpp's, the median
// cut median_cut.cpp's, its refinement palette.cpp's, and the hue order
// hue_order.cpp's.
//
// Everything here gives the same result, to the bit, on every system and
// compiler the programs are built with (Linux, Windows, WebAssembly): only
// additions, multiplications, divisions and square roots of doubles, no
// transcendental functions of the C library, and every ordering decided by
// a total order, never by how a sort treats ties.
#ifndef HUESPIN_CONVERT_PALETTE_H
#define HUESPIN_CONVERT_PALETTE_H

#include "picture/startup_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A colour in sRGB, each channel from 0 to 255 but not rounded: what the
// scaler makes and the palette is chosen for. Distances between colours
// are squared Euclidean distances in these units.
struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// The startup screen's DAC has 6 bits a channel: level c (0 to 63) shows
// as the 8-bit value c << 2 | c >> 4.
constexpr int vga_levels = 64;
std::uint8_t vga_value(int level);

// Whether each channel of colour is one of the 64 values the screen shows.
bool is_vga_colour(const Rgb &colour);

// The colour the screen shows that is nearest to colour.
Rgb nearest_vga_colour(const Colour &colour);

struct WeightedColour {
    Colour colour;
    double weight = 0; // how many pixels have it
};

// Exactly count colours for pixels: each a colour the screen shows, all
// different from each other and from every colour in taken, chosen to make
// the squared error of each pixel against its nearest colour among these
// and taken small (a median cut, refined by k-means, with each centre kept
// at a colour the screen shows). Where the pixels need fewer, the rest are
// other colours the screen shows that no pixel comes near.
std::vector<Rgb> choose_colours(const std::vector<WeightedColour> &pixels, std::size_t count,
                                const std::vector<Rgb> &taken);

// wanted, in its order, each colour made the nearest colour the screen
// shows that is not yet in the result or in taken: for a palette whose
// order is its author's, kept as far as the screen allows.
std::vector<Rgb> distinct_vga_colours(const std::vector<Rgb> &wanted,
                                      const std::vector<Rgb> &taken);

// colours ordered around the hue circle from red through yellow, green,
// cyan, blue and magenta back towards red, so that a rotation through them
// flows; greys, which have no hue, come first, darkest first.
std::vector<Rgb> in_hue_order(std::vector<Rgb> colours);

// count fully saturated colours evenly around the hue circle, starting at
// red and in hue order, all different colours the screen shows. The
// screen shows 378 fully saturated colours; past that many, the rest are
// the nearest colours left.
std::vector<Rgb> rainbow_colours(std::size_t count);

#endif
