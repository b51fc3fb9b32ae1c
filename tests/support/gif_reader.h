// Plays a GIF as a viewer does, with giflib's own reader, so that tests can
// check what each frame shows rather than how it is stored.
#ifndef HUESPIN_TESTS_SUPPORT_GIF_READER_H
#define HUESPIN_TESTS_SUPPORT_GIF_READER_H

#include "picture/startup_bitmap.h"

#include <string>
#include <vector>

struct Point {
    int x;
    int y;
};

struct PlayedGif {
    std::string error; // empty unless the GIF could not be read or played
    int width = 0;
    int height = 0;
    bool loops_forever = false;
    std::vector<int> delays;             // of each frame, in hundredths of a second
    std::vector<std::vector<Rgb>> shown; // at each point, after each frame
};

// Plays bytes frame by frame, noting the colour shown at each of points
// once each frame is drawn.
PlayedGif play_gif(const std::string &bytes, const std::vector<Point> &points);

// The LZW code size byte of each image in bytes, in order, read from the
// GIF's blocks as they stand; empty if the blocks do not parse.
std::vector<int> image_code_sizes(const std::string &bytes);

#endif
