// The animation's pieces: the screen's shape, and frames that hold only
// what changed. (The rotation itself is played back through the built
// huespin-preview in preview_test.cpp.)
#include "palette_animation.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace
{

TEST(PaletteAt, FollowsTheRuleFrameByFrame)
{
    for (const int start : {0, 1, 236, 254, 255}) {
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

// A picture whose entries from 200 on fill one rectangle of 20 x 10
// pixels; the rest uses entries below 200.
std::vector<std::uint8_t> picture_with_a_patch()
{
    std::vector<std::uint8_t> pixels(startup_pixel_count, 3);
    for (std::size_t y = 100; y < 110; ++y)
        for (std::size_t x = 50; x < 70; ++x)
            pixels[y * startup_width + x] = static_cast<std::uint8_t>(200 + (x + y) % 56);
    return pixels;
}

TEST(AnimationFrame, FirstIsTheWholeScreenLaterOnesOnlyWhatChanged)
{
    const Animation animation = prepare_animation(test_palette(), picture_with_a_patch(), 200);
    const Frame first = animation_frame(animation, 0);
    EXPECT_EQ(first.area.width, 640);
    EXPECT_EQ(first.area.height, 480);
    EXPECT_EQ(first.transparent_index, -1);

    // Picture columns 50 to 69 are screen columns 100 to 139; rows 100 to
    // 109 are screen rows 120 to 131.
    for (unsigned frame = 1; frame < cycle_frames(200); ++frame) {
        const Frame later = animation_frame(animation, frame);
        EXPECT_EQ(later.area.left, 100);
        EXPECT_EQ(later.area.width, 40);
        EXPECT_EQ(later.area.top, 120);
        EXPECT_EQ(later.area.height, 12);
        EXPECT_EQ(later.indices.size(), 40U * 12U);
    }
}

TEST(AnimationFrame, UnchangedPixelsInTheAreaAreTransparent)
{
    // Two animated pixels far apart: the rectangle between them holds
    // pixels that never change.
    std::vector<std::uint8_t> pixels(startup_pixel_count, 3);
    pixels[0] = 250;
    pixels[startup_pixel_count - 1] = 251;
    const Animation animation = prepare_animation(test_palette(), pixels, 250);
    const Frame frame = animation_frame(animation, 1);
    EXPECT_EQ(frame.area.width, 640);
    EXPECT_EQ(frame.area.height, 480);
    ASSERT_NE(frame.transparent_index, -1);
    const auto transparent = static_cast<std::uint8_t>(frame.transparent_index);
    EXPECT_NE(frame.indices.front(), transparent);
    EXPECT_NE(frame.indices.back(), transparent);
    const auto animated = std::count_if(animation.screen.begin(), animation.screen.end(),
                                        [](std::uint8_t entry) { return entry >= 250; });
    EXPECT_EQ(std::count(frame.indices.begin(), frame.indices.end(), transparent),
              std::ptrdiff_t{640} * 480 - animated);
}

} // namespace
