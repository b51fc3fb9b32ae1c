// Decoding a picture straight onto the screen's pixels, row by row.
#include "convert/scale.h"

#include "convert/light.h"

#include <algorithm>

namespace
{

// In a JPEG layer without alpha, a pixel no more than this above black in
// any channel counts as black: a JPEG's compression leaves noise around
// black, which would otherwise ring the layer's shapes with flashing
// blocks.
constexpr int jpeg_black = 23;

// The brightest, in each channel, that a layer's pixel may be and count as
// black: the layer's own black, which a colour profile may show lighter
// than sRGB's (a CMYK profile's black ink, say), and a JPEG's margin.
Rgba black_limit(const PictureInfo &info)
{
    const int margin = info.format == PictureFormat::jpeg ? jpeg_black : 0;
    const auto limit = [margin](std::uint8_t black) {
        return static_cast<std::uint8_t>(std::min(255, black + margin));
    };
    const Rgba &black = info.colour_profile.black;
    return {limit(black.red), limit(black.green), limit(black.blue), 255};
}

// The picture's own pixels' part of info, for the rows that follow.
struct Decoding {
    PictureInfo info;
    std::vector<Rgba> opaque_where_not_black;
};

// The decoder's callbacks, filling scaled.
RowReader reader_for(FillMode mode, bool is_layer, ScaledPicture &scaled, Decoding &decoding)
{
    RowReader reader;
    // A JPEG is decoded whole, never shrunk inside its decoder, which
    // would average its pixels in sRGB rather than in linear light, and so
    // darken its fine bright lines.
    reader.reduction = [&decoding](const PictureInfo &info) {
        decoding.info = info;
        return 1;
    };
    reader.begin = [&scaled, &decoding, mode, is_layer](int width, int height) {
        scaled.mode = mode;
        scaled.width = width;
        scaled.height = height;
        const Orientation orientation = decoding.info.orientation;
        scaled.placement = place_shown(width, height, orientation, mode);
        scaled.colours = start_area_resampling(width, height, orientation, scaled.placement);
        if (is_layer && !decoding.info.palette.empty())
            scaled.indices = start_index_sampling(width, height, orientation, scaled.placement);
    };
    reader.row = [&scaled, &decoding, is_layer](int y, const Rgba *pixels,
                                                const std::uint8_t *indices) {
        if (is_layer && !decoding.info.has_alpha) {
            const Rgba black = black_limit(decoding.info);
            auto &opaque = decoding.opaque_where_not_black;
            opaque.assign(pixels, pixels + scaled.width);
            for (Rgba &pixel : opaque)
                pixel.alpha =
                    pixel.red <= black.red && pixel.green <= black.green && pixel.blue <= black.blue
                        ? 0
                        : 255;
            pixels = opaque.data();
        }
        add_row(scaled.colours, y, pixels);
        if (indices != nullptr && !scaled.indices.indices.empty())
            sample_row(scaled.indices, y, pixels, indices);
    };
    return reader;
}

} // namespace

ScaledPicture scale_picture(std::string_view picture, FillMode mode, bool is_layer)
{
    ScaledPicture scaled;
    Decoding decoding;
    scaled.decoded = decode_picture(picture, reader_for(mode, is_layer, scaled, decoding));
    finish_rows(scaled.colours);
    return scaled;
}

Colour over_black(const LinearPixel &pixel)
{
    return {srgb_from_linear(pixel.red), srgb_from_linear(pixel.green),
            srgb_from_linear(pixel.blue)};
}
