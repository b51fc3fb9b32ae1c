// huespin-preview as a user meets it: the animation it writes, played back
// frame by frame; its report; the problems and warnings it finds; and how
// it refuses what it cannot do. The picture is never changed.
#include "picture/bitmap_layout.h"
#include "support/command_lines.h"
#include "support/gif_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#ifndef _WIN32
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

// The usage line, printed on standard output for -h and expected alongside every usage error.
const std::string usage_line =
    line("usage: huespin-preview [-h] [-o gif] [-d delay] picture [colour]");

// A palette whose animated entries from 236 on hold only two colours, in
// turn, so that every other frame shows what the first did.
Palette two_colours_in_turn()
{
    Palette palette = test_palette();
    for (std::size_t entry = 236; entry < palette_entries; ++entry)
        palette[entry] = entry % 2 == 0 ? Rgb{250, 0, 0} : Rgb{0, 0, 250};
    return palette;
}

// colours_important is written into the picture, and start is the start colour the rule is then
// run from to get the expected palettes. A later_code_size of 0 skips the code size check. The
// delay is a string so that it reaches the command line unchanged.
struct AnimationCase : NamedRow {
    std::uint32_t colours_important; // in the picture
    std::vector<std::string> colour; // on the command line, if any
    std::uint8_t start;
    std::string delay = "7";
    int later_code_size = 0; // the LZW code size of frames after the first, if any
    Palette palette = test_palette();
};

using Animation = testing::TestWithParam<AnimationCase>;

TEST_P(Animation, ShowsThePaletteRotatingFrameByFrame)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string gif = dir.file("preview.gif");
    // The same 255 is passed to block_entry below, so each block's expected entry follows from how
    // the picture was built.
    const std::string original =
        startup_picture(GetParam().colours_important, 255, GetParam().palette);
    write_file(picture, original);
    std::vector<std::string> args{"-d", GetParam().delay, "-o", gif, picture};
    args.insert(args.end(), GetParam().colour.begin(), GetParam().colour.end());

    const ChildRun run = run_preview(args);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    // The preview only reads the picture; the file must be byte-for-byte what was written.
    EXPECT_TRUE(same_bytes(read_file(picture), original));

    const std::vector<Point> points = block_centres();
    const std::string bytes = read_file(gif);
    const PlayedGif played = play_gif(bytes, points);
    ASSERT_EQ(played.error, "");
    EXPECT_EQ(played.width, 640);
    EXPECT_EQ(played.height, 480);
    EXPECT_TRUE(played.loops_forever);
    const std::vector<Palette> palettes = palettes_by_rule(GetParam().palette, GetParam().start);
    // There is one GIF frame per palette the rule gives. Start 236, for example, gives 20 frames,
    // one per entry from 236 to 255.
    ASSERT_EQ(played.shown.size(), palettes.size());
    // Every frame carries the -d value as its delay, up to 65535 in the LongestDelay row.
    EXPECT_EQ(played.delays, std::vector<int>(palettes.size(), std::stoi(GetParam().delay)));
    for (std::size_t frame = 0; frame < palettes.size(); ++frame) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto entry = block_entry(static_cast<int>(i) % 32, static_cast<int>(i) / 32, 255);
            ASSERT_EQ(played.shown[frame][i], palettes[frame][entry])
                << "frame " << frame << ", screen point " << points[i].x << "," << points[i].y;
        }
    }
    // A frame after the first needs only the animated colours and, where
    // some pixels keep theirs, one more index for "unchanged".
    const std::vector<int> code_sizes = image_code_sizes(bytes);
    ASSERT_EQ(code_sizes.size(), palettes.size());
    // 0 means unchecked. This also keeps code_sizes[1] from being read when a still picture has
    // only one frame.
    if (GetParam().later_code_size != 0) {
        EXPECT_EQ(code_sizes[1], GetParam().later_code_size);
    }
}

// Builds a row with a delay of "7" and the plain test palette; with_delay and with_palette then
// alter a copy.
AnimationCase animation(const std::string &name, std::uint32_t colours_important,
                        std::vector<std::string> colour, std::uint8_t start, int later_code_size)
{
    return {{name}, colours_important, std::move(colour), start, "7", later_code_size};
}

AnimationCase with_delay(AnimationCase row, const std::string &delay)
{
    row.delay = delay;
    return row;
}

AnimationCase with_palette(AnimationCase row, const Palette &palette)
{
    row.palette = palette;
    return row;
}

// With start 236, a later frame needs 20 animated colours plus "unchanged", 21 indices, which
// takes 5 bits because 16 < 21 <= 32. Start 0 and start 255 give one frame, so their code size is
// not checked.
INSTANTIATE_TEST_SUITE_P(Table, Animation,
                         testing::Values(animation("StartFromThePicture", 236, {}, 236, 5),
                                         animation("StillPicture", 236, {"0"}, 0, 0),
                                         animation("StillFromThePicture", 0, {}, 0, 0),
                                         animation("LastEntryAlone", 0, {"255"}, 255, 0),
                                         // Four animated colours need 2 bits; "unchanged" is a
                                         // fifth index, which needs a third.
                                         animation("FourColoursAndUnchanged", 0, {"252"}, 252, 3),
                                         with_delay(animation("LongestDelay", 236, {}, 236, 5),
                                                    "65535"),
                                         // Each frame differs from the one before it, though it
                                         // shows what the one before that did.
                                         with_palette(animation("RepeatedColours", 236, {}, 236, 0),
                                                      two_colours_in_turn())),
                         row_name);

TEST(Report, SaysWhatThePictureIsAndWhatWasWritten)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string original = startup_picture(236, 239);
    write_file(picture, original);
    RunOptions in_dir;
    in_dir.working_dir = dir.path;

    // Without -o, the GIF is named after the picture, in the current folder.
    const ChildRun run = run_preview({"LOGO.SYS"}, in_dir);
    // The size in the report's last line is taken from the GIF actually written, so the test does
    // not fix the GIF's byte count.
    const std::string gif = read_file(dir.file("LOGO.gif"));
    // Entries 236 to 239 stand in 20 of the 1280 blocks of 100 pixels.
    EXPECT_EQ(run.out, line("picture: LOGO.SYS (129078 bytes)") + line("size: 320 x 400 pixels") +
                           line("depth: 8 bits per pixel") + line("compression: none") +
                           line("palette: 256 colours") +
                           line("start colour: 236, from the picture's byte 50: colours 236 to "
                                "255 cycle") +
                           line("animated pixels: 2000 of 128000") +
                           line("gif: LOGO.gif, 20 frames of 640 x 480, " +
                                std::to_string(gif.size()) + " bytes"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
    // Writing a GIF beside the picture leaves the picture's bytes unchanged.
    EXPECT_TRUE(same_bytes(read_file(picture), original));
}

TEST(Report, OfAStillPictureSaysSo)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    write_file(picture, startup_picture(0));
    const ChildRun run = run_preview({"-o", dir.file("still.gif"), picture});
    EXPECT_EQ(run.exit_code, 0);
    // find rather than a whole comparison: only the lines from the start colour to the GIF are
    // pinned. Note "1 frame", singular.
    EXPECT_NE(
        run.out.find(line("start colour: 0, from the picture's byte 50: no colour cycles, "
                          "and Windows 95 shows the picture still") +
                     line("animated pixels: 0 of 128000") +
                     line("gif: " + dir.file("still.gif") + ", 1 frame of 640 x 480, " +
                          std::to_string(read_file(dir.file("still.gif")).size()) + " bytes")),
        std::string::npos)
        << run.out;
}

// The picture in another folder: its GIF still lands in the current one.
TEST(Report, DefaultGifIsNamedAfterThePictureInTheCurrentFolder)
{
    TempDir dir;
    std::filesystem::create_directory(std::filesystem::u8path(dir.file("pictures")));
    write_file(dir.file("pictures/LOGO.SYS"), startup_picture(236));
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    const ChildRun run = run_preview({"pictures/LOGO.SYS"}, in_dir);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // play_gif with no points only checks that the GIF decodes without error.
    EXPECT_EQ(play_gif(read_file(dir.file("LOGO.gif")), {}).error, "");
    EXPECT_FALSE(path_exists(dir.file("pictures/LOGO.gif")));
}

// A good picture to break, one way per row.
std::string good_picture()
{
    // Built once, as a function-local static, and returned by value, so rows that alter it work on
    // their own copy.
    static const std::string picture = startup_picture(236);
    return picture;
}

std::string with_field(std::string bytes, BitmapField field, std::uint32_t value)
{
    write_field(bytes, field, value);
    return bytes;
}

std::string with_field(BitmapField field, std::uint32_t value)
{
    // The same change applied to a fresh copy of the good picture.
    return with_field(good_picture(), field, value);
}

// A true OS/2 bitmap of the startup picture's shape: the 12-byte core
// header, and palette entries of three bytes.
std::string core_header_picture()
{
    // The palette follows the file header and the 12-byte core header. Its entries are three bytes
    // each, 768 bytes in all, and the pixels start after them.
    constexpr std::size_t palette_start = file_header_size + core_header_size;
    constexpr std::size_t pixels_start = palette_start + 3 * palette_entries;
    // Every palette and pixel byte is filled with one value. Only the header fields written below
    // carry meaning.
    std::string bytes(pixels_start + startup_pixel_count, '\x11');
    bytes[0] = 'B';
    bytes[1] = 'M';
    write_field(bytes, bf_size, static_cast<std::uint32_t>(bytes.size()));
    write_field(bytes, bf_off_bits, static_cast<std::uint32_t>(pixels_start));
    write_field(bytes, bi_size, core_header_size);
    write_field(bytes, bc_width, startup_width);
    write_field(bytes, bc_height, startup_height);
    // The plane count sits at offset 22: 14 file-header bytes, then the core header's 4-byte size
    // and its 2-byte width and height. It is written raw as {offset, width}.
    write_field(bytes, {22, 2}, 1); // planes
    write_field(bytes, bc_bit_count, 8);
    return bytes;
}

// Shared by two rows that both end before the palette is complete.
const std::string truncated_palette_line =
    "the file ends within the palette: it is truncated, and Windows 95 will not show it";

// A picture, made when its test runs rather than when the tables are.
using PictureMaker = std::function<std::string()>;

struct BrokenCase : NamedRow {
    PictureMaker picture;
    // problems must equal, in order, every line that starts with "problem: ".
    std::vector<std::string> problems; // every problem line, in order
};

using BrokenPicture = testing::TestWithParam<BrokenCase>;

// Returns the rest of each line that begins with start. A trailing \r is dropped first, so Windows
// line endings give the same strings.
std::vector<std::string> lines_starting(const std::string &text, const std::string &start)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string one; std::getline(lines, one);) {
        if (!one.empty() && one.back() == '\r')
            one.pop_back();
        if (one.rfind(start, 0) == 0)
            found.push_back(one.substr(start.size()));
    }
    return found;
}

TEST_P(BrokenPicture, IsReportedAndNoGifIsWritten)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string gif = dir.file("LOGO.gif");
    const std::string original = GetParam().picture();
    write_file(picture, original);

    // Shown without a colour, so the picture's own byte 50 is used.
    const ChildRun run = run_preview({"-o", gif, picture});
    // A broken picture exits with 1 and writes nothing to standard error; the report alone
    // explains it.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(line("gif: not written")), std::string::npos) << run.out;
    EXPECT_EQ(lines_starting(run.out, "problem: "), GetParam().problems);
    EXPECT_FALSE(path_exists(gif));
    // The folder holds only the picture afterwards, so no partial or temporary GIF is left
    // anywhere beside it.
    EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"LOGO.SYS"});
    EXPECT_TRUE(read_file(picture) == original);
}

// Several rows give two problems. HeadersAlone stops at byte 54, before both palette and pixels. A
// 124-byte V5 header puts the palette at 14 + 124 = 138, so its end, 1162, lies past the stated
// pixel start of 1078 = 54 + 1024. PixelsInThePalette uses 1077, one byte below that start. The
// -400 of TopDown is stored as its 32-bit pattern and read back signed. OneByteShort is 129077
// bytes, one short of the full 129078.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenPicture,
    testing::Values(
        BrokenCase{{"Empty"},
                   [] { return std::string(); },
                   {"not a bitmap: the file does not begin with BM, so Windows 95 will not show "
                    "it"}},
        BrokenCase{{"NoSignature"},
                   [] { return "XM" + good_picture().substr(2); },
                   {"not a bitmap: the file does not begin with BM, so Windows 95 will not show "
                    "it"}},
        BrokenCase{{"EndsInTheHeaders"},
                   [] { return good_picture().substr(0, 30); },
                   {"the file ends within the bitmap's headers, at byte 30 of 54, so Windows 95 "
                    "will not show it"}},
        BrokenCase{{"EndsBeforeTheHeaderSize"},
                   [] { return good_picture().substr(0, 17); },
                   {"the file ends within the bitmap's headers, at byte 17 of 54, so Windows 95 "
                    "will not show it"}},
        // The headers and nothing after them.
        BrokenCase{{"HeadersAlone"},
                   [] { return good_picture().substr(0, 54); },
                   {truncated_palette_line,
                    "the pixel data ends before the picture does (it is said to start at byte "
                    "1078 of 54): the file is truncated, and Windows 95 will not show it"}},
        BrokenCase{{"CoreHeader"},
                   [] { return core_header_picture(); },
                   {"the information header is 12 bytes, not the 40-byte BITMAPINFOHEADER, so "
                    "Windows 95 will not read it"}},
        BrokenCase{{"V5Header"},
                   [] { return with_field(bi_size, 124); },
                   {"the information header is 124 bytes, not the 40-byte BITMAPINFOHEADER, so "
                    "Windows 95 will not read it",
                    "the pixels are said to start at byte 1078, within the headers and palette, "
                    "so Windows 95 will not show the picture as drawn"}},
        BrokenCase{{"TooWide"},
                   [] { return with_field(bi_width, 640); },
                   {"the picture is 640 x 400 pixels, not 320 x 400 stored bottom row first, so "
                    "Windows 95 will not show it"}},
        BrokenCase{{"TopDown"},
                   [] { return with_field(bi_height, static_cast<std::uint32_t>(-400)); },
                   {"the picture is 320 x -400 pixels, rows stored top first, not 320 x 400 "
                    "stored bottom row first, so Windows 95 will not show it"}},
        BrokenCase{{"HugeSize"},
                   [] { return with_field(bi_width, 0x7fffffff); },
                   {"the picture is 2147483647 x 400 pixels, not 320 x 400 stored bottom row "
                    "first, so Windows 95 will not show it"}},
        BrokenCase{{"FourBits"},
                   [] { return with_field(bi_bit_count, 4); },
                   {"the picture has 4 bits per pixel, not 8, so Windows 95 will not show it"}},
        BrokenCase{{"TwentyFourBits"},
                   [] { return with_field(bi_bit_count, 24); },
                   {"the picture has 24 bits per pixel, not 8, so Windows 95 will not show it"}},
        BrokenCase{{"Rle8"},
                   [] { return with_field(bi_compression, 1); },
                   {"the picture is compressed (RLE8), and Windows 95 shows only uncompressed "
                    "startup pictures"}},
        BrokenCase{{"SixteenColours"},
                   [] { return with_field(bi_clr_used, 16); },
                   {"the palette has 16 colours, not 256, so Windows 95 will not show the "
                    "picture as drawn"}},
        BrokenCase{{"OneColour"},
                   [] { return with_field(bi_clr_used, 1); },
                   {"the palette has 1 colour, not 256, so Windows 95 will not show the picture "
                    "as drawn"}},
        BrokenCase{{"PaletteOver256"},
                   [] { return with_field(bi_clr_used, 100000); },
                   {"the header claims 100000 palette colours, more than the 256 an 8-bit "
                    "picture can have, so Windows 95 will not read it"}},
        BrokenCase{{"EndsInThePalette"},
                   [] { return good_picture().substr(0, 500); },
                   {truncated_palette_line,
                    "the pixel data ends before the picture does (it is said to start at byte "
                    "1078 of 500): the file is truncated, and Windows 95 will not show it"}},
        BrokenCase{{"PixelsInTheHeaders"},
                   [] { return with_field(bf_off_bits, 20); },
                   {"the pixels are said to start at byte 20, within the headers and palette, so "
                    "Windows 95 will not show the picture as drawn"}},
        // One byte before where the pixels may start.
        BrokenCase{{"PixelsInThePalette"},
                   [] { return with_field(bf_off_bits, 1077); },
                   {"the pixels are said to start at byte 1077, within the headers and palette, "
                    "so Windows 95 will not show the picture as drawn"}},
        BrokenCase{{"PixelsPastTheEnd"},
                   [] { return with_field(bf_off_bits, 0xfffffff0); },
                   {"the pixel data ends before the picture does (it is said to start at byte "
                    "4294967280 of 129078): the file is truncated, and Windows 95 will not show "
                    "it"}},
        BrokenCase{{"Truncated"},
                   [] { return good_picture().substr(0, 100000); },
                   {"the pixel data ends before the picture does (it is said to start at byte "
                    "1078 of 100000): the file is truncated, and Windows 95 will not show it"}},
        BrokenCase{{"OneByteShort"},
                   [] { return good_picture().substr(0, startup_file_size - 1); },
                   {"the pixel data ends before the picture does (it is said to start at byte "
                    "1078 of 129077): the file is truncated, and Windows 95 will not show it"}}),
    row_name);

TEST(BrokenPicture, OverSixteenMiBIsSaidSoAndNotReadWhole)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    std::string bytes = good_picture();
    // 16 << 20 is 16777216; one byte more, filled with 'x', crosses the limit.
    bytes.resize((std::size_t{16} << 20) + 1, 'x');
    write_file(picture, bytes);
    const ChildRun run = run_preview({"-o", dir.file("LOGO.gif"), picture});
    EXPECT_EQ(run.exit_code, 1);
    // rfind at position 0 checks that the report begins with this line. The line gives the size
    // only as "more than" the limit, without the file's real length.
    EXPECT_EQ(run.out.rfind(line("picture: " + picture + " (more than 16777216 bytes)"), 0), 0U)
        << run.out;
    EXPECT_EQ(lines_starting(run.out, "problem: "),
              std::vector<std::string>{"the file is larger than 16 MiB, far larger than a startup "
                                       "picture, so Windows 95 will not load it"});
}

// Pictures that paint programs write differently, which Windows 95 shows
// all the same: each gives the GIF of the plain picture.
struct AcceptedCase : NamedRow {
    PictureMaker picture;
};

using AcceptedPicture = testing::TestWithParam<AcceptedCase>;

// The plain picture is converted first, then the variant. The two GIFs must be byte-identical, and
// the variant must raise no warning.
TEST_P(AcceptedPicture, GivesTheGifOfThePlainPicture)
{
    TempDir dir;
    write_file(dir.file("plain.sys"), good_picture());
    write_file(dir.file("other.sys"), GetParam().picture());
    ASSERT_EQ(run_preview({"-o", dir.file("plain.gif"), dir.file("plain.sys")}).exit_code, 0);
    const ChildRun run = run_preview({"-o", dir.file("other.gif"), dir.file("other.sys")});
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_TRUE(read_file(dir.file("other.gif")) == read_file(dir.file("plain.gif")));
    EXPECT_TRUE(lines_starting(run.out, "warning: ").empty()) << run.out;
}

// The pixels moved on by gap bytes, the gap left as it is.
std::string with_gap_before_pixels(std::size_t gap)
{
    std::string bytes = good_picture();
    // The pixels move on by gap bytes, and bf_off_bits is raised to match, so the reader must
    // follow the offset rather than assume 1078.
    bytes.insert(startup_pixels_start, std::string(gap, '\x5a'));
    return with_field(bytes, bf_off_bits, static_cast<std::uint32_t>(startup_pixels_start + gap));
}

std::string padded_to(std::size_t size)
{
    std::string bytes = good_picture();
    // Pads with zero bytes after the pixels; the GIF must not change.
    bytes.resize(size, '\0');
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedPicture,
    testing::Values(
        AcceptedCase{{"ColoursUsedZero"}, [] { return with_field(bi_clr_used, 0); }},
        AcceptedCase{{"GapBeforeThePixels"}, [] { return with_gap_before_pixels(100); }},
        AcceptedCase{{"ExactlySixteenMiB"}, [] { return padded_to(std::size_t{16} << 20); }}),
    row_name);

// A palette whose entries from 236 on all hold one colour.
std::string one_animated_colour()
{
    Palette palette = test_palette();
    for (std::size_t entry = 236; entry < palette_entries; ++entry)
        palette[entry] = {9, 9, 9};
    // With every animated entry the same colour, rotating them changes nothing on screen.
    return startup_picture(236, 255, palette);
}

struct WarningCase : NamedRow {
    PictureMaker picture;
    std::vector<std::string> colour;
    // warnings must equal, in order, every line that starts with "warning: ".
    std::vector<std::string> warnings; // every warning line, in order
};

using Warning = testing::TestWithParam<WarningCase>;

TEST_P(Warning, IsReportedAndTheGifWritten)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string gif = dir.file("LOGO.gif");
    const std::string original = GetParam().picture();
    write_file(picture, original);
    std::vector<std::string> args{"-o", gif, picture};
    args.insert(args.end(), GetParam().colour.begin(), GetParam().colour.end());

    const ChildRun run = run_preview(args);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(lines_starting(run.out, "warning: "), GetParam().warnings) << run.out;
    EXPECT_EQ(play_gif(read_file(gif), {}).error, "");
    EXPECT_TRUE(read_file(picture) == original);
}

// Shared by the rows that get start colour 0 from the picture and from the command line.
const std::string still_warning = "start colour 0: Windows 95 shows the picture still; huespin "
                                  "sets a start colour to animate it";

// "000" on the command line is read as 0. 0x1ec is 492, 256 + 236, so its low byte is 236 and the
// animation runs while the upper bytes draw the warning. 0x0100f0 is 65776, whose low byte 0xf0 =
// 240 lies above the picture's highest entry, 239, so nothing moves.
INSTANTIATE_TEST_SUITE_P(
    Table, Warning,
    testing::Values(
        WarningCase{{"NothingMoves"},
                    [] { return startup_picture(240, 239); },
                    {},
                    {"no pixel uses colours 240 to 255, so nothing will move"}},
        // The picture's own byte 50 would move; the colour given would not.
        WarningCase{{"NothingMovesFromTheColourGiven"},
                    [] { return startup_picture(236, 239); },
                    {"240"},
                    {"no pixel uses colours 240 to 255, so nothing will move"}},
        WarningCase{
            {"StillFromThePicture"}, [] { return startup_picture(0); }, {}, {still_warning}},
        WarningCase{{"StillFromTheCommandLine"},
                    [] { return startup_picture(236); },
                    {"000"},
                    {still_warning}},
        WarningCase{{"LastEntryAlone"},
                    [] { return startup_picture(236); },
                    {"255"},
                    {"only colour 255 cycles, into itself, so nothing will move"}},
        WarningCase{{"AllOneColour"},
                    [] { return one_animated_colour(); },
                    {},
                    {"colours 236 to 255 are all one colour, so nothing will move"}},
        WarningCase{{"UpperBytesSet"},
                    [] { return startup_picture(0x1ec); },
                    {},
                    {"biClrImportant is 492: its upper three bytes are not zero; huespin leaves "
                     "them as they are and writes the lowest, byte 50, alone"}},
        WarningCase{{"NothingMovesAndUpperBytesSet"},
                    [] { return startup_picture(0x0100f0, 239); },
                    {},
                    {"no pixel uses colours 240 to 255, so nothing will move",
                     "biClrImportant is 65776: its upper three bytes are not zero; huespin "
                     "leaves them as they are and writes the lowest, byte 50, alone"}}),
    row_name);

using CommandLine = testing::TestWithParam<CommandLineCase>;

TEST_P(CommandLine, IsAnsweredAndNothingIsWritten)
{
    // Each row runs with a good picture named LOGO.SYS, so a refusal comes from the arguments, not
    // from the picture.
    expect_answer(preview_binary(), GetParam(), "LOGO.SYS", good_picture());
}

CommandLineCase usage_error(const std::string &name, std::vector<std::string> args,
                            const std::string &message)
{
    // Fills in the program name and the usage line, which every usage error prints.
    return usage_error_case("huespin-preview", name, std::move(args), message, usage_line);
}

// Help exits with 0 and prints the usage on standard output. Colour errors exit with 2, and their
// message is on standard error. The empty colour's message begins with a space, because the
// argument it repeats is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    testing::Values(
        CommandLineCase{{"Help"}, {"-h"}, 0, usage_line, ""},
        usage_error("NoPicture", {}, "no picture named"),
        usage_error("TooMany", {"PICTURE", "1", "2"}, "too many arguments"),
        usage_error("UnknownOption", {"-x", "PICTURE"}, "unknown option -x"),
        // Options come first, as POSIX has them.
        usage_error("OptionAfterPicture", {"PICTURE", "-o", "x.gif"}, "too many arguments"),
        usage_error("OptionLast", {"-o"}, "option -o needs an argument"),
        usage_error("EmptyOutputName", {"-o", "", "PICTURE"},
                    "-o takes a file name, or - for standard output"),
        usage_error("DelayNotANumber", {"-d", "1.5", "PICTURE"},
                    "-d takes hundredths of a second, 0 to 65535, not 1.5"),
        usage_error("DelayTooLong", {"-d", "65536", "PICTURE"},
                    "-d takes hundredths of a second, 0 to 65535, not 65536"),
        // A bad colour gets huespin's own message, word for word.
        CommandLineCase{
            {"ColourNotANumber"}, {"PICTURE", "12a"}, 2, "", line("12a Was not correct.")},
        CommandLineCase{{"ColourEmpty"}, {"PICTURE", ""}, 2, "", line(" Was not correct.")},
        CommandLineCase{
            {"ColourTooLarge"}, {"PICTURE", "256"}, 2, "", line("Number must be less than 256!")}),
    row_name);

#ifndef _WIN32
TEST(Report, ThatCannotBeWrittenFailsTheRun)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string gif = dir.file("LOGO.gif");
    write_file(picture, good_picture());
    RunOptions closed;
    // The child closes its standard output before it starts, so the first write of the report
    // fails with a bad descriptor. /dev/full fails every write with no space left.
    closed.before_start = [] { close(STDOUT_FILENO); };
    RunOptions full;
    full.output = Redirect{"/dev/full", false};
    for (const auto &[options, error] : {std::pair{closed, std::string("Bad file descriptor")},
                                         std::pair{full, std::string("No space left on device")}}) {
        SCOPED_TRACE(error);
        const ChildRun run = run_preview({"-o", gif, picture}, options);
        // Exit code 2, though the picture and the GIF are fine.
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err,
                  line("huespin-preview: cannot write the report to standard output: " + error));
        // The GIF is written whole all the same, and none of the report is in it.
        EXPECT_EQ(play_gif(read_file(gif), {}).error, "");
        // The GIF either equals the built sample or at least holds none of the report's text.
        EXPECT_TRUE(read_file(gif) == read_file(built_file("sample-preview.gif")) ||
                    read_file(gif).find("picture:") == std::string::npos);
    }
}

TEST(Memory, RunningOutIsReported)
{
#ifdef HUESPIN_SANITIZED
    GTEST_SKIP() << "AddressSanitizer maps more address space than the limit leaves; the "
                    "unsanitized build runs this test";
#else
    // lacking skips the test when prlimit cannot be found.
    if (lacking(find_program("prlimit").empty(), "prlimit"))
        return;
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    write_file(picture, padded_to(std::size_t{16} << 20));
    // The address space is limited to 8 << 20, 8 MiB, so a 16 MiB picture cannot be held in
    // memory. Signal 0 and exit code 2 show that running out is reported rather than the process
    // dying.
    const ChildRun run = run_program({find_program("prlimit"), "--as=" + std::to_string(8 << 20),
                                      preview_binary(), "-o", dir.file("LOGO.gif"), picture});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, line("huespin-preview: out of memory"));
    EXPECT_FALSE(path_exists(dir.file("LOGO.gif")));
#endif
}
#endif

TEST(Picture, ThatCannotBeReadIsReported)
{
    TempDir dir;
    const std::string missing = dir.file("missing.sys");
    // A missing file and a folder must both fail the same way: exit code 2, nothing on standard
    // output, and a message beginning "cannot read" with the path, followed by the system's
    // reason.
    for (const std::string &picture : {missing, dir.path}) {
        SCOPED_TRACE(picture);
        const ChildRun run = run_preview({"-o", dir.file("out.gif"), picture});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("huespin-preview: cannot read " + picture + ": ", 0), 0U)
            << run.err;
    }
    // Failing to read creates neither the picture nor the GIF.
    EXPECT_FALSE(path_exists(missing));
    EXPECT_FALSE(path_exists(dir.file("out.gif")));
}

} // namespace
