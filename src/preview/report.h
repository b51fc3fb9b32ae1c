// What huespin-preview says of a startup picture, line by line, each
// without its line end: what the picture is, its start colour, the
// problems Windows 95 would trip on, and what is worth a warning. The
// command line prints these lines; the web page shows the same. Names
// are shown as shown_name shows them.
#ifndef HUESPIN_PREVIEW_REPORT_H
#define HUESPIN_PREVIEW_REPORT_H

#include "picture/startup_bitmap.h"
#include "text/report_lines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "picture: NAME (N bytes)", then, as far as the header can be read, its
// size, depth, compression and palette.
ReportLines picture_lines(const std::string &name, const StartupBitmap &bitmap);

// The start colour: the one given, else the picture's own byte 50; none
// when the header cannot be read and none was given.
std::optional<std::uint8_t> start_colour(std::optional<std::uint8_t> given,
                                         const StartupBitmap &bitmap);

// Where a start colour given came from, as the report's start line says.
constexpr std::string_view given_start_source = "from the command line";

// What the warning of a still picture advises.
constexpr std::string_view still_picture_advice = "huespin sets a start colour to animate it";

// "start colour: ...", and, for a picture that can be shown, how many
// pixels cycle.
ReportLines start_lines(const StartupBitmap &bitmap, std::uint8_t start, bool given);

// A "problem: ..." line for each problem the picture has.
ReportLines problem_lines(const StartupBitmap &bitmap);

// The "warning: ..." lines of a picture that can be shown.
ReportLines warning_lines(const StartupBitmap &bitmap, std::uint8_t start);

// "gif: NAME, N frames of 640 x 480, N bytes".
std::string gif_line(const std::string &name, std::uint8_t start, std::uint64_t size);

#endif
