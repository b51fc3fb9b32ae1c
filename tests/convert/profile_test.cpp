// huespin-convert on pictures with colour profiles: a picture stored in a
// wide-gamut profile's colours makes the startup picture its sRGB original
// makes; a profile that cannot be used is a warning, the picture taken as
// sRGB; and the report says which profile was applied.
#include "picture/bitmap_layout.h"
#include "picture/startup_bitmap.h"
#include "support/picture_files.h"
#include "support/profile_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{

// Runs huespin-convert as a child process on pictures that carry colour profiles, and checks both
// its report and the startup pictures it writes. Each test writes its pictures into a temporary
// directory and runs the program with that directory as its working directory, so relative names
// such as "original.sys" and the default LOGO.SYS land there. The wide-gamut cases convert a
// pattern of blocks into a wide RGB profile, then compare sampled pixels with the startup picture
// made from the untagged original. The report cases compare the whole output text and require
// byte-identical output against a plain PNG.
ChildRun run_convert(const std::vector<std::string> &args, const std::string &dir)
{
    std::vector<std::string> argv{built_file(HUESPIN_CONVERT_BINARY_NAME)};
    argv.insert(argv.end(), args.begin(), args.end());
    RunOptions in_dir;
    in_dir.working_dir = dir;
    return run_program(argv, in_dir);
}

// The screen's size, in blocks of 40 x 40 pixels of eight colours well
// inside sRGB.
std::vector<Rgba> screen_of_blocks()
{
    // The index (x / 40 + y / 40) % 8 goes up by one for each block right or down, so neighbouring
    // blocks always differ; block (1,2) takes colour 3, the yellow.
    const std::vector<Rgba> colours = {
        {200, 40, 40, 255},   {40, 160, 60, 255},   {30, 60, 200, 255}, {230, 220, 90, 255},
        {128, 128, 128, 255}, {250, 250, 250, 255}, {60, 40, 20, 255},  {90, 200, 210, 255}};
    std::vector<Rgba> pixels;
    for (int y = 0; y < startup_height; ++y)
        for (int x = 0; x < startup_width; ++x)
            pixels.push_back(colours[static_cast<std::size_t>((x / 40 + y / 40) % 8)]);
    return pixels;
}

std::string png_of(const std::vector<Rgba> &pixels)
{
    std::vector<std::uint16_t> samples;
    for (const Rgba &pixel : pixels)
        samples.insert(samples.end(), {pixel.red, pixel.green, pixel.blue});
    PngOptions options;
    options.colour = PngColour::rgb;
    return png_file(startup_width, startup_height, samples, options);
}

std::string jpeg_of(const std::vector<Rgba> &pixels)
{
    JpegOptions options;
    // Quality 100 keeps JPEG loss small, so block interiors stay within the tolerance that
    // shows_alike allows.
    options.quality = 100;
    return jpeg_file(startup_width, startup_height, pixels, options);
}

// Whether every pixel inside the blocks, away from the edges where a
// JPEG blends one block into the next, shows a colour within one of the
// screen's levels of the other picture's in each channel: 255 / 63 apart,
// 4 or 5 once rounded to 8 bits.
testing::AssertionResult shows_alike(const std::string &logo, const std::string &expected)
{
    const StartupBitmap made = read_startup_bitmap(logo);
    const StartupBitmap wanted = read_startup_bitmap(expected);
    // The palette lookups below only mean something when both files read as startup pictures
    // without problems.
    if (!made.problems.empty() || !wanted.problems.empty())
        return testing::AssertionFailure() << "not a startup picture";
    // Takes one sample per 40 x 40 block, 4 pixels in from its top-left corner: 8 columns by 10
    // rows, so 80 samples, none on a block edge.
    for (std::size_t y = 4; y < startup_height; y += 40)
        for (std::size_t x = 4; x < startup_width; x += 40) {
            const std::size_t at = y * startup_width + x;
            const Rgb a = made.palette[made.pixels[at]];
            const Rgb b = wanted.palette[wanted.pixels[at]];
            // The limit is 5 because one of the 63 screen levels spans 255 / 63, about 4.05, which
            // comes to 4 or 5 once rounded to 8 bits.
            if (std::abs(a.red - b.red) > 5 || std::abs(a.green - b.green) > 5 ||
                std::abs(a.blue - b.blue) > 5)
                return testing::AssertionFailure()
                       << "at " << x << "," << y << ": " << int(a.red) << " " << int(a.green) << " "
                       << int(a.blue) << " against " << int(b.red) << " " << int(b.green) << " "
                       << int(b.blue);
        }
    return testing::AssertionSuccess();
}

struct WideRow : NamedRow {
    std::string file;
    // untagged writes the original pixels as they are; tagged is given pixels already converted
    // into the wide profile and attaches that profile.
    std::function<std::string(const std::vector<Rgba> &)> untagged;
    std::function<std::string(const std::vector<Rgba> &)> tagged;
    std::string format;
};

class ConvertWideGamut : public testing::TestWithParam<WideRow>
{
};

TEST_P(ConvertWideGamut, MakesWhatItsSrgbOriginalMakes)
{
    const WideRow &row = GetParam();
    TempDir dir;
    const std::vector<Rgba> original = screen_of_blocks();
    write_file(dir.file("original"), row.untagged(original));
    // The tagged file's numbers are the wide profile's colours; converting them back to sRGB
    // should give the original's startup picture.
    write_file(dir.file(row.file), row.tagged(into_rgb_profile(wide_rgb_profile(), original)));
    ASSERT_EQ(
        run_convert({"-m", "stretch", "-n", "-o", "original.sys", "original"}, dir.path).exit_code,
        0);
    // With no -o, the output goes to LOGO.SYS in dir.path, as the last expected report line says.
    const ChildRun run = run_convert({"-m", "stretch", "-n", row.file}, dir.path);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // No -b is given, so there is an animated band in rows 380 to 399 using entries 236 to 255;
    // 236 still colours plus 20 band colours make 256.
    EXPECT_EQ(run.out,
              line("picture: " + row.file + " (" + row.format + ", 320 x 400 pixels)") +
                  line("colour profile: " + wide_rgb_name + ", converted to sRGB") +
                  line("screen: stretch, the whole picture") +
                  line("still colours: 236 (entries 0 to 235, black in entry 0), not dithered") +
                  line("animated: band in rows 380 to 399, 20 colours (entries 236 to 255), "
                       "moving right to left") +
                  line("logo: LOGO.SYS (129078 bytes), start colour 236"));
    // Allows one screen level of difference per channel instead of requiring the same bytes.
    EXPECT_TRUE(shows_alike(read_file(dir.file("LOGO.SYS")), read_file(dir.file("original.sys"))));
}

INSTANTIATE_TEST_SUITE_P(
    Convert, ConvertWideGamut,
    testing::Values(
        WideRow{
            {"png_iccp"},
            "wide.png",
            png_of,
            [](const std::vector<Rgba> &pixels) {
                // iccp_data gives the profile in the iCCP chunk's form, and png_with_chunks adds
                // that chunk to the PNG.
                return png_with_chunks(png_of(pixels), {{"iCCP", iccp_data(wide_rgb_profile())}});
            },
            "PNG"},
        WideRow{{"jpeg_app2"},
                "wide.jpg",
                jpeg_of,
                [](const std::vector<Rgba> &pixels) {
                    // The profile is carried in APP2 markers built by icc_markers, which
                    // jpeg_with_app2 adds to the JPEG.
                    return jpeg_with_app2(jpeg_of(pixels), icc_markers(wide_rgb_profile(), 300));
                },
                "JPEG"}),
    row_name);

struct ReportRow : NamedRow {
    std::string tagged;
    std::vector<std::string> args; // before the picture's name
    std::string profile_line;      // empty: none
    std::string warning;           // empty: none
};

class ConvertProfileReport : public testing::TestWithParam<ReportRow>
{
};

// The startup picture is the untagged picture's, byte for byte, and the
// report says why.
TEST_P(ConvertProfileReport, TellsWhatWasTakenAsSrgb)
{
    const ReportRow &row = GetParam();
    TempDir dir;
    write_file(dir.file("plain.png"), png_of(screen_of_blocks()));
    write_file(dir.file("tagged.png"), row.tagged);
    // Both runs use the same row.args, so any difference between them comes only from the tagged
    // file's chunks.
    std::vector<std::string> args = row.args;
    args.insert(args.end(), {"-o", "plain.sys", "plain.png"});
    ASSERT_EQ(run_convert(args, dir.path).exit_code, 0);
    args = row.args;
    args.insert(args.end(), {"-o", "tagged.sys", "tagged.png"});
    const ChildRun run = run_convert(args, dir.path);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    const std::string picture = line("picture: tagged.png (PNG, 320 x 400 pixels)");
    // With -b none there is no band, so all 256 entries are still colours, dithered, and the start
    // colour is 0.
    const std::string rest =
        line("screen: stretch, the whole picture") +
        line("still colours: 256 (entries 0 to 255, black in entry 0), dithered") +
        line("animated: none: byte 50 is 0, so Windows 95 shows the picture still") +
        line("logo: tagged.sys (129078 bytes), start colour 0");
    // When present, the profile line comes straight after the picture line, and the warning comes
    // last, after the logo line.
    EXPECT_EQ(run.out, picture + (row.profile_line.empty() ? "" : line(row.profile_line)) + rest +
                           (row.warning.empty() ? "" : line(row.warning)));
    // Whether the profile is ignored with a warning or is already sRGB, the colours are unchanged,
    // so the files must match byte for byte.
    EXPECT_TRUE(same_bytes(read_file(dir.file("tagged.sys")), read_file(dir.file("plain.sys"))));
}

std::vector<ReportRow> report_rows()
{
    const std::string png = png_of(screen_of_blocks());
    const std::vector<std::string> still = {"-m", "stretch", "-b", "none"};
    std::string cut = iccp_data(wide_rgb_profile());
    // Dropping the profile's last 20 bytes is what makes it damaged in the first row.
    cut.resize(cut.size() - 20);
    // The cHRM values are in units of 1/100000: the white point is 0.3127, 0.3290, and the red,
    // green and blue primaries are all set to the same point, 0.30, 0.60. The grey profile's name
    // contains a tab, which the warning shows as \x09.
    return {
        {{"damaged"},
         png_with_chunks(png, {{"iCCP", cut}}),
         still,
         "",
         "warning: the picture's colour profile is damaged, so its colours are taken as sRGB"},
        {{"unusable_chromaticities"},
         png_with_chunks(png,
                         {{"cHRM", png_number(31270) + png_number(32900) + png_number(30000) +
                                       png_number(60000) + png_number(30000) + png_number(60000) +
                                       png_number(30000) + png_number(60000)}}),
         still,
         "",
         "warning: the picture's colour profile (PNG chromaticities) cannot be converted to sRGB, "
         "so its colours are taken as sRGB"},
        {{"for_grey_pictures"},
         png_with_chunks(png, {{"iCCP", iccp_data(grey_profile("Grey\tone", 1.0))}}),
         still,
         "",
         "warning: the picture's colour profile (Grey\\x09one) is for grey pictures, not RGB "
         "ones, so its colours are taken as sRGB"},
        {{"srgb_chunk"},
         png_with_chunks(png, {{"sRGB", std::string(1, '\0')}}),
         still,
         "colour profile: PNG sRGB chunk, already sRGB",
         ""},
        {{"srgb_profile"},
         png_with_chunks(png, {{"iCCP", iccp_data(srgb_profile())}}),
         still,
         "colour profile: sRGB built-in, already sRGB",
         ""},
    };
}

INSTANTIATE_TEST_SUITE_P(Convert, ConvertProfileReport, testing::ValuesIn(report_rows()), row_name);

// A layer's profile is applied and told as the picture's is.
TEST(ConvertLayerProfile, IsToldAfterTheLayer)
{
    TempDir dir;
    write_file(dir.file("photo.png"), png_of(screen_of_blocks()));
    std::string cut = iccp_data(wide_rgb_profile());
    cut.resize(cut.size() - 20);
    // A gAMA value of 100000 is gamma 1.0, so the report names it "PNG gamma 1".
    write_file(dir.file("linear.png"),
               png_with_chunks(png_of(screen_of_blocks()), {{"gAMA", png_number(100000)}}));
    write_file(dir.file("damaged.png"),
               png_with_chunks(png_of(screen_of_blocks()), {{"iCCP", cut}}));
    const ChildRun linear =
        run_convert({"-m", "stretch", "-a", "linear.png", "photo.png"}, dir.path);
    EXPECT_EQ(linear.exit_code, 0);
    // The layer's profile line is expected directly before the logo line, which places it after
    // the layer and not among the picture's lines.
    EXPECT_NE(linear.out.find(line("layer colour profile: PNG gamma 1, converted to sRGB") +
                              "logo: LOGO.SYS"),
              std::string::npos)
        << linear.out;
    const ChildRun damaged = run_convert(
        {"-m", "stretch", "-a", "damaged.png", "-o", "damaged.sys", "photo.png"}, dir.path);
    EXPECT_EQ(damaged.exit_code, 0);
    // This warning names the layer, not the picture, and the run still succeeds with the layer's
    // colours taken as sRGB.
    EXPECT_NE(damaged.out.find(line("warning: the layer's colour profile is damaged, so its "
                                    "colours are taken as sRGB")),
              std::string::npos)
        << damaged.out;
}

} // namespace
