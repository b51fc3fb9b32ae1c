// The animation's frames, which hold only what changed. (Whole cycles are
// played back through the built huespin-preview in command_test.cpp.)
#include "preview/animation.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace
{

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
