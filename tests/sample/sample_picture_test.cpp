// The sample picture: a startup picture Windows 95 will show, not yet
// animated, with a band in colours 236 to 255; and its preview, which the
// README shows, rendered again by the built huespin-preview byte for byte.
// Likewise the converter's worked example, made from the example
// photograph.
#include "picture/startup_bitmap.h"
#include "preview/animation.h"
#include "sample/example_photo.h"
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

TEST(ExamplePhoto, MakesTheWorkedExampleCommitted)
{
    TempDir dir;
    const std::string photo = dir.file("example.bmp");
    write_file(photo, example_photo());
    EXPECT_EQ(example_photo(), read_file(photo));
    const ChildRun run =
        run_program({built_file(HUESPIN_CONVERT_BINARY_NAME), "-o", dir.file("example.sys"), "-g",
                     dir.file("example.gif"), photo});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(read_file(dir.file("example.gif")) == read_file(built_file("convert-example.gif")))
        << "docs/convert-example.gif differs from the example as converted now; if the change is "
           "meant, make it again: cmake --build build --target convert_example_gif";
}

} // namespace
