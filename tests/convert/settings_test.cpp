// The conversion called as a library: settings it cannot convert are
// refused with the command line's own message, whatever the caller
// passes, and the text of -m and -b is read as the command line reads it.
#include "convert/convert.h"
#include "convert/settings.h"
#include "picture/bitmap_layout.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

// An 8 x 6 grey PNG with every sample 128, the same in every case, so only the settings decide
// whether a conversion is refused or taken.
std::string grey_png()
{
    const int width = 8;
    const int height = 6;
    PngOptions options;
    options.colour = PngColour::grey;
    return png_file(width, height, std::vector<std::uint16_t>(std::size_t{width} * height, 128),
                    options);
}

// One row of the refusal table: name becomes the test's name through case_name, layered says
// whether a layer picture goes with the main one, and problem is the exact text expected from
// settings_problem and from both conversion calls.
struct RefusedCase {
    const char *name;
    ConvertSettings settings;
    bool layered;
    const char *problem;
};

// Default settings with only the band replaced; first and last are stored unchecked, so rows
// outside 0 to 399 and reversed bands can be built.
ConvertSettings with_band(int first, int last)
{
    ConvertSettings settings;
    settings.band = BandRows{first, last};
    return settings;
}

// Default settings carry a band, as the BandWithALayer row shows, so band false clears it and
// gives settings for a still picture with the given start colour.
ConvertSettings with_start(std::uint8_t start, bool band)
{
    ConvertSettings settings;
    settings.start = start;
    if (!band)
        settings.band.reset();
    return settings;
}

// The cast takes any int, so values past the named modes, such as 3 and -1, reach the checks
// unchanged.
ConvertSettings with_mode(int mode)
{
    ConvertSettings settings;
    settings.mode = static_cast<FillMode>(mode);
    return settings;
}

// Each message repeats the offending values as given, e.g. with_band(-1, 10) expects "not -1-10".
// StartZeroWithALayer clears the band so that only the start colour can be refused, while
// BandWithALayer keeps the default band alongside a layer.
std::vector<RefusedCase> refused_cases()
{
    return {
        {"BandPastTheLastRow", with_band(390, 500), false,
         "-b takes rows FIRST-LAST from 0 to 399, or none, not 390-500"},
        {"BandAboveTheFirstRow", with_band(-1, 10), false,
         "-b takes rows FIRST-LAST from 0 to 399, or none, not -1-10"},
        {"BandUpsideDown", with_band(20, 10), false,
         "-b takes rows FIRST-LAST from 0 to 399, or none, not 20-10"},
        {"BandWithALayer", ConvertSettings{}, true,
         "-a and -b do not go together: the layer takes the band's place"},
        {"StartZeroWithABand", with_start(0, true), false,
         "start colour 0 animates nothing; give -b none for a still picture"},
        {"StartZeroWithALayer", with_start(0, false), true,
         "start colour 0 animates nothing; a layer needs a start colour from 1 to 255"},
        {"ModeAfterTheLast", with_mode(3), false, "-m takes fill, fit or stretch, not 3"},
        {"ModeBelowTheFirst", with_mode(-1), false, "-m takes fill, fit or stretch, not -1"},
    };
}

using ConvertRefused = testing::TestWithParam<RefusedCase>;

// The same row is checked three ways: settings_problem alone, convert_picture on the file, and
// convert_scaled on pictures already scaled; each must give the same message.
TEST_P(ConvertRefused, SaysWhyAsTheCommandLineDoes)
{
    const RefusedCase &row = GetParam();
    const std::string picture = grey_png();
    EXPECT_EQ(settings_problem(row.settings, row.layered), std::string(row.problem));
    // Layered rows pass the same PNG again as the layer; other rows pass no layer.
    const ConvertResult whole = convert_picture(
        picture, row.layered ? std::optional<std::string_view>(picture) : std::nullopt,
        row.settings);
    EXPECT_EQ(whole.status, ConvertStatus::settings_refused);
    EXPECT_EQ(whole.problem, std::string(row.problem));
    // A refused conversion yields no bytes.
    EXPECT_TRUE(whole.conversion.bytes.empty());

    // Scaled for fill, the mode of default settings, so the mode check in convert_scaled only
    // trips where the row itself sets a bad mode.
    const ScaledPicture scaled = scale_picture(picture, FillMode::fill, false);
    const ScaledPicture layer = scale_picture(picture, FillMode::fill, true);
    const ConvertResult split =
        convert_scaled(scaled, row.layered ? &layer : nullptr, row.settings);
    EXPECT_EQ(split.status, ConvertStatus::settings_refused);
    EXPECT_EQ(split.problem, std::string(row.problem));
}

// Gives each instantiated test the row's name, such as BandUpsideDown, rather than its index.
std::string case_name(const testing::TestParamInfo<RefusedCase> &row)
{
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Table, ConvertRefused, testing::ValuesIn(refused_cases()), case_name);

// The edges that are taken: every row, a band of one row, start 255, and
// start 0 where nothing is animated.
TEST(ConvertAccepted, TakesEverySettingAtItsEdges)
{
    const std::string picture = grey_png();
    ConvertSettings still = with_start(0, false);
    // Bands 0-399, 399-399 and 0-0 test the first and last rows and one-row bands; start 255 with
    // a band is the top colour; still has start 0 and no band; mode 2 is the last accepted mode.
    for (const ConvertSettings &settings : {with_band(0, 399), with_band(399, 399), with_band(0, 0),
                                            with_start(255, true), still, with_mode(2)}) {
        const ConvertResult result = convert_picture(picture, std::nullopt, settings);
        EXPECT_EQ(result.status, ConvertStatus::converted) << result.problem;
        const std::string &bytes = result.conversion.bytes;
        // Every accepted setting gives a file of the same size, startup_pixels_start +
        // startup_pixel_count bytes.
        ASSERT_EQ(bytes.size(), startup_pixels_start + startup_pixel_count);
        const bool animated = settings.band.has_value();
        // The byte at bi_clr_important holds the start colour when a band animates and 0 for a
        // still picture, e.g. 255 for with_start(255, true) and 0 for still.
        EXPECT_EQ(static_cast<unsigned char>(bytes[bi_clr_important.offset]),
                  animated ? settings.start : 0);
    }
    // A layer needs no band and a start from 1 to 255; from start 1 the animated entries run 1 to
    // 255, which is the 255 expected.
    still.start = 1;
    const ConvertResult layered = convert_picture(picture, picture, still);
    EXPECT_EQ(layered.status, ConvertStatus::converted) << layered.problem;
    EXPECT_EQ(layered.conversion.plan.animated_entries, std::size_t{255});
}

// A picture laid out for one mode is not converted as another.
TEST(ConvertScaled, RefusesAPictureScaledForAnotherMode)
{
    // Scaled for fit but converted with default settings, whose mode is fill, so the message names
    // both modes.
    const ScaledPicture scaled = scale_picture(grey_png(), FillMode::fit, false);
    const ConvertResult result = convert_scaled(scaled, nullptr, ConvertSettings{});
    EXPECT_EQ(result.status, ConvertStatus::settings_refused);
    EXPECT_EQ(result.problem, "the picture was scaled for fit, not fill");
    // With no pixels the picture is refused even in mode 1, the fit it was scaled for, so the mode
    // check is not what trips here.
    ScaledPicture empty = scaled;
    empty.colours.pixels.clear();
    const ConvertResult hollow = convert_scaled(empty, nullptr, with_mode(1));
    EXPECT_EQ(hollow.problem, "the picture was not scaled onto the screen");
}

// rows is empty for an accepted "none", meaning no band, and unused when the text is refused.
struct BandTextCase {
    const char *text;
    std::optional<BandRows> rows; // when accepted
    bool accepted;
};

using BandText = testing::TestWithParam<BandTextCase>;

TEST_P(BandText, IsReadAsTheCommandLineReadsIt)
{
    const BandTextCase &row = GetParam();
    const BandOption band = parse_band_option(row.text);
    // A refusal repeats the text exactly as given, so " 1-2" keeps its leading space in the
    // message, and no rows are returned.
    if (!row.accepted) {
        EXPECT_EQ(band.problem,
                  std::string("-b takes rows FIRST-LAST from 0 to 399, or none, not ") + row.text);
        EXPECT_FALSE(band.rows);
        return;
    }
    EXPECT_EQ(band.problem, "");
    // "none" is accepted with no rows, so whether rows exist is compared before any row numbers
    // are.
    ASSERT_EQ(band.rows.has_value(), row.rows.has_value());
    if (row.rows) {
        EXPECT_EQ(band.rows->first, row.rows->first);
        EXPECT_EQ(band.rows->last, row.rows->last);
    }
}

// Leading zeros are accepted ("007-7" gives 7-7); a leading space or sign, a single number, a
// third part, the capital in "None", the empty text, row 400 and a reversed band are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, BandText,
    testing::Values(
        BandTextCase{"none", std::nullopt, true}, BandTextCase{"0-399", BandRows{0, 399}, true},
        BandTextCase{"007-7", BandRows{7, 7}, true}, BandTextCase{"0-0", BandRows{0, 0}, true},
        BandTextCase{"399-399", BandRows{399, 399}, true},
        BandTextCase{"400-400", std::nullopt, false}, BandTextCase{" 1-2", std::nullopt, false},
        BandTextCase{"390-500", std::nullopt, false}, BandTextCase{"10-9", std::nullopt, false},
        BandTextCase{"10", std::nullopt, false}, BandTextCase{"-10", std::nullopt, false},
        BandTextCase{"1-2-3", std::nullopt, false}, BandTextCase{"+1-2", std::nullopt, false},
        BandTextCase{"None", std::nullopt, false}, BandTextCase{"", std::nullopt, false}));

TEST(FillModeNames, NameEachModeInItsOrder)
{
    // Index i of fill_mode_names must name FillMode i, and matching is exact: a capital, an extra
    // letter, a trailing space and the empty name all find no mode.
    for (std::size_t mode = 0; mode < fill_mode_names.size(); ++mode)
        EXPECT_EQ(fill_mode_named(fill_mode_names[mode]), static_cast<FillMode>(mode));
    for (const char *name : {"Fill", "fits", "", "stretch "})
        EXPECT_FALSE(fill_mode_named(name)) << name;
    // The message starts the same way as settings_problem's for a bad mode, with the unknown name
    // at its end.
    EXPECT_EQ(fill_mode_problem("zoom"), "-m takes fill, fit or stretch, not zoom");
}

} // namespace
