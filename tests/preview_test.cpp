// huespin-preview as a user meets it: the animation it writes, played back
// frame by frame; its report; the problems and warnings it finds; and how
// it refuses what it cannot do. The picture is never changed.
#include "gif_reader.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

// The usage line ends every usage error on standard error, and -h prints it alone on standard
// output.
const std::string usage_line =
    line("usage: huespin-preview [-h] [-o gif] [-d delay] picture [colour]");

// The start field is the first palette entry expected to cycle. It comes from colour when one is
// given, and otherwise from colours_important, which startup_picture puts in byte 50.
struct AnimationCase {
    std::string name;
    std::uint32_t colours_important; // in the picture
    std::vector<std::string> colour; // on the command line, if any
    std::uint8_t start;
};

// Google Test prints a failing parameter through PrintTo, so a failure names the row instead of
// dumping its bytes.
void PrintTo(const AnimationCase &row, std::ostream *out)
{
    *out << row.name;
}

class Animation : public testing::TestWithParam<AnimationCase>
{
};

TEST_P(Animation, ShowsThePaletteRotatingFrameByFrame)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string gif = dir.file("preview.gif");
    const std::string original = startup_picture(GetParam().colours_important);
    write_file(picture, original);
    // With -d 7 every frame must carry a 7-hundredths delay. The colour, if any, goes after the
    // picture, since options must come first.
    std::vector<std::string> args{"-d", "7", "-o", gif, picture};
    args.insert(args.end(), GetParam().colour.begin(), GetParam().colour.end());

    const ChildRun run = run_preview(args);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(read_file(picture), original);

    const std::vector<Point> points = block_centres();
    const PlayedGif played = play_gif(read_file(gif), points);
    ASSERT_EQ(played.error, "");
    EXPECT_EQ(played.width, 640);
    EXPECT_EQ(played.height, 480);
    EXPECT_TRUE(played.loops_forever);
    const std::vector<Palette> palettes = palettes_by_rule(test_palette(), GetParam().start);
    // palettes_by_rule gives one expected palette per frame, so the GIF must have exactly that
    // many frames, each shown as the rotated palette for its step.
    ASSERT_EQ(played.shown.size(), palettes.size());
    EXPECT_EQ(played.delays, std::vector<int>(palettes.size(), 7));
    for (std::size_t frame = 0; frame < palettes.size(); ++frame) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto entry = block_entry(static_cast<int>(i) % 32, static_cast<int>(i) / 32, 255);
            ASSERT_EQ(played.shown[frame][i], palettes[frame][entry])
                << "frame " << frame << ", screen point " << points[i].x << "," << points[i].y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Animation,
                         testing::Values(AnimationCase{"StartFromThePicture", 236, {}, 236},
                                         AnimationCase{"WholePalette", 236, {"0"}, 0},
                                         AnimationCase{"LastEntryAlone", 0, {"255"}, 255}),
                         [](const auto &row) { return row.param.name; });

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
    // LOGO.SYS without -o yields LOGO.gif: the extension is replaced, in the working folder.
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
    EXPECT_EQ(read_file(picture), original);
}

// A good picture to break, one way per row.
std::string good_picture()
{
    return startup_picture(236);
}

// Overwrites size bytes at offset, lowest byte first. For example, with_field(18, 640, 4) writes
// 0x80, 0x02, 0, 0 over the width.
std::string with_field(std::size_t offset, std::uint32_t value, std::size_t size)
{
    std::string bytes = good_picture();
    for (std::size_t i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xffU);
    return bytes;
}

struct BrokenCase {
    std::string name;
    std::string picture;
    std::string problem; // the line that names it
};

void PrintTo(const BrokenCase &row, std::ostream *out)
{
    *out << row.name;
}

class BrokenPicture : public testing::TestWithParam<BrokenCase>
{
};

// A broken picture gives exit code 1 and an empty standard error. Its problem appears as a line of
// the report, and no GIF file may be created.
TEST_P(BrokenPicture, IsReportedAndNoGifIsWritten)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string gif = dir.file("LOGO.gif");
    write_file(picture, GetParam().picture);

    const ChildRun run = run_preview({"-o", gif, picture});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(line("gif: not written")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(line("problem: " + GetParam().problem)), std::string::npos) << run.out;
    EXPECT_FALSE(path_exists(gif));
    EXPECT_EQ(read_file(picture), GetParam().picture);
}

// The offsets are the BITMAPINFOHEADER and file-header fields: 10 the pixel-data offset, 14 the
// header size, 18 width, 22 height, 28 bits per pixel, 30 compression and 46 colours used.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenPicture,
    testing::Values(
        BrokenCase{"Empty", "",
                   "not a bitmap: the file does not begin with BM, so Windows 95 will not show it"},
        BrokenCase{"NoSignature", "XM" + good_picture().substr(2),
                   "not a bitmap: the file does not begin with BM, so Windows 95 will not show it"},
        BrokenCase{"EndsInTheHeaders", good_picture().substr(0, 30),
                   "the file ends within the bitmap's headers, at byte 30 of 54, so Windows 95 "
                   "will not show it"},
        BrokenCase{"CoreHeader", with_field(14, 12, 4),
                   "the information header is 12 bytes, not the 40-byte BITMAPINFOHEADER, so "
                   "Windows 95 will not read it"},
        BrokenCase{"V5Header", with_field(14, 124, 4),
                   "the information header is 124 bytes, not the 40-byte BITMAPINFOHEADER, so "
                   "Windows 95 will not read it"},
        BrokenCase{"TooWide", with_field(18, 640, 4),
                   "the picture is 640 x 400 pixels, not 320 x 400 stored bottom row first, so "
                   "Windows 95 will not show it"},
        BrokenCase{"TopDown", with_field(22, static_cast<std::uint32_t>(-400), 4),
                   "the picture is 320 x -400 pixels, rows stored top first, not 320 x 400 "
                   "stored bottom row first, so Windows 95 will not show it"},
        BrokenCase{"HugeSize", with_field(18, 0x7fffffff, 4),
                   "the picture is 2147483647 x 400 pixels, not 320 x 400 stored bottom row "
                   "first, so Windows 95 will not show it"},
        BrokenCase{"FourBits", with_field(28, 4, 2),
                   "the picture has 4 bits per pixel, not 8, so Windows 95 will not show it"},
        BrokenCase{"Rle8", with_field(30, 1, 4),
                   "the picture is compressed (RLE8), and Windows 95 shows only uncompressed "
                   "startup pictures"},
        BrokenCase{"SixteenColours", with_field(46, 16, 4),
                   "the palette has 16 colours, not 256, so Windows 95 will not show the picture "
                   "as drawn"},
        BrokenCase{"PaletteOver256", with_field(46, 100000, 4),
                   "the header claims 100000 palette colours, more than the 256 an 8-bit picture "
                   "can have, so Windows 95 will not read it"},
        BrokenCase{"EndsInThePalette", good_picture().substr(0, 500),
                   "the file ends within the palette: it is truncated, and Windows 95 will not "
                   "show it"},
        BrokenCase{"PixelsInTheHeaders", with_field(10, 20, 4),
                   "the pixels are said to start at byte 20, within the headers and palette, so "
                   "Windows 95 will not show the picture as drawn"},
        BrokenCase{"PixelsPastTheEnd", with_field(10, 0xfffffff0, 4),
                   "the pixel data ends before the picture does (it is said to start at byte "
                   "4294967280 of 129078): the file is truncated, and Windows 95 will not show "
                   "it"},
        BrokenCase{"Truncated", good_picture().substr(0, 100000),
                   "the pixel data ends before the picture does (it is said to start at byte "
                   "1078 of 100000): the file is truncated, and Windows 95 will not show it"}),
    [](const auto &row) { return row.param.name; });

struct WarningCase {
    std::string name;
    std::string picture;
    std::vector<std::string> colour;
    std::string warning;
};

void PrintTo(const WarningCase &row, std::ostream *out)
{
    *out << row.name;
}

class Warning : public testing::TestWithParam<WarningCase>
{
};

// A warning, unlike a problem, still exits 0 and writes a GIF that plays without error, and the
// picture stays untouched.
TEST_P(Warning, IsReportedAndTheGifWritten)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string gif = dir.file("LOGO.gif");
    write_file(picture, GetParam().picture);
    std::vector<std::string> args{"-o", gif, picture};
    args.insert(args.end(), GetParam().colour.begin(), GetParam().colour.end());

    const ChildRun run = run_preview(args);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find(line("warning: " + GetParam().warning)), std::string::npos) << run.out;
    EXPECT_EQ(play_gif(read_file(gif), {}).error, "");
    EXPECT_EQ(read_file(picture), GetParam().picture);
}

// UpperBytesSet: 0x0100ec is 65536 + 236 = 65772, so byte 50 alone still says 236. WholePalette
// shows that "000" is read as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Warning,
    testing::Values(WarningCase{"NothingMoves",
                                startup_picture(240, 239),
                                {},
                                "no pixel uses colours 240 to 255, so nothing will move"},
                    WarningCase{"WholePalette",
                                startup_picture(236),
                                {"000"},
                                "start colour 0: the whole palette cycles, background included"},
                    WarningCase{"UpperBytesSet",
                                startup_picture(0x0100ec),
                                {},
                                "biClrImportant is 65772: its upper three bytes are not zero; "
                                "huespin leaves them as they are and writes the lowest, byte "
                                "50, alone"}),
    [](const auto &row) { return row.param.name; });

// The out and err fields are compared whole, so every byte of both streams is specified.
struct UsageCase {
    std::string name;
    std::vector<std::string> args; // PICTURE stands for a good picture's path
    int exit_code;
    std::string out;
    std::string err;
};

void PrintTo(const UsageCase &row, std::ostream *out)
{
    *out << row.name;
}

class CommandLine : public testing::TestWithParam<UsageCase>
{
};

TEST_P(CommandLine, IsAnsweredAndNothingIsWritten)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    write_file(picture, good_picture());
    std::vector<std::string> args = GetParam().args;
    // The path is only known once the temporary folder exists, so the PICTURE placeholder is
    // swapped in here.
    for (auto &arg : args)
        if (arg == "PICTURE")
            arg = picture;
    RunOptions in_dir;
    in_dir.working_dir = dir.path;

    const ChildRun run = run_preview(args, in_dir);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(run.exit_code, GetParam().exit_code);
    // LOGO.gif is the default output name in the working folder, so its absence shows that no run
    // wrote anything.
    EXPECT_FALSE(path_exists(dir.file("LOGO.gif")));
    EXPECT_EQ(read_file(picture), good_picture());
}

// Builds a usage error: exit code 2, empty standard output, and on standard error the prefixed
// message followed by the usage line.
UsageCase usage_error(const std::string &name, std::vector<std::string> args,
                      const std::string &message)
{
    return {name, std::move(args), 2, "", line("huespin-preview: " + message) + usage_line};
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    testing::Values(
        UsageCase{"Help", {"-h"}, 0, usage_line, ""},
        usage_error("NoPicture", {}, "no picture named"),
        usage_error("TooMany", {"PICTURE", "1", "2"}, "too many arguments"),
        usage_error("UnknownOption", {"-x", "PICTURE"}, "unknown option -x"),
        // Options come first, as POSIX has them.
        usage_error("OptionAfterPicture", {"PICTURE", "-o", "x.gif"}, "too many arguments"),
        usage_error("OptionLast", {"-o"}, "option -o needs an argument"),
        usage_error("DelayNotANumber", {"-d", "1.5", "PICTURE"},
                    "-d takes hundredths of a second, 0 to 65535, not 1.5"),
        usage_error("DelayTooLong", {"-d", "65536", "PICTURE"},
                    "-d takes hundredths of a second, 0 to 65535, not 65536"),
        // A bad colour gets huespin's own message, word for word.
        UsageCase{"ColourNotANumber", {"PICTURE", "12a"}, 2, "", line("12a Was not correct.")},
        UsageCase{"ColourEmpty", {"PICTURE", ""}, 2, "", line(" Was not correct.")},
        UsageCase{
            "ColourTooLarge", {"PICTURE", "256"}, 2, "", line("Number must be less than 256!")}),
    [](const auto &row) { return row.param.name; });

TEST(Output, NamingThePictureIsRefused)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    write_file(picture, good_picture());
    const std::string gif_named = dir.file("picture.gif");
    // picture.gif holds a valid picture, so naming it alone makes its default output name,
    // picture.gif, the picture itself.
    write_file(gif_named, good_picture());
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    const std::vector<std::pair<std::vector<std::string>, std::string>> runs{
        {{"-o", picture, picture}, picture},
        // Named differently, still the same file.
        {{"-o", dir.path + "/./LOGO.SYS", picture}, dir.path + "/./LOGO.SYS"},
        // A picture whose own name ends in .gif, without -o.
        {{"picture.gif"}, "picture.gif"},
    };
    // Each run must be refused before anything is written, which the two reads after the loop
    // check.
    for (const auto &[args, output] : runs) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ChildRun run = run_preview(args, in_dir);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err, line("huespin-preview: " + output +
                                " is the picture itself; name another file with -o"));
    }
    EXPECT_EQ(read_file(picture), good_picture());
    EXPECT_EQ(read_file(gif_named), good_picture());
}

TEST(Output, ThatCannotBeWrittenIsReported)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    write_file(picture, good_picture());
    const std::string nowhere = dir.file("missing folder") + "/LOGO.gif";
    const ChildRun run = run_preview({"-o", nowhere, picture});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err.rfind("huespin-preview: cannot write " + nowhere + ": ", 0), 0U) << run.err;
    EXPECT_FALSE(path_exists(nowhere));
    // The reader of standard output is gone, so writing the GIF there must fail with code 2.
    RunOptions unread;
    unread.output_unread = true;
    const ChildRun gone = run_preview({"-o", "-", picture}, unread);
    EXPECT_EQ(gone.exit_code, 2);
    EXPECT_NE(gone.err.find("huespin-preview: cannot write standard output: "), std::string::npos)
        << gone.err;
#ifndef _WIN32
    // /dev/full refuses every write, which tests a failure that shows up only while writing, after
    // the file has opened.
    if (!lacking(!path_exists("/dev/full"), "/dev/full")) {
        const ChildRun full = run_preview({"-o", "/dev/full", picture});
        EXPECT_EQ(full.exit_code, 2);
        EXPECT_EQ(full.err.rfind("huespin-preview: cannot write /dev/full: ", 0), 0U) << full.err;
    }
#endif
    EXPECT_EQ(read_file(picture), good_picture());
}

TEST(Output, ReplacesAnOldGifWhole)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string gif = dir.file("LOGO.gif");
    write_file(picture, good_picture());
    // A 1 MiB file of 'x' stands in the way. The byte-for-byte match with the GIF on standard
    // output below shows none of it is left after the GIF's end.
    write_file(gif, std::string(1 << 20, 'x'));
    ASSERT_EQ(run_preview({"-o", gif, picture}).exit_code, 0);
    EXPECT_EQ(play_gif(read_file(gif), {}).error, "");
    const ChildRun to_stdout = run_preview({"-o", "-", picture});
    EXPECT_EQ(to_stdout.exit_code, 0);
    EXPECT_TRUE(to_stdout.out == read_file(gif)) << "the GIF on standard output differs";
    // The report then goes to standard error, out of the GIF's way.
    EXPECT_NE(to_stdout.err.find(line("gif: standard output, 20 frames of 640 x 480, " +
                                      std::to_string(to_stdout.out.size()) + " bytes")),
              std::string::npos)
        << to_stdout.err;
}

TEST(Picture, ThatCannotBeReadIsReported)
{
    TempDir dir;
    const std::string missing = dir.file("missing.sys");
    // The second entry is the folder itself: a path that exists but cannot be read as a file must
    // fail the same way, with code 2.
    for (const std::string &picture : {missing, dir.path}) {
        SCOPED_TRACE(picture);
        const ChildRun run = run_preview({"-o", dir.file("out.gif"), picture});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("huespin-preview: cannot read " + picture + ": ", 0), 0U)
            << run.err;
    }
    EXPECT_FALSE(path_exists(missing));
    EXPECT_FALSE(path_exists(dir.file("out.gif")));
}

} // namespace
