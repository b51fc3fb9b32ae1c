// Where a picture lands on the startup screen. The screen is 4:3 (640 x
// 480); the startup picture's 320 x 400 pixels fill it, each shown 2 wide
// and 1.2 high. So that a circle in the picture stays a circle on the
// screen, the picture's part that is used is laid onto the screen's 4:3
// shape and then resampled to 320 x 400.
#ifndef HUESPIN_CONVERT_PLACEMENT_H
#define HUESPIN_CONVERT_PLACEMENT_H

#include "decode/decode.h"

enum class FillMode {
    fill,    // the middle 4:3 part of the picture fills the screen
    fit,     // the whole picture, as large as fits, with black bars
    stretch, // the whole picture fills the screen, whatever its shape
};

// A rectangle in a picture's or the startup picture's pixels; not rounded.
struct Area {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Maps the picture's pixel coordinates to the startup picture's:
// output = input * scale + offset, in each direction.
struct Placement {
    double scale_x = 1;
    double scale_y = 1;
    double offset_x = 0;
    double offset_y = 0;
    Area used;   // the part of the picture that lands on the screen
    Area filled; // where it lands, in the startup picture's pixels
};

// Where a picture of width x height square pixels lands in each mode; one
// of exactly 320 x 400 pixels, taken as a startup picture already, lands
// on the whole screen as it is, in every mode.
Placement place_picture(int width, int height, FillMode mode);

// Whether a picture so oriented is shown with its width and height
// exchanged.
bool exchanges_sides(Orientation orientation);

// Where a picture of width x height stored pixels lands, laid as it is
// shown.
Placement place_shown(int width, int height, Orientation orientation, FillMode mode);

#endif
