// Where a picture lands on the screen, in each mode and shape, as the
// startup picture made shows it and as the report tells it; and the
// brightness of fine lines in a picture large enough to be shrunk a lot.
#include "picture/bitmap_layout.h"
#include "picture/startup_bitmap.h"
#include "support/picture_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

ChildRun run_convert(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{built_file(HUESPIN_CONVERT_BINARY_NAME)};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

const Rgba white{255, 255, 255, 255};
const Rgba red{255, 0, 0, 255};
const Rgba green{0, 255, 0, 255};
const Rgba blue{0, 0, 255, 255};

// A picture of width x height, each pixel the colour colour_at gives it,
// as a PNG.
template <typename ColourAt> std::string png_of(int width, int height, ColourAt colour_at)
{
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba colour = colour_at(x, y);
            samples.insert(samples.end(), {colour.red, colour.green, colour.blue, colour.alpha});
        }
    }
    return png_file(width, height, samples, {});
}

Rgb shown_at(const StartupBitmap &bitmap, int x, int y)
{
    return bitmap.palette.at(bitmap.pixels.at(static_cast<std::size_t>(y) * startup_width +
                                              static_cast<std::size_t>(x)));
}

struct Point {
    int x;
    int y;
    Rgb colour;
};

struct PlacementCase : NamedRow {
    std::string mode;
    int width;
    int height;
    Rgba (*colour_at)(int x, int y);
    std::string screen_line;
    std::vector<Point> points; // of the startup picture
};

using ConvertPlacement = testing::TestWithParam<PlacementCase>;

TEST_P(ConvertPlacement, LaysThePictureWhereTheModeSays)
{
    const PlacementCase &row = GetParam();
    TempDir dir;
    write_file(dir.file("picture.png"), png_of(row.width, row.height, row.colour_at));
    const ChildRun run = run_convert(
        {"-n", "-b", "none", "-m", row.mode, "-o", dir.file("made.sys"), dir.file("picture.png")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(line("screen: " + row.screen_line)), std::string::npos) << run.out;
    const StartupBitmap made = read_startup_bitmap(read_file(dir.file("made.sys")));
    for (const Point &point : row.points)
        EXPECT_TRUE(shown_at(made, point.x, point.y) == point.colour)
            << "at " << point.x << "," << point.y;
}

const Rgb screen_black{0, 0, 0};
const Rgb screen_white{255, 255, 255};
const Rgb screen_red{255, 0, 0};
const Rgb screen_green{0, 255, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertPlacement,
    testing::Values(
        // 8 times larger on the 640 x 480 screen: 240 x 480, so 120 x 400
        // of the startup picture's pixels, from x 100 to 219.
        PlacementCase{{"FitCentresAPortrait"},
                      "fit",
                      30,
                      60,
                      [](int, int) { return white; },
                      "fit, the whole picture in 120 x 400 of 320 x 400 pixels, with black bars",
                      {{5, 200, screen_black},
                       {99, 200, screen_black},
                       {100, 0, screen_white},
                       {160, 200, screen_white},
                       {219, 399, screen_white},
                       {220, 200, screen_black},
                       {315, 200, screen_black}}},
        PlacementCase{{"FitOfALandscapeHasBarsAboveAndBelow"},
                      "fit",
                      80,
                      30,
                      [](int, int) { return white; },
                      "fit, the whole picture in 320 x 200 of 320 x 400 pixels, with black bars",
                      {{160, 50, screen_black}, {0, 100, screen_white}, {160, 350, screen_black}}},
        // Its middle 4:3 part is rows 45 to 74 of 120: all green.
        PlacementCase{{"FillCropsAPortraitFromItsMiddle"},
                      "fill",
                      40,
                      120,
                      [](int, int y) { return y < 40   ? red
                                              : y < 80 ? green
                                                       : blue; },
                      "fill, the middle 40 x 30 of its pixels",
                      {{160, 0, screen_green}, {160, 200, screen_green}, {160, 399, screen_green}}},
        // As wide as a startup picture, but not one: its middle 4:3 part
        // fills the screen.
        PlacementCase{{"FillOfAStartupPicturesWidthOnly"},
                      "fill",
                      320,
                      100,
                      [](int x, int) { return x < 80    ? red
                                              : x < 240 ? green
                                                        : blue; },
                      "fill, the middle 133 x 100 of its pixels",
                      {{0, 200, screen_green}, {319, 200, screen_green}}},
        PlacementCase{{"StretchOfAStartupPicturesHeightOnly"},
                      "stretch",
                      100,
                      400,
                      [](int x, int) { return x < 50 ? red : green; },
                      "stretch, the whole picture",
                      {{0, 0, screen_red}, {150, 399, screen_red}, {170, 0, screen_green}}}),
    row_name);

struct LayerCoverCase : NamedRow {
    bool indexed;
};

using ConvertLayerCover = testing::TestWithParam<LayerCoverCase>;

// A layer of the startup picture's size covers the pixels of alpha 128
// and up, and the report counts them.
TEST_P(ConvertLayerCover, CountsThePixelsOfAlphaFrom128)
{
    const auto alpha_at = [](int x, int y) {
        return static_cast<std::uint16_t>(x < 50 && y < 20 ? 128 : 127);
    };
    std::string layer;
    if (GetParam().indexed) {
        PngOptions options;
        options.colour = PngColour::palette;
        options.palette = {{255, 0, 0, 127}, {255, 0, 0, 128}};
        std::vector<std::uint16_t> indices;
        for (int y = 0; y < startup_height; ++y)
            for (int x = 0; x < startup_width; ++x)
                indices.push_back(alpha_at(x, y) == 128 ? 1 : 0);
        layer = png_file(startup_width, startup_height, indices, options);
    } else {
        layer = png_of(startup_width, startup_height, [&](int x, int y) {
            return Rgba{255, static_cast<std::uint8_t>(x % 7 * 30), 0,
                        static_cast<std::uint8_t>(alpha_at(x, y))};
        });
    }
    TempDir dir;
    write_file(dir.file("layer.png"), layer);
    write_file(dir.file("picture.png"), png_of(40, 30, [](int, int) { return blue; }));
    const ChildRun run = run_convert({"-c", "200", "-a", dir.file("layer.png"), "-o",
                                      dir.file("made.sys"), dir.file("picture.png")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(", over 1000 pixels (entries 200 to 255)"), std::string::npos)
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConvertLayerCover,
                         testing::Values(LayerCoverCase{{"Palette"}, true},
                                         LayerCoverCase{{"Rgba"}, false}),
                         row_name);

// The mean brightness of a startup picture's pixels, 0 to 255.
double mean_grey(const StartupBitmap &bitmap)
{
    double sum = 0;
    for (const std::uint8_t entry : bitmap.pixels) {
        const Rgb &colour = bitmap.palette.at(entry);
        sum += (colour.red + colour.green + colour.blue) / 3.0;
    }
    return sum / static_cast<double>(bitmap.pixels.size());
}

// White lines one pixel wide, every fourth column, on black: averaged in
// linear light they are a grey of about 138, as a PNG of the same pixels
// shows, however large the JPEG.
TEST(ConvertLargeJpeg, KeepsTheBrightnessOfFineLines)
{
    constexpr int width = 2560;
    constexpr int height = 3200;
    std::vector<Rgba> pixels;
    std::vector<std::uint16_t> greys;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool on_line = x % 4 == 0;
            pixels.push_back(on_line ? white : Rgba{0, 0, 0, 255});
            greys.push_back(on_line ? 255 : 0);
        }
    }
    TempDir dir;
    write_file(dir.file("lines.jpg"), jpeg_file(width, height, pixels, {}));
    PngOptions grey;
    grey.colour = PngColour::grey;
    write_file(dir.file("lines.png"), png_file(width, height, greys, grey));
    std::vector<double> means;
    for (const std::string name : {"lines.jpg", "lines.png"}) {
        const ChildRun run = run_convert(
            {"-n", "-b", "none", "-m", "stretch", "-o", dir.file(name + ".sys"), dir.file(name)});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        means.push_back(mean_grey(read_startup_bitmap(read_file(dir.file(name + ".sys")))));
    }
    EXPECT_GT(means[1], 130);
    EXPECT_NEAR(means[0], means[1], 2);

    // The part used is told in the picture's own pixels.
    const ChildRun fill = run_convert({"-o", dir.file("fill.sys"), dir.file("lines.jpg")});
    EXPECT_NE(fill.out.find(line("screen: fill, the middle 2560 x 1920 of its pixels")),
              std::string::npos)
        << fill.out;
}

} // namespace
