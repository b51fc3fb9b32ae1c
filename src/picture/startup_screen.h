// The startup picture on the screen: its 320 x 400 pixels fill a 4:3
// screen of 640 x 480, each pixel twice as wide as it is stored and 1.2
// times as high.
#ifndef HUESPIN_PICTURE_STARTUP_SCREEN_H
#define HUESPIN_PICTURE_STARTUP_SCREEN_H

#include <cstdint>
#include <vector>

constexpr int screen_width = 640;
constexpr int screen_height = 480;

// The pixels (top row first) as a person saw them: each twice as wide,
// the 400 rows spread over 480 by nearest neighbour, so that every screen
// pixel is one of the picture's.
std::vector<std::uint8_t> screen_pixels(const std::vector<std::uint8_t> &pixels);

#endif
