// The colour rule, step by step against the rule worked out frame after
// frame, and the picture's place on the screen.
#include "picture/palette_cycle.h"
#include "picture/startup_screen.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace
{

TEST(PaletteAt, FollowsTheRuleFrameByFrame)
{
    for (const int start : {1, 2, 236, 254, 255}) {
        SCOPED_TRACE(start);
        const auto s = static_cast<std::uint8_t>(start);
        const std::vector<Palette> expected = palettes_by_rule(test_palette(), s);
        ASSERT_EQ(expected.size(), cycle_frames(s));
        for (unsigned frame = 0; frame < expected.size(); ++frame)
            ASSERT_TRUE(palette_at(test_palette(), s, frame) == expected[frame]) << frame;
        // One more frame and the cycle begins again.
        EXPECT_TRUE(palette_at(test_palette(), s, cycle_frames(s)) == test_palette());
    }
}

TEST(PaletteAt, StartColourZeroIsAStillPicture)
{
    EXPECT_EQ(cycle_frames(0), 1U);
    EXPECT_EQ(animated_entry_count(0), 0U);
    for (const unsigned frame : {0U, 1U, 255U})
        EXPECT_TRUE(palette_at(test_palette(), 0, frame) == test_palette()) << frame;
    const std::vector<std::uint8_t> pixels{0, 1, 255};
    EXPECT_EQ(animated_pixel_count(pixels, 0), 0U);
    EXPECT_EQ(animated_pixel_count(pixels, 1), 2U);
}

// Each screen pixel shows the picture pixel below it, each picture pixel
// twice across, and the 400 rows spread over 480 in order, none skipped.
TEST(ScreenPixels, AreThePictureTwiceAsWideAndSpreadOver480Rows)
{
    std::vector<std::uint8_t> pixels(startup_pixel_count);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i % startup_width + i / startup_width) % 256);
    const std::vector<std::uint8_t> screen = screen_pixels(pixels);
    ASSERT_EQ(screen.size(), 640U * 480U);
    std::size_t row = 0;
    for (std::size_t y = 0; y < screen_height; ++y) {
        // The picture row shown is the one shown above, or the next.
        const auto shows = [&](std::size_t picture_row) {
            for (std::size_t x = 0; x < screen_width; ++x)
                if (screen[y * screen_width + x] != pixels[picture_row * startup_width + x / 2])
                    return false;
            return true;
        };
        if (y > 0 && !shows(row))
            ++row;
        ASSERT_LT(row, startup_height);
        ASSERT_TRUE(shows(row)) << "screen row " << y;
    }
    EXPECT_EQ(row, startup_height - 1U);
}

} // namespace
