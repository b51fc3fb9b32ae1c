// A new file in a folder with no free entry left: a folder in clusters
// grows by one, as DOS grows it, while a fixed root folder is refused
// (see the refusals).
#include "support/disk_images.h"

namespace
{

TEST(DiskFolders, AFullFolderGrowsByAClusterWithTheVolumeClean)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = make_floppy(image);
    run_tool({"mmd", "-i", mtools_image(image, volume), "::/WINDOWS"});
    // A floppy's cluster is one sector, 16 entries: "." and ".." and 14 files fill it.
    std::vector<std::string> mcopy{"mcopy", "-i", mtools_image(image, volume)};
    for (int i = 0; i < 14; ++i) {
        mcopy.push_back(dir.file("F" + std::to_string(i)));
        write_file(mcopy.back(), std::to_string(i));
    }
    mcopy.emplace_back("::/WINDOWS/");
    run_tool(mcopy);
    const std::string picture = startup_picture(236);
    write_file(dir.file("LOGOS.SYS"), picture);

    const ChildRun run = run_disk({image, "put", dir.file("LOGOS.SYS")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fsck_clean(image, volume));
    EXPECT_TRUE(same_bytes(mtype(image, volume, "::/WINDOWS/LOGOS.SYS"), picture));
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(mtype(image, volume, "::/WINDOWS/F" + std::to_string(i)), std::to_string(i));
}

} // namespace
