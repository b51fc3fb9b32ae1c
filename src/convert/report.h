// What huespin-convert says of what it made, line by line, each without
// its line end: the command line prints these lines; the web page shows
// the same. Names are shown as shown_name shows them.
#ifndef HUESPIN_CONVERT_REPORT_H
#define HUESPIN_CONVERT_REPORT_H

#include "convert/convert.h"
#include "text/report_lines.h"

#include <optional>
#include <string>
#include <string_view>

// How the picture and the layer are named in the report.
struct ConversionNames {
    std::string picture;
    std::string layer;
};

// "picture:", "orientation:" for a picture shown turned or mirrored,
// "colour profile:" when the picture has one, "screen:", "still colours:",
// "animated:", then "layer orientation:" and "layer colour profile:" when
// the layer is turned or has a profile.
ReportLines conversion_lines(const ConversionNames &names, const Conversion &conversion);

// The "warning:" lines: when a colour profile cannot be used, when
// nothing will move, and when a start colour
// given, as the text colour_given, was set aside for a still picture.
ReportLines conversion_warnings(const Conversion &conversion,
                                const std::optional<std::string> &colour_given);

// "logo: NAME (N bytes), start colour S".
std::string logo_line(const std::string &name, const Conversion &conversion);

// The whole report in its order: the lines above, the startup picture
// written as logo_name; a preview GIF's line, if one is written, goes
// between head and tail.
struct ConversionReport {
    ReportLines head; // conversion_lines, then logo_line
    ReportLines tail; // conversion_warnings
};

// How the warning of a start colour set aside names the colour's option
// and the choice of no band.
constexpr std::string_view colour_option = "-c ";
constexpr std::string_view no_band_option = "-b none";

ConversionReport conversion_report(const ConversionNames &names, const std::string &logo_name,
                                   const Conversion &conversion,
                                   const std::optional<std::string> &colour_given);

// Why a picture named name cannot be converted, from its decoding.
std::string unreadable_message(const std::string &name, const DecodeResult &decoded);

#endif
