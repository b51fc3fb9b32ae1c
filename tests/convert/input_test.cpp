// What huespin-convert reads of its input, as a user meets it: files and
// streams over the size read, or whose first bytes begin no picture, are
// refused at once with the message that says so, within little memory;
// pictures past the size converted are refused by their headers; and an
// all-zero alpha is told in the report.
#include "picture/bitmap_layout.h"
#include "picture/startup_bitmap.h"
#include "support/picture_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace
{

ChildRun run_convert(const std::vector<std::string> &args, const RunOptions &options = {})
{
    std::vector<std::string> argv{built_file(HUESPIN_CONVERT_BINARY_NAME)};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, options);
}

std::string grey_png(std::uint32_t width, std::uint32_t height)
{
    PngOptions options;
    options.colour = PngColour::grey;
    return png_claiming(png_file(8, 8, std::vector<std::uint16_t>(64, 100), options), width,
                        height);
}

struct SizeCase : NamedRow {
    std::uint32_t width;
    std::uint32_t height;
    std::string message;      // after the picture's name
    bool then_reason = false; // the message goes on with the library's reason
};

using ConvertPictureSize = testing::TestWithParam<SizeCase>;

// The limits as the user reads them: a side of 65535 is converted (this
// file is only too short), a side of 65536 is not, nor 100 megapixels and
// one row.
TEST_P(ConvertPictureSize, IsToldByItsLimit)
{
    TempDir dir;
    const std::string picture = dir.file("p.png");
    write_file(picture, grey_png(GetParam().width, GetParam().height));
    const ChildRun run = run_convert({"-n", "-o", dir.file("LOGO.SYS"), picture});
    EXPECT_EQ(run.exit_code, 1);
    const std::string told = "huespin-convert: " + picture + GetParam().message;
    if (GetParam().then_reason) {
        EXPECT_EQ(run.err.substr(0, told.size()), told);
    } else {
        EXPECT_EQ(run.err, line(told));
    }
    EXPECT_FALSE(path_exists(dir.file("LOGO.SYS")));
}

INSTANTIATE_TEST_SUITE_P(
    AtAndPastTheEdge, ConvertPictureSize,
    testing::Values(
        SizeCase{{"side_of_65535"}, 65535, 1, " cannot be read as a PNG picture: ", true},
        SizeCase{{"side_of_65536"},
                 65536,
                 1,
                 " is 65536 x 1 pixels, more than the 65535 pixels a side converted"},
        SizeCase{{"hundred_million_columns"},
                 100'000'000,
                 1,
                 " is 100000000 x 1 pixels, more than the 65535 pixels a side converted"},
        SizeCase{{"hundred_million_rows"},
                 1,
                 100'000'000,
                 " is 1 x 100000000 pixels, more than the 65535 pixels a side converted"},
        SizeCase{{"hundred_megapixels_and_a_row"},
                 10000,
                 10001,
                 " is 10000 x 10001 pixels, more than the 100 megapixels converted"}),
    row_name);

#ifndef _WIN32

// A file or stream over 1 GiB, or one whose first bytes begin no picture,
// ends at once with status 1: within an address space far smaller than
// what reading it would take.
struct InputCase : NamedRow {
    // Makes the input in dir; returns the command line's picture operand.
    std::function<std::string(const TempDir &dir)> make;
    std::string message; // after the picture's name
    bool through_pipe = false;
};

constexpr std::uint64_t one_gib = std::uint64_t{1} << 30;

std::string sparse_png(const TempDir &dir, std::uint64_t size)
{
    std::string path = dir.file("huge.png");
    write_file(path, grey_png(8, 8));
    EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
    return path;
}

using ConvertInput = testing::TestWithParam<InputCase>;

TEST_P(ConvertInput, IsRefusedAtOnce)
{
    TempDir dir;
    const std::string picture = GetParam().make(dir);
    RunOptions options;
#ifndef HUESPIN_SANITIZED
    // AddressSanitizer maps more address space than this leaves.
    options.before_start = [] {
        constexpr rlim_t most = rlim_t{256} << 20;
        const rlimit limit{most, most};
        (void)setrlimit(RLIMIT_AS, &limit);
    };
#endif
    const std::string logo = dir.file("LOGO.SYS");
    const ChildRun run =
        GetParam().through_pipe
            ? run_program({"sh", "-c", R"(head -c 2147483648 /dev/zero | "$0" -n -o "$1" "$2")",
                           built_file(HUESPIN_CONVERT_BINARY_NAME), logo, picture},
                          options)
            : run_convert({"-n", "-o", logo, picture}, options);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, line("huespin-convert: " + picture + GetParam().message));
    EXPECT_FALSE(path_exists(logo));
}

const std::string not_a_picture = " is not a PNG, JPEG, GIF or BMP picture";
const std::string over_1_gib = " is larger than 1 GiB, more than is read of a picture";

INSTANTIATE_TEST_SUITE_P(
    FilesAndStreams, ConvertInput,
    testing::Values(
        InputCase{{"file_of_1_gib_and_a_byte"},
                  [](const TempDir &dir) { return sparse_png(dir, one_gib + 1); },
                  over_1_gib},
        InputCase{{"file_of_4_gib"},
                  [](const TempDir &dir) { return sparse_png(dir, 4 * one_gib); },
                  over_1_gib},
        InputCase{{"endless_zeros"}, [](const TempDir &) { return "/dev/zero"; }, not_a_picture},
        InputCase{{"pipe_of_2_gib_of_zeros"},
                  [](const TempDir &) { return "/dev/stdin"; },
                  not_a_picture,
                  true}),
    row_name);

#endif

// Many programs write 32-bit bitmaps with an alpha mask and every alpha 0,
// which viewers show opaque: so is it converted, and the report says so.
TEST(ConvertAlpha, AllZeroIsTakenAsOpaqueAndTold)
{
    BmpOptions options;
    options.header_size = 124;
    options.bits = 32;
    options.masks = std::array<std::uint32_t, 4>{0xff0000, 0x00ff00, 0x0000ff, 0xff000000};
    TempDir dir;
    const std::string picture = dir.file("white.bmp");
    write_file(picture, bmp_file(40, 50, std::vector<std::uint32_t>(2000, 0xffffff), options));
    const std::string logo = dir.file("LOGO.SYS");
    const ChildRun run = run_convert({"-n", "-b", "none", "-o", logo, picture});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
              line("picture: " + picture +
                   " (BMP, 40 x 50 pixels, its alpha all 0 and so taken as opaque)"));
    const StartupBitmap bitmap = read_startup_bitmap(read_file(logo));
    ASSERT_TRUE(bitmap.problems.empty());
    const Rgb middle = bitmap.palette[bitmap.pixels[std::size_t{200} * startup_width + 160]];
    EXPECT_EQ(middle, (Rgb{255, 255, 255}));
}

// A GIF layer whose transparent index is one past its map, as some writers
// make it: the pixels of that index are transparent and never animate.
TEST(ConvertLayer, TransparentIndexPastItsMapLeavesItsPixelsStill)
{
    constexpr int width = 40;
    constexpr int height = 50;
    std::vector<std::uint8_t> indices(std::size_t{width} * height, 2);
    std::fill(indices.begin(), indices.begin() + std::ptrdiff_t{width} * height / 2, 1);
    GifOptions options;
    options.colours = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    options.transparent_index = 2;
    TempDir dir;
    write_file(dir.file("layer.gif"), gif_file(width, height, indices, options));
    PngOptions grey;
    grey.colour = PngColour::grey;
    write_file(dir.file("photo.png"), png_file(8, 10, std::vector<std::uint16_t>(80, 90), grey));
    const ChildRun run = run_convert({"-c", "240", "-a", dir.file("layer.gif"), "-o",
                                      dir.file("LOGO.SYS"), dir.file("photo.png")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The top half of the screen, not all of it.
    EXPECT_NE(run.out.find(", over 64000 pixels"), std::string::npos) << run.out;
}

} // namespace
