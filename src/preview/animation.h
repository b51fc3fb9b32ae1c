// The startup screen's animation as Windows 95 plays it, on a 640 x 480
// screen, in frames that each hold only what changed since the frame
// before.
#ifndef HUESPIN_PREVIEW_ANIMATION_H
#define HUESPIN_PREVIEW_ANIMATION_H

#include "picture/palette_cycle.h"
#include "picture/startup_bitmap.h"
#include "picture/startup_screen.h"

#include <cstdint>
#include <vector>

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

// What the cycle_frames(start) frames of one cycle are made from.
Animation prepare_animation(const Palette &base, const std::vector<std::uint8_t> &pixels,
                            std::uint8_t start);

// Frame 0 is the whole screen. Every later frame covers the smallest
// rectangle holding the pixels whose colour changed since the frame before;
// within it the pixels that kept their colour are transparent.
Frame animation_frame(const Animation &animation, unsigned frame);

#endif
