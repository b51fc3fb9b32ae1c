// The decoders' colour profiles: pictures stored in a wide-gamut profile's
// colours come back as their sRGB originals; damaged and unusable
// profiles leave the colours as stored; sRGB ones change nothing; PNG's
// gAMA and cHRM, and grey and CMYK JPEGs' profiles, are applied.
#include "support/picture_files.h"
#include "support/profile_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

// 64 x 32 pixels hold 4 x 2 blocks of 16 x 16, one for each of the 8 colours in blocks.
constexpr int width = 64;
constexpr int height = 32;

// Blocks of 16 x 16 pixels of colours well inside sRGB, which a JPEG of
// top quality keeps nearly as they are.
std::vector<Rgba> blocks(std::uint8_t alpha_step = 0)
{
    // Block index is y / 16 * 4 + x / 16, e.g. pixel (40, 20) is in row 1, column 2, block 6, {20,
    // 20, 20}. Alpha falls by alpha_step per block column, so a step of 60 gives 255, 195, 135 and
    // 75 from left to right.
    const std::vector<Rgba> colours = {
        {200, 40, 40, 255},   {40, 160, 60, 255},   {30, 60, 200, 255}, {230, 220, 90, 255},
        {128, 128, 128, 255}, {250, 250, 250, 255}, {20, 20, 20, 255},  {90, 200, 210, 255}};
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba colour =
                colours[static_cast<std::size_t>(y / 16) * 4 + static_cast<std::size_t>(x / 16)];
            colour.alpha = static_cast<std::uint8_t>(255 - alpha_step * (x / 16));
            pixels.push_back(colour);
        }
    return pixels;
}

// Grey pictures take only red, so callers of png_of with grey first make all three channels equal,
// as PngGamma does; rgb takes three samples and rgba four.
std::vector<std::uint16_t> samples(const std::vector<Rgba> &pixels, PngColour colour)
{
    std::vector<std::uint16_t> values;
    for (const Rgba &pixel : pixels) {
        if (colour == PngColour::grey) {
            values.push_back(pixel.red);
            continue;
        }
        values.insert(values.end(), {pixel.red, pixel.green, pixel.blue});
        if (colour == PngColour::rgba)
            values.push_back(pixel.alpha);
    }
    return values;
}

std::string png_of(const std::vector<Rgba> &pixels, PngColour colour = PngColour::rgb)
{
    PngOptions options;
    options.colour = colour;
    return png_file(width, height, samples(pixels, colour), options);
}

// An indexed PNG of the pixels, whose colours are the first 8 pixels' of
// each 16th column.
std::string indexed_png_of(const std::vector<Rgba> &pixels)
{
    PngOptions options;
    options.colour = PngColour::palette;
    std::vector<std::uint16_t> indices;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::size_t x = i % width;
        const std::size_t y = i / width;
        // The same block numbering as blocks, so each pixel's index is its block's.
        indices.push_back(static_cast<std::uint16_t>(y / 16 * 4 + x / 16));
    }
    // Entry b is the top-left pixel of block b, at row b / 4 * 16 and column b % 4 * 16, e.g.
    // block 5 is pixel 16 * 64 + 16 = 1040.
    for (std::size_t block = 0; block < 8; ++block)
        options.palette.push_back(pixels[block / 4 * 16 * width + block % 4 * 16]);
    return png_file(width, height, indices, options);
}

std::string jpeg_of(const std::vector<Rgba> &pixels, JpegColour colour = JpegColour::ycc)
{
    JpegOptions options;
    options.colour = colour;
    // Top quality keeps the JPEG's colours close enough for the tests' small tolerances.
    options.quality = 100;
    return jpeg_file(width, height, pixels, options);
}

// A picture made from pixels, and the profile tagged onto it.
using Tagger = std::function<std::string(const std::vector<Rgba> &pixels, const std::string &)>;

// The taggers add the profile to a picture made from already converted pixels; the decoder is
// expected to undo the profile.
std::string png_iccp(const std::vector<Rgba> &pixels, const std::string &profile)
{
    return png_with_chunks(png_of(pixels), {{"iCCP", iccp_data(profile)}});
}

std::string png_rgba_iccp(const std::vector<Rgba> &pixels, const std::string &profile)
{
    return png_with_chunks(png_of(pixels, PngColour::rgba), {{"iCCP", iccp_data(profile)}});
}

std::string png_palette_iccp(const std::vector<Rgba> &pixels, const std::string &profile)
{
    return png_with_chunks(indexed_png_of(pixels), {{"iCCP", iccp_data(profile)}});
}

std::string jpeg_icc(const std::vector<Rgba> &pixels, const std::string &profile)
{
    // The profile is split across several APP2 markers by icc_markers.
    return jpeg_with_app2(jpeg_of(pixels), icc_markers(profile, 100));
}

// tagged builds the picture with a profile from the stored pixels, untagged the same kind of
// picture without one; alpha_step is passed on to blocks.
struct WideGamutRow : NamedRow {
    Tagger tagged;
    // The same kind of picture without a profile.
    std::function<std::string(const std::vector<Rgba> &)> untagged;
    std::uint8_t alpha_step = 0;
};

class WideGamut : public testing::TestWithParam<WideGamutRow>
{
};

// The pixels inside the blocks, away from their edges, where a JPEG's
// colours blend from one block to the next.
std::vector<Rgba> inside_blocks(const std::vector<Rgba> &pixels)
{
    std::vector<Rgba> inside;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (i % width % 16 - 3 < 10 && i / width % 16 - 3 < 10)
            inside.push_back(pixels[i]);
    return inside;
}

// Each channel within 2 of the sRGB original's, where taking the stored
// colours as sRGB is off by far more.
TEST_P(WideGamut, ComesBackAsTheSrgbOriginal)
{
    const WideGamutRow &row = GetParam();
    const std::vector<Rgba> original = blocks(row.alpha_step);
    // The original colours re-expressed in the wide profile's colours, what a file in that profile
    // would store.
    const std::vector<Rgba> stored = into_rgb_profile(wide_rgb_profile(), original);
    const Decoded expected = decode_whole(row.untagged(original));
    const Decoded tagged = decode_whole(row.tagged(stored, wide_rgb_profile()));
    // The stored pixels read with no profile, showing how far off ignoring the profile would be.
    const Decoded as_stored = decode_whole(row.untagged(stored));
    ASSERT_EQ(tagged.result.status, DecodeStatus::decoded) << tagged.result.detail;
    EXPECT_EQ(tagged.result.info.colour_profile.outcome, ProfileOutcome::converted);
    EXPECT_EQ(tagged.result.info.colour_profile.name, wide_rgb_name);
    // Only block interiors are compared, since the JPEG row blends colours across block edges.
    EXPECT_LE(largest_difference(inside_blocks(tagged.pixels), inside_blocks(expected.pixels)), 2);
    // Over 10 apart when read as sRGB, so the test can tell a converted picture from one left as
    // stored.
    EXPECT_GT(largest_difference(as_stored.pixels, expected.pixels), 10);
}

// The RGBA row uses an alpha step of 60, so its blocks carry four different alphas through the
// conversion.
INSTANTIATE_TEST_SUITE_P(
    Decode, WideGamut,
    testing::Values(
        WideGamutRow{{"png_rgb"}, png_iccp, [](const auto &p) { return png_of(p); }},
        WideGamutRow{{"png_rgba_keeps_alpha"},
                     png_rgba_iccp,
                     [](const auto &p) { return png_of(p, PngColour::rgba); },
                     60},
        WideGamutRow{{"png_palette"}, png_palette_iccp, indexed_png_of},
        WideGamutRow{{"jpeg_in_app2_pieces"}, jpeg_icc, [](const auto &p) { return jpeg_of(p); }}),
    row_name);

struct UnusableRow : NamedRow {
    // profile_name is the name the note must report, empty where the profile cannot be read far
    // enough for one.
    std::string tagged;   // a picture with a profile that cannot be used
    std::string untagged; // the same picture without it
    std::string problem;
    std::string profile_name;
};

class UnusableProfile : public testing::TestWithParam<UnusableRow>
{
};

TEST_P(UnusableProfile, LeavesTheColoursAsStored)
{
    const UnusableRow &row = GetParam();
    const Decoded tagged = decode_whole(row.tagged);
    ASSERT_EQ(tagged.result.status, DecodeStatus::decoded) << tagged.result.detail;
    const ProfileNote &note = tagged.result.info.colour_profile;
    EXPECT_EQ(note.outcome, ProfileOutcome::unusable);
    EXPECT_EQ(note.problem, row.problem);
    EXPECT_EQ(note.name, row.profile_name);
    // Pixels must equal the untagged picture's exactly, not merely come close.
    EXPECT_EQ(tagged.pixels, decode_whole(row.untagged).pixels);
}

// The first half of the profile's bytes.
std::string cut_profile()
{
    const std::string profile = wide_rgb_profile();
    return profile.substr(0, profile.size() / 2);
}

// Drops piece 1, leaving a gap in the piece sequence.
std::vector<std::string> without_second(std::vector<std::string> markers)
{
    markers.erase(markers.begin() + 1);
    return markers;
}

// Appends a second copy of piece 1 after the last piece.
std::vector<std::string> with_second_twice(std::vector<std::string> markers)
{
    markers.push_back(markers[1]);
    return markers;
}

// Overwrites one byte of one piece; rows use byte 12, the piece's number, and byte 13, the count
// of pieces, which in the ICC APP2 layout follow the 12-byte identifier.
std::vector<std::string> renumbered(std::vector<std::string> markers, std::size_t at,
                                    std::size_t piece, char value)
{
    markers[piece][at] = value;
    return markers;
}

std::vector<UnusableRow> unusable_rows()
{
    const std::string png = png_of(blocks());
    const std::string jpeg = jpeg_of(blocks());
    const std::string cmyk = jpeg_of(blocks(), JpegColour::cmyk);
    const std::vector<std::string> pieces = icc_markers(wide_rgb_profile(), 200);
    const std::string grey_name = "huespin grey test profile";
    const std::string grey = grey_profile(grey_name, 1.0);
    // The compressed iCCP data cut in half, so its stream ends early.
    std::string zlib_garbage = iccp_data(wide_rgb_profile());
    zlib_garbage.resize(zlib_garbage.size() / 2);
    const auto tag_jpeg = [&jpeg](const std::vector<std::string> &markers) {
        return jpeg_with_app2(jpeg, markers);
    };
    const auto tag_png = [&png](const std::vector<PngChunk> &chunks) {
        return png_with_chunks(png, chunks);
    };
    const std::string damaged = "is damaged";
    // Among the rows: substr(11) removes the start of the iCCP data; 5 << 20 bytes is 5 MiB of
    // 'x', past the 4 MiB limit in the message; gAMA 0 and a 3-byte gAMA are damaged; cHRM has a
    // white point y of 0; piece 1 claiming 9 pieces, and piece 0 renumbered 0, are damaged. A
    // recognised profile of the wrong kind keeps its name in the note.
    return {
        {{"png_iccp_crc"}, tag_png({{"iCCP!", iccp_data(wide_rgb_profile())}}), png, damaged, ""},
        {{"png_iccp_cut_short"}, tag_png({{"iCCP", zlib_garbage}}), png, damaged, ""},
        {{"png_iccp_profile_cut"}, tag_png({{"iCCP", iccp_data(cut_profile())}}), png, damaged, ""},
        {{"png_iccp_no_name"},
         tag_png({{"iCCP", iccp_data(wide_rgb_profile()).substr(11)}}),
         png,
         damaged,
         ""},
        {{"png_iccp_over_4_mib"},
         tag_png({{"iCCP", iccp_data(std::string(std::size_t{5} << 20, 'x'))}}),
         png,
         "is over 4 MiB",
         ""},
        {{"png_grey_profile_for_rgb"},
         tag_png({{"iCCP", iccp_data(grey)}}),
         png,
         "is for grey pictures, not RGB ones",
         grey_name},
        {{"png_gamma_0"}, tag_png({{"gAMA", png_number(0)}}), png, damaged, "PNG gamma 0"},
        {{"png_gamma_of_3_bytes"},
         tag_png({{"gAMA", png_number(45455).substr(1)}}),
         png,
         damaged,
         ""},
        {{"png_chromaticity_y_0"},
         tag_png({{"cHRM", png_number(31270) + png_number(0) + std::string(24, '\x01')}}),
         png,
         damaged,
         "PNG chromaticities"},
        {{"jpeg_piece_missing"}, tag_jpeg(without_second(pieces)), jpeg, damaged, ""},
        {{"jpeg_piece_twice"}, tag_jpeg(with_second_twice(pieces)), jpeg, damaged, ""},
        {{"jpeg_counts_differ"}, tag_jpeg(renumbered(pieces, 13, 1, 9)), jpeg, damaged, ""},
        {{"jpeg_piece_0"}, tag_jpeg(renumbered(pieces, 12, 0, 0)), jpeg, damaged, ""},
        {{"jpeg_not_a_profile"},
         tag_jpeg(icc_markers(std::string(300, 'x'), 200)),
         jpeg,
         damaged,
         ""},
        {{"jpeg_cmyk_with_rgb_profile"},
         jpeg_with_app2(cmyk, icc_markers(wide_rgb_profile(), 60000)),
         cmyk,
         "is for RGB pictures, not CMYK ones",
         wide_rgb_name},
    };
}

INSTANTIATE_TEST_SUITE_P(Decode, UnusableProfile, testing::ValuesIn(unusable_rows()), row_name);

struct SrgbRow : NamedRow {
    std::string tagged;
    std::string untagged;
    std::string profile_name;
};

class SrgbProfile : public testing::TestWithParam<SrgbRow>
{
};

TEST_P(SrgbProfile, ChangesNothing)
{
    const SrgbRow &row = GetParam();
    const Decoded tagged = decode_whole(row.tagged);
    ASSERT_EQ(tagged.result.status, DecodeStatus::decoded) << tagged.result.detail;
    // already_srgb means the profile was recognised as sRGB and the pixels left as the untagged
    // decode gives them.
    EXPECT_EQ(tagged.result.info.colour_profile.outcome, ProfileOutcome::already_srgb);
    EXPECT_EQ(tagged.result.info.colour_profile.name, row.profile_name);
    EXPECT_EQ(tagged.pixels, decode_whole(row.untagged).pixels);
}

// The sRGB white point and primaries, each times 100000 as PNG stores them: white 0.3127, 0.3290;
// red 0.64, 0.33; green 0.30, 0.60; blue 0.15, 0.06.
std::string srgb_chromaticities()
{
    std::string data;
    for (const std::uint32_t value :
         {31270U, 32900U, 64000U, 33000U, 30000U, 60000U, 15000U, 6000U})
        data += png_number(value);
    return data;
}

std::vector<SrgbRow> srgb_rows()
{
    const std::string png = png_of(blocks());
    const std::string jpeg = jpeg_of(blocks());
    const auto tag_png = [&png](const std::vector<PngChunk> &chunks) {
        return png_with_chunks(png, chunks);
    };
    // An sRGB chunk wins over a gAMA of 1 (100000) and names the outcome; a gAMA of 45455, alone
    // or with sRGB chromaticities, counts as sRGB too.
    return {
        {{"png_iccp"}, tag_png({{"iCCP", iccp_data(srgb_profile())}}), png, "sRGB built-in"},
        {{"jpeg_app2"},
         jpeg_with_app2(jpeg, icc_markers(srgb_profile(), 65000)),
         jpeg,
         "sRGB built-in"},
        {{"png_srgb_chunk"}, tag_png({{"sRGB", std::string(1, '\0')}}), png, "PNG sRGB chunk"},
        {{"png_srgb_chunk_over_gamma"},
         tag_png({{"gAMA", png_number(100000)}, {"sRGB", std::string(1, '\0')}}),
         png,
         "PNG sRGB chunk"},
        {{"png_gamma_of_srgb"}, tag_png({{"gAMA", png_number(45455)}}), png, "PNG gamma 0.45455"},
        {{"png_gamma_and_chromaticities_of_srgb"},
         tag_png({{"gAMA", png_number(45455)}, {"cHRM", srgb_chromaticities()}}),
         png,
         "PNG gamma 0.45455 and chromaticities"},
    };
}

INSTANTIATE_TEST_SUITE_P(Decode, SrgbProfile, testing::ValuesIn(srgb_rows()), row_name);

// sRGB's encoding of a linear light from 0 to 1, rounded.
int srgb_level(double linear)
{
    const double encoded =
        linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(encoded * 255));
}

// Each pixel's red, as stored, to the power exponent, taken as light and
// encoded as sRGB.
void expect_gamma_applied(const Decoded &stored, const Decoded &decoded, double exponent)
{
    ASSERT_EQ(decoded.pixels.size(), stored.pixels.size());
    // Every 16th pixel is checked, within 1 of the expected level; green must match red, so grey
    // stays grey. E.g. a stored red of 128 at exponent 1 is 0.502 of light and expects 188.
    for (std::size_t i = 0; i < decoded.pixels.size(); i += 16) {
        const int expected = srgb_level(std::pow(stored.pixels[i].red / 255.0, exponent));
        EXPECT_NEAR(decoded.pixels[i].red, expected, 1) << "stored " << int(stored.pixels[i].red);
        EXPECT_EQ(decoded.pixels[i].red, decoded.pixels[i].green);
    }
}

struct GammaRow : NamedRow {
    PngColour colour;
    std::uint32_t gamma;
    std::string profile_name;
};

class PngGamma : public testing::TestWithParam<GammaRow>
{
};

TEST_P(PngGamma, IsAppliedWithSrgbPrimaries)
{
    const GammaRow &row = GetParam();
    std::vector<Rgba> greys = blocks();
    // Every channel is set to green, so the picture is grey whichever colour type stores it.
    for (Rgba &pixel : greys)
        pixel = {pixel.green, pixel.green, pixel.green, 255};
    const std::string png = png_of(greys, row.colour);
    const Decoded decoded = decode_whole(png_with_chunks(png, {{"gAMA", png_number(row.gamma)}}));
    ASSERT_EQ(decoded.result.status, DecodeStatus::decoded) << decoded.result.detail;
    EXPECT_EQ(decoded.result.info.colour_profile.outcome, ProfileOutcome::converted);
    EXPECT_EQ(decoded.result.info.colour_profile.name, row.profile_name);
    // The exponent is 100000 / gamma: 1 for a gAMA of 100000, and about 1.8 for 55556.
    expect_gamma_applied(decode_whole(png), decoded, 100000.0 / row.gamma);
}

INSTANTIATE_TEST_SUITE_P(
    Decode, PngGamma,
    testing::Values(GammaRow{{"linear_rgb"}, PngColour::rgb, 100000, "PNG gamma 1"},
                    GammaRow{{"linear_grey"}, PngColour::grey, 100000, "PNG gamma 1"},
                    GammaRow{{"mac_rgb"}, PngColour::rgb, 55556, "PNG gamma 0.55556"}),
    row_name);

// cHRM's primaries give the same colours as an ICC profile of the same
// primaries and gamma.
TEST(PngChromaticities, AreAppliedAsAProfileOfThemWouldBe)
{
    const std::string png = png_of(into_rgb_profile(wide_rgb_profile(), blocks()));
    std::string adobe;
    // White 0.3127, 0.3290; red 0.64, 0.33; green 0.21, 0.71; blue 0.15, 0.06, each times 100000,
    // the same values as the adobe array in ProfileName.
    for (const std::uint32_t value :
         {31270U, 32900U, 64000U, 33000U, 21000U, 71000U, 15000U, 6000U})
        adobe += png_number(value);
    const Decoded chunks =
        decode_whole(png_with_chunks(png, {{"cHRM", adobe}, {"gAMA", png_number(45455)}}));
    const Decoded profile =
        decode_whole(png_with_chunks(png, {{"iCCP", iccp_data(wide_rgb_profile())}}));
    EXPECT_EQ(chunks.result.info.colour_profile.outcome, ProfileOutcome::converted);
    EXPECT_EQ(chunks.result.info.colour_profile.name, "PNG gamma 0.45455 and chromaticities");
    EXPECT_LE(largest_difference(chunks.pixels, profile.pixels), 1);
    // An iCCP chunk comes before them.
    const Decoded both = decode_whole(png_with_chunks(
        png,
        {{"cHRM", adobe}, {"gAMA", png_number(100000)}, {"iCCP", iccp_data(wide_rgb_profile())}}));
    // Even with a gAMA of 1 beside it, the pixels equal the iCCP-only decode exactly, so cHRM and
    // gAMA are ignored here.
    EXPECT_EQ(both.pixels, profile.pixels);
}

TEST(JpegProfile, OfGreyIsApplied)
{
    std::vector<Rgba> greys = blocks();
    for (Rgba &pixel : greys)
        pixel = {pixel.green, pixel.green, pixel.green, 255};
    const std::string jpeg = jpeg_of(greys, JpegColour::grey);
    const std::string linear_name = "huespin linear grey";
    const Decoded decoded =
        decode_whole(jpeg_with_app2(jpeg, icc_markers(grey_profile(linear_name, 1.0), 65000)));
    ASSERT_EQ(decoded.result.status, DecodeStatus::decoded) << decoded.result.detail;
    EXPECT_EQ(decoded.result.info.colour_profile.outcome, ProfileOutcome::converted);
    EXPECT_EQ(decoded.result.info.colour_profile.name, linear_name);
    expect_gamma_applied(decode_whole(jpeg), decoded, 1.0);
}

// The profile's plain inks are what a CMYK JPEG without a profile is taken
// as, so the two agree, the stored values read inverted, as Adobe's
// programs store them.
TEST(JpegProfile, OfCmykIsAppliedToTheInvertedValues)
{
    const std::string jpeg = jpeg_of(blocks(), JpegColour::cmyk);
    const Decoded decoded =
        decode_whole(jpeg_with_app2(jpeg, icc_markers(cmyk_profile("huespin plain inks"), 30000)));
    ASSERT_EQ(decoded.result.status, DecodeStatus::decoded) << decoded.result.detail;
    EXPECT_EQ(decoded.result.info.colour_profile.outcome, ProfileOutcome::converted);
    EXPECT_EQ(decoded.result.info.colour_profile.name, "huespin plain inks");
    // Within 2 of the same CMYK JPEG decoded without a profile.
    EXPECT_LE(largest_difference(decoded.pixels, decode_whole(jpeg).pixels), 2);
}

// A description is shown escaped and cut short, whatever it holds.
TEST(ProfileName, IsPrintableAndBounded)
{
    const std::string png = png_of(blocks());
    const std::array<double, 8> adobe = {0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
    const std::string escaped = rgb_profile("Wide\x1b[2J\nRGB\x7f", adobe, 2.2);
    // Control bytes and 0x7f come back as \x and two hex digits, the newline as \x0a, the
    // printable text unchanged.
    EXPECT_EQ(decode_whole(png_with_chunks(png, {{"iCCP", iccp_data(escaped)}}))
                  .result.info.colour_profile.name,
              "Wide\\x1b[2J\\x0aRGB\\x7f");
    const std::string long_name = rgb_profile(std::string(100, 'w'), adobe, 2.2);
    // A 100-letter description keeps its first 64 letters and gains "...".
    EXPECT_EQ(decode_whole(png_with_chunks(png, {{"iCCP", iccp_data(long_name)}}))
                  .result.info.colour_profile.name,
              std::string(64, 'w') + "...");
}

} // namespace
