// Files that are odd but legal, and what the decoders make of them: a
// GIF's transparent index one past its map, and a bitmap whose alpha is 0
// throughout. (The refusals at the very edges are in refusal_test.cpp.)
#include "decode/decode.h"
#include "decode/decode_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace
{

struct Decoded {
    DecodeResult result;
    std::vector<Rgba> pixels;
};

Decoded decode(const std::string &bytes)
{
    Decoded decoded;
    int width = 0;
    RowReader reader;
    reader.begin = [&width](int w, int /*height*/) { width = w; };
    reader.row = [&](int /*y*/, const Rgba *pixels, const std::uint8_t * /*indices*/) {
        decoded.pixels.insert(decoded.pixels.end(), pixels, pixels + width);
    };
    decoded.result = decode_picture(bytes, reader);
    return decoded;
}

// A transparent index one past the map names no colour, but its pixels
// are still transparent, as browsers show them; the others keep theirs.
TEST(DecodeGifTransparency, AtTheMapsSizeMakesItsPixelsTransparent)
{
    const Decoded gif = decode(palette_gif(2, 2, 2));
    ASSERT_EQ(gif.result.status, DecodeStatus::decoded) << gif.result.detail;
    EXPECT_TRUE(gif.result.info.has_alpha);
    const std::vector<std::uint8_t> indices = indices_up_to<std::uint8_t>(2);
    ASSERT_EQ(gif.pixels.size(), indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] == 2) {
            EXPECT_EQ(gif.pixels[i].alpha, 0) << "pixel " << i;
        } else {
            EXPECT_EQ(gif.pixels[i], edge_colours(2)[indices[i]]) << "pixel " << i;
        }
    }
}

std::string bgra_bmp(std::uint32_t header_size, const std::vector<std::uint32_t> &values)
{
    BmpOptions options;
    options.header_size = header_size;
    options.bits = 32;
    options.masks = std::array<std::uint32_t, 4>{0xff0000, 0x00ff00, 0x0000ff, 0xff000000};
    return bmp_file(4, 2, values, options);
}

// Many programs write 32-bit bitmaps with an alpha mask and every alpha 0;
// viewers show them opaque, and so is it taken. One alpha above 0 makes
// the alpha real.
TEST(DecodeBmpAlpha, AllZeroIsNoAlphaAndOneAboveZeroIsReal)
{
    const std::vector<std::uint32_t> colours_only{0x102030, 0x405060, 0x708090, 0xa0b0c0,
                                                  0xd0e0f0, 0x000000, 0xffffff, 0x123456};
    for (const std::uint32_t header_size : {56U, 108U, 124U}) {
        const Decoded all_zero = decode(bgra_bmp(header_size, colours_only));
        ASSERT_EQ(all_zero.result.status, DecodeStatus::decoded) << all_zero.result.detail;
        EXPECT_FALSE(all_zero.result.info.has_alpha) << header_size;
        EXPECT_TRUE(all_zero.result.info.alpha_all_zero) << header_size;
        ASSERT_EQ(all_zero.pixels.size(), colours_only.size());
        EXPECT_EQ(all_zero.pixels[0], (Rgba{0x10, 0x20, 0x30, 255}));
        EXPECT_EQ(all_zero.pixels[7], (Rgba{0x12, 0x34, 0x56, 255}));

        std::vector<std::uint32_t> one_seen = colours_only;
        one_seen[5] = 0x01000000;
        const Decoded real = decode(bgra_bmp(header_size, one_seen));
        ASSERT_EQ(real.result.status, DecodeStatus::decoded) << real.result.detail;
        EXPECT_TRUE(real.result.info.has_alpha) << header_size;
        EXPECT_FALSE(real.result.info.alpha_all_zero) << header_size;
        EXPECT_EQ(real.pixels[0], (Rgba{0x10, 0x20, 0x30, 0}));
        EXPECT_EQ(real.pixels[5], (Rgba{0, 0, 0, 1}));
    }
}

} // namespace
