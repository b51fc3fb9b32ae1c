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
#include "convert/resample.h"
#include "decode/decode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr int default_band_first = 380;
constexpr int default_band_last = 399;

struct BandRows {
    int first = default_band_first; // 0 to 399, counted from the top
    int last = default_band_last;
};

struct ConvertSettings {
    std::uint8_t start = 236; // the first animated colour, S, 1 to 255
    FillMode mode = FillMode::fill;
    std::optional<BandRows> band = BandRows{}; // none: no band
    bool reversed = false; // the animated entries laid right to left (or in reverse order)
    bool dither = true;    // the still part diffuses its error
};

// What the animated layer's colours became.
enum class LayerColours {
    own_order, // its palette, in its author's order
    reduced,   // reduced to the animated entries, in hue order
};

// What was made, for the report.
struct Conversion {
    std::string bytes; // the startup picture
    PictureInfo picture;
    Area used;               // the part of the picture on the screen
    Area filled;             // where it lands in the startup picture
    int delivered_width = 0; // the picture as decoded, smaller than stored for a large JPEG
    int delivered_height = 0;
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
};

struct ConvertResult {
    ConvertStatus status = ConvertStatus::converted;
    DecodeResult decoded; // of the picture, or of the layer that failed
    Conversion conversion;
};

// A picture decoded and laid onto the screen: the slow half of a
// conversion, which the web page keeps while only the other settings
// change.
struct ScaledPicture {
    DecodeResult decoded; // its status says whether the rest holds anything
    Placement placement;
    int width = 0; // as decoded, smaller than stored for a large JPEG
    int height = 0;
    AreaResampler colours;
    IndexSampler indices; // for an indexed layer
};

// Decodes picture (a whole file's bytes) onto the screen as mode lays it.
// A layer without an alpha channel is opaque wherever it is not black, and
// an indexed layer keeps its indices too.
ScaledPicture scale_picture(std::string_view picture, FillMode mode, bool is_layer);

// Converts a picture scaled for settings.mode, with layer, if given, as
// the animated part instead of a band.
ConvertResult convert_scaled(const ScaledPicture &picture, const ScaledPicture *layer,
                             const ConvertSettings &settings);

// Converts picture (a whole file's bytes), with layer, if given, as the
// animated part instead of a band. settings.start must be 1 to 255
// unless there is no animated part, when it is not used.
ConvertResult convert_picture(std::string_view picture, std::optional<std::string_view> layer,
                              const ConvertSettings &settings);

#endif
