// The decoders at the very edges of what they take: sizes at the limits
// and one past, indices at the palette's end, the last scan allowed, and
// files that are odd but legal, or damaged only at their very end.
#include "decode/decode.h"
#include "picture/bitmap_layout.h"
#include "support/picture_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Builds small PNG, BMP, GIF and JPEG files, patches their size fields or cuts scans out of them,
// and checks that decode_picture ends each in the status on its side of a limit. Each table row
// holds a lambda that makes its bytes when the test runs. decode feeds those bytes through a
// RowReader whose begin callback records the width and counts its calls, and whose row callback
// copies that many pixels into one flat list. The palette and size helpers build on colours and
// indices_up_to, and jpeg_of_scans uses scan_starts and scan_end to remove whole scans. Two
// further tests check a GIF transparent index one past its map and 32-bit bitmaps whose alpha is
// zero throughout.
struct Decoded {
    DecodeResult result;
    int begun = 0;
    std::vector<Rgba> pixels;
};

Decoded decode(const std::string &bytes)
{
    // begun counts begin calls, so a test can tell whether decoding got as far as announcing a
    // size.
    Decoded decoded;
    // begin sets width and row reads it, so begin has to run before the first row; until it does,
    // a row would copy 0 pixels.
    int width = 0;
    RowReader reader;
    reader.begin = [&](int w, int /*height*/) {
        ++decoded.begun;
        width = w;
    };
    reader.row = [&](int /*y*/, const Rgba *pixels, const std::uint8_t * /*indices*/) {
        // Each row is taken to hold width pixels and is appended in arrival order, with y ignored,
        // so an 8 x 8 picture gives a row-major list of 64 entries.
        decoded.pixels.insert(decoded.pixels.end(), pixels, pixels + width);
    };
    decoded.result = decode_picture(bytes, reader);
    return decoded;
}

std::vector<Rgba> colours(std::size_t count)
{
    std::vector<Rgba> list;
    // Colour i is {40i+10, 200-i, 7i, 255}, each channel cut to 8 bits. Colour 0 is {10,200,0,255}
    // and colour 1 is {50,199,7,255}; colour 7's red, 290, wraps to 34. Alpha is always 255, so a
    // decoded pixel matches only if the decoder kept it opaque.
    for (std::size_t i = 0; i < count; ++i)
        list.push_back({static_cast<std::uint8_t>(40 * i + 10), static_cast<std::uint8_t>(200 - i),
                        static_cast<std::uint8_t>(7 * i), 255});
    return list;
}

// 8 x 8 indices, 0 up to highest, highest in the last pixel. (giflib
// writes at least 2 bits an index, and cuts off any more than its map's.)
template <typename Index> std::vector<Index> indices_up_to(unsigned highest)
{
    std::vector<Index> indices(64);
    // Indices cycle from 0 to highest. For highest 5, entry i is i % 6, which would make the last
    // entry 3.
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<Index>(i % (highest + 1U));
    // Forcing the last entry makes highest appear even when 64 entries never reach it. For highest
    // 255 the cycle stops at 63, so this is the only entry holding 255; for highest 5 it turns the
    // final 3 into 5.
    indices.back() = static_cast<Index>(highest);
    return indices;
}

std::string palette_png(std::size_t palette_size, unsigned highest)
{
    PngOptions options;
    options.colour = PngColour::palette;
    // The palette has palette_size entries, so calling with highest equal to palette_size, as in
    // palette_png(5, 5), puts in one index that names no colour.
    options.palette = colours(palette_size);
    return png_file(8, 8, indices_up_to<std::uint16_t>(highest), options);
}

std::string palette_bmp(std::size_t palette_size, unsigned highest)
{
    BmpOptions options;
    options.bits = 8;
    options.palette = colours(palette_size);
    return bmp_file(8, 8, indices_up_to<std::uint32_t>(highest), options);
}

std::string palette_gif(std::size_t map_size, unsigned highest, int transparent_index = -1)
{
    GifOptions options;
    options.colours = colours(map_size);
    // The default of -1 is passed whenever a caller names no transparent index.
    options.transparent_index = transparent_index;
    return gif_file(8, 8, indices_up_to<std::uint8_t>(highest), options);
}

std::string grey_jpeg(bool progressive, int scans_per_coefficient = 0)
{
    std::vector<Rgba> pixels(std::size_t{16} * 16);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The level is i * 3 cut to 8 bits, so the ramp wraps after pixel 85: pixel 86 is 258 mod
        // 256 = 2, and pixel 255 is 253.
        const auto level = static_cast<std::uint8_t>(i * 3);
        pixels[i] = {level, level, level, 255};
    }
    JpegOptions options;
    options.colour = JpegColour::grey;
    options.progressive = progressive;
    // jpeg_of_scans asks for 8 scans per coefficient; every other caller leaves this at 0.
    options.scans_per_coefficient = scans_per_coefficient;
    return jpeg_file(16, 16, pixels, options);
}

// Where each scan (its SOS marker) begins.
std::vector<std::size_t> scan_starts(const std::string &jpeg)
{
    std::vector<std::size_t> starts;
    // Each SOS marker is found in turn, searching from just past the previous match's two bytes,
    // so starts stays in file order.
    for (std::size_t at = jpeg.find("\xff\xda"); at != std::string::npos;
         at = jpeg.find("\xff\xda", at + 2))
        starts.push_back(at);
    return starts;
}

// Where the scan that starts at start ends: at the first marker after its
// entropy-coded data, in which 0xff is followed only by 0 or a restart.
std::size_t scan_end(const std::string &jpeg, std::size_t start)
{
    const auto byte = [&jpeg](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    // The two bytes after the marker are the header's big-endian length, which counts themselves
    // but not the marker. start + 2 + length is therefore the first byte of coded data: with a
    // length of 8, it is start + 10.
    std::size_t at = start + 2 + (std::size_t{byte(start + 2)} << 8U) + byte(start + 3);
    // Inside the scan, 0xff followed by 0 is a stuffed data byte and 0xff followed by 0xd0 to 0xd7
    // is a restart. Any other 0xff pair is the next marker, which is where the scan ends.
    while (byte(at) != 0xff || byte(at + 1) == 0 || (byte(at + 1) >= 0xd0 && byte(at + 1) <= 0xd7))
        ++at;
    return at;
}

// A grey JPEG of 1 + 63 x 8 = 505 scans, each coefficient refined in 8;
// dropping a coefficient's last refinements leaves a valid progression.
std::string jpeg_of_scans(std::size_t wanted)
{
    constexpr std::size_t per_coefficient = 8;
    std::string jpeg = grey_jpeg(true, per_coefficient);
    const std::vector<std::size_t> starts = scan_starts(jpeg);
    // Scans are removed from the end, stepping back 8 each time so that each drop takes a
    // different coefficient's last refinement. Every erased scan lies after those still to be
    // erased, so the offsets in starts, taken once, stay right. For wanted 500, five scans go:
    // those at starts[504], [496], [488], [480] and [472]. For 501, only four go.
    for (std::size_t dropped = 0; starts.size() - dropped > wanted; ++dropped) {
        const std::size_t start = starts[starts.size() - 1 - dropped * per_coefficient];
        jpeg.erase(start, scan_end(jpeg, start) - start);
    }
    return jpeg;
}

std::string bmp_sized(std::int32_t width, std::int32_t height)
{
    // Only the width and height fields are rewritten, so the pixel data stays that of an 8 x 8
    // picture. Any larger size that passes the limits is therefore short of data and ends damaged.
    std::string bytes = palette_bmp(4, 3);
    write_field(bytes, bi_width, static_cast<std::uint32_t>(width));
    // A negative height cast to 32 bits keeps its two's-complement bits, so -10000 is stored as a
    // top-down height of 10000 rows.
    write_field(bytes, bi_height, static_cast<std::uint32_t>(height));
    return bytes;
}

std::string small_png()
{
    PngOptions options;
    options.colour = PngColour::grey;
    // The indices serve as grey levels: 0 to 63 in turn, except the last pixel, which is 200.
    return png_file(8, 8, indices_up_to<std::uint16_t>(200), options);
}

std::string small_gif_claiming(std::uint16_t width, std::uint16_t height, std::uint16_t left = 0)
{
    // A global map of 4 colours: the image descriptor starts at byte 25.
    constexpr std::size_t descriptor = 13 + 3 * 4;
    // descriptor + 5 is where the frame's width lies, after the separator byte and the 16-bit left
    // and top fields.
    std::string gif = gif_claiming(palette_gif(4, 3), descriptor + 5, width, height);
    // The left position is written low byte first. With left 65530 and width 16, the frame reaches
    // column 65546, past the largest 16-bit side.
    gif[descriptor + 1] = static_cast<char>(left & 0xffU);
    gif[descriptor + 2] = static_cast<char>(left >> 8U);
    return gif;
}

struct EdgeRow : NamedRow {
    // Called when the test runs, not when the table is built.
    std::function<std::string()> bytes;
    DecodeStatus status;
    std::string detail_part; // found in the detail, if not empty
};

using DecodeAtTheEdge = testing::TestWithParam<EdgeRow>;

TEST_P(DecodeAtTheEdge, EndsInTheStatusOfItsSideOfTheLimit)
{
    const EdgeRow &row = GetParam();
    const Decoded decoded = decode(row.bytes());
    EXPECT_EQ(decoded.result.status, row.status) << decoded.result.detail;
    // Searching for an empty string finds it at position 0, so an empty detail_part passes this
    // check for any detail.
    EXPECT_NE(decoded.result.detail.find(row.detail_part), std::string::npos)
        << decoded.result.detail;
    // Refused before a row is made ready, let alone allocated.
    if (row.status == DecodeStatus::too_large) {
        EXPECT_EQ(decoded.begun, 0);
    }
}

// Short aliases keep each table row on a line or two.
const auto decoded = DecodeStatus::decoded;
const auto damaged = DecodeStatus::damaged;
const auto too_large = DecodeStatus::too_large;

// Rows come in pairs where they can, one on each side of a limit. 10000 x 10000 is exactly
// 100,000,000 pixels, so it decodes until its data runs short. 10000 x 10001 is 100,010,000 pixels
// and is refused with a detail naming megapixels. 100,000,000 x 1 is also exactly 100 megapixels,
// so its refusal comes from the side check alone.
INSTANTIATE_TEST_SUITE_P(
    EachFormat, DecodeAtTheEdge,
    testing::Values(
        // 100 megapixels exactly are allowed: the file is only too short.
        EdgeRow{{"png_of_100_megapixels"},
                [] { return png_claiming(small_png(), 10000, 10000); },
                damaged,
                ""},
        EdgeRow{{"png_of_one_row_more"},
                [] { return png_claiming(small_png(), 10000, 10001); },
                too_large,
                "megapixels"},
        EdgeRow{{"bmp_of_100_megapixels"}, [] { return bmp_sized(10000, -10000); }, damaged, "row"},
        EdgeRow{{"bmp_of_one_column_more"},
                [] { return bmp_sized(10001, 10000); },
                too_large,
                "megapixels"},
        EdgeRow{{"gif_of_100_megapixels"},
                [] { return small_gif_claiming(10000, 10000); },
                damaged,
                ""},
        EdgeRow{{"gif_of_one_row_more"},
                [] { return small_gif_claiming(10000, 10001); },
                too_large,
                "megapixels"},
        EdgeRow{{"jpeg_of_100_megapixels"},
                [] { return jpeg_with_frame(grey_jpeg(false), 8, 10000, 10000); },
                damaged,
                ""},
        EdgeRow{{"jpeg_of_one_column_more"},
                [] { return jpeg_with_frame(grey_jpeg(false), 8, 10001, 10000); },
                too_large,
                "megapixels"},
        // Under 100 megapixels, but a side past 65535.
        EdgeRow{{"png_of_65535_columns"},
                [] { return png_claiming(small_png(), 65535, 1); },
                damaged,
                ""},
        EdgeRow{{"png_of_65536_columns"},
                [] { return png_claiming(small_png(), 65536, 1); },
                too_large,
                "a side"},
        EdgeRow{{"png_of_100_million_columns"},
                [] { return png_claiming(small_png(), 100'000'000, 1); },
                too_large,
                "a side"},
        EdgeRow{{"png_of_100_million_rows"},
                [] { return png_claiming(small_png(), 1, 100'000'000); },
                too_large,
                "a side"},
        EdgeRow{{"bmp_of_65535_columns"}, [] { return bmp_sized(65535, 1); }, damaged, "row"},
        EdgeRow{{"bmp_of_65536_columns"}, [] { return bmp_sized(65536, 1); }, too_large, "a side"},
        EdgeRow{{"bmp_of_65536_rows"}, [] { return bmp_sized(1, -65536); }, too_large, "a side"},
        EdgeRow{{"gif_frame_reaching_past_65535"},
                [] { return small_gif_claiming(16, 16, 65530); },
                too_large,
                "a side"},
        // An index equal to the palette's size names no colour.
        EdgeRow{
            {"png_index_at_palette_size"}, [] { return palette_png(5, 5); }, damaged, "palette"},
        EdgeRow{{"png_index_last_in_palette"}, [] { return palette_png(5, 4); }, decoded, ""},
        EdgeRow{
            {"bmp_index_at_palette_size"}, [] { return palette_bmp(5, 5); }, damaged, "palette"},
        EdgeRow{{"bmp_index_last_in_palette"}, [] { return palette_bmp(5, 4); }, decoded, ""},
        EdgeRow{{"gif_index_at_map_size"}, [] { return palette_gif(2, 2); }, damaged, "palette"},
        EdgeRow{{"gif_index_last_in_map"}, [] { return palette_gif(2, 1); }, decoded, ""},
        // The transparent index is the one index allowed past the map.
        EdgeRow{{"gif_index_at_map_size_but_transparent_past_it"},
                [] { return palette_gif(2, 3, 2); },
                damaged,
                "palette"},
        EdgeRow{{"jpeg_of_500_scans"}, [] { return jpeg_of_scans(500); }, decoded, ""},
        EdgeRow{{"jpeg_of_501_scans"}, [] { return jpeg_of_scans(501); }, damaged, "scans"},
        // biClrUsed past what 8 bits allow is taken as 256.
        EdgeRow{{"bmp_of_300_colours_used"},
                [] {
                    // This is a palette of 256 colours with every index up to 255 used; biClrUsed
                    // is then raised to 300, more than an 8-bit index can name, and the file must
                    // still decode fully.
                    std::string bytes = palette_bmp(256, 255);
                    write_field(bytes, bi_clr_used, 300);
                    return bytes;
                },
                decoded,
                ""},
        EdgeRow{{"bmp_of_no_columns"}, [] { return bmp_sized(0, 8); }, damaged, "no pixels"},
        EdgeRow{{"jpeg_without_its_end_marker"},
                [] {
                    std::string bytes = grey_jpeg(false);
                    // Drops the final two bytes, the end-of-image marker, and leaves every scan
                    // whole.
                    return bytes.substr(0, bytes.size() - 2);
                },
                damaged,
                ""},
        EdgeRow{{"progressive_jpeg_without_its_end_marker"},
                [] {
                    std::string bytes = grey_jpeg(true);
                    // The same cut on a progressive file, whose last scan's data then runs up to
                    // the end of the bytes.
                    return bytes.substr(0, bytes.size() - 2);
                },
                damaged,
                ""},
        EdgeRow{{"progressive_jpeg_cut_at_its_last_scan"},
                [] {
                    std::string bytes = grey_jpeg(true);
                    // Ends the file just before its last SOS marker, so the final refinement never
                    // arrives.
                    return bytes.substr(0, scan_starts(bytes).back());
                },
                damaged,
                ""},
        EdgeRow{{"progressive_jpeg_cut_at_its_second_scan"},
                [] {
                    std::string bytes = grey_jpeg(true);
                    // Keeps the headers and the first scan only; at throws if the file has fewer
                    // than two scans.
                    return bytes.substr(0, scan_starts(bytes).at(1));
                },
                damaged,
                ""}),
    row_name);

// A transparent index one past the map names no colour, but its pixels
// are still transparent, as browsers show them; the others keep theirs.
TEST(DecodeGifTransparency, AtTheMapsSizeMakesItsPixelsTransparent)
{
    // A map of 2 colours, indices 0 to 2, and 2 as the transparent index: every index 2 names no
    // colour but is still transparent.
    const Decoded gif = decode(palette_gif(2, 2, 2));
    ASSERT_EQ(gif.result.status, DecodeStatus::decoded) << gif.result.detail;
    EXPECT_TRUE(gif.result.info.has_alpha);
    const std::vector<std::uint8_t> indices = indices_up_to<std::uint8_t>(2);
    // An 8 x 8 frame gives 64 pixels, and the loop below indexes both lists by i.
    ASSERT_EQ(gif.pixels.size(), indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] == 2) {
            EXPECT_EQ(gif.pixels[i].alpha, 0) << "pixel " << i;
        } else {
            // Indices 0 and 1 must keep their map colours exactly, alpha 255 included.
            EXPECT_EQ(gif.pixels[i], colours(2)[indices[i]]) << "pixel " << i;
        }
    }
}

std::string bgra_bmp(std::uint32_t header_size, const std::vector<std::uint32_t> &values)
{
    BmpOptions options;
    // The test runs header sizes 56, 108 and 124, so each header length goes through the same mask
    // path.
    options.header_size = header_size;
    options.bits = 32;
    // These masks put red in bits 16 to 23, green in 8 to 15, blue in 0 to 7 and alpha in the top
    // byte. 0x102030 therefore reads as red 0x10, green 0x20, blue 0x30 and alpha 0.
    options.masks = std::array<std::uint32_t, 4>{0xff0000, 0x00ff00, 0x0000ff, 0xff000000};
    // The picture is 4 x 2, so values needs 8 entries, read in order as pixels 0 to 7.
    return bmp_file(4, 2, values, options);
}

// Many programs write 32-bit bitmaps with an alpha mask and every alpha 0;
// viewers show them opaque, and so is it taken. One alpha above 0 makes
// the alpha real.
TEST(DecodeBmpAlpha, AllZeroIsNoAlphaAndOneAboveZeroIsReal)
{
    // None of these values sets the top byte, so every alpha is 0.
    const std::vector<std::uint32_t> colours_only{0x102030, 0x405060, 0x708090, 0xa0b0c0,
                                                  0xd0e0f0, 0x000000, 0xffffff, 0x123456};
    for (const std::uint32_t header_size : {56U, 108U, 124U}) {
        const Decoded all_zero = decode(bgra_bmp(header_size, colours_only));
        ASSERT_EQ(all_zero.result.status, DecodeStatus::decoded) << all_zero.result.detail;
        EXPECT_FALSE(all_zero.result.info.has_alpha) << header_size;
        EXPECT_TRUE(all_zero.result.info.alpha_all_zero) << header_size;
        ASSERT_EQ(all_zero.pixels.size(), colours_only.size());
        // When every alpha is zero, the alpha comes back as 255 and the colours stay unchanged.
        EXPECT_EQ(all_zero.pixels[0], (Rgba{0x10, 0x20, 0x30, 255}));
        EXPECT_EQ(all_zero.pixels[7], (Rgba{0x12, 0x34, 0x56, 255}));

        std::vector<std::uint32_t> one_seen = colours_only;
        // This makes pixel 5 black with alpha 1, the only nonzero alpha in the picture.
        one_seen[5] = 0x01000000;
        const Decoded real = decode(bgra_bmp(header_size, one_seen));
        ASSERT_EQ(real.result.status, DecodeStatus::decoded) << real.result.detail;
        EXPECT_TRUE(real.result.info.has_alpha) << header_size;
        EXPECT_FALSE(real.result.info.alpha_all_zero) << header_size;
        // Once one alpha is real, pixel 0 keeps its alpha of 0 instead of being made opaque.
        EXPECT_EQ(real.pixels[0], (Rgba{0x10, 0x20, 0x30, 0}));
        EXPECT_EQ(real.pixels[5], (Rgba{0, 0, 0, 1}));
    }
}

} // namespace
