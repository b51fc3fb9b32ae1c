// The sample picture: a startup picture Windows 95 will show, not yet
// animated, with a band in colours 236 to 255; and its preview, which the
// README shows, rendered again by the built huespin-preview byte for byte.
#include "picture/startup_bitmap.h"
#include "preview/animation.h"
#include "sample/sample_picture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace
{

TEST(SamplePicture, IsAStartupPictureWaitingForHuespin)
{
    const std::string bytes = sample_picture();
    EXPECT_EQ(sample_picture(), bytes);
    const StartupBitmap bitmap = read_startup_bitmap(bytes);
    ASSERT_TRUE(bitmap.problems.empty());
    EXPECT_EQ(bitmap.header->colours_important, 0U);
    // Each of the 20 animated colours has pixels of its own.
    for (int entry = 236; entry < 256; ++entry)
        EXPECT_NE(std::count(bitmap.pixels.begin(), bitmap.pixels.end(), entry), 0) << entry;
}

TEST(SamplePicture, PreviewIsTheOneCommitted)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string gif = dir.file("LOGO.gif");
    write_file(picture, sample_picture());
    ASSERT_EQ(run_preview({"-o", gif, picture, "236"}).exit_code, 0);
    EXPECT_TRUE(read_file(gif) == read_file(built_file("sample-preview.gif")))
        << "docs/sample-preview.gif differs from the preview of the sample as rendered now; if "
           "the change is meant, make it again: cmake --build build --target sample_preview_gif";
}

} // namespace
