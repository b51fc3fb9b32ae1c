// The animation as a GIF, made by giflib: the one place that knows its
// calls. The rest of the preview speaks in frames and palettes.
#ifndef HUESPIN_PREVIEW_GIF_WRITER_H
#define HUESPIN_PREVIEW_GIF_WRITER_H

#include "preview/animation.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Takes the GIF's bytes as giflib makes them; false stops the writing.
using ByteSink = std::function<bool(std::string_view bytes)>;

struct GifWritten {
    std::uint64_t size = 0; // bytes handed to the sink
    std::string error;      // empty unless giflib or the sink failed
};

// Every frame of one cycle of the animation, each shown for delay
// hundredths of a second, in a GIF that loops forever. The frames are made
// and handed over one at a time, so memory does not grow with the GIF.
GifWritten write_gif(const Animation &animation, unsigned delay, const ByteSink &sink);

#endif
