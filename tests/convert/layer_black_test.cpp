// A layer without alpha covers the screen wherever it is not black; its
// black is judged as its colour profile shows it, so that a CMYK JPEG whose
// black ink shows as a dark grey covers no more than a plain one does.
#include "convert/convert.h"
#include "support/picture_files.h"
#include "support/profile_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr int side = 64;

// Black, with a white square in the middle.
std::vector<Rgba> square_on_black()
{
    std::vector<Rgba> pixels(std::size_t{side} * side, Rgba{0, 0, 0, 255});
    const std::size_t width = side;
    for (std::size_t y = width / 4; y < width * 3 / 4; ++y)
        for (std::size_t x = width / 4; x < width * 3 / 4; ++x)
            pixels[y * width + x] = {255, 255, 255, 255};
    return pixels;
}

std::string cmyk_jpeg()
{
    JpegOptions options;
    options.colour = JpegColour::cmyk;
    options.black_ink_alone = true;
    return jpeg_file(side, side, square_on_black(), options);
}

Conversion with_layer(const std::string &layer)
{
    PngOptions grey;
    grey.colour = PngColour::grey;
    const std::string picture =
        png_file(side, side, std::vector<std::uint16_t>(std::size_t{side} * side, 90), grey);
    ConvertSettings settings;
    settings.band.reset();
    const ConvertResult result = convert_picture(picture, layer, settings);
    EXPECT_EQ(result.status, ConvertStatus::converted) << result.problem;
    return result.conversion;
}

TEST(LayerBlack, OfACmykProfileCountsAsBlack)
{
    // A black ink that lets a tenth of the light through shows as a dark
    // grey, above a JPEG's margin of noise around black.
    const std::string profile = cmyk_profile_with_black("Dull black", 0.1);
    const std::string dull = jpeg_with_app2(cmyk_jpeg(), icc_markers(profile, 60'000));
    const Decoded decoded = decode_whole(dull);
    ASSERT_EQ(decoded.result.info.colour_profile.outcome, ProfileOutcome::converted);
    const Rgba black = decoded.pixels.front();
    EXPECT_GT(black.red + black.green + black.blue, 3 * 23) << black;

    const Conversion plain = with_layer(cmyk_jpeg());
    const Conversion profiled = with_layer(dull);
    EXPECT_GT(plain.layer_pixels, std::size_t{0});
    EXPECT_LT(plain.layer_pixels, startup_pixel_count / 2);
    EXPECT_EQ(profiled.layer_pixels, plain.layer_pixels);
}

} // namespace
