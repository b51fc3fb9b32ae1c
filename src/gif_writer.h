// The animation as a GIF, made by giflib: the one place that knows its
// calls. The rest of the preview speaks in frames and palettes.
#ifndef HUESPIN_GIF_WRITER_H
#define HUESPIN_GIF_WRITER_H

#include "palette_animation.h"

#include <string>

struct GifResult {
    std::string bytes;
    std::string error; // empty unless giflib failed, when bytes are not a GIF
};

// Every frame of one cycle of the animation, each shown for delay
// hundredths of a second, in a GIF that loops forever.
GifResult encode_gif(const Animation &animation, unsigned delay);

#endif
