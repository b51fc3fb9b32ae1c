// The GIF of a checked startup picture written to a file: the step that
// huespin-preview and the converter's -g share.
#ifndef HUESPIN_PREVIEW_GIF_OUTPUT_H
#define HUESPIN_PREVIEW_GIF_OUTPUT_H

#include "preview/check.h"
#include "system/files.h"

#include <string>

struct GifOutput {
    OutputStatus status = OutputStatus::ok;
    std::string error; // why it failed: the system's reason, or giflib's
};

// Writes the animation of check, a picture Windows 95 shows, into output,
// opened, and makes the output whole; a failed one is abandoned as its
// handle goes.
GifOutput write_gif_output(const StartupCheck &check, unsigned delay, OutputFile &output);

#endif
