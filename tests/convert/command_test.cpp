// huespin-convert as a user meets it: pictures of every format and kind
// made into startup pictures that keep the format's rules, laid on the
// screen as asked, with the band or layer in the animated entries alone;
// and how it refuses what it cannot read, write or understand, leaving
// every file as it was.
#include "convert/palette.h"
#include "picture/bitmap_layout.h"
#include "picture/startup_bitmap.h"
#include "support/command_lines.h"
#include "support/picture_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

const std::string usage_line =
    line("usage: huespin-convert [-h] [-o logo] [-c colour] [-m fill|fit|stretch] [-b rows|none] "
         "[-a layer] [-r] [-n] [-g gif] picture");

std::string convert_binary()
{
    return built_file(HUESPIN_CONVERT_BINARY_NAME);
}

ChildRun run_convert(const std::vector<std::string> &args, const RunOptions &options = {})
{
    std::vector<std::string> argv{convert_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, options);
}

// A picture's pixels, made into a file of some format.
using FileMaker = std::function<std::string(int width, int height, const std::vector<Rgba> &)>;

Rgb vga(const Rgba &colour)
{
    return nearest_vga_colour({double(colour.red), double(colour.green), double(colour.blue)});
}

// A startup picture's pixel's colour, at a point of the picture.
Rgb shown_at(const StartupBitmap &bitmap, int x, int y)
{
    return bitmap.palette[bitmap.pixels[static_cast<std::size_t>(y) * startup_width +
                                        static_cast<std::size_t>(x)]];
}

// What every startup picture made must be: exactly the format's bytes and
// fields, every entry a colour the screen shows, entry 0 black, the still
// and the animated entries each all different, and every pixel in the
// animated entries exactly where animated says.
testing::AssertionResult keeps_the_rules(const std::string &logo, std::uint8_t start,
                                         const std::function<bool(int x, int y)> &animated)
{
    if (logo.size() != startup_file_size)
        return testing::AssertionFailure() << logo.size() << " bytes";
    const StartupBitmap bitmap = read_startup_bitmap(logo);
    if (!bitmap.problems.empty())
        return testing::AssertionFailure() << "huespin-preview finds problems in it";
    const std::vector<std::pair<BitmapField, std::uint32_t>> fields{
        {bf_off_bits, 1078}, {bi_size, 40},      {bi_width, 320},
        {bi_height, 400},    {bi_planes, 1},     {bi_bit_count, 8},
        {bi_compression, 0}, {bi_clr_used, 256}, {bi_clr_important, start}};
    for (const auto &[field, value] : fields)
        if (read_field(logo, field) != value)
            return testing::AssertionFailure() << "the field at " << field.offset << " holds "
                                               << read_field(logo, field) << ", not " << value;
    if (bitmap.palette[0] != Rgb{0, 0, 0})
        return testing::AssertionFailure() << "entry 0 is not black";
    const std::size_t still = start == 0 ? palette_entries : start;
    std::set<std::tuple<int, int, int>> still_colours;
    std::set<std::tuple<int, int, int>> animated_colours;
    for (std::size_t entry = 0; entry < palette_entries; ++entry) {
        const Rgb &colour = bitmap.palette[entry];
        if (!is_vga_colour(colour))
            return testing::AssertionFailure() << "entry " << entry << " is no VGA colour";
        auto &part = entry < still ? still_colours : animated_colours;
        if (!part.insert({colour.red, colour.green, colour.blue}).second)
            return testing::AssertionFailure() << "entry " << entry << " repeats a colour";
    }
    for (int y = 0; y < startup_height; ++y) {
        for (int x = 0; x < startup_width; ++x) {
            const bool in_animated_entry =
                bitmap.pixels[static_cast<std::size_t>(y) * startup_width +
                              static_cast<std::size_t>(x)] >= still;
            if (in_animated_entry != animated(x, y))
                return testing::AssertionFailure()
                       << "the pixel at " << x << "," << y << " is "
                       << (in_animated_entry ? "" : "not ") << "in an animated entry";
        }
    }
    return testing::AssertionSuccess();
}

bool in_default_band(int /*x*/, int y)
{
    return y >= 380;
}

bool nowhere(int /*x*/, int /*y*/)
{
    return false;
}

// A picture of the screen's shape, its left half one colour and its right
// half another, in each format and kind.
struct FormatCase : NamedRow {
    FileMaker make;
    Rgba left;
    Rgba right;
    int tolerance = 0; // how far a lossy format's colours may stray
};

using ConvertFormat = testing::TestWithParam<FormatCase>;

TEST_P(ConvertFormat, IsMadeIntoAStartupPicture)
{
    constexpr int width = 40;
    constexpr int height = 30;
    std::vector<Rgba> pixels(std::size_t{width} * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % width < width / 2 ? GetParam().left : GetParam().right;
    TempDir dir;
    const std::string picture = dir.file("picture");
    write_file(picture, GetParam().make(width, height, pixels));

    const ChildRun run = run_convert({"-n", "-o", dir.file("LOGO.SYS"), picture});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string logo = read_file(dir.file("LOGO.SYS"));
    EXPECT_TRUE(keeps_the_rules(logo, 236, in_default_band));
    // Transparent parts are laid over black.
    const StartupBitmap bitmap = read_startup_bitmap(logo);
    for (const auto &[x, colour] :
         {std::pair{80, GetParam().left}, std::pair{240, GetParam().right}}) {
        const Rgba over_black = colour.alpha == 0 ? Rgba{0, 0, 0, 255} : colour;
        const Rgb shown = shown_at(bitmap, x, 200);
        const Rgb wanted = vga(over_black);
        const int tolerance = GetParam().tolerance;
        EXPECT_NEAR(shown.red, wanted.red, tolerance) << "at " << x;
        EXPECT_NEAR(shown.green, wanted.green, tolerance) << "at " << x;
        EXPECT_NEAR(shown.blue, wanted.blue, tolerance) << "at " << x;
    }
}

const Rgba orange{250, 130, 20, 255};
const Rgba teal{20, 120, 130, 255};
const Rgba transparent{200, 0, 200, 0};

// Samples of each pixel as a PNG of colour type colour stores them.
std::vector<std::uint16_t> png_samples(const std::vector<Rgba> &pixels, PngColour colour, int depth)
{
    const auto scale = [depth](std::uint8_t value) {
        return static_cast<std::uint16_t>(depth == 16 ? value * 257 : value >> (8 - depth));
    };
    std::vector<std::uint16_t> samples;
    for (const Rgba &pixel : pixels) {
        switch (colour) {
        case PngColour::grey:
            samples.push_back(scale(pixel.green));
            break;
        case PngColour::grey_alpha:
            samples.insert(samples.end(), {scale(pixel.green), scale(pixel.alpha)});
            break;
        case PngColour::rgb:
            samples.insert(samples.end(),
                           {scale(pixel.red), scale(pixel.green), scale(pixel.blue)});
            break;
        case PngColour::rgba:
            samples.insert(samples.end(), {scale(pixel.red), scale(pixel.green), scale(pixel.blue),
                                           scale(pixel.alpha)});
            break;
        case PngColour::palette:
            samples.push_back(pixel == pixels.front() ? 0 : 1);
            break;
        }
    }
    return samples;
}

FileMaker png(PngColour colour, int depth, bool interlaced = false)
{
    return [colour, depth, interlaced](int width, int height, const std::vector<Rgba> &pixels) {
        PngOptions options;
        options.colour = colour;
        options.bit_depth = depth;
        options.interlaced = interlaced;
        if (colour == PngColour::palette)
            options.palette = {pixels.front(), pixels.back()};
        return png_file(width, height, png_samples(pixels, colour, depth), options);
    };
}

FileMaker jpeg(JpegColour colour, bool progressive)
{
    return [colour, progressive](int width, int height, const std::vector<Rgba> &pixels) {
        JpegOptions options;
        options.colour = colour;
        options.progressive = progressive;
        return jpeg_file(width, height, pixels, options);
    };
}

FileMaker gif(bool interlaced)
{
    return [interlaced](int width, int height, const std::vector<Rgba> &pixels) {
        std::vector<std::uint8_t> indices(pixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i)
            indices[i] = pixels[i] == pixels.front() ? 0 : 1;
        GifOptions options;
        options.colours = {pixels.front(), pixels.back()};
        options.interlaced = interlaced;
        if (pixels.back().alpha == 0)
            options.transparent_index = 1;
        return gif_file(width, height, indices, options);
    };
}

FileMaker bmp(int bits, std::uint32_t header_size = 40, bool top_down = false)
{
    return [bits, header_size, top_down](int width, int height, const std::vector<Rgba> &pixels) {
        BmpOptions options;
        options.bits = bits;
        options.header_size = header_size;
        options.top_down = top_down;
        std::vector<std::uint32_t> values;
        for (const Rgba &pixel : pixels) {
            if (bits <= 8)
                values.push_back(pixel == pixels.front() ? 0 : 1);
            else if (bits == 16)
                values.push_back(static_cast<std::uint32_t>(pixel.red >> 3U) << 10U |
                                 static_cast<std::uint32_t>(pixel.green >> 3U) << 5U |
                                 static_cast<std::uint32_t>(pixel.blue >> 3U));
            else
                values.push_back(std::uint32_t{pixel.red} << 16U |
                                 std::uint32_t{pixel.green} << 8U | pixel.blue);
        }
        if (bits <= 8)
            options.palette = {pixels.front(), pixels.back()};
        return bmp_file(width, height, values, options);
    };
}

const Rgba black{0, 0, 0, 255};
const Rgba white{255, 255, 255, 255};
const Rgba mid_grey{120, 120, 120, 255};

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertFormat,
    testing::Values(
        FormatCase{{"PngGrey1Bit"}, png(PngColour::grey, 1), black, white},
        FormatCase{{"PngGrey8Bits"}, png(PngColour::grey, 8), mid_grey, white},
        FormatCase{{"PngGrey16Bits"}, png(PngColour::grey, 16), white, mid_grey},
        FormatCase{
            {"PngGreyAlpha"}, png(PngColour::grey_alpha, 8), mid_grey, Rgba{200, 200, 200, 0}},
        FormatCase{{"PngRgb8Bits"}, png(PngColour::rgb, 8), orange, teal},
        FormatCase{{"PngRgb16Bits"}, png(PngColour::rgb, 16), orange, teal},
        FormatCase{{"PngRgbaTransparent"}, png(PngColour::rgba, 8), orange, transparent},
        FormatCase{{"PngRgba16Bits"}, png(PngColour::rgba, 16), teal, orange},
        FormatCase{{"PngPalette4Bits"}, png(PngColour::palette, 4), orange, transparent},
        FormatCase{{"PngInterlaced"}, png(PngColour::rgb, 8, true), teal, orange},
        FormatCase{{"JpegBaseline"}, jpeg(JpegColour::ycc, false), orange, teal, 12},
        FormatCase{{"JpegProgressive"}, jpeg(JpegColour::ycc, true), teal, orange, 12},
        FormatCase{{"JpegGrey"}, jpeg(JpegColour::grey, false), mid_grey, white, 8},
        FormatCase{{"Gif"}, gif(false), orange, teal},
        FormatCase{{"GifInterlacedTransparent"}, gif(true), teal, transparent},
        FormatCase{{"Bmp1Bit"}, bmp(1), orange, teal},
        FormatCase{{"Bmp4Bits"}, bmp(4), teal, orange},
        FormatCase{{"Bmp8Bits"}, bmp(8), orange, teal},
        // 5 bits a channel stray by up to 8 from the colour.
        FormatCase{{"Bmp16Bits"}, bmp(16), white, teal, 8},
        FormatCase{{"Bmp24Bits"}, bmp(24), orange, teal},
        FormatCase{{"Bmp32Bits"}, bmp(32), teal, orange},
        FormatCase{{"BmpTopDown"}, bmp(24, 40, true), orange, teal},
        FormatCase{{"BmpCoreHeader"}, bmp(1, 12), teal, orange}),
    row_name);

// A smooth picture of many colours, like a photograph: a gradient with a
// little grain, its left and right quarters a colour of their own so that
// where the picture lands can be told.
std::string smooth_picture(int width, int height)
{
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto grain = static_cast<std::uint8_t>((x * 7 + y * 13) % 5);
            if (x < width / 4)
                pixels.push_back(teal);
            else if (x >= width - width / 4)
                pixels.push_back(orange);
            else
                pixels.push_back({static_cast<std::uint8_t>(x * 255 / width + grain),
                                  static_cast<std::uint8_t>(y * 255 / height),
                                  static_cast<std::uint8_t>(128 + grain), 255});
        }
    }
    std::vector<std::uint16_t> samples = png_samples(pixels, PngColour::rgb, 8);
    PngOptions options;
    options.colour = PngColour::rgb;
    return png_file(width, height, samples, options);
}

struct SettingsCase : NamedRow {
    std::vector<std::string> options;
    std::uint8_t start;
    std::function<bool(int x, int y)> animated;
};

using ConvertSettings = testing::TestWithParam<SettingsCase>;

TEST_P(ConvertSettings, MakeAStartupPictureThatKeepsTheRules)
{
    TempDir dir;
    write_file(dir.file("photo.png"), smooth_picture(160, 120));
    std::vector<std::string> args = GetParam().options;
    args.insert(args.end(), {"-o", dir.file("LOGO.SYS"), dir.file("photo.png")});
    const ChildRun run = run_convert(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(
        keeps_the_rules(read_file(dir.file("LOGO.SYS")), GetParam().start, GetParam().animated));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertSettings,
    testing::Values(
        SettingsCase{{"Defaults"}, {}, 236, in_default_band},
        SettingsCase{{"StartColour"}, {"-c", "200"}, 200, in_default_band},
        SettingsCase{{"OneStillColour"}, {"-c", "1"}, 1, in_default_band},
        SettingsCase{{"OneAnimatedColour"}, {"-c", "255"}, 255, in_default_band},
        SettingsCase{{"BandAtTheTop"}, {"-b", "0-9"}, 236, [](int, int y) { return y <= 9; }},
        SettingsCase{{"BandOfOneRow"}, {"-b", "399-399"}, 236, [](int, int y) { return y == 399; }},
        SettingsCase{{"NoBand"}, {"-b", "none"}, 0, nowhere},
        SettingsCase{{"NoBandWhateverTheColour"}, {"-b", "none", "-c", "200"}, 0, nowhere},
        SettingsCase{{"NoDithering"}, {"-n"}, 236, in_default_band},
        SettingsCase{{"Reversed"}, {"-r"}, 236, in_default_band},
        SettingsCase{{"Fit"}, {"-m", "fit"}, 236, in_default_band},
        SettingsCase{{"Stretch"}, {"-m", "stretch"}, 236, in_default_band}),
    row_name);

// The band's entries rise from left to right, one run of columns for each
// animated colour, and -r lays them the other way; in each case the
// colours are the rainbow's.
TEST(ConvertBand, RunsAcrossTheWidthEitherWay)
{
    TempDir dir;
    write_file(dir.file("photo.png"), smooth_picture(160, 120));
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "-r" : "default");
        std::vector<std::string> args{"-c", "240", "-o", dir.file("LOGO.SYS"),
                                      dir.file("photo.png")};
        if (reversed)
            args.insert(args.begin(), "-r");
        ASSERT_EQ(run_convert(args).exit_code, 0);
        const StartupBitmap bitmap = read_startup_bitmap(read_file(dir.file("LOGO.SYS")));
        for (int x = 0; x < startup_width; ++x) {
            const int step = x * 16 / startup_width;
            const int entry = 240 + (reversed ? 15 - step : step);
            ASSERT_EQ(bitmap.pixels[std::size_t{390} * startup_width + static_cast<std::size_t>(x)],
                      entry)
                << "column " << x;
        }
        // Entries 240 to 255 hold the rainbow from red, in entry order.
        const std::vector<Rgb> rainbow = rainbow_colours(16);
        for (std::size_t i = 0; i < rainbow.size(); ++i)
            EXPECT_TRUE(bitmap.palette[240 + (reversed ? 15 - i : i)] == rainbow[i]) << i;
    }
}

// Where each way of filling the screen lays a picture twice as wide as
// the screen's shape: its middle third is white, its outer thirds green.
TEST(ConvertScreen, IsFilledAsAsked)
{
    constexpr int width = 96;
    constexpr int height = 36;
    const Rgba green{20, 200, 40, 255};
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x >= width / 3 && x < 2 * width / 3 ? white : green);
    TempDir dir;
    write_file(dir.file("wide.png"), png(PngColour::rgb, 8)(width, height, pixels));
    const auto converted = [&](const std::string &mode) {
        EXPECT_EQ(run_convert({"-n", "-b", "none", "-m", mode, "-o", dir.file(mode + ".sys"),
                               dir.file("wide.png")})
                      .exit_code,
                  0);
        return read_startup_bitmap(read_file(dir.file(mode + ".sys")));
    };
    const Rgb shown_green = vga(green);
    const Rgb shown_white = vga(white);
    // fill: the middle 48 x 36 columns fill the screen, white to the edges
    // but for the green columns of the 48 at each side.
    const StartupBitmap fill = converted("fill");
    EXPECT_TRUE(shown_at(fill, 2, 200) == shown_green);
    EXPECT_TRUE(shown_at(fill, 160, 200) == shown_white);
    EXPECT_TRUE(shown_at(fill, 317, 200) == shown_green);
    EXPECT_TRUE(shown_at(fill, 90, 200) == shown_white);
    // fit: the whole picture, 640 x 240 on the screen, is 320 x 200 of the
    // startup picture's pixels, with 100 black rows above and below.
    const StartupBitmap fit = converted("fit");
    EXPECT_TRUE(shown_at(fit, 160, 98) == (Rgb{0, 0, 0}));
    EXPECT_TRUE(shown_at(fit, 160, 102) == shown_white);
    EXPECT_TRUE(shown_at(fit, 160, 297) == shown_white);
    EXPECT_TRUE(shown_at(fit, 160, 301) == (Rgb{0, 0, 0}));
    EXPECT_TRUE(shown_at(fit, 50, 200) == shown_green);
    // stretch: the whole picture over the whole screen, its thirds in
    // thirds of the width.
    const StartupBitmap stretch = converted("stretch");
    EXPECT_TRUE(shown_at(stretch, 100, 5) == shown_green);
    EXPECT_TRUE(shown_at(stretch, 112, 395) == shown_white);
    EXPECT_TRUE(shown_at(stretch, 220, 200) == shown_green);
}

// A picture of the startup picture's own size is taken pixel for pixel,
// however the screen is filled: its pixels are the screen's already.
TEST(ConvertScreen, StartupPictureSizeIsTakenPixelForPixel)
{
    const Rgba pale{250, 240, 210, 255};
    const Rgba green{20, 200, 40, 255};
    std::vector<Rgba> pixels;
    for (int y = 0; y < startup_height; ++y)
        for (int x = 0; x < startup_width; ++x)
            pixels.push_back((x + y) % 2 == 0 ? pale : green);
    TempDir dir;
    write_file(dir.file("checks.png"),
               png(PngColour::rgb, 8)(startup_width, startup_height, pixels));
    for (const std::string mode : {"fill", "fit", "stretch"}) {
        SCOPED_TRACE(mode);
        const ChildRun run = run_convert(
            {"-m", mode, "-b", "none", "-n", "-o", dir.file("LOGO.SYS"), dir.file("checks.png")});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        if (mode == "fit") { // and there are no bars to tell of
            EXPECT_NE(run.out.find(line("screen: fit, the whole picture in 320 x 400 of 320 x "
                                        "400 pixels")),
                      std::string::npos)
                << run.out;
        }
        const StartupBitmap bitmap = read_startup_bitmap(read_file(dir.file("LOGO.SYS")));
        for (int y = 0; y < startup_height; ++y)
            for (int x = 0; x < startup_width; ++x)
                ASSERT_TRUE(shown_at(bitmap, x, y) == vga((x + y) % 2 == 0 ? pale : green))
                    << x << "," << y;
    }
}

// A layer of four colours in a palette, a square of each in a row across
// its middle, on a ground of a transparent magenta, which its palette
// holds before or after the four.
std::string four_colour_layer(bool transparent_first = false)
{
    constexpr int width = 40;
    constexpr int height = 30;
    const int first = transparent_first ? 1 : 0;
    const int ground = transparent_first ? 0 : 4;
    std::vector<std::uint8_t> indices(std::size_t{width} * height,
                                      static_cast<std::uint8_t>(ground));
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < width; ++x)
            indices[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(first + x / 10);
    GifOptions options;
    options.colours = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    const Rgba magenta{255, 0, 255, 255};
    options.colours.insert(transparent_first ? options.colours.begin() : options.colours.end(),
                           magenta);
    options.transparent_index = ground;
    return gif_file(width, height, indices, options);
}

// Where the four squares land: the layer's rows 10 to 19 of 30 are rows
// 133 1/3 to 266 2/3, of which 133 and 266 are more than half covered.
bool in_layer_squares(int /*x*/, int y)
{
    return y >= 133 && y <= 266;
}

// A palette layer keeps its order: the k-th of the colours it shows in
// entry start + k (255 - k with -r), and the entries after take its
// colours again; only its opaque pixels are animated, and its transparent
// colour, wherever its palette holds it, is none of the cycle's.
TEST(ConvertLayer, WithAPaletteKeepsItsAuthorsOrder)
{
    TempDir dir;
    write_file(dir.file("photo.png"), smooth_picture(160, 120));
    for (const auto &[reversed_run, transparent_first] :
         {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
        const bool reversed = reversed_run;
        SCOPED_TRACE(std::string(reversed ? "-r" : "default") +
                     (transparent_first ? ", transparent first" : ""));
        write_file(dir.file("layer.gif"), four_colour_layer(transparent_first));
        std::vector<std::string> args{"-c",
                                      "248",
                                      "-a",
                                      dir.file("layer.gif"),
                                      "-o",
                                      dir.file("LOGO.SYS"),
                                      dir.file("photo.png")};
        if (reversed)
            args.insert(args.begin(), "-r");
        const ChildRun run = run_convert(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(run.out.find("its own 4 colours in its own order"), std::string::npos) << run.out;
        const std::string logo = read_file(dir.file("LOGO.SYS"));
        EXPECT_TRUE(keeps_the_rules(logo, 248, in_layer_squares));
        const StartupBitmap bitmap = read_startup_bitmap(logo);
        const auto entry_of = [reversed](std::size_t k) { return reversed ? 255 - k : 248 + k; };
        const std::vector<Rgba> own{
            {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(bitmap.pixels[std::size_t{200} * startup_width + 80 * k + 40], entry_of(k));
            EXPECT_TRUE(bitmap.palette[entry_of(k)] == vga(own[k])) << k;
        }
        for (std::size_t entry = 248; entry < 256; ++entry)
            EXPECT_FALSE(bitmap.palette[entry] == vga({255, 0, 255, 255})) << entry;
    }
}

// Any other layer, here one of more colours than the animated entries,
// is reduced to them and laid in hue order; a layer without alpha is
// opaque wherever it is not black.
TEST(ConvertLayer, OfManyColoursIsReducedInHueOrder)
{
    TempDir dir;
    write_file(dir.file("photo.png"), smooth_picture(160, 120));
    std::vector<Rgba> pixels(std::size_t{40} * 30, Rgba{0, 0, 0, 255});
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            pixels[static_cast<std::size_t>(y) * 40 + static_cast<std::size_t>(x)] = {
                static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(255 - x * 6),
                static_cast<std::uint8_t>(y * 12), 255};
    write_file(dir.file("layer.png"), png(PngColour::rgb, 8)(40, 30, pixels));
    const ChildRun run = run_convert({"-c", "240", "-a", dir.file("layer.png"), "-o",
                                      dir.file("LOGO.SYS"), dir.file("photo.png")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("reduced to 16 colours in hue order"), std::string::npos) << run.out;
    const std::string logo = read_file(dir.file("LOGO.SYS"));
    EXPECT_TRUE(keeps_the_rules(logo, 240, in_layer_squares));
    const StartupBitmap bitmap = read_startup_bitmap(logo);
    const std::vector<Rgb> animated(bitmap.palette.begin() + 240, bitmap.palette.end());
    EXPECT_TRUE(in_hue_order(animated) == animated);
}

// The -g GIF is the one huespin-preview makes of the startup picture.
TEST(ConvertPreview, GifIsHuespinPreviewsOwn)
{
    TempDir dir;
    write_file(dir.file("photo.png"), smooth_picture(160, 120));
    const ChildRun run = run_convert(
        {"-g", dir.file("made.gif"), "-o", dir.file("LOGO.SYS"), dir.file("photo.png")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(run_preview({"-o", dir.file("preview.gif"), dir.file("LOGO.SYS")}).exit_code, 0);
    EXPECT_TRUE(same_bytes(read_file(dir.file("made.gif")), read_file(dir.file("preview.gif"))));
    EXPECT_NE(run.out.find(line("gif: " + dir.file("made.gif") + ", 20 frames of 640 x 480, " +
                                std::to_string(read_file(dir.file("made.gif")).size()) + " bytes")),
              std::string::npos)
        << run.out;
}

TEST(ConvertReport, SaysWhatWasMade)
{
    TempDir dir;
    write_file(dir.file("photo.png"), smooth_picture(200, 100));
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    const ChildRun run = run_convert({"-c", "200", "photo.png"}, in_dir);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, line("picture: photo.png (PNG, 200 x 100 pixels)") +
                           line("screen: fill, the middle 133 x 100 of its pixels") +
                           line("still colours: 200 (entries 0 to 199, black in entry 0), "
                                "dithered") +
                           line("animated: band in rows 380 to 399, 56 colours (entries 200 to "
                                "255), moving right to left") +
                           line("logo: LOGO.SYS (129078 bytes), start colour 200"));
    EXPECT_TRUE(keeps_the_rules(read_file(dir.file("LOGO.SYS")), 200, in_default_band));
}

// With -b none the picture is still whatever -c says, and the report says
// so. The report gives way to a startup picture on standard output.
TEST(ConvertReport, WarnsOfWhatHasNoEffect)
{
    TempDir dir;
    write_file(dir.file("photo.png"), smooth_picture(200, 100));
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    const ChildRun run = run_convert({"-b", "none", "-c", "100", "photo.png"}, in_dir);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, line("picture: photo.png (PNG, 200 x 100 pixels)") +
                           line("screen: fill, the middle 133 x 100 of its pixels") +
                           line("still colours: 256 (entries 0 to 255, black in entry 0), "
                                "dithered") +
                           line("animated: none: byte 50 is 0, so Windows 95 shows the picture "
                                "still") +
                           line("logo: LOGO.SYS (129078 bytes), start colour 0") +
                           line("warning: -c 100 has no effect: with -b none the picture is "
                                "still"));
    EXPECT_TRUE(keeps_the_rules(read_file(dir.file("LOGO.SYS")), 0, nowhere));
}

#ifndef _WIN32
// A name of standard output itself writes where standard output does,
// after what is there when it appends, and the report gives way to it;
// a closed one takes nothing.
TEST(ConvertFiles, StandardOutputByNameIsWrittenAsAStream)
{
    TempDir dir;
    write_file(dir.file("photo.png"), smooth_picture(80, 60));
    write_file(dir.file("out.sys"), "kept before");
    RunOptions appending;
    appending.working_dir = dir.path;
    appending.output = Redirect{dir.file("out.sys"), true};
    const ChildRun run = run_convert({"-o", "/dev/stdout", "photo.png"}, appending);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string written = read_file(dir.file("out.sys"));
    EXPECT_EQ(written.substr(0, 11), "kept before");
    EXPECT_TRUE(keeps_the_rules(written.substr(11), 236, in_default_band));
    EXPECT_NE(run.err.find(line("logo: /dev/stdout (129078 bytes), start colour 236")),
              std::string::npos)
        << run.err;

    RunOptions closed;
    closed.working_dir = dir.path;
    closed.before_start = [] { close(STDOUT_FILENO); };
    const ChildRun into_nothing = run_convert({"-o", "/dev/stdout", "photo.png"}, closed);
    EXPECT_EQ(into_nothing.exit_code, 2);
    EXPECT_EQ(into_nothing.err,
              line("huespin-convert: cannot write /dev/stdout: Bad file descriptor"));

    // A device that standard output is sent to is not standard output by
    // name: the report stays there, and both outputs may go to it.
    RunOptions discarded;
    discarded.working_dir = dir.path;
    discarded.output = Redirect{"/dev/null", false};
    const ChildRun into_null =
        run_convert({"-o", "/dev/null", "-g", "/dev/null", "photo.png"}, discarded);
    EXPECT_EQ(into_null.exit_code, 0);
    EXPECT_EQ(into_null.err, "");
}

// A file system without links (FAT, where LOGO.SYS lives, has a rename
// that replaces nothing instead) and one without such a rename both get
// the default LOGO.SYS; a name taken meanwhile is kept, and the temporary
// file goes.
TEST(ConvertFiles, DefaultNameIsWrittenWithoutReplacingOnEveryFileSystem)
{
    if (strace_unavailable())
        return;
    const std::vector<std::pair<std::string, bool>> injections{
        {"renameat2:error=EINVAL", true},
        {"linkat:error=EPERM", true},
        {"renameat2:error=EEXIST", false},
    };
    for (const auto &[injection, written] : injections) {
        SCOPED_TRACE(injection);
        TempDir dir;
        write_file(dir.file("photo.png"), smooth_picture(80, 60));
        RunOptions in_dir;
        in_dir.working_dir = dir.path;
        const ChildRun run = run_program({find_program("strace"), "-qq", "-o", "/dev/null", "-E",
                                          "ASAN_OPTIONS=detect_leaks=0", "-e",
                                          "inject=" + injection, convert_binary(), "photo.png"},
                                         in_dir);
        if (!written) {
            EXPECT_EQ(run.exit_code, 2);
            EXPECT_EQ(run.err,
                      line("huespin-convert: LOGO.SYS exists; name it with -o to replace it"));
            EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"photo.png"});
            continue;
        }
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(folder_entries(dir.path), (std::vector<std::string>{"LOGO.SYS", "photo.png"}));
        EXPECT_TRUE(keeps_the_rules(read_file(dir.file("LOGO.SYS")), 236, in_default_band));
    }
}

TEST(ConvertFiles, RunningOutOfMemoryLeavesNothingBehind)
{
#ifdef HUESPIN_SANITIZED
    GTEST_SKIP() << "AddressSanitizer maps more address space than the limit leaves; the "
                    "unsanitized build runs this test";
#else
    if (lacking(find_program("prlimit").empty(), "prlimit"))
        return;
    // An interlaced PNG is read whole, and one of 10000 x 10000 pixels
    // needs 400 MB, far more than its file, before its data is looked at.
    PngOptions options;
    options.colour = PngColour::grey;
    options.interlaced = true;
    TempDir dir;
    write_file(
        dir.file("large.png"),
        png_claiming(png_file(8, 8, std::vector<std::uint16_t>(64, 128), options), 10000, 10000));
    write_file(dir.file("LOGO.SYS"), "an older startup picture");
    const ChildRun run = run_program({find_program("prlimit"), "--as=" + std::to_string(200 << 20),
                                      convert_binary(), "-o", dir.file("LOGO.SYS"), "-g",
                                      dir.file("LOGO.gif"), dir.file("large.png")});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, line("huespin-convert: out of memory"));
    EXPECT_EQ(folder_entries(dir.path), (std::vector<std::string>{"LOGO.SYS", "large.png"}));
    EXPECT_EQ(read_file(dir.file("LOGO.SYS")), "an older startup picture");
#endif
}
#endif

// Pictures that cannot be read end with status 1 and a message naming
// them, and write nothing.
struct UnreadableCase : NamedRow {
    std::function<std::string()> picture;
    std::string message; // after the picture's path
};

using ConvertUnreadable = testing::TestWithParam<UnreadableCase>;

TEST_P(ConvertUnreadable, EndsWithItsMessageAndWritesNothing)
{
    TempDir dir;
    const std::string picture = dir.file("picture");
    write_file(picture, GetParam().picture());
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    const ChildRun run = run_convert({"-g", "LOGO.gif", picture}, in_dir);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("huespin-convert: " + picture + GetParam().message, 0), 0U) << run.err;
    EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"picture"});
}

std::string small_png()
{
    return smooth_picture(16, 12);
}

std::string small_jpeg()
{
    return jpeg(JpegColour::ycc, false)(16, 12, std::vector<Rgba>(std::size_t{16} * 12, orange));
}

std::string small_gif()
{
    return gif(false)(16, 12, std::vector<Rgba>(std::size_t{16} * 12, teal));
}

std::string small_bmp()
{
    return bmp(24)(16, 12, std::vector<Rgba>(std::size_t{16} * 12, teal));
}

std::string cut(const std::string &bytes)
{
    return bytes.substr(0, bytes.size() * 2 / 3);
}

const std::string too_large = " is 20000 x 20000 pixels, more than the 100 megapixels converted";

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertUnreadable,
    testing::Values(
        UnreadableCase{{"Text"},
                       [] { return std::string("a letter, not a picture\n"); },
                       " is not a PNG, JPEG, GIF or BMP picture"},
        UnreadableCase{
            {"Empty"}, [] { return std::string(); }, " is not a PNG, JPEG, GIF or BMP picture"},
        UnreadableCase{{"PngTruncated"},
                       [] { return cut(small_png()); },
                       " cannot be read as a PNG picture: "},
        UnreadableCase{{"JpegTruncated"},
                       [] { return cut(small_jpeg()); },
                       " cannot be read as a JPEG picture: "},
        UnreadableCase{{"GifTruncated"},
                       [] { return cut(small_gif()); },
                       " cannot be read as a GIF picture: "},
        UnreadableCase{{"BmpTruncated"},
                       [] { return cut(small_bmp()); },
                       " cannot be read as a BMP picture: "},
        UnreadableCase{{"BmpCompressed"},
                       [] {
                           std::string bytes = small_bmp();
                           write_field(bytes, bi_compression, 1);
                           return bytes;
                       },
                       " cannot be read as a BMP picture: "},
        UnreadableCase{
            {"PngSizeBomb"}, [] { return png_claiming(small_png(), 20000, 20000); }, too_large},
        UnreadableCase{{"JpegSizeBomb"},
                       [] { return jpeg_with_frame(small_jpeg(), 8, 20000, 20000); },
                       too_large},
        UnreadableCase{
            {"GifSizeBomb"}, [] { return gif_claiming(small_gif(), 6, 20000, 20000); }, too_large},
        UnreadableCase{{"BmpSizeBomb"},
                       [] {
                           std::string bytes = small_bmp();
                           write_field(bytes, bi_width, 20000);
                           write_field(bytes, bi_height, 20000);
                           return bytes;
                       },
                       too_large}),
    row_name);

// Files that cannot be read or written, and outputs that would land on
// what is read, end with status 2 and leave every file as it was.
TEST(ConvertFiles, ThatCannotBeUsedAreRefusedAndKept)
{
    TempDir dir;
    const std::string photo = dir.file("photo.png");
    const std::string layer = dir.file("layer.gif");
    write_file(photo, smooth_picture(80, 60));
    write_file(layer, four_colour_layer());
    write_file(dir.file("LOGO.SYS"), "an older startup picture");
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    const std::vector<std::pair<std::vector<std::string>, std::string>> runs{
        {{"missing.png"}, "cannot read missing.png: No such file or directory"},
        {{"-o", "out.sys", "-a", "missing.gif", "photo.png"},
         "cannot read missing.gif: No such file or directory"},
        // Without -o, an existing LOGO.SYS is never replaced.
        {{"photo.png"}, "LOGO.SYS exists; name it with -o to replace it"},
        {{"-o", "photo.png", "photo.png"},
         "photo.png is the picture itself; name another file with -o"},
        {{"-o", "./photo.png", "photo.png"},
         "./photo.png is the picture itself; name another file with -o"},
        {{"-o", "layer.gif", "-a", "layer.gif", "photo.png"},
         "layer.gif is the layer itself; name another file with -o"},
        {{"-o", "out.sys", "-g", "photo.png", "photo.png"},
         "photo.png is the picture itself; name another file with -g"},
        // The reason is the system's own words.
        {{"-o", "nodir/out.sys", "photo.png"}, "cannot write nodir/out.sys: "},
    };
    for (const auto &[args, message] : runs) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ChildRun run = run_convert(args, in_dir);
        EXPECT_EQ(run.exit_code, 2);
        if (message.back() == ' ') {
            EXPECT_EQ(run.err.rfind("huespin-convert: " + message, 0), 0U) << run.err;
        } else {
            EXPECT_EQ(run.err, line("huespin-convert: " + message));
        }
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(folder_entries(dir.path),
              (std::vector<std::string>{"LOGO.SYS", "layer.gif", "photo.png"}));
    EXPECT_EQ(read_file(dir.file("LOGO.SYS")), "an older startup picture");
    EXPECT_TRUE(same_bytes(read_file(photo), smooth_picture(80, 60)));
    // Named with -o, it is replaced whole.
    EXPECT_EQ(run_convert({"-o", "LOGO.SYS", "photo.png"}, in_dir).exit_code, 0);
    EXPECT_TRUE(keeps_the_rules(read_file(dir.file("LOGO.SYS")), 236, in_default_band));
}

#ifndef _WIN32
// Without -o, LOGO.SYS is kept whatever it is: a pipe, or a link to a file
// not made yet.
TEST(ConvertFiles, DefaultNameIsKeptWhateverItIs)
{
    TempDir dir;
    write_file(dir.file("photo.png"), smooth_picture(80, 60));
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "dangling link");
        ASSERT_EQ(pipe ? mkfifo(dir.file("LOGO.SYS").c_str(), 0644)
                       : symlink("new.sys", dir.file("LOGO.SYS").c_str()),
                  0);
        const ChildRun run = run_convert({"photo.png"}, in_dir);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err, line("huespin-convert: LOGO.SYS exists; name it with -o to replace it"));
        EXPECT_EQ(folder_entries(dir.path), (std::vector<std::string>{"LOGO.SYS", "photo.png"}));
        ASSERT_EQ(unlink(dir.file("LOGO.SYS").c_str()), 0);
    }
}
#endif

// The GIF must not take the place of the startup picture: it is refused
// before anything is written.
TEST(ConvertFiles, GifNamedAsTheStartupPictureIsRefused)
{
    TempDir dir;
    write_file(dir.file("photo.png"), smooth_picture(80, 60));
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    for (const std::string &gif :
         {std::string("out.sys"), std::string("./out.sys"), dir.file("out.sys")}) {
        SCOPED_TRACE(gif);
        const ChildRun run = run_convert({"-o", "out.sys", "-g", gif, "photo.png"}, in_dir);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err, line("huespin-convert: " + gif +
                                " is the startup picture being written; name another file "
                                "with -g"));
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"photo.png"});
    }
}

using ConvertCommandLine = testing::TestWithParam<CommandLineCase>;

TEST_P(ConvertCommandLine, IsAnsweredAndNothingIsWritten)
{
    expect_answer(convert_binary(), GetParam(), "photo.png", smooth_picture(80, 60));
}

CommandLineCase usage_error(const std::string &name, std::vector<std::string> args,
                            const std::string &message)
{
    return usage_error_case("huespin-convert", name, std::move(args), message, usage_line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertCommandLine,
    testing::Values(
        CommandLineCase{{"Help"}, {"-h"}, 0, usage_line, ""},
        usage_error("NoPicture", {}, "no picture named"),
        usage_error("TooMany", {"PICTURE", "PICTURE"}, "too many arguments"),
        usage_error("UnknownOption", {"-x", "PICTURE"}, "unknown option -x"),
        usage_error("OptionLast", {"-o"}, "option -o needs an argument"),
        usage_error("EmptyOutput", {"-o", "", "PICTURE"}, "-o takes a file name"),
        usage_error("EmptyGif", {"-g", "", "PICTURE"}, "-g takes a file name"),
        usage_error("UnknownMode", {"-m", "crop", "PICTURE"},
                    "-m takes fill, fit or stretch, not crop"),
        usage_error("BandUpsideDown", {"-b", "20-10", "PICTURE"},
                    "-b takes rows FIRST-LAST from 0 to 399, or none, not 20-10"),
        usage_error("BandPastTheBottom", {"-b", "390-400", "PICTURE"},
                    "-b takes rows FIRST-LAST from 0 to 399, or none, not 390-400"),
        usage_error("BandOfOneNumber", {"-b", "380", "PICTURE"},
                    "-b takes rows FIRST-LAST from 0 to 399, or none, not 380"),
        usage_error("BandSigned", {"-b", "-1-9", "PICTURE"},
                    "-b takes rows FIRST-LAST from 0 to 399, or none, not -1-9"),
        usage_error("LayerAndBand", {"-a", "PICTURE", "-b", "0-9", "PICTURE"},
                    "-a and -b do not go together: the layer takes the band's place"),
        usage_error("StartColourZero", {"-c", "0", "PICTURE"},
                    "start colour 0 animates nothing; give -b none for a still picture"),
        usage_error("StartColourZeroWithALayer", {"-c", "0", "-a", "PICTURE", "PICTURE"},
                    "start colour 0 animates nothing; a layer needs a start colour from 1 to "
                    "255"),
        // A bad colour gets huespin's own message, word for word.
        CommandLineCase{
            {"ColourNotANumber"}, {"-c", "12a", "PICTURE"}, 2, "", line("12a Was not correct.")},
        CommandLineCase{{"ColourTooLarge"},
                        {"-c", "256", "PICTURE"},
                        2,
                        "",
                        line("Number must be less than 256!")}),
    row_name);

#ifndef _WIN32
// The usage line asked for and lost is a failure, in both programs.
TEST(ConvertCommandLine, HelpThatCannotBeWrittenFails)
{
    RunOptions full;
    full.output = Redirect{"/dev/full", false};
    for (const std::string &program : {convert_binary(), preview_binary()}) {
        SCOPED_TRACE(program);
        const ChildRun run = run_program({program, "-h"}, full);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find("cannot write the report to standard output: No space left on "
                               "device"),
                  std::string::npos)
            << run.err;
    }
}
#endif

// The same bytes wherever the converter runs: on Linux with either
// compiler, under Wine, and on the web page. A change to how pictures are
// converted changes these digests, which must then be updated on purpose.
std::uint64_t digest(const std::string &bytes)
{
    std::uint64_t hash = 14695981039346656037U;
    for (const char byte : bytes)
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211U;
    return hash;
}

TEST(ConvertSameBytes, EverywhereTheConverterRuns)
{
    TempDir dir;
    write_file(dir.file("photo.png"), smooth_picture(160, 120));
    std::vector<Rgba> pixels;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            pixels.push_back({static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2),
                              static_cast<std::uint8_t>(255 - x - y), 255});
    write_file(dir.file("photo.jpg"), jpeg(JpegColour::ycc, false)(120, 90, pixels));
    const std::vector<std::pair<std::vector<std::string>, std::uint64_t>> runs{
        {{"photo.png"}, 9201920189582328437U},
        {{"-m", "fit", "-c", "100", "photo.jpg"}, 9052305993371265840U},
    };
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    for (const auto &[args, expected] : runs) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::vector<std::string> with_output{"-o", "made.sys"};
        with_output.insert(with_output.end(), args.begin(), args.end());
        ASSERT_EQ(run_convert(with_output, in_dir).exit_code, 0);
        EXPECT_EQ(digest(read_file(dir.file("made.sys"))), expected);
    }
}

} // namespace
