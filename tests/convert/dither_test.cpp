// The converter's default dithering: a flat colour stays flat, the still
// part never borrows an animated entry however the error flows, and less
// error crosses the picture's edges than flows through smooth areas.
#include "convert/dither.h"
#include "picture/startup_bitmap.h"
#include "support/picture_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

ChildRun run_convert(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{built_file(HUESPIN_CONVERT_BINARY_NAME)};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

// An 8-bit RGB PNG whose pixel at x, y is colour_at(x, y).
template <typename ColourAt> std::string rgb_png(int width, int height, ColourAt colour_at)
{
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb colour = colour_at(x, y);
            samples.insert(samples.end(), {colour.red, colour.green, colour.blue});
        }
    }
    PngOptions options;
    options.colour = PngColour::rgb;
    return png_file(width, height, samples, options);
}

StartupBitmap converted(const std::string &png, std::vector<std::string> args)
{
    TempDir dir;
    write_file(dir.file("picture.png"), png);
    args.insert(args.end(), {"-o", dir.file("LOGO.SYS"), dir.file("picture.png")});
    const ChildRun run = run_convert(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return read_startup_bitmap(read_file(dir.file("LOGO.SYS")));
}

std::uint8_t entry_at(const StartupBitmap &bitmap, int x, int y)
{
    return bitmap.pixels[static_cast<std::size_t>(y) * startup_width + static_cast<std::size_t>(x)];
}

struct FlatCase : NamedRow {
    Rgb colour;
    std::vector<std::string> args;
    int still_rows;
};

using DitherFlatColour = testing::TestWithParam<FlatCase>;

// Each colour lies between two of the screen's levels in some channel; the
// whole still part takes one entry, without a stray dot. The picture is
// the startup picture's size, taken pixel for pixel, so no scaling stirs it.
TEST_P(DitherFlatColour, TakesOneEntry)
{
    const Rgb colour = GetParam().colour;
    const StartupBitmap bitmap = converted(
        rgb_png(startup_width, startup_height, [&](int, int) { return colour; }), GetParam().args);
    ASSERT_TRUE(bitmap.problems.empty());
    std::set<int> entries;
    for (int y = 0; y < GetParam().still_rows; ++y)
        for (int x = 0; x < startup_width; ++x)
            entries.insert(entry_at(bitmap, x, y));
    EXPECT_EQ(entries.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DitherFlatColour,
    testing::Values(FlatCase{{"GreyWithTheBand"}, {131, 131, 131}, {}, 380},
                    FlatCase{{"BlueWithoutTheBand"}, {37, 90, 201}, {"-b", "none"}, 400},
                    FlatCase{{"NearWhite"}, {253, 250, 252}, {"-b", "none"}, 400},
                    FlatCase{{"NearBlackAboveTheBand"}, {3, 1, 6}, {"-b", "200-399"}, 200}),
    row_name);

struct BandCase : NamedRow {
    std::vector<std::string> args;
    int first_row;
    int last_row;
};

using DitherStillAndAnimated = testing::TestWithParam<BandCase>;

// Sharp stripes and a gradient, which leave large errors beside the band:
// no still pixel takes an animated entry, nor any band pixel a still one.
TEST_P(DitherStillAndAnimated, KeepTheirOwnEntries)
{
    const auto busy = [](int x, int y) -> Rgb {
        if ((x / 3 + y / 2) % 2 == 0)
            return {250, 20, static_cast<std::uint8_t>(y * 255 / 400)};
        return {static_cast<std::uint8_t>(x * 255 / 320), 230, 5};
    };
    const StartupBitmap bitmap =
        converted(rgb_png(startup_width, startup_height, busy), GetParam().args);
    ASSERT_TRUE(bitmap.problems.empty());
    for (int y = 0; y < startup_height; ++y) {
        const bool in_band = y >= GetParam().first_row && y <= GetParam().last_row;
        for (int x = 0; x < startup_width; ++x)
            ASSERT_EQ(entry_at(bitmap, x, y) >= 236, in_band) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DitherStillAndAnimated,
                         testing::Values(BandCase{{"DefaultBand"}, {}, 380, 399},
                                         BandCase{{"BandAtTheTop"}, {"-b", "0-9"}, 0, 9},
                                         BandCase{
                                             {"BandInTheMiddle"}, {"-b", "150-153"}, 150, 153}),
                         row_name);

Colour grey(double value)
{
    return {value, value, value};
}

const std::vector<Rgb> black_and_white{{0, 0, 0}, {255, 255, 255}};

struct EdgeCase : NamedRow {
    std::vector<Colour> pixels;
    std::vector<bool> use;
    int width;
    std::vector<std::uint8_t> expected; // entries, those not in use left at 9
};

using DitherEdges = testing::TestWithParam<EdgeCase>;

TEST_P(DitherEdges, PassLessErrorThanSmoothAreas)
{
    std::vector<std::uint8_t> entries(GetParam().pixels.size(), 9);
    map_to_palette(GetParam().pixels, GetParam().use, GetParam().width, black_and_white, 0, true,
                   entries);
    EXPECT_EQ(entries, GetParam().expected);
}

// 128 goes to white, leaving -125 (it shows as 130) of error.
INSTANTIATE_TEST_SUITE_P(
    Table, DitherEdges,
    testing::Values(
        // In a flat area 7/16 of it takes the next 128 to black.
        EdgeCase{{"SmoothPassesItAll"}, {grey(128), grey(128)}, {true, true}, 2, {1, 0}},
        // Across an edge to 180 only a little passes, which leaves it white;
        // all of it would have taken it to 125.3, black.
        EdgeCase{{"EdgePassesLittle"}, {grey(128), grey(180)}, {true, true}, 2, {1, 1}},
        // The 0 beside the 140s is not in use, so it makes no edge: 5/16 of
        // 140's -117 takes the 140 below to 103.4, black.
        EdgeCase{{"OnlyPixelsInUseMakeEdges"},
                 {grey(140), grey(0), grey(140), grey(0)},
                 {true, false, true, false},
                 2,
                 {1, 9, 0, 9}}),
    row_name);

} // namespace
