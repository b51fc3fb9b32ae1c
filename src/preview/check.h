// The check of a startup picture, as huespin-preview, the converter's -g
// and the web page all make it: what the picture is, its start colour,
// whether Windows 95 shows it, and the report on it; and its colour
// animation as a GIF. A shutdown picture is checked as the still picture
// it is.
#ifndef HUESPIN_PREVIEW_CHECK_H
#define HUESPIN_PREVIEW_CHECK_H

#include "picture/startup_bitmap.h"
#include "preview/gif_writer.h"
#include "preview/screens.h"
#include "text/report_lines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How long each frame of the GIF is shown, in hundredths of a second,
// unless told otherwise; a GIF's delay field has 16 bits.
constexpr unsigned default_gif_delay = 10;
constexpr unsigned largest_gif_delay = 65535;

struct StartupCheck {
    StartupBitmap bitmap;
    PictureScreen screen = PictureScreen::startup;
    std::optional<std::uint8_t> start; // none when no colour was given and the header is unread;
                                       // 0 for a shutdown picture, which stands still
    ReportLines head;                  // what the picture is, its start colour or its screen
    ReportLines tail;                  // the problems or, if Windows 95 shows it, the warnings
    bool shown = false;                // Windows 95 shows it: it has no problem
};

// Checks the startup picture bytes, the file named name, with the start
// colour given, or else its own byte 50. The report's GIF line, if any,
// goes between head and tail.
StartupCheck check_startup_picture(std::string_view name, std::string_view bytes,
                                   std::optional<std::uint8_t> colour);

// Checks the picture bytes as the screen its name, name, tells has it: a
// startup picture as check_startup_picture does, a LOGOW.SYS or LOGOS.SYS
// as a still picture, with no start colour (colour is not used).
StartupCheck check_picture(std::string_view name, std::string_view bytes,
                           std::optional<std::uint8_t> colour);

// The animation of a checked picture that Windows 95 shows (one frame for
// a still picture), each frame shown for delay hundredths of a second,
// handed to sink as it is made. Refused, with an error, for a picture not
// shown or a delay over largest_gif_delay.
GifWritten write_startup_gif(const StartupCheck &check, unsigned delay, const ByteSink &sink);

struct StartupGif {
    std::string bytes;
    std::string error; // empty when the GIF was made
};

// write_startup_gif's bytes, held.
StartupGif startup_gif(const StartupCheck &check, unsigned delay);

#endif
