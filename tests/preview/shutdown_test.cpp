// huespin-preview on the shutdown pictures, LOGOW.SYS and LOGOS.SYS, which
// Windows shows still: the report names the screen and gives no start
// colour, the GIF has one frame, whatever byte 50 says, and a start colour
// given is refused.
#include "picture/bitmap_layout.h"
#include "support/gif_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// The four report lines that follow the picture line for startup_picture's output: 320 x 400 at 8
// bits gives 128000 pixels, so the file is 54 header bytes, 1024 palette bytes and 128000 pixel
// bytes, 129078 in all.
const std::string picture_head = line("size: 320 x 400 pixels") + line("depth: 8 bits per pixel") +
                                 line("compression: none") + line("palette: 256 colours");

// The two screen lines differ only in which shutdown picture they name, and each row picks one by
// the picture's file name.
const std::string shutting_down_line =
    line("screen: the shutdown picture shown while Windows shuts down, a still picture; Windows "
         "ME does not show it");
const std::string safe_to_turn_off_line =
    line("screen: the shutdown picture shown when it is safe to turn off the computer, a still "
         "picture");

// One row per picture name; the name part comes from NamedRow, which row_name turns into the
// test's name.
struct StillCase : NamedRow {
    std::string folder; // under the test's folder, where the picture is
    std::string file;   // its name there
    std::string gif;    // the GIF's name huespin-preview chooses
    std::string screen; // the report's screen line
};

using StillPicture = testing::TestWithParam<StillCase>;

// Byte 50 says 236, which on LOGO.SYS would animate colours 236 to 255.
TEST_P(StillPicture, IsReportedStillWithAOneFrameGif)
{
    TempDir dir;
    const StillCase &row = GetParam();
    // The folder is made first because the picture sits one level down inside the temporary
    // folder.
    std::filesystem::create_directories(std::filesystem::u8path(dir.file(row.folder)));
    // The path stays relative to the working folder, so the report's first line must echo it
    // exactly as given.
    const std::string shown = row.folder + "/" + row.file;
    const std::string picture = dir.file(shown);
    const std::string original = startup_picture(236);
    write_file(picture, original);
    RunOptions in_dir;
    in_dir.working_dir = dir.path;

    // No -o is given, so the GIF's name comes from the picture's own name and it is written to the
    // working folder, as row.gif expects.
    const ChildRun run = run_preview({shown}, in_dir);
    const std::string gif = read_file(dir.file(row.gif));
    // Nothing comes between the screen line and the gif line: a still picture gets no start-colour
    // line and no animated-pixels line, even though byte 50 says 236.
    EXPECT_EQ(run.out, line("picture: " + shown + " (129078 bytes)") + picture_head + row.screen +
                           line("gif: " + row.gif + ", 1 frame of 640 x 480, " +
                                std::to_string(gif.size()) + " bytes"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
    // The run must leave the picture's bytes exactly as they were.
    EXPECT_TRUE(same_bytes(read_file(picture), original));

    // The one frame shows the picture's own palette, unrotated.
    const std::vector<Point> points = block_centres();
    const PlayedGif played = play_gif(gif, points);
    ASSERT_EQ(played.error, "");
    ASSERT_EQ(played.shown.size(), 1U);
    EXPECT_EQ(played.width, 640);
    EXPECT_EQ(played.height, 480);
    const Palette palette = test_palette();
    // Point i is block column i % 32 and row i / 32. Each one must show the palette entry the
    // block was drawn with, taken straight from test_palette.
    for (std::size_t i = 0; i < points.size(); ++i)
        ASSERT_EQ(played.shown[0][i],
                  palette[block_entry(static_cast<int>(i) % 32, static_cast<int>(i) / 32, 255)])
            << "screen point " << points[i].x << "," << points[i].y;
}

// AnyCase shows the name is matched without regard to case, while the GIF keeps the user's
// spelling with .gif in place of the extension.
INSTANTIATE_TEST_SUITE_P(
    Table, StillPicture,
    testing::Values(
        StillCase{{"ShuttingDown"}, "WINDOWS", "LOGOW.SYS", "LOGOW.gif", shutting_down_line},
        StillCase{{"SafeToTurnOff"}, "WINDOWS", "LOGOS.SYS", "LOGOS.gif", safe_to_turn_off_line},
        StillCase{{"AnyCase"}, "windows", "LoGoW.sYs", "LoGoW.gif", shutting_down_line},
        // Only the file's own name counts, not the folder's.
        StillCase{
            {"FolderNamedLikeOne"}, "LOGO.SYS", "logos.sys", "logos.gif", safe_to_turn_off_line}),
    row_name);

TEST(ShutdownPicture, ThatWindowsCannotShowGetsProblemsAndNoStartColour)
{
    TempDir dir;
    const std::string picture = dir.file("LOGOS.SYS");
    std::string bytes = startup_picture(236);
    // Only the bit-count field changes, so the file stays 129078 bytes and the palette line still
    // reads 256 colours.
    write_field(bytes, bi_bit_count, 24);
    write_file(picture, bytes);

    // The screen is still named before the problem. The problem gives exit code 1 rather than the
    // usage code 2, and no GIF is written.
    const ChildRun run = run_preview({"-o", dir.file("out.gif"), picture});
    EXPECT_EQ(run.out, line("picture: " + picture + " (129078 bytes)") +
                           line("size: 320 x 400 pixels") + line("depth: 24 bits per pixel") +
                           line("compression: none") + line("palette: 256 colours") +
                           safe_to_turn_off_line + line("gif: not written") +
                           line("problem: the picture has 24 bits per pixel, not 8, so Windows "
                                "95 will not show it"));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_FALSE(path_exists(dir.file("out.gif")));
    EXPECT_TRUE(same_bytes(read_file(picture), bytes));
}

TEST(ShutdownPicture, RefusesAStartColour)
{
    TempDir dir;
    const std::string picture = dir.file("LOGOW.SYS");
    write_file(picture, startup_picture(0));

    // A start colour given with a shutdown picture is a usage error: code 2, the message followed
    // by the usage line, nothing on standard output and no GIF.
    const ChildRun run = run_preview({"-o", dir.file("out.gif"), picture, "236"});
    EXPECT_EQ(run.err,
              line("huespin-preview: " + picture +
                   ": a shutdown picture is shown still, so it takes no start colour") +
                  line("usage: huespin-preview [-h] [-o gif] [-d delay] picture [colour]"));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_FALSE(path_exists(dir.file("out.gif")));
}

} // namespace
