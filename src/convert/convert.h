// The conversion itself, from a picture's bytes to a startup picture's,
// with no file or stream of its own: the converter's command line and the
// web page both call it.
//
// The startup picture it makes: 320 x 400 pixels of 8 bits, a 40-byte
// header, 256 palette entries, no compression, biClrImportant the start
// colour S. Entries 0 to S - 1 hold the still part's colours (entry 0
// black, which the screen's border shows), entries S to 255 the animated
// part's (a rainbow band, or a picture of the user's), and no pixel of
// either part uses an entry of the other. Every entry is a colour the
// screen's 6-bit DAC shows, and no two entries of a part show the same
// colour. Without an animated part the picture is still: S is 0 and all
// 256 entries are the picture's own colours.
#ifndef HUESPIN_CONVERT_CONVERT_H
#define HUESPIN_CONVERT_CONVERT_H

#include "convert/placement.h"
#include "convert/scale.h"
#include "convert/settings.h"
#include "decode/decode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the animated layer's colours became.
enum class LayerColours {
    own_order, // its palette, in its author's order
    reduced,   // reduced to the animated entries, in hue order
};

// What was made, for the report.
struct Conversion {
    std::string bytes; // the startup picture
    PictureInfo picture;
    Area used;                     // the part of the picture on the screen
    Area filled;                   // where it lands in the startup picture
    ConvertPlan plan;              // what the settings asked for
    std::uint8_t start = 0;        // byte 50 as written
    std::size_t still_colours = 0; // entries of the still part, black included
    std::optional<PictureInfo> layer;
    LayerColours layer_colours = LayerColours::own_order;
    std::size_t layer_colour_count = 0; // its own colours, or the animated entries
    std::size_t layer_pixels = 0;       // pixels the layer covers
};

enum class ConvertStatus {
    converted,
    picture_unreadable, // decoded holds why
    layer_unreadable,
    settings_refused, // problem holds why
};

struct ConvertResult {
    ConvertStatus status = ConvertStatus::converted;
    DecodeResult decoded; // of the picture, or of the layer that failed
    std::string problem;  // the settings' problem, in the command line's words
    Conversion conversion;
};

// Converts a picture scaled for settings.mode, with layer, if given, as
// the animated part instead of a band. Settings that settings_problem
// refuses, or a picture scaled for another mode, are refused.
ConvertResult convert_scaled(const ScaledPicture &picture, const ScaledPicture *layer,
                             const ConvertSettings &settings);

// Converts picture (a whole file's bytes), with layer, if given, as the
// animated part instead of a band. Settings that settings_problem refuses
// are refused before anything is decoded.
ConvertResult convert_picture(std::string_view picture, std::optional<std::string_view> layer,
                              const ConvertSettings &settings);

#endif
