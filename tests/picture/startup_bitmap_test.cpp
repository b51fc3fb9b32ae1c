// Reading a startup picture: what is written is read back, rows the right
// way up. (Broken pictures are tried through the built huespin-preview in
// preview/command_test.cpp, and any bytes at all by the fuzzer.)
#include "picture/startup_bitmap.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace
{

TEST(StartupBitmap, ReadsBackWhatWasWritten)
{
    std::vector<std::uint8_t> pixels(startup_pixel_count);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 31 % 251);
    const std::string bytes = startup_bitmap_bytes(test_palette(), pixels, 0x12345678);
    ASSERT_EQ(bytes.size(), 54U + 1024U + 128000U);
    // The file stores the bottom row first, and colours blue first.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[1078]), pixels[std::size_t{399} * 320]);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[54 + 4 * 9]), test_palette()[9].blue);

    const StartupBitmap bitmap = read_startup_bitmap(bytes);
    EXPECT_TRUE(bitmap.problems.empty());
    ASSERT_TRUE(bitmap.header);
    EXPECT_EQ(bitmap.header->colours_important, 0x12345678U);
    EXPECT_EQ(bitmap.header->pixel_offset, 1078U);
    EXPECT_TRUE(bitmap.palette == test_palette());
    EXPECT_EQ(bitmap.pixels, pixels);
}

TEST(StartupBitmap, AFileTooLargeIsAProblemWhateverElseItHolds)
{
    std::string bytes = startup_picture(236);
    bytes.resize(largest_picture_file + 1);
    const StartupBitmap bitmap = read_startup_bitmap(bytes);
    EXPECT_EQ(bitmap.problems, std::vector<BitmapProblem>{BitmapProblem::too_large});
    EXPECT_TRUE(bitmap.pixels.empty());
}

} // namespace
