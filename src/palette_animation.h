// The startup screen's animation as Windows 95 plays it: the picture stands
// still on a 640 x 480 screen while the colours of palette entries from the
// start colour to 255 rotate. Also the frames that show it, each holding
// only what changed since the frame before.
#ifndef HUESPIN_PALETTE_ANIMATION_H
#define HUESPIN_PALETTE_ANIMATION_H

#include "startup_bitmap.h"

#include <cstdint>
#include <vector>

constexpr int screen_width = 640;
constexpr int screen_height = 480;

// The number of frames in one cycle from start: 256 - start.
unsigned cycle_frames(std::uint8_t start);

// The palette shown in frame number frame of the cycle from start: entries
// below start keep their colour; entry i from start to 255 has the colour
// that entry start + (i - start + frame) mod (256 - start) has in base. So
// from one frame to the next every entry i from start to 254 takes the
// colour entry i + 1 had, and entry 255 takes the colour entry start had.
Palette palette_at(const Palette &base, std::uint8_t start, unsigned frame);

// How many of pixels use a colour from start to 255.
std::size_t animated_pixel_count(const std::vector<std::uint8_t> &pixels, std::uint8_t start);

// The 320 x 400 pixels (top row first) as a person saw them on the
// screen: each pixel twice as wide, the 400 rows spread over 480 by
// nearest neighbour, so that every screen pixel is one of the picture's.
std::vector<std::uint8_t> screen_pixels(const std::vector<std::uint8_t> &pixels);

struct Rectangle {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

std::size_t pixel_count(const Rectangle &area);

// One frame as a GIF stores it: a rectangle of the screen, its pixels as
// indices into the animation's colour table, and the index, if any, that
// leaves the pixel of the frame before showing.
struct Frame {
    Rectangle area;
    std::vector<std::uint8_t> indices; // row by row, area.width * area.height
    int transparent_index = -1;        // -1: none
};

// What every frame is made from, worked out once.
struct Animation {
    Palette base{};
    std::uint8_t start = 0;
    std::vector<std::uint8_t> screen; // palette indices, screen_width * screen_height
    std::vector<Rgb> colours;         // every colour any frame shows, each once
    std::array<int, palette_entries> colour_of_entry{};  // base entry -> index into colours
    std::array<Rectangle, palette_entries> entry_area{}; // where each entry is used
    std::array<bool, palette_entries> entry_used{};
};

// The size of a GIF colour table that holds colours: a power of two, at
// least 2.
std::size_t colour_table_size(std::size_t colours);

Animation prepare_animation(const Palette &base, const std::vector<std::uint8_t> &pixels,
                            std::uint8_t start);

// Frame 0 is the whole screen. Every later frame covers the smallest
// rectangle holding the pixels whose colour changed since the frame before;
// within it the pixels that kept their colour are transparent.
Frame animation_frame(const Animation &animation, unsigned frame);

#endif
