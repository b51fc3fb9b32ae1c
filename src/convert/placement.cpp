// The three ways to lay a picture onto the 4:3 screen.
#include "convert/placement.h"

#include "picture/bitmap_layout.h"
#include "picture/startup_screen.h"

#include <algorithm>

namespace
{

// Lays used, a part of the picture, onto filled, a part of the startup
// picture.
Placement between(const Area &used, const Area &filled)
{
    Placement placement;
    placement.used = used;
    placement.filled = filled;
    placement.scale_x = filled.width / used.width;
    placement.scale_y = filled.height / used.height;
    placement.offset_x = filled.left - used.left * placement.scale_x;
    placement.offset_y = filled.top - used.top * placement.scale_y;
    return placement;
}

// The middle part of the picture that has the screen's shape.
Area middle_four_by_three(double width, double height)
{
    if (width * screen_height > height * screen_width) {
        const double used = height * screen_width / screen_height;
        return {(width - used) / 2, 0, used, height};
    }
    const double used = width * screen_height / screen_width;
    return {0, (height - used) / 2, width, used};
}

// The whole picture as large as the screen holds it, centred, in the
// startup picture's pixels.
Area fitted(double width, double height)
{
    const double on_screen = std::min(double{screen_width} / width, double{screen_height} / height);
    const double across = width * on_screen * startup_width / screen_width;
    const double down = height * on_screen * startup_height / screen_height;
    return {(startup_width - across) / 2, (startup_height - down) / 2, across, down};
}

} // namespace

Placement place_picture(int width, int height, FillMode mode)
{
    const double w = width;
    const double h = height;
    const Area whole_picture{0, 0, w, h};
    const Area whole_screen{0, 0, startup_width, startup_height};
    // A picture of the startup picture's size is taken as one: its pixels
    // are the screen's already, so it fills the screen as it is.
    if (width == startup_width && height == startup_height)
        return between(whole_picture, whole_screen);
    switch (mode) {
    case FillMode::fill:
        return between(middle_four_by_three(w, h), whole_screen);
    case FillMode::fit:
        return between(whole_picture, fitted(w, h));
    case FillMode::stretch:
        break;
    }
    return between(whole_picture, whole_screen);
}

bool exchanges_sides(Orientation orientation)
{
    return orientation >= Orientation::transposed;
}

Placement place_shown(int width, int height, Orientation orientation, FillMode mode)
{
    const bool exchanged = exchanges_sides(orientation);
    const int shown_width = exchanged ? height : width;
    const int shown_height = exchanged ? width : height;
    return place_picture(shown_width, shown_height, mode);
}
