// The picture decoders: pictures written by the libraries' own writers (and
// bitmaps by ours) decode to the pixels they were made from, in every
// colour type, depth and layout. (What they refuse is in refusal_test.cpp.)
#include "decode/decode.h"
#include "decode/decode_files.h"
#include "support/picture_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace
{

// What a decoder handed over, and whether it kept to the RowReader's rules.
struct Decoded {
    // Whatever decode_picture returned; its status is asserted before anything else is read, and
    // its detail is printed when the status is not decoded.
    DecodeResult result;
    // Stays empty if the decoder never called reduction, which expect_whole_picture turns into a
    // failure.
    std::optional<PictureInfo> asked; // the info given to reduction
    // Exactly one call is expected of a whole picture.
    int begun = 0;                    // calls of begin
    // The size passed to begin; row uses width as the length of every pixel and index array it
    // copies, so a row before begin copies nothing.
    int width = 0;
    int height = 0;
    // The number of row calls so far, which is also the y the next row must carry.
    int rows = 0;
    // Cleared for good at the first row whose y is not the count of rows before it: rows given as
    // 0, 2 fail at the second call.
    bool rows_in_order = true;
    // Rows that came with an index array; a palette picture should give one with every row, any
    // other picture none.
    int indexed_rows = 0;
    // All rows joined in the order they came, so with rows in order pixel (x, y) sits at y * width
    // + x.
    std::vector<Rgba> pixels;
    std::vector<std::uint8_t> indices;
};

// Runs decode_picture on bytes with a RowReader whose three callbacks record into one Decoded;
// reduction is the answer the reduction callback gives whatever info it is shown.
Decoded decode(const std::string &bytes, int reduction = 1)
{
    Decoded decoded;
    RowReader reader;
    // The info is kept before answering, so a test can compare what the decoder said up front with
    // the info in its final result.
    reader.reduction = [&](const PictureInfo &info) {
        decoded.asked = info;
        return reduction;
    };
    reader.begin = [&](int width, int height) {
        ++decoded.begun;
        decoded.width = width;
        decoded.height = height;
    };
    // Copies decoded.width entries from each pointer, so this relies on begin having been called
    // first with the delivered width.
    reader.row = [&](int y, const Rgba *pixels, const std::uint8_t *indices) {
        decoded.rows_in_order = decoded.rows_in_order && y == decoded.rows;
        ++decoded.rows;
        // A signed offset for the pointer arithmetic below.
        const auto width = static_cast<std::ptrdiff_t>(decoded.width);
        decoded.pixels.insert(decoded.pixels.end(), pixels, pixels + width);
        if (indices != nullptr) {
            ++decoded.indexed_rows;
            decoded.indices.insert(decoded.indices.end(), indices, indices + width);
        }
    };
    // The result is stored once every callback has run, so the counters above are final when
    // decode returns.
    decoded.result = decode_picture(bytes, reader);
    return decoded;
}

// Checks what every decoded picture must show: decoded, delivered at its
// stored size whatever reduction was asked, its rows in order, and the
// info given to reduction the same as the result's.
void expect_whole_picture(const Decoded &decoded, int width, int height)
{
    // ASSERT stops the checks here, since none of those below mean anything for a picture that
    // failed to decode.
    ASSERT_EQ(decoded.result.status, DecodeStatus::decoded) << decoded.result.detail;
    EXPECT_EQ(decoded.begun, 1);
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, height);
    EXPECT_EQ(decoded.rows, height);
    EXPECT_TRUE(decoded.rows_in_order);
    // asked is asserted before its fields are read through ->.
    ASSERT_TRUE(decoded.asked);
    EXPECT_EQ(decoded.asked->width, decoded.result.info.width);
    EXPECT_EQ(decoded.asked->height, decoded.result.info.height);
    EXPECT_EQ(decoded.asked->has_alpha, decoded.result.info.has_alpha);
    EXPECT_EQ(decoded.asked->palette, decoded.result.info.palette);
}

// Shown on failure instead of whole pictures: where two lists of pixels
// first differ.
testing::AssertionResult same_pixels(const std::vector<Rgba> &actual,
                                     const std::vector<Rgba> &expected)
{
    // Sizes are compared first because std::mismatch below reads expected only as far as actual's
    // length and needs it to be at least as long.
    if (actual.size() != expected.size())
        return testing::AssertionFailure()
               << actual.size() << " pixels instead of " << expected.size();
    // first points at the first pixel of actual that differs, or at actual's end when all match;
    // the iterator into expected is not needed.
    const auto [first, ignored] = std::mismatch(actual.begin(), actual.end(), expected.begin());
    if (first == actual.end())
        return testing::AssertionSuccess();
    // The message gives the index of the first difference, e.g. "pixel 9" when the tenth pixels
    // differ, and both colours.
    return testing::AssertionFailure()
           << "pixel " << (first - actual.begin()) << " is " << *first << " instead of "
           << expected[static_cast<std::size_t>(first - actual.begin())];
}

// PNG ----------------------------------------------------------------------

struct PngRow : NamedRow {
    PngColour colour;
    int depth;
    bool interlaced = false;
    // For a palette row the same flag instead makes the first three palette entries translucent,
    // as png_palette shows.
    bool transparent = false; // grey and RGB: the first pixel's colour is tRNS's
};

// A sample widened to 8 bits as the PNG format has it: low depths
// scaled up exactly, 16 bits rounded to the nearest 8-bit value.
std::uint8_t eight_bits(std::uint32_t sample, int depth)
{
    // Rounded to the nearest: 32768 gives (32768 * 255 + 32767) / 65535 = 128.
    if (depth == 16)
        return static_cast<std::uint8_t>((sample * 255 + 32767) / 65535);
    // Exact for 1, 2, 4 and 8 bits, the highest value giving 255: a 2-bit sample of 2 gives 2 *
    // 255 / 3 = 170.
    return static_cast<std::uint8_t>(sample * 255 / ((1U << depth) - 1));
}

// 2^depth entries, one for every index a sample of depth bits can hold; translucent gives entries
// 0, 1 and 2 alpha 0, 60 and 120.
std::vector<Rgba> png_palette(int depth, bool translucent)
{
    std::vector<Rgba> palette = test_colours(std::size_t{1} << depth);
    if (translucent)
        for (std::size_t i = 0; i < 3; ++i)
            palette[i].alpha = static_cast<std::uint8_t>(i * 60);
    return palette;
}

// The expected colour of one pixel from its raw samples; first points at the first pixel's
// samples, whose colour the transparent rows name in tRNS.
Rgba png_pixel(const PngRow &row, const std::uint16_t *samples, const std::uint16_t *first)
{
    const auto wide = [&](std::size_t i) { return eight_bits(samples[i], row.depth); };
    Rgba pixel;
    switch (row.colour) {
    case PngColour::grey:
    case PngColour::grey_alpha:
        pixel = {wide(0), wide(0), wide(0),
                 row.colour == PngColour::grey ? std::uint8_t{255} : wide(1)};
        break;
    case PngColour::rgb:
    case PngColour::rgba:
        pixel = {wide(0), wide(1), wide(2),
                 row.colour == PngColour::rgb ? std::uint8_t{255} : wide(3)};
        break;
    case PngColour::palette:
        // A palette sample is an index, and its entry's alpha already carries any translucency, so
        // the tRNS match below is not reached.
        return png_palette(row.depth, row.transparent)[samples[0]];
    }
    // Every channel is compared at the written depth, before widening, so only pixels whose raw
    // samples equal the first pixel's become transparent.
    if (row.transparent && std::equal(samples, samples + png_channels(row.colour), first))
        pixel.alpha = 0;
    return pixel;
}

using DecodePng = testing::TestWithParam<PngRow>;

TEST_P(DecodePng, GivesThePixelsWritten)
{
    const PngRow &row = GetParam();
    // Nine columns, so at 1, 2 and 4 bits each row ends partway through a byte.
    const int width = 9;
    const int height = 6;
    const std::size_t channels = png_channels(row.colour);
    std::vector<std::uint16_t> samples;
    // Samples run row by row with each pixel's channels side by side, each from pattern at the
    // row's depth.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (std::size_t c = 0; c < channels; ++c)
                samples.push_back(
                    static_cast<std::uint16_t>(pattern(x, y, static_cast<int>(c), row.depth)));
    PngOptions options;
    options.colour = row.colour;
    options.bit_depth = row.depth;
    options.interlaced = row.interlaced;
    // For grey, channels - 1 is 0, so all three tRNS values are samples[0]; for RGB they are the
    // first pixel's red, green and blue.
    if (row.colour == PngColour::palette)
        options.palette = png_palette(row.depth, row.transparent);
    else if (row.transparent)
        options.transparent = {samples[0], samples[std::min<std::size_t>(1, channels - 1)],
                               samples[std::min<std::size_t>(2, channels - 1)]};
    std::vector<Rgba> expected;
    for (std::size_t i = 0; i < samples.size(); i += channels)
        expected.push_back(png_pixel(row, &samples[i], samples.data()));

    // Asked for half the size, which only a JPEG is delivered at.
    const Decoded decoded = decode(png_file(width, height, samples, options), 2);
    expect_whole_picture(decoded, width, height);
    EXPECT_EQ(decoded.result.info.format, PictureFormat::png);
    EXPECT_TRUE(same_pixels(decoded.pixels, expected));
    // The indices are widened to 16 bits here so they can be compared with samples, whose values
    // for a palette picture are the indices written.
    const bool indexed = row.colour == PngColour::palette;
    EXPECT_EQ(decoded.result.info.palette, indexed ? options.palette : std::vector<Rgba>{});
    if (indexed) {
        EXPECT_EQ(std::vector<std::uint16_t>(decoded.indices.begin(), decoded.indices.end()),
                  samples);
    }
    EXPECT_EQ(decoded.indexed_rows, indexed ? height : 0);
    // tRNS and a translucent palette count as alpha as much as an alpha channel does.
    const bool alpha =
        row.colour == PngColour::grey_alpha || row.colour == PngColour::rgba || row.transparent;
    EXPECT_EQ(decoded.result.info.has_alpha, alpha);
}

INSTANTIATE_TEST_SUITE_P(
    EachColourTypeAndDepth, DecodePng,
    testing::Values(PngRow{{"grey_1_bit"}, PngColour::grey, 1},
                    PngRow{{"grey_8_bits_transparent"}, PngColour::grey, 8, false, true},
                    PngRow{{"grey_16_bits"}, PngColour::grey, 16},
                    PngRow{{"grey_alpha_8_bits"}, PngColour::grey_alpha, 8},
                    PngRow{{"rgb_8_bits"}, PngColour::rgb, 8},
                    PngRow{{"rgb_16_bits_transparent"}, PngColour::rgb, 16, false, true},
                    PngRow{{"rgba_16_bits"}, PngColour::rgba, 16},
                    PngRow{{"palette_2_bits"}, PngColour::palette, 2},
                    PngRow{{"palette_8_bits_translucent"}, PngColour::palette, 8, false, true},
                    PngRow{{"interlaced_rgba"}, PngColour::rgba, 8, true},
                    PngRow{{"interlaced_palette_4_bits"}, PngColour::palette, 4, true}),
    row_name);

// JPEG ---------------------------------------------------------------------

struct JpegRow : NamedRow {
    JpegOptions options;
    int reduction = 1;
    // Pins the exact bytes decoded, beyond the tolerance check below; the failure message prints
    // the digest found in hex.
    std::uint64_t digest; // of the rows, the same on every system
};

// The 64-bit FNV-1a hash over every channel of every pixel in order, alpha included, so the order
// of pixels and channels counts.
std::uint64_t digest_of(const std::vector<Rgba> &pixels)
{
    std::uint64_t digest = 14695981039346656037U;
    for (const Rgba &pixel : pixels)
        for (const std::uint8_t channel : {pixel.red, pixel.green, pixel.blue, pixel.alpha})
            digest = (digest ^ channel) * 1099511628211U;
    return digest;
}

using DecodeJpeg = testing::TestWithParam<JpegRow>;

TEST_P(DecodeJpeg, GivesNearlyThePixelsWrittenAtTheSizeAskedFor)
{
    const JpegRow &row = GetParam();
    // Neither side is a multiple of 8, so reduced sizes are rounded up and the blocks at the right
    // and bottom edges are partial.
    const int width = 37;
    const int height = 21;
    const bool grey = row.options.colour == JpegColour::grey;
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(smooth(x, y, grey));
    const Decoded decoded = decode(jpeg_file(width, height, pixels, row.options), row.reduction);

    const int n = row.reduction;
    ASSERT_EQ(decoded.result.status, DecodeStatus::decoded) << decoded.result.detail;
    EXPECT_EQ(decoded.result.info.format, PictureFormat::jpeg);
    EXPECT_EQ(decoded.result.info.width, width);
    EXPECT_EQ(decoded.result.info.height, height);
    EXPECT_FALSE(decoded.result.info.has_alpha);
    // Rounded up: 37 wide at a reduction of 4 gives (37 + 3) / 4 = 10, and 21 high at 8 gives 28 /
    // 8 = 3.
    EXPECT_EQ(decoded.width, (width + n - 1) / n);
    EXPECT_EQ(decoded.height, (height + n - 1) / n);
    EXPECT_EQ(decoded.rows, decoded.height);
    EXPECT_TRUE(decoded.rows_in_order);
    EXPECT_EQ(decoded.indexed_rows, 0);
    // Each pixel of a reduced picture stands for a block of n x n, whose
    // mean, in a smooth picture, is the colour at its centre; blocks cut
    // by the picture's edge are left out.
    int far_off = 0;
    // Only whole blocks are checked: at n = 8, y takes 0 and 1 (16 <= 21) and stops at 2 (24 >
    // 21).
    for (int y = 0; (y + 1) * n <= height; ++y)
        for (int x = 0; (x + 1) * n <= width; ++x) {
            const Rgba got =
                decoded
                    .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(decoded.width) +
                            static_cast<std::size_t>(x)];
            // The offset (n - 1) / 2 is 0 at n = 1 and 2, 1 at 4, and 3 at 8.
            const Rgba near = smooth(x * n + (n - 1) / 2, y * n + (n - 1) / 2, grey);
            for (const auto &[a, b] :
                 {std::pair{got.red, near.red}, std::pair{got.green, near.green},
                  std::pair{got.blue, near.blue}})
                far_off += std::abs(a - b) > 8 ? 1 : 0;
            // A JPEG has no alpha, so every pixel must be opaque.
            far_off += got.alpha != 255 ? 1 : 0;
        }
    EXPECT_EQ(far_off, 0);
    EXPECT_EQ(digest_of(decoded.pixels), row.digest) << std::hex << digest_of(decoded.pixels);
}

JpegOptions jpeg_options(JpegColour colour, bool progressive)
{
    JpegOptions options;
    options.colour = colour;
    options.progressive = progressive;
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    EachKindAndReduction, DecodeJpeg,
    testing::Values(
        JpegRow{{"baseline_colour"}, jpeg_options(JpegColour::ycc, false), 1, 0x639585a7415a2e3f},
        JpegRow{{"progressive_colour"}, jpeg_options(JpegColour::ycc, true), 1, 0x639585a7415a2e3f},
        JpegRow{{"greyscale"}, jpeg_options(JpegColour::grey, false), 1, 0x61ff11bf61617c38},
        JpegRow{{"cmyk"}, jpeg_options(JpegColour::cmyk, false), 1, 0x7f63462e1a8d9efb},
        JpegRow{{"reduced_by_2"}, jpeg_options(JpegColour::ycc, false), 2, 0xb5039be09a8bb7ce},
        JpegRow{{"reduced_by_4"}, jpeg_options(JpegColour::ycc, true), 4, 0x63e4a3723bcaa0cc},
        JpegRow{{"reduced_by_8"}, jpeg_options(JpegColour::grey, false), 8, 0x11b0d1ecceee810d}),
    row_name);

// GIF ----------------------------------------------------------------------

struct GifRow : NamedRow {
    GifOptions options;
    std::size_t colours = 8;
};

constexpr int gif_width = 7;
constexpr int gif_height = 9;

using DecodeGif = testing::TestWithParam<GifRow>;

TEST_P(DecodeGif, ShowsTheFirstFrameOnItsScreen)
{
    const GifRow &row = GetParam();
    GifOptions options = row.options;
    // The map always comes from test_colours, whatever the row's options held.
    options.colours = test_colours(row.colours);
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < gif_height; ++y)
        for (int x = 0; x < gif_width; ++x)
            indices.push_back(static_cast<std::uint8_t>(pattern(x, y, 0, 16) % row.colours));

    // The picture spans the screen and the frame both: a 4 x 4 screen with the 7 x 9 frame at left
    // 2, top 3 gives 9 x 12, while a screen of 0 x 0 gives the frame's own size.
    const int width = std::max(options.screen_width, options.left + gif_width);
    const int height = std::max(options.screen_height, options.top + gif_height);
    // Only then is every pixel of the picture inside the frame.
    const bool covered = width == gif_width && height == gif_height;
    std::vector<Rgba> palette = options.colours;
    const int transparent = options.transparent_index;
    if (transparent >= 0)
        palette[static_cast<std::size_t>(transparent)].alpha = 0;
    // Indices are expected whenever every pixel can have one: all are inside the frame, the
    // transparent index fills the rest, or the map has room for one more entry.
    const bool indexed = covered || transparent >= 0 || palette.size() < 256;
    // Pixels outside the frame take the transparent index, or else palette.size(), the entry
    // appended below; with 256 colours this wraps to 0, but that row is not indexed and its
    // indices are not compared.
    const auto outside_index = static_cast<std::uint8_t>(
        transparent >= 0 ? transparent : static_cast<int>(palette.size()));
    // Without a transparent index the outside colour is transparent black.
    const Rgba outside = transparent >= 0 ? palette[outside_index] : Rgba{0, 0, 0, 0};
    std::vector<Rgba> expected;
    std::vector<std::uint8_t> expected_indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int fx = x - options.left;
            const int fy = y - options.top;
            const bool inside = fx >= 0 && fx < gif_width && fy >= 0 && fy < gif_height;
            const std::uint8_t index = inside ? indices[static_cast<std::size_t>(fy) * gif_width +
                                                        static_cast<std::size_t>(fx)]
                                              : outside_index;
            expected_indices.push_back(index);
            expected.push_back(inside ? palette[index] : outside);
        }
    // The outside colour becomes one more palette entry; with 256 colours the list grows to 257,
    // but that row then expects an empty palette.
    if (!covered && transparent < 0)
        palette.push_back(outside);

    // Asked for half the size, which a GIF is still delivered at in full.
    const Decoded decoded = decode(gif_file(gif_width, gif_height, indices, options), 2);
    expect_whole_picture(decoded, width, height);
    EXPECT_EQ(decoded.result.info.format, PictureFormat::gif);
    EXPECT_TRUE(same_pixels(decoded.pixels, expected));
    // Uncovered screen pixels make the picture have alpha even without a transparent index.
    EXPECT_EQ(decoded.result.info.has_alpha, !covered || transparent >= 0);
    EXPECT_EQ(decoded.result.info.palette, indexed ? palette : std::vector<Rgba>{});
    EXPECT_EQ(decoded.indexed_rows, indexed ? height : 0);
    if (indexed) {
        EXPECT_EQ(decoded.indices, expected_indices);
    }
}

GifOptions gif_options(int screen_width, int screen_height, int left, int top,
                       int transparent_index = -1)
{
    GifOptions options;
    options.screen_width = screen_width;
    options.screen_height = screen_height;
    options.left = left;
    options.top = top;
    options.transparent_index = transparent_index;
    return options;
}

GifOptions local_map()
{
    GifOptions options;
    options.local_map = true;
    return options;
}

GifOptions interlaced()
{
    GifOptions options;
    options.interlaced = true;
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    EachLayout, DecodeGif,
    testing::Values(GifRow{{"global_map"}, {}}, GifRow{{"local_map"}, local_map()},
                    GifRow{{"interlaced"}, interlaced()},
                    GifRow{{"transparent_index"}, gif_options(0, 0, 0, 0, 3)},
                    GifRow{{"smaller_frame_transparent_index"}, gif_options(12, 14, 3, 2, 5)},
                    GifRow{{"smaller_frame_no_transparency"}, gif_options(12, 14, 3, 2)},
                    GifRow{{"smaller_frame_256_colours"}, gif_options(12, 14, 3, 2), 256},
                    GifRow{{"frame_past_the_screen"}, gif_options(4, 4, 2, 3)}),
    row_name);

// BMP ----------------------------------------------------------------------

struct BmpRow : NamedRow {
    BmpOptions options;
    // The number of palette entries, taken as 0 for depths above 8.
    std::size_t colours = 0; // palette entries, for 1 to 8 bits
};

// The masks used when none are given: 5 bits each at bits 10, 5 and 0 for 16 bits, and 8 bits each
// at 16, 8 and 0 otherwise; both have no alpha mask.
constexpr std::array<std::uint32_t, 4> rgb_555{0x7c00, 0x03e0, 0x001f, 0};
constexpr std::array<std::uint32_t, 4> rgb_888{0xff0000, 0x00ff00, 0x0000ff, 0};

// A channel under its mask widened to 8 bits, all bits set being 255.
std::uint8_t under_mask(std::uint32_t value, std::uint32_t mask, std::uint8_t if_no_mask)
{
    if (mask == 0)
        return if_no_mask;
    // The lowest set bit of mask: 0x07e0 gives 0x20, and most is 0x07e0 / 0x20 = 63.
    const std::uint32_t lowest = mask & (~mask + 1);
    const std::uint64_t most = mask / lowest;
    // In 64 bits, since a channel of up to 32 bits times 255 can overflow 32 bits; adding most / 2
    // rounds: 32 of 63 gives (8160 + 31) / 63 = 130.
    return static_cast<std::uint8_t>((std::uint64_t{(value & mask) / lowest} * 255 + most / 2) /
                                     most);
}

Rgba bmp_pixel(const BmpRow &row, std::uint32_t value)
{
    const BmpOptions &options = row.options;
    // Up to 8 bits a value is an index into the palette written.
    if (options.bits <= 8)
        return test_colours(row.colours)[value];
    // At 24 bits the value's bytes are blue lowest, then green, then red.
    if (options.bits == 24)
        return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value), 255};
    std::array<std::uint32_t, 4> masks =
        options.masks.value_or(options.bits == 16 ? rgb_555 : rgb_888);
    // Headers shorter than 56 bytes carry no alpha mask, so alpha stays 255 whatever masks were
    // given.
    if (options.header_size < 56)
        masks[3] = 0;
    return {under_mask(value, masks[0], 0), under_mask(value, masks[1], 0),
            under_mask(value, masks[2], 0), under_mask(value, masks[3], 255)};
}

using DecodeBmp = testing::TestWithParam<BmpRow>;

TEST_P(DecodeBmp, GivesThePixelsWritten)
{
    const BmpRow &row = GetParam();
    const int width = 9;
    const int height = 4;
    BmpOptions options = row.options;
    options.palette = test_colours(row.colours);
    std::vector<std::uint32_t> values;
    std::vector<Rgba> expected;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Cut to the palette's size up to 8 bits, or to the low bits bits above that; at 32
            // bits all bits are kept.
            std::uint32_t value = pattern(x, y, 0, 32);
            if (options.bits <= 8)
                value %= static_cast<std::uint32_t>(row.colours);
            else if (options.bits < 32)
                value &= (1U << options.bits) - 1;
            values.push_back(value);
            expected.push_back(bmp_pixel(row, value));
        }

    // Asked for half the size, which a bitmap is still delivered at in full.
    const Decoded decoded = decode(bmp_file(width, height, values, options), 2);
    expect_whole_picture(decoded, width, height);
    EXPECT_EQ(decoded.result.info.format, PictureFormat::bmp);
    EXPECT_TRUE(same_pixels(decoded.pixels, expected));
    EXPECT_EQ(decoded.result.info.palette, options.palette);
    const bool indexed = options.bits <= 8;
    EXPECT_EQ(decoded.indexed_rows, indexed ? height : 0);
    if (indexed) {
        EXPECT_EQ(std::vector<std::uint32_t>(decoded.indices.begin(), decoded.indices.end()),
                  values);
    }
    // Alpha is expected only from an alpha mask that is given, nonzero, and in a header of at
    // least 56 bytes.
    const bool alpha = options.masks && options.header_size >= 56 && (*options.masks)[3] != 0;
    EXPECT_EQ(decoded.result.info.has_alpha, alpha);
}

BmpOptions bmp_options(std::uint32_t header_size, int bits,
                       std::optional<std::array<std::uint32_t, 4>> masks = std::nullopt,
                       bool top_down = false)
{
    BmpOptions options;
    options.header_size = header_size;
    options.bits = bits;
    options.masks = masks;
    options.top_down = top_down;
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    EachHeaderAndDepth, DecodeBmp,
    testing::Values(
        BmpRow{{"core_8_bits"}, bmp_options(12, 8), 256},
        BmpRow{{"info_1_bit"}, bmp_options(40, 1), 2},
        BmpRow{{"info_4_bits"}, bmp_options(40, 4), 16},
        BmpRow{{"info_8_bits"}, bmp_options(40, 8), 256},
        BmpRow{{"info_8_bits_top_down"}, bmp_options(40, 8, std::nullopt, true), 256},
        BmpRow{{"info_4_bits_short_palette"}, bmp_options(40, 4), 10},
        BmpRow{{"info_16_bits"}, bmp_options(40, 16)},
        BmpRow{{"info_16_bits_565"},
               bmp_options(40, 16, std::array<std::uint32_t, 4>{0xf800, 0x07e0, 0x001f, 0})},
        BmpRow{{"info_24_bits"}, bmp_options(40, 24)},
        BmpRow{{"info_32_bits_fourth_byte_not_alpha"}, bmp_options(40, 32)},
        BmpRow{{"v2_32_bits_no_alpha_mask"}, bmp_options(52, 32, rgb_888)},
        BmpRow{
            {"v3_32_bits_alpha"},
            bmp_options(56, 32, std::array<std::uint32_t, 4>{0xff0000, 0xff00, 0xff, 0xff000000})},
        BmpRow{{"v4_16_bits_4444"},
               bmp_options(108, 16, std::array<std::uint32_t, 4>{0x0f00, 0x00f0, 0x000f, 0xf000})},
        BmpRow{{"v5_32_bits_alpha_lowest"},
               bmp_options(124, 32,
                           std::array<std::uint32_t, 4>{0xff000000, 0xff0000, 0xff00, 0xff})}),
    row_name);

// The widening rule itself, in values worked out by hand.
struct ChannelRow : NamedRow {
    BmpOptions options;
    std::uint32_t value;
    Rgba expected;
};

using DecodeBmpChannel = testing::TestWithParam<ChannelRow>;

// A one-pixel bitmap of value, so the widening rounding can be checked against numbers worked out
// by hand.
TEST_P(DecodeBmpChannel, WidenToEightBitsRounded)
{
    const ChannelRow &row = GetParam();
    const Decoded decoded = decode(bmp_file(1, 1, {row.value}, row.options));
    ASSERT_EQ(decoded.result.status, DecodeStatus::decoded) << decoded.result.detail;
    ASSERT_EQ(decoded.pixels.size(), 1U);
    EXPECT_EQ(decoded.pixels[0], row.expected) << decoded.pixels[0];
}

// White 0x7fff has 31 of 31 in each channel, giving 255; blue 16 of 31 gives (4080 + 15) / 31 =
// 132; alpha 8 of 15 gives (2040 + 7) / 15 = 136.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, DecodeBmpChannel,
    testing::Values(
        ChannelRow{{"white_555"}, bmp_options(40, 16), 0x7fff, {255, 255, 255, 255}},
        ChannelRow{{"blue_16_of_31"}, bmp_options(40, 16), 0x0010, {0, 0, 132, 255}},
        ChannelRow{{"green_32_of_63"},
                   bmp_options(40, 16, std::array<std::uint32_t, 4>{0xf800, 0x07e0, 0x001f, 0}),
                   0x0400,
                   {0, 130, 0, 255}},
        ChannelRow{
            {"alpha_8_of_15"},
            bmp_options(108, 16, std::array<std::uint32_t, 4>{0x0f00, 0x00f0, 0x000f, 0xf000}),
            0x8000,
            {0, 0, 0, 136}}),
    row_name);

} // namespace
