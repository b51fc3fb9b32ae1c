// The converter's palette: the screen's levels, the rules every chosen
// palette keeps, what it chooses where the answer is known, hue order, and
// the mapping of pixels with and without error diffusion.
#include "convert/dither.h"
#include "convert/palette.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <tuple>

namespace
{

using RgbKey = std::tuple<int, int, int>;

RgbKey key_of(const Rgb &colour)
{
    return {colour.red, colour.green, colour.blue};
}

std::set<RgbKey> set_of(const std::vector<Rgb> &colours)
{
    std::set<RgbKey> keys;
    for (const Rgb &colour : colours)
        keys.insert(key_of(colour));
    return keys;
}

Colour colour_of(const Rgb &rgb)
{
    return {static_cast<double>(rgb.red), static_cast<double>(rgb.green),
            static_cast<double>(rgb.blue)};
}

double distance(const Colour &a, const Colour &b)
{
    const double red = a.red - b.red;
    const double green = a.green - b.green;
    const double blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// Small pseudo-random numbers, the same everywhere.
struct Lcg {
    std::uint32_t state = 12345;
    int below(int bound)
    {
        state = state * 1664525U + 1013904223U;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(bound));
    }
};

std::vector<WeightedColour> weighted(const std::vector<Colour> &colours)
{
    std::vector<WeightedColour> pixels;
    pixels.reserve(colours.size());
    for (const Colour &colour : colours)
        pixels.push_back({colour, 1});
    return pixels;
}

Colour grey(double value)
{
    return {value, value, value};
}

// A photograph's kind of picture in small: smooth gradients with noise.
std::vector<Colour> gradient_with_noise(int width, int height)
{
    Lcg random;
    std::vector<Colour> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double shade = 255.0 * x / (width - 1);
            pixels.push_back({shade, 255.0 * y / (height - 1) + random.below(9) - 4,
                              (shade + random.below(30)) / 2});
        }
    }
    return pixels;
}

TEST(PaletteLevels, NearestVgaColourIsTheNearestOfTheSixtyFourLevels)
{
    for (int tenth = -20; tenth <= 2570; ++tenth) {
        const double value = tenth / 10.0;
        const double clamped = std::clamp(value, 0.0, 255.0);
        int expected = 0;
        for (int level = 0; level < vga_levels; ++level)
            if (std::abs(clamped - vga_value(level)) < std::abs(clamped - vga_value(expected)))
                expected = level;
        const Rgb nearest = nearest_vga_colour({value, 255 - value, value / 2});
        ASSERT_EQ(nearest.red, vga_value(expected)) << value;
        ASSERT_TRUE(is_vga_colour(nearest)) << value;
    }
    EXPECT_EQ(nearest_vga_colour({std::numeric_limits<double>::quiet_NaN(), 0, 0}).red, 0);
}

struct VgaColourCase : NamedRow {
    Rgb colour;
    bool shown;
};

using PaletteVgaColour = testing::TestWithParam<VgaColourCase>;

TEST_P(PaletteVgaColour, TellsTheColoursTheScreenShows)
{
    EXPECT_EQ(is_vga_colour(GetParam().colour), GetParam().shown);
}

// Level 16 is 65, not 64: the low bits repeat the high ones.
INSTANTIATE_TEST_SUITE_P(Table, PaletteVgaColour,
                         testing::Values(VgaColourCase{{"Black"}, {0, 0, 0}, true},
                                         VgaColourCase{{"White"}, {255, 255, 255}, true},
                                         VgaColourCase{{"Level16"}, {65, 0, 0}, true},
                                         VgaColourCase{{"BetweenLevels"}, {64, 0, 0}, false},
                                         VgaColourCase{{"OneChannelOff"}, {0, 0, 254}, false}),
                         row_name);

struct ChoiceCase : NamedRow {
    std::vector<WeightedColour> pixels;
    std::size_t count;
    std::vector<Rgb> taken;
};

using PaletteChoice = testing::TestWithParam<ChoiceCase>;

TEST_P(PaletteChoice, GivesExactlyCountDistinctFreeVgaColours)
{
    const std::vector<Rgb> colours =
        choose_colours(GetParam().pixels, GetParam().count, GetParam().taken);
    ASSERT_EQ(colours.size(), GetParam().count);
    for (const Rgb &colour : colours)
        EXPECT_TRUE(is_vga_colour(colour));
    EXPECT_EQ(set_of(colours).size(), colours.size());
    for (const Rgb &taken : GetParam().taken)
        EXPECT_EQ(set_of(colours).count(key_of(taken)), 0U);
}

// Pixels scattered a little about each of colours, so that the means of
// their clusters fall on those colours.
std::vector<Colour> scattered_about(const std::vector<Rgb> &colours)
{
    Lcg random;
    std::vector<Colour> pixels;
    for (const Rgb &colour : colours) {
        for (int i = 0; i < 30; ++i)
            pixels.push_back({colour.red + random.below(13) - 6.0,
                              colour.green + random.below(13) - 6.0,
                              colour.blue + random.below(13) - 6.0});
    }
    return pixels;
}

std::vector<WeightedColour> one_colour(Colour colour, int pixels)
{
    return std::vector<WeightedColour>(static_cast<std::size_t>(pixels), {colour, 1});
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaletteChoice,
    testing::Values(
        ChoiceCase{{"Photograph"}, weighted(gradient_with_noise(48, 40)), 255, {{0, 0, 0}}},
        ChoiceCase{{"OneColourManyWanted"}, one_colour({10, 200, 30}, 50), 255, {{0, 0, 0}}},
        // The one colour is taken: every colour chosen must go elsewhere.
        ChoiceCase{{"OnlyTakenColour"}, one_colour({0, 0, 0}, 50), 20, {{0, 0, 0}}},
        ChoiceCase{{"NoPixels"}, {}, 40, {{0, 0, 0}, {255, 255, 255}}},
        ChoiceCase{{"NothingWanted"}, weighted(gradient_with_noise(8, 8)), 0, {}},
        // Weights of zero, negative or not a number count for nothing;
        // channels beyond 0 to 255 are clamped.
        ChoiceCase{{"OddPixels"},
                   {{{-40, 300, 128}, 1},
                    {{1, 2, 3}, 0},
                    {{9, 9, 9}, -2},
                    {{7, 7, 7}, std::numeric_limits<double>::quiet_NaN()}},
                   3,
                   {}},
        // Clusters whose means fall on taken colours: their colours must
        // go elsewhere, in the median cut and in every pass after it.
        ChoiceCase{{"AboutTakenColours"},
                   weighted(scattered_about({{0, 0, 0}, {255, 255, 255}, {130, 65, 195}})),
                   20,
                   {{0, 0, 0}, {255, 255, 255}, {130, 65, 195}}}),
    row_name);

// A picture of exactly these colours, each shown at the screen's levels,
// with some pixels more common than others.
std::vector<WeightedColour> picture_of(const std::vector<Rgb> &colours)
{
    std::vector<WeightedColour> pixels;
    for (std::size_t i = 0; i < colours.size(); ++i)
        pixels.push_back({colour_of(colours[i]), static_cast<double>(1 + i % 3)});
    return pixels;
}

const std::vector<Rgb> seven_colours{{0, 0, 0},      {255, 0, 0},   {0, 130, 0}, {65, 65, 65},
                                     {93, 170, 255}, {251, 251, 0}, {12, 8, 4}};

struct KnownCase : NamedRow {
    std::vector<Rgb> picture;
    std::size_t count;
    std::vector<Rgb> taken;
    std::vector<Rgb> expected; // among the colours chosen
};

using PaletteKnownChoice = testing::TestWithParam<KnownCase>;

TEST_P(PaletteKnownChoice, FindsEveryColourOfASmallPicture)
{
    const std::set<RgbKey> chosen =
        set_of(choose_colours(picture_of(GetParam().picture), GetParam().count, GetParam().taken));
    for (const Rgb &colour : GetParam().expected)
        EXPECT_EQ(chosen.count(key_of(colour)), 1U) << testing::PrintToString(key_of(colour));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaletteKnownChoice,
    testing::Values(KnownCase{{"AsManyAsWanted"}, seven_colours, 7, {}, seven_colours},
                    KnownCase{{"FewerThanWanted"}, seven_colours, 255, {}, seven_colours},
                    // Black is taken, and serves its pixels: the seven
                    // others but black are chosen, none wasted near black.
                    KnownCase{{"OneTaken"},
                              seven_colours,
                              6,
                              {{0, 0, 0}},
                              {seven_colours.begin() + 1, seven_colours.end()}}),
    row_name);

TEST(PaletteChoice, MeetsEachClusterAtTheNearestVgaColourToItsMean)
{
    // Two clusters, each spread evenly about its mean.
    std::vector<WeightedColour> pixels;
    for (const Colour &mean : {Colour{50, 60, 70}, Colour{200, 100, 30}})
        for (const double offset : {-6.0, -3.0, 3.0, 6.0})
            pixels.push_back({{mean.red + offset, mean.green - offset, mean.blue}, 1});
    const std::set<RgbKey> chosen = set_of(choose_colours(pixels, 2, {}));
    EXPECT_EQ(chosen,
              set_of({nearest_vga_colour({50, 60, 70}), nearest_vga_colour({200, 100, 30})}));
}

TEST(PaletteChoice, SpendsAGreyRampsColoursOnTheGreyLevels)
{
    // 256 greys and 64 colours: no colours do better than the 64 levels.
    std::vector<Colour> ramp(256);
    for (std::size_t value = 0; value < ramp.size(); ++value)
        ramp[value] = grey(static_cast<double>(value));
    std::vector<Rgb> levels(vga_levels);
    for (int level = 0; level < vga_levels; ++level)
        levels[static_cast<std::size_t>(level)] = {vga_value(level), vga_value(level),
                                                   vga_value(level)};
    EXPECT_EQ(set_of(choose_colours(weighted(ramp), 64, {})), set_of(levels));
}

struct DistinctCase : NamedRow {
    std::vector<Rgb> wanted;
    std::vector<Rgb> taken;
    std::vector<Rgb> expected;
};

using PaletteDistinctColours = testing::TestWithParam<DistinctCase>;

TEST_P(PaletteDistinctColours, KeepsOrderAndMovesCollisions)
{
    const std::vector<Rgb> colours = distinct_vga_colours(GetParam().wanted, GetParam().taken);
    ASSERT_EQ(colours.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(key_of(colours[i]), key_of(GetParam().expected[i])) << i;
}

// 10 lies halfway between levels 8 and 12: ties go to the lower level, and
// then to the lowest free colour of those equally near.
INSTANTIATE_TEST_SUITE_P(
    Table, PaletteDistinctColours,
    testing::Values(
        DistinctCase{{"AlreadyDistinct"},
                     {{0, 0, 255}, {255, 0, 0}, {65, 130, 195}},
                     {},
                     {{0, 0, 255}, {255, 0, 0}, {65, 130, 195}}},
        DistinctCase{{"RoundedToLevels"}, {{3, 66, 250}}, {}, {{4, 65, 251}}},
        DistinctCase{{"Repeated"},
                     {{10, 10, 10}, {10, 10, 10}, {10, 10, 10}},
                     {},
                     {{8, 8, 8}, {8, 8, 12}, {8, 12, 8}}},
        DistinctCase{{"Taken"}, {{255, 0, 0}, {0, 0, 0}}, {{255, 0, 0}}, {{251, 0, 0}, {0, 0, 0}}},
        DistinctCase{{"NearlyEqual"},
                     {{100, 100, 100}, {103, 101, 101}},
                     {},
                     {{101, 101, 101}, {105, 101, 101}}}),
    row_name);

struct HueCase : NamedRow {
    std::vector<Rgb> colours; // in hue order
};

using PaletteHueOrder = testing::TestWithParam<HueCase>;

TEST_P(PaletteHueOrder, SortsAroundTheCircleAfterTheGreys)
{
    const std::vector<Rgb> &expected = GetParam().colours;
    std::vector<Rgb> shuffled(expected.rbegin(), expected.rend());
    std::rotate(shuffled.begin(), shuffled.begin() + 1, shuffled.end());
    const std::vector<Rgb> ordered = in_hue_order(shuffled);
    ASSERT_EQ(ordered.size(), expected.size());
    for (std::size_t i = 0; i < ordered.size(); ++i)
        EXPECT_EQ(key_of(ordered[i]), key_of(expected[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaletteHueOrder,
    testing::Values(
        HueCase{
            {"SixHues"},
            {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}}},
        HueCase{{"GreysFirstDarkestFirst"},
                {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}, {255, 0, 0}}},
        // Past magenta, blue falls and the circle closes on red.
        HueCase{{"MagentaToRed"}, {{255, 0, 0}, {255, 0, 255}, {255, 0, 128}}},
        // Hues a 255th of a sector apart, and one hue in two
        // shades, darker first.
        HueCase{{"FineSteps"}, {{128, 0, 0}, {255, 0, 0}, {255, 1, 0}, {254, 1, 0}, {255, 2, 0}}},
        HueCase{{"AcrossSectors"},
                {{200, 150, 100}, {150, 200, 100}, {100, 150, 200}, {200, 100, 150}}}),
    row_name);

struct RainbowCase : NamedRow {
    std::size_t count;
};

using PaletteRainbow = testing::TestWithParam<RainbowCase>;

// Fully saturated VGA colours: one channel 255, one 0, 378 of them round
// the circle (six sides of 63 steps).
TEST_P(PaletteRainbow, AreDistinctSaturatedEvenAndInHueOrder)
{
    const std::vector<Rgb> colours = rainbow_colours(GetParam().count);
    ASSERT_EQ(colours.size(), GetParam().count);
    EXPECT_EQ(set_of(colours).size(), colours.size());
    EXPECT_EQ(key_of(colours.front()), key_of({255, 0, 0}));
    EXPECT_EQ(set_of(in_hue_order(colours)), set_of(colours));
    const std::vector<Rgb> ordered = in_hue_order(colours);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        EXPECT_TRUE(is_vga_colour(colours[i]));
        EXPECT_EQ(key_of(ordered[i]), key_of(colours[i])) << i;
        EXPECT_EQ(std::max({colours[i].red, colours[i].green, colours[i].blue}), 255) << i;
        EXPECT_EQ(std::min({colours[i].red, colours[i].green, colours[i].blue}), 0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PaletteRainbow,
                         testing::Values(RainbowCase{{"One"}, 1}, RainbowCase{{"Twenty"}, 20},
                                         RainbowCase{{"AllAnimated"}, 255},
                                         RainbowCase{{"EverySaturatedColour"}, 378}),
                         row_name);

TEST(PaletteRainbow, SixAreThePrimariesAndSecondaries)
{
    EXPECT_EQ(
        set_of(rainbow_colours(6)),
        set_of(
            {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}}));
    // Every 63rd of 378 steps is 21 steps, a third of a side: level 21.
    const std::vector<Rgb> eighteen = rainbow_colours(18);
    EXPECT_EQ(key_of(eighteen[1]), key_of({255, vga_value(21), 0}));
    EXPECT_EQ(key_of(eighteen[17]), key_of({255, 0, vga_value(21)}));
}

// A random value from low to high in tenths.
double between(Lcg &random, int low, int high)
{
    return (10 * low + random.below(10 * (high - low))) / 10.0;
}

TEST(PaletteMapping, WithoutDitherEachPixelTakesItsNearestEntry)
{
    // Palette and pixels crowd one corner, so that searches often start
    // from an entry found before; a few pixels lie past 0 to 255.
    Lcg random;
    std::vector<Rgb> palette;
    palette.reserve(61);
    for (int i = 0; i < 60; ++i)
        palette.push_back(nearest_vga_colour(
            {between(random, 60, 160), between(random, 60, 160), between(random, 60, 160)}));
    palette.push_back(palette[3]); // a repeated colour: the first entry wins
    std::vector<Colour> pixels;
    pixels.reserve(3000);
    for (int i = 0; i < 2990; ++i)
        pixels.push_back(
            {between(random, 50, 170), between(random, 50, 170), between(random, 50, 170)});
    for (int i = 0; i < 9; ++i)
        pixels.push_back(
            {between(random, -30, 290), between(random, -30, 290), between(random, -30, 290)});
    pixels.push_back(colour_of(palette[3]));
    const std::size_t first_entry = 10;
    std::vector<std::uint8_t> entries(pixels.size(), 0);
    map_to_palette(pixels, std::vector<bool>(pixels.size(), true), 30, palette, first_entry, false,
                   entries);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Colour wanted{std::clamp(pixels[i].red, 0.0, 255.0),
                            std::clamp(pixels[i].green, 0.0, 255.0),
                            std::clamp(pixels[i].blue, 0.0, 255.0)};
        std::size_t nearest = 0;
        for (std::size_t p = 1; p < palette.size(); ++p)
            if (distance(wanted, colour_of(palette[p])) <
                distance(wanted, colour_of(palette[nearest])))
                nearest = p;
        ASSERT_EQ(entries[i], first_entry + nearest) << i;
    }
}

const std::vector<Rgb> black_and_white{{0, 0, 0}, {255, 255, 255}};

struct DitherCase : NamedRow {
    std::vector<Colour> pixels;
    std::vector<bool> use;
    int width;
    std::vector<std::uint8_t> expected; // entries, those not in use left at 9
    std::vector<Rgb> palette = black_and_white;
};

using PaletteDithering = testing::TestWithParam<DitherCase>;

TEST_P(PaletteDithering, DiffusesTheErrorAsFloydSteinbergDoes)
{
    std::vector<std::uint8_t> entries(GetParam().pixels.size(), 9);
    map_to_palette(GetParam().pixels, GetParam().use, GetParam().width, GetParam().palette, 0, true,
                   entries);
    EXPECT_EQ(entries, GetParam().expected);
}

// 128, which the screen shows as 130, goes to white, leaving -125, of
// which 7/16 takes the next pixel to 73.3, which goes to black.
INSTANTIATE_TEST_SUITE_P(
    Table, PaletteDithering,
    testing::Values(
        DitherCase{{"FirstRowLeftToRight"}, {grey(128), grey(128)}, {true, true}, 2, {1, 0}},
        // The second row goes from right to left.
        DitherCase{{"SecondRowRightToLeft"},
                   {grey(0), grey(0), grey(128), grey(128)},
                   {false, false, true, true},
                   2,
                   {9, 9, 0, 1}},
        // A pixel not in use between them neither takes nor passes error,
        // whatever its colour.
        DitherCase{{"SkipsPixelsNotInUse"},
                   {grey(128), grey(255), grey(128)},
                   {true, false, true},
                   3,
                   {1, 9, 1}},
        // 300 is clamped to 255 before white is found for it: no error.
        DitherCase{{"ClampsBeforeTakingTheError"}, {grey(300), grey(120)}, {true, true}, 2, {1, 0}},
        // Of the -125 left by 128, 3/16 goes below behind, taking 140 to
        // 116.6 (black), and 1/16 below ahead, taking 140 to 132.2 (white).
        DitherCase{{"SharesBelowBehindAndAhead"},
                   {grey(0), grey(128), grey(0), grey(140), grey(0), grey(140)},
                   {false, true, false, true, false, true},
                   3,
                   {9, 1, 9, 0, 9, 1}},
        // 5/16 of the -125 left by 128 goes straight down, taking the 128
        // below to 88.9, on black's side.
        DitherCase{{"PassesErrorDownwards"}, {grey(128), grey(128)}, {true, true}, 1, {1, 0}},
        // A colour between the screen's levels, shown as the nearest of
        // them, which the palette holds, leaves nothing to carry: over a
        // flat area its tiny remainder would pile up and tip a pixel into
        // the far colour now and then.
        DitherCase{{"CarriesNothingFinerThanTheScreen"},
                   std::vector<Colour>(256, Colour{0, 0, 131}),
                   std::vector<bool>(256, true),
                   16,
                   std::vector<std::uint8_t>(256, 2),
                   {{0, 0, 0}, {255, 255, 255}, {0, 0, 130}, {0, 0, 150}}}),
    row_name);

TEST(PaletteMapping, DitherKeepsAFlatGreysAverageAndLeavesOtherPixelsBe)
{
    const std::size_t width = 40;
    const std::size_t height = 30;
    std::vector<Colour> pixels(width * height, grey(100));
    std::vector<bool> use(pixels.size(), true);
    // A band not in use, in a colour that would pull any error it passed.
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 15; x < 20; ++x) {
            use[y * width + x] = false;
            pixels[y * width + x] = grey(255);
        }
    }
    std::vector<std::uint8_t> entries(pixels.size(), 77);
    map_to_palette(pixels, use, static_cast<int>(width), black_and_white, 5, true, entries);
    int white = 0;
    int in_use = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (!use[i]) {
            EXPECT_EQ(entries[i], 77) << i;
            continue;
        }
        ASSERT_TRUE(entries[i] == 5 || entries[i] == 6) << i;
        white += entries[i] == 6 ? 1 : 0;
        ++in_use;
    }
    EXPECT_NEAR(static_cast<double>(white) / in_use, 100.0 / 255, 0.02);
}

// A 64-bit FNV-1a hash, to tell one run's bytes from another's.
std::uint64_t hash_of(const std::vector<std::uint8_t> &bytes)
{
    std::uint64_t hash = 14695981039346656037U;
    for (const std::uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211U;
    return hash;
}

// The same bytes on every system: if this fails on one system only, that
// system computes differently; if everywhere, the choice itself changed.
TEST(PaletteBytes, GiveTheSameBytesEverywhere)
{
    const int width = 64;
    const int height = 48;
    const std::vector<Colour> pixels = gradient_with_noise(width, height);
    const std::vector<Rgb> palette = choose_colours(weighted(pixels), 100, {{0, 0, 0}});
    std::vector<std::uint8_t> bytes;
    for (const Rgb &colour : palette)
        bytes.insert(bytes.end(), {colour.red, colour.green, colour.blue});
    for (const bool dither : {false, true}) {
        std::vector<std::uint8_t> entries(pixels.size());
        map_to_palette(pixels, std::vector<bool>(pixels.size(), true), width, palette, 1, dither,
                       entries);
        bytes.insert(bytes.end(), entries.begin(), entries.end());
    }
    EXPECT_EQ(hash_of(bytes), 13433777012117229054U);
}

} // namespace
