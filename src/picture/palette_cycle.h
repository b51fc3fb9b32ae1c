// The startup screen's colour rule. While Windows 95 starts, the pixels
// stand still and the colours of palette entries from the start colour S
// to 255 rotate: from one step to the next every entry from S to 254 takes
// the colour the entry after it had, and entry 255 takes the colour entry
// S had. A start colour of 0 means no rotation at all: the picture is
// shown still.
#ifndef HUESPIN_PICTURE_PALETTE_CYCLE_H
#define HUESPIN_PICTURE_PALETTE_CYCLE_H

#include "picture/startup_bitmap.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Whether the palette rotates at all from start.
bool palette_cycles(std::uint8_t start);

// Whether entry takes part in the rotation from start.
bool is_animated_entry(std::size_t entry, std::uint8_t start);

// The number of palette entries that rotate: 256 - start, or none for 0.
unsigned animated_entry_count(std::uint8_t start);

// What the reports say when only entry 255 is animated.
constexpr std::string_view only_last_entry_cycles =
    "only colour 255 cycles, into itself, so nothing will move";

// The number of steps in one cycle from start: 256 - start, or 1, the
// picture as stored, when nothing rotates.
unsigned cycle_frames(std::uint8_t start);

// The palette shown at step frame of the cycle from start: entries that
// do not rotate keep their colour; entry i from start to 255 has the
// colour that entry start + (i - start + frame) mod (256 - start) has in
// base.
Palette palette_at(const Palette &base, std::uint8_t start, unsigned frame);

// The entry of base whose colour entry shows at step frame.
std::size_t source_entry(std::uint8_t start, std::size_t entry, unsigned frame);

// How many of pixels use an entry that rotates.
std::size_t animated_pixel_count(const std::vector<std::uint8_t> &pixels, std::uint8_t start);

#endif
