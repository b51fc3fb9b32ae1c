// The preview's one call, as the page and the converter's -g make it: the
// check's report is, line for line, what huespin-preview prints, and its
// GIF the one huespin-preview writes; what cannot be animated is refused.
#include "picture/bitmap_layout.h"
#include "preview/check.h"
#include "preview/report.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace
{

// A row: the picture's bytes, the colour to pass on the command line if any, and whether a GIF
// should result.
struct CheckCase : NamedRow {
    std::string picture;
    std::optional<std::uint8_t> colour;
    bool shown;
};

// Takes the bytes by value, so each row alters its own copy.
std::string with_field(std::string bytes, BitmapField field, std::uint32_t value)
{
    write_field(bytes, field, value);
    return bytes;
}

// Joins report lines through line(), giving the text as huespin-preview prints it to standard
// output.
std::string lines(const ReportLines &report)
{
    std::string text;
    for (const std::string &each : report)
        text += line(each);
    return text;
}

using Check = testing::TestWithParam<CheckCase>;

TEST_P(Check, SaysWhatHuespinPreviewSaysAndMakesItsGif)
{
    const CheckCase &row = GetParam();
    TempDir dir;
    write_file(dir.file("LOGO.SYS"), row.picture);
    // Delay 7 goes both to the binary through -d and to startup_gif below, so the two GIFs can be
    // compared byte for byte.
    std::vector<std::string> args{"-d", "7", "LOGO.SYS"};
    if (row.colour)
        args.push_back(std::to_string(*row.colour));
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    const ChildRun run = run_preview(args, in_dir);

    // The in-process check gets the same name, bytes and colour as the child run, so its report
    // and GIF must match what the child printed and wrote.
    const StartupCheck check = check_startup_picture("LOGO.SYS", row.picture, row.colour);
    EXPECT_EQ(check.shown, row.shown);
    const StartupGif gif = startup_gif(check, 7);
    std::string middle = "gif: not written";
    if (row.shown) {
        ASSERT_EQ(gif.error, "");
        EXPECT_TRUE(same_bytes(gif.bytes, read_file(dir.file("LOGO.gif"))));
        // The GIF line sits between the head and the tail of the report, and its size comes from
        // the GIF made in process.
        middle = gif_line("LOGO.gif", *check.start, gif.bytes.size());
    } else {
        EXPECT_NE(gif.error, "");
        EXPECT_EQ(gif.bytes, "");
    }
    EXPECT_EQ(run.out, lines(check.head) + line(middle) + lines(check.tail));
    // Exit code 0 goes with a GIF and 1 with a refusal.
    EXPECT_EQ(run.exit_code, row.shown ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Check,
    testing::Values(CheckCase{{"OwnStartColour"}, startup_picture(236, 239), std::nullopt, true},
                    CheckCase{{"ColourGiven"}, startup_picture(236), 250, true},
                    CheckCase{{"Still"}, startup_picture(236), 0, true},
                    CheckCase{{"WithAWarning"}, startup_picture(0x10100 | 240), std::nullopt, true},
                    CheckCase{{"NotABitmap"},
                              with_field(startup_picture(236), bf_type, 0),
                              std::nullopt,
                              false},
                    CheckCase{{"Empty"}, "", std::nullopt, false},
                    CheckCase{{"EmptyWithAColour"}, "", 9, false}),
    row_name);

TEST(Check, GifDelayPastSixteenBitsIsRefused)
{
    const StartupCheck check = check_startup_picture("LOGO.SYS", startup_picture(236), 236);
    // largest_gif_delay + 1 is refused and largest_gif_delay itself accepted, pinning the boundary
    // exactly.
    EXPECT_EQ(startup_gif(check, largest_gif_delay + 1).error,
              "the delay is over " + std::to_string(largest_gif_delay));
    EXPECT_EQ(startup_gif(check, largest_gif_delay).error, "");
}

} // namespace
