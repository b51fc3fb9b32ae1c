// Pictures stored turned or mirrored, with the orientation a camera
// records in Exif: each is laid on the screen as a viewer shows it, the
// same as the picture stored already turned, and the report says what
// was done.
#include "decode/decode.h"
#include "picture/startup_bitmap.h"
#include "support/exif_files.h"
#include "support/picture_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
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

template <typename Value> struct Grid {
    int width = 0;
    int height = 0;
    std::vector<Value> values;
};
using Pixels = Grid<Rgba>;

// Shown 32 x 40, so that fill scales its width exactly tenfold: each
// pixel of the screen takes one column, whichever way it was stored.
// Every pixel differs from its mirror images.
Pixels upright_picture()
{
    Pixels picture{32, 40, {}};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.values.push_back({static_cast<std::uint8_t>(x * 8),
                                      static_cast<std::uint8_t>(y * 6),
                                      static_cast<std::uint8_t>(x < 8 && y < 20 ? 250 : 40), 255});
    return picture;
}

std::size_t at(int x, int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

// Where stored pixel (x, y) of a width x height picture is shown, as Exif
// defines each orientation.
void shown_at(int orientation, int width, int height, int x, int y, int &shown_x, int &shown_y)
{
    const int right = width - 1 - x;
    const int bottom = height - 1 - y;
    const std::array<std::array<int, 2>, 8> places{{{x, y},
                                                    {right, y},
                                                    {right, bottom},
                                                    {x, bottom},
                                                    {y, x},
                                                    {bottom, x},
                                                    {bottom, right},
                                                    {y, right}}};
    shown_x = places.at(static_cast<std::size_t>(orientation - 1))[0];
    shown_y = places.at(static_cast<std::size_t>(orientation - 1))[1];
}

// The stored pixels that show as shown under orientation.
template <typename Value> Grid<Value> stored_for(const Grid<Value> &shown, int orientation)
{
    const bool exchanged = orientation >= 5;
    Grid<Value> stored{
        exchanged ? shown.height : shown.width, exchanged ? shown.width : shown.height, {}};
    for (int y = 0; y < stored.height; ++y) {
        for (int x = 0; x < stored.width; ++x) {
            int shown_x = 0;
            int shown_y = 0;
            shown_at(orientation, stored.width, stored.height, x, y, shown_x, shown_y);
            stored.values.push_back(shown.values[at(shown_x, shown_y, shown.width)]);
        }
    }
    return stored;
}

// The stored pixels shown upright, under orientation.
template <typename Value> Grid<Value> shown_from(const Grid<Value> &stored, int orientation)
{
    const bool exchanged = orientation >= 5;
    Grid<Value> shown{
        exchanged ? stored.height : stored.width, exchanged ? stored.width : stored.height, {}};
    shown.values.resize(stored.values.size());
    for (int y = 0; y < stored.height; ++y) {
        for (int x = 0; x < stored.width; ++x) {
            int shown_x = 0;
            int shown_y = 0;
            shown_at(orientation, stored.width, stored.height, x, y, shown_x, shown_y);
            shown.values[at(shown_x, shown_y, shown.width)] = stored.values[at(x, y, stored.width)];
        }
    }
    return shown;
}

std::vector<std::uint16_t> rgba_samples(const Pixels &pixels)
{
    std::vector<std::uint16_t> samples;
    for (const Rgba &pixel : pixels.values)
        samples.insert(samples.end(), {pixel.red, pixel.green, pixel.blue, pixel.alpha});
    return samples;
}

std::string plain_png(const Pixels &pixels)
{
    return png_file(pixels.width, pixels.height, rgba_samples(pixels), {});
}

std::string jpeg_of(const Pixels &pixels)
{
    return jpeg_file(pixels.width, pixels.height, pixels.values, {});
}

// A layer of three colours on a transparent ground, in a palette.
using Indices = Grid<std::uint16_t>;

Indices upright_layer()
{
    Indices layer{32, 40, {}};
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
            layer.values.push_back(
                static_cast<std::uint16_t>((x + 2 * y) % 3 == 0 ? 1 + (x / 8 + y / 10) % 3 : 0));
    return layer;
}

std::string palette_png(const Indices &indices)
{
    PngOptions options;
    options.colour = PngColour::palette;
    options.palette = {{0, 0, 0, 0}, {250, 30, 30, 255}, {30, 250, 30, 255}, {30, 30, 250, 255}};
    return png_file(indices.width, indices.height, indices.values, options);
}

// The stored pixels of a file, as the converter decodes them.
Pixels decoded(const std::string &file)
{
    Pixels pixels;
    RowReader reader;
    reader.begin = [&](int width, int height) {
        pixels.width = width;
        pixels.height = height;
    };
    reader.row = [&](int /*y*/, const Rgba *row, const std::uint8_t * /*indices*/) {
        pixels.values.insert(pixels.values.end(), row, row + pixels.width);
    };
    EXPECT_EQ(decode_picture(file, reader).status, DecodeStatus::decoded);
    return pixels;
}

struct OrientationCase : NamedRow {
    int orientation;
    std::string wording; // empty: no orientation line
};

struct Format {
    std::string name;
    bool jpeg;
};

std::ostream &operator<<(std::ostream &out, const Format &format)
{
    return out << format.name;
}

using ConvertOrientation = testing::TestWithParam<std::tuple<OrientationCase, Format>>;

// The picture (and, in a PNG, a layer of palette indices), stored turned
// with its orientation, makes the same startup picture as stored upright.
TEST_P(ConvertOrientation, LaysThePictureAsAViewerShowsIt)
{
    const OrientationCase &row = std::get<0>(GetParam());
    const Format &format = std::get<1>(GetParam());
    TempDir dir;
    const std::string data = exif_data(row.orientation, format.jpeg);
    if (format.jpeg) {
        // The upright copies are made of the pixels as decoded, which a
        // JPEG stored turned gives slightly otherwise.
        const std::string file =
            jpeg_with_exif(jpeg_of(stored_for(upright_picture(), row.orientation)), data);
        write_file(dir.file("picture"), file);
        write_file(dir.file("upright-picture"),
                   plain_png(shown_from(decoded(file), row.orientation)));
    } else {
        write_file(dir.file("picture"),
                   png_with_exif(plain_png(stored_for(upright_picture(), row.orientation)), data));
        write_file(dir.file("upright-picture"), plain_png(upright_picture()));
        write_file(dir.file("layer"),
                   png_with_exif(palette_png(stored_for(upright_layer(), row.orientation)), data));
        write_file(dir.file("upright-layer"), palette_png(upright_layer()));
    }

    // A layer of its palette's indices, for the PNG.
    const auto args_for = [&](const std::string &prefix, const std::string &output) {
        std::vector<std::string> args{"-c", "200", "-o", dir.file(output)};
        if (!format.jpeg)
            args.insert(args.end(), {"-a", dir.file(prefix + "layer")});
        args.push_back(dir.file(prefix + "picture"));
        return args;
    };
    const ChildRun turned = run_convert(args_for("", "turned.sys"));
    const ChildRun plain = run_convert(args_for("upright-", "plain.sys"));
    ASSERT_EQ(turned.exit_code, 0) << turned.err;
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_TRUE(same_bytes(read_file(dir.file("turned.sys")), read_file(dir.file("plain.sys"))));

    const std::size_t picture_line =
        turned.out.find("picture: " + dir.file("picture") + " (" + format.name + ", ");
    ASSERT_NE(picture_line, std::string::npos) << turned.out;
    const std::size_t next_line = turned.out.find('\n', picture_line) + 1;
    if (row.wording.empty()) {
        EXPECT_EQ(turned.out.find("orientation"), std::string::npos) << turned.out;
    } else {
        EXPECT_EQ(turned.out.substr(next_line, line("orientation: " + row.wording).size()),
                  line("orientation: " + row.wording))
            << turned.out;
    }
    if (!format.jpeg && !row.wording.empty()) {
        EXPECT_NE(turned.out.find(line("layer orientation: " + row.wording)), std::string::npos)
            << turned.out;
    }
}

const auto each_orientation = testing::Values(
    OrientationCase{{"AsStored"}, 1, ""},
    OrientationCase{{"Mirrored"}, 2, "mirrored left to right"},
    OrientationCase{{"Turned180"}, 3, "turned 180\u00b0"},
    OrientationCase{{"Flipped"}, 4, "flipped top to bottom"},
    OrientationCase{{"Transposed"}, 5, "turned 90\u00b0 clockwise and mirrored left to right"},
    OrientationCase{{"TurnedRight"}, 6, "turned 90\u00b0 clockwise"},
    OrientationCase{{"Transversed"}, 7, "turned 90\u00b0 anticlockwise and mirrored left to right"},
    OrientationCase{{"TurnedLeft"}, 8, "turned 90\u00b0 anticlockwise"});

INSTANTIATE_TEST_SUITE_P(
    EachOrientation, ConvertOrientation,
    testing::Combine(each_orientation, testing::Values(Format{"JPEG", true}, Format{"PNG", false})),
    [](const auto &row) { return std::get<0>(row.param).name + std::get<1>(row.param).name; });

using ConvertTallOrientation = testing::TestWithParam<OrientationCase>;

// A picture of 20 x 3000 pixels in 8 bands of 375 rows, shown stretched:
// each row of the screen gathers 7.5 rows (or, stored turned a quarter,
// 7.5 columns), in the order they come. The sums differ only in their
// last bits, which may move a colour between palette entries, so the
// pictures are compared undithered, by the colour each pixel shows.
TEST_P(ConvertTallOrientation, GathersRowsAsItAddsColumns)
{
    const int orientation = GetParam().orientation;
    Pixels upright{20, 3000, {}};
    for (int y = 0; y < upright.height; ++y)
        for (int x = 0; x < upright.width; ++x)
            upright.values.push_back({static_cast<std::uint8_t>(x * 12),
                                      static_cast<std::uint8_t>(y / 375 * 30),
                                      static_cast<std::uint8_t>(y < 1500 ? 200 : 20), 255});
    TempDir dir;
    write_file(dir.file("turned.png"), png_with_exif(plain_png(stored_for(upright, orientation)),
                                                     exif_data(orientation, false)));
    write_file(dir.file("upright.png"), plain_png(upright));
    const ChildRun turned = run_convert({"-n", "-b", "none", "-m", "stretch", "-o",
                                         dir.file("turned.sys"), dir.file("turned.png")});
    const ChildRun plain = run_convert({"-n", "-b", "none", "-m", "stretch", "-o",
                                        dir.file("plain.sys"), dir.file("upright.png")});
    ASSERT_EQ(turned.exit_code, 0) << turned.err;
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    const StartupBitmap made = read_startup_bitmap(read_file(dir.file("turned.sys")));
    const StartupBitmap expected = read_startup_bitmap(read_file(dir.file("plain.sys")));
    ASSERT_EQ(made.pixels.size(), expected.pixels.size());
    for (std::size_t at = 0; at < made.pixels.size(); ++at)
        ASSERT_TRUE(made.palette.at(made.pixels[at]) == expected.palette.at(expected.pixels[at]))
            << "pixel " << at % 320 << "," << at / 320;
}

INSTANTIATE_TEST_SUITE_P(EachOrientation, ConvertTallOrientation, each_orientation, row_name);

} // namespace
