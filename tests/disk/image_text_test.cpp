// What an image itself says and huespin-disk passes on: names and
// MSDOS.SYS's text reach the terminal escaped, and FAT32's free count
// is written true, whatever an earlier program left there.
#include "support/disk_images.h"

#include <algorithm>

namespace
{

constexpr char escape = '\x1b';

void overwrite(const std::string &image, std::size_t at, const std::string &bytes)
{
    std::string all = read_image(image);
    all.replace(at, bytes.size(), bytes);
    write_file(image, all);
}

TEST(ImageText, NamesAndLogoSettingFromTheImageAreShownEscaped)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = make_floppy(image);
    write_file(dir.file("OTHER.BIN"), std::string(700, 'o'));
    mcopy_in(image, volume, dir.file("OTHER.BIN"), "::/OTHER.BIN");
    write_file(dir.file("MSDOS.SYS"), std::string("[Options]\r\nLogo=\x1b]0;X\a\r\n"));
    mcopy_in(image, volume, dir.file("MSDOS.SYS"), "::/MSDOS.SYS");
    const std::size_t entry = read_image(image).find("OTHER   BIN");
    ASSERT_NE(entry, std::string::npos);
    // A name no DOS program writes, and a size its one cluster cannot hold.
    overwrite(image, entry, std::string("\x1b[31mX\a BIN"));
    overwrite(image, entry + 28, std::string("\x60\xea\0\0", 4));
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    const std::string before = read_image(image);

    const ChildRun listing = run_disk({image});
    EXPECT_NE(listing.out.find(line("C:\\MSDOS.SYS: Logo=\\x1b]0;X\\x07")), std::string::npos)
        << listing.out;
    const ChildRun put = run_disk({image, "put", dir.file("LOGO.SYS")});
    EXPECT_EQ(put.exit_code, 1);
    EXPECT_NE(put.err.find("C:\\\\x1b[31mX\\x07.BIN"), std::string::npos) << put.err;
    for (const ChildRun *run : {&listing, &put})
        EXPECT_EQ(std::count(run->out.begin(), run->out.end(), escape) +
                      std::count(run->err.begin(), run->err.end(), escape),
                  0);
    EXPECT_EQ(read_image(image), before);
}

TEST(ImageText, FreeCountLeftWrongIsWrittenTrue)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    run_tool({"mkfs.fat", "-F", "32", "-C", image, "102400"});
    const VolumeSpan volume{0, std::uint64_t{102400} * 1024};
    // FSInfo is sector 1; its free count lies at byte 488.
    overwrite(image, 512 + 488, std::string("\x0c\0\0\0", 4));
    ASSERT_FALSE(fsck_clean(image, volume));
    write_file(dir.file("LOGO.SYS"), startup_picture(236));

    const ChildRun put = run_disk({image, "put", dir.file("LOGO.SYS")});
    ASSERT_EQ(put.exit_code, 0) << put.err;
    EXPECT_TRUE(fsck_clean(image, volume));
    EXPECT_TRUE(mtype(image, volume, "::/LOGO.SYS") == startup_picture(236));
}

} // namespace
